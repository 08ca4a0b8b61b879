// Files dropped on the recording window from a file manager: real drag-and-drop events with file
// URLs on the real window, zip archives made by Python's zipfile, the real encoder library.
#include "tests/recorder/WindowOnVirtualSound.h"

#include "recorder/pads/MusicPadPanel.h"

#include "controls/EQBmpBtn.h"
#include "platform/base/ProgramFolder.h"
#include "platform/codecs/LameEncoderLibrary.h"
#include "tests/support/WaveFixtures.h"

#include <QMimeData>

namespace {

using namespace recorder;

class RecordingWindowDropTest : public windowtest::WindowOnVirtualSound {
protected:
    // The files dragged over the window and dropped at the point (window coordinates).
    void drop(const QStringList& paths, const QPoint& at)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
        ASSERT_TRUE(dropped.isAccepted());
        // The drop is taken once the event has returned to the file manager.
        QTest::qWait(50);
    }
    QPoint padCentre(int slot) const
    {
        const controls::TEQBmpButton* pad = window->pads().button(slot);
        return pad->mapTo(window.get(), pad->rect().center());
    }
    QString wave(const QString& name, int frames)
    {
        const QString path = folder + "/" + name;
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 2),
                                                           wavefixtures::sampleBytes(frames * 2, 7)));
        return path;
    }
    // A zip archive of the entries (name in the archive, bytes), made by Python.
    QString zip(const QString& name, const QList<std::pair<QString, QByteArray>>& entries)
    {
        const QString path = folder + "/" + name;
        QStringList arguments{"-c",
                              "import sys, zipfile\n"
                              "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                              "    for i in range(2, len(sys.argv), 2):\n"
                              "        z.writestr(sys.argv[i], open(sys.argv[i + 1], 'rb').read())\n",
                              path};
        int n = 0;
        for (const auto& [entry, bytes] : entries) {
            const QString content = folder + QString("/entry%1.bin").arg(n++);
            testsupport::writeFile(content, bytes);
            arguments << entry << content;
        }
        const testsupport::ToolResult made = testsupport::runTool("/usr/bin/python3", arguments);
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path;
    }
    void expectAnswered() { ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed(); }, 5000)); }
    const PadSlot& pad(int slot) const
    {
        MusicPads& pads = window->pads().pads();
        return pads.slot(pads.currentPage(), slot);
    }

    QString programFolder = testsupport::testFolder() + "/bin";
    std::unique_ptr<platform::ProgramFolderOverride> folderOverride =
        std::make_unique<platform::ProgramFolderOverride>(programFolder);
    const QString encoder = programFolder + "/liblame_enc.so";
};

TEST_F(RecordingWindowDropTest, AnAudioFileGoesOnTheFreePadUnderTheMouse)
{
    const QString song = wave("Jingle.Bells.wav", 4000);
    drop({song}, padCentre(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad(2).working.isEmpty(); }, 5000));
    EXPECT_EQ(pad(2).source, song);
    EXPECT_EQ(window->pads().pads().caption(window->pads().pads().currentPage(), 2), "Jingle");
    for (int slot : {0, 1, 3})
        EXPECT_TRUE(pad(slot).source.isEmpty());

    // Off the pads (on the voice track, on the panel between two pads), or two files at once:
    // nothing happens and nothing is asked.
    const QString other = wave("other.wav", 2000);
    const QPoint between = (padCentre(4) + padCentre(5)) / 2 + QPoint(0, window->pads().button(4)->height());
    for (const QPoint& at : {named<QWidget>(Control::PreRecordedWaveDisplay)->geometry().center(), between})
        drop({other}, at);
    drop({other, song}, padCentre(5));
    QTest::qWait(100);
    for (int slot : {4, 5})
        EXPECT_TRUE(pad(slot).source.isEmpty()) << slot;
    EXPECT_EQ(pad(2).source, song);
    EXPECT_TRUE(interaction.prompts().empty());
}

TEST_F(RecordingWindowDropTest, WhatCannotBeUsedIsSaidAndNothingIsTakenWhileBusy)
{
    const QString notes = folder + "/notes.txt";
    testsupport::writeFile(notes, "text");
    interaction.expectMessageBox(platform::IDOK, "Error: Could not convert the format.");
    drop({notes}, padCentre(0));
    expectAnswered();
    EXPECT_TRUE(pad(0).source.isEmpty());

    // A folder, even one named like a sound, is passed over.
    QDir().mkpath(folder + "/songs.wav");
    drop({folder + "/songs.wav"}, padCentre(0));
    QTest::qWait(100);
    EXPECT_TRUE(pad(0).source.isEmpty());

    const QString song = wave("song.wav", 2000);
    {
        const BusyGuard busy(window->busyFlag());
        interaction.expectMessageBox(platform::IDOK, "busy");
        drop({song}, padCentre(0));
        expectAnswered();
    }
    EXPECT_TRUE(pad(0).source.isEmpty());
}

TEST_F(RecordingWindowDropTest, TheEncoderOrAZipHoldingItIsInstalled)
{
    ASSERT_TRUE(QDir().mkpath(programFolder));
    const QByteArray real = testsupport::readFile(QStringLiteral(VA_PROGRAM_BIN "/liblame_enc.so"));
    ASSERT_FALSE(real.isEmpty());

    // The library itself, in any case of its name.
    testsupport::writeFile(folder + "/LIBLAME_ENC.SO", QByteArray(1024, 'A'));
    interaction.expectMessageBox(platform::IDOK, "Lame Encoder file copied successfully.");
    drop({folder + "/LIBLAME_ENC.SO"}, padCentre(0));
    expectAnswered();
    EXPECT_EQ(interaction.prompts().back().caption, "Wexo Ravadur");
    EXPECT_EQ(testsupport::readFile(encoder), QByteArray(1024, 'A'));

    // A zip holding it in a folder of the archive replaces the one there.
    interaction.expectMessageBox(platform::IDOK, "Lame Encoder file copied successfully.");
    drop({zip("lame.zip", {{"readme.txt", "read me"}, {"lame/LIBLAME_ENC.SO", real}})}, padCentre(0));
    expectAnswered();
    EXPECT_EQ(testsupport::readFile(encoder), real);
    QString error;
    EXPECT_TRUE(platform::codecs::LameEncoderLibrary::loadInstalled(&error)) << error.toStdString();
    EXPECT_TRUE(pad(0).source.isEmpty());
}

TEST_F(RecordingWindowDropTest, ABadZipIsSaidAndWritesNothingOutsideTheProgramFolder)
{
    ASSERT_TRUE(QDir().mkpath(programFolder));
    testsupport::writeFile(encoder, "old encoder");
    const QByteArray library(4096, 'L');
    const QString whole = zip("whole.zip", {{"liblame_enc.so", library}});
    const QString damaged = folder + "/damaged.zip";
    testsupport::writeFile(damaged, testsupport::readFile(whole).left(60));
    QByteArray flipped = testsupport::readFile(whole);
    flipped[48] = char(flipped[48] ^ 0x5A); // inside the packed data: its checksum no longer holds
    const QString corrupt = folder + "/corrupt.zip";
    testsupport::writeFile(corrupt, flipped);

    const struct {
        QString archive;
        const char* message;
    } cases[] = {
        {zip("none.zip", {{"readme.txt", "no encoder here"}}),
         "Error: Dropped zip archive does not contain Lame Encoder file."},
        {damaged, "Error: Dropped file is not a valid zip archive."},
        {corrupt, "Error: Can not extract the Lame Encoder file."},
        {zip("climbs.zip", {{"../liblame_enc.so", library}}), "Error: Can not extract the Lame Encoder file."},
        {zip("absolute.zip", {{"/tmp/liblame_enc.so", library}}), "Error: Can not extract the Lame Encoder file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive.toStdString());
        interaction.expectMessageBox(platform::IDOK, c.message);
        drop({c.archive}, padCentre(0));
        expectAnswered();
        EXPECT_EQ(testsupport::readFile(encoder), "old encoder");
    }
    EXPECT_FALSE(QFile::exists(testsupport::testFolder() + "/liblame_enc.so"));
    EXPECT_EQ(QDir(programFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"liblame_enc.so"});
}

// A program folder that cannot be written (here: one that is not there) is no error: the encoder
// goes to the user's own encoder folder, where the programs look for it too.
TEST_F(RecordingWindowDropTest, WithoutAWritableProgramFolderTheEncoderGoesToTheUsersFolder)
{
    ASSERT_FALSE(QFileInfo::exists(programFolder));
    QString error;
    EXPECT_FALSE(platform::codecs::LameEncoderLibrary::loadInstalled(&error));
    const QString real = QStringLiteral(VA_PROGRAM_BIN "/liblame_enc.so");
    interaction.expectMessageBox(platform::IDOK, "Lame Encoder file copied successfully.");
    drop({real}, padCentre(0));
    expectAnswered();
    const QString installed = platform::codecs::userEncoderFolder() + "/liblame_enc.so";
    EXPECT_EQ(testsupport::hashOf(installed), testsupport::hashOf(real));
    EXPECT_FALSE(QFileInfo::exists(programFolder));
    const auto library = platform::codecs::LameEncoderLibrary::loadInstalled(&error);
    ASSERT_TRUE(library) << error.toStdString();
    EXPECT_EQ(library->path(), installed);
}

} // namespace
