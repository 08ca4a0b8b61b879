// The main window's transport without the window: TransportControls driven through a fake of its
// host, on the virtual sound backend. The keys click only the buttons that are on and shown, an
// engine that refuses a playback leaves everything as it was, and Stop ends what runs.
#include "editor/transport/TransportControls.h"

#include "common/EditorMessages.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/ui/Messages.h"
#include "tests/editor/ViewFakes.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QObject>

#include <array>
#include <vector>

using namespace wavefixtures;

namespace {

// The length of both the fixture's wave file and the fake display, so the view and the file agree.
constexpr uint32_t kFrames = 10000;

// The main window as the transport sees it: every call recorded.
struct FakeHost : TransportHost {
    TDocumentRecord* document = nullptr;
    ViewDisplay* view = nullptr;
    QString file;
    bool busyFlag = false;
    // Every host call appends one line here in order; the tests compare the whole list, so an
    // added, missing or reordered call fails them.
    QStringList calls;

    TDocumentRecord* currentDocument() const override { return document; }
    ViewDisplay* currentView() const override { return view; }
    QString playableFile(TDocumentRecord&) override { return file; }
    bool busy() const override { return busyFlag; }
    void setBusy(bool on) override
    {
        busyFlag = on;
        calls << (on ? "busy" : "idle");
    }
    // The state is recorded by its integer value, so expected lines such as "state 4" name it by
    // number.
    void applyControlState(ControlState state) override { calls << QStringLiteral("state %1").arg(int(state)); }
    void setButtonDown(Control control, bool down) override
    {
        // Recorded as down or up followed by the control's integer value.
        calls << QStringLiteral("%1 %2").arg(down ? "down" : "up").arg(int(control));
    }
    void startStopRecording() override { calls << "record"; }
    void stopRecording() override { calls << "stop recording"; }
    void stopLevelTest() override { calls << "stop level test"; }
    void testLevelsWhenAlwaysWanted() override { calls << "levels when wanted"; }
    void showRecordingProgress() override { calls << "progress"; }
    void leaveFieldEditMode() override { calls << "leave fields"; }
};

// Keeps every level shown, in order, but only the last pair of clip lamps. The lamps start lit so
// a test can tell that something put them out.
struct FakeLevels : LevelView {
    struct Shown {
        int left;
        int right;
        bool decay;
    };
    std::vector<Shown> levels;
    std::array<bool, 2> lamps{true, true};

    void showLevels(int left, int right, bool decay) override { levels.push_back({left, right, decay}); }
    void showClipLamps(bool left, bool right) override { lamps = {left, right}; }
};

class TransportControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend.setPeriod(100);
        // A mono 16-bit wave at 8 kHz; the length passed is twice kFrames, the bytes of that many
        // two-byte frames.
        testsupport::writeFile(file, pcmWave(makePcmFormat(8000, 16, 1), sampleBytes(int(kFrames) * 2)));
        document.info = {16, 1, 1250, 8000};
        // The wave format is rebuilt after info is set, so the document describes the file's
        // format.
        document.rebuildWaveFormat();
        host.document = &document;
        host.view = &view;
        host.file = file;
    }
    // Fails any test that scripted a message box it never saw.
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    // Each call builds a new TransportControls over the fixture's shared fakes, so the host's
    // record, the panel and the engine carry over from one case to the next.
    TransportControls make() { return TransportControls(host, levels, fields, panel, {&engine, &receiver, messages}); }

    QString file = testsupport::testFolder() + "/tone.wav";
    // Members are built in declaration order: interaction before the messages made from it,
    // backend before the engine that runs on it, and viewHost before fields.
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    QObject receiver;
    TDocumentRecord document;
    viewfakes::FakeDisplay view{kFrames};
    viewfakes::QuietViewHost viewHost;
    ViewFields fields{viewHost, false, makePcmFormat(8000, 16, 1)};
    ControlPanel panel;
    FakeHost host;
    FakeLevels levels;
};

// A key clicks its button as a click would: not when the button is off or hidden, though the key
// is taken all the same. Which button a key stands for follows the state.
TEST_F(TransportControlsTest, KeysClickOnlyButtonsThatAreOnAndShown)
{
    const TransportKey space{Qt::Key_Space, false, false};
    const TransportKey altR{Qt::Key_R, true, false};
    const TransportKey altP{Qt::Key_P, true, false};
    struct Case {
        const char* name;
        TransportKey key;
        TransportState state;
        Control control;
        ControlStatus status;
        bool taken;
        TransportState after;
        QStringList calls;
    };
    // A status is given as enabled, then visible, as the off and hidden cases show.
    const ControlStatus on{true, true};
    const std::vector<Case> cases = {
        {"Space plays", space, TransportState::Stopped, Control::Play, on, true, TransportState::Playing,
         {"busy", "leave fields", "state 4", "idle"}},
        {"Space with Play off", space, TransportState::Stopped, Control::Play, {false, true}, true,
         TransportState::Stopped, {}},
        {"Space with Play hidden", space, TransportState::Stopped, Control::Play, {true, false}, true,
         TransportState::Stopped, {}},
        {"Alt+R records", altR, TransportState::Stopped, Control::Record, on, true, TransportState::Stopped,
         {"record"}},
        {"Alt+R with Record off", altR, TransportState::Stopped, Control::Record, {false, true}, true,
         TransportState::Stopped, {}},
        {"Alt+R while recording stops", altR, TransportState::Recording, Control::Stop, on, true,
         TransportState::Recording, {"stop recording"}},
        {"Escape while recording stops", {Qt::Key_Escape, false, false}, TransportState::Recording, Control::Stop,
         on, true, TransportState::Recording, {"stop recording"}},
        {"Alt+P while recording plays nothing", altP, TransportState::Recording, Control::Play, on, true,
         TransportState::Recording, {}},
        {"Shift+Space is no transport key", {Qt::Key_Space, false, true}, TransportState::Stopped, Control::Play, on,
         false, TransportState::Stopped, {}},
        {"a letter is none", {Qt::Key_A, false, false}, TransportState::Stopped, Control::Play, on, false,
         TransportState::Stopped, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the case's control gets the case's status; every other control keeps a fresh
        // panel's.
        panel = ControlPanel{};
        panel[c.control] = c.status;
        host.calls.clear();
        TransportControls transport = make();
        // Sets the starting state directly rather than reaching it through the buttons.
        transport.setState(c.state);

        // A key that stands for a button is taken even when the button is off or hidden and
        // nothing else happens.
        EXPECT_EQ(transport.FormKeyUp(c.key), c.taken);
        EXPECT_EQ(transport.state(), c.after);
        EXPECT_EQ(host.calls, c.calls);
        // Ends the playback that Space started, so the next case does not begin with the engine
        // playing.
        transport.StopPlayback();
    }
}

// A playback the engine cannot start is told; the transport stays stopped, the busy flag as it was
// and the panel untouched.
TEST_F(TransportControlsTest, APlaybackTheEngineRefusesChangesNothing)
{
    // Opening the output now fails as a busy device, in both rounds.
    backend.setOutputOpenFailure(platform::audio::StreamError::DeviceBusy);
    // Both starting values are tried, to show that the flag goes back to what it was rather than
    // always to idle.
    for (const bool wasBusy : {false, true}) {
        SCOPED_TRACE(wasBusy ? "busy before" : "idle before");
        host.busyFlag = wasBusy;
        host.calls.clear();
        TransportControls transport = make();
        const ControlPanel before = panel;
        // The refusal is reported in one message box, answered with OK.
        interaction.expectMessageBox(platform::IDOK);

        transport.PlayButtonClick();
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(transport.state(), TransportState::Stopped);
        EXPECT_FALSE(transport.polling());
        // The transport sets busy and leaves field edit mode before it tries the engine, then
        // restores the old flag; no control state is applied.
        EXPECT_EQ(host.calls, (QStringList{"busy", "leave fields", wasBusy ? "busy" : "idle"}));
        // The whole panel is compared against the copy taken before the click.
        EXPECT_EQ(panel, before);
    }
}

// Stop ends the playback (giving back the podcast items it took away, the meters out) or, through
// the host, the recording; without a document it does nothing.
TEST_F(TransportControlsTest, StopEndsWhatRuns)
{
    struct Case {
        const char* name;
        bool document;
        TransportState state;
        QStringList calls;
        TransportState after;
    };
    // In the playing case, Stop raises the Pause button first.
    const QString pauseUp = QStringLiteral("up %1").arg(int(Control::Pause));
    const std::vector<Case> cases = {
        {"playing", true, TransportState::Playing, {pauseUp, "state 5", "levels when wanted"},
         TransportState::Stopped},
        {"recording", true, TransportState::Recording, {"stop recording"}, TransportState::Recording},
        {"recording without a document", false, TransportState::Recording, {}, TransportState::Recording},
        {"stopped", true, TransportState::Stopped, {}, TransportState::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel = ControlPanel{};
        // Upload starts off, so the test can see that stopping does not turn it on along with Save
        // As Podcast.
        panel.setEnabled(Control::UploadPodcast, false);
        TransportControls transport = make();
        if (c.state == TransportState::Playing) {
            transport.PlayButtonClick();
            ASSERT_EQ(transport.state(), TransportState::Playing);
            // The playback's control state takes the podcast items away.
            panel.setEnabled(Control::SaveAsPodcast, false);
        } else {
            transport.setState(c.state);
        }
        // The document goes away only after the transport has started, so only Stop meets the
        // missing document.
        host.document = c.document ? &document : nullptr;
        host.calls.clear();
        // Cleared so that the last level shown is the one Stop produced.
        levels.levels.clear();

        transport.StopButtonClick();
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(transport.state(), c.after);
        if (c.state == TransportState::Playing) {
            EXPECT_FALSE(transport.polling());
            EXPECT_TRUE(panel.enabled(Control::SaveAsPodcast));
            EXPECT_FALSE(panel.enabled(Control::UploadPodcast));
            // After a playback, Play is shown again and Pause is hidden.
            EXPECT_TRUE(panel[Control::Play].visible);
            EXPECT_FALSE(panel[Control::Pause].visible);
            ASSERT_FALSE(levels.levels.empty());
            EXPECT_EQ(levels.levels.back().left, 0);
            EXPECT_EQ(levels.levels.back().right, 0);
            // Both lamps are out; FakeLevels starts them lit, so this shows that Stop put them
            // out.
            EXPECT_EQ(levels.lamps, (std::array<bool, 2>{false, false}));
        }
        // Puts the document back for the next case.
        host.document = &document;
    }
}

} // namespace
