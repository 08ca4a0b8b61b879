#pragma once
// TMainForm, the editor's main window: the menus, the transport and zoom buttons, the document
// buttons, the waveform area, the three position fields and the status bar.
//
// Each concern of the window is an object of its own that the window makes and wires: the views of
// the documents with their peaks and working copies (DocumentViewsHost, which answers the workspace
// and the edits), the transport with its level meters (TransportControls, LevelMeters), the
// recording and the level test (RecordingControls), saving, reverting and closing documents
// (SaveCommands), the commands that ask for their parameters first (EditDialogs), the mixer's
// sliders (MixerControls), the effects' menus and quick buttons (EffectControls), the preferences
// (PreferencesCommand), the recent files at the end of the File menu (RecentFilesMenu) and the Help
// and Internet menus (editor::HelpMenus). The rules live
// in the rooms' core classes: opening and making documents (Workspace), the control states
// (ControlStates), the edit commands with undo and redo (EditCommands), the view (ViewFields), the
// command line and its hand-over (CommandLineProcessor) and the close-down (CloseDown). The window
// implements the parts' narrow host interfaces by handing each call to the part it concerns, and
// copies the control panel onto the widgets of the same objectName. Commands whose work is not
// built yet say so when chosen.

#include "editor/dialogs/EditDialogs.h"
#include "editor/documents/Workspace.h"
#include "editor/effects/EffectControls.h"
#include "editor/export/ExportCommands.h"
#include "editor/edits/EditCommands.h"
#include "editor/preferences/PreferencesCommand.h"
#include "editor/recording/RecordingControls.h"
#include "editor/save/CloseDown.h"
#include "editor/save/PodcastCommands.h"
#include "editor/save/SaveCommands.h"
#include "editor/start/CommandLineProcessor.h"
#include "editor/transport/TransportControls.h"
#include "editor/window/ControlStates.h"
#include "editor/window/DocumentViewsHost.h"
#include "editor/window/DroppedFiles.h"
#include "editor/window/OpenCommands.h"
#include "editor/window/PositionFields.h"
#include "editor/window/ViewFields.h"

#include "common/CopyJob.h"
#include "controls/ColorScheme.h"
#include "platform/base/ProgramFolder.h"
#include "platform/messaging/Messaging.h"
#include "platform/wave/WaveFormat.h"

#include <QMainWindow>
#include <QStandardPaths>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class EditorPreferences;
class JobRunner;
class LevelMeters;
class MixerControls;
class QBoxLayout;
class QLabel;
class RecentFilesMenu;

namespace editor {
class WebLinks;
}

namespace controls {
class TQzv32WaveDisplay;
}

namespace platform {
class HelpOpener;
class Messages;
class SettingsStore;
class UrlOpener;
namespace audio {
class AudioEngine;
class MixerLibrary;
}
} // namespace platform

// Starts the program with QProcess::startDetached in the user's home folder.
bool startDetachedProgram(const QString& program, const QStringList& arguments);

// What the window works with; each outlives it.
struct EditorWindowServices {
    const platform::Messages& messages;
    platform::SettingsStore& settings;   // the editor's settings (the position form)
    JobRunner& runner;                   // edits and peak builds under the progress window
    EditLibrary& editLibrary;            // the audio engine's edit processes
    // Makes the decoder of MP3 and WMA sources, whose windows show over the window given.
    std::function<std::unique_ptr<SourceDecoder>(QWidget* window)> makeDecoder;
    std::function<QString()> tempFolder; // the preferences' temporary folder
    // The recording-format dialog of File > New: the chosen format, none on Cancel.
    std::function<std::optional<WaveFormatEx>(QWidget* parent)> chooseFormat;
    // Where the window answers a second start; null: it answers nobody.
    platform::Messaging* messaging = nullptr;
    // What copies an opened WAV into its working file, on a worker thread.
    CopyFunction copy = CopyScratchFileWithProgress;
    // The dialogs' Help buttons open the help through it; null: they are disabled.
    platform::HelpOpener* help = nullptr;
    // Where the first save dialog opens: the user's music folder.
    std::function<QString()> musicFolder = [] {
        return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    };
    // Plays and records the documents; null: the transport does nothing.
    platform::audio::AudioEngine* engine = nullptr;
    // The format the user chose last in the recording-format dialog, which the level test uses;
    // null: the dialog's defaults.
    std::function<WaveFormatEx()> recordingFormat = {};
    // The preference "Always Test Levels"; null: off.
    std::function<bool()> alwaysTestLevels = {};
    // The sound card's mixer with the devices chosen; null: the mixer sliders do nothing.
    platform::audio::MixerLibrary* mixer = nullptr;
    // Starts another program detached from the editor (the recorder, for the podcast commands).
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram = startDetachedProgram;
    // Where the effect modules are loaded from at start.
    QString effectFolder = platform::programFolder();
    // Opens the maker's web pages and the download pages the export windows offer; null: the web
    // links are disabled and the download pages open nothing.
    platform::UrlOpener* urls = nullptr;
    // The preferences, loaded; null: File > Preferences... and the Rec Device button do nothing.
    EditorPreferences* preferences = nullptr;
    // The recording device changed: the recording-format dialog makes its lists for it.
    std::function<void()> recordingDeviceChanged = [] { };
    // The preference "Song Info Dialog"; null: the dialog shows before Save As and its box is kept
    // for the run only.
    SongInfoPreference songInfoPreference = {};
    // Whether this system decodes WMA, and the WMA encoder library (tests replace them).
    std::function<bool()> wmaDecoderAvailable = {};
    WmaLibraryLoader wmaLoader = platform::codecs::loadWmaEncoderLibrary;
};

class TMainForm : public QMainWindow,
                  private ViewHost,
                  private CommandLineHost,
                  private CloseDownHost,
                  private platform::WindowHandler,
                  private DocumentViewsWindow,
                  private TransportHost,
                  private RecordingHost,
                  private SaveCommandsHost,
                  private EffectCommandsHost,
                  private ExportCommandsHost,
                  private PreferencesHost {
    Q_OBJECT

public:
    explicit TMainForm(const EditorWindowServices& services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The program's own command line, opened on the first show.
    void setStartCommandLine(const EditorCommandLine& line) { m_startCommandLine = line; }

    const Workspace& workspace() const { return m_workspace; }
    const ControlPanel& controlPanel() const { return m_panel; }
    // The display of the current document; null without one.
    controls::TQzv32WaveDisplay* currentDisplay() const { return m_documentViews.currentDisplay(); }
    bool busy() const override { return m_busy > 0; }
    TransportState transportState() const { return m_transport->state(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Files dragged from the file manager (DroppedFiles).
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Maximising and restoring the window set View > Full Screen and Minimum Size as those items do.
    void changeEvent(QEvent* event) override;

private:
    // Whether the window may close: not while it is busy (message 434 says so).
    bool FormCloseQuery();
    // A modal window of the program (a dialog, the progress window, a message) came up or went.
    // When the last one that came up while the program had the keyboard has gone, this window takes
    // the keyboard back. Left to the window system, no window of the program may be active after a
    // run of modal windows (the progress window is not this one's child), and the menus' keys, which
    // act in the active window only, go unheard until the user clicks.
    void modalWindowShownOrHidden(const QWidget& window, bool shown);

    void createMenus();
    void createButtons(QWidget* parent);
    void createTransportControls(QWidget* parent);
    void createStatusBar();
    QAction* menuItem(QMenu* menu, const char* name, const QString& text);
    // A submenu whose item carries the name (and the control of that name).
    QMenu* submenu(QMenu* menu, const char* name, const QString& text);
    QAction* registerItem(QAction* action, const char* name);
    // View > Minutes / Seconds (false) or Sample Number (true), kept in the settings.
    void setPositionForm(bool samples);
    void name(Control control, QObject* object);
    QWidget* controlWidget(Control control) const;
    void applyPanel();
    void layOutDocumentButtons();
    // Gives the documents' views and the meters the colours of the scheme.
    void applyColorScheme();
    void setColors();

    // The menu and button commands.
    void fileClose();
    void openRecentFile(const QString& path);
    // A file just opened: Paste is offered while the clipboard holds audio (closing the document
    // before switched it off).
    void offerPaste();
    void documentButtonClicked(int32_t id);
    using EditRun = std::function<int(TDocumentRecord&)>;
    void runEdit(const EditRun& run);
    // The quick effect buttons between the scroll buttons, and the effects' menu items.
    void createEffectControls(QWidget* parent, QBoxLayout& row);
    // One step of the held scroll button.
    void scrollHeld();

    // ViewHost
    void setRuler(const RulerView& ruler) override { m_documentViews.setRuler(ruler); }
    uint32_t overviewZoomLevel() override { return m_documentViews.overviewZoomLevel(); }
    int overviewWidth() const override { return m_documentViews.overviewWidth(); }
    void setOverviewFrame(const OverviewFrame& frame) override { m_documentViews.setOverviewFrame(frame); }
    void setFieldText(PositionField field, const QString& text) override { m_positionFields->setText(field, text); }
    void setFieldMasks(const QString& inputMask, const QString& emptyText) override
    {
        m_positionFields->setMasks(inputMask, emptyText);
    }
    void setStatusPanel(int panel, const QString& text) override;
    void setControlState(ControlState state) override { applyControlState(state); }
    void setSelectItems(bool selectAllEnabled, bool selectNoneEnabled) override;

    // CommandLineHost
    void setBusy(bool busy) override;
    bool mainWindowVisible() const override { return isVisible(); }
    void raiseMainWindow() override;
    bool recording() const override { return m_transport->state() == TransportState::Recording; }
    void stopPlayback() override { m_transport->stopPlayback(); }
    void enterTrackMode(TrackRole role) override;
    int importWma(const QString& path) override { return m_export->importWma(path); }
    void openAsUnsaved(const QString& path) override
    {
        m_open.report(m_workspace.openWaveAsUnsaved(path));
        showCurrentDocument();
    }
    int openFile(const QString& path, TrackRole role) override { return m_open.openFile(path, role); }
    void offerMp3Component() override { m_open.offerMp3Component(); }
    void offerWmaComponent() override { m_export->offerWmaCodec(); }

    // CloseDownHost
    void stopRecording() override { m_recording->stopRecording(); }
    void stopLevelTest() override { m_recording->stopLevelTest(); }
    int documentCount() const override { return m_workspace.documents().count(); }
    int closeDocumentAt(int index) override { return m_files.closeDocumentAt(index); }
    void showMainWindow() override { show(); }
    // The scheme shows its own failure.
    int saveSettings() override
    {
        m_colorScheme.SaveColorScheme();
        return 0;
    }
    void showError(int id) override;
    void releaseDevices() override;

    // WindowHandler: a second start hands its command line over.
    QString windowCaption() const override { return windowTitle(); }
    bool windowVisible() const override { return isVisible(); }
    bool windowEnabled() const override { return isEnabled(); }
    void windowMessage(uint32_t, intptr_t, intptr_t) override { }
    bool windowCopyData(uint64_t dwData, const QByteArray& data) override;

    // DocumentViewsWindow
    void trackRefused(TrackRole role) override { m_files.trackRefused(role); }
    void addRecentFile(const QString& path) override;
    controls::TQzv32RectBtnEx* createDocumentButton(const TDocumentRecord& document) override;
    void showDocumentState(const TDocumentRecord& document) override;
    void controlsChanged(const TDocumentRecord& document) override;

    // TransportHost
    TDocumentRecord* currentDocument() const override { return m_workspace.documents().current(); }
    ViewDisplay* currentView() const override { return m_documentViews.currentView(); }
    QString playableFile(TDocumentRecord& document) override { return m_documentViews.playableFile(document); }
    void applyControlState(ControlState state) override;
    void setButtonDown(Control control, bool down) override;
    void startStopRecording() override { m_recording->startStop(); }
    void testLevelsWhenAlwaysWanted() override { m_recording->testLevelsWhenAlwaysWanted(); }
    void showRecordingProgress() override { m_recording->showProgress(); }
    void leaveFieldEditMode() override { m_positionFields->leaveEditMode(); }

    // RecordingHost
    std::optional<WaveFormatEx> chooseRecordingFormat() override { return m_services.chooseFormat(this); }
    std::optional<int> newDocument() override { return m_open.newDocument(); }
    void showNoSampleText(const TDocumentRecord& document, const QString& text) override
    {
        m_documentViews.showNoSampleText(document, text);
    }
    void showRecordingLabel(const std::optional<QString>& text) override;
    void updateDocumentControls() override;
    void showCaption(const TDocumentRecord* document) override;

    // SaveCommandsHost
    bool playingOrPaused() const override { return m_transport->playingOrPaused(); }
    void showCurrentDocument() override;
    void reportWorkspace(const WorkspaceResult& result) override { m_open.report(result); }
    void documentRenamed(const TDocumentRecord& document) override;

    // EffectCommandsHost
    bool transportBusy() const override;
    QWidget* dialogOwner() const override { return const_cast<TMainForm*>(this); }
    void panelChanged() override { applyPanel(); }
    // ExportCommandsHost
    bool readyForEditing(TDocumentRecord& document) override { return m_documentViews.readyForEditing(document); }

    // PreferencesHost
    bool showPreferences(bool devicesPage) override;
    bool levelTestRunning() const override { return m_transport->state() == TransportState::LevelTest; }
    void startLevelTest() override { m_recording->startLevelTest(); }
    void recordingDeviceChanged(bool selected) override;
    void playbackDeviceChanged() override;

    EditorWindowServices m_services;
    controls::ColorScheme m_colorScheme;
    std::unique_ptr<SourceDecoder> m_decoder;
    ControlPanel m_panel;
    ViewFields m_view;
    DocumentViewsHost m_documentViews;
    Workspace m_workspace;
    EditCommands m_edit;
    CommandLineProcessor m_commandLine;
    SaveCommands m_files;
    OpenCommands m_open;
    EditDialogs m_editDialogs;
    DroppedFiles m_drops;
    PodcastCommands m_podcast;
    std::unique_ptr<ExportCommands> m_export;
    // Made with their widgets.
    std::unique_ptr<PositionFields> m_positionFields;
    std::unique_ptr<LevelMeters> m_levelMeters;
    std::unique_ptr<TransportControls> m_transport;
    std::unique_ptr<RecordingControls> m_recording;
    std::unique_ptr<MixerControls> m_mixer;
    std::unique_ptr<EffectControls> m_effects;
    QMenu* m_effectsMenu = nullptr;
    std::unique_ptr<platform::WindowRegistration> m_registration;
    std::unique_ptr<editor::WebLinks> m_webLinks;
    std::unique_ptr<PreferencesCommand> m_preferences;
    RecentFilesMenu* m_recentFiles = nullptr;
    std::optional<EditorCommandLine> m_startCommandLine;
    bool m_shownOnce = false;
    // A modal window took the keyboard from this program; see modalWindowShownOrHidden.
    bool m_keyboardLent = false;
    int m_busy = 0;
    // A track of the recorder keeps its format: the format change is hidden once one is expected.
    bool m_changeFormatHidden = false;
    QAction* m_changeFormatSeparator = nullptr;
    QAction* m_minSecItem = nullptr;
    // Change Song Information, as menu item and button: on while a document is open and no
    // recording runs.
    QList<QObject*> m_songInfoControls;
    QAction* m_samplesItem = nullptr;
    std::array<QList<QObject*>, kControlCount> m_controls{};

    std::array<QWidget*, 2> m_scrollButtons{}; // left, right
    QTimer m_scrollRepeat;
    bool m_scrollingRight = false;
    QWidget* m_buttonPanel = nullptr;
    std::array<QLabel*, kEditorStatusPanelCount> m_statusPanels{};
    QLabel* m_recordingLabel = nullptr;
};
