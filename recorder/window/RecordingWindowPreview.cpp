// Opens the recording window alone, on the sound server and with the user's settings, so that it
// can be looked at and tried without going through the welcome window.
#include "recorder/window/LiveOverdubbing.h"
#include "recorder/tracks/TrackSaveDialogs.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/RecorderPreferences.h"
#include "controls/ProgressBar.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/audio/PulseBackend.h"
#include "platform/audio/PulseMixerBackend.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtInteraction.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/UrlOpener.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    platform::StringTable strings;
    // If the string table fails to load, the program exits with code 1 before any window or sound
    // object exists.
    if (!strings.load(QString::fromLatin1(kRecorderStringTablePath)))
        return 1;
    platform::QtInteraction interaction;
    const platform::Messages messages(strings, interaction, QString::fromLatin1(kRecorderCaption));
    platform::FileSettingsStore settings(platform::FileSettingsStore::currentUserPath());
    platform::audio::PulseBackend backend;
    platform::audio::AudioEngine engine(backend);
    platform::audio::MusicTrackLibrary music(engine);

    // The progress form exists before the job runner that uses it, and it is told about the main
    // window once that window is built.
    controls::TProgressBarForm progress(controls::ControlVariant::Recorder);
    JobRunner runner(progress);
    RecorderPreferences preferences(settings, engine, messages);
    // The preferences are loaded before they are copied into the services and before the device
    // indexes are read from them.
    preferences.load();
    platform::audio::MixerLibrary mixer(std::make_shared<platform::audio::PulseMixerBackend>());
    recorder::RecordingWindowServices services{settings, messages, engine, music, runner, {}};
    recorder::usePreferences(services, preferences);
    // The mixer and the save windows are added to the services before the window is built from
    // them.
    services.mixer = &mixer;
    platform::DesktopUrlOpener urls;
    recorder::useSaveWindows(services, urls);
    // The window is declared after everything it uses, so it is destroyed before them.
    recorder::TLiveOvedubbingForm window(services);
    progress.setMainWindow(&window);
    // The mixer devices are set from the preferences' input and output indexes before the window
    // is shown.
    window.InitMixerDevices(preferences.GetInputDeviceIndex(), preferences.GetOutputDeviceIndex());
    window.show();
    return app.exec();
}
