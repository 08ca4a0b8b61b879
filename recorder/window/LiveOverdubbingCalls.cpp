// The recording window's roads from outside its File menu's own dialogs: a recorded call chosen in
// the call log window, the call recorder started, and the podcast builder's files put into the
// tracks with the mix they were kept for.
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/Log.h"
#include "recorder/calls/VoIPTaperUnit.h"
#include "recorder/handover/EditorLaunchStatus.h"

#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QFileInfo>

namespace recorder {

namespace {

constexpr int kBusyMessage = 434;

} // namespace

StartCallRecorder TLiveOvedubbingForm::callRecorderStarter() const
{
    return [this](const QString& program) {
        return m_services.startProgram ? m_services.startProgram(program, {}) : startDetachedProgram(program, {});
    };
}

void TLiveOvedubbingForm::InVoiceTrackClick()
{
    importRecordedCall(TrackSide::Voice);
}

void TLiveOvedubbingForm::InMusicTrackClick()
{
    importRecordedCall(TrackSide::Music);
}

void TLiveOvedubbingForm::importRecordedCall(TrackSide side)
{
    if (m_busy.isBusy()) {
        m_services.messages.ShowMessageById(kBusyMessage, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The editor works on the track's working file: a call loaded now would replace it under the
    // editor, and the editor's next save would overwrite the call.
    if (m_handOver->state(side) == HandOverState::Watching) {
        const QString track = side == TrackSide::Voice ? QStringLiteral("Voice Track") : QStringLiteral("Music Track");
        qCInfo(lcRecorder).noquote() << "a call is not imported into the" << track << "while the editor has it";
        m_services.messages.ShowMessageBox(
            QStringLiteral("The %1 is open in Zuq Editor. Close it there, or save it, to return it to the "
                           "Recording screen before importing a call into it.")
                .arg(track),
            {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    const std::optional<QString> file = chooseRecordedCall(m_services.messages, callRecorderStarter(), this);
    if (file)
        m_roads.importRecordedCall(side, *file);
}

void TLiveOvedubbingForm::RecordVoIPConversationClick()
{
    launchCallRecorder(m_services.messages, callRecorderStarter());
}

void TLiveOvedubbingForm::hideBuilderRoads()
{
    for (Control control : {Control::WelcomeScreen, Control::LaunchXVQOption})
        static_cast<QAction*>(m_controls[std::size_t(control)])->setVisible(false);
}

void TLiveOvedubbingForm::setMixTarget(const QString& path)
{
    MixRecord mix;
    mix.savedPath = path;
    mix.state = kMixSaved;
    const QString extension = QFileInfo(path).suffix().toLower();
    mix.format = extension == QLatin1String("mp3")   ? TrackSourceKind::Mp3
                 : extension == QLatin1String("wma") ? TrackSourceKind::Wma
                                                     : TrackSourceKind::Wave;
    m_mix = mix;
    // The kept tracks stand for that file: leaving them asks nothing while they are as mixed.
    m_roads.setMixedFile({path, QLatin1Char('.') + QFileInfo(path).suffix(), QFileInfo(path).size()});
}

void TLiveOvedubbingForm::LoadVoiceTrackFile(const QString& path)
{
    m_roads.LoadVoiceTrackFile(path);
}

void TLiveOvedubbingForm::LoadMusicTrackFile(const QString& path)
{
    m_roads.LoadMusicTrackFile(path);
}

void TLiveOvedubbingForm::LoadVoiceAndMusicTracks(const QString& voicePath, const QString& musicPath)
{
    m_roads.LoadVoiceAndMusicTracks(voicePath, musicPath);
}

} // namespace recorder
