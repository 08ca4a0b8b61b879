#pragma once
// What the benchmarks that drive a window need besides BenchSupport.h: an interaction that
// answers at once, no web browser, the editor's windows' services and the recording window with
// the services the programs give them, and our peak build of a WAV alone, timed. The programs'
// windows are only declared here: the editor's and the recorder's headers name some of the same
// things and cannot both be seen by one benchmark.
#include "platform/ui/Interaction.h"
#include "platform/ui/UrlOpener.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class JobRunner;
class QWidget;
struct EditorWindowServices;

namespace controls {
class TProgressBarForm;
}

namespace platform {
class Messages;
class SettingsStore;
namespace audio {
class VirtualBackend;
}
} // namespace platform

namespace recorder {
class TLiveOvedubbingForm;
enum class TrackSide;
struct RecordingWindowServices;
} // namespace recorder

namespace bench {

// Answers every message box with one answer and keeps its text, and the open dialog with nextFile
// (cancelled while it is empty); the other dialogs are cancelled.
class AnsweringInteraction : public platform::Interaction {
public:
    explicit AnsweringInteraction(int answer = platform::IDCANCEL)
        : m_answer(answer)
    {
    }

    QString nextFile;
    QStringList boxes;

    int messageBox(const QString& text, const QString& caption, unsigned flags) override;
    platform::FileDialogResult openFile(const platform::FileDialogRequest& request) override;
    platform::FileDialogResult saveFile(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }

private:
    int m_answer;
};

// A web browser that opens nothing.
class NoUrls : public platform::UrlOpener {
public:
    bool openUrl(const QUrl&) override { return false; }
};

// What the editor's windows are given: the editor's message boxes, answered at once with `answer`
// by ui(), settings in memory, and the progress window with its job runner.
class EditorServicesRig {
public:
    explicit EditorServicesRig(int answer = platform::IDCANCEL);
    virtual ~EditorServicesRig();
    EditorServicesRig(const EditorServicesRig&) = delete;
    EditorServicesRig& operator=(const EditorServicesRig&) = delete;

    AnsweringInteraction& ui();
    const platform::Messages& messages() const;
    platform::SettingsStore& settings();
    controls::TProgressBarForm& progress();
    JobRunner& runner();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The editor's main window's services as the program gives them: those above, and the real edit
// engine and decoder working in the temporary folder. A window made on services() shows the
// progress window over itself once given to progress().setMainWindow.
class EditorWindowRig : public EditorServicesRig {
public:
    explicit EditorWindowRig(const QString& tempFolder);
    ~EditorWindowRig() override;

    const QString& tempFolder() const { return m_tempFolder; }
    // Moves the temporary folder; windows made before follow it.
    void setTempFolder(const QString& folder) { m_tempFolder = folder; }
    const EditorWindowServices& services() const;

private:
    struct Parts;
    QString m_tempFolder;
    std::unique_ptr<Parts> m_parts;
};

// The recording window on the virtual sound backend (periods of 1024 frames) with the services the
// program gives it, shown, its progress window set over it; every question is answered with
// `answer` and kept. prepare (optional) sets the backend and the services before the window is made.
class RecordingWindowRig {
public:
    using Prepare =
        std::function<void(platform::audio::VirtualBackend& backend, recorder::RecordingWindowServices& services)>;
    RecordingWindowRig(const QString& tempFolder, int answer, const Prepare& prepare = {});
    ~RecordingWindowRig();
    RecordingWindowRig(const RecordingWindowRig&) = delete;
    RecordingWindowRig& operator=(const RecordingWindowRig&) = delete;

    recorder::TLiveOvedubbingForm& window() const;
    platform::audio::VirtualBackend& backend();
    QWidget& progressWindow();
    // What the window's message boxes said.
    const QStringList& boxes() const;
    // Through Import Voice (Music) Track, as a user does it.
    bool import(recorder::TrackSide side, const QString& file);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Our peak build alone of a WAV, in seconds; -1 when it failed.
double peakBuildSeconds(const QString& path);

} // namespace bench
