// WexoRavadur's entry: one recorder runs per user. A second start hands its file to the running
// recorder's welcome window and ends; the first one opens the welcome window, which opens the file.
#include "recorder/window/LiveOverdubbing.h"
#include "recorder/Log.h"
#include "recorder/welcome/ModalRun.h"
#include "recorder/welcome/Proactive.h"
#include "recorder/start/RecorderStart.h"
#include "recorder/tracks/TrackSaveDialogs.h"
#include "recorder/welcome/XvqBuilderRoads.h"
#include "recorder/welcome/EpisodeAudioRoads.h"
#include "recorder/calls/VoIPTaperUnit.h"
#include "recorder/handover/EditorLaunchStatus.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/PreferencesForm.h"
#include "common/RecorderPreferences.h"
#include "controls/ProgressBar.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/audio/PulseBackend.h"
#include "platform/audio/PulseMixerBackend.h"
#include "platform/files/LeftoverSweeper.h"
#include "platform/files/TempJournal.h"
#include "platform/messaging/LocalMessaging.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/ui/QtInteraction.h"
#include "platform/ui/StartInteraction.h"
#include "platform/ui/UrlOpener.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace {

// What loading the preferences tells when the device lists are empty.
constexpr int kNoRecordingDeviceMessageId = 192;
constexpr int kNoPlaybackDeviceMessageId = 194;

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("WexoRavadur"));
    // The welcome window hides while the recording window or the builder runs; the program ends when
    // the welcome window closes, not when the last window in sight does.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtInteraction desktopInteraction;
    platform::StartInteraction interaction(desktopInteraction);
    const platform::Messages messages = makeRecorderMessages(interaction);
    platform::LocalMessaging messaging;

    recorder::RecorderStartResult start =
        recorder::startRecorder(messaging, QApplication::arguments().mid(1), QDir::currentPath(),
                                recorder::windowWaitFor(recorder::kWelcomeWindowWaitMs));
    switch (start.outcome) {
    case recorder::RecorderStartOutcome::EndQuietly:
    case recorder::RecorderStartOutcome::HandedOver:
        return 0;
    case recorder::RecorderStartOutcome::Busy:
    case recorder::RecorderStartOutcome::Refused:
    case recorder::RecorderStartOutcome::TooLong:
        recorder::showStartOutcome(messages, start);
        return 1;
    case recorder::RecorderStartOutcome::RunAsFirst:
        break;
    }
    // What an ended run left behind (working copies, a mix, the file a save wrote beside the user's)
    // goes now, and the takes it was recording are kept for the user; a run still ending is swept
    // once it has ended, and the welcome window tells what was found.
    platform::setTempJournalFolder(platform::defaultTempJournalFolder());
    QPointer<recorder::TProactiveForm> welcomeWindow;
    platform::LeftoverSweeper sweeper(platform::tempJournalFolder(), [&welcomeWindow](const platform::TempSweep& later) {
        QStringList found{recorder::keptRecordingsLine(recorder::keepLeftTakes(later.takes)),
                          platform::removedLeftoversLine(later)};
        found.removeAll(QString());
        if (welcomeWindow)
            welcomeWindow->showStartNote(found.join(QLatin1Char(' ')));
    });
    const platform::TempSweep leftAtStart = sweeper.sweep();

    platform::FileSettingsStore settings(platform::FileSettingsStore::currentUserPath());
    platform::audio::PulseBackend backend;
    platform::audio::AudioEngine engine(backend);
    platform::audio::MusicTrackLibrary music(engine);
    controls::TProgressBarForm progress(controls::ControlVariant::Recorder);
    JobRunner runner(progress);
    const auto mixerBackend = std::make_shared<platform::audio::PulseMixerBackend>();
    const bool soundReachable = platform::audio::soundServerReachable(*mixerBackend);
    RecorderPreferences preferences(settings, engine, messages);
    if (!soundReachable)
        interaction.holdTexts({messages.messageText(kNoRecordingDeviceMessageId),
                               messages.messageText(kNoPlaybackDeviceMessageId)});
    preferences.load();
    interaction.holdTexts({});
    platform::audio::MixerLibrary mixer(mixerBackend);
    recorder::RecordingWindowServices services{settings, messages, engine, music, runner, {}};
    recorder::usePreferences(services, preferences);
    services.mixer = &mixer;
    // The editor finds the recording window, and the window the editor, on the programs' messaging.
    services.messaging = &messaging;
    platform::DesktopUrlOpener urls;
    recorder::useSaveWindows(services, urls);
    services.urls = &urls;

    const auto runRecordingWindowWithTracks = [&](QWidget* welcome, const QString& voice, const QString& music) {
        recorder::TLiveOvedubbingForm window(services);
        progress.setMainWindow(&window);
        const int code = window.InitMixerDevices(preferences.GetInputDeviceIndex(), preferences.GetOutputDeviceIndex());
        if (code != 0)
            qCWarning(lcRecorder) << "the recording window's devices are not on the mixer:" << code;
        if (!voice.isEmpty() && !music.isEmpty())
            window.LoadVoiceAndMusicTracks(voice, music);
        else if (!voice.isEmpty())
            window.LoadVoiceTrackFile(voice);
        else if (!music.isEmpty())
            window.LoadMusicTrackFile(music);
        recorder::runModally(window);
        progress.setMainWindow(welcome);
    };
    const auto runRecordingWindow = [&](QWidget* welcome) { runRecordingWindowWithTracks(welcome, {}, {}); };
    recorder::XvqBuilderRoads builder(messages, settings, preferences, &engine);
    podcast::EpisodeAudioRoads episodeRoads;
    episodeRoads.record = [&](QWidget* page, const QString& audioPath) {
        QWidget* builderWindow = page ? page->window() : nullptr;
        return recorder::RecordAudioFile(
            services, preferences.GetInputDeviceIndex(), preferences.GetOutputDeviceIndex(),
            [&](QWidget* owner) { progress.setMainWindow(owner ? owner : builderWindow); }, audioPath);
    };
    episodeRoads.edit = [&](QWidget*, const QString& audioPath) {
        recorder::editInEditor(messages, audioPath, recorder::startDetachedProgram);
    };
    episodeRoads.chooseCall = [&](QWidget* page) {
        return recorder::chooseRecordedCall(
            messages, [](const QString& program) { return recorder::startDetachedProgram(program, {}); }, page);
    };
    builder.setAudioRoads(episodeRoads);
    recorder::ProactiveServices welcomeServices{messages,          builder,   runRecordingWindow,
                                                recorder::askPodcastType, &messaging, start.arguments};
    welcomeServices.recovered = recorder::keepLeftTakes(leftAtStart.takes);
    welcomeServices.removedLeftovers = platform::removedLeftoversLine(leftAtStart);
    welcomeServices.runRecordingWindowWithTracks = runRecordingWindowWithTracks;
    recorder::TProactiveForm welcome(welcomeServices);
    welcomeWindow = &welcome;
    progress.setMainWindow(&welcome);

    // One preferences window for the run: each showing starts from the stored state.
    TPreferencesForm preferencesForm(preferences, nullptr);
    services.showPreferences = [&preferencesForm](RecorderPreferences&, QWidget*, bool devicesPage) {
        return recorder::showPreferencesOn(preferencesForm, devicesPage);
    };

    welcome.show();
    if (!soundReachable) {
        qCWarning(lcRecorder) << "no sound server answers: recording and playback cannot start";
        welcome.showSoundNote(QStringLiteral("No sound device is reachable: the sound server (PulseAudio or "
                                             "PipeWire) does not answer. Recording and playback need it running."));
    }
    return app.exec();
}
