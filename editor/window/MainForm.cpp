/*
 * Builds and runs the editor's main window: menus, transport and zoom buttons, waveform area,
 * position fields, level meters, mixer and status bar, together with the helpers that carry out
 * file, edit, effect, export, recording and podcast commands. Every menu item and button that
 * carries a command is registered under a Control. The shared panel m_panel decides what is
 * enabled and visible, and applyPanel copies its state onto the widgets after each change.
 * Commands are refused while the busy flag is set, and clearing that flag is reported to the
 * command-line handler. Posted messages are routed to the document copies, transport, recording
 * and mixer, and the destructor removes the documents' working files.
 */
#include "editor/window/MainForm.h"

#include "editor/help/EditorArt.h"
#include "editor/help/HelpMenus.h"
#include "editor/help/WebLinks.h"
#include "editor/mixer/MixerControls.h"
#include "editor/preferences/PreferencesForm.h"
#include "editor/start/InstanceStart.h"
#include "editor/window/LevelMeters.h"
#include "editor/window/MainFormRules.h"
#include "editor/window/RecentFilesMenu.h"

#include "common/DroppedEncoder.h"
#include "common/Log.h"
#include "controls/Color.h"
#include "controls/CoolButton.h"
#include "controls/RectBtnEx.h"
#include "controls/Waveform.h"
#include "platform/base/PostedMessage.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

using namespace controls;

namespace {

// The window opens at this size and cannot be shrunk below it; the Minimum Size item returns to
// it.
constexpr QSize kDesignedSize(900, 560);
constexpr int kButtonPanelHeight = 24;

// The format the user chose last in the recording-format dialog; the dialog's defaults before.
WaveFormatEx recordingFormatOf(const EditorWindowServices& services)
{
    // Read anew on every call, so the recording controls, which receive this as a function, see a
    // format chosen later.
    return services.recordingFormat ? services.recordingFormat() : makePcmFormat(44100, 16, 2);
}

// The controls this program does not offer: they exist under their names but stay hidden.
bool notOffered(Control control)
{
    // Checked both when the constructor hides these controls and in applyPanel, which would
    // otherwise show them again whenever the panel marks them visible.
    return control == Control::CloseAll || control == Control::AppRecord;
}

// A control is a menu item or a widget, switched alike.
void setEnabledOf(QObject* object, bool on)
{
    // Objects that are neither actions nor widgets are left as they are.
    if (auto* action = qobject_cast<QAction*>(object))
        action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setEnabled(on);
}

void setVisibleOf(QObject* object, bool on)
{
    if (auto* action = qobject_cast<QAction*>(object))
        action->setVisible(on);
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setVisible(on);
}

// Opens nothing: a window made without a way to the browser.
class NoUrls : public platform::UrlOpener {
public:
    bool openUrl(const QUrl&) override { return false; }
};
// A static object, so the reference handed to the export commands stays valid for as long as any
// window lives.
NoUrls g_noUrls;

} // namespace

// The helpers get lambdas rather than pointers. m_export, m_transport, m_recording and m_webLinks
// are made later, in the body, so each lambda looks its target up when a command runs, not now.
TMainForm::TMainForm(const EditorWindowServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
    , m_colorScheme(SchemeProgram::Editor, services.settings, services.messages)
    , m_decoder(services.makeDecoder(this))
    , m_view(*this, PositionFields::storedSampleForm(services.settings), recordingFormatOf(services))
    , m_documentViews(*this, *this, m_workspace, m_view, m_colorScheme,
                      {services.messages, services.runner, services.tempFolder, services.copy, this})
    , m_workspace(m_documentViews, *m_decoder, services.tempFolder)
    , m_edit(m_documentViews, services.editLibrary, services.runner, services.messages, m_panel,
             readWaveFileInformation)
    , m_commandLine(*this)
    , m_files(*this, m_documentViews, m_workspace,
              {services.messages, services.settings, services.runner, services.musicFolder, services.messaging,
               [this](const Mp3ExportRequest& request, int32_t* rate) { return m_export->exportMp3(request, rate); },
               [this](TDocumentRecord& document) { return m_export->exportDocumentToWma(document); },
               [this](TDocumentRecord& document) { m_export->songInfoBeforeSaveAs(document); }})
    , m_open(m_workspace, m_view, m_panel, services.messages,
             {[this] { return busy(); }, [this](bool on) { setBusy(on); }, [this] { return chooseRecordingFormat(); },
              [this] { showCurrentDocument(); }, [this] { offerPaste(); },
              [this](const QString& path) {
                  // With no URL service there are no web links, and the request is dropped.
                  if (m_webLinks)
                      m_webLinks->open(path);
              }})
    , m_editDialogs(*this, m_edit, m_view,
                    {services.settings, services.messages, services.runner, services.help,
                     [this](const EditRun& run) { runEdit(run); }, [this] { m_open.fileNew(); },
                     [this] { return busy(); },
                     [this] { return m_workspace.documents().current(); },
                     [this] { return m_documentViews.currentView(); }})
    , m_drops(services.messages,
              {[this] { return recording(); }, [this](bool on) { setBusy(on); }, [this] { stopPlayback(); },
               [this](const QString& path) {
                   // An MP3 that cannot be converted leads to the offer of the MP3 component
                   // rather than simply failing.
                   if (m_open.openFile(path, TrackRole::Normal) == kMp3NotConvertible)
                       m_open.offerMp3Component();
               },
               [] { return encoderInstallFolder(); }})
    , m_podcast(services.messages, {[this] { return m_workspace.documents().current(); },
                                    [this] { m_files.save(SaveMode::Save); }, services.startProgram})
{
    setObjectName(QStringLiteral("MainForm"));
    // With no document, the caption is the program's bare caption.
    setWindowTitle(::windowCaption(nullptr));
    setAcceptDrops(true);
    // m_webLinks and m_preferences are made only when their services exist and may stay null; the
    // menu and mixer commands that use them check first.
    if (services.urls)
        m_webLinks = std::make_unique<editor::WebLinks>(services.settings, services.messages, *services.urls);
    if (services.preferences)
        m_preferences = std::make_unique<PreferencesCommand>(static_cast<PreferencesHost&>(*this),
                                                             *services.preferences, services.mixer, services.messages);
    // Export always gets an opener. Without a URL service, g_noUrls answers false to every link.
    platform::UrlOpener& urls = services.urls ? *services.urls : static_cast<platform::UrlOpener&>(g_noUrls);
    ExportCommandsServices exportServices{services.messages, services.settings, urls, services.help};
    exportServices.tempFolder = services.tempFolder;
    exportServices.songInfoPreference = services.songInfoPreference;
    exportServices.wmaDecoderAvailable = services.wmaDecoderAvailable;
    exportServices.wmaLoader = services.wmaLoader;
    exportServices.parent = this;
    ExportCommandsHost& exportHost = *this;
    m_export = std::make_unique<ExportCommands>(exportHost, m_workspace, std::move(exportServices));

    auto* central = new BackgroundPanel(this);
    central->setObjectName(QStringLiteral("MainPanel"));
    setCentralWidget(central);
    // The menus must come first. createButtons makes the effect controls, and those fill
    // m_effectsMenu, which is made here.
    createMenus();
    createButtons(central);
    // The cast relies on createButtons having given central a QVBoxLayout. The playing check calls
    // m_transport, made just below, but only when the lambda runs.
    m_positionFields =
        std::make_unique<PositionFields>(*central, *static_cast<QVBoxLayout*>(central->layout()), m_view,
                                         m_services.settings, m_services.messages, [this] { return currentDisplay(); },
                                         [this] { return m_transport->playingOrPaused() || recording(); });
    createTransportControls(central);
    createStatusBar();
    // The scheme is applied only when the stored one loads; otherwise the widgets keep their
    // defaults. This has to follow createTransportControls, because applyColorScheme uses
    // m_levelMeters.
    if (m_colorScheme.LoadColorScheme() == ColorSchemeCode::Ok)
        applyColorScheme();

    resize(kDesignedSize);
    setMinimumSize(kDesignedSize);
    // Hidden once, here. applyPanel skips these controls, so they stay hidden for the window's
    // life.
    for (int i = 0; i < kControlCount; ++i)
        if (notOffered(Control(i)))
            for (QObject* object : m_controls[size_t(i)])
                setVisibleOf(object, false);
    // The window starts in the no-document state: the panel is set for it, the view is cleared and
    // the status bar is refreshed.
    applyControlState(ControlState::NoDocument);
    m_view.setDocument(nullptr);
    m_view.updateStatusBar();

    // The window is registered only when messaging is available. The destructor drops the
    // registration first.
    if (m_services.messaging)
        m_registration = m_services.messaging->registerWindow(platform::kEditorMainWindowClass, *this);
    // The modal windows of the program are watched as they come and go (modalWindowShownOrHidden).
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    m_registration.reset();
    // The effects' menu items go before their modules.
    m_effects.reset();
    // The documents' working files belong to this run; the user's files stay.
    while (!m_workspace.documents().isEmpty()) {
        // Always index 0: takeAt removes the first record and the rest move up. The files are
        // removed while the record still exists.
        m_documentViews.removeFiles(*m_workspace.documents().at(0));
        m_workspace.documents().takeAt(0);
    }
}

void TMainForm::name(Control control, QObject* object)
{
    // A control may gather several objects, such as a menu item and a button. Each call appends,
    // so naming the same object twice lists it twice.
    m_controls[size_t(control)].append(object);
}

QWidget* TMainForm::controlWidget(Control control) const
{
    // The first widget wins and actions are skipped, so nullptr means the control has only menu
    // items, or nothing.
    for (QObject* object : m_controls[size_t(control)])
        if (auto* widget = qobject_cast<QWidget*>(object))
            return widget;
    return nullptr;
}

QAction* TMainForm::menuItem(QMenu* menu, const char* name, const QString& text)
{
    return registerItem(menu->addAction(text), name);
}

QMenu* TMainForm::submenu(QMenu* menu, const char* name, const QString& text)
{
    QMenu* made = menu->addMenu(text);
    // The submenu widget gets an Items suffix, while its menu action takes the plain name. That
    // action is what a Control refers to and what applyPanel switches.
    made->setObjectName(QString::fromLatin1(name) + QStringLiteral("Items"));
    registerItem(made->menuAction(), name);
    return made;
}

QAction* TMainForm::registerItem(QAction* action, const char* name)
{
    action->setObjectName(QString::fromLatin1(name));
    // Every Control whose object-name list holds this name gets the action, so one item can serve
    // several Controls. A name in no list is never switched by applyPanel.
    for (int i = 0; i < kControlCount; ++i)
        if (controlObjectNames(Control(i)).contains(action->objectName()))
            this->name(Control(i), action);
    return action;
}

void TMainForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    const auto command = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* action = menuItem(menu, name, text);
        // run is moved into the connection. The action is returned so that callers can keep it or
        // give it a shortcut.
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    command(file, "FileNewMenu", QStringLiteral("&New..."), [this] { m_open.fileNew(); });
    command(file, "FileOpenMenu", QStringLiteral("&Open..."), [this] { m_open.fileOpen(); });
    QMenu* loadFrom = submenu(file, "FileLoadFromMenu", QStringLiteral("&Load From"));
    command(loadFrom, "FileImportFromWMAMenu", QStringLiteral("From &WMA.."), [this] { m_export->importFromWma(); });
    command(file, "FileSaveMenu", QStringLiteral("&Save"), [this] { m_files.save(SaveMode::Save); });
    command(file, "FileSaveAsMenu", QStringLiteral("Save &As..."), [this] { m_files.save(SaveMode::SaveAs); });
    command(file, "FileRevertMenu", QStringLiteral("&Revert"), [this] { m_files.revert(); });
    command(file, "FileCloseMenu", QStringLiteral("&Close"), [this] { fileClose(); });
    menuItem(file, "FileCloseAllMenu", QStringLiteral("Close All"));
    file->addSeparator();
    QMenu* exportTo = submenu(file, "FileExportMenu", QStringLiteral("&Export"));
    command(exportTo, "FileExportToWmaMenu", QStringLiteral("To &WMA..."), [this] { m_export->exportToWma(); });
    command(file, "BatchExportMenu", QStringLiteral("&Batch Export"), [this] { m_export->batchExport(); });
    // Kept with the song info button, so that applyPanel enables both by its own rule rather than
    // by a Control.
    m_songInfoControls << command(file, "songInfoMenu", QStringLiteral("Change Song &Information..."),
                                  [this] { m_export->songInfo(); });
    command(file, "SaveAsPodcastMenu", QStringLiteral("Save As Podcast..."), [this] { m_podcast.saveAsPodcast(); });
    command(file, "UploadPodcastMenu", QStringLiteral("Upload Podcast..."), [this] { m_podcast.uploadPodcast(); });
    file->addSeparator();
    command(file, "FilePreferencesMenu", QStringLiteral("&Preferences..."), [this] {
        if (m_preferences)
            m_preferences->FilePreferencesMenuClick(false);
    });
    file->addSeparator();
    command(file, "FileExitMenu", QStringLiteral("E&xit"), [this] { close(); });
    // The recent files live in the File menu. Choosing one goes through openRecentFile, which does
    // nothing while the window is busy.
    m_recentFiles =
        new RecentFilesMenu(*file, m_services.settings, [this](const QString& path) { openRecentFile(path); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // The shortcuts act while the window is active, and only when their item is enabled.
    const auto editItem = [&](const char* name, const QString& text, const EditRun& run,
                              const QKeySequence& shortcut = {}) {
        // Every edit goes through runEdit, so it needs a current document and a window that is not
        // busy. The default empty QKeySequence leaves an item with no shortcut.
        command(edit, name, text, [this, run] { runEdit(run); })->setShortcut(shortcut);
    };
    editItem(
        "EditUndoMenu", QStringLiteral("&Undo"), [this](TDocumentRecord& d) { return m_edit.undo(d); },
        QKeySequence(Qt::CTRL | Qt::Key_Z));
    editItem(
        "EditRedoMenu", QStringLiteral("&Redo"), [this](TDocumentRecord& d) { return m_edit.redo(d); },
        QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    editItem(
        "EditCutMenu", QStringLiteral("Cu&t"), [this](TDocumentRecord& d) { return m_edit.cut(d); },
        QKeySequence(Qt::CTRL | Qt::Key_X));
    editItem(
        "EditCopyMenu", QStringLiteral("&Copy"), [this](TDocumentRecord& d) { return m_edit.copy(d); },
        QKeySequence(Qt::CTRL | Qt::Key_C));
    editItem(
        "EditPasteMenu", QStringLiteral("&Paste"), [this](TDocumentRecord& d) { return m_edit.paste(d); },
        QKeySequence(Qt::CTRL | Qt::Key_V));
    editItem("EditClearMenu", QStringLiteral("C&lear"), [this](TDocumentRecord& d) { return m_edit.clear(d); });
    editItem("EditCropMenu", QStringLiteral("Cr&op"), [this](TDocumentRecord& d) { return m_edit.crop(d); });
    // These are the same cut and copy calls with true, which the to-file items use.
    editItem("EditCutSelectionToFileMenu", QStringLiteral("Cut Se&lection To File..."),
             [this](TDocumentRecord& d) { return m_edit.cut(d, true); });
    editItem("EditCopySelectionToFileMenu", QStringLiteral("Cop&y &Selection To File..."),
             [this](TDocumentRecord& d) { return m_edit.copy(d, true); });
    edit->addSeparator();
    command(edit, "EditSelectAllMenu", QStringLiteral("Select &All"), [this] { m_view.selectAll(); });
    command(edit, "EditSelectNoneMenu", QStringLiteral("Select &None"), [this] { m_view.selectNone(); });
    edit->addSeparator();
    command(edit, "EditMuteMenu", QStringLiteral("&Mute..."), [this] { m_editDialogs.mute(); });
    command(edit, "EditTrimSilenceMenu", QStringLiteral("Trim Sil&ence..."), [this] { m_editDialogs.trimSilence(); });
    command(edit, "EditInsertSilenceMenu", QStringLiteral("&Insert Silence..."),
            [this] { m_editDialogs.insertSilence(); });
    // Kept so that enterTrackMode can hide this separator together with Change Format.
    m_changeFormatSeparator = edit->addSeparator();
    command(edit, "EditChangeFormatMenu", QStringLiteral("Change &Format..."), [this] { m_editDialogs.changeFormat(); });

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    command(view, "ViewZoomInMenu", QStringLiteral("Zoom &In"), [this] { m_view.zoomIn(); });
    command(view, "ViewZoomOutMenu", QStringLiteral("Zoom &Out"), [this] { m_view.zoomOut(); });
    command(view, "ViewZoomToExtentsMenu", QStringLiteral("Zoom To &Extents"), [this] { m_view.zoomToExtents(); });
    command(view, "ViewZoomToSelectionMenu", QStringLiteral("Zoom To &Selection"),
            [this] { m_view.zoomToSelection(); });
    view->addSeparator();
    m_minSecItem = command(view, "ViewPositionDisplayMinSecMenu", QStringLiteral("Min&utes / Seconds"),
                           [this] { setPositionForm(false); });
    m_samplesItem = command(view, "ViewPositionDisplaySamplesMenu", QStringLiteral("Sample &Number"),
                            [this] { setPositionForm(true); });
    // The two items act as a pair: exactly one is checked, starting from the form the view holds,
    // and setPositionForm keeps them in step.
    m_minSecItem->setCheckable(true);
    m_samplesItem->setCheckable(true);
    m_minSecItem->setChecked(!m_view.samples());
    m_samplesItem->setChecked(m_view.samples());
    view->addSeparator();
    command(view, "ViewSetColorsMenu", QStringLiteral("Set &Colors..."), [this] { setColors(); });
    view->addSeparator();
    QAction* fullScreenItem = menuItem(view, "ViewFillScreenMenu", QStringLiteral("&Full Screen"));
    QAction* minimumSizeItem = menuItem(view, "ViewMinimumSizeMenu", QStringLiteral("&Minimum Size"));
    // Full Screen and Minimum Size switch each other. Only the one that would change the window is
    // enabled, and at start that is Full Screen.
    minimumSizeItem->setEnabled(false);
    connect(fullScreenItem, &QAction::triggered, this, [this, fullScreenItem, minimumSizeItem] {
        showMaximized();
        fullScreenItem->setEnabled(false);
        minimumSizeItem->setEnabled(true);
    });
    connect(minimumSizeItem, &QAction::triggered, this, [this, fullScreenItem, minimumSizeItem] {
        showNormal();
        fullScreenItem->setEnabled(true);
        minimumSizeItem->setEnabled(false);
        // showNormal restores the earlier normal size, so the window is then sized down to its
        // minimum, kDesignedSize.
        resize(minimumSize());
    });

    // Left empty here; createEffectControls fills it when it makes EffectControls.
    m_effectsMenu = bar->addMenu(QStringLiteral("Effe&cts"));
    m_effectsMenu->setObjectName(QStringLiteral("EffectsMenu"));
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    command(tools, "RecordCleanerMenu", QStringLiteral("Record &Cleaner..."),
            [this] { m_effects->RecordCleanerMenuClick(); });
    // m_webLinks may be null here when no URL service was given.
    new editor::HelpMenus(*bar, *this, m_services.help, m_webLinks.get());
}

void TMainForm::setPositionForm(bool samples)
{
    m_minSecItem->setChecked(!samples);
    m_samplesItem->setChecked(samples);
    // All three are switched together, so the menu check marks always match the form the fields
    // show.
    m_positionFields->setSampleForm(samples);
}

void TMainForm::createButtons(QWidget* parent)
{
    // Installing the column on parent is what later code relies on when it casts central->layout()
    // to QVBoxLayout.
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);

    auto* row = new QHBoxLayout;
    const auto button = [&](Control control, const char* objectName, const QString& caption) {
        auto* made = new TCoolButton(ControlVariant::Editor, parent);
        made->setObjectName(QString::fromLatin1(objectName));
        made->setCaption(caption);
        made->setTransparent(true);
        made->setMinimumSize(64, 26);
        row->addWidget(made);
        // Control::Count marks a button that belongs to no Control, so applyPanel never enables or
        // hides it.
        if (control != Control::Count)
            name(control, made);
        return made;
    };
    // The focus goes back to the display, so that the transport keys reach the window rather than
    // the button clicked last.
    const auto transport = [this](TCoolButton* made, std::function<void()> command) {
        connect(made, &TCoolButton::OnClick, this, [this, command = std::move(command)] {
            command();
            if (TQzv32WaveDisplay* display = currentDisplay())
                display->setFocus();
        });
    };
    transport(button(Control::Play, "PlayButton", QStringLiteral("Play")), [this] { m_transport->play(); });
    transport(button(Control::PlayFromStart, "PlayFromStartButton", QStringLiteral("From Start")),
              [this] { m_transport->playFromStart(); });
    transport(button(Control::Pause, "PauseButton", QStringLiteral("Pause")), [this] { m_transport->pause(); });
    transport(button(Control::Stop, "StopButton", QStringLiteral("Stop")), [this] { m_transport->stop(); });
    transport(button(Control::Rewind, "RewindButton", QStringLiteral("Rewind")), [this] { m_transport->rewind(); });
    transport(button(Control::Forward, "FastForwardButton", QStringLiteral("Forward")),
              [this] { m_transport->fastForward(); });
    transport(button(Control::SkipBack, "SkipToStartButton", QStringLiteral("|<")),
              [this] { m_transport->skipToStart(); });
    transport(button(Control::SkipForward, "SkipToEndButton", QStringLiteral(">|")),
              [this] { m_transport->skipToEnd(); });
    transport(button(Control::Record, "StartStopRecordingButton", QStringLiteral("Record")),
              [this] { m_recording->startStop(); });
    transport(button(Control::RecordingFormat, "RecSettingsButton", QStringLiteral("Format")),
              [this] { m_recording->chooseFormat(); });
    // Registered so the panel knows it. notOffered keeps it hidden, and it gets no click handler.
    button(Control::AppRecord, "AppRecButton", QStringLiteral("App Rec"));
    row->addStretch();
    connect(button(Control::Count, "ZoomInButton", QStringLiteral("+")), &TCoolButton::OnClick, this,
            [this] { m_view.zoomIn(); });
    connect(button(Control::Count, "ZoomOutButton", QStringLiteral("-")), &TCoolButton::OnClick, this,
            [this] { m_view.zoomOut(); });
    connect(button(Control::Count, "ZoomToExtentsButton", QStringLiteral("All")), &TCoolButton::OnClick, this,
            [this] { m_view.zoomToExtents(); });
    connect(button(Control::Count, "ZoomToSelectionButton", QStringLiteral("Sel")), &TCoolButton::OnClick, this,
            [this] { m_view.zoomToSelection(); });
    // The zoom buttons were made outside any Control. They are attached to ViewItems here by
    // finding each by an object name on that control's list ending in Button; the zoom menu items
    // were registered by registerItem.
    for (const QString& zoomName : controlObjectNames(Control::ViewItems))
        if (zoomName.endsWith(QLatin1String("Button")))
            name(Control::ViewItems, parent->findChild<TCoolButton*>(zoomName));
    column->addLayout(row);

    m_buttonPanel = new QWidget(parent);
    m_buttonPanel->setObjectName(QStringLiteral("DocumentButtonPanel"));
    m_buttonPanel->setFixedHeight(kButtonPanelHeight);
    // Not offered: one document is open at a time, so its button would only take room.
    m_buttonPanel->hide();
    column->addWidget(m_buttonPanel);

    // Stretch factor 1 gives the waveform area all the height the other rows leave.
    column->addWidget(m_documentViews.area(), 1);

    auto* scroll = new QHBoxLayout;
    // The button helper captures row by reference, so from here on its buttons go into the scroll
    // row.
    row = scroll;
    // The scroll buttons act on the press and again every 100 ms while held (see eventFilter).
    m_scrollButtons[0] = button(Control::Count, "WaveformLeftScrollButton", QStringLiteral("<"));
    m_scrollButtons[0]->installEventFilter(this);
    scroll->addStretch();
    // The effect controls sit between the two scroll buttons, centred by the stretches on either
    // side.
    createEffectControls(parent, *scroll);
    scroll->addStretch();
    m_scrollButtons[1] = button(Control::Count, "WaveformRightScrollButton", QStringLiteral(">"));
    m_scrollButtons[1]->installEventFilter(this);
    m_scrollRepeat.setInterval(100);
    connect(&m_scrollRepeat, &QTimer::timeout, this, [this] { scrollHeld(); });
    column->addLayout(scroll);
}

void TMainForm::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The first panel takes the bar's extra width with stretch 1. The rest keep at least their
    // minimum widths and do not grow.
    const std::array<int, kEditorStatusPanelCount> widths{260, 90, 60, 60, 80, 110};
    for (int i = 0; i < kEditorStatusPanelCount; ++i) {
        m_statusPanels[size_t(i)] = new QLabel(bar);
        m_statusPanels[size_t(i)]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_statusPanels[size_t(i)]->setMinimumWidth(widths[size_t(i)]);
        bar->addWidget(m_statusPanels[size_t(i)], i == 0 ? 1 : 0);
    }
}

void TMainForm::scrollHeld()
{
    // m_scrollingRight is set by whichever scroll button was pressed last.
    if (m_scrollingRight)
        m_view.scrollRight();
    else
        m_view.scrollLeft();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on qApp, this filter sees every widget's show and hide events.
    // modalWindowShownOrHidden gets them all and decides which matter.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType())
        modalWindowShownOrHidden(*static_cast<QWidget*>(watched), event->type() == QEvent::Show);
    for (size_t i = 0; i < m_scrollButtons.size(); ++i) {
        // A disabled scroll button's presses and releases are not acted on.
        if (watched != m_scrollButtons[i] || !m_scrollButtons[i]->isEnabled())
            continue;
        if (event->type() == QEvent::MouseButtonPress) {
            m_scrollingRight = i == 1;
            scrollHeld();
            // One scroll comes at once, then one every 100 ms until release. A press held for 350
            // ms scrolls four times: at the press and at 100, 200 and 300 ms.
            m_scrollRepeat.start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_scrollRepeat.stop();
        }
    }
    // Nothing is consumed here, so the watched objects still get every event.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::createTransportControls(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    m_recordingLabel = new QLabel(QStringLiteral("Recording"), parent);
    m_recordingLabel->setObjectName(QStringLiteral("RecordingLabel"));
    m_recordingLabel->hide();
    auto* songInfo = new TCoolButton(ControlVariant::Editor, parent);
    songInfo->setObjectName(QStringLiteral("songInfoButton"));
    songInfo->setCaption(QStringLiteral("Change Song Info..."));
    songInfo->setTransparent(true);
    songInfo->setMinimumSize(130, 26);
    connect(songInfo, &TCoolButton::OnClick, this, [this] { m_export->songInfo(); });
    m_songInfoControls << songInfo;
    row->addWidget(songInfo, 0, Qt::AlignTop);
    row->addWidget(m_recordingLabel);
    row->addStretch();
    // The meters come first, because the transport shows its levels on them as its LevelView.
    m_levelMeters = std::make_unique<LevelMeters>(*parent, *row, m_services.messages.interaction());
    TransportHost& transportHost = *this;
    m_transport = std::make_unique<TransportControls>(transportHost, *m_levelMeters, m_view, m_panel,
                                                      TransportServices{m_services.engine, this, m_services.messages});
    RecordingHost& recordingHost = *this;
    // Made after m_transport, which it takes by reference, along with m_documentViews and m_edit.
    m_recording = std::make_unique<RecordingControls>(
        recordingHost, m_documentViews, *m_transport, m_edit, m_view, m_panel,
        RecordingServices{m_services.engine, this, m_services.messages,
                          [this] { return recordingFormatOf(m_services); }, m_services.alwaysTestLevels});
    m_mixer = std::make_unique<MixerControls>(
        *parent, *row,
        MixerServices{m_services.mixer, this, m_services.messages,
                      [this] {
                          if (TQzv32WaveDisplay* display = currentDisplay())
                              display->setFocus();
                      },
                      [this] {
                          if (m_preferences)
                              m_preferences->FilePreferencesMenuClick(true);
                      }});
    // Appended to the central column after the position fields, so this row comes below them.
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
}

void TMainForm::applyPanel()
{
    for (int i = 0; i < kControlCount; ++i) {
        const Control control = Control(i);
        for (QObject* object : m_controls[size_t(i)]) {
            // Enabling is always copied from the panel. Visibility is skipped for controls not
            // offered, and for Change Format once track mode has hidden it, so those stay hidden.
            setEnabledOf(object, m_panel.enabled(control));
            if (!notOffered(control) && !(control == Control::ChangeFormat && m_changeFormatHidden))
                setVisibleOf(object, m_panel[control].visible);
        }
    }
    // Song info needs a current document and no recording. With no transport yet, this counts as
    // not recording.
    const bool songInfo = m_workspace.documents().current() && !(m_transport && recording());
    for (QObject* object : m_songInfoControls)
        setEnabledOf(object, songInfo);
}

void TMainForm::applyControlState(ControlState state)
{
    // The panel takes the state's rules first; applyPanel then carries the result onto the
    // widgets.
    SetControlState(m_panel, state);
    applyPanel();
}

void TMainForm::setButtonDown(Control control, bool down)
{
    // Only a TCoolButton that is the control's first widget is pressed or released. A control with
    // only menu items is left alone.
    if (auto* button = qobject_cast<TCoolButton*>(controlWidget(control)))
        button->setDown(down);
}

void TMainForm::updateDocumentControls()
{
    DocumentControlsInput input;
    input.document = m_workspace.documents().current();
    if (const TQzv32WaveDisplay* display = currentDisplay())
        input.selectionEmpty = display->SelectionStartPos() == display->SelectionEndPos();
    if (input.document) {
        input.undoAvailable = hasUndoData(*input.document);
        input.redoAvailable = hasRedoData(*input.document);
    }
    // Only the result 1 counts as pasteable; any other value leaves paste off.
    input.canPaste = m_services.editLibrary.canPaste() == 1;
    UpdateDocumentControls(m_panel, input);
    applyPanel();
}

void TMainForm::showCurrentDocument()
{
    const TDocumentRecord* current = m_workspace.documents().current();
    DocumentViews* shown = m_documentViews.of(current);
    // Every document's button is updated. The current one is bold, held down and cannot change
    // state; all are shown, though their panel itself is hidden.
    for (DocumentViews* views : m_documentViews.all()) {
        const bool isCurrent = views == shown;
        QFont font = views->button->font();
        font.setBold(isCurrent);
        views->button->setFont(font);
        views->button->setDown(isCurrent);
        views->button->setCanChangeState(!isCurrent);
        views->button->show();
    }
    m_documentViews.showPage(shown);
    setWindowTitle(::windowCaption(current));
    layOutDocumentButtons();
    if (shown) {
        const ViewDocument document{shown->view.get(), current->waveFormat, current->info.lengthMs,
                                    current->displayName};
        m_view.setDocument(&document);
        // The selection and caret are read back from the shown display, so the fields show that
        // document's own selection rather than the one before.
        m_view.displaySelected(shown->display->SelectionStartPos(), shown->display->SelectionEndPos());
        m_view.displayCaretMoved();
        shown->display->setFocus();
    } else {
        m_view.setDocument(nullptr);
    }
    m_view.updateStatusBar();
    // Runs last, after the view has the document, because it reads the current display's
    // selection.
    updateDocumentControls();
}

void TMainForm::showCaption(const TDocumentRecord* document)
{
    setWindowTitle(::windowCaption(document));
}

void TMainForm::showDocumentState(const TDocumentRecord& document)
{
    setWindowTitle(::windowCaption(&document));
    updateDocumentControls();
}

void TMainForm::controlsChanged(const TDocumentRecord& document)
{
    // The edit has already changed m_panel, so it only has to be carried onto the widgets before
    // the caption and status bar are refreshed.
    applyPanel();
    setWindowTitle(::windowCaption(&document));
    m_view.updateStatusBar();
}

void TMainForm::showRecordingLabel(const std::optional<QString>& text)
{
    if (text) {
        m_recordingLabel->setText(*text);
        m_recordingLabel->show();
    } else {
        m_recordingLabel->hide();
    }
}

// --- Events ---

void TMainForm::resizeEvent(QResizeEvent* event)
{
    // Document buttons are laid out on every resize. The ruler and overview frame follow only when
    // a display is shown.
    QMainWindow::resizeEvent(event);
    layOutDocumentButtons();
    if (currentDisplay()) {
        m_view.updateRuler();
        m_view.moveOverviewFrame();
    }
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    layOutDocumentButtons();
    // Runs on every show. The starting command line below is handled only on the first show, and
    // only when it names files.
    m_recording->testLevelsWhenAlwaysWanted();
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_startCommandLine && !m_startCommandLine->files.isEmpty())
        m_commandLine.post(*m_startCommandLine);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The window closes only when nothing is busy and closeDown, which gets the window as its
    // host, agrees; otherwise the close is ignored.
    if (FormCloseQuery() && closeDown(*this))
        event->accept();
    else
        event->ignore();
}

bool TMainForm::FormCloseQuery()
{
    // A recording, an edit or an export under way is not cut off: the user ends it first.
    if (!busy())
        return true;
    // The user is told why the window stays open.
    showEditorBusy(m_services.messages);
    return false;
}

bool TMainForm::event(QEvent* event)
{
    if (event->type() == platform::PostedMessage::eventType()) {
        const auto* message = static_cast<const platform::PostedMessage*>(event);
        if (message->message() == kJobEndedMessage) {
            // wParam carries the copy's job id. The message is taken even when the job is no
            // longer kept.
            m_documentViews.handleJobEnded(uint64_t(message->wParam()));
            return true;
        }
        // Other posted messages are offered to the transport, then recording, then the mixer. The
        // first to take one ends the search.
        if (m_transport->handle(*message) || m_recording->handle(*message) || m_mixer->handle(*message))
            return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::keyReleaseEvent(QKeyEvent* event)
{
    // A position field being edited takes its own keys.
    if (event->isAutoRepeat() || qobject_cast<QLineEdit*>(focusWidget())) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Alt is one flag, and Shift, Control and Meta together make the other. Ctrl+Space gives Alt
    // false and the other flag true.
    const TransportKey key{event->key(), modifiers.testFlag(Qt::AltModifier),
                           bool(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier))};
    // Keys the transport does not take go on to the base window.
    if (m_transport->keyReleased(key))
        event->accept();
    else
        QMainWindow::keyReleaseEvent(event);
}

// --- Commands ---

void TMainForm::offerPaste()
{
    if (!m_workspace.documents().current())
        return;
    // Only the Paste control is refreshed; the other controls keep their state.
    m_panel.setEnabled(Control::Paste, m_services.editLibrary.canPaste() == 1);
    applyPanel();
}

void TMainForm::fileClose()
{
    // A recording keeps the window busy; closing ends it first, the take going into its document.
    if (busy() && !recording())
        return;
    // Any recording ends here, before the document is closed.
    stopRecording();
    // The podcast of the document is not offered again until a document is opened.
    m_panel.setEnabled(Control::UploadPodcast, false);
    m_panel.setEnabled(Control::SaveAsPodcast, false);
    applyPanel();
    // With no document open, only the podcast items have changed.
    if (m_workspace.documents().currentIndex() == DocumentList::kNoDocument)
        return;
    // Busy around the close, so no command line or other command starts in the middle of it.
    setBusy(true);
    closeDocumentAt(m_workspace.documents().currentIndex());
    setBusy(false);
}

void TMainForm::openRecentFile(const QString& path)
{
    if (busy())
        return;
    // Playback stops before the file is opened.
    m_transport->stopPlayback();
    m_open.OpenRecentFile(path);
}

void TMainForm::runEdit(const EditRun& run)
{
    TDocumentRecord* document = m_workspace.documents().current();
    // An edit needs a current document and a window that is not busy. Otherwise it is dropped
    // without a word.
    if (!document || busy())
        return;
    // Busy for the whole edit, so no second command starts during its dialogs or waits.
    setBusy(true);
    run(*document);
    // Peaks made ahead for an edit that failed are of no use.
    m_documentViews.dropPreparedPeaks();
    setBusy(false);
}

void TMainForm::createEffectControls(QWidget* parent, QBoxLayout& row)
{
    EffectCommandsHost& effectHost = *this;
    m_effects = std::make_unique<EffectControls>(
        effectHost, m_documentViews, m_edit, m_panel, *m_effectsMenu, *parent, row,
        EffectServices{m_services.effectFolder, m_services.runner, m_services.messages, [this] { return busy(); },
                       [this](bool on) { setBusy(on); }, [this] { m_documentViews.dropPreparedPeaks(); },
                       [this] {
                           TQzv32WaveDisplay* display = currentDisplay();
                           // Focus goes back to the display only when the window is visible and
                           // active and the display is enabled, so it is not taken from another
                           // window.
                           if (display && isVisible() && isActiveWindow() && display->isEnabled())
                               display->setFocus();
                       }});
    // Registering these objects under the two effect Controls lets applyPanel enable and hide them
    // with the rest of the panel.
    for (QObject* control : m_effects->effectControls())
        name(Control::EffectsItems, control);
    for (QObject* control : m_effects->popupControls())
        name(Control::EffectsPopupItems, control);
}

bool TMainForm::transportBusy() const
{
    const TransportState state = m_transport->state();
    // Playing, paused and recording count as busy; every other state does not.
    return state == TransportState::Playing || state == TransportState::Paused || state == TransportState::Recording;
}

void TMainForm::setColors()
{
    TColorForm dialog(m_colorScheme, m_services.help, this);
    // Each applied signal from the dialog recolours the window at once, and accepting the dialog
    // recolours it once more.
    connect(&dialog, &TColorForm::applied, this, [this] { applyColorScheme(); });
    if (dialog.exec() == QDialog::Accepted)
        applyColorScheme();
}

void TMainForm::applyColorScheme()
{
    // The document views take their colours from the scheme they were given; the meters are passed
    // the scheme.
    m_documentViews.applyColors();
    m_levelMeters->applyColors(m_colorScheme);
}

// --- ViewHost ---

void TMainForm::setStatusPanel(int panel, const QString& text)
{
    // A panel index outside the bar's range is ignored.
    if (panel >= 0 && panel < kEditorStatusPanelCount)
        m_statusPanels[size_t(panel)]->setText(text);
}

void TMainForm::setSelectItems(bool selectAllEnabled, bool selectNoneEnabled)
{
    m_panel.setEnabled(Control::SelectAll, selectAllEnabled);
    m_panel.setEnabled(Control::SelectNone, selectNoneEnabled);
    // Both items are switched, then the panel is carried onto the widgets.
    applyPanel();
}

// --- CommandLineHost ---

void TMainForm::setBusy(bool on)
{
    const bool wasBusy = busy();
    m_busy = on ? 1 : 0;
    // busyEnded is called only when the flag goes from busy to not busy. Two setBusy(false) calls
    // in a row report it once.
    if (wasBusy && !on)
        m_commandLine.busyEnded();
}

void TMainForm::raiseMainWindow()
{
    raise();
    activateWindow();
}

void TMainForm::enterTrackMode(TrackRole role)
{
    // Normal never hides anything. Only the first other role hides Change Format, and nothing here
    // shows it again.
    if (role == TrackRole::Normal || m_changeFormatHidden)
        return;
    m_changeFormatHidden = true;
    m_changeFormatSeparator->setVisible(false);
    for (QObject* object : m_controls[size_t(Control::ChangeFormat)])
        setVisibleOf(object, false);
}

void TMainForm::addRecentFile(const QString& path)
{
    // A track the recorder handed over is its working file, not a file of the user's to offer
    // again.
    const RememberedTracks& tracks = m_workspace.tracks();
    // Paths are compared as exact strings with the remembered track files.
    if (path == tracks.musicTrackFile || path == tracks.voiceTrackFile)
        return;
    m_recentFiles->add(path);
}

// --- PreferencesHost ---

bool TMainForm::showPreferences(bool devicesPage)
{
    // A new form is made for each call; devicesPage is passed on to showOn.
    editor::TPreferencesForm form(*m_services.preferences, m_services.help, this);
    return form.showOn(devicesPage);
}

void TMainForm::recordingDeviceChanged(bool selected)
{
    // The service hears of the change before the mixer updates its input.
    m_services.recordingDeviceChanged();
    m_mixer->inputDeviceChanged(selected);
}

void TMainForm::playbackDeviceChanged()
{
    m_mixer->outputDeviceChanged();
}

// --- CloseDownHost ---

void TMainForm::showError(int id)
{
    m_services.messages.ShowErrorMessage(id);
}

void TMainForm::releaseDevices()
{
    // Playback stops first, then recording, then the level test.
    m_transport->stopPlayback();
    m_recording->stopRecording();
    m_recording->stopLevelTest();
}

bool TMainForm::windowCopyData(uint64_t, const QByteArray& data)
{
    // The received data goes to the command-line handler, whose answer is returned.
    return m_commandLine.receive(data);
}
