// The recording window's roads from outside its File menu's own dialogs: a recorded call chosen in
// the call log window, the call recorder started, and the podcast builder's files put into the
// tracks.
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/calls/VoIPTaperUnit.h"
#include "recorder/handover/EditorLaunchStatus.h"

#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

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
    const std::optional<QString> file = chooseRecordedCall(m_services.messages, callRecorderStarter(), this);
    if (file)
        m_roads.importRecordedCall(side, *file);
}

void TLiveOvedubbingForm::RecordVoIPConversationClick()
{
    launchCallRecorder(m_services.messages, callRecorderStarter());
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
