#include "recorder/window/ControlAvailability.h"

namespace recorder {

namespace {

using enum Control;

enum class Missing { None, Recording };

Missing missingFeature(Control control)
{
    switch (control) {
    case RecordVoIPConversation:
        return Missing::Recording;
    case OpenConversationMenu:
        return Missing::Recording;
    default:
        return Missing::None;
    }
}

} // namespace

bool isUnavailable(Control control)
{
    return missingFeature(control) != Missing::None;
}

QString unavailableReason(Control control)
{
    switch (missingFeature(control)) {
    case Missing::None:
        return {};
    case Missing::Recording:
        break;
    }
    return QStringLiteral("Call recordings are not available yet.");
}

bool lockedByEditor(Control control)
{
    switch (control) {
    case StartStopRecordingButton:
    case VoiceRecordButton:
    case MusicRecordButton:
    case PreRecordedPlayBtn:
    case RecordingPlayBtn:
    case MixedPlayBtn:
    case PlaybackVoiceTrackMenu:
    case PlaybackMixedTrackMenu:
    case PlaybackMusicTrackMenu:
        return true;
    default:
        return false;
    }
}

} // namespace recorder
