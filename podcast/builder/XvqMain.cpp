/*
 * Builds and runs the podcast builder: a frameless dialog with its own title bar, a tab row, a
 * stack of page widgets, a help column and a button row, all made in buildWindow before
 * YqmXvqStandard sets the start state. Every page change goes through requestPage. It asks the
 * leaving page to gather its fields into the shared PodcastRecord and the entering page to fill
 * itself from it, and XvqNavigator records any refusal so the stack and the tab follow the page
 * actually shown. Each Show entry point runs a prepare step that resets the navigator and the type
 * page before exec, and the changed flag decides whether Save is enabled.
 */
#include "podcast/builder/XvqMain.h"

#include "common/ErrCodes.h"
#include "common/RegEntry.h"
#include "controls/ButtonPictures.h"
#include "platform/ui/Messages.h"
#include "podcast/builder/AudioFileInfo.h"
#include "podcast/Log.h"
#include "podcast/builder/SmBmpBtn.h"
#include "podcast/builder/XvqHelpColumn.h"
#include "podcast/builder/XvqPageStyle.h"
#include "podcast/builder/XvqTypePage.h"
#include "podcast/pages/FTPInfoTab.h"
#include "podcast/pages/HostSelectionTab.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace podcast {

namespace {

// Subkey and value name of the stored welcome choice read in YqmXvqStandard; a non-zero value
// starts the window on the podcast-type page instead of the welcome page.
constexpr char kSettingsSubKey[] = "Settings";
constexpr char kDoNotShowWelcome[] = "Donot Show Welcome Screen";

// The title buttons' three pictures, for the window's pixel ratio in the title text's colour.
TSimpleBmpButton* makeTitleButton(controls::ButtonPicture glyph, const QString& name, const QString& tip,
                                  QWidget* titleArea)
{
    // Parented to the title area, so Qt deletes the button with it.
    auto* button = new TSimpleBmpButton(titleArea);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFixedSize(20, 20);
    // Pictures are drawn for the device pixel ratio so they stay sharp on high-density screens, in
    // the title's text colour; buildWindow sets that palette before calling here, so the glyphs
    // match the highlighted title.
    const qreal ratio = titleArea->devicePixelRatioF();
    const QColor ink = titleArea->palette().color(QPalette::WindowText);
    using Look = controls::PictureLook;
    button->setUpImage(controls::buttonImage(glyph, Look::Up, 20, ratio, ink));
    button->setDownImage(controls::buttonImage(glyph, Look::Down, 20, ratio, ink));
    button->setDisImage(controls::buttonImage(glyph, Look::Disabled, 20, ratio, ink));
    button->setPictureEnabled(true);
    return button;
}

} // namespace

// buildWindow must run first: YqmXvqStandard touches the welcome page, the menu action and the
// Save button it creates.
TXvqForm::TXvqForm(XvqServices services, QWidget* parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("XvqForm"));
    // Frameless, so there is no system title bar; the title area supplies minimise, close and,
    // through eventFilter, dragging.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString::fromLatin1(kRecorderCaption));
    buildWindow();
    YqmXvqStandard();
}

TXvqForm::~TXvqForm()
{
    // The destructor runs the same closing steps, so a window destroyed without a close still gets
    // them.
    closingSteps();
}

void TXvqForm::buildWindow()
{
    m_titleArea = new QWidget(this);
    m_titleArea->setObjectName(QStringLiteral("TitlePanel"));
    m_titleArea->setAutoFillBackground(true);
    QPalette titlePalette = m_titleArea->palette();
    // The title bar takes the selection colours: Highlight as background, HighlightedText for the
    // caption and the button glyphs.
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    m_titleArea->setPalette(titlePalette);
    // Both the title area and the caption label are filtered, so a left press on either starts a
    // window move in eventFilter.
    m_titleArea->installEventFilter(this);
    m_captionLabel = new QLabel(QString::fromLatin1(kRecorderCaption), m_titleArea);
    m_captionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    QFont captionFont = m_captionLabel->font();
    captionFont.setBold(true);
    m_captionLabel->setFont(captionFont);
    m_captionLabel->installEventFilter(this);
    auto* minimizeButton =
        makeTitleButton(controls::ButtonPicture::Minimize, QStringLiteral("MinimizeButton"), tr("Minimize"), m_titleArea);
    connect(minimizeButton, &TSimpleBmpButton::OnClick, this, [this] { showMinimized(); });
    auto* closeButton =
        makeTitleButton(controls::ButtonPicture::Close, QStringLiteral("CloseButton"), tr("Close"), m_titleArea);
    // The title close button acts exactly like Exit, going through CancelButtonClick rather than
    // closing the dialog directly.
    connect(closeButton, &TSimpleBmpButton::OnClick, this, [this] { CancelButtonClick(); });
    auto* titleLayout = new QHBoxLayout(m_titleArea);
    titleLayout->setContentsMargins(8, 4, 4, 4);
    titleLayout->addWidget(m_captionLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(minimizeButton);
    titleLayout->addWidget(closeButton);

    auto* tabs = new XvqTabBar(this);
    // A tab click is only a request: requestPage may refuse it, and showPage then puts the tab
    // back on the page actually shown.
    tabs->onRequest = [this](int index) { requestPage(XvqPage(index)); };
    m_tabs = tabs;
    m_band = new XvqPageBand(this);
    connect(m_band->logo(), &XvqLogo::clicked, this, [this] { LogoImageClick(); });
    m_stack = new XvqPageStack(this);

    // Welcome and PodcastType are built here because the form wires their child controls below;
    // every other page comes from the factory, and release() hands its ownership to m_stack as Qt
    // parent.
    m_welcomePage = new XvqWelcomePage(m_stack);
    m_typePage = new XvqPodcastTypePage(m_stack);
    for (int index = 0; index < kXvqPageCount; ++index) {
        const auto page = XvqPage(index);
        XvqPageWidget* widget = nullptr;
        if (page == XvqPage::Welcome)
            widget = m_welcomePage;
        else if (page == XvqPage::PodcastType)
            widget = m_typePage;
        else
            widget = m_services.pageFactory(page, m_stack).release();
        // Page number, tab index, stack index and m_pages slot must all equal int(page);
        // pageWidget, showPage and UpdateTabsDisplay index by it.
        Q_ASSERT(widget && widget->page() == page);
        m_pages[size_t(index)] = widget;
        m_tabs->addTab(xvqPageCaption(page));
        m_stack->addWidget(widget);
        wirePage(widget);
    }
    // The FTP page edits values the host keeps in its settings: the port used must be the one stored.
    auto* ftp = qobject_cast<FTPInfoTab*>(pageWidget(XvqPage::FTPInfo));
    auto* hosts = qobject_cast<HostSelectionTab*>(pageWidget(XvqPage::HostSelection));
    if (ftp != nullptr && hosts != nullptr)
        connect(ftp, &FTPInfoTab::hostSettingsChanged, hosts, &HostSelectionTab::markHostChanged);

    m_saveButton = new QPushButton(tr("&Save Podcast"), this);
    m_saveButton->setObjectName(QStringLiteral("SaveButton"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { SavePodcast(); });
    m_settingsButton = new QToolButton(this);
    m_settingsButton->setObjectName(QStringLiteral("SettingsButton"));
    m_settingsButton->setText(tr("S&ettings ..."));
    m_settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto* settingsMenu = new QMenu(m_settingsButton);
    settingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    m_showWelcomeAction = settingsMenu->addAction(tr("Show Welcome Screen"));
    m_showWelcomeAction->setObjectName(QStringLiteral("ShowWelcomeOption"));
    // The checked state of this action is where the welcome setting lives at run time:
    // visibility() reads it to decide whether the welcome tab is shown.
    m_showWelcomeAction->setCheckable(true);
    connect(m_showWelcomeAction, &QAction::triggered, this, [this](bool checked) { ShowWelcomeOptionClick(checked); });
    m_settingsButton->setMenu(settingsMenu);
    auto* policyButton = new QPushButton(tr("Policy ..."), this);
    policyButton->setObjectName(QStringLiteral("PolicyButton"));
    // Not auto-default, so Enter in a field does not trigger Policy; the same holds for Exit
    // below.
    policyButton->setAutoDefault(false);
    connect(policyButton, &QPushButton::clicked, this, [this] { PolicyButtonClick(); });
    m_exitButton = new QPushButton(tr("E&xit"), this);
    m_exitButton->setObjectName(QStringLiteral("CancelButton"));
    m_exitButton->setAutoDefault(false);
    connect(m_exitButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_saveButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(m_settingsButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(policyButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_exitButton);

    auto* layout = new QVBoxLayout(this);
    // No side or top margin so the title bar spans the whole width; the body adds its own 8 px
    // sides.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(4);
    layout->addWidget(m_titleArea);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->setSpacing(0);
    body->addWidget(m_tabs);
    m_helpColumn = new XvqHelpColumn(this);
    connect(m_helpColumn, &XvqHelpColumn::questionClicked, this, [this](int index) { answerHelpQuestion(index); });
    connect(m_helpColumn, &XvqHelpColumn::helpClicked, this,
            [this] { showHelpTopic(helpContextForPage(m_navigator.shown())); });
    connect(m_helpColumn, &XvqHelpColumn::quickStartClicked, this, [this] { showHelpTopic(kXvqQuickStartContext); });
    connect(m_band, &XvqPageBand::entered, m_helpColumn, &XvqHelpColumn::clearUnderlines);
    auto* page = new QVBoxLayout;
    page->setSpacing(0);
    page->addWidget(m_band);
    // Stretch 1 gives the stack all spare height under the heading band.
    page->addWidget(m_stack, 1);
    auto* pageRow = new QHBoxLayout;
    pageRow->setSpacing(0);
    pageRow->addLayout(page, 1);
    pageRow->addWidget(m_helpColumn);
    body->addLayout(pageRow, 1);
    body->addSpacing(6);
    body->addLayout(buttonRow);
    layout->addLayout(body, 1);
    resize(980, 600);

    // clicked, not toggled: setChecked in setWelcomeShown emits no clicked, so only a user tick
    // sets the flag.
    connect(m_welcomePage->doNotShowCheck, &QCheckBox::clicked, this, [this] { m_welcomeChoiceMade = true; });
    connect(m_typePage->newFeedRadio, &QRadioButton::clicked, this, [this] { NewFeedRadioButtonClick(); });
    connect(m_typePage->existingFeedRadio, &QRadioButton::clicked, this, [this] { ExistingFeedRadioButtonClick(); });
    // activated fires only on a user choice; the combo index is taken as the podcast type, and the
    // tabs are refreshed because the type decides which pages are visible.
    connect(m_typePage->typeBox, &QComboBox::activated, this, [this](int index) {
        m_record.PodcastType = quint8(index);
        UpdateTabsDisplay();
    });
    connect(m_typePage->browseButton, &QPushButton::clicked, this, [this] { FeedFileBrowseButtonClick(); });
    connect(m_typePage->feedFileEdit, &QLineEdit::editingFinished, this, [this] { FeedFilePathEditExit(); });
    connect(m_typePage->mruCombo, &QComboBox::activated, this, [this] { MruPdiComboChange(); });
    // Choosing an entry and finishing a typed path in the recent box both lead to the same
    // handler.
    connect(m_typePage->mruCombo->lineEdit(), &QLineEdit::editingFinished, this, [this] { MruPdiComboChange(); });
    connect(m_typePage->addButton, &QPushButton::clicked, this, [this] { AddItemClick(); });
    connect(m_typePage->editButton, &QPushButton::clicked, this, [this] { EditItemClick(); });
    connect(m_typePage->deleteButton, &QPushButton::clicked, this, [this] { DeleteItemClick(); });
    connect(m_typePage->uploadButton, &QPushButton::clicked, this, [this] { UploadItemClick(); });
    wireUploadRoads();
}

void TXvqForm::wirePage(XvqPageWidget* page)
{
    const XvqPage which = page->page();
    // The target is worked out at click time from the current visibility, so a page hidden after
    // wiring is still skipped.
    if (QPushButton* next = page->nextButton())
        connect(next, &QPushButton::clicked, this, [this, which] { requestPage(nextVisiblePage(which, visibility())); });
    if (QPushButton* back = page->backButton())
        connect(back, &QPushButton::clicked, this,
                [this, which] { requestPage(previousVisiblePage(which, visibility())); });
    // Any page reporting an edit marks the project changed and enables Save.
    connect(page, &XvqPageWidget::informationChanged, this, [this] { UpdateDirtyFlag(true); });
}

void TXvqForm::YqmXvqStandard()
{
    // Resets the record's type, feed choice and flags, then clears the changed flag before
    // anything is shown.
    m_record.PodcastType = 0;
    m_record.FeedChoice = 0;
    m_record.UseID3Tag = false;
    m_record.FeedGenerated = false;
    UpdateDirtyFlag(false);
    // Starts at 0, so if the read leaves it as it is, the welcome page is shown.
    int doNotShow = 0;
    RegEntry(m_services.settings).ReadExpressRegBool(QString::fromLatin1(kSettingsSubKey),
                                                     QString::fromLatin1(kDoNotShowWelcome), doNotShow);
    setWelcomeShown(doNotShow == 0);
    UpdateTabsDisplay();
    // Example: a stored 1 hides the welcome tab and opens on PodcastType.
    const XvqPage start = doNotShow == 0 ? XvqPage::Welcome : XvqPage::PodcastType;
    m_navigator.reset(start);
    showPage(start);
    // Only the update runs here; there is no page being left, so no gather.
    runUpdate(start);
}

void TXvqForm::setWelcomeShown(bool shown)
{
    // The check box says "do not show", so it holds the inverse of the menu item.
    m_welcomePage->doNotShowCheck->setChecked(!shown);
    m_showWelcomeAction->setChecked(shown);
    // With the welcome page hidden the type page has nothing before it, so its Back is disabled;
    // browse and the recent box follow the same switch.
    if (QPushButton* back = m_typePage->backButton())
        back->setEnabled(shown);
    m_typePage->browseButton->setEnabled(shown);
    m_typePage->mruCombo->setEnabled(shown);
    UpdateTabsDisplay();
}

XvqPageVisibility TXvqForm::visibility() const
{
    return {m_showWelcomeAction->isChecked(), m_record.PodcastType};
}

XvqContext TXvqForm::context() const
{
    // Optional services are passed as null when absent: an empty song editor, or audio roads with
    // none of record, edit or call-import set. The pointers point into m_services, which lives as
    // long as the form.
    return {&m_services.messages, &m_services.settings, m_projectPath, m_episode,
            m_services.editSongInformation ? &m_services.editSongInformation : nullptr,
            m_services.audioEngine,
            m_services.audioRoads.record || m_services.audioRoads.edit || m_services.audioRoads.chooseCall
                ? &m_services.audioRoads
                : nullptr};
}

void TXvqForm::UpdateTabsDisplay()
{
    const quint8 type = m_record.PodcastType;
    // Types above 1 leave tabs and tooltips as they are.
    if (type > 1)
        return;
    const XvqPageVisibility shown = visibility();
    for (int index = 0; index < kXvqPageCount; ++index)
        m_tabs->setTabVisible(index, isPageVisible(XvqPage(index), shown));
    const auto hint = [this](XvqPage page, bool next, const QString& text) {
        XvqPageWidget* widget = pageWidget(page);
        if (QPushButton* button = next ? widget->nextButton() : widget->backButton())
            button->setToolTip(text);
    };
    // Type 1 and type 0 differ in which pages follow FeedInfo, so the Next and Back tooltips name
    // different neighbours.
    const bool iTunes = type == 1;
    hint(XvqPage::FeedInfo, true,
         iTunes ? tr("Press Next To Move on Feed iTunes Information") : tr("Press Next To Move on Podcast Episode Information"));
    hint(XvqPage::PodcastItemInfo, false,
         iTunes ? tr("Press Back To Move on Feed iTunes Information") : tr("Press Back To Move on Podcast Feed Information"));
    hint(XvqPage::FTPInfo, false,
         iTunes ? tr("Press Back To Move on Podcast Item iTunes Information")
                : tr("Press Back To Move on Podcast Episode Information"));
}

void TXvqForm::UpdateDirtyFlag(bool changed)
{
    m_changed = changed;
    // Save is enabled only while there are unsaved changes.
    m_saveButton->setEnabled(changed);
}

void TXvqForm::showPage(XvqPage page)
{
    const int index = int(page);
    m_stack->setCurrentIndex(index);
    // Blocked so setting the current tab does not come back through the tab bar as a new page
    // request.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(index);
    m_band->setHeading(xvqPageCaption(page).trimmed());
    showHelpQuestions(page);
}

void TXvqForm::requestPage(XvqPage page)
{
    // A question box of a gather or an update must not start a second change.
    if (m_changingPage)
        return;
    // Example: on FeedInfo, Next asks for the following page. If FeedInfo's gather refuses, the
    // navigator stays on FeedInfo. Otherwise the new page's update runs, and a refusal there sends
    // the navigator back. Either way the page shown is what the navigator ends on.
    m_changingPage = true;
    const XvqPage leaving = m_navigator.current();
    m_navigator.request(page);
    // Asking for the current page runs no gather or update but still redraws it, which puts a
    // clicked tab back in place.
    if (page != leaving) {
        if (runGather(leaving, page) == StepVerdict::StayOnLeftPage) {
            m_navigator.gatherRefused();
        } else {
            m_navigator.gatherPassed();
            if (runUpdate(page) == StepVerdict::StayOnLeftPage)
                m_navigator.updateSentBack();
        }
    }
    // Stored after the verdicts, so the record holds the page the window really ends on.
    m_record.LastActivePage = quint8(m_navigator.current());
    showPage(m_navigator.shown());
    m_changingPage = false;
}

StepVerdict TXvqForm::runGather(XvqPage leaving, XvqPage entering)
{
    // Welcome and pages without a gather let the change through without touching the record.
    switch (gatherOpOf(leaving)) {
    case GatherOp::None:
    case GatherOp::WelcomeCheck:
        return StepVerdict::Proceed;
    case GatherOp::PodcastTypeInfo:
        return GatherPodcastTypeInfo(entering);
    default:
        // The leaving page's activity is stopped before its fields are read into the record.
        pageWidget(leaving)->stopActivity();
        return pageWidget(leaving)->Gather(m_record, context());
    }
}

StepVerdict TXvqForm::runUpdate(XvqPage entering)
{
    switch (updateOpOf(entering)) {
    case UpdateOp::None:
        return StepVerdict::Proceed;
    case UpdateOp::PodcastTypeInfo:
        return UIUpdatePodcastTypeInfo();
    default:
        // All other pages are filled from the record and never refuse entry.
        updatePageKeepingFlag(entering);
        return StepVerdict::Proceed;
    }
}

void TXvqForm::updatePageKeepingFlag(XvqPage page)
{
    // Filling fields can emit informationChanged and mark the project dirty; restoring the saved
    // flag keeps a refill from counting as an edit.
    const bool changed = m_changed;
    pageWidget(page)->UIUpdate(m_record, context());
    UpdateDirtyFlag(changed);
}

void TXvqForm::updateEveryPage()
{
    // Starts at AudioFile, so the pages before it in page order are skipped.
    for (int index = int(XvqPage::AudioFile); index < kXvqPageCount; ++index)
        updatePageKeepingFlag(XvqPage(index));
}

void TXvqForm::stopActivities()
{
    for (XvqPageWidget* page : m_pages)
        page->stopActivity();
}

void TXvqForm::prepareXvq()
{
    // This entry point offers neither Settings nor Save.
    m_settingsButton->hide();
    m_saveButton->hide();
    setWelcomeShown(false);
    m_navigator.reset(XvqPage::PodcastType);
    showPage(XvqPage::PodcastType);
    runUpdate(XvqPage::PodcastType);
    UpdateTabsDisplay();
}

int TXvqForm::ShowXvq()
{
    prepareXvq();
    return exec();
}

bool TXvqForm::prepareForNewPodcast(const QString& audioPath, int type)
{
    m_settingsButton->hide();
    setWelcomeShown(false);
    // Any type other than 1 is taken as 0.
    m_record.PodcastType = quint8(type == 1 ? 1 : 0);
    m_record.FeedChoice = 0;
    m_navigator.reset(XvqPage::PodcastType);
    showPage(XvqPage::PodcastType);
    runUpdate(XvqPage::PodcastType);
    // Checked before the project is made, so a refused file leaves nothing behind.
    PodcastRecord probe;
    // Read into a throwaway record so a failed read cannot half-fill m_record; a blank path is
    // refused without calling the reader.
    if (audioPath.trimmed().isEmpty() || !GetAudioFileInformation(audioPath, probe)) {
        qCWarning(lcPodcast) << "audio file" << audioPath << "cannot be read";
        m_services.messages.ShowErrorMessage(1001);
        m_record.AudioFilePath.clear();
        return false;
    }
    m_record.AudioFilePath = audioPath;
    UpdateTabsDisplay();
    // The request gathers the type page and updates the audio page. The result is true only if the
    // navigator really arrived on AudioFile, so a refusal makes ShowXvqForNewPodcast return
    // Rejected without showing the window.
    requestPage(XvqPage::AudioFile);
    return m_navigator.current() == XvqPage::AudioFile;
}

int TXvqForm::ShowXvqForNewPodcast(const QString& audioPath, int type)
{
    if (!prepareForNewPodcast(audioPath, type))
        return QDialog::Rejected;
    return exec();
}

void TXvqForm::prepareForExistingPodcast(const QString& path)
{
    setWelcomeShown(false);
    // setChecked emits no clicked, so the handler is called by hand to bring the type page into
    // existing-feed mode.
    m_typePage->existingFeedRadio->setChecked(true);
    ExistingFeedRadioButtonClick();
    m_navigator.reset(XvqPage::PodcastType);
    openProject(path);
    // Opening a project is not an edit, so the flag is cleared after openProject.
    UpdateDirtyFlag(false);
    showPage(XvqPage::PodcastType);
    runUpdate(XvqPage::PodcastType);
}

int TXvqForm::ShowXvqForExistingPodcast(const QString& path)
{
    prepareForExistingPodcast(path);
    return exec();
}

void TXvqForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_programMinimiser.windowStateChanged(static_cast<const QWindowStateChangeEvent*>(event)->oldState());
}

bool TXvqForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_titleArea || watched == m_captionLabel) && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // windowHandle is null before the window has a native window; returning true consumes the
        // press so the label does nothing more with it.
        if (press->button() == Qt::LeftButton && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace podcast
