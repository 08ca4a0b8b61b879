// ZuqEditor's entry: one editor runs per user. A second start hands its command line to the running
// editor and ends; the first one opens its main window, which opens the command line's files.
#include "editor/start/EditorApplication.h"
#include "editor/start/InstanceStart.h"
#include "editor/window/MainForm.h"
#include "editor/dialogs/RecSettingsForm.h"
#include "editor/documents/SourceImport.h"
#include "editor/preferences/PreferencesCommand.h"
#include "editor/ErrCodes.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "common/JobRunner.h"
#include "common/Log.h"
#include "common/PreferencesCore.h"
#include "common/SettingsAccess.h"
#include "controls/ProgressBar.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/audio/PulseBackend.h"
#include "platform/audio/PulseMixerBackend.h"
#include "platform/files/LeftoverSweeper.h"
#include "platform/files/TempJournal.h"
#include "platform/messaging/LocalMessaging.h"
#include "platform/settings/FileSettingsStore.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/QtInteraction.h"
#include "platform/ui/StartInteraction.h"
#include "platform/ui/UrlOpener.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStatusBar>

namespace {

// How long a line about what the start found stays in the status bar.
constexpr int kStartNoteMs = 30000;

void showStartNote(TMainForm& window, const QString& line)
{
    if (!line.isEmpty())
        window.statusBar()->showMessage(line, kStartNoteMs);
}

} // namespace

int main(int argc, char* argv[])
{
    EditorApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZuqEditor"));
    platform::QtInteraction desktopInteraction;
    platform::StartInteraction interaction(desktopInteraction);
    const platform::Messages messages = makeEditorMessages(interaction);
    app.setMessages(&messages);
    // The application outlives the messages: it goes back to logging alone before they go.
    struct ForgetMessages {
        EditorApplication& app;
        ~ForgetMessages() { app.setMessages(nullptr); }
    } forgetMessages{app};
    platform::LocalMessaging messaging;

    StartResult start = startEditor(messaging, QApplication::arguments().mid(1), QDir::currentPath());
    switch (start.outcome) {
    case StartOutcome::EndQuietly:
    case StartOutcome::HandedOver:
        return 0;
    case StartOutcome::Refused:
        showEditorBusy(messages);
        return 1;
    case StartOutcome::RunAsFirst:
        break;
    }
    // What an ended run left behind (working, undo, redo and clipboard files with their peaks, the
    // file a save wrote beside the user's) goes now; a run still ending is swept once it has ended.
    // The status bar tells what went.
    platform::setTempJournalFolder(platform::defaultTempJournalFolder());
    QPointer<TMainForm> mainWindow;
    platform::LeftoverSweeper sweeper(platform::tempJournalFolder(), [&mainWindow](const platform::TempSweep& later) {
        if (mainWindow)
            showStartNote(*mainWindow, platform::removedLeftoversLine(later));
    });
    const platform::TempSweep leftAtStart = sweeper.sweep();

    platform::FileSettingsStore settings(platform::FileSettingsStore::currentUserPath());
    platform::audio::PulseBackend backend;
    platform::audio::AudioEngine engine(backend);
    // The preferences give the engine its temporary folder and devices; they are saved on their
    // window's OK. Without a sound server there are no devices to tell about one by one: the
    // transport tells when it is used.
    const auto mixerBackend = std::make_shared<platform::audio::PulseMixerBackend>();
    EditorPreferences preferences(settings, engine, messages, editor::PlayerErrorToMessageId);
    if (!platform::audio::soundServerReachable(*mixerBackend)) {
        qCWarning(lcCommon) << "no sound server answers: recording and playback cannot start";
        interaction.holdTexts({messages.messageText(192), messages.messageText(194)});
    }
    preferences.load();
    interaction.holdTexts({});
    const auto tempFolder = [&preferences] { return preferences.GetTempPath(); };
    EngineEditLibrary<platform::audio::AudioEngine> editLibrary(engine);
    platform::audio::MixerLibrary mixer(mixerBackend);
    for (const DeviceDirection direction : {DeviceDirection::Input, DeviceDirection::Output})
        if (const int code = selectMixerDevice(mixer, direction, mixerDeviceIndex(preferences, direction)))
            qCWarning(lcCommon) << "the mixer has no device to work on:" << code;
    controls::TProgressBarForm progress(controls::ControlVariant::Editor);
    JobRunner runner(progress);
    platform::DesktopUrlOpener urlOpener;
    const auto makeDecoder = [&](QWidget* window) -> std::unique_ptr<SourceDecoder> {
        SourceImportServices services;
        services.tempFolder = tempFolder;
        return std::make_unique<SourceImport>(messages, urlOpener, std::move(services), window);
    };
    platform::HelpOpener help(urlOpener, interaction, messages.caption());
    // One recording-format dialog for the run, owned by the window: it offers what was chosen last.
    // The level test and the recording use that format; until a choice, the dialog's own.
    QPointer<TRecSettingsForm> recSettings;
    WaveFormatEx recordingFormat = TRecSettingsForm().format();
    const auto chooseFormat = [&](QWidget* parent) -> std::optional<WaveFormatEx> {
        if (!recSettings)
            recSettings = new TRecSettingsForm(acceptEveryRecordFormat, &help, parent);
        if (recSettings->exec() != QDialog::Accepted)
            return std::nullopt;
        recordingFormat = recSettings->format();
        return recordingFormat;
    };
    EditorWindowServices services{messages, settings, runner, editLibrary, makeDecoder, tempFolder, chooseFormat,
                                  &messaging, CopyScratchFileWithProgress, &help};
    services.engine = &engine;
    services.mixer = &mixer;
    services.urls = &urlOpener;
    services.recordingFormat = [&recordingFormat] { return recordingFormat; };
    services.alwaysTestLevels = [&preferences] { return preferences.GetAlwaysTestLevels(); };
    services.preferences = &preferences;
    services.recordingDeviceChanged = [&recSettings] {
        if (recSettings)
            recSettings->refreshLists();
    };
    // "Song Info Dialog", the preference the dialog's own box changes too: kept at once, and in the
    // preferences so that their window shows it and its OK does not write back an older choice.
    services.songInfoPreference.get = [&preferences] { return preferences.GetShowSongInfoDialog(); };
    services.songInfoPreference.set = [&settings, &messages, &preferences](bool show) {
        preferences.SetShowSongInfoDialog(show);
        SettingsAccess access(settings, QString::fromLatin1(kEditorSettingsKey), {185, 186, 187});
        if (const int code = access.writeBool({}, PreferenceValue::SongInfoDialog, show))
            messages.ShowErrorMessage(code);
    };
    TMainForm window(services);
    mainWindow = &window;
    progress.setMainWindow(&window);
    window.setStartCommandLine(start.commandLine);
    window.show();
    showStartNote(window, platform::removedLeftoversLine(leftAtStart));
    return app.exec();
}
