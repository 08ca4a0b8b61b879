// TXvqForm: saving the project, the questions that protect unsaved changes, and closing.
#include "platform/ui/Messages.h"
#include "podcast/Log.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/builder/XvqMain.h"
#include "podcast/builder/XvqRules.h"
#include "podcast/builder/XvqTypePage.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <optional>

namespace podcast {

namespace {

// The pages whose fields a save takes, in the order they are gathered.
constexpr XvqPage kSavedPages[] = {XvqPage::AudioFile,      XvqPage::HostSelection,   XvqPage::FeedInfo,
                                   XvqPage::FeediTunesInfo, XvqPage::PodcastItemInfo, XvqPage::ItemiTunesInfo,
                                   XvqPage::FTPInfo};

} // namespace

// Asks where a temporary project is to be saved as a .pdi file. The dialog starts at
// ProposedProjectPath, which is empty unless both the audio file and the feed name are set. It
// returns an empty path when the dialog is cancelled or gives no file, and SavePodcast treats that
// as no save.
QString TXvqForm::GetPDIFileToSave()
{
    platform::FileDialogRequest request;
    request.title = tr("Save Podcast As");
    request.filter = QStringLiteral("PDI Files (*.pdi) | *.pdi");
    request.defaultExtension = QStringLiteral("pdi");
    request.fileName = ProposedProjectPath(m_record.AudioFilePath, m_record.FeedName);
    request.overwritePrompt = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().saveFile(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return {};
    return chosen.files.first();
}

// Returns true only once the project file has been written. It returns false when there is no
// project, the save dialog is cancelled, a page refuses its fields, or the write fails; each of
// these leaves the dirty flag as it was.
bool TXvqForm::SavePodcast()
{
    stopActivities();
    if (m_projectPath.isEmpty())
        return false;
    const bool temporary = IsTemporaryProject(m_projectPath);
    QString target = m_projectPath;
    if (temporary) {
        target = GetPDIFileToSave();
        if (target.isEmpty())
            return false;
    }
    // Every page is gathered, also after one refused, so no page's edits are left behind in its
    // fields; the first page that refused has told the user why and is shown to be mended.
    std::optional<XvqPage> refused;
    for (const XvqPage page : kSavedPages) {
        if (pageWidget(page)->Gather(m_record, context()) == StepVerdict::StayOnLeftPage && !refused)
            refused = page;
    }
    if (refused) {
        // The refused page becomes the current one, so the user lands on the field that needs
        // mending.
        m_navigator.reset(*refused);
        showPage(*refused);
        return false;
    }
    // A temporary project is written to the chosen target through SavePDIProjectAs, which is given
    // both the temporary path and the target; a named project is rewritten in place.
    const int result = temporary ? SavePDIProjectAs(m_projectPath, target, m_record, m_episode)
                                 : WritePDIProject(m_projectPath, m_record, m_episode);
    if (result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return false;
    }
    if (temporary) {
        // setProjectPath comes first, so the old .tmp file is removed and the recent list and the
        // shown path both get the new .pdi path rather than "<New Podcast>".
        setProjectPath(target);
        addRecentProject(target);
        loadRecentProjects();
        showProjectPath();
    }
    // The episode grid is refilled from the file just written before the form is marked unchanged.
    updatePageKeepingFlag(XvqPage::Upload);
    ShowPodcastItemsFromPDI();
    UpdateDirtyFlag(false);
    return true;
}

// Returns the message box answer (Yes, No or Cancel). A temporary project has no name of its own
// yet, so the question offers a .pdi save instead of naming the file.
int TXvqForm::askSaveQuestion()
{
    const QString question = IsTemporaryProject(m_projectPath)
                                 ? tr("Do you want to Save Project as a .PDI file?")
                                 : tr("Do you want to save file ") + m_projectPath + QStringLiteral("?");
    return m_services.messages.ShowMessageBox(question, {}, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
}

// Returns false only for Cancel. Yes runs SavePodcast, but the outcome of that save does not
// change the result.
bool TXvqForm::askToSaveChanges()
{
    const int answer = askSaveQuestion();
    if (answer == platform::IDCANCEL)
        return false;
    if (answer == platform::IDYES)
        SavePodcast();
    return true;
}

// Every way of closing (Cancel, Esc through reject, the window's close box) ends here. No question
// is asked when nothing changed or no project is open.
void TXvqForm::CancelButtonClick()
{
    stopActivities();
    if (m_changed && !m_projectPath.isEmpty()) {
        const int answer = askSaveQuestion();
        if (answer == platform::IDCANCEL)
            return;
        // A save that did not happen (its dialog cancelled, a write failed) keeps the window open,
        // so the changes are not lost behind the user's back.
        if (answer == platform::IDYES && !SavePodcast())
            return;
    }
    done(QDialog::Rejected);
}

void TXvqForm::ShowWelcomeOptionClick(bool show)
{
    m_welcomeChoiceMade = true;
    setWelcomeShown(show);
    if (show) {
        XvqPageControlChange(XvqPage::Welcome);
    } else if (m_navigator.current() == XvqPage::Welcome) {
        m_navigator.reset(XvqPage::PodcastType);
        showPage(XvqPage::PodcastType);
        runUpdate(XvqPage::PodcastType);
    }
}

void TXvqForm::reject()
{
    CancelButtonClick();
}

// The close is ignored and left to CancelButtonClick. Once done() has run closingSteps (m_closed
// set), or the window is hidden, a later close is accepted without asking again.
void TXvqForm::closeEvent(QCloseEvent* event)
{
    if (m_closed || isHidden()) {
        event->accept();
        return;
    }
    event->ignore();
    CancelButtonClick();
}

void TXvqForm::done(int result)
{
    closingSteps();
    QDialog::done(result);
}

void TXvqForm::closingSteps()
{
    // Guarded by m_closed, so settings are written and the temporary project removed once, however
    // many times done() is called.
    if (m_closed)
        return;
    m_closed = true;
    stopActivities();
    WriteSettingsIntoRegistry();
    removeTemporaryProject();
}

void TXvqForm::removeTemporaryProject()
{
    // Only a .tmp project is deleted; a failed removal is only logged.
    if (IsTemporaryProject(m_projectPath) && QFile::exists(m_projectPath) && !QFile::remove(m_projectPath))
        qCWarning(lcPodcast) << "temporary project" << m_projectPath << "cannot be removed";
}

} // namespace podcast
