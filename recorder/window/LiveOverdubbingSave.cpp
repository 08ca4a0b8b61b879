/*
 * Builds the services for saving tracks, with the MP3 bit rate taken from the voice and music
 * tracks that are loaded.
 */
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/tracks/TrackSave.h"

namespace recorder {

TrackSaveServices TLiveOvedubbingForm::trackSaveServices()
{
    TrackSaveServices services{m_services.runner, m_services.messages, m_services.trackCopy};
    const std::optional<TrackRecord>& voice = m_roads.track(TrackSide::Voice);
    const std::optional<TrackRecord>& music = m_roads.track(TrackSide::Music);
    services.mp3BitRate = mp3RateOfTracks(voice ? &*voice : nullptr, music ? &*music : nullptr);
    // When a save-window hook is set, it gets the services and this window before they are
    // returned.
    if (m_services.saveWindows)
        m_services.saveWindows(services, this);
    return services;
}

} // namespace recorder
