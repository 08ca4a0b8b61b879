// TXvqForm: publishing the podcast: the checks, the save, the feed and the page, the episodes to
// send, the upload window and the marks of what was sent.
#include "podcast/upload/XvqUpload.h"

#include "platform/ui/Messages.h"
#include "podcast/builder/XvqMain.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqRules.h"
#include "podcast/feed/FeedProject.h"
#include "podcast/feed/HtmlPage.h"
#include "podcast/Log.h"
#include "podcast/pages/FTPInfoTab.h"
#include "podcast/pages/HostSelectionTab.h"
#include "podcast/pages/UploadTab.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/upload/ItemsUploadUnit.h"
#include "podcast/upload/RemoteHostUnit.h"
#include "podcast/upload/UploadChecks.h"
#include "podcast/upload/UploadStatusUnit.h"

#include <QDateTime>
#include <QWidget>

namespace podcast {

// Both lists come out of the one GetItemsListToupload call, so each number stays paired with its
// audio path at the same index. Any close of the chooser other than Ok gives no choice at all.
std::optional<ChosenEpisodes> chooseEpisodesToUpload(QWidget* parent, const platform::Messages& messages,
                                                     const QString& projectPath)
{
    TItemsUploadForm chooser(messages, parent);
    chooser.SetPDIFilepath(projectPath);
    if (chooser.exec() != ItemsUploadResult::Ok)
        return std::nullopt;
    ChosenEpisodes chosen;
    chooser.GetItemsListToupload(chosen.numbers, chosen.audioPaths);
    return chosen;
}

// The window exists only for the modal Upload call and is destroyed on return. The port is passed
// on as given; UploadPodcast has already turned a stored 0 into the default port.
QStringList runUploadWindow(QWidget* parent, const platform::Messages& messages, FtpTransportFactory transports,
                            const QStringList& files, const UploadAccount& account)
{
    TUploadingForm window(messages, std::move(transports), parent);
    window.SetFileList(files);
    return window.Upload(account.userName, account.password, account.hostName, account.remoteDir, account.port);
}

// Each page is wired only when pageWidget returns a page of the expected type; otherwise it is
// skipped without notice. The folder chooser factory captures its own copy of the transport
// factory, so every TRemoteHostForm it builds uses the same transports as the upload itself.
void TXvqForm::wireUploadRoads()
{
    if (auto* upload = qobject_cast<UploadTab*>(pageWidget(XvqPage::Upload)))
        connect(upload, &UploadTab::uploadRequested, this, [this] { UploadPodcast(); });
    if (auto* ftp = qobject_cast<FTPInfoTab*>(pageWidget(XvqPage::FTPInfo))) {
        ftp->setRemoteFolderChooserFactory([transports = m_services.ftpTransports](QWidget* parent) {
            return std::make_unique<TRemoteHostForm>(transports, parent);
        });
    }
}

// Focus goes to the first named field that exists on the page and is enabled and visible within
// this form. If no field qualifies, the page is shown and focus is left where it was.
void TXvqForm::showField(XvqPage page, const QStringList& fields)
{
    m_navigator.reset(page);
    showPage(page);
    for (const QString& name : fields) {
        auto* field = pageWidget(page)->findChild<QWidget*>(name);
        if (field != nullptr && field->isEnabled() && field->isVisibleTo(this)) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Failing checks are handled in the order FailingUploadChecks returns them. A Stop check always
// ends the run with its error. Any other check asks its question, and only Yes moves on. Example:
// the first check is answered Yes and the second is a Stop, so the error is shown, the second
// check's page opens and the result is false.
bool TXvqForm::runUploadChecks()
{
    for (const UploadCheck& check : FailingUploadChecks(m_record)) {
        if (check.kind == UploadCheck::Stop) {
            m_services.messages.ShowErrorMessage(check.messageId);
            showField(check.page, check.fields);
            return false;
        }
        const int answer =
            m_services.messages.ShowMessageBox(check.question, {}, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer != platform::IDYES) {
            showField(check.page, check.fields);
            return false;
        }
    }
    return true;
}

// The && short-circuits, so SavePodcast runs only after the user agrees, and a failed save also
// stops the upload. A saved project with no changes passes without a question.
bool TXvqForm::saveForUpload()
{
    if (IsTemporaryProject(m_projectPath)) {
        const int answer = m_services.messages.ShowMessageBox(
            tr("Before uploading you need to save the Project as .PDI File. Press OK to continue"), {},
            platform::MB_OKCANCEL | platform::MB_ICONQUESTION);
        // The save takes every episode of the temporary project along.
        return answer == platform::IDOK && SavePodcast();
    }
    if (m_changed) {
        const int answer = m_services.messages.ShowMessageBox(
            tr("Before uploading you need to save changes. Press Yes to save changes."), {},
            platform::MB_YESNO | platform::MB_ICONQUESTION);
        return answer == platform::IDYES && SavePodcast();
    }
    return true;
}

// The steps run in this order because each one reads what the previous one wrote. GenerateFeed
// reads the project file just written, and CreateHTMLFile reads the feed file just generated. The
// first failing step shows its message and returns false.
bool TXvqForm::writeFeedAndPage()
{
    if (m_record.FeedDateTime.isEmpty())
        m_record.FeedDateTime = StoredDateTime(QDateTime::currentDateTimeUtc());
    if (m_record.ItemDateTime.isEmpty())
        m_record.ItemDateTime = StoredDateTime(QDateTime::currentDateTimeUtc());
    m_record.FeedGenerated = true;
    // The paths are set before the project is written, so the project and the record agree; the
    // page's name follows the feed's when the project has none.
    const FeedPaths paths =
        FeedPathsFor(FeedFolder(m_projectPath, m_record.AudioFilePath), m_record.FeedName, m_record.WebsiteLink);
    m_record.FeedFilePath = paths.FeedFilePath;
    m_record.HTMLFilePath = paths.HTMLFilePath;
    if (m_record.HTMLFileName.isEmpty())
        m_record.HTMLFileName = paths.HTMLFileName;
    // The dirty flag is cleared only after this write succeeds, so a failed write leaves the
    // project marked as changed.
    if (const int result = WritePDIProject(m_projectPath, m_record, m_episode); result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return false;
    }
    UpdateDirtyFlag(false);
    if (const FeedResult feed = GenerateFeed(m_projectPath, m_record.FeedFilePath); !feed.ok()) {
        m_services.messages.ShowErrorMessage(feed.message, feed.args);
        return false;
    }
    if (const HtmlPageResult page = CreateHTMLFile(m_record.FeedFilePath, m_record.HTMLFilePath); !page.ok()) {
        m_services.messages.ShowErrorMessage(page.message, page.args);
        return false;
    }
    updatePageKeepingFlag(XvqPage::Upload);
    return true;
}

void TXvqForm::UploadPodcast()
{
    // The three stages run in order, and the first that returns false ends the upload before any
    // host prompt or episode choice.
    stopActivities();
    if (!runUploadChecks() || !saveForUpload() || !writeFeedAndPage())
        return;

    auto* hosts = qobject_cast<HostSelectionTab*>(pageWidget(XvqPage::HostSelection));
    if (hosts != nullptr && hosts->hostChanged()) {
        const int answer = m_services.messages.ShowMessageBox(
            tr("Save Changes for Host ") + m_record.HostName + QStringLiteral("?"), {},
            platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer == platform::IDYES)
            hosts->SaveHostInformation(m_record, context());
    }

    // No choice, or a choice with no episode numbers, ends the upload without opening the upload
    // window.
    const std::optional<ChosenEpisodes> chosen = m_services.chooseEpisodes(this, m_services.messages, m_projectPath);
    if (!chosen || chosen->numbers.isEmpty())
        return;
    const QStringList files = BuildUploadList(chosen->audioPaths, m_record);
    // A stored port of 0 is sent as kDefaultFtpPort; any other stored value is sent as it is.
    const UploadAccount account{m_record.LoginName, m_record.Password, m_record.FTPAddress, m_record.UploadPath,
                                m_record.PortNo == 0 ? int(kDefaultFtpPort) : int(m_record.PortNo)};
    const QStringList delivered =
        m_services.runUpload(this, m_services.messages, m_services.ftpTransports, files, account);

    // Only what reached the server counts as uploaded; the rest stays ticked for the next time.
    const QStringList sent = DeliveredEpisodes(chosen->numbers, chosen->audioPaths, delivered);
    // When nothing arrived on the server, the project file is not touched.
    if (sent.isEmpty())
        return;
    if (const int result = MarkPDIItemsUploaded(m_projectPath, sent); result != PdiOk) {
        m_services.messages.ShowErrorMessage(result);
        return;
    }
    // The current episode number is padded to the chooser's two-digit form before the lookup.
    // Example: m_episode 3 becomes "03", and if "03" was sent, the open record is marked as
    // uploaded so that it agrees with the file.
    if (sent.contains(QStringLiteral("%1").arg(m_episode, 2, 10, QLatin1Char('0'))))
        m_record.ItemUploaded = true;
    // The items list is reloaded from the project file, so the new upload marks appear on screen.
    ShowPodcastItemsFromPDI();
}

} // namespace podcast
