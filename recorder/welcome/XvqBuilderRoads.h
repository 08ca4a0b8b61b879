#pragma once
// The podcast builder as the recorder's welcome window opens it: a builder window made for each
// call, run modally over the welcome window and released when it closes.

#include "platform/ui/UrlOpener.h"
#include "podcast/builder/XvqPageWidget.h"
#include "recorder/welcome/BuilderRoads.h"

class RecorderPreferences;

namespace platform {
class Messages;
class SettingsStore;
namespace audio {
class AudioEngine;
} // namespace audio
} // namespace platform

namespace podcast {
struct XvqServices;
} // namespace podcast

namespace recorder {

class XvqBuilderRoads : public BuilderRoads {
public:
    // The builder keeps a new podcast's project in the temporary folder of the preferences, read
    // each time it is needed; engine: what the builder's audio page previews on (none: no preview).
    XvqBuilderRoads(const platform::Messages& messages, platform::SettingsStore& settings,
                    RecorderPreferences& preferences, platform::audio::AudioEngine* engine);

    // The audio page's record, edit and call-import roads (none: those buttons stay off).
    void setAudioRoads(podcast::EpisodeAudioRoads roads) { m_audioRoads = std::move(roads); }

    void ShowXvq(QWidget* parent) override;
    void ShowXvqForNewPodcast(QWidget* parent, const QString& audioFile, int podcastType) override;
    void ShowXvqForExistingPodcast(QWidget* parent, const QString& podcastFile) override;
    void ShowXvqForUpload(QWidget* parent, const QString& audioFile, int podcastType) override;

private:
    // What the builder borrows from the recorder.
    podcast::XvqServices services();

    const platform::Messages& m_messages;
    platform::SettingsStore& m_settings;
    RecorderPreferences& m_preferences;
    platform::audio::AudioEngine* m_engine;
    platform::DesktopUrlOpener m_urls;
    podcast::EpisodeAudioRoads m_audioRoads;
};

} // namespace recorder
