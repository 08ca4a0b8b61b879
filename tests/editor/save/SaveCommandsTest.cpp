// File > Save, Revert and the closing of a document driven through fakes of the main window and of
// the document's views, with real documents, files and saves behind them: what each command asks,
// what it lets go of, and in which order it tells the window and the views.
#include "editor/save/SaveCommands.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "platform/messaging/FakeMessaging.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "tests/common/JobTestSupport.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>
#include <vector>

using testsupport::hashOf;
using testsupport::ScriptedInteraction;
using testsupport::writeFile;
using namespace wavefixtures;

namespace {

// The main window and the document's views as the commands see them, recorded in one list so that
// the order between the two shows.
struct FakeWindow : SaveCommandsHost, SavedViews {
    QStringList calls;
    bool busyFlag = false;
    bool recordingFlag = false;
    bool playing = false;
    bool playerRefuses = false; // a stop leaves the playback running
    bool ready = true;

    bool busy() const override { return busyFlag; }
    void setBusy(bool on) override
    {
        busyFlag = on;
        calls << (on ? "busy" : "idle");
    }
    bool recording() const override { return recordingFlag; }
    void StopPlayback() override
    {
        calls << "stop playback";
        playing = playing && playerRefuses;
    }
    bool playingOrPaused() const override { return playing; }
    void showCurrentDocument() override { calls << "show current"; }
    void updateDocumentControls() override { calls << "controls"; }
    void reportWorkspace(const WorkspaceResult& result) override
    {
        calls << QStringLiteral("report %1").arg(result.code);
    }
    void documentRenamed(const TDocumentRecord& document) override { calls << "renamed " + document.displayName; }
    void addRecentFile(const QString& path) override { calls << "recent " + QFileInfo(path).fileName(); }

    bool readyForEditing(TDocumentRecord&) override { return ready; }
    void reopenViews(TDocumentRecord& document) override { calls << "reopen " + document.displayName; }
    void documentSaved(TDocumentRecord& document, bool renamed) override
    {
        calls << (renamed ? "saved as " : "saved ") + document.displayName;
    }
    void undoAndRedoEmptied(const TDocumentRecord& document) override { calls << "emptied " + document.displayName; }
    void releaseDocument(TDocumentRecord& document) override { calls << "release " + document.displayName; }
};

// The workspace's side of a reopen: the views and the copy answer at once, closing goes to the
// commands.
struct ReopenHost : WorkspaceHost {
    std::function<int(int)> close;
    int CloseDocumentAt(int index) override { return close(index); }
    void trackRefused(TrackRole) override { }
    int createViews(TDocumentRecord&, const QString&) override { return 0; }
    void discardViews(TDocumentRecord&) override { }
    int StartWorkspaceCopy(TDocumentRecord&) override { return 0; }
    void releaseWorkspaceCopy(TDocumentRecord&) override { }
    void CancelWorkspaceCopy(TDocumentRecord&) override { }
    void addRecentFile(const QString&) override { }
};

// Decodes a compressed file into a short WAV, as the real decoders leave one in the working file.
struct FakeDecoder : SourceDecoder {
    QByteArray decoded = pcmWave(makePcmFormat(8000, 16, 1), sampleBytes(800, 7));

    int result = 0; // a failure the decoder has told, leaving a partial file
    int64_t bitsPerSecond(const QString&, SourceKind) override { return 128'000; }
    int convert(const QString&, SourceKind, const QString& target) override
    {
        writeFile(target, result == 0 ? decoded : decoded.left(100));
        return result;
    }
};

bool eventually(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class SaveCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(temp));
        reopen.close = [this](int index) { return commands.CloseDocumentAt(index); };
    }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    QByteArray wave(int seed) const { return pcmWave(makePcmFormat(8000, 16, 1), sampleBytes(1600, seed)); }

    // A document in the list, made current: its file in the folder (none when untitled), its working
    // file holding other audio, and an undo file.
    TDocumentRecord& add(const QString& name, SaveState state, bool audio = true, SourceKind kind = SourceKind::Wave)
    {
        auto document = std::make_unique<TDocumentRecord>();
        document->saveState = state;
        document->sourceKind = kind;
        document->displayName = name;
        document->documentFile = state == SaveState::Untitled ? name : folder + "/" + name;
        document->workingFile = temp + "/" + name + ".work.tmp";
        document->undoFile = temp + "/" + name + ".undo.tmp";
        document->redoFile = temp + "/" + name + ".redo.tmp";
        document->workspaceState = WorkspaceState::Ready;
        document->info = {16, 1, audio ? 200u : 0u, 8000};
        document->rebuildWaveFormat();
        if (state != SaveState::Untitled)
            writeFile(document->documentFile, wave(1));
        writeFile(document->workingFile, audio ? wave(2) : pcmWave(makePcmFormat(8000, 16, 1), {}));
        writeFile(document->undoFile, wave(3));
        TDocumentRecord& added = workspace.documents().append(std::move(document));
        workspace.documents().setCurrent(workspace.documents().indexOfId(added.id));
        return added;
    }

    QString folder = testsupport::testFolder() + "/docs";
    QString temp = testsupport::testFolder() + "/temp";
    ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    jobtest::ScriptedProgressHost progress;
    JobRunner runner{progress};
    platform::FakeDesktop desktop;
    platform::FakeMessaging editorSide{desktop};
    platform::FakeMessaging recorderSide{desktop};
    FakeWindow window;
    ReopenHost reopen;
    FakeDecoder decoder;
    Workspace workspace{reopen, decoder, [this] { return temp; }};
    SaveCommands commands{window, window, workspace,
                          {messages, settings, runner, [this] { return folder; }, &editorSide}};
};

// A document closes without a question when it holds nothing to lose; otherwise the answer
// decides, and a save that is cancelled or fails keeps it open, its views and files untouched.
// The playback of the current document stops before anything else.
TEST_F(SaveCommandsTest, ClosingAsksAboutChangesAndLetsGoOnlyOfWhatCloses)
{
    enum class Save { None, DialogCancelled, FolderGone, Saves };
    struct Case {
        const char* name;
        SaveState state;
        bool audio;
        std::optional<int> answer;
        Save save;
        int result;
        QStringList calls;
    };
    const QStringList closes{"stop playback", "release song.wav", "show current"};
    const QStringList keeps{"stop playback"};
    const std::vector<Case> cases = {
        {"unchanged", SaveState::Unchanged, true, {}, Save::None, 0, closes},
        {"untitled and empty", SaveState::Untitled, false, {}, Save::None, 0, closes},
        {"modified, Cancel", SaveState::Modified, true, platform::IDCANCEL, Save::None, kCancelled, keeps},
        {"modified, No", SaveState::Modified, true, platform::IDNO, Save::None, 0, closes},
        {"untitled with audio, Yes, the dialog cancelled", SaveState::Untitled, true, platform::IDYES,
         Save::DialogCancelled, kCancelled, keeps},
        {"modified, Yes, its folder gone", SaveState::Modified, true, platform::IDYES, Save::FolderGone, kCancelled,
         keeps},
        {"modified, Yes", SaveState::Modified, true, platform::IDYES, Save::Saves, 0, closes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        TDocumentRecord& document = add("song.wav", c.state, c.audio);
        const QByteArray working = hashOf(document.workingFile);
        if (c.answer)
            interaction.expectMessageBox(*c.answer, "has changed");
        if (c.save == Save::DialogCancelled)
            interaction.expectSaveFile({});
        if (c.save == Save::FolderGone) {
            document.documentFile = folder + "/gone/song.wav";
            interaction.expectMessageBox(platform::IDOK, "Cannot save file to disk");
        }

        EXPECT_EQ(commands.CloseDocumentAt(workspace.documents().currentIndex()), c.result);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(window.calls, c.calls);
        EXPECT_EQ(workspace.documents().count(), c.result == 0 ? 0 : 1);
        if (c.save == Save::Saves) {
            EXPECT_EQ(hashOf(folder + "/song.wav"), working);
        }
        while (!workspace.documents().isEmpty())
            workspace.documents().takeAt(0);
    }
}

// Only the current document's playback is stopped; after a close the last document left becomes
// the current one.
TEST_F(SaveCommandsTest, ClosingStopsThePlaybackOfTheCurrentDocumentOnly)
{
    add("first.wav", SaveState::Unchanged);
    add("second.wav", SaveState::Unchanged);
    add("third.wav", SaveState::Unchanged);

    EXPECT_EQ(commands.CloseDocumentAt(0), 0);
    EXPECT_EQ(window.calls, (QStringList{"release first.wav", "show current"}));
    EXPECT_EQ(workspace.documents().current()->displayName, QStringLiteral("third.wav"));

    window.calls.clear();
    EXPECT_EQ(commands.CloseDocumentAt(1), 0);
    EXPECT_EQ(window.calls, (QStringList{"stop playback", "release third.wav", "show current"}));
    EXPECT_EQ(workspace.documents().current()->displayName, QStringLiteral("second.wav"));

    window.calls.clear();
    EXPECT_EQ(commands.CloseDocumentAt(5), 0) << "no document there";
    EXPECT_TRUE(window.calls.isEmpty());
}

// The recorder's track that is closed goes back to it (its window is told which one) and is no
// longer remembered; the other track stays the editor's.
TEST_F(SaveCommandsTest, AClosedTrackGoesBackToTheRecorder)
{
    platform::FakeWindow recorder(QStringLiteral("Wexo Ravadur"));
    const auto registration = recorderSide.registerWindow(platform::kRecordingWindowClass, recorder);
    const TDocumentRecord& voice = add("Voice Track", SaveState::Unchanged);
    workspace.tracks().voiceTrackFile = voice.documentFile;
    workspace.tracks().musicTrackFile = folder + "/music.wav";

    EXPECT_EQ(commands.CloseDocumentAt(0), 0);
    ASSERT_TRUE(eventually([&] { return !recorder.messages().empty(); }));
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].message, platform::kRecorderTrackDoneMessage);
    EXPECT_EQ(recorder.messages()[0].wParam, platform::kTrackDoneVoice);
    EXPECT_TRUE(workspace.tracks().voiceTrackFile.isEmpty());
    EXPECT_EQ(workspace.tracks().musicTrackFile, folder + "/music.wav");
}

// Revert replaces the working file only once nothing reads it any more: it waits for nothing while
// busy or recording, and gives up when the player keeps playing. A WAV's file is copied back, a
// compressed one decoded again into a file of its own, and the views open the working file again;
// a decoding that fails (told by the decoder) leaves the document open with its edits and its undo.
TEST_F(SaveCommandsTest, RevertRoads)
{
    struct Case {
        const char* name;
        SaveState state;
        SourceKind kind;
        bool busy;
        bool recording;
        bool playerRefuses;
        int decoding; // the decoder's answer
        QStringList calls;
        bool reverted; // the working file holds the document file's audio again
    };
    const QStringList reverts{"stop playback", "busy", "emptied song.wav", "reopen song.wav", "controls", "idle"};
    const std::vector<Case> cases = {
        {"unchanged: nothing to revert", SaveState::Unchanged, SourceKind::Wave, false, false, false, 0, {}, false},
        {"busy", SaveState::Modified, SourceKind::Wave, true, false, false, 0, {}, false},
        {"recording", SaveState::Modified, SourceKind::Wave, false, true, false, 0, {}, false},
        {"the player keeps playing", SaveState::Modified, SourceKind::Wave, false, false, true, 0, {"stop playback"},
         false},
        {"a WAV", SaveState::Modified, SourceKind::Wave, false, false, false, 0, reverts, true},
        {"an MP3", SaveState::Modified, SourceKind::Mp3, false, false, false, 0, reverts, true},
        {"a WMA", SaveState::Modified, SourceKind::Wma, false, false, false, 0, reverts, true},
        {"an MP3 that no longer decodes", SaveState::Modified, SourceKind::Mp3, false, false, false, 349,
         {"stop playback", "busy", "report 349", "idle"}, false},
        {"a WMA whose decoding is cancelled", SaveState::Modified, SourceKind::Wma, false, false, false, kCancelled,
         {"stop playback", "busy", "report 129", "idle"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        window.busyFlag = c.busy;
        window.recordingFlag = c.recording;
        window.playing = true;
        window.playerRefuses = c.playerRefuses;
        decoder.result = c.decoding;
        const QString name = c.kind == SourceKind::Mp3   ? QStringLiteral("song.mp3")
                             : c.kind == SourceKind::Wma ? QStringLiteral("song.wma")
                                                         : QStringLiteral("song.wav");
        TDocumentRecord& document = add(name, c.state, true, c.kind);
        document.displayName = QStringLiteral("song.wav");
        const int32_t id = document.id;
        const QByteArray edited = hashOf(document.workingFile);
        const QByteArray undo = hashOf(document.undoFile);
        const QStringList tempFiles = QDir(temp).entryList(QDir::Files);

        commands.FileRevertMenuClick();
        EXPECT_EQ(window.calls, c.calls);
        ASSERT_EQ(workspace.documents().count(), 1);
        EXPECT_EQ(workspace.documents().current(), &document) << "the same document, never closed";
        EXPECT_EQ(document.id, id);
        const QByteArray reverted =
            c.kind == SourceKind::Wave ? testsupport::readFile(document.documentFile) : decoder.decoded;
        EXPECT_EQ(testsupport::readFile(document.workingFile) == reverted, c.reverted);
        EXPECT_EQ(hashOf(document.workingFile) == edited, !c.reverted);
        EXPECT_EQ(document.saveState, c.reverted ? SaveState::Unchanged : c.state);
        FileInformation working;
        ASSERT_EQ(ReadWaveHeader(document.workingFile, working), 0);
        EXPECT_EQ(document.info.lengthMs, c.reverted ? working.lengthMs : 200u) << "the length shown";
        EXPECT_EQ(QFileInfo(document.undoFile).size() == 0, c.reverted) << "undo goes only with a revert";
        if (!c.reverted) {
            EXPECT_EQ(hashOf(document.undoFile), undo);
        }
        EXPECT_EQ(QDir(temp).entryList(QDir::Files), tempFiles) << "nothing decoded is left behind";
        while (!workspace.documents().isEmpty())
            workspace.documents().takeAt(0);
    }
}

// Save does nothing while busy or recording, nor when the working file cannot be read (its copy
// was cancelled); a save leaves nothing to undo, gives the views the saved file and shows the
// document as saved, and one under another name names the document, its button and the recent
// files after the new file.
TEST_F(SaveCommandsTest, SaveRoads)
{
    struct Case {
        const char* name;
        SaveMode mode;
        bool busy;
        bool recording;
        bool ready;
        QString savedAs; // the file written, in the folder; empty: none
        QStringList calls;
    };
    const std::vector<Case> cases = {
        {"busy", SaveMode::Save, true, false, true, {}, {}},
        {"recording", SaveMode::Save, false, true, true, {}, {}},
        {"the working file not ready", SaveMode::Save, false, false, false, {}, {}},
        {"saved", SaveMode::Save, false, false, true, "song.wav",
         {"busy", "saved song.wav", "emptied song.wav", "show current", "idle"}},
        {"saved as another file", SaveMode::SaveAs, false, false, true, "other.wav",
         {"busy", "renamed other.wav", "recent other.wav", "saved as other.wav", "emptied other.wav", "show current",
          "idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        window.busyFlag = c.busy;
        window.recordingFlag = c.recording;
        window.ready = c.ready;
        TDocumentRecord& document = add("song.wav", SaveState::Modified);
        QFile::remove(folder + "/other.wav");
        const QByteArray original = hashOf(document.documentFile);
        const QByteArray working = hashOf(document.workingFile);
        const qint64 undo = QFileInfo(document.undoFile).size();
        if (c.mode == SaveMode::SaveAs) {
            platform::FileDialogResult chosen;
            chosen.accepted = true;
            chosen.files = {folder + "/" + c.savedAs};
            chosen.filterIndex = 1;
            interaction.expectSaveFile(chosen);
        }

        commands.FileSaveMenuClick(c.mode);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(window.calls, c.calls);
        const bool saved = !c.savedAs.isEmpty();
        EXPECT_EQ(document.documentFile, folder + "/" + (saved ? c.savedAs : QStringLiteral("song.wav")));
        if (saved) {
            EXPECT_EQ(hashOf(document.documentFile), working);
        }
        EXPECT_EQ(hashOf(folder + "/song.wav"), c.savedAs == "song.wav" ? working : original);
        EXPECT_EQ(document.saveState, saved ? SaveState::Unchanged : SaveState::Modified);
        EXPECT_EQ(QFileInfo(document.undoFile).size(), saved ? 0 : undo);
        while (!workspace.documents().isEmpty())
            workspace.documents().takeAt(0);
    }
}

} // namespace
