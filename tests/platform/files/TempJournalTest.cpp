// The journal of temporary files: a writer killed mid-save leaves its hidden file beside the user's
// file and its working file with its peaks in the temporary folder, and the next start's sweep
// removes exactly those, never a running writer's files, nor a user's, nor any file no note names.
#include "platform/files/PendingFile.h"
#include "platform/files/TempJournal.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <unistd.h>

using testsupport::ChildProcess;
using testsupport::readFile;
using testsupport::testFolder;
using testsupport::writeFile;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The files a started writer made: its hidden file, its working file and that file's peaks.
QStringList writtenBy(ChildProcess& writer)
{
    const QDeadlineTimer deadline(30000);
    while (!writer.out().endsWith('\n') && !deadline.hasExpired())
        QThread::msleep(20);
    const QStringList paths = QString::fromLocal8Bit(writer.out()).trimmed().split(QLatin1Char(' '));
    if (paths.size() != 2)
        return {};
    return {paths[0], paths[1], paths[1].left(paths[1].size() - 4) + QStringLiteral(".vxp")};
}

// A note as a process that has ended would have left it.
void noteAsEnded(const QString& journal, const QString& name, const QString& target)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(journal + "/" + name).constData()), 0);
}

class TempJournalTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& path : {journal, docs, temp})
            ASSERT_TRUE(QDir().mkpath(path));
    }
    void TearDown() override { platform::setTempJournalFolder({}); }

    QString folder = testFolder();
    QString journal = folder + "/journal";
    QString docs = folder + "/docs";
    QString temp = folder + "/temp";
};

} // namespace

TEST_F(TempJournalTest, AWriterKilledMidSaveLeavesNothingForTheNextStart)
{
    const QString song = docs + "/song.wav";
    writeFile(song, "the user's audio");
    // Files of the temporary folder that no note names: a take, and a name like a working file's.
    writeFile(temp + "/LOD1.wav", "a take");
    writeFile(temp + "/qel32FFFFFF.tmp", "not noted");

    ChildProcess killed;
    ChildProcess running;
    ASSERT_TRUE(killed.start(QStringLiteral(VA_TEMP_WRITER), {journal, song, temp}));
    ASSERT_TRUE(running.start(QStringLiteral(VA_TEMP_WRITER), {journal, docs + "/other.wav", temp}));
    const QStringList leftovers = writtenBy(killed);
    const QStringList kept = writtenBy(running);
    ASSERT_EQ(leftovers.size(), 3) << killed.err().toStdString();
    ASSERT_EQ(kept.size(), 3) << running.err().toStdString();
    for (const QString& file : leftovers + kept)
        ASSERT_EQ(QFileInfo(file).size(), 1 << 20) << file.toStdString();
    EXPECT_TRUE(QFileInfo(leftovers[0]).fileName().startsWith(".song.wav.")) << "hidden, beside the user's file";
    killed.kill();
    killed.wait();

    // The next start.
    const platform::TempSweep sweep = platform::sweepTempJournal(journal);
    QStringList removed = sweep.removed;
    removed.sort();
    QStringList expected = leftovers;
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << "a running writer's " << file.toStdString();
    EXPECT_EQ(readFile(song), "the user's audio");
    EXPECT_EQ(readFile(temp + "/LOD1.wav"), "a take");
    EXPECT_EQ(readFile(temp + "/qel32FFFFFF.tmp"), "not noted");
    EXPECT_EQ(entries(journal).size(), 2) << "the running writer's notes stay";

    running.kill();
    running.wait();
    EXPECT_EQ(platform::sweepTempJournal(journal).removed.size(), 3);
    EXPECT_TRUE(entries(journal).isEmpty());
    EXPECT_EQ(entries(docs), QStringList{"song.wav"});
    EXPECT_EQ(entries(temp), (QStringList{"LOD1.wav", "qel32FFFFFF.tmp"}));
}

// Notes an ended process left that name no file of its own: each is dropped, its file kept.
TEST_F(TempJournalTest, NotesOfEndedProcessesThatNameNoLeftoverKeepTheirFiles)
{
    // No process has this id: it lies above the kernel's largest.
    const QString ended = QStringLiteral("999999999-");
    writeFile(docs + "/song.wav", "the user's audio");
    ASSERT_TRUE(QDir().mkpath(temp + "/folder.tmp"));
    writeFile(temp + "/qel32ABCDEF.tmp", "this process's working file");
    platform::setTempJournalFolder(journal);
    platform::noteTempFile(temp + "/qel32ABCDEF.tmp");
    const QString ownNote = entries(journal).value(0);
    ASSERT_TRUE(ownNote.startsWith(QString::number(::getpid()) + "-"));

    noteAsEnded(journal, ended + "1", docs + "/song.wav");
    noteAsEnded(journal, ended + "2", temp + "/folder.tmp");
    noteAsEnded(journal, ended + "3", temp + "/gone.tmp");
    // The same path noted since by a running process (this one) is that process's file.
    noteAsEnded(journal, ended + ownNote.mid(ownNote.indexOf('-') + 1), temp + "/qel32ABCDEF.tmp");
    writeFile(journal + "/not-a-note", "x");

    const platform::TempSweep sweep = platform::sweepTempJournal(journal);
    EXPECT_TRUE(sweep.removed.isEmpty()) << sweep.removed.join(", ").toStdString();
    EXPECT_EQ(sweep.notesDropped, 4);
    EXPECT_EQ(readFile(docs + "/song.wav"), "the user's audio");
    EXPECT_TRUE(QFileInfo(temp + "/folder.tmp").isDir());
    EXPECT_EQ(readFile(temp + "/qel32ABCDEF.tmp"), "this process's working file");
    EXPECT_EQ(entries(journal), (QStringList{ownNote, "not-a-note"}));
}

// A save that ends, committed or not, takes its note with it; so does a file forgotten.
TEST_F(TempJournalTest, AFileInPlaceOrDeletedIsNoLongerNoted)
{
    platform::setTempJournalFolder(journal);
    const QString target = docs + "/mix.mp3";
    {
        platform::PendingFile committed(target);
        ASSERT_TRUE(committed.isValid());
        EXPECT_EQ(entries(journal).size(), 1);
        writeFile(committed.path(), "new");
        ASSERT_TRUE(committed.commit());
        EXPECT_TRUE(entries(journal).isEmpty());
    }
    {
        platform::PendingFile discarded(target);
        EXPECT_EQ(entries(journal).size(), 1);
    }
    EXPECT_TRUE(entries(journal).isEmpty());
    EXPECT_EQ(readFile(target), "new");

    platform::noteTempFile(temp + "/clip1.tmp");
    platform::noteTempFile(temp + "/clip1.tmp");
    EXPECT_EQ(entries(journal).size(), 1) << "a file noted twice has one note";
    platform::forgetTempFile(temp + "/clip1.tmp");
    EXPECT_TRUE(entries(journal).isEmpty());
}
