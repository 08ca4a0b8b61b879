/*
 * Decides the Upload road and the builder's next action from plain facts.
 */
#include "recorder/window/LeaveRules.h"

#include "recorder/welcome/NextAction.h"

namespace recorder {

UploadRoad uploadRoad(const UploadFacts& facts)
{
    // The checks run in order: a running take or playback wins over everything, and a stale mix
    // matters only once a mix was saved.
    if (facts.recordingOrPlaying)
        return UploadRoad::Refused;
    if (!facts.voice && !facts.music)
        return UploadRoad::NoRecording;
    if (!facts.voice || !facts.music)
        return UploadRoad::SingleTrack;
    if (!facts.mixSaved)
        return UploadRoad::MixFirst;
    return facts.mixStale ? UploadRoad::StaleMix : UploadRoad::Mix;
}

QString builderNextAction(const QString& savedMixPath)
{
    return savedMixPath.isEmpty() ? QString(kLaunchNewXvq) : savedMixPath;
}

} // namespace recorder
