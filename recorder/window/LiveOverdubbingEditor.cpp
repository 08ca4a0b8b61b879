// The recording window's roads to the editor: handing a track over and taking it back, the editor's
// messages, the lock of the record and play controls, and starting the editor on another file.
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/Log.h"
#include "recorder/handover/EditorLaunchStatus.h"
#include "recorder/tracks/ChooseTrack.h"
#include "recorder/tracks/SelectTrackUnit.h"
#include "recorder/window/ControlAvailability.h"

#include "common/ErrCodes.h"
#include "common/Util.h"
#include "controls/CoolButton.h"
#include "controls/Waveform.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace recorder {

namespace {

// The message shown by id when the editor's program file is not found, before any start is tried.
constexpr int kEditorMissingMessage = 506;

// Any side other than Voice gets the music title, so only two names can come out; the messages
// below put this title into their text with arg.
QString trackTitle(TrackSide side)
{
    return side == TrackSide::Voice ? QStringLiteral("Voice Track") : QStringLiteral("Music Track");
}

} // namespace

// Builds the hand-over from the services it needs: a check for a running editor only when a
// messaging service exists, a launcher that goes back through LaunchEditor, and the editor
// watcher. Then it connects every edit command of the window to its handler.
void TLiveOvedubbingForm::createEditorHandOver()
{
    HandOverServices handOver;
    platform::Messaging* messaging = m_services.messaging;
    if (messaging)
        handOver.editorRunning = [messaging] { return IsEditorRunning(*messaging); };
    handOver.launch = [this](const QString& file, TrackSwitch trackSwitch) { return LaunchEditor(file, trackSwitch); };
    handOver.watcher = m_services.editorWatch;
    // The window itself is the host the hand-over reports to. The hand-over is made before the
    // window registers, so a message that arrives through the registration finds m_handOver
    // already set.
    m_handOver = std::make_unique<EditorHandOver>(std::move(handOver), static_cast<HandOverHost&>(*this));
    // Without a messaging service no registration is made, and no outside message reaches
    // windowMessage through it.
    if (messaging)
        m_registration = messaging->registerWindow(platform::kRecordingWindowClass, *this);

    // Buttons and menu items for the same track share one handler, so both roads behave alike;
    // every control in this table must be either a QAction or a TCoolButton.
    const std::pair<Control, void (TLiveOvedubbingForm::*)()> commands[] = {
        {Control::EditVoiceTrackCoolButton, &TLiveOvedubbingForm::EditVoiceTrackClick},
        {Control::EditMusicTrackCoolButton, &TLiveOvedubbingForm::EditMusicTrackClick},
        {Control::EditMixTrackCoolButton, &TLiveOvedubbingForm::EditMixTrackClick},
        {Control::EditVoiceTrackMenu, &TLiveOvedubbingForm::EditVoiceTrackClick},
        {Control::EditMusicTrackMenu, &TLiveOvedubbingForm::EditMusicTrackClick},
        {Control::EditMixedTrackMenu, &TLiveOvedubbingForm::EditMixTrackClick},
        {Control::FileLaunchEditorMenu, &TLiveOvedubbingForm::FileLaunchEditorMenuClick},
        {Control::OpenInEditor, &TLiveOvedubbingForm::OpenInEditorClick},
    };
    for (const auto& [control, command] : commands) {
        QObject* object = m_controls[std::size_t(control)];
        // Whatever is not a QAction is treated as a TCoolButton and connected through its OnClick
        // signal.
        if (auto* action = qobject_cast<QAction*>(object))
            connect(action, &QAction::triggered, this, command);
        else
            connect(static_cast<controls::TCoolButton*>(object), &controls::TCoolButton::OnClick, this, command);
    }
}

// Returns true only when the wait form reports that the editor started. When the program path is
// not a regular file, it logs, shows the missing-editor message and returns false without opening
// the wait form. An empty file argument starts the editor with nothing loaded.
bool TLiveOvedubbingForm::LaunchEditor(const QString& file, TrackSwitch trackSwitch)
{
    const QString program = editorProgramPath();
    if (!QFileInfo(program).isFile()) {
        qCWarning(lcRecorder) << "no editor at" << program;
        m_services.messages.ShowMessageById(kEditorMissingMessage, {}, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    EditorLaunchServices launch;
    // As in createEditorHandOver, the running check is set only when a messaging service exists.
    if (platform::Messaging* messaging = m_services.messaging)
        launch.editorRunning = [messaging] { return IsEditorRunning(*messaging); };
    // An injected start function takes precedence over startDetachedProgram.
    launch.start = m_services.startProgram ? m_services.startProgram : startDetachedProgram;
    launch.limit = m_services.editorLaunchLimit;
    launch.messages = &m_services.messages;
    // The wait form exists only for this call and runs the start with these services; a false
    // return shows the program's native path in the error box.
    TEditorLaunchStatusForm wait(std::move(launch), this);
    if (!wait.LaunchEditor(program, editorArguments(file, trackSwitch))) {
        m_services.messages.ShowMessageBox(
            QStringLiteral("Zuq Editor could not be started from\n%1").arg(QDir::toNativeSeparators(program)), {},
            platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    return true;
}

// Does nothing when the side has no track or the hand-over was never created. The override cursor
// is set and restored once each, because Qt keeps a stack of override cursors and an unbalanced
// pair would leave the wait cursor showing.
void TLiveOvedubbingForm::handTrackOver(TrackSide side)
{
    const std::optional<TrackRecord>& track = m_roads.track(side);
    if (!track || !m_handOver)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_handOver->handOver(side, track->workingPath);
    QGuiApplication::restoreOverrideCursor();
}

void TLiveOvedubbingForm::EditVoiceTrackClick()
{
    handTrackOver(TrackSide::Voice);
}

void TLiveOvedubbingForm::EditMusicTrackClick()
{
    handTrackOver(TrackSide::Music);
}

// With no saved mix nothing happens. A mix path whose file is gone gets an error message with that
// path as its argument, and otherwise the mix opens in the editor with TrackSwitch::Normal.
void TLiveOvedubbingForm::EditMixTrackClick()
{
    const QString mix = m_roads.mixedFile().path;
    if (mix.isEmpty())
        return;
    if (!QFileInfo(mix).isFile()) {
        m_services.messages.ShowErrorMessage(184, {mix});
        return;
    }
    LaunchEditor(mix, TrackSwitch::Normal);
}

// With no track open the editor starts empty. Otherwise the user chooses: Cancel stops, Yes hands
// over the chosen track (music when voice was not chosen), and any other answer starts the editor
// empty.
void TLiveOvedubbingForm::FileLaunchEditorMenuClick()
{
    const bool voice = m_roads.track(TrackSide::Voice).has_value();
    const bool music = m_roads.track(TrackSide::Music).has_value();
    if (!voice && !music) {
        LaunchEditor(QString(), TrackSwitch::Normal);
        return;
    }
    int answer = TrackChoice::Cancel;
    bool voiceChosen = false;
    {
        TChooseTrackForm choice(voice, music, this);
        answer = choice.exec();
        voiceChosen = choice.voiceChosen();
    }
    if (answer == TrackChoice::Cancel)
        return;
    if (answer == TrackChoice::Yes)
        handTrackOver(voiceChosen ? TrackSide::Voice : TrackSide::Music);
    else
        LaunchEditor(QString(), TrackSwitch::Normal);
}

// The filter holds pairs of description and pattern separated by bars. A cancelled dialog or an
// empty selection starts nothing, and only the first chosen file is opened.
void TLiveOvedubbingForm::OpenInEditorClick()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Select File to Open in Editor");
    request.filter = QStringLiteral("Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3");
    request.fileMustExist = true;
    request.overwritePrompt = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(request);
    if (chosen.accepted && !chosen.files.isEmpty())
        LaunchEditor(chosen.files.constFirst(), TrackSwitch::Normal);
}

// Only the editor's track-done and busy messages are forwarded, with their wParam, to the
// hand-over; lParam is not used. Every other message is logged and dropped.
void TLiveOvedubbingForm::windowMessage(uint32_t message, intptr_t wParam, intptr_t)
{
    if (message == kEditorTrackDoneMessage || message == kEditorBusyMessage) {
        m_handOver->editorMessage(message, wParam);
        return;
    }
    qCInfo(lcRecorder) << "the recording window takes no message" << message << "from outside; ignored";
}

// The flag is stored before the row is applied, so re-applying each editor-locked control's own
// enabled value from the panel lets the new lock show. Unlocking also closes tracks whose working
// files vanished meanwhile.
void TLiveOvedubbingForm::lockControls(bool locked)
{
    m_controlsLocked = locked;
    ControlStateRow row;
    for (int i = 0; i < kControlCount; ++i)
        if (lockedByEditor(Control(i))) {
            // The panel keeps what the control states gave; the change only copies it again.
            ControlChange change;
            change.enabled = m_panel[Control(i)].enabled;
            row.changes.emplace_back(Control(i), change);
        }
    applyRow(row);
    if (!locked)
        closeVanishedTracks();
}

void TLiveOvedubbingForm::closeVanishedTracks()
{
    // A working file deleted while the editor had it leaves a track that can neither play nor be
    // saved: it is closed, and the user is told, rather than failing at the next click.
    bool closed = false;
    // A side with no track, or whose working file still exists, is skipped.
    for (const TrackSide side : {TrackSide::Voice, TrackSide::Music}) {
        const std::optional<TrackRecord>& track = m_roads.track(side);
        if (!track || QFileInfo::exists(track->workingPath))
            continue;
        // The path is copied first because dropTrack empties the record that track refers to.
        const QString path = track->workingPath;
        qCWarning(lcRecorder) << "the working file" << path << "went while the editor had it";
        m_roads.dropTrack(side);
        m_services.messages.ShowMessageBox(
            QStringLiteral("The working file of the %1 (%2) is no longer there: the track has been closed.")
                .arg(trackTitle(side), QDir::toNativeSeparators(path)),
            {}, platform::MB_OK | platform::MB_ICONWARNING);
        closed = true;
    }
    // The controls are refreshed once, after both sides are checked, and only when a track was
    // closed.
    if (closed)
        showTrackControls();
}

// The edited track is retaken between pauseNotify and resumeNotify. With both tracks open,
// reloadBothTracks also brings them to one length; with one, only the edited side is marked
// rewritten and reloaded. If the retake fails nothing is reloaded, but the mix is still marked
// stale and the controls are refreshed.
void TLiveOvedubbingForm::trackEdited(TrackSide side)
{
    const QString title = trackTitle(side);
    m_services.messages.ShowMessageBox(QStringLiteral("Your %1 has been changed. Click OK if you are through editing "
                                                      "the %1 and wish to return to the Recording screen.")
                                           .arg(title),
                                       QStringLiteral("File edited."), platform::MB_OK | platform::MB_ICONINFORMATION);
    // The box waited for the user: the track may have gone meanwhile.
    if (!m_roads.track(side))
        return;
    m_handOver->pauseNotify();
    const bool retaken = m_roads.retakeTrack(side);
    if (retaken && m_roads.track(TrackSide::Voice) && m_roads.track(TrackSide::Music)) {
        reloadBothTracks(side);
    } else if (retaken) {
        m_handOver->rewritten(side);
        if (side == TrackSide::Voice)
            ReloadVoiceTrack();
        else
            ReloadMusicTrack();
    }
    m_handOver->resumeNotify();
    // The saved mix no longer holds what the tracks hold.
    markMixStale();
    showTrackControls();
    qCInfo(lcRecorder).noquote() << "the edited" << title << "is back in the recording window";
}

// The other track's file stamp is read before the padding and again after it. The edited side is
// always reloaded, and the other only if its stamp changed: if the voice was edited and the music
// file's stamp is the same after padding, only ReloadVoiceTrack runs.
void TLiveOvedubbingForm::reloadBothTracks(TrackSide edited)
{
    std::optional<TrackRecord>& voice = m_roads.track(TrackSide::Voice);
    std::optional<TrackRecord>& music = m_roads.track(TrackSide::Music);
    if (!voice || !music)
        return;
    m_handOver->pauseNotify();
    const TrackSide other = edited == TrackSide::Voice ? TrackSide::Music : TrackSide::Voice;
    const std::optional<FileStamp> otherBefore = readFileStamp(m_roads.track(other)->workingPath);
    // The last argument tells the padding the recording is 8-bit; a failure is only logged, and
    // the reloads still go on.
    if (!EqualizeTrackLengths(m_services.runner, voice->workingPath, music->workingPath,
                              m_roads.recordingFormat().bitsPerSample == 8))
        qCWarning(lcRecorder) << "the tracks could not be brought to one length";
    for (const TrackSide side : {TrackSide::Voice, TrackSide::Music}) {
        m_handOver->rewritten(side);
        platform::audio::AudioFileInfo info;
        // A zero return is success; on failure the side keeps its earlier file info.
        if (m_loadServices.fileInfo(m_roads.track(side)->workingPath, info) == 0)
            m_roads.track(side)->fileInfo = info;
    }
    // The other track is shown again only when the padding changed it: its display holds its file
    // as it is, and an hour's peaks need not be read again.
    const bool otherChanged = readFileStamp(m_roads.track(other)->workingPath) != otherBefore;
    if (edited == TrackSide::Voice || otherChanged)
        ReloadVoiceTrack();
    if (edited == TrackSide::Music || otherChanged)
        ReloadMusicTrack();
    m_handOver->resumeNotify();
}

// The two track flags pick one of four control states; the slider and rulers are laid out again
// only when a track display is returned.
void TLiveOvedubbingForm::showTrackControls()
{
    const bool voice = m_roads.track(TrackSide::Voice).has_value();
    const bool music = m_roads.track(TrackSide::Music).has_value();
    SetControlState(voice && music ? ControlState::BothTracks
                    : voice        ? ControlState::VoiceWithoutMusic
                    : music        ? ControlState::MusicWithoutVoice
                                   : ControlState::NoTrack);
    if (const controls::TQzv32WaveDisplay* shown = trackDisplay())
        layOutSliderAndRulers(*shown);
}

// Tells the user the side is already in the editor and how to bring it back; nothing else changes
// here.
void TLiveOvedubbingForm::alreadyInEditor(TrackSide side)
{
    m_services.messages.ShowMessageBox(
        QStringLiteral("The %1 is open in Zuq Editor already. Close it there, or save it, to return it to the "
                       "Recording screen.")
            .arg(trackTitle(side)),
        {}, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Only informs the user; the text says what the editor saved stays in the track and the controls
// are free again.
void TLiveOvedubbingForm::editorGone(TrackSide side)
{
    m_services.messages.ShowMessageBox(
        QStringLiteral("Zuq Editor is no longer running, but it did not return the %1. What it saved is in the "
                       "track; the recording and playback controls are available again.")
            .arg(trackTitle(side)),
        {}, platform::MB_OK | platform::MB_ICONWARNING);
}

} // namespace recorder
