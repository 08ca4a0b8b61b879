// TXvqForm: the podcast-type page's choices, the project it opens, the recent projects and the
// episode grid.
#include "common/FeedText.h"
#include "common/RegEntry.h"
#include "platform/ui/Messages.h"
#include "podcast/feed/FeedProject.h"
#include "podcast/feed/HtmlPage.h"
#include "podcast/Log.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/feed/ProjectOpen.h"
#include "podcast/builder/XvqMain.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqRules.h"
#include "podcast/builder/XvqTypePage.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace podcast {

namespace {

// The settings key under which the recent projects are stored as "MRU 0" to "MRU 9".
constexpr char kSettingsSubKey[] = "Settings";
// Shown in place of a temporary project's path. openTypedProject ignores this text, so it is never
// opened as a file.
const QString kNewPodcastText = QStringLiteral("<New Podcast>");

// For example, index 3 gives "MRU 3".
QString mruName(int index)
{
    return QStringLiteral("MRU %1").arg(index);
}

} // namespace

// Setting the same path again keeps its file, and a named .pdi project is never removed here.
void TXvqForm::setProjectPath(const QString& path)
{
    // A temporary project nobody can reach any more is removed.
    if (!m_projectPath.isEmpty() && m_projectPath != path && IsTemporaryProject(m_projectPath))
        QFile::remove(m_projectPath);
    m_projectPath = path;
}

void TXvqForm::showProjectPath()
{
    const QString shown = IsTemporaryProject(m_projectPath) ? kNewPodcastText : m_projectPath;
    m_typePage->feedFileEdit->setText(shown);
    // The path is shown in both the file edit and the recent-projects combo, so the two agree.
    m_typePage->mruCombo->setEditText(shown);
}

// FeedChoice starts at 2 (existing), becomes 0 only for a new podcast when moving back to the
// welcome page, and stays 2 after a new project has been created. Choosing neither radio proceeds
// without opening anything.
StepVerdict TXvqForm::GatherPodcastTypeInfo(XvqPage entering)
{
    m_typePage->Gather(m_record, context());
    m_record.FeedChoice = 2;
    if (m_typePage->newFeedRadio->isChecked()) {
        // Going back to the welcome page must not create a project file.
        if (entering == XvqPage::Welcome) {
            m_record.FeedChoice = 0;
        } else {
            const QString path = CreateTemporaryProjectPath(m_services.tempFolder());
            if (path.isEmpty()) {
                m_services.messages.ShowErrorMessage(PdiCannotCreate);
                return StepVerdict::StayOnLeftPage;
            }
            // The new project starts at its first episode.
            m_episode = 1;
            if (const int result = CreateNewPDIFile(path, m_record); result != PdiOk) {
                // A project file that could not be filled is removed at once, so no empty .tmp is
                // left behind.
                QFile::remove(path);
                m_services.messages.ShowErrorMessage(result);
                return StepVerdict::StayOnLeftPage;
            }
            setProjectPath(path);
            // An auto-exclusive radio button that is checked ignores setChecked(false), so
            // exclusivity is switched off around the uncheck.
            m_typePage->newFeedRadio->setAutoExclusive(false);
            m_typePage->newFeedRadio->setChecked(false);
            m_typePage->newFeedRadio->setAutoExclusive(true);
        }
        UpdateTabsDisplay();
        return StepVerdict::Proceed;
    }
    if (!m_typePage->existingFeedRadio->isChecked()) {
        UpdateTabsDisplay();
        return StepVerdict::Proceed;
    }
    if (m_projectPath.isEmpty()) {
        // The existing-feed choice was made, but no project has been opened or typed.
        m_services.messages.ShowErrorMessage(1006);
        m_typePage->feedFileEdit->setFocus();
        return StepVerdict::StayOnLeftPage;
    }
    if (!QFileInfo(m_projectPath).isFile()) {
        qCWarning(lcPodcast) << "project" << m_projectPath << "no longer exists";
        m_services.messages.ShowErrorMessage(PdiCannotOpen);
        m_typePage->feedFileEdit->setFocus();
        return StepVerdict::StayOnLeftPage;
    }
    // Reads the project's settings and the episode selected in the grid (episode 1 when no row is
    // selected).
    if (!readProjectEpisode(selectedEpisode()))
        return StepVerdict::StayOnLeftPage;
    UpdateTabsDisplay();
    updateEveryPage();
    return StepVerdict::Proceed;
}

StepVerdict TXvqForm::UIUpdatePodcastTypeInfo()
{
    // The dirty flag is restored after the widgets are filled, so the fill itself does not count
    // as a change.
    const bool changed = m_changed;
    m_typePage->setUpGrid();
    m_typePage->UIUpdate(m_record, context());
    // With exclusivity off, both radios can end up unchecked when FeedChoice is neither 0 nor 2.
    m_typePage->newFeedRadio->setAutoExclusive(false);
    m_typePage->existingFeedRadio->setAutoExclusive(false);
    m_typePage->newFeedRadio->setChecked(m_record.FeedChoice == 0);
    m_typePage->existingFeedRadio->setChecked(m_record.FeedChoice == 2);
    m_typePage->newFeedRadio->setAutoExclusive(true);
    m_typePage->existingFeedRadio->setAutoExclusive(true);
    // Any other FeedChoice leaves the enabled state of the controls as it was.
    if (m_record.FeedChoice == 0) {
        m_typePage->enableForNewPodcast(true);
    } else if (m_record.FeedChoice == 2) {
        m_typePage->enableForNewPodcast(false);
        showProjectPath();
        ShowPodcastItemsFromPDI();
    }
    UpdateDirtyFlag(changed);
    // Unsaved changes are offered for saving before the page is used; Cancel keeps the form on the
    // page it is leaving.
    if (m_changed && !askToSaveChanges())
        return StepVerdict::StayOnLeftPage;
    return StepVerdict::Proceed;
}

void TXvqForm::NewFeedRadioButtonClick()
{
    if (m_changed) {
        const int answer = m_services.messages.ShowMessageBox(
            tr("All filled information will be removed. Do you want to Save Information to file?"), {},
            platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDCANCEL) {
            // Cancel undoes the click by checking the existing-feed radio again.
            m_typePage->existingFeedRadio->setChecked(true);
            return;
        }
        if (answer == platform::IDYES)
            SavePodcast();
    }
    m_typePage->setUpGrid();
    m_typePage->grid->setRowCount(0);
    m_typePage->feedFileEdit->clear();
    UpdateDirtyFlag(false);
    ClearItemFields(m_record);
    m_record.HostName.clear();
    for (XvqPageWidget* page : m_pages)
        page->clearFields();
    // The recent list is emptied here and loaded again when the existing-feed radio is clicked.
    m_typePage->mruCombo->clear();
    m_typePage->enableForNewPodcast(true);
    m_record.FeedChoice = 0;
}

void TXvqForm::ExistingFeedRadioButtonClick()
{
    m_typePage->enableForNewPodcast(false);
    m_record.FeedChoice = 2;
    loadRecentProjects();
    showProjectPath();
}

// Either a .pdi project or an .xml feed may be chosen; openProject turns a feed into a project
// through OpenProjectOrFeed.
void TXvqForm::FeedFileBrowseButtonClick()
{
    platform::FileDialogRequest request;
    request.title = tr("Select Podcast File");
    request.filter = QStringLiteral("PDI Files (*.pdi) | *.pdi|XML Files (*.xml) | *.XML");
    request.fileMustExist = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    openProject(chosen.files.first());
}

void TXvqForm::FeedFilePathEditExit()
{
    // Leaving the file edit, picking from the combo and leaving the combo's edit all go through
    // openTypedProject.
    openTypedProject(m_typePage->feedFileEdit->text().trimmed());
}

void TXvqForm::MruPdiComboChange(const QString& chosen)
{
    openTypedProject(chosen.trimmed());
}

void TXvqForm::MruPdiComboExit()
{
    openTypedProject(m_typePage->mruCombo->lineEdit()->text().trimmed());
}

void TXvqForm::openTypedProject(const QString& path)
{
    // Leaving the field on the project already open must not read it again over unsaved changes.
    if (path.isEmpty() || path == m_projectPath || path == m_openedPath || path == kNewPodcastText)
        return;
    // A path that is not an existing file is ignored without a message, so leaving a half-typed
    // path raises no error.
    if (QFileInfo(path).isFile())
        openProject(path);
}

// Returns false when the project or feed cannot be opened (nothing changes) or its first episode
// cannot be read. The path is updated before the read, so after a read failure the new project is
// already current.
bool TXvqForm::openProject(const QString& path)
{
    m_typePage->feedFileEdit->setText(path);
    m_typePage->mruCombo->setEditText(path);
    const OpenedProject opened = OpenProjectOrFeed(path);
    if (opened.result != PdiOk) {
        m_services.messages.ShowErrorMessage(opened.result);
        return false;
    }
    setProjectPath(opened.projectPath);
    // Remembers the path as chosen (possibly a feed), so leaving the field on it does not open it
    // again.
    m_openedPath = path;
    // The record is reset so that nothing from the previous project survives into the one read
    // next.
    m_record = PodcastRecord{};
    m_record.FeedChoice = 2;
    // The project is what can be opened again, also when a feed was chosen.
    addRecentProject(m_projectPath);
    loadRecentProjects();
    showProjectPath();
    if (!readProjectEpisode(1))
        return false;
    UpdateTabsDisplay();
    ShowPodcastItemsFromPDI();
    UpdateDirtyFlag(false);
    return true;
}

// Reads the project's settings and then the given episode into m_record. m_episode changes only
// when both reads succeed; on failure the error is shown and false returned.
bool TXvqForm::readProjectEpisode(int episode)
{
    int result = ReadPDISettings(m_projectPath, m_record);
    if (result == PdiOk)
        result = ReadPDIItem(m_projectPath, episode, m_record);
    if (result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return false;
    }
    m_record.FeedChoice = 2;
    m_episode = episode;
    return true;
}

// Grid rows map to 1-based episodes: row 0 is episode 1. No selection (row -1) also gives episode
// 1.
int TXvqForm::selectedEpisode() const
{
    const int row = m_typePage->grid->currentRow();
    if (row < 0 || row >= m_typePage->grid->rowCount())
        return 1;
    return row + 1;
}

void TXvqForm::ShowPodcastItemsFromPDI()
{
    QTableWidget* grid = m_typePage->grid;
    m_typePage->setUpGrid();
    // One reading of the project for every row: a project of thousands of episodes fills at once.
    PodcastRecord settings;
    QList<PodcastRecord> episodes;
    // A project that cannot be read shows an empty grid rather than an error.
    if (m_projectPath.isEmpty() || ReadPDIProject(m_projectPath, settings, episodes) != PdiOk)
        episodes.clear();
    const qsizetype count = episodes.size();
    grid->setRowCount(int(count));
    for (int row = 0; row < count; ++row) {
        const PodcastRecord& episode = episodes[row];
        // Dates are kept in UTC and shown in local time, as the episode page shows them.
        const QDateTime stored = common::ReadFeedDate(episode.ItemDateTime);
        // A date that cannot be parsed is shown exactly as stored.
        const QString date = stored.isValid() ? stored.toLocalTime().toString(QString::fromLatin1(kStoredDateFormat))
                                              : episode.ItemDateTime;
        const QStringList texts{EpisodeGridText(episode.ItemTitle), EpisodeGridText(episode.ItemDescription), date};
        for (int column = 0; column < texts.size(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(texts[column].simplified()));
    }
    const bool any = count > 0;
    // Add, Edit and Upload need at least one episode. Delete needs two, so the last episode can
    // never be deleted: with one episode it is disabled.
    m_typePage->addButton->setEnabled(any);
    m_typePage->editButton->setEnabled(any);
    m_typePage->uploadButton->setEnabled(any);
    m_typePage->deleteButton->setEnabled(count > 1);
}

void TXvqForm::loadRecentProjects()
{
    QComboBox* box = m_typePage->mruCombo;
    // clear() would drop the typed or shown path, so the text is kept and put back afterwards.
    const QString shown = box->currentText();
    box->clear();
    RegEntry entry(m_services.settings);
    for (int index = 0; index < kRecentProjectCount; ++index) {
        QString value;
        // Slots that cannot be read (a result other than 0) or are empty are skipped.
        if (entry.ReadExpressRegString(QString::fromLatin1(kSettingsSubKey), mruName(index), value) == 0 &&
            !value.isEmpty())
            box->addItem(value);
    }
    box->setEditText(shown);
}

// Reads the ten slots, merges them with UpdatedRecentProjects and writes all ten back. For
// example, stored A, B, C and path B give B, A, C, with slots 3 to 9 emptied.
void TXvqForm::addRecentProject(const QString& path)
{
    RegEntry entry(m_services.settings);
    QStringList stored;
    for (int index = 0; index < kRecentProjectCount; ++index) {
        QString value;
        if (entry.ReadExpressRegString(QString::fromLatin1(kSettingsSubKey), mruName(index), value) == 0)
            stored += value;
    }
    const QStringList recent = UpdatedRecentProjects(stored, path);
    for (int index = 0; index < kRecentProjectCount; ++index) {
        // Slots past the new list are emptied, or a dropped duplicate would come back.
        const QString value = index < recent.size() ? recent[index] : QString();
        if (const int result = entry.WriteExpressRegString(QString::fromLatin1(kSettingsSubKey), mruName(index), value);
            result != 0)
            qCWarning(lcPodcast) << "recent project" << index << "cannot be stored:" << result;
    }
}

void TXvqForm::AddItemClick()
{
    int episode = 0;
    // AddPDIItem reports the new episode's number, which then becomes the current episode.
    if (const int result = AddPDIItem(m_projectPath, m_record, episode); result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return;
    }
    m_episode = episode;
    // A failed settings read is reported, but the pages and grid are still refreshed.
    if (const int result = ReadPDISettings(m_projectPath, m_record); result != PdiOk)
        m_services.messages.ShowErrorMessage(result);
    updateEveryPage();
    ShowPodcastItemsFromPDI();
    // Episode n sits on grid row n - 1.
    m_typePage->grid->selectRow(episode - 1);
    XvqPageControlChange(XvqPage::AudioFile);
}

// Edit opens the audio-file page for the selected episode; Upload refreshes every page and uploads
// it without leaving the type page.
void TXvqForm::EditUploadItemClick(const QPushButton* button)
{
    if (!readProjectEpisode(selectedEpisode()))
        return;
    if (button != m_typePage->uploadButton) {
        XvqPageControlChange(XvqPage::AudioFile);
        return;
    }
    // The pages load the host's account (its password lives in the host files, not the project).
    updateEveryPage();
    UploadPodcast();
}

void TXvqForm::DeleteItemClick()
{
    const int episode = selectedEpisode();
    const int answer = m_services.messages.ShowMessageBox(
        tr("Deleting the Podcast Episode will remove it permanently from the Podcast Feed. Do you want to really "
           "continue?"),
        {}, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    if (answer != platform::IDYES)
        return;
    if (const int result = DeletePDIItem(m_projectPath, episode); result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return;
    }
    // The published feed and its page both lose the episode. They are where the upload writes them,
    // beside the project under its feed name: a path stored in the project is not trusted to name
    // a file that may be replaced.
    PodcastRecord settings;
    // No web link is passed, because only the file paths are needed here; a settings read failure
    // leaves feedPath empty, and the feed is then not regenerated.
    const QString feedPath = ReadPDISettings(m_projectPath, settings) == PdiOk
                                 ? FeedPathsFor(FeedFolder(m_projectPath, m_record.AudioFilePath), settings.FeedName,
                                                QString())
                                       .FeedFilePath
                                 : QString();
    if (!feedPath.isEmpty() && QFileInfo(feedPath).isFile()) {
        // The HTML page is rebuilt next to the feed, and only after the feed itself was rebuilt
        // without error.
        if (const FeedResult feed = GenerateFeed(m_projectPath, feedPath); !feed.ok()) {
            m_services.messages.ShowErrorMessage(feed.message, feed.args);
        } else if (const HtmlPageResult page =
                       CreateHTMLFile(feedPath, ReplaceLastThree(feedPath, QStringLiteral("html")));
                   !page.ok()) {
            m_services.messages.ShowErrorMessage(page.message, page.args);
        }
    }
    ShowPodcastItemsFromPDI();
    // The selection goes to the first row, matching the episode 1 read next.
    m_typePage->grid->selectRow(0);
    if (readProjectEpisode(1))
        updateEveryPage();
}

} // namespace podcast
