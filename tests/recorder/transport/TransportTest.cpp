// The recording window's transport without a window: which command each situation takes and what
// it switches, the fast-forward and rewind steps, the clip threshold, and the commands run on the
// virtual backend (what is heard, the audible position, pause and stop).
#include "recorder/transport/Transport.h"

#include "platform/audio/AudioEngine.h"
#include "platform/audio/VirtualBackend.h"
#include "tests/platform/audio/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace recorder;
using enginetest::frames;
using enginetest::ramp16;
using enginetest::writeWave;

namespace {

using enum Control;
using TC = TransportCommand;

// Returns the change that the step makes to one control. It scans step.changes in order and takes
// the first entry for that control. It returns nullopt when the step leaves the control alone,
// which is how the tests check that a control was not touched.
std::optional<ControlChange> changeOf(const TransportStep& step, Control control)
{
    for (const auto& [c, change] : step.changes)
        if (c == control)
            return change;
    return std::nullopt;
}

// Takes the arguments as voice, music, kind, paused, recording, with defaults for an idle,
// unpaused, non-recording transport. It then reorders them into the aggregate's field order, where
// recording comes third, so callers never spell that order out.
TransportSituation situation(bool voice, bool music, PlayKind kind = PlayKind::None, bool paused = false,
                             bool recording = false)
{
    return {voice, music, recording, kind, paused};
}

// Holds one row of the table: the situation and command fed to transportStep, and every field
// expected back. An empty state or timer means the step must leave the control state or the
// position timer as it is.
struct StepCase {
    const char* name;
    TransportSituation situation;
    TC command;
    bool accepted;
    EngineCall call;
    PlayKind kind;
    std::optional<ControlState> state;
    std::optional<bool> timer;
};

// Each command in the situations that take or refuse it: the engine call, what plays afterwards,
// the control state and the position timer.
TEST(TransportSteps, TableOfSituationsAndCommands)
{
    // Short aliases keep each table row on a single line.
    const auto P = ControlState::Playing;
    const auto S = ControlState::PlaybackStopped;
    // Every refused row expects EngineCall::None and PlayKind::None. An accepted pause keeps the
    // kind (Mix) and turns the timer off, and a pause on a paused transport becomes Resume and
    // turns it back on. A stop under a voice take is accepted and stops the engine, but sets
    // neither state nor timer.
    const StepCase cases[] = {
        {"voice without a voice track", situation(false, true), TC::PlayVoice, false, EngineCall::None, PlayKind::None, {}, {}},
        {"voice", situation(true, false), TC::PlayVoice, true, EngineCall::PlayVoice, PlayKind::Voice, P, true},
        {"voice while music plays", situation(true, true, PlayKind::Music), TC::PlayVoice, false, EngineCall::None, PlayKind::None, {}, {}},
        {"music", situation(false, true), TC::PlayMusic, true, EngineCall::PlayMusic, PlayKind::Music, P, true},
        {"music while recording", situation(true, true, PlayKind::None, false, true), TC::PlayMusic, false, EngineCall::None, PlayKind::None, {}, {}},
        {"mix with one track", situation(true, false), TC::PlayMix, false, EngineCall::None, PlayKind::None, {}, {}},
        {"mix", situation(true, true), TC::PlayMix, true, EngineCall::PlayMix, PlayKind::Mix, P, true},
        {"mix while voice plays", situation(true, true, PlayKind::Voice), TC::PlayMix, false, EngineCall::None, PlayKind::None, {}, {}},
        {"pause idle", situation(true, true), TC::Pause, false, EngineCall::None, PlayKind::None, {}, {}},
        {"pause playing", situation(true, true, PlayKind::Mix), TC::Pause, true, EngineCall::Pause, PlayKind::Mix, {}, false},
        {"pause paused", situation(true, true, PlayKind::Mix, true), TC::Pause, true, EngineCall::Resume, PlayKind::Mix, {}, true},
        {"pause while recording", situation(true, true, PlayKind::Music, false, true), TC::Pause, false, EngineCall::None, PlayKind::None, {}, {}},
        {"stop idle", situation(true, true), TC::Stop, false, EngineCall::None, PlayKind::None, {}, {}},
        {"stop voice", situation(true, false, PlayKind::Voice), TC::Stop, true, EngineCall::Stop, PlayKind::None, S, false},
        {"stop paused music", situation(false, true, PlayKind::Music, true), TC::Stop, true, EngineCall::Stop, PlayKind::None, S, false},
        {"stop music under a voice take", situation(true, true, PlayKind::Music, false, true), TC::Stop, true, EngineCall::Stop, PlayKind::None, {}, {}},
    };
    // All rows run inside one test, so SCOPED_TRACE puts the row's name on any failure.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TransportStep step = transportStep(c.situation, c.command);
        EXPECT_EQ(step.accepted, c.accepted);
        EXPECT_EQ(step.call, c.call);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.state, c.state);
        EXPECT_EQ(step.positionTimer, c.timer);
        // A refused command must neither change a control nor tick a menu item.
        if (!c.accepted) {
            EXPECT_TRUE(step.changes.empty() && step.ticks.empty());
        }
    }
}

// The play buttons: the one that plays is pressed and its menu item ticked; while one plays, the
// other two kinds cannot start; stop gives back what its play took.
TEST(TransportSteps, PlayButtonsAndMenuItems)
{
    // For each kind of play, this names the button pressed and the menu item ticked, what the play
    // disables, and what the matching stop enables again.
    struct Case {
        TC play;
        PlayKind kind;
        Control button;
        Control item;
        std::vector<Control> disabled;
        std::vector<Control> restored; // by the stop itself; the stopped state enables the rest
    };
    // Voice presses PreRecordedPlayBtn and does not list it among the disabled controls. The music
    // and mix rows do list their own button and item as disabled, and restore them on stop.
    const Case cases[] = {
        {TC::PlayVoice, PlayKind::Voice, PreRecordedPlayBtn, PlaybackVoiceTrackMenu,
         {MixedPlayBtn, RecordingPlayBtn, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu},
         {RecordingPlayBtn, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu}},
        {TC::PlayMusic, PlayKind::Music, RecordingPlayBtn, PlaybackMusicTrackMenu,
         {RecordingPlayBtn, MixedPlayBtn, PlaybackMusicTrackMenu, PlaybackMixedTrackMenu},
         {RecordingPlayBtn, PlaybackMusicTrackMenu, PlaybackMixedTrackMenu}},
        {TC::PlayMix, PlayKind::Mix, MixedPlayBtn, PlaybackMixedTrackMenu,
         {MixedPlayBtn, RecordingPlayBtn, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu},
         {MixedPlayBtn, RecordingPlayBtn, PlaybackMixedTrackMenu, PlaybackMusicTrackMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(controlName(c.button));
        // Plays from an idle situation with both tracks present, so every control the play can
        // touch gets a change to check.
        const TransportStep play = transportStep(situation(true, true), c.play);
        // The ASSERT guards the dereference on the next line.
        ASSERT_TRUE(changeOf(play, c.button));
        EXPECT_EQ(changeOf(play, c.button)->down, true);
        EXPECT_EQ(play.ticks, (std::vector<MenuTick>{{c.item, true}}));
        for (Control off : c.disabled) {
            ASSERT_TRUE(changeOf(play, off)) << controlName(off);
            EXPECT_EQ(changeOf(play, off)->enabled, false) << controlName(off);
        }

        // transportStep has no memory, so the stop is computed from a situation already playing
        // this kind, not from the play step above.
        const TransportStep stop = transportStep(situation(true, true, c.kind), TC::Stop);
        EXPECT_TRUE(stop.resetMeters);
        // The stop releases both this play button and the pause button, and unticks the item its
        // play ticked.
        EXPECT_EQ(changeOf(stop, c.button)->down, false);
        EXPECT_EQ(changeOf(stop, PauseBtn)->down, false);
        EXPECT_EQ(stop.ticks, (std::vector<MenuTick>{{c.item, false}}));
        for (Control on : c.restored) {
            ASSERT_TRUE(changeOf(stop, on)) << controlName(on);
            EXPECT_EQ(changeOf(stop, on)->enabled, true) << controlName(on);
        }
    }
    // Without a music track, playing the voice leaves the music controls alone.
    EXPECT_FALSE(changeOf(transportStep(situation(true, false), TC::PlayVoice), MixedPlayBtn));
    // The same holds for the stop: with no music track it does not enable the music button.
    EXPECT_FALSE(changeOf(transportStep(situation(true, false, PlayKind::Voice), TC::Stop), RecordingPlayBtn));
}

// A first pause presses PauseBtn. A pause from a paused situation resumes, which releases the
// button and reports paused as false.
TEST(TransportSteps, PauseButtonFollowsThePause)
{
    EXPECT_EQ(changeOf(transportStep(situation(true, false, PlayKind::Voice), TC::Pause), PauseBtn)->down, true);
    const TransportStep resume = transportStep(situation(true, false, PlayKind::Voice, true), TC::Pause);
    EXPECT_EQ(changeOf(resume, PauseBtn)->down, false);
    EXPECT_FALSE(resume.paused);
}

// Each step is 2 % of the total, so 200 of 10000: from 5000, forward goes to 5200 and rewind to
// 4800. 9799 + 200 = 9999 is still taken, but from 9800 the target would reach 10000, so
// fastForwardTarget gives nullopt. Rewind from 5100 would land on 4900 but is held at the play
// start, 5000. With a total of 49, 2 % comes to 0, so neither target moves.
TEST(TransportArithmetic, FastForwardRewindAndClipThreshold)
{
    struct Case {
        int64_t position, total, playStart;
        std::optional<int64_t> forward;
        int64_t rewind;
    };
    const Case cases[] = {
        {0, 10000, 0, 200, 0},
        {5000, 10000, 0, 5200, 4800},
        {9799, 10000, 0, 9999, 9599},
        {9800, 10000, 0, std::nullopt, 9600}, // the last 2 % stops the playback
        {5100, 10000, 5000, 5300, 5000},      // never before where the playback started
        {10, 49, 0, 10, 10},                  // 2 % of a short track is nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(fastForwardTarget(c.position, c.total), c.forward);
        EXPECT_EQ(rewindTarget(c.position, c.total, c.playStart), c.rewind);
    }
    // clips is false at 95 and true at 96, which puts the threshold between those two values.
    EXPECT_FALSE(clips(95));
    EXPECT_TRUE(clips(96));
}

// Zoom out doubles the zoom (4 to 8, 32 to 64) and moves left back by half the visible width,
// rounded to even. For 1000..2000 that is 500, giving 500. From 100 the result is clamped to frame
// 0. Zoom 0 goes to 1 without moving.
TEST(TransportArithmetic, ZoomOutAndIn)
{
    struct Out {
        uint32_t zoom;
        int64_t left, right;
        uint32_t max;
        std::optional<ZoomView> view;
    };
    const Out outs[] = {
        {4, 1000, 2000, 64, ZoomView{8, 500}},
        {4, 1000, 2001, 64, ZoomView{8, 500}},  // half of 1001 rounds to even: 500
        {4, 1000, 2003, 64, ZoomView{8, 498}},  // 501.5 rounds to 502
        {4, 100, 2000, 64, ZoomView{8, 0}},     // not before the first frame
        {32, 0, 100, 64, ZoomView{64, 0}},
        {64, 0, 100, 64, std::nullopt},         // at the maximum nothing happens
        {0, 300, 400, 64, ZoomView{1, 300}},
    };
    for (const Out& c : outs)
        EXPECT_EQ(zoomOut(c.zoom, c.left, c.right, c.max), c.view) << c.zoom << " " << c.left;
    struct In {
        uint32_t zoom;
        int64_t left, right;
        ZoomView view;
    };
    // From zoom 8 to 4, left moves forward a quarter of the 1000-frame width, to 1250. Zoom 1
    // stays at 1 and does not move.
    const In ins[] = {
        {8, 1000, 2000, {4, 1250}},
        {5, 1000, 1002, {2, 1000}}, // 2.5 and 0.5 round to even
        {3, 1000, 2000, {1, 1000}},
        {1, 1000, 2000, {1, 1000}},
    };
    for (const In& c : ins)
        EXPECT_EQ(zoomIn(c.zoom, c.left, c.right), c.view) << c.zoom;
}

// 8000 Hz, 16-bit, two channels, so each frame is 4 bytes.
const WaveFormatEx kStereo8k = makePcmFormat(8000, 16, 2);

// The fixture wires a virtual backend with a 100-frame period, an engine on that backend, and a
// PlaybackTransport on the engine. Members are built in declaration order, so each one exists
// before the member that takes it.
class TransportOnEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.setPeriod(100);
        // Each track is 8000 frames, one second at 8000 Hz. The mix test's expected sum of 2000 +
        // 2005 shows the music ramp lying 5 above the voice ramp at the same frame, which lets the
        // two files be told apart.
        source.voiceWav = writeWave(testsupport::testFolder() + "/voice.wav", kStereo8k, ramp16(8000));
        source.musicWav = writeWave(testsupport::testFolder() + "/music.wav", kStereo8k, ramp16(8000, 2, 5));
        source.voiceTotal = source.musicTotal = 8000;
    }

    // Builds the situation from the transport's own kind and paused flag, with both tracks present
    // and no recording. This lets the pure step table drive the real transport. It returns the
    // engine's code, 0 on success.
    uint16_t command(TC c)
    {
        const TransportSituation s{true, true, false, transport.kind(), transport.paused()};
        return transport.run(transportStep(s, c), source);
    }

    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    PlaybackTransport transport{engine};
    PlaySource source;
};

// The voice plays from its caret; the poll gives the audible frame (latency included); pause holds
// the position; fast forward and rewind move it within the track; stop ends the stream.
TEST_F(TransportOnEngine, VoiceFromTheCaretWithPauseSeekAndStop)
{
    // With 300 frames of latency, the poll's audible position is still checked against 1500 after
    // 500 frames from caret 1000.
    backend.setLatency(300);
    source.voiceCaret = 1000;
    ASSERT_EQ(command(TC::PlayVoice), 0);
    EXPECT_EQ(transport.kind(), PlayKind::Voice);
    EXPECT_EQ(transport.playStart(), 1000);
    backend.advance(500);
    EXPECT_EQ(transport.poll().position, 1500);
    ASSERT_EQ(command(TC::Pause), 0);
    EXPECT_TRUE(transport.paused());
    // While paused, advancing the backend 400 frames leaves the position at 1500, and the output
    // stream is paused.
    backend.advance(400);
    EXPECT_EQ(transport.poll().position, 1500);
    EXPECT_TRUE(backend.outputPaused(0));
    ASSERT_EQ(command(TC::Pause), 0);
    EXPECT_FALSE(transport.paused());
    // code starts at a nonzero value so the next check proves that rewind wrote 0.
    uint16_t code = 1;
    // The backend is not advanced between these calls, so each rewind starts from the previous
    // target: 1340, 1180, 1020. Then 1000 is held at the play start. Fast forward from 1000 adds
    // 160 to reach 1160.
    EXPECT_EQ(transport.rewind(&code), 1340); // 1500 - 160, above the play start
    EXPECT_EQ(code, 0);
    EXPECT_EQ(transport.rewind(&code), 1180);
    EXPECT_EQ(transport.rewind(&code), 1020);
    EXPECT_EQ(transport.rewind(&code), 1000);
    EXPECT_EQ(transport.fastForward(&code), 1160);
    // From 7900, adding 160 would reach 8060, past the 8000-frame track, so fast forward gives
    // nullopt.
    ASSERT_EQ(engine.AudioMoveTo(7900, 1), 0);
    EXPECT_EQ(transport.fastForward(&code), std::nullopt);
    ASSERT_EQ(command(TC::Stop), 0);
    EXPECT_FALSE(transport.playing());
    EXPECT_FALSE(backend.outputOpen(0));
    // Once stopped, the output is closed and the poll reports position 0.
    EXPECT_EQ(transport.poll().position, 0);
}

// The mix plays both files from the voice caret; the music alone from the music caret.
TEST_F(TransportOnEngine, MixAndMusicPlayTheirFilesFromTheirCarets)
{
    source.voiceCaret = 2000;
    source.musicCaret = 3000;
    ASSERT_EQ(command(TC::PlayMusic), 0);
    backend.advance(100);
    // Music plays from its own caret: 100 frames of the music ramp starting at frame 3000 on the
    // first output stream.
    EXPECT_EQ(backend.outputAudio(0), frames(ramp16(8000, 2, 5), 4, 3000, 100));
    ASSERT_EQ(command(TC::Stop), 0);
    // The mix opens the backend's second stream, index 1. It starts at the voice caret, 2000, and
    // the music caret is not used.
    ASSERT_EQ(command(TC::PlayMix), 0);
    EXPECT_EQ(transport.kind(), PlayKind::Mix);
    backend.advance(100);
    EXPECT_EQ(transport.poll().position, 2100);
    // The first sample is the voice ramp at frame 2000 plus the music ramp at the same frame.
    EXPECT_EQ(enginetest::sample16(backend.outputAudio(1), 0), int16_t(2000 + 2005));
    ASSERT_EQ(command(TC::Stop), 0);
}

// A failing engine call changes nothing; the caller gets its code.
TEST_F(TransportOnEngine, FailedPlayKeepsTheTransportIdle)
{
    // The file does not exist, so the engine's play fails and its nonzero code comes back through
    // command.
    source.voiceWav = testsupport::testFolder() + "/missing.wav";
    EXPECT_NE(command(TC::PlayVoice), 0);
    EXPECT_FALSE(transport.playing());
    EXPECT_EQ(transport.poll().position, 0);
}

} // namespace
