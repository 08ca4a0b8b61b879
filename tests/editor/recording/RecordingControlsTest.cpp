// The main window's recording without the window: RecordingControls over a real transport on the
// virtual sound backend, its window and the document's views faked. Each way a take can be refused
// leaves the window as it was (the button up, the busy flag clear, no take file behind); a take that
// starts holds them until it stops and goes into its document.
#include "editor/recording/RecordingControls.h"

#include "editor/documents/Workspace.h"
#include "editor/edits/EditCommands.h"
#include "editor/transport/TransportControls.h"
#include "editor/window/ViewFields.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/ui/Messages.h"
#include "tests/common/JobTestSupport.h"
#include "tests/editor/ViewFakes.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

using namespace wavefixtures;

namespace {

constexpr uint32_t kFrames = 8000;

// The main window as the recording and its transport see it: every call recorded in one list.
struct FakeWindow : RecordingHost, TransportHost {
    TDocumentRecord* document = nullptr;
    ViewDisplay* view = nullptr;
    bool busyFlag = false;
    // What File > New makes when asked: none (cancelled) or a document with its code.
    std::function<std::optional<int>()> makeDocument = [] { return std::nullopt; };
    QStringList calls;

    TDocumentRecord* currentDocument() const override { return document; }
    ViewDisplay* currentView() const override { return view; }
    bool busy() const override { return busyFlag; }
    void setBusy(bool on) override
    {
        busyFlag = on;
        calls << (on ? "busy" : "idle");
    }
    void applyControlState(ControlState state) override { calls << QStringLiteral("state %1").arg(int(state)); }
    void setButtonDown(Control control, bool down) override
    {
        if (control == Control::Record)
            calls << (down ? "record down" : "record up");
    }

    std::optional<WaveFormatEx> chooseRecordingFormat() override { return std::nullopt; }
    std::optional<int> NewDocument() override
    {
        calls << "new document";
        return makeDocument();
    }
    void showNoSampleText(const TDocumentRecord&, const QString& text) override { calls << "no sample: " + text; }
    void showRecordingLabel(const std::optional<QString>& text) override
    {
        calls << (text ? "label " + *text : QStringLiteral("label hidden"));
    }
    void updateDocumentControls() override { calls << "controls"; }
    void showCaption(const TDocumentRecord*) override { calls << "caption"; }

    QString playableFile(TDocumentRecord& document) override { return document.workingFile; }
    void startStopRecording() override { }
    void stopRecording() override { }
    void stopLevelTest() override { }
    void testLevelsWhenAlwaysWanted() override { }
    void showRecordingProgress() override { }
    void leaveFieldEditMode() override { }
};

// The document's views: whether its working file may be written, and what they show after a take.
struct FakeViews : EditHost {
    bool ready = true;
    QStringList* calls = nullptr;

    EditView editView() const override { return {}; }
    bool readyForEditing(TDocumentRecord&) override { return ready; }
    int refreshViews(TDocumentRecord&, const EditRefresh&) override
    {
        *calls << "refresh";
        return 0;
    }
    QString askTargetFile() override { return {}; }
    void controlsChanged(const TDocumentRecord&, const ControlPanel&) override { }
};

struct Levels : LevelView {
    void showLevels(int, int, bool) override { }
    void showClipLamps(bool, bool) override { }
};

class RecordingControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(temp));
        backend.setPeriod(100);
        views.calls = &window.calls;
    }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    // A document whose working file holds frames of audio (none: an empty one).
    void useDocument(uint32_t frames)
    {
        document.workingFile = temp + "/work.tmp";
        testsupport::writeFile(document.workingFile,
                               pcmWave(makePcmFormat(8000, 16, 1), sampleBytes(int(frames) * 2)));
        document.info = {16, 1, frames / 8, 8000};
        document.saveState = SaveState::Untitled;
        document.rebuildWaveFormat();
        window.document = &document;
        window.view = &view;
    }
    QStringList tempFiles() const { return QDir(temp).entryList(QDir::Files); }

    QString temp = testsupport::testFolder() + "/temp";
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    EngineEditLibrary<platform::audio::AudioEngine> library{engine};
    jobtest::ScriptedProgressHost progress;
    JobRunner runner{progress};
    QObject receiver;
    FakeWindow window;
    FakeViews views;
    Levels levels;
    viewfakes::FakeDisplay view{kFrames};
    viewfakes::QuietViewHost viewHost;
    ViewFields fields{viewHost, false, makePcmFormat(8000, 16, 1)};
    ControlPanel panel;
    EditCommands edit{views, library, runner, messages, panel, ReadWaveHeader};
    TransportControls transport{window, levels, fields, panel, {&engine, &receiver, messages}};
    RecordingControls recording{window,
                                views,
                                transport,
                                edit,
                                fields,
                                panel,
                                {&engine, &receiver, messages, [] { return makePcmFormat(8000, 16, 1); }, {}}};
    TDocumentRecord document;
};

// Every way the record button is refused: nothing records, the button is up again, a busy flag
// this press set is clear, and no take file is left in the document's folder.
TEST_F(RecordingControlsTest, ARefusedTakeLeavesTheWindowAsItWas)
{
    enum class Document { None, Empty, WithAudio };
    struct Case {
        const char* name;
        Document document;
        std::optional<int> answer; // the question whether to insert into the document's audio
        bool viewsReady;
        bool inputFails;
        QStringList calls;
    };
    const QStringList refused{"busy", "record up", "idle"};
    const std::vector<Case> cases = {
        {"no document, none made", Document::None, {}, true, false, {"busy", "new document", "idle", "record up"}},
        {"Cancel", Document::WithAudio, platform::IDCANCEL, true, false, refused},
        {"No, and no new document", Document::WithAudio, platform::IDNO, true, false,
         {"busy", "new document", "record up", "idle"}},
        {"Yes, the working file not ready", Document::WithAudio, platform::IDYES, false, false, refused},
        {"Yes, the input cannot be opened", Document::WithAudio, platform::IDYES, true, true, refused},
        {"an empty document not ready", Document::Empty, {}, false, false, refused},
        {"an empty document, the input cannot be opened", Document::Empty, {}, true, true, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        window.document = nullptr;
        window.view = nullptr;
        if (c.document != Document::None)
            useDocument(c.document == Document::Empty ? 0 : kFrames);
        const QStringList before = tempFiles();
        const QByteArray working = testsupport::readFile(document.workingFile);
        views.ready = c.viewsReady;
        backend.setInputOpenFailure(c.inputFails ? platform::audio::StreamError::DeviceBusy
                                                 : platform::audio::StreamError::None);
        if (c.answer)
            interaction.expectMessageBox(*c.answer);
        if (c.inputFails)
            interaction.expectMessageBox(platform::IDOK);

        recording.StartStopRecordingButtonClick();
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(window.calls, c.calls);
        EXPECT_FALSE(recording.recording());
        EXPECT_FALSE(window.busyFlag);
        EXPECT_EQ(tempFiles(), before);
        if (c.document != Document::None) {
            EXPECT_EQ(testsupport::readFile(document.workingFile), working);
        }
    }
}

// A take into an empty document holds the busy flag, the button and the label while it runs; its
// stop gives them back and shows the document with what was recorded.
TEST_F(RecordingControlsTest, ATakeIntoAnEmptyDocument)
{
    useDocument(0);
    recording.StartStopRecordingButtonClick();
    EXPECT_TRUE(recording.recording());
    EXPECT_TRUE(transport.polling());
    EXPECT_EQ(window.calls,
              (QStringList{"busy", "label Recording", "no sample: Recording...", "record down", "state 6"}));

    backend.advance(4000);
    window.calls.clear();
    panel.setEnabled(Control::SaveAsPodcast, false);
    recording.StartStopRecordingButtonClick();
    EXPECT_FALSE(recording.recording());
    EXPECT_FALSE(transport.polling());
    EXPECT_FALSE(window.busyFlag);
    EXPECT_EQ(window.calls, (QStringList{"label hidden", "record up", "no sample: No sample present", "refresh",
                                         "state 7", "controls", "caption", "idle"}));
    EXPECT_EQ(document.info.lengthMs, 500u);
    EXPECT_TRUE(panel.enabled(Control::SaveAsPodcast));
}

} // namespace
