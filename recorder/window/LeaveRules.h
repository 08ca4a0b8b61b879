#pragma once
// How the recording window is left for another road: the Upload button's decision from the tracks
// and the mix, and the next action each leaving command gives the welcome window.

#include <QString>

namespace recorder {

struct UploadFacts {
    bool recordingOrPlaying = false;
    bool voice = false;
    bool music = false;
    bool mixSaved = false; // a mix of these tracks was saved (it may be stale)
    bool mixStale = false; // a track changed after the mix was saved
};

enum class UploadRoad {
    Refused,     // a take or a playback runs
    NoRecording, // "You have not made a recording yet..."
    SingleTrack, // one track: saved first when changed, then its file is published
    Mix,         // both tracks and a current mix: the mix is published
    StaleMix,    // the same after the tracks changed: asked whether to mix again first
    MixFirst,    // both tracks and no mix: asked whether to mix down first
};

UploadRoad uploadRoad(const UploadFacts& facts);

// What "Launch Podcast Builder" leaves: the saved mix's path, else "LAUNCH_NEW_XVQ".
QString builderNextAction(const QString& savedMixPath);

} // namespace recorder
