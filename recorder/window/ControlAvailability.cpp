/*
 * Lists the nine controls that a track handed to the editor keeps off; every other control answers
 * false.
 */
#include "recorder/window/ControlAvailability.h"

namespace recorder {

bool lockedByEditor(Control control)
{
    using enum Control;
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
    // Anything not listed follows the control states alone.
    default:
        return false;
    }
}

} // namespace recorder
