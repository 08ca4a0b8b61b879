/*
 * Carries out Transport.h's decisions on the recording form's named widgets. Each button and its
 * Playback menu item lead to command or to a movement method. command asks transportStep for a
 * step against the current situation, runs it through PlaybackTransport with the tracks' working
 * WAVs and carets, then applies the step's control state, ticks and timer switch. While something
 * plays, the position timer polls the transport, feeds the meters and moves carets, box, slider
 * and ruler together through showFrame. The engine's playback-ended message, filtered off the
 * form, stops playback and returns the carets to where it started.
 */
#include "recorder/transport/PlaybackControls.h"

#include "recorder/pads/MusicPadPanel.h"
#include "recorder/window/ApplyTrackLayout.h"
#include "recorder/window/LiveOverdubbing.h"

#include "common/ErrCodes.h"
#include "common/PositionBox.h"
#include "platform/wave/WaveUtil.h"
#include "controls/ColorScheme.h"
#include "controls/CoolButton.h"
#include "controls/CoolSliderH.h"
#include "controls/EQMeter.h"
#include "controls/Scale.h"
#include "controls/Waveform.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/base/PostedMessage.h"
#include "platform/base/Colors.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <array>

namespace recorder {

namespace {

using controls::TCoolButton;
using controls::TQzv32WaveDisplay;

// The position timer polls the transport every 50 ms, twenty times a second.
constexpr int kPositionTimerMs = 50;
// How long the clip lamps stay lit after the last clipping level.
constexpr int kClipTimerMs = 1000;

const char* const kSaturatedText =
    "Mixed data is saturated. To Prevent Saturation, set value in Preferences Dialogbox.";

// The gains a kind of playback takes: a track alone plays at its trim, the mix by the fader.
GainRoute routeOf(PlayKind kind)
{
    switch (kind) {
    case PlayKind::Voice:
        return GainRoute::VoiceAlone;
    case PlayKind::Music:
        return GainRoute::MusicAlone;
    default:
        return GainRoute::Mixed;
    }
}

// The button a refused or failed command pops back up. Stop, and anything not listed, maps to the
// Stop button.
Control buttonOf(TransportCommand command)
{
    switch (command) {
    case TransportCommand::PlayVoice:
        return Control::PreRecordedPlayBtn;
    case TransportCommand::PlayMusic:
        return Control::RecordingPlayBtn;
    case TransportCommand::PlayMix:
        return Control::MixedPlayBtn;
    case TransportCommand::Pause:
        return Control::PauseBtn;
    case TransportCommand::Stop:
        break;
    }
    return Control::StopBtn;
}

// A display holds a track only with a file name and at least one sample. An empty name or a
// zero-length file counts as no track, so that display neither leads nor takes a caret.
bool holdsTrack(const TQzv32WaveDisplay& display)
{
    return !display.WaveFileName().isEmpty() && display.TotalSamples() > 0;
}

} // namespace

// Parented to the form, so it is deleted with it.
PlaybackControls::PlaybackControls(TLiveOvedubbingForm& form, platform::audio::AudioEngine& engine,
                                   const platform::Messages& messages, std::function<bool()> preventSaturation)
    : QObject(&form)
    , m_form(form)
    , m_engine(engine)
    , m_messages(messages)
    , m_preventSaturation(std::move(preventSaturation))
    , m_transport(engine)
{
    m_positionTimer.setInterval(kPositionTimerMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &PlaybackControls::tick);
    m_clipTimer.setInterval(kClipTimerMs);
    // Single-shot: every clip restarts the timer, so the lamps go out one second after the last
    // clip.
    m_clipTimer.setSingleShot(true);
    connect(&m_clipTimer, &QTimer::timeout, this, &PlaybackControls::lampsOff);

    connectCommand(Control::PreRecordedPlayBtn, Control::PlaybackVoiceTrackMenu, TransportCommand::PlayVoice);
    connectCommand(Control::RecordingPlayBtn, Control::PlaybackMusicTrackMenu, TransportCommand::PlayMusic);
    connectCommand(Control::MixedPlayBtn, Control::PlaybackMixedTrackMenu, TransportCommand::PlayMix);
    connectCommand(Control::PauseBtn, Control::PlaybackPauseMenu, TransportCommand::Pause);
    connectCommand(Control::StopBtn, Control::PlaybackStopMenu, TransportCommand::Stop);
    connectAction(Control::ForwardBtn, Control::PlaybackFastForwardMenu, &PlaybackControls::fastForward);
    connectAction(Control::RewindBtn, Control::PlaybackRewindMenu, &PlaybackControls::rewind);
    connectAction(Control::SkipToStartBtn, Control::PlaybackSkipToStartMenu, &PlaybackControls::skipToStart);
    connectAction(Control::SkipToEndBtn, Control::PlaybackSkipToEndMenu, &PlaybackControls::skipToEnd);
    connectAction(Control::ZoomInButton, Control::ViewZoomInMenu, &PlaybackControls::zoomIn);
    connectAction(Control::ZoomOutButton, Control::ViewZoomOutMenu, &PlaybackControls::zoomOut);
    connectAction(Control::ZoomToExtentsButton, Control::ViewZoomToExtentsMenu, &PlaybackControls::zoomToExtents);
    connect(control<TCoolButton>(Control::ReMixButton), &TCoolButton::OnClick, this,
            &PlaybackControls::ReMixButtonClick);
    // The play items show a tick while their track plays.
    for (Control item : {Control::PlaybackVoiceTrackMenu, Control::PlaybackMusicTrackMenu,
                         Control::PlaybackMixedTrackMenu})
        control<QAction>(item)->setCheckable(true);
    // The engine's playback-ended message is posted to the form, so the form is filtered to catch
    // it in eventFilter.
    form.installEventFilter(this);

    connect(control<controls::TCoolSliderH>(Control::CurrentPositionTrackBar), &controls::CoolSliderBase::OnScroll, this,
            [this](int, int step) { sliderMoved(step); });
    for (Control c : {Control::PreRecordedWaveDisplay, Control::RecordingWaveDisplay}) {
        auto* display = control<TQzv32WaveDisplay>(c);
        connect(display, &TQzv32WaveDisplay::OnCaretPositionChange, this,
                [this, display] { showFrame(display->CaretPositionBySamples()); });
    }
    // The position box is filtered for Enter and for focus loss, which commit the typed position.
    control<QLineEdit>(Control::PositionMaskEdit)->installEventFilter(this);
}

PlaybackControls::~PlaybackControls()
{
    // Closing the window ends its playback.
    if (m_transport.playing())
        m_engine.AudioStop();
}

template <class T> T* PlaybackControls::control(Control c) const
{
    // Looks the widget up by name on every call. Callers use the result without a check, so every
    // control named here must exist on the form with that type.
    return m_form.findChild<T*>(QString::fromLatin1(controlName(c)));
}

void PlaybackControls::connectCommand(Control button, Control item, TransportCommand command)
{
    connect(control<TCoolButton>(button), &TCoolButton::OnClick, this, [this, command] { this->command(command); });
    connect(control<QAction>(item), &QAction::triggered, this, [this, command] { this->command(command); });
}

void PlaybackControls::connectAction(Control button, Control item, void (PlaybackControls::*action)())
{
    connect(control<TCoolButton>(button), &TCoolButton::OnClick, this, action);
    connect(control<QAction>(item), &QAction::triggered, this, action);
}

TransportSituation PlaybackControls::situation() const
{
    // A fresh snapshot on each command: which displays hold tracks, what plays, whether it is
    // paused, whether a take records.
    TransportSituation s;
    s.voiceTrack = holdsTrack(*control<TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay));
    s.musicTrack = holdsTrack(*control<TQzv32WaveDisplay>(Control::RecordingWaveDisplay));
    s.kind = m_transport.kind();
    s.paused = m_transport.paused();
    s.recording = m_form.voiceRecording() || m_form.musicRecording();
    // A Voice or Music take plays the other track under it: that playback is what Stop ends.
    if (s.kind == PlayKind::None && m_form.voiceRecording() != m_form.musicRecording())
        s.kind = m_form.voiceRecording() ? PlayKind::Music : PlayKind::Voice;
    return s;
}

PlaySource PlaybackControls::source() const
{
    PlaySource source;
    const auto* voice = control<TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay);
    const auto* music = control<TQzv32WaveDisplay>(Control::RecordingWaveDisplay);
    // A side with no loaded track leaves its WAV path empty.
    if (const auto& track = m_form.trackRoads().track(TrackSide::Voice))
        source.voiceWav = track->workingPath;
    if (const auto& track = m_form.trackRoads().track(TrackSide::Music))
        source.musicWav = track->workingPath;
    source.voiceCaret = voice->CaretPositionBySamples();
    source.musicCaret = music->CaretPositionBySamples();
    source.voiceTotal = voice->TotalSamples();
    source.musicTotal = music->TotalSamples();
    // The saturation preference is read again on every play, so a change in Preferences takes
    // effect on the next playback.
    source.preventSaturation = m_preventSaturation();
    return source;
}

void PlaybackControls::command(TransportCommand command)
{
    const TransportStep step = transportStep(situation(), command);
    // A refused command changes nothing but pops its button back up.
    if (!step.accepted) {
        popUp(command);
        return;
    }
    if (command == TransportCommand::PlayVoice || command == TransportCommand::PlayMusic
        || command == TransportCommand::PlayMix) {
        stopPads();
        if (m_form.levelTestRunning())
            m_form.StopLevelTest();
        // The first buffers already play at this playback's gains, on displays without a tint.
        m_form.faderController().setRoute(routeOf(step.kind));
        m_form.faderController().restoreTint();
    }
    // A failed run shows the mapped error and pops the button. The step's state, ticks and timer
    // switch are not applied, so the controls keep showing the old situation.
    if (const uint16_t code = m_transport.run(step, source())) {
        ShowMappedError(m_messages, code, PlayerErrorToMessageId);
        popUp(command);
        return;
    }
    // Only a Stop that produced a new control state counts as stopping; a Stop with nothing to
    // stop does not end a remix or restart the level test.
    const bool stopped = command == TransportCommand::Stop && step.state;
    if (stopped && m_form.remixPlayback()) {
        // The recorded take is closed before the remix flag drops, so tick does not replay a
        // half-recorded automation.
        m_form.faderController().endTake();
        m_form.setRemixPlayback(false);
    }
    apply(step);
    if (stopped)
        m_form.startLevelTestWhenAsked();
}

void PlaybackControls::ReMixButtonClick()
{
    auto* button = control<TCoolButton>(Control::ReMixButton);
    // Both tracks, nothing playing and nothing recording: what Play Mix asks.
    const TransportStep step = transportStep(situation(), TransportCommand::PlayMix);
    if (!step.accepted) {
        button->setDown(false);
        return;
    }
    // The pass plays from where the last playback started; from the start when the track has
    // since become shorter than that.
    PlaySource from = source();
    // Only the voice caret is moved. Example: the last playback started at frame 44100 and the
    // voice track now has 30000 frames, so the pass starts at 0.
    from.voiceCaret = m_transport.playStart() < from.voiceTotal ? m_transport.playStart() : 0;
    stopPads();
    if (m_form.levelTestRunning())
        m_form.StopLevelTest();
    FaderController& fader = m_form.faderController();
    fader.setRoute(GainRoute::Mixed);
    fader.restoreTint();
    // A failed start leaves the old automation untouched and the ReMix button up.
    if (const uint16_t code = m_transport.run(step, from)) {
        ShowMappedError(m_messages, code, PlayerErrorToMessageId);
        button->setDown(false);
        return;
    }
    // A new automation from the frame the pass starts at; the old one stays until it begins.
    fader.beginTake(m_transport.playStart());
    m_form.setRemixPlayback(true);
    apply(step);
    // The step's changes may press the Mix Play button as for Play Mix; it is shown up during the
    // remix pass.
    ControlChange up;
    up.down = false;
    m_form.ApplyControlChanges({{Control::MixedPlayBtn, up}});
}

void PlaybackControls::stopPads()
{
    // A pad fired before the playback would sound under the tracks, its temporary take running on.
    m_form.pads().pads().StopAllPads();
}

void PlaybackControls::popUp(TransportCommand command)
{
    // Stop's button is never popped here.
    if (command == TransportCommand::Stop)
        return;
    // A pause button that did nothing shows what the playback is.
    control<TCoolButton>(buttonOf(command))->setDown(command == TransportCommand::Pause && m_transport.paused());
}

void PlaybackControls::apply(const TransportStep& step)
{
    // Each part of the step is optional: no state leaves the control state, and an unset timer
    // switch leaves the position timer running or stopped as it was.
    if (step.state)
        m_form.SetControlState(*step.state);
    m_form.ApplyControlChanges(step.changes);
    for (const MenuTick& tick : step.ticks)
        control<QAction>(tick.item)->setChecked(tick.checked);
    if (step.positionTimer)
        *step.positionTimer ? m_positionTimer.start() : m_positionTimer.stop();
    if (step.resetMeters)
        resetMeters();
}

void PlaybackControls::levelTestRuns(bool running)
{
    // While playback runs, the timer is still needed, so a finished level test stops it only when
    // nothing plays.
    if (running)
        m_positionTimer.start();
    else if (!m_transport.playing())
        m_positionTimer.stop();
}

void PlaybackControls::resetMeters()
{
    for (const char* name : {"EQMeter1", "EQMeter2"})
        m_form.findChild<controls::TEQMeter*>(QString::fromLatin1(name))->setBarValue(0, 0);
    // The lamps go out at once rather than waiting for a pending clip timeout.
    m_clipTimer.stop();
    lampsOff();
}

void PlaybackControls::showLevels(int left, int right)
{
    const std::array<int, 2> levels{left, right};
    for (int channel = 0; channel < 2; ++channel) {
        // Channel 0 is EQMeter1, channel 1 EQMeter2.
        const QString meter = QStringLiteral("EQMeter%1").arg(channel + 1);
        m_form.findChild<controls::TEQMeter*>(meter)->setBarValue(0, levels[std::size_t(channel)]);
    }
    // Below the threshold on both channels, the lamps and the timer are left alone; a lit lamp
    // goes out only when the timer fires.
    if (!clips(left) && !clips(right))
        return;
    for (int channel = 0; channel < 2; ++channel)
        if (clips(levels[std::size_t(channel)]))
            setLamp(channel, true);
    // One timer serves both lamps. Example: left clips at 0 s and right at 0.5 s, so both go out
    // at 1.5 s.
    m_clipTimer.stop();
    m_clipTimer.start();
}

void PlaybackControls::stopPlayback()
{
    command(TransportCommand::Stop);
}

bool PlaybackControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == control<QLineEdit>(Control::PositionMaskEdit)) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter takes the typed position by leaving the box for the voice display.
                control<TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay)->setFocus();
                // The key is swallowed; the box then loses focus, and its FocusOut runs
                // positionTyped.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            positionTyped();
        }
        // Other events on the box, FocusOut included, still reach the box itself.
        return false;
    }
    // Only posted messages to the form itself are examined; every other event passes through
    // untouched.
    if (watched != &m_form || event->type() != platform::PostedMessage::eventType())
        return false;
    const auto* message = static_cast<const platform::PostedMessage*>(event);
    // The playback under a Voice or Music take is the take's.
    if (message->message() != platform::audio::kMsgPlaybackEnded || !m_transport.playing())
        return false;
    // wParam non-zero marks a saturated mix.
    playbackEnded(message->wParam() != 0);
    return true;
}

void PlaybackControls::playbackEnded(bool saturated)
{
    // Read before the stop, so they describe the playback that ended.
    const int64_t playStart = m_transport.playStart();
    const bool mix = m_transport.kind() == PlayKind::Mix;
    stopPlayback();
    // After an ended playback, the carets return to where it started, not to the end.
    showFrame(playStart);
    // With prevention on, a saturated sum was scaled into range: nothing to tell.
    if (mix && saturated && !m_preventSaturation())
        m_messages.ShowMessageBox(QString::fromLatin1(kSaturatedText), QString::fromLatin1(kRecorderCaption),
                                  platform::MB_OK | platform::MB_ICONINFORMATION);
}

void PlaybackControls::fastForward()
{
    uint16_t code = 0;
    const std::optional<int64_t> target = m_transport.fastForward(&code);
    // No target means forwarding ran past the end, so playback stops.
    if (!target) {
        stopPlayback();
        return;
    }
    // A move error is shown and the caret stays where it was.
    if (code) {
        ShowMappedError(m_messages, code, PlayerErrorToMessageId);
        return;
    }
    showFrame(*target);
}

void PlaybackControls::rewind()
{
    uint16_t code = 0;
    const int64_t target = m_transport.rewind(&code);
    if (code) {
        ShowMappedError(m_messages, code, PlayerErrorToMessageId);
        return;
    }
    showFrame(target);
}

void PlaybackControls::skipToStart()
{
    // When nothing plays, only the carets move; while playing, the engine seeks first and the
    // carets move even if that fails.
    if (m_transport.playing())
        if (const uint16_t code = m_transport.moveTo(0))
            ShowMappedError(m_messages, code, PlayerErrorToMessageId);
    showFrame(0);
}

void PlaybackControls::skipToEnd()
{
    // The playback stops before the carets move, so the position timer cannot pull them back.
    stopPlayback();
    TQzv32WaveDisplay* display = leader();
    if (!display)
        return;
    const int64_t total = display->TotalSamples();
    // Example: a 1000-frame track puts the carets on frame 999, while the box below shows 1000.
    showFrame(total > 0 ? total - 1 : 0);
    m_form.ShowPosition(uint32_t(total), kPositionFrames);
}

void PlaybackControls::zoomIn()
{
    TQzv32WaveDisplay* lead = leader();
    // The zoom commands do nothing without a track or while the form is busy.
    if (!lead || m_form.busyFlag().isBusy())
        return;
    const ZoomView view = recorder::zoomIn(lead->ZoomLevel(), lead->LeftSamplePos(), lead->RightSamplePos());
    lead->setZoomLevel(view.zoom);
    lead->setLeftSamplePos(uint32_t(view.left));
    showZoom(*lead);
}

void PlaybackControls::zoomOut()
{
    TQzv32WaveDisplay* lead = leader();
    if (!lead || m_form.busyFlag().isBusy())
        return;
    const std::optional<ZoomView> view =
        recorder::zoomOut(lead->ZoomLevel(), lead->LeftSamplePos(), lead->RightSamplePos(), lead->MaxZoomLevel());
    // No view means the zoom cannot go further out; the display is left unchanged.
    if (!view)
        return;
    lead->setZoomLevel(view->zoom);
    lead->setLeftSamplePos(uint32_t(view->left));
    showZoom(*lead);
}

void PlaybackControls::zoomToExtents()
{
    TQzv32WaveDisplay* lead = leader();
    if (!lead || m_form.busyFlag().isBusy())
        return;
    lead->setZoomLevel(lead->MaxZoomLevel());
    lead->setLeftSamplePos(0);
    showZoom(*lead);
}

void PlaybackControls::showZoom(TQzv32WaveDisplay& lead)
{
    auto* music = control<TQzv32WaveDisplay>(Control::RecordingWaveDisplay);
    // The music display copies the voice display's zoom and left edge only when it is not itself
    // the leader and holds a track.
    if (&lead != music && holdsTrack(*music)) {
        music->setZoomLevel(lead.ZoomLevel());
        music->setLeftSamplePos(lead.LeftSamplePos());
    }
    const WaveFormatEx& format = lead.format();
    // Example: 88200 frames at 44100 Hz give 2000 ms. A zero rate gives 0 instead of dividing by
    // it.
    const uint32_t lengthMs =
        format.samplesPerSec ? uint32_t(uint64_t(lead.TotalSamples()) * 1000 / format.samplesPerSec) : 0;
    m_form.ShowStatusFormat(lengthMs, format.samplesPerSec, false, format.channels, format.bitsPerSample);
    showFrame(lead.CaretPositionBySamples());
}

void PlaybackControls::sliderMoved(int step)
{
    if (TQzv32WaveDisplay* lead = leader())
        showFrame(SliderScale(lead->TotalSamples()).frameAt(step));
}

void PlaybackControls::positionTyped()
{
    auto* box = control<QLineEdit>(Control::PositionMaskEdit);
    auto* voice = control<TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay);
    // With no voice track, the box goes back to zeros and the carets stay.
    if (!holdsTrack(*voice)) {
        box->setText(QStringLiteral("00000000"));
        return;
    }
    const PositionBox position(m_form.positionUnit(), voice->format(), voice->TotalSamples());
    const std::optional<uint32_t> frame = position.frameOf(box->text());
    // Text that does not parse as a position is replaced by the caret's current position.
    if (!frame) {
        m_form.ShowPosition(voice->CaretPositionBySamples(), kPositionFrames);
        return;
    }
    showFrame(*frame);
    voice->setFocus();
}

TQzv32WaveDisplay* PlaybackControls::leader() const
{
    auto* voice = control<TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay);
    // The music display leads only when the voice display holds no track; null when neither does.
    if (holdsTrack(*voice))
        return voice;
    auto* music = control<TQzv32WaveDisplay>(Control::RecordingWaveDisplay);
    return holdsTrack(*music) ? music : nullptr;
}

void PlaybackControls::showFrame(int64_t frame)
{
    TQzv32WaveDisplay* lead = leader();
    // Without a track, nothing moves.
    if (!lead)
        return;
    // Clamped to 0..TotalSamples of the leader: -5 becomes 0, and a frame past the end becomes the
    // total.
    const auto sample = uint32_t(std::clamp<int64_t>(frame, 0, lead->TotalSamples()));
    for (Control c : {Control::PreRecordedWaveDisplay, Control::RecordingWaveDisplay}) {
        auto* display = control<TQzv32WaveDisplay>(c);
        // A display without a track keeps its caret.
        if (holdsTrack(*display))
            display->setCaretPositionBySamples(sample);
    }
    m_form.ShowPosition(sample, kPositionFrames);
    const SliderScale scale(lead->TotalSamples());
    auto* slider = control<controls::TCoolSliderH>(Control::CurrentPositionTrackBar);
    // Blocks the slider's signals so setting its position does not re-enter sliderMoved.
    const QSignalBlocker quiet(slider);
    slider->setPosition(int(scale.stepAt(sample)));
    slider->setSelection(int(scale.stepAt(lead->LeftSamplePos())), int(scale.stepAt(lead->RightSamplePos())));
    if (auto* ruler = m_form.findChild<controls::TQzv32Scale*>(QStringLiteral("CurrentViewScale")))
        TLiveOvedubbingForm::SyncRuler(*ruler, lead->ZoomLevel(), lead->format(), lead->LeftSamplePos());
}

void PlaybackControls::tick()
{
    // The same timer serves the level test when nothing plays.
    if (!m_transport.playing()) {
        // The level test: the input's levels and clip lamps; the position stays.
        if (m_form.levelTestRunning()) {
            int left = 0;
            int right = 0;
            m_engine.AudioGetRecordLevel(&left, &right);
            showLevels(left, right);
        }
        return;
    }
    const TransportPoll poll = m_transport.poll();
    showLevels(poll.left, poll.right);
    // Every playback plays the fader as the take recorded it, but the Mix button's records it.
    if (!m_form.remixPlayback() && holdsTrack(*control<TQzv32WaveDisplay>(Control::RecordingWaveDisplay))
        && m_form.faderController().automation())
        m_form.faderController().replayAt(poll.position);
    showFrame(poll.position);
}

void PlaybackControls::lampsOff()
{
    for (int channel = 0; channel < 2; ++channel)
        setLamp(channel, false);
}

void PlaybackControls::setLamp(int channel, bool on)
{
    // Index 0 is the left lamp, 1 the right.
    static const char* const names[] = {"LeftChannelClipping", "RightChannelClipping"};
    auto* lamp = m_form.findChild<QLabel*>(QString::fromLatin1(names[channel]));
    const int element = on ? controls::RecorderColor::ClippingLightOn : controls::RecorderColor::ClippingLightOff;
    QPalette palette = lamp->palette();
    // The lamp's colour is its palette's Window role, taken from the form's colour scheme.
    palette.setColor(QPalette::Window, platform::colorFromRef(m_form.colorScheme().GetSchemeColor(element)));
    lamp->setPalette(palette);
}

} // namespace recorder
