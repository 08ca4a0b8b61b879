/*
 * Rigs that build the editor's and recorder's windows and services for benchmarks, with in-memory
 * settings, scripted answers to dialogs and a virtual audio backend in place of a device. Each rig
 * keeps its parts in a heap Parts struct. Members are declared so that each is built after the
 * ones it takes, and the struct's address stays fixed for the lambdas that capture it.
 * RecordingWindowRig builds a live overdubbing window from these parts, and import() drives its
 * open buttons through the scripted file dialog.
 */
#include "bench/BenchWindows.h"

#include "bench/BenchSupport.h"
#include "common/EditorMessages.h"
#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "controls/ProgressBar.h"
#include "controls/WaveDisplayFile.h"
#include "editor/documents/SourceImport.h"
#include "editor/edits/EditCommands.h"
#include "editor/window/MainForm.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/EditProcesses.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "recorder/window/LiveOverdubbing.h"

#include <QCoreApplication>

#include <atomic>

namespace bench {

int AnsweringInteraction::messageBox(const QString& text, const QString&, unsigned)
{
    // Every message text is kept for the benchmark to inspect, and every box gets the same answer,
    // the one given at construction.
    boxes << text;
    return m_answer;
}

platform::FileDialogResult AnsweringInteraction::openFile(const platform::FileDialogRequest&)
{
    platform::FileDialogResult result;
    // With no file set the dialog counts as cancelled. A set file stays set, so each later dialog
    // accepts the same file.
    if (nextFile.isEmpty())
        return result;
    result.accepted = true;
    result.files = {nextFile};
    return result;
}

struct EditorServicesRig::Parts {
    explicit Parts(int answer)
        : ui(answer)
    {
    }

    AnsweringInteraction ui;
    // Declared after ui because it is made from it; the runner below likewise comes after the
    // progress form it takes.
    const platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore settings;
    controls::TProgressBarForm progress{controls::ControlVariant::Editor};
    JobRunner runner{progress};
};

EditorServicesRig::EditorServicesRig(int answer)
    : m_parts(std::make_unique<Parts>(answer))
{
}

EditorServicesRig::~EditorServicesRig() = default;

AnsweringInteraction& EditorServicesRig::ui()
{
    return m_parts->ui;
}

const platform::Messages& EditorServicesRig::messages() const
{
    return m_parts->messages;
}

platform::SettingsStore& EditorServicesRig::settings()
{
    return m_parts->settings;
}

controls::TProgressBarForm& EditorServicesRig::progress()
{
    return m_parts->progress;
}

JobRunner& EditorServicesRig::runner()
{
    return m_parts->runner;
}

struct EditorWindowRig::Parts {
    Parts(EditorServicesRig& rig, const std::function<QString()>& tempFolder)
        : engine([] { return false; }, tempFolder)
        , services{rig.messages(),
                   rig.settings(),
                   rig.runner(),
                   editLibrary,
                   [&rig, this, tempFolder](QWidget* window) -> std::unique_ptr<SourceDecoder> {
                       SourceImportServices decoder;
                       decoder.tempFolder = tempFolder;
                       return std::make_unique<SourceImport>(rig.messages(), urlOpener, std::move(decoder), window);
                   },
                   tempFolder,
                   [](QWidget*) { return std::optional<WaveFormatEx>(); }}
    {
    }

    platform::audio::EditProcesses engine;
    EngineEditLibrary<platform::audio::EditProcesses> editLibrary{engine};
    platform::DesktopUrlOpener urlOpener;
    // Declared last, because it takes references to editLibrary and urlOpener, which must already
    // be built.
    const EditorWindowServices services;
};

EditorWindowRig::EditorWindowRig(const QString& tempFolder)
    : m_tempFolder(tempFolder)
    , m_parts(std::make_unique<Parts>(*this, [this] { return m_tempFolder; }))
{
}

EditorWindowRig::~EditorWindowRig() = default;

const EditorWindowServices& EditorWindowRig::services() const
{
    return m_parts->services;
}

struct RecordingWindowRig::Parts {
    Parts(const QString& tempFolder, int answer)
        : temp(tempFolder)
        , ui(answer)
    {
    }

    QString temp;
    AnsweringInteraction ui;
    const platform::Messages messages = makeRecorderMessages(ui);
    platform::MemorySettingsStore store;
    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    platform::audio::MusicTrackLibrary music{engine};
    controls::TProgressBarForm progress{controls::ControlVariant::Recorder};
    JobRunner runner{progress};
    std::unique_ptr<recorder::TLiveOvedubbingForm> window;
};

RecordingWindowRig::RecordingWindowRig(const QString& tempFolder, int answer, const Prepare& prepare)
    : m_parts(std::make_unique<Parts>(tempFolder, answer))
{
    Parts& parts = *m_parts;
    // The period is set before prepare runs, so prepare sees it and can change it before the
    // window exists.
    parts.backend.setPeriod(1024);
    recorder::RecordingWindowServices services{.settings = parts.store,
                                               .messages = parts.messages,
                                               .engine = parts.engine,
                                               .musicLibrary = parts.music,
                                               .runner = parts.runner,
                                               .tempFolder = [&parts] { return parts.temp; },
                                               .saveWindows = {}};
    if (prepare)
        prepare(parts.backend, services);
    parts.window = std::make_unique<recorder::TLiveOvedubbingForm>(services);
    parts.progress.setMainWindow(parts.window.get());
    parts.window->show();
    // Lets the freshly shown window handle its pending events before the benchmark starts driving
    // it.
    QCoreApplication::processEvents();
}

RecordingWindowRig::~RecordingWindowRig() = default;

recorder::TLiveOvedubbingForm& RecordingWindowRig::window() const
{
    return *m_parts->window;
}

platform::audio::VirtualBackend& RecordingWindowRig::backend()
{
    return m_parts->backend;
}

QWidget& RecordingWindowRig::progressWindow()
{
    return m_parts->progress;
}

const QStringList& RecordingWindowRig::boxes() const
{
    return m_parts->ui.boxes;
}

bool RecordingWindowRig::import(recorder::TrackSide side, const QString& file)
{
    // The open click's file dialog reaches AnsweringInteraction::openFile, which returns this
    // file.
    m_parts->ui.nextFile = file;
    recorder::TrackRoads& roads = m_parts->window->trackRoads();
    side == recorder::TrackSide::Voice ? roads.OpenVoiceTrackClick() : roads.OpenMusicTrackClick();
    // True only when that side holds a track after the click; a rejected file or a failed open
    // gives false.
    return roads.track(side).has_value();
}

double peakBuildSeconds(const QString& path)
{
    controls::WaveDisplayFile display;
    std::atomic<int32_t> progress{0};
    // Both opening the file and building the peaks are timed; -1 when either returns non-zero.
    return timed([&] { return display.OpenWaveFile(path) == 0 && display.BuildPeaks(progress) == 0; });
}

} // namespace bench
