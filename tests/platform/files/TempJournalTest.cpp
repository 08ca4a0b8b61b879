// The journal of temporary files: a writer killed mid-save leaves its hidden file beside the user's
// file and its working file with its peaks in the temporary folder, and the next start's sweep
// removes exactly those, never a running writer's files, nor a user's, nor any file no note names;
// takes holding a recording are handed back instead. Every file is noted before it exists.
#include "platform/files/AtomicFile.h"
#include "platform/files/LeftoverSweeper.h"
#include "platform/files/PendingFile.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/CreationOrder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

// A writer killed and not yet waited for by its parent (a zombie, as a program killed from a
// terminal stays for a moment) has ended: its files go at once.
TEST_F(TempJournalTest, AKilledWriterNotYetReapedIsSweptAtOnce)
{
    ChildProcess killed;
    ASSERT_TRUE(killed.start(QStringLiteral(VA_TEMP_WRITER), {journal, docs + "/song.wav", temp}));
    const QStringList leftovers = writtenBy(killed);
    ASSERT_EQ(leftovers.size(), 3) << killed.err().toStdString();
    const QString pid = entries(journal).value(0).section('-', 0, 0);
    killed.kill();
    const QDeadlineTimer deadline(30000);
    const auto state = [&] { return readFile("/proc/" + pid + "/stat").split(')').last().trimmed().left(1); };
    while (state() != "Z" && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(state(), "Z");

    const platform::TempSweep sweep = platform::sweepTempJournal(journal);
    EXPECT_EQ(sweep.removed.size(), 3) << sweep.removed.join(", ").toStdString();
    EXPECT_TRUE(sweep.running.isEmpty());
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(entries(journal).isEmpty());
    killed.wait();
}

// A start while another run is still going (a killed program still ending, or any other that has
// not ended) leaves that run's files, watches it without waiting, and sweeps it once it has ended.
TEST_F(TempJournalTest, ARunStillGoingAtTheStartIsSweptOnceItHasEnded)
{
    ChildProcess writer;
    ASSERT_TRUE(writer.start(QStringLiteral(VA_TEMP_WRITER), {journal, docs + "/song.wav", temp}));
    const QStringList leftovers = writtenBy(writer);
    ASSERT_EQ(leftovers.size(), 3) << writer.err().toStdString();
    std::vector<platform::TempSweep> later;
    platform::LeftoverSweeper sweeper(journal, [&](const platform::TempSweep& sweep) { later.push_back(sweep); });

    const platform::TempSweep atStart = sweeper.sweep();
    EXPECT_TRUE(atStart.removed.isEmpty());
    EXPECT_EQ(atStart.running.size(), 1);
    EXPECT_EQ(sweeper.watching(), 1);
    EXPECT_TRUE(platform::removedLeftoversLine(atStart).isEmpty());

    writer.kill();
    const QDeadlineTimer deadline(30000);
    while (later.empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].removed.size(), 3);
    for (const QString& file : leftovers)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(platform::removedLeftoversLine(later[0]),
              "Removed 3 temporary files (3.1 MB) that a run which ended unexpectedly left behind.");
    EXPECT_EQ(sweeper.watching(), 0);
    EXPECT_TRUE(entries(journal).isEmpty());
    writer.wait();
}

// Takes an ended run left: one holding a recording is handed back with its note, which stays until
// it is dropped; the pads' own music file (a take without a label) goes as scratch; a take whose
// file is gone, or that is no take file, only loses its note.
TEST_F(TempJournalTest, TakesOfAnEndedRunAreHandedBackAndScratchGoes)
{
    const QString ended = QStringLiteral("999999999-");
    writeFile(temp + "/LOD1.wav", "voice");
    writeFile(temp + "/LOD1.vxp", "its peaks");
    writeFile(temp + "/LOD2.wav", "music");
    writeFile(temp + "/LOD3.wav", "the pads' music file");
    writeFile(temp + "/LOD3.vxp", "its peaks");
    writeFile(docs + "/song.wav", "the user's audio");
    noteAsEnded(journal, ended + "1~Voice", temp + "/LOD1.wav");
    noteAsEnded(journal, ended + "2~Music", temp + "/LOD2.wav");
    // The music take was begun a minute after the voice take.
    const QDateTime voiceBegun = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    for (const auto& [name, begun] : {std::pair{"1~Voice", voiceBegun}, std::pair{"2~Music", voiceBegun.addSecs(60)}}) {
        const timespec times[2] = {{begun.toSecsSinceEpoch(), 0}, {begun.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(journal + "/" + ended + name).constData(), times,
                              AT_SYMLINK_NOFOLLOW),
                  0);
    }
    noteAsEnded(journal, ended + "3~", temp + "/LOD3.wav");
    noteAsEnded(journal, ended + "4~Voice", temp + "/LOD4.wav");
    noteAsEnded(journal, ended + "5", docs + "/song.wav");
    noteAsEnded(journal, ended + "6~", docs + "/notes.txt");

    platform::TempSweep sweep = platform::sweepTempJournal(journal);
    EXPECT_EQ(sweep.removed, (QStringList{temp + "/LOD3.wav", temp + "/LOD3.vxp"}));
    ASSERT_EQ(sweep.takes.size(), 2);
    EXPECT_EQ(sweep.takes[0].path, temp + "/LOD1.wav");
    EXPECT_EQ(sweep.takes[0].label, "Voice");
    EXPECT_EQ(sweep.takes[0].pid, 999999999);
    EXPECT_EQ(sweep.takes[1].path, temp + "/LOD2.wav");
    EXPECT_EQ(sweep.takes[1].label, "Music");
    EXPECT_EQ(sweep.takes[0].begun, voiceBegun);
    EXPECT_EQ(sweep.takes[1].begun, voiceBegun.addSecs(60));
    EXPECT_EQ(entries(journal), (QStringList{ended + "1~Voice", ended + "2~Music"}));
    EXPECT_EQ(entries(temp), (QStringList{"LOD1.vxp", "LOD1.wav", "LOD2.wav"}));
    EXPECT_EQ(readFile(docs + "/song.wav"), "the user's audio");

    // Handed back again until the caller has kept them.
    EXPECT_EQ(platform::sweepTempJournal(journal).takes.size(), 2);
    for (const platform::LeftTake& take : sweep.takes)
        platform::dropTakeNote(take);
    EXPECT_TRUE(entries(journal).isEmpty());
    EXPECT_EQ(readFile(temp + "/LOD1.wav"), "voice");

    // This process's own take note goes when its file is forgotten.
    platform::setTempJournalFolder(journal);
    platform::noteTakeFile(temp + "/LOD5.wav", "Voice");
    EXPECT_EQ(entries(journal).size(), 1);
    EXPECT_TRUE(platform::sweepTempJournal(journal).takes.isEmpty()) << "a running process's take stays its own";
    platform::forgetTempFile(temp + "/LOD5.wav");
    EXPECT_TRUE(entries(journal).isEmpty());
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

// Every helper that makes a temporary file notes it before the file exists, so a crash between the
// two can leave no file the next start does not know of.
TEST_F(TempJournalTest, EachTemporaryFileIsNotedBeforeItExists)
{
    platform::setTempJournalFolder(journal);
    std::optional<platform::PendingFile> save;
    struct Case {
        const char* what;
        QString folder;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a working file", temp, [&] { platform::createTempFile(temp, QStringLiteral("qel32")); }},
        {"the file a save writes beside the user's", docs, [&] { save.emplace(docs + "/song.wav"); }},
        {"a settings file written whole", docs, [&] { platform::writeFileAtomically(docs + "/hosts.ini", "x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CreationOrder order({journal, c.folder});
        c.make();
        const QStringList made = order.made();
        ASSERT_GE(made.size(), 2) << made.join(", ").toStdString();
        EXPECT_TRUE(made[0].startsWith(journal + "/")) << "made first: " << made.join(", ").toStdString();
        EXPECT_TRUE(made[1].startsWith(c.folder + "/") && made[1].endsWith(".tmp")) << made[1].toStdString();
    }
}
