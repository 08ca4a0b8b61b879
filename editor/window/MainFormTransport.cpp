// The main window's transport: play, pause, stop and the seek buttons, the keys that click them,
// the widgets of the level meters, clip lamps and "Recording" label, and the engine's end
// messages. Transport.h decides which command is taken in which state; this file makes the engine
// calls and shows their results. Recording, the level test and the meters' updates are in
// MainFormRecording.cpp.
#include "editor/window/MainForm.h"

#include "editor/window/MainFormParts.h"

#include "editor/ErrCodes.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/wave/WaveUtil.h"
#include "controls/CoolButton.h"
#include "controls/EQMeter.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/base/PostedMessage.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace controls;

namespace {

// This is the period of the play/record timer's ticks, in milliseconds.
constexpr int kPlayRecIntervalMs = 50;

} // namespace

// Builds one row: the hidden "Recording" label, a stretch, then two columns that each hold a clip
// lamp above a 0–100 single-bar meter, then the mixer controls. The whole row is added to the
// parent's layout.
void TMainForm::createTransportControls(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    m_recordingLabel = new QLabel(QStringLiteral("Recording"), parent);
    m_recordingLabel->setObjectName(QStringLiteral("RecordingLabel"));
    m_recordingLabel->hide();
    row->addWidget(m_recordingLabel);
    row->addStretch();
    const std::array<const char*, 2> meters{"EQMeter1", "EQMeter2"};
    const std::array<const char*, 2> lamps{"LeftClipLamp", "RightClipLamp"};
    for (size_t i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        m_lampLabels[i] = new QLabel(parent);
        m_lampLabels[i]->setObjectName(QString::fromLatin1(lamps[i]));
        m_lampLabels[i]->setFixedSize(14, 6);
        m_lampLabels[i]->setAutoFillBackground(true);
        m_meters[i] = new TEQMeter(parent);
        m_meters[i]->setObjectName(QString::fromLatin1(meters[i]));
        m_meters[i]->setFixedSize(14, 40);
        m_meters[i]->setMin(0);
        m_meters[i]->setMax(100);
        m_meters[i]->setBarCount(1);
        m_meters[i]->setBarWidth(14);
        m_meters[i]->setShowHistory(true);
        m_meters[i]->setInteraction(&m_services.messages.interaction());
        column->addWidget(m_lampLabels[i]);
        column->addWidget(m_meters[i]);
        row->addLayout(column);
    }
    createMixerControls(parent, row);
    // The cast takes for granted that the parent already has a vertical box layout.
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
    showLamps();

    // The play/record timer repeats, while the clipping timer fires once, kClipHoldMs after it is
    // started.
    m_playRecTimer.setInterval(kPlayRecIntervalMs);
    connect(&m_playRecTimer, &QTimer::timeout, this, [this] { playRecTimerTick(); });
    m_clippingTimer.setInterval(kClipHoldMs);
    m_clippingTimer.setSingleShot(true);
    connect(&m_clippingTimer, &QTimer::timeout, this, [this] { clippingTimerTick(); });
    // The engine is optional. When present it is given this window, so the engine's end messages
    // come here.
    if (m_services.engine)
        m_services.engine->SetCallbackWindow(this);
}

WaveFormatEx TMainForm::recordingFormat() const
{
    // Without a provider, the format is PCM at 44100 Hz, 16 bits and 2 channels.
    return m_services.recordingFormat ? m_services.recordingFormat() : makePcmFormat(44100, 16, 2);
}

QWidget* TMainForm::controlWidget(Control control) const
{
    // A control's list can hold objects that are not widgets. The first widget found is returned,
    // or null when there is none.
    for (QObject* object : m_controls[size_t(control)])
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget;
    return nullptr;
}

bool TMainForm::transportMessage(const platform::PostedMessage& message)
{
    // A handled engine message returns true; any other message is offered to the mixer.
    if (message.message() == platform::audio::kMsgPlaybackEnded) {
        playbackEnded();
        return true;
    }
    if (message.message() == platform::audio::kMsgRecordingEnded) {
        qCWarning(lcCommon) << "the recording ended by itself with code" << message.wParam();
        // Only a recording still shown as running is stopped here, and the busy flag is then
        // cleared.
        if (m_transport == TransportState::Recording) {
            stopRecordingNow();
            setBusy(false);
        }
        return true;
    }
    return mixerMessage(message);
}

// --- Playback ---

void TMainForm::playButtonClick()
{
    const TDocumentRecord* document = m_workspace.documents().current();
    TQzv32WaveDisplay* display = currentDisplay();
    // Play does nothing without a document and a display, during recording, or on an empty
    // document.
    if (!document || !display || m_transport == TransportState::Recording || document->isEmpty())
        return;
    // playRangeFor turns the caret, the selection and the total into the frames to play.
    const PlayRangeFrames range = playRangeFor(display->CaretPositionBySamples(), display->SelectionStartPos(),
                                               display->SelectionEndPos(), display->TotalSamples());
    playRange(range.start, range.end);
}

void TMainForm::playFromStartButtonClick()
{
    const TDocumentRecord* document = m_workspace.documents().current();
    if (!document || m_transport == TransportState::Recording || document->isEmpty())
        return;
    // An end of 0 means no end: the seek code reads an m_playEnd of 0 as the file's total.
    playRange(0, 0);
}

void TMainForm::playRange(int64_t start, int64_t end)
{
    platform::audio::AudioEngine* engine = m_services.engine;
    TDocumentRecord* document = m_workspace.documents().current();
    TQzv32WaveDisplay* display = currentDisplay();
    if (!engine || !document || !display)
        return;
    // transportStep decides from the state whether Play has anything to do; an empty list of calls
    // means it does not.
    const TransportStep step =
        transportStep({m_transport, true, !document->isEmpty(), false}, TransportCommand::Play);
    if (step.calls.empty())
        return;
    // The callback window is set again on each play, so end messages reach this window.
    engine->SetCallbackWindow(this);
    if (m_transport == TransportState::LevelTest)
        stopLevelTestNow();
    // A paused playback resumes where it stopped, and the start and end passed in are ignored.
    if (m_transport == TransportState::Paused) {
        if (const int code = engine->AudioResume()) {
            ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
            return;
        }
        m_transport = TransportState::Playing;
        m_playRecTimer.start();
        return;
    }
    // The earlier busy value is restored afterwards, so a play started inside a busy caller does
    // not clear that caller's flag.
    const bool wasBusy = busy();
    setBusy(true);
    // The working file is played when it is ready for editing; otherwise the document's own file
    // is played.
    const QString file = m_copies.ensureFileReadyForEditing(*document, false) == EditReadiness::Ready
                             ? document->workingFile
                             : document->documentFile;
    m_playStart = display->CaretPositionBySamples();
    if (const int code = engine->AudioPlayWave(file, start, kPositionFrames, 0, 0, end)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
    } else {
        m_transport = TransportState::Playing;
        m_playEnd = end;
        m_playRecTimer.start(kPlayRecIntervalMs);
        m_stoppedByUser = false;
        // Play is swapped for Pause. The podcast items' enabled states are saved here and given
        // back by stopPlaybackNow.
        m_panel[Control::Play].visible = false;
        m_panel[Control::Pause].visible = true;
        m_podcastItemsBeforePlayback = {m_panel.enabled(Control::SaveAsPodcast),
                                        m_panel.enabled(Control::UploadPodcast)};
        applyControlState(ControlState::PlaybackStarted);
    }
    setBusy(wasBusy);
}

void TMainForm::stopPlaybackNow()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    // This only acts while playing or paused, so a second call or a late end message changes
    // nothing.
    if (!engine || (m_transport != TransportState::Playing && m_transport != TransportState::Paused))
        return;
    m_playRecTimer.stop();
    // When the engine refuses to stop, the state is kept, and the timer runs again if playback was
    // still playing.
    if (const int code = engine->AudioStop()) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        if (m_transport == TransportState::Playing)
            m_playRecTimer.start();
        return;
    }
    m_transport = TransportState::Stopped;
    m_panel[Control::Pause].visible = false;
    m_panel[Control::Play].visible = true;
    // The pause button is released, since a paused playback leaves it down.
    if (auto* pause = qobject_cast<TCoolButton*>(controlWidget(Control::Pause)))
        pause->setDown(false);
    metersOff();
    m_panel.setEnabled(Control::SaveAsPodcast, m_podcastItemsBeforePlayback[0]);
    m_panel.setEnabled(Control::UploadPodcast, m_podcastItemsBeforePlayback[1]);
    applyControlState(ControlState::PlaybackStopped);
    DocumentViews* views = viewsOf(m_workspace.documents().current());
    if (views) {
        TQzv32WaveDisplay& display = *views->display;
        // With a selection, the caret moves to the selection's later end. The position, overview
        // and ruler are then refreshed, and the selection state is applied after PlaybackStopped,
        // so it takes effect last.
        const bool selection = display.SelectionStartPos() != display.SelectionEndPos();
        if (selection)
            views->view->setCaret(std::max(display.SelectionStartPos(), display.SelectionEndPos()));
        m_view.showCaretPosition(display.CaretPositionBySamples(), kPositionFrames);
        m_view.moveOverviewFrame();
        m_view.updateRuler();
        if (selection)
            applyControlState(ControlState::SelectionNotEmpty);
    }
    testLevelsWhenAlwaysWanted();
}

void TMainForm::stopPlayback()
{
    stopPlaybackNow();
}

void TMainForm::playbackEnded()
{
    // An end message that comes after a stop is ignored.
    if (m_transport != TransportState::Playing && m_transport != TransportState::Paused)
        return;
    DocumentViews* views = viewsOf(m_workspace.documents().current());
    // After an end the user did not ask for, with no selection, the caret is first put at the
    // file's end.
    if (!m_stoppedByUser && views) {
        TQzv32WaveDisplay& display = *views->display;
        if (display.SelectionStartPos() == display.SelectionEndPos())
            showTransportPosition(display.TotalSamples());
    }
    stopPlaybackNow();
}

void TMainForm::stopButtonClick()
{
    if (!m_workspace.documents().current())
        return;
    // During recording, Stop does what the record button does.
    if (m_transport == TransportState::Playing || m_transport == TransportState::Paused) {
        m_stoppedByUser = true;
        stopPlaybackNow();
    } else if (m_transport == TransportState::Recording) {
        startStopRecordingButtonClick();
    }
}

void TMainForm::pauseButtonClick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine)
        return;
    // transportStep chooses between pausing and resuming; a first call of Resume means resume.
    const TransportStep step = transportStep({m_transport, true, true, false}, TransportCommand::Pause);
    if (step.calls.empty())
        return;
    auto* pause = qobject_cast<TCoolButton*>(controlWidget(Control::Pause));
    const bool resume = step.calls.front() == EngineCall::Resume;
    if (const int code = resume ? engine->AudioResume() : engine->AudioPause()) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    // The next state comes from the step. The timer runs only while playing, and the pause button
    // stays down while paused.
    m_transport = step.next;
    if (resume)
        m_playRecTimer.start();
    else
        m_playRecTimer.stop();
    if (pause)
        pause->setDown(!resume);
}

void TMainForm::showTransportPosition(int64_t frame)
{
    DocumentViews* views = viewsOf(m_workspace.documents().current());
    if (!views)
        return;
    // The caret is clamped to the range 0 to the display's total.
    views->view->setCaret(uint32_t(std::clamp<int64_t>(frame, 0, views->display->TotalSamples())));
    m_view.showCaretPosition(uint32_t(frame), kPositionFrames);
    m_view.updateRuler();
    m_view.moveOverviewFrame();
}

// A paused playback seeks as a running one does: it resumes from where the seek put it.
bool TMainForm::playingOrPaused() const
{
    return m_transport == TransportState::Playing || m_transport == TransportState::Paused;
}

void TMainForm::fastForwardButtonClick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    const TQzv32WaveDisplay* display = currentDisplay();
    if (!engine || !display || !playingOrPaused())
        return;
    // For example, with m_playEnd 5000 and a total of 8000, end is 5000, so a target of 5200 stops
    // the playback instead of seeking.
    const int64_t total = display->TotalSamples();
    // A range played ends before the end of the file: seeking past it ends the playback as well.
    const int64_t end = m_playEnd > 0 ? std::min(m_playEnd, total) : total;
    // When forwardTarget gives no target, playback stops as well.
    const std::optional<int64_t> target = forwardTarget(engine->AudioGetPosition(kPositionFrames), total);
    if (!target || *target >= end) {
        stopPlaybackNow();
        return;
    }
    if (const int code = engine->AudioMoveTo(*target, kPositionFrames)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    showTransportPosition(*target);
}

void TMainForm::rewindButtonClick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    const TQzv32WaveDisplay* display = currentDisplay();
    if (!engine || !display || !playingOrPaused())
        return;
    // rewindTarget computes the target from the engine's position and the total; the engine is
    // then moved there.
    const int64_t target = rewindTarget(engine->AudioGetPosition(kPositionFrames), display->TotalSamples());
    if (const int code = engine->AudioMoveTo(target, kPositionFrames)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    showTransportPosition(target);
}

void TMainForm::skipToStartButtonClick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    const TQzv32WaveDisplay* display = currentDisplay();
    // Skip to Start also works while stopped; in that case only the caret moves, because the
    // engine seeks only while playing or paused.
    if (!display)
        return;
    const int64_t target = skipToStartTarget(display->SelectionStartPos(), display->SelectionEndPos());
    if (engine && playingOrPaused()) {
        if (const int code = engine->AudioMoveTo(target, kPositionFrames)) {
            ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
            return;
        }
    }
    showTransportPosition(target);
}

void TMainForm::skipToEndButtonClick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    const TQzv32WaveDisplay* display = currentDisplay();
    if (!display)
        return;
    const int64_t total = display->TotalSamples();
    // The caret moves before the engine is asked. A target at or past the playback's end stops
    // playback instead of seeking.
    const int64_t target = skipToEndTarget(display->SelectionStartPos(), display->SelectionEndPos(), total);
    showTransportPosition(target);
    if (engine && playingOrPaused()) {
        const int64_t end = m_playEnd > 0 ? std::min(m_playEnd, total) : total;
        if (target >= end) {
            stopPlaybackNow();
        } else if (const int code = engine->AudioMoveTo(target, kPositionFrames)) {
            ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        }
    }
}

void TMainForm::keyReleaseEvent(QKeyEvent* event)
{
    // A position field being edited takes its own keys.
    if (event->isAutoRepeat() || qobject_cast<QLineEdit*>(focusWidget())) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt is kept apart, while Shift, Control and Meta are merged into one flag.
    const TransportKey key{event->key(), modifiers.testFlag(Qt::AltModifier),
                           bool(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))};
    // Paused counts as playing for the key mapping.
    const bool playing = m_transport == TransportState::Playing || m_transport == TransportState::Paused;
    const std::optional<TransportButton> button =
        buttonForKey(key, playing, m_transport == TransportState::Recording);
    if (!button) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // As a click would: a button that is off or hidden does nothing.
    const auto click = [this](Control control, void (TMainForm::*handler)()) {
        if (m_panel.enabled(control) && m_panel[control].visible)
            (this->*handler)();
    };
    switch (*button) {
    case TransportButton::Play:
        click(Control::Play, &TMainForm::playButtonClick);
        break;
    case TransportButton::Pause:
        click(Control::Pause, &TMainForm::pauseButtonClick);
        break;
    case TransportButton::Stop:
        click(Control::Stop, &TMainForm::stopButtonClick);
        break;
    case TransportButton::Record:
        click(Control::Record, &TMainForm::startStopRecordingButtonClick);
        break;
    }
}
