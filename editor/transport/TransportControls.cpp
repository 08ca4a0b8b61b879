/*
 * Carries out the transport on the audio engine and keeps the panel, the caret and the meters in
 * step with it. Each button handler reads m_state, asks transportStep or a target function from
 * Transport.h what to do, and calls the engine. Only after a call succeeds does it change m_state,
 * the panel and the view; a failed call is reported through ShowMappedError and leaves the state
 * as it was. A 50 ms timer polls the engine while something plays, records or tests the levels,
 * and a single-shot timer puts the clip lamps out. The engine's end message comes back through
 * handle() and ends the playback as Stop does, apart from where the caret lands.
 */
#include "editor/transport/TransportControls.h"

#include "editor/ErrCodes.h"
#include "editor/window/ViewFields.h"

#include "common/ErrCodes.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/base/PostedMessage.h"
#include "platform/wave/WaveUtil.h"

namespace {

// The poll period: twenty position and level reads a second.
constexpr int kPollIntervalMs = 50;

} // namespace

LevelView::~LevelView() = default;
TransportHost::~TransportHost() = default;

TransportControls::TransportControls(TransportHost& host, LevelView& levels, ViewFields& view, ControlPanel& panel,
                                     const TransportServices& services)
    : m_host(host)
    , m_levels(levels)
    , m_view(view)
    , m_panel(panel)
    , m_engine(services.engine)
    , m_callbackWindow(services.callbackWindow)
    , m_messages(services.messages)
{
    m_playRecTimer.setObjectName(QStringLiteral("PlayRecTimer"));
    m_playRecTimer.setInterval(kPollIntervalMs);
    // The timer itself is the connection's context, so the connection ends when that member timer
    // is destroyed.
    QObject::connect(&m_playRecTimer, &QTimer::timeout, &m_playRecTimer, [this] { PlayRecTimerTimer(); });
    m_clippingTimer.setObjectName(QStringLiteral("ClippingTimer"));
    m_clippingTimer.setInterval(kClipHoldMs);
    // Single shot: each start() arms it again for the full 3000 ms, so the lamps go out that long
    // after the last poll that lit one.
    m_clippingTimer.setSingleShot(true);
    QObject::connect(&m_clippingTimer, &QTimer::timeout, &m_clippingTimer, [this] { ClippingTimerTimer(); });
    // Draws both lamps unlit at the start, matching m_lamps, which begins with both off.
    showLamps();
    // Without an engine every command below returns early, so no callback window is registered.
    if (m_engine)
        m_engine->SetCallbackWindow(m_callbackWindow);
}

bool TransportControls::handle(const platform::PostedMessage& message)
{
    // Any other posted message returns false, so the caller can hand it on.
    if (message.message() != platform::audio::kMsgPlaybackEnded)
        return false;
    playbackEnded();
    return true;
}

// --- Playback ---

void TransportControls::PlayButtonClick()
{
    const TDocumentRecord* document = m_host.currentDocument();
    const ViewDisplay* view = m_host.currentView();
    // Play is refused during a recording and on an empty document; a view is needed for the caret
    // and the selection.
    if (!document || !view || m_state == TransportState::Recording || document->isEmpty())
        return;
    const PlayRangeFrames range =
        playRangeFor(view->caret(), view->selectionStart(), view->selectionEnd(), view->totalSamples());
    PlayRange(range.start, range.end);
}

void TransportControls::PlayFromStartButtonClick()
{
    const TDocumentRecord* document = m_host.currentDocument();
    if (!document || m_state == TransportState::Recording || document->isEmpty())
        return;
    PlayRange(0, 0);
}

void TransportControls::PlayRange(int64_t start, int64_t end)
{
    TDocumentRecord* document = m_host.currentDocument();
    if (!m_engine || !document || !m_host.currentView())
        return;
    const TransportStep step = transportStep({m_state, true, !document->isEmpty(), false}, TransportCommand::Play);
    // An empty call list means transportStep refuses Play in the current state.
    if (step.calls.empty())
        return;
    // Set again before each playback, so the end message is posted to this transport's window.
    m_engine->SetCallbackWindow(m_callbackWindow);
    // A running level test is ended through the host before anything is played.
    if (m_state == TransportState::LevelTest)
        m_host.stopLevelTest();
    // A paused playback resumes where it stopped: start and end are ignored, and busy, the panel
    // and the podcast snapshot stay as they were. If the resume fails, the state stays Paused.
    if (m_state == TransportState::Paused) {
        if (const int code = m_engine->AudioResume()) {
            ShowMappedError(m_messages, code, editor::PlayerErrorToMessageId);
            return;
        }
        m_state = TransportState::Playing;
        m_playRecTimer.start();
        return;
    }
    // Busy is restored to its earlier value rather than cleared, so a caller that was already busy
    // stays busy.
    const bool wasBusy = m_host.busy();
    m_host.setBusy(true);
    // Values typed into the position or selection fields but not confirmed are dropped before the
    // caret starts moving.
    m_host.leaveFieldEditMode();
    const QString file = m_host.playableFile(*document);
    if (const int code = m_engine->AudioPlayWave(file, start, kPositionFrames, 0, 0, end)) {
        ShowMappedError(m_messages, code, editor::PlayerErrorToMessageId);
    } else {
        m_state = TransportState::Playing;
        // Kept for playedEnd(); 0 stands for the end of the file.
        m_playEnd = end;
        m_playRecTimer.start(kPollIntervalMs);
        // Reset for each playback: only a Stop click sets it, and playbackEnded reads it.
        m_stoppedByUser = false;
        m_panel[Control::Play].visible = false;
        m_panel[Control::Pause].visible = true;
        // The snapshot must come before PlaybackStarted, whose row turns both podcast items off;
        // StopPlayback gives these values back.
        m_podcastItemsBeforePlayback = {m_panel.enabled(Control::SaveAsPodcast),
                                        m_panel.enabled(Control::UploadPodcast)};
        m_host.applyControlState(ControlState::PlaybackStarted);
    }
    m_host.setBusy(wasBusy);
}

void TransportControls::StopPlayback()
{
    if (!m_engine || !playingOrPaused())
        return;
    // Stopped before the engine call, so no tick reads the position while the stop runs.
    m_playRecTimer.stop();
    if (const int code = m_engine->AudioStop()) {
        ShowMappedError(m_messages, code, editor::PlayerErrorToMessageId);
        // The state stays as it was; polling resumes only for a running playback, because a paused
        // one is not polled.
        if (m_state == TransportState::Playing)
            m_playRecTimer.start();
        return;
    }
    m_state = TransportState::Stopped;
    m_panel[Control::Pause].visible = false;
    m_panel[Control::Play].visible = true;
    m_host.setButtonDown(Control::Pause, false);
    metersOff();
    m_panel.setEnabled(Control::SaveAsPodcast, m_podcastItemsBeforePlayback[0]);
    m_panel.setEnabled(Control::UploadPodcast, m_podcastItemsBeforePlayback[1]);
    m_host.applyControlState(ControlState::PlaybackStopped);
    if (ViewDisplay* view = m_host.currentView()) {
        const bool selection = view->selectionStart() != view->selectionEnd();
        // With a selection the caret ends at its larger end: a selection from 8000 to 2000 leaves
        // the caret at 8000.
        if (selection)
            view->setCaret(std::max(view->selectionStart(), view->selectionEnd()));
        m_view.ShowCaretPosition(view->caret(), kPositionFrames);
        m_view.MoveOverviewFrame();
        m_view.UpdateRuler();
        // Applied again after the stop, because the selection states are skipped while a playback
        // runs or is paused.
        if (selection)
            m_host.applyControlState(ControlState::SelectionNotEmpty);
    }
    // Comes last, so a wanted level test starts only once the transport is Stopped.
    m_host.testLevelsWhenAlwaysWanted();
}

void TransportControls::playbackEnded()
{
    // Does nothing when the transport already stopped, for example when the message arrives after
    // a Stop click.
    if (!playingOrPaused())
        return;
    const ViewDisplay* view = m_host.currentView();
    // After a natural end without a selection, the caret is put at the end of the file, since the
    // last 50 ms poll may have shown a position short of it. With a selection, StopPlayback puts
    // the caret at the selection's end.
    if (!m_stoppedByUser && view && view->selectionStart() == view->selectionEnd())
        showPosition(view->totalSamples());
    StopPlayback();
}

void TransportControls::StopButtonClick()
{
    if (!m_host.currentDocument())
        return;
    // Stop does nothing while Stopped or during a level test.
    if (playingOrPaused()) {
        // Read by playbackEnded: after a Stop click, the caret is not moved to the end of the
        // file.
        m_stoppedByUser = true;
        StopPlayback();
    } else if (m_state == TransportState::Recording) {
        m_host.stopRecording();
    }
}

void TransportControls::PauseButtonClick()
{
    if (!m_engine)
        return;
    const TransportStep step = transportStep({m_state, true, true, false}, TransportCommand::Pause);
    if (step.calls.empty())
        return;
    // The first call of the step tells whether Pause resumes or pauses; step.next is taken only
    // after the engine agreed.
    const bool resume = step.calls.front() == EngineCall::Resume;
    if (const int code = resume ? m_engine->AudioResume() : m_engine->AudioPause()) {
        ShowMappedError(m_messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    m_state = step.next;
    if (resume)
        m_playRecTimer.start();
    else
        m_playRecTimer.stop();
    // The Pause button stays pressed while the playback is paused.
    m_host.setButtonDown(Control::Pause, !resume);
}

void TransportControls::showPosition(int64_t frame)
{
    ViewDisplay* view = m_host.currentView();
    if (!view)
        return;
    // The caret is clamped to 0..total: with a total of 48000, a frame of 50000 puts it at 48000.
    view->setCaret(uint32_t(std::clamp<int64_t>(frame, 0, view->totalSamples())));
    m_view.ShowCaretPosition(uint32_t(frame), kPositionFrames);
    m_view.UpdateRuler();
    m_view.MoveOverviewFrame();
}

bool TransportControls::moveTo(int64_t target)
{
    // Reports a refused seek itself, so callers only decide whether to move the caret.
    if (const int code = m_engine->AudioMoveTo(target, kPositionFrames)) {
        ShowMappedError(m_messages, code, editor::PlayerErrorToMessageId);
        return false;
    }
    return true;
}

void TransportControls::FastForwardButtonClick()
{
    const ViewDisplay* view = m_host.currentView();
    if (!m_engine || !view || !playingOrPaused())
        return;
    const int64_t total = view->totalSamples();
    // A range played ends before the end of the file: seeking past it ends the playback as well.
    const std::optional<int64_t> target = forwardTarget(m_engine->AudioGetPosition(kPositionFrames), total);
    // playedEnd caps the range end at the file: with m_playEnd 92000 and a total of 100000 it
    // gives 92000, so a target of 95000 stops the playback instead of seeking.
    if (!target || *target >= playedEnd(total)) {
        StopPlayback();
        return;
    }
    // The caret moves only when the engine took the seek.
    if (moveTo(*target))
        showPosition(*target);
}

void TransportControls::RewindButtonClick()
{
    const ViewDisplay* view = m_host.currentView();
    if (!m_engine || !view || !playingOrPaused())
        return;
    // Unlike Forward, Rewind never stops the playback.
    const int64_t target = rewindTarget(m_engine->AudioGetPosition(kPositionFrames), view->totalSamples());
    if (moveTo(target))
        showPosition(target);
}

void TransportControls::SkipToStartButtonClick()
{
    const ViewDisplay* view = m_host.currentView();
    if (!view)
        return;
    const int64_t target = skipToStartTarget(view->selectionStart(), view->selectionEnd());
    // While playing or paused, the engine seeks first, and a refused seek leaves the caret where
    // it is; otherwise only the caret moves.
    if (m_engine && playingOrPaused() && !moveTo(target))
        return;
    showPosition(target);
}

void TransportControls::SkipToEndButtonClick()
{
    const ViewDisplay* view = m_host.currentView();
    if (!view)
        return;
    const int64_t total = view->totalSamples();
    const int64_t target = skipToEndTarget(view->selectionStart(), view->selectionEnd(), total);
    // The caret moves before the engine is asked, and it stays there whatever the seek returns.
    showPosition(target);
    if (m_engine && playingOrPaused()) {
        // A target at or past the range end stops instead of seeking: with m_playEnd 0 and no
        // selection, the target is the file end, which equals playedEnd.
        if (target >= playedEnd(total))
            StopPlayback();
        else
            moveTo(target);
    }
}

bool TransportControls::FormKeyUp(const TransportKey& key)
{
    const std::optional<TransportButton> button =
        buttonForKey(key, playingOrPaused(), m_state == TransportState::Recording);
    if (!button)
        return false;
    // A key clicks a button only if that button is enabled and visible; Pause is hidden after
    // StopPlayback, so its key does nothing then.
    const auto clicks = [this](Control control) { return m_panel.enabled(control) && m_panel[control].visible; };
    switch (*button) {
    case TransportButton::Play:
        if (clicks(Control::Play))
            PlayButtonClick();
        break;
    case TransportButton::Pause:
        if (clicks(Control::Pause))
            PauseButtonClick();
        break;
    case TransportButton::Stop:
        if (clicks(Control::Stop))
            StopButtonClick();
        break;
    case TransportButton::Record:
        if (clicks(Control::Record))
            m_host.startStopRecording();
        break;
    }
    // True whenever the key maps to a button, even when that button could not be clicked, so the
    // key is taken either way.
    return true;
}

// --- Meters and clip lamps ---

void TransportControls::PlayRecTimerTimer()
{
    if (!m_engine)
        return;
    int left = 0;
    int right = 0;
    // Recording and the level test read input levels; playing reads output levels and moves the
    // caret; Paused and Stopped leave both levels at 0.
    switch (m_state) {
    case TransportState::Recording:
        m_host.showRecordingProgress();
        m_engine->AudioGetRecordLevel(&left, &right);
        break;
    case TransportState::LevelTest:
        m_engine->AudioGetRecordLevel(&left, &right);
        break;
    case TransportState::Playing:
        showPosition(m_engine->AudioGetPosition(kPositionFrames));
        m_engine->AudioGetPlaybackLevel(&left, &right);
        break;
    case TransportState::Paused:
    case TransportState::Stopped:
        break;
    }
    // Sent on every tick, so while paused or stopped the meters sit at 0 with decay.
    m_levels.showLevels(left, right, true);
    // Only running states feed the lamps, so the zeros of Paused and Stopped never count.
    if (m_state == TransportState::Stopped || m_state == TransportState::Paused)
        return;
    // Each poll that lights a lamp restarts the 3000 ms hold, so the lamps go out three seconds
    // after the last such poll.
    if (m_lamps.levels(left, right)) {
        showLamps();
        m_clippingTimer.start();
    }
}

void TransportControls::ClippingTimerTimer()
{
    m_clippingTimer.stop();
    // Both lamps go out together, whichever of them was lit.
    m_lamps.off();
    showLamps();
}

void TransportControls::metersOff()
{
    m_levels.showLevels(0, 0, false);
    // Stopped so a pending hold cannot fire after the meters were put out.
    m_clippingTimer.stop();
    m_lamps.off();
    showLamps();
}

void TransportControls::showLamps()
{
    // Channel 0 is the left lamp, and any other channel the right one.
    m_levels.showClipLamps(m_lamps.lit(0), m_lamps.lit(1));
}
