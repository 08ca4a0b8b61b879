// Saving and reverting documents without the windows: which files end up on disk and in which
// state the document is left, for each save state and each answer of the save dialog; the user's
// file kept whole when the save fails or is cancelled; MP3 saves read back by ffprobe; the dialog's
// folder; revert.
#include "editor/save/DocumentSave.h"

#include "editor/documents/DocumentTags.h"
#include "editor/documents/Workspace.h"

#include "editor/tags/ID3v1.h"
#include "editor/tags/ID3v2.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "common/Lame_dll.h"
#include "platform/codecs/Kestrune.h"
#include "platform/codecs/TagFile.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "tests/common/JobTestSupport.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <optional>

using testsupport::hashOf;
using testsupport::readFile;
using testsupport::ScriptedInteraction;

namespace {

enum class Dialog { None, Cancel, Wave, Mp3 };

class DocumentSaveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(temp));
        ASSERT_TRUE(QDir().mkpath(music));
    }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    // A tone by sox: the user's file, or (with another frequency) the edited working file.
    QString tone(const QString& path, int frequency, double seconds = 0.5)
    {
        EXPECT_EQ(testsupport::runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", "-t", "wav", path, "synth",
                                       QString::number(seconds), "sine", QString::number(frequency)})
                      .exitCode,
                  0);
        return path;
    }

    TDocumentRecord document(SaveState state, SourceKind kind = SourceKind::Wave)
    {
        TDocumentRecord d;
        d.saveState = state;
        d.sourceKind = kind;
        d.waveFormat = makePcmFormat(8000, 16, 1);
        d.documentFile = state == SaveState::Untitled ? QStringLiteral("Untitled1.wav") : folder + "/song.wav";
        d.workingFile = tone(temp + "/work.tmp", 880);
        d.undoFile = temp + "/undo.tmp";
        d.redoFile = temp + "/redo.tmp";
        testsupport::writeFile(d.undoFile, "undo");
        if (state != SaveState::Untitled)
            tone(d.documentFile, 440);
        return d;
    }

    void answer(Dialog dialog, const QString& name)
    {
        if (dialog == Dialog::None)
            return;
        platform::FileDialogResult result;
        result.accepted = dialog != Dialog::Cancel;
        result.files = {folder + "/" + name};
        result.filterIndex = dialog == Dialog::Mp3 ? 2 : 1;
        interaction.expectSaveFile(result);
    }

    DocumentSaver saver(CopyFunction copy = CopyScratchFileWithProgress)
    {
        return DocumentSaver({messages, settings, runner, [this] { return music; },
                              [this](TDocumentRecord&) { return workingReady; }, std::move(copy),
                              [this](const Mp3ExportRequest& request, int32_t* rate) { return encode(request, rate); },
                              [this](TDocumentRecord& document) {
                                  wmaExported << document.documentFile;
                                  return wmaSucceeds;
                              },
                              [this](TDocumentRecord& document) { songInfoAsked << document.documentFile; }});
    }

    // The MP3 export window as the saves see it: the MP3 encoded at the document's rate (32 kbit/s
    // for a WAV) under the progress window.
    int encode(const Mp3ExportRequest& request, int32_t* rate)
    {
        mp3Requests.push_back(request);
        const int kbps = request.documentBitRate > 0 ? request.documentBitRate : 32;
        TJobRecord job(JobKind::FileCopy, std::make_unique<CopyParameters>(request.source, request.target));
        const CopyFunction run = [&](const QString& from, const QString& to, std::atomic<int32_t>& percent,
                                     const std::atomic<int32_t>& cancelWord) {
            Mp3EncodeProgress progress{[&percent](int value) { percent.store(value); },
                                       [&cancelWord] { return cancelWord.load() != int32_t(JobState::Running); }};
            const int code = LameEncodeWaveFile(from, to, uint32_t(kbps), request.tag, progress);
            return code == LameCode::Aborted ? int(kCancelled) : code;
        };
        const int started = runner.runOnWorker(job, QStringLiteral("Saving MP3 file..."), true,
                                               [&run](TJobRecord& j) { runCopyJob(j, run); });
        const int code = started != 0 ? started : job.result();
        *rate = kbps;
        return code == 0 ? 0 : int(kCancelled);
    }

    QStringList files() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString folder = testsupport::testFolder() + "/docs";
    QString temp = testsupport::testFolder() + "/temp";
    QString music = testsupport::testFolder() + "/Music";
    ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    jobtest::ScriptedProgressHost progress;
    JobRunner runner{progress};
    bool workingReady = true;
    std::vector<Mp3ExportRequest> mp3Requests;
    QStringList wmaExported;
    bool wmaSucceeds = true;
    QStringList songInfoAsked;
};

// Every save road of a WAV document, from the state it is in and the answer of the dialog, to the
// files in its folder and the state it is left in. The user's file is replaced only by a whole new
// one, and nothing else is left in the folder.
TEST_F(DocumentSaveTest, SaveRoadsLeaveTheFilesAndStatesOfTheTable)
{
    const CopyFunction fullDisk = [](const QString&, const QString&, std::atomic<int32_t>&,
                                     const std::atomic<int32_t>&) { return 153; };
    struct Case {
        const char* name;
        SaveState state;
        SaveMode mode;
        Dialog dialog;
        QString typed;
        bool diskFull;
        int result;
        SaveState after;
        QString file;        // the document file afterwards ("song.wav" in the folder when titled)
        QStringList onDisk;  // the folder's files afterwards
        bool savedIsWorking; // the document file holds the working file's audio
    };
    const std::vector<Case> cases = {
        {"unchanged: nothing to save", SaveState::Unchanged, SaveMode::Save, Dialog::None, {}, false, 0,
         SaveState::Unchanged, "song.wav", {"song.wav"}, false},
        {"modified: over its file", SaveState::Modified, SaveMode::Save, Dialog::None, {}, false, 0,
         SaveState::Unchanged, "song.wav", {"song.wav"}, true},
        {"modified, the disk full: 146, the file kept", SaveState::Modified, SaveMode::Save, Dialog::None, {}, true,
         kCannotSaveFile, SaveState::Modified, "song.wav", {"song.wav"}, false},
        {"untitled, dialog cancelled", SaveState::Untitled, SaveMode::Save, Dialog::Cancel, "take", false, 129,
         SaveState::Untitled, "Untitled1.wav", {}, false},
        {"untitled, a name without extension", SaveState::Untitled, SaveMode::Save, Dialog::Wave, "take", false, 0,
         SaveState::Unchanged, "take.wav", {"take.wav"}, true},
        {"save as, the extension in capitals", SaveState::Modified, SaveMode::SaveAs, Dialog::Wave, "copy.WAV", false,
         0, SaveState::Unchanged, "copy.WAV", {"copy.WAV", "song.wav"}, true},
        {"save as of an unchanged one", SaveState::Unchanged, SaveMode::SaveAs, Dialog::Wave, "copy", false, 0,
         SaveState::Unchanged, "copy.wav", {"copy.wav", "song.wav"}, true},
        {"save as cancelled", SaveState::Modified, SaveMode::SaveAs, Dialog::Cancel, "copy", false, 129,
         SaveState::Modified, "song.wav", {"song.wav"}, false},
        {"save as, the disk full", SaveState::Modified, SaveMode::SaveAs, Dialog::Wave, "copy", true,
         kCannotSaveFile, SaveState::Modified, "song.wav", {"song.wav"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        TDocumentRecord d = document(c.state);
        const QByteArray before = c.state == SaveState::Untitled ? QByteArray() : hashOf(d.documentFile);
        answer(c.dialog, c.typed);
        DocumentSaver save = saver(c.diskFull ? fullDisk : CopyFunction(CopyScratchFileWithProgress));
        EXPECT_EQ(save.save(d, c.mode), c.result);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(d.saveState, c.after);
        EXPECT_EQ(QFileInfo(d.documentFile).fileName(), c.file);
        EXPECT_EQ(files(), c.onDisk);
        if (c.savedIsWorking) {
            EXPECT_EQ(hashOf(d.documentFile), hashOf(d.workingFile));
        } else if (c.state != SaveState::Untitled) {
            EXPECT_EQ(hashOf(folder + "/song.wav"), before);
        }
    }
}

// A WAV whose working copy is not there is saved from its own file; the song information of the
// user's file survives edits, which write WAVs without it.
TEST_F(DocumentSaveTest, TheSongInformationOfTheFileGoesWithTheSave)
{
    TDocumentRecord d = document(SaveState::Modified);
    editor::TID3v2 tag;
    tag.SetTitle(QStringLiteral("Episode Seven"));
    tag.SetArtist(QStringLiteral("Ana Ruiz"));
    ASSERT_EQ(platform::codecs::writeWaveTagChunk(d.documentFile, tag.TagBytes()), 0);
    loadDocumentTags(d);
    answer(Dialog::Wave, "copy");
    ASSERT_EQ(saver().save(d, SaveMode::SaveAs), 0);
    const std::optional<QByteArray> chunk = platform::codecs::readWaveTagChunk(folder + "/copy.wav");
    ASSERT_TRUE(chunk.has_value());
    editor::TID3v2 back;
    ASSERT_TRUE(back.ReadFromBytes(*chunk));
    EXPECT_EQ(back.Title(), QStringLiteral("Episode Seven"));
    EXPECT_EQ(back.Artist(), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(wavefixtures::soxWaveInfo(folder + "/copy.wav", false).frames,
              wavefixtures::soxWaveInfo(d.workingFile, false).frames);

    // Without its working copy the audio comes from the document file.
    workingReady = false;
    TDocumentRecord other = document(SaveState::Modified);
    answer(Dialog::Wave, "again");
    ASSERT_EQ(saver().save(other, SaveMode::SaveAs), 0);
    EXPECT_EQ(hashOf(folder + "/again.wav"), hashOf(folder + "/song.wav"));
}

// A folder that takes no files for another reason than permission or a read-only disk (the kernel's
// /proc) refuses the save and gets nothing; the document stays as it was. A WAV gives 146; an MP3 the
// wrapper's 508, which the export window tells (the save then has nothing more to say: 129). A
// folder on a read-only disk is named instead (below).
TEST_F(DocumentSaveTest, AFolderThatCannotBeWrittenGives146)
{
    const QStringList targets = {QStringLiteral("/proc/song.wav"), QStringLiteral("/proc/song.mp3")};
    ASSERT_EQ(platform::codecs::FindLAMEEncoder(QStringLiteral(VA_PROGRAM_BIN)), 0);
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        TDocumentRecord d = document(SaveState::Modified);
        platform::FileDialogResult result;
        result.accepted = true;
        result.files = {target};
        result.filterIndex = target.endsWith(".mp3") ? 2 : 1;
        interaction.expectSaveFile(result);
        const bool mp3 = target.endsWith(".mp3");
        EXPECT_EQ(saver().save(d, SaveMode::SaveAs), mp3 ? int(kCancelled) : kCannotSaveFile);
        if (mp3) {
            EXPECT_EQ(LameEncodeWaveFile(d.workingFile, target, 32, nullptr), LameCode::CannotCreate);
        }
        EXPECT_EQ(d.saveState, SaveState::Modified);
        EXPECT_EQ(d.documentFile, folder + "/song.wav");
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A folder on a read-only disk is named as such instead of blaming a full disk; nothing is written
// and the document stays as it was. (An MP3 is told by the export window: ExportWindowsTest.)
TEST_F(DocumentSaveTest, AFolderOnAReadOnlyDiskIsNamed)
{
    const QString readOnly = testsupport::testFolder() + "/read-only";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    testsupport::PrivateMount mount;
    VA_MOUNT_OR_SKIP(mount.readOnly(readOnly));
    TDocumentRecord d = document(SaveState::Modified);
    platform::FileDialogResult result;
    result.accepted = true;
    result.files = {readOnly + "/song.wav"};
    result.filterIndex = 1;
    interaction.expectSaveFile(result);
    interaction.expectMessageBox(platform::IDOK, "The folder " + readOnly + " is on a read-only disk");
    EXPECT_EQ(saver().save(d, SaveMode::SaveAs), 129) << "told already";
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(d.saveState, SaveState::Modified);
    EXPECT_EQ(d.documentFile, folder + "/song.wav");
    EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The first dialog opens in the music folder; later ones where the last file was saved.
TEST_F(DocumentSaveTest, TheDialogStartsWhereTheLastSaveWent)
{
    TDocumentRecord d = document(SaveState::Modified);
    answer(Dialog::Wave, "one");
    ASSERT_EQ(saver().save(d, SaveMode::SaveAs), 0);
    const QString other = testsupport::testFolder() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    platform::FileDialogResult result;
    result.accepted = true;
    result.files = {other + "/two.wav"};
    interaction.expectSaveFile(result);
    ASSERT_EQ(saver().save(d, SaveMode::SaveAs), 0);
    answer(Dialog::Cancel, "three");
    EXPECT_EQ(saver().save(d, SaveMode::SaveAs), 129);

    std::vector<platform::FileDialogRequest> asked;
    for (const ScriptedInteraction::Prompt& prompt : interaction.prompts())
        asked.push_back(prompt.request);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].initialFolder, music);
    EXPECT_EQ(asked[0].fileName, QStringLiteral("song"));
    EXPECT_EQ(asked[1].initialFolder, folder);
    EXPECT_EQ(asked[1].fileName, QStringLiteral("one"));
    EXPECT_EQ(asked[2].initialFolder, other);
    EXPECT_EQ(asked[0].filter, QString::fromLatin1(kSaveFilter));
    EXPECT_EQ(asked[0].defaultExtension, QStringLiteral("wav"));
}

// The dialog asks before replacing the name the user typed; the extension added afterwards may
// name another file that exists, and the user is asked about that one before it is replaced. No
// cancels the save and leaves that file as it was.
TEST_F(DocumentSaveTest, AnExistingFileNamedByTheAddedExtensionIsReplacedOnlyWhenTheUserSaysSo)
{
    struct Case {
        const char* name;
        QString typed;
        std::optional<int> answer; // the question's answer; none when nothing is to be asked
        int result;
        QString file;              // the document file afterwards
        bool replaced;             // the file the extension names holds the working file's audio
    };
    const std::vector<Case> cases = {
        {"no: cancelled", "song", platform::IDNO, 129, "song.wav", false},
        {"yes: replaced", "song", platform::IDYES, 0, "song.wav", true},
        {"a new name asks nothing", "other", std::nullopt, 0, "other.wav", false},
        {"the dialog asked for the name typed", "song.wav", std::nullopt, 0, "song.wav", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        TDocumentRecord d = document(SaveState::Modified);
        d.documentFile = tone(folder + "/episode.wav", 440);
        tone(folder + "/song.wav", 330);
        const QByteArray before = hashOf(folder + "/song.wav");
        answer(Dialog::Wave, c.typed);
        if (c.answer)
            interaction.expectMessageBox(*c.answer, QDir::toNativeSeparators(folder + "/song.wav") + " already exists");
        EXPECT_EQ(saver().save(d, SaveMode::SaveAs), c.result);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(QFileInfo(d.documentFile).fileName(), c.result == 0 ? c.file : QStringLiteral("episode.wav"));
        EXPECT_EQ(d.saveState, c.result == 0 ? SaveState::Unchanged : SaveState::Modified);
        if (c.replaced)
            EXPECT_EQ(hashOf(folder + "/song.wav"), hashOf(d.workingFile));
        else
            EXPECT_EQ(hashOf(folder + "/song.wav"), before);
    }

    // The same for an MP3 typed without its extension.
    ASSERT_EQ(platform::codecs::FindLAMEEncoder(QStringLiteral(VA_PROGRAM_BIN)), 0);
    TDocumentRecord d = document(SaveState::Modified);
    const QByteArray mp3 = QByteArray("an MP3 the user keeps");
    testsupport::writeFile(folder + "/show.mp3", mp3);
    answer(Dialog::Mp3, "show");
    interaction.expectMessageBox(platform::IDNO, "show.mp3 already exists");
    EXPECT_EQ(saver().save(d, SaveMode::SaveAs), 129);
    EXPECT_EQ(readFile(folder + "/show.mp3"), mp3);
    EXPECT_EQ(d.documentFile, folder + "/song.wav");
}

class Mp3SaveTest : public DocumentSaveTest {
protected:
    void SetUp() override
    {
        DocumentSaveTest::SetUp();
        ASSERT_EQ(platform::codecs::FindLAMEEncoder(QStringLiteral(VA_PROGRAM_BIN)), 0);
    }
};

// A WAV saved as MP3 is an MP3 that ffprobe reads with the working file's rate, channels and
// length and the document's song information, in both tags; the export window is asked in its
// "SaveAs" mode. Saving the MP3 document again asks it in its "Save" mode at the document's rate,
// over the file, keeping the tag.
TEST_F(Mp3SaveTest, SavedMp3sAreReadBackByFfprobe)
{
    TDocumentRecord d = document(SaveState::Modified);
    editor::TID3v2 tag;
    tag.SetTitle(QStringLiteral("Pilot"));
    ASSERT_EQ(platform::codecs::writeWaveTagChunk(d.documentFile, tag.TagBytes()), 0);
    loadDocumentTags(d);
    tone(d.workingFile, 660, 2.0);
    answer(Dialog::Mp3, "pilot");
    ASSERT_EQ(saver().save(d, SaveMode::SaveAs), 0);
    ASSERT_EQ(mp3Requests.size(), 1u);
    EXPECT_EQ(mp3Requests[0].mode, SaveMode::SaveAs);
    EXPECT_EQ(mp3Requests[0].source, d.workingFile);
    EXPECT_EQ(mp3Requests[0].documentBitRate, 0);
    EXPECT_EQ(d.documentFile, folder + "/pilot.mp3");
    EXPECT_EQ(d.sourceKind, SourceKind::Mp3);
    EXPECT_EQ(d.sourceBitRate, 32);
    ASSERT_TRUE(d.id3v1.has_value());
    EXPECT_EQ(d.id3v1->Title(), QStringLiteral("Pilot"));
    QJsonObject probe = codecfixtures::ffprobe(d.documentFile);
    QJsonObject stream = probe["stream"].toObject();
    EXPECT_EQ(stream["bit_rate"].toString().toInt(), 32000);
    EXPECT_EQ(stream["codec_name"].toString(), QStringLiteral("mp3"));
    EXPECT_EQ(stream["sample_rate"].toString(), QStringLiteral("8000"));
    EXPECT_EQ(stream["channels"].toInt(), 1);
    // The encoder's information frame (behind the tag) makes decoders give the working file's
    // frames exactly, without the encoder's delay and the last frame's padding.
    const auto decodedFrames = [&d] { return codecfixtures::ffmpegDecode(d.documentFile).size() / 2; };
    EXPECT_EQ(decodedFrames(), 2 * 8000);
    EXPECT_EQ(probe["format"].toObject()["tags"].toObject()["title"].toString(), QStringLiteral("Pilot"));
    editor::TID3v1 old;
    ASSERT_TRUE(old.ReadFromFile(d.documentFile));
    EXPECT_TRUE(old.Exists());
    EXPECT_EQ(old.Title(), QStringLiteral("Pilot"));

    // Edited again and saved over the MP3 at its 24 kbit/s.
    d.saveState = SaveState::Modified;
    d.sourceBitRate = 24;
    tone(d.workingFile, 660, 1.0);
    ASSERT_EQ(saver().save(d, SaveMode::Save), 0);
    ASSERT_EQ(mp3Requests.size(), 2u);
    EXPECT_EQ(mp3Requests[1].mode, SaveMode::Save);
    EXPECT_EQ(mp3Requests[1].documentBitRate, 24);
    probe = codecfixtures::ffprobe(d.documentFile);
    EXPECT_EQ(decodedFrames(), 8000);
    EXPECT_EQ(probe["stream"].toObject()["bit_rate"].toString(), QStringLiteral("24000"));
    EXPECT_EQ(probe["format"].toObject()["tags"].toObject()["title"].toString(), QStringLiteral("Pilot"));
    EXPECT_EQ(files(), QStringList({"pilot.mp3", "song.wav"}));
}

// Cancelling the encoding leaves the MP3 the user had, and no part of the new one.
TEST_F(Mp3SaveTest, ACancelledMp3SaveKeepsTheOldFile)
{
    TDocumentRecord d = document(SaveState::Modified, SourceKind::Mp3);
    d.documentFile = codecfixtures::lameTone(folder + "/song.mp3", 1.0, 8000, 1, 32);
    QFile::remove(folder + "/song.wav");
    d.sourceBitRate = 32;
    tone(d.workingFile, 660, 300.0);
    const QByteArray before = hashOf(d.documentFile);
    progress.pressCancelAt = [](int tick) { return tick == 3; };
    EXPECT_EQ(saver().save(d, SaveMode::Save), 129);
    EXPECT_EQ(d.saveState, SaveState::Modified);
    EXPECT_EQ(hashOf(d.documentFile), before);
    EXPECT_EQ(files(), QStringList({"song.mp3"}));
}

// What the windows of a save decide: an MP3 export that writes nothing (cancelled, or refused and
// told) leaves the document and its file; a WMA document is saved by the WMA export window alone;
// Save As asks for the song information first, Save does not.
TEST_F(DocumentSaveTest, SavesGoThroughTheirWindows)
{
    TDocumentRecord d = document(SaveState::Modified);
    const QByteArray before = hashOf(d.documentFile);
    answer(Dialog::Mp3, "song");
    DocumentSaver refusing({messages, settings, runner, [this] { return music; },
                            [](TDocumentRecord&) { return true; }, CopyScratchFileWithProgress,
                            [](const Mp3ExportRequest&, int32_t*) { return int(kCancelled); }});
    EXPECT_EQ(refusing.save(d, SaveMode::SaveAs), 129);
    EXPECT_EQ(d.saveState, SaveState::Modified);
    EXPECT_EQ(d.documentFile, folder + "/song.wav");
    EXPECT_EQ(files(), QStringList({"song.wav"}));
    EXPECT_EQ(hashOf(d.documentFile), before);

    TDocumentRecord wma = document(SaveState::Modified, SourceKind::Wma);
    wma.documentFile = folder + "/song.wma";
    for (const bool written : {false, true}) {
        wmaSucceeds = written;
        EXPECT_EQ(saver().save(wma, SaveMode::Save), written ? 0 : 129);
        EXPECT_EQ(wma.saveState, written ? SaveState::Unchanged : SaveState::Modified);
    }
    EXPECT_EQ(wmaExported, QStringList({folder + "/song.wma", folder + "/song.wma"}));
    EXPECT_TRUE(songInfoAsked.isEmpty());

    answer(Dialog::Wave, "other");
    EXPECT_EQ(saver().save(d, SaveMode::SaveAs), 0);
    EXPECT_EQ(songInfoAsked, QStringList({folder + "/song.wav"}));
}

// Revert copies the user's file over the working file, reads its length again and leaves nothing
// to undo.
TEST_F(DocumentSaveTest, RevertBringsBackTheFile)
{
    TDocumentRecord d = document(SaveState::Modified);
    tone(d.documentFile, 440, 0.25);
    d.info.lengthMs = 500;
    EXPECT_EQ(saver().revert(d), 0);
    EXPECT_EQ(hashOf(d.workingFile), hashOf(d.documentFile));
    EXPECT_EQ(d.saveState, SaveState::Unchanged);
    EXPECT_EQ(d.info.lengthMs, 250u);
    EXPECT_EQ(QFileInfo(d.undoFile).size(), 0);

    // A document file gone since: 142, the working file untouched.
    tone(d.workingFile, 880);
    const QByteArray working = hashOf(d.workingFile);
    d.saveState = SaveState::Modified;
    QFile::remove(d.documentFile);
    EXPECT_EQ(saver().revert(d), kCannotRevert);
    EXPECT_EQ(hashOf(d.workingFile), working);
    EXPECT_EQ(d.saveState, SaveState::Modified);

    // A document file that is there but no longer a WAV that can be read: 142 as well, and the
    // edits, undo included, are still there.
    testsupport::writeFile(d.documentFile, "RIFF and nothing of a wave after it");
    testsupport::writeFile(d.undoFile, "undo");
    EXPECT_EQ(saver().revert(d), kCannotRevert);
    EXPECT_EQ(hashOf(d.workingFile), working);
    EXPECT_EQ(d.saveState, SaveState::Modified);
    EXPECT_EQ(readFile(d.undoFile), QByteArray("undo"));
}

} // namespace
