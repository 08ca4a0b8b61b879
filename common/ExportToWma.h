#pragma once
// TWMAExportForm: exports a PCM WAV as a WMA file with an encoder and output format of the WMA
// library that the user picks. The library converts on a worker thread while a timer shows its
// progress; the WMA appears under its name only when complete, and the window never closes while
// the worker is still inside the library. Both programs show it, the editor also once per document
// of a batch; where their rules differ (caption, settings, texts, the name typed, what ends the
// window) the program it is made for decides.
#include "platform/codecs/Ostrefa.h"

#include "platform/wave/WaveFormat.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace platform {
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

// The window's load result when there is no WMA library.
inline constexpr int kWmaLibraryMissing = 487;

using WmaLibraryLoader = std::function<std::unique_ptr<platform::codecs::WmaEncoderLibrary>()>;

// Which program's rules the window follows.
enum class WmaExportProgram {
    // "Export to WMA", 500 ms; a name must end in ".wma"; a failure closes the window; the last
    // encoder is selected.
    Recorder,
    // "Export Sound to WMA", 100 ms; a name gets ".wma" added and an existing file is asked about;
    // a failure leaves the window open for another try; a cancel says that it was aborted; the last
    // encoder is selected once the stored encoder index can be read, else the first.
    Editor,
    // As the editor's, for one document of a batch: a name must end in ".wma"; a failure closes the
    // window; a source that cannot be prepared shows no window and no box (the batch lists it);
    // with auto-start the export starts at once and finishes without a success box.
    EditorBatch,
};

class TWMAExportForm : public QDialog {
    Q_OBJECT

public:
    TWMAExportForm(const platform::Messages& messages, platform::SettingsStore& settings, platform::UrlOpener& urls,
                   const WmaLibraryLoader& loader = platform::codecs::loadWmaEncoderLibrary, QWidget* parent = nullptr,
                   WmaExportProgram program = WmaExportProgram::Recorder);
    // Stops an export still running and waits for its worker.
    ~TWMAExportForm() override;

    // Exports source to a WMA file, proposing target: 0 when the export finished or the user
    // cancelled (cancelled tells which), otherwise the id of the failure's message, already shown
    // (487 for a missing library, after the question offering it; in a batch, a failure before the
    // window shows is only logged).
    int ExportFile(const QString& source, const QString& target, bool& cancelled);

    void SetExportFileName(const QString& fileName);
    // When the caller names the file, the export writes exactly that target: the name cannot be
    // edited nor browsed for.
    void SetTargetFixed(bool fixed);
    void SelectEncoderByName(const QString& name);
    void SelectFormatByName(const QString& name);
    // The export starts as soon as the window shows, with the choices in its lists.
    void SetAutoStart(bool autoStart) { m_autoStart = autoStart; }
    // Called once the lists are filled for an export, before the window shows (a caller selects by
    // name there).
    void SetListsFilled(std::function<void()> filled) { m_listsFilled = std::move(filled); }
    // Called when an export starts (the batch then starts the later ones by themselves).
    void SetExportStarted(std::function<void()> started) { m_exportStarted = std::move(started); }

    QLineEdit* exportFileNameEdit = nullptr;
    QPushButton* BrowseButton = nullptr;
    QComboBox* encoderCombo = nullptr;
    QComboBox* outputFormatCombo = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* conversionTimer = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

public slots:
    // Escape and the title bar: a close attempt.
    void reject() override;

private:
    // A source whose format cannot be read or an encoder list that cannot be filled: told, or
    // only logged in a batch.
    void tellUnprepared(int id);
    int fillEncoders();
    int fillFormats();
    void setControlsEnabled(bool enabled);
    void exportClicked();
    void cancelClicked();
    void browseClicked();
    void timerTick();
    // Stores the format choice, then closes unless an export runs.
    void closeAttempt();
    bool running() const { return m_thread.joinable(); }
    bool editorRules() const { return m_program != WmaExportProgram::Recorder; }
    // The name typed, made ready for an export by the program's rules; empty when it is refused or
    // the user chose to pick another (told or asked here).
    QString acceptedTarget();
    void startExport(const QString& target);
    int messageOf(int code) const;
    QString settingsKey() const;

    const platform::Messages& m_messages;
    platform::SettingsStore& m_settings;
    platform::UrlOpener& m_urls;
    std::unique_ptr<platform::codecs::WmaEncoderLibrary> m_library;
    int m_loadResult = 0;
    QString m_source;
    QString m_target;
    WaveFormatEx m_format;
    uint32_t m_rememberedRate = 0;
    bool m_cancelled = false;
    bool m_targetFixed = false;
    WmaExportProgram m_program;
    bool m_autoStart = false;
    std::function<void()> m_exportStarted;
    std::function<void()> m_listsFilled;
    int m_failure = 0;
    std::atomic<int32_t> m_progress{0};
    std::atomic<int32_t> m_state{0};
    std::atomic<int32_t> m_cancel{0};
    std::atomic<int32_t> m_error{0};
    std::thread m_thread;
};
