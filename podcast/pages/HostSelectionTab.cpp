/*
 * Runs the builder's host page, where the user picks an FTP host from the host files' rows and
 * edits its address, account and web link. UIUpdate copies the record into m_host, reading a host
 * not yet loaded from the host files, and then shows it. Picking a row calls makeCurrent, which
 * loads that host, and Gather writes the fields back into the record along with the web links
 * derived from them. Each field shares one FillGuard/filling() convention: changes the page makes
 * itself run under a guard, so the list's row signal and HostSettingsChange ignore them. Only the
 * user's own key presses set m_hostChanged, and that mark decides whether "Save Changes for Host
 * ...?" is asked.
 */
#include "podcast/pages/HostSelectionTab.h"

#include "common/FeedText.h"
#include "platform/ui/Messages.h"
#include "podcast/Log.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Message number passed to showXvqError when HostNameEditExit finds the typed name already listed.
constexpr int kHostNameTakenMessage = 1020;
// Message number shown, with the link as its argument, when WebLinkROExit rejects a link.
constexpr int kInvalidWebLinkMessage = 1025;

// The values that make up a host, apart from the remote folder and the port, which the FTP page
// edits as well.
void copyHost(const PodcastRecord& from, PodcastRecord& to)
{
    to.HostName = from.HostName;
    to.HostType = from.HostType;
    to.WebsiteLink = from.WebsiteLink;
    to.FTPAddress = from.FTPAddress;
    to.UserName = from.UserName;
    to.LoginName = from.LoginName;
    to.Password = from.Password;
    to.HasUserName = from.HasUserName;
    to.HasLoginName = from.HasLoginName;
    to.HostWebsiteTemplate = from.HostWebsiteTemplate;
    to.LoginNameTemplate = from.LoginNameTemplate;
}

// Matches case-insensitively, so "MyHost" finds a row "myhost"; returns -1 for an empty list or no
// match.
int rowOf(const QListWidget& list, const QString& name)
{
    for (int row = 0; row < list.count(); ++row) {
        if (list.item(row)->text().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

} // namespace

HostSelectionTab::HostSelectionTab(QWidget* parent) : XvqPageWidget(XvqPage::HostSelection, parent)
{
    buildFields();
    connect(m_hostList, &QListWidget::currentRowChanged, this, [this] {
        // setCurrentRow calls made while filling also emit this signal; without this check,
        // refilling the list would load hosts and ask about saving.
        if (!filling())
            ExistingHostListBoxClick();
    });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { DeleteHostButtonClick(); });
    connect(m_hostName, &QLineEdit::editingFinished, this, [this] { HostNameEditExit(); });
    connect(m_webLink, &QLineEdit::editingFinished, this, [this] { WebLinkROExit(); });
    connect(m_userName, &QLineEdit::editingFinished, this, [this] { UserNameROExit(); });
    connect(m_userName, &QLineEdit::textEdited, this, [this] { UserNameROKeyUp(); });
    for (QLineEdit* field : {m_hostName, m_ftpAddress, m_userName, m_loginName, m_password, m_webLink}) {
        connect(field, &QLineEdit::textEdited, this, [this] { HostSettingsChange(); });
        // Every key press in these fields marks the host as changed and is also passed to the base
        // page's edit reporting.
        reportEdits(field, SIGNAL(textEdited(QString)));
    }
}

void HostSelectionTab::buildFields()
{
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;

    auto* listColumn = new QVBoxLayout;
    m_hostList = new QListWidget(this);
    m_hostList->setObjectName(QStringLiteral("ExistingHostListBox"));
    listColumn->addWidget(buddyLabel(tr("&Existing Hosts :"), m_hostList, this));
    listColumn->addWidget(m_hostList, 1);
    m_removeButton = namedButton("DeleteHostButton", tr("&Remove Host"), this);
    listColumn->addWidget(m_removeButton, 0, Qt::AlignLeft);
    // The list and field columns share the width 2:3.
    columns->addLayout(listColumn, 2);

    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](QLabel* label, QLineEdit* field) {
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_hostName = namedEdit("HostNameEdit", this);
    m_hostNameLabel = namedLabel("HostNameLabel", tr("&Host Name :"), this);
    addRow(m_hostNameLabel, m_hostName);
    m_ftpAddress = namedEdit("FTPAddressRO", this);
    m_ftpAddressLabel = namedLabel("FTPAddressLabel", tr("&FTP Address :"), this);
    addRow(m_ftpAddressLabel, m_ftpAddress);
    m_userName = namedEdit("UserNameRO", this);
    m_userNameLabel = namedLabel("UserNameLabel", tr("&User Name :"), this);
    addRow(m_userNameLabel, m_userName);
    m_loginName = namedEdit("LoginNameRO", this);
    m_loginNameLabel = namedLabel("LoginNameLabel", tr("&Login Name :"), this);
    addRow(m_loginNameLabel, m_loginName);
    m_password = namedEdit("PasswordEdit", this);
    m_password->setEchoMode(QLineEdit::Password);
    addRow(namedLabel("PasswordLabel", tr("&Password :"), this), m_password);
    m_webLink = namedEdit("WebLinkRO", this);
    m_webLink->setPlaceholderText(QStringLiteral("http://"));
    m_webLinkLabel = namedLabel("WebLinkLabel", tr("&Web Link :"), this);
    addRow(m_webLinkLabel, m_webLink);
    // The stretch row under the last field keeps the field rows packed at the top.
    grid->setRowStretch(row, 1);
    columns->addLayout(grid, 3);

    layout->addLayout(columns, 1);
    QPushButton* back = namedButton("HostBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("HostNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);
}

void HostSelectionTab::UIUpdate(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    const FillGuard guard(*this);
    m_host = record;
    // Cleared here so UploadPath and PortNo travel only when the user picks a row after this fill.
    m_loadedSinceUpdate = false;
    // When m_loadedName already equals the record's host, the files are not read again, so edits
    // kept in m_host stay.
    if (!record.HostName.isEmpty() && record.HostName != m_loadedName) {
        // Projects keep the host's address, links and names, not its password nor the way its
        // links are made: those come from the host files.
        PodcastRecord loaded = record;
        FtpHosts().UpdateHostInformation(loaded, record.HostName);
        record.HostType = loaded.HostType;
        record.Password = loaded.Password;
        record.HasUserName = loaded.HasUserName;
        record.HasLoginName = loaded.HasLoginName;
        record.HostWebsiteTemplate = loaded.HostWebsiteTemplate;
        record.LoginNameTemplate = loaded.LoginNameTemplate;
        copyHost(record, m_host);
        m_loadedName = record.HostName;
        m_hostChanged = false;
    }
    HostSelectionTabShow();
    UIUpdateHostInfo();
    // selectCurrentRow sets the type to None when the record's host has no row, and this line
    // hands that back to the record.
    record.HostType = m_host.HostType;
}

void HostSelectionTab::HostSelectionTabShow()
{
    m_hostList->clear();
    m_hostList->addItems(FtpHosts().hostRows());
    if (m_hostList->count() == 0)
        return;
    const int row = rowOf(*m_hostList, m_host.HostName);
    // An empty name or a name missing from the list falls back to the last row, with the user name
    // field disabled.
    if (row >= 0 && !m_host.HostName.isEmpty()) {
        m_hostList->setCurrentRow(row);
        return;
    }
    m_hostList->setCurrentRow(m_hostList->count() - 1);
    m_userName->setEnabled(false);
    m_userNameLabel->setEnabled(false);
}

void HostSelectionTab::selectCurrentRow()
{
    const int row = m_host.HostName.isEmpty() ? -1 : rowOf(*m_hostList, m_host.HostName);
    if (row >= 0) {
        m_hostList->setCurrentRow(row);
        return;
    }
    if (m_hostList->count() > 0)
        m_hostList->setCurrentRow(m_hostList->count() - 1);
    m_host.HostType = FtpHostType::None;
}

void HostSelectionTab::UIUpdateHostInfo()
{
    const FillGuard guard(*this);
    selectCurrentRow();
    // Everything is enabled first, so that the switch below only has to disable what the host type
    // fixes.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_hostName, m_ftpAddress, m_userName, m_loginName, m_webLink,
                                                           m_hostNameLabel, m_ftpAddressLabel, m_userNameLabel,
                                                           m_loginNameLabel, m_webLinkLabel})
        widget->setEnabled(true);
    switch (m_host.HostType) {
    case FtpHostType::Predefined:
        for (QWidget* widget : std::initializer_list<QWidget*>{m_ftpAddress, m_ftpAddressLabel, m_webLink,
                                                               m_webLinkLabel, m_hostName, m_hostNameLabel})
            widget->setEnabled(false);
        // Predefined hosts keep their address, link and name; the login name is editable only when
        // the host has one.
        if (m_host.HasLoginName == 0) {
            m_loginName->setEnabled(false);
            m_loginNameLabel->setEnabled(false);
        }
        break;
    case FtpHostType::Custom:
        // Custom and None hosts take no user name, so any value left in m_host is cleared before
        // the fields are filled.
        m_host.UserName.clear();
        m_userName->setEnabled(false);
        m_userNameLabel->setEnabled(false);
        m_hostName->setEnabled(false);
        m_hostNameLabel->setEnabled(false);
        break;
    case FtpHostType::None:
        m_host.UserName.clear();
        m_userName->setEnabled(false);
        m_userNameLabel->setEnabled(false);
        break;
    }
    m_ftpAddress->setText(m_host.FTPAddress);
    m_loginName->setText(m_host.LoginName);
    m_webLink->setText(m_host.WebsiteLink);
    m_hostName->setText(m_host.HostName);
    m_userName->setText(m_host.UserName);
    m_password->setText(m_host.Password);
    // Only custom hosts can be removed, matching the check in DeleteHostButtonClick.
    m_removeButton->setEnabled(m_host.HostType == FtpHostType::Custom);
}

void HostSelectionTab::takeFields()
{
    m_host.LoginName = m_loginName->text().trimmed();
    m_host.UserName = m_userName->text().trimmed();
    m_host.FTPAddress = m_ftpAddress->text().trimmed();
    m_host.WebsiteLink = m_webLink->text().trimmed();
    m_host.HostName = m_hostName->text().trimmed();
    // Blanks may belong to a password: it is taken as typed.
    m_host.Password = m_password->text();
}

StepVerdict HostSelectionTab::Gather(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    takeFields();
    copyHost(m_host, record);
    // Only a row picked since UIUpdate brings its own remote folder and port; otherwise the record
    // keeps the values the FTP page edits.
    if (m_loadedSinceUpdate) {
        record.UploadPath = m_host.UploadPath;
        record.PortNo = m_host.PortNo;
    }
    const QString& web = record.WebsiteLink;
    // Without a web link, the episode, feed, page and artwork links keep their previous values;
    // the artwork link is rebuilt only when there is an artwork file.
    if (!web.isEmpty()) {
        record.ItemURL = EpisodeAudioLink(record);
        record.FeedURL = WebLinkOfFile(web, record.FeedName);
        record.HTMLFileLink = WebLinkOfFile(web, record.HTMLFileName);
        if (!record.ArtworkFileName.isEmpty())
            record.FeedImageLink = WebLinkOfFile(web, record.ArtworkFileName);
    }
    if (!record.HostName.isEmpty()) {
        record.HostType = FtpHosts().UpdateHostType(record.HostName);
        m_host.HostType = record.HostType;
        // The answer does not affect the verdict: the page always proceeds, whether the host is
        // saved, declined or fails to save.
        if (m_hostChanged) {
            const QString question = tr("Save Changes for Host ") + record.HostName + QStringLiteral("?");
            if (showXvqMessage(m_context, question, platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
                SaveHostInformation(record, context);
        }
    }
    // Recording the name keeps the next UIUpdate from reloading the host and overwriting what was
    // just gathered.
    m_loadedName = record.HostName;
    return StepVerdict::Proceed;
}

bool HostSelectionTab::SaveHostInformation(PodcastRecord& record, const XvqContext& context)
{
    QString error;
    if (!FtpHosts().SaveHostInformation(record, &error)) {
        showXvqMessage(context,
                       tr("Could not save the settings of host \"%1\" (%2).").arg(record.HostName, error),
                       platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    m_hostChanged = false;
    record.HostType = FtpHosts().UpdateHostType(record.HostName);
    copyHost(record, m_host);
    m_loadedName = record.HostName;
    // A new host is listed among the custom hosts now, and can be removed.
    const FillGuard guard(*this);
    m_hostList->clear();
    m_hostList->addItems(FtpHosts().hostRows());
    UIUpdateHostInfo();
    return true;
}

void HostSelectionTab::offerToSaveHost()
{
    // Nothing is asked for an unnamed host, since the host files need a name to store it under.
    if (!m_hostChanged || m_host.HostName.isEmpty())
        return;
    const QString question = tr("Save Changes for Host ") + m_host.HostName + QStringLiteral("?");
    if (showXvqMessage(m_context, question, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    QString error;
    if (!FtpHosts().SaveHostInformation(m_host, &error))
        showXvqMessage(m_context, tr("Could not save the settings of host \"%1\" (%2).").arg(m_host.HostName, error),
                       platform::MB_OK | platform::MB_ICONERROR);
}

void HostSelectionTab::ExistingHostListBoxClick()
{
    const QListWidgetItem* item = m_hostList->currentItem();
    // Reselecting the current host's row does nothing, so a refill that lands on the same host
    // causes no reload.
    if (item == nullptr || item->text() == m_host.HostName)
        return;
    const QString row = item->text();
    // Edits of the host being left are not dropped without asking.
    takeFields();
    offerToSaveHost();
    makeCurrent(row);
}

void HostSelectionTab::makeCurrent(const QString& row)
{
    // Other pages are told only when the host name really changes.
    if (row != m_host.HostName)
        emit informationChanged();
    m_hostChanged = false;
    // The loaded host replaces m_host completely, so edits not saved through offerToSaveHost are
    // discarded here.
    FtpHosts().UpdateHostInformation(m_host, row);
    m_loadedName = m_host.HostName;
    m_loadedSinceUpdate = true;
    UIUpdateHostInfo();
}

void HostSelectionTab::DeleteHostButtonClick()
{
    if (m_host.HostType != FtpHostType::Custom)
        return;
    if (showXvqMessage(m_context, tr("Are you sure you want to remove ftp host?"),
                       platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    const QString name = m_host.HostName;
    // The row is taken before removal, because afterwards the name is no longer listed.
    const int removedRow = rowOf(*m_hostList, name);
    QString error;
    if (!FtpHosts().removeCustomHost(name, &error)) {
        showXvqMessage(m_context, tr("Could not remove host \"%1\" (%2).").arg(name, error),
                       platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    const QStringList rows = FtpHosts().hostRows();
    {
        const FillGuard guard(*this);
        m_hostList->clear();
        m_hostList->addItems(rows);
    }
    if (rows.isEmpty()) {
        // With no hosts left, the page switches to the entry named by kEnterYourHost.
        makeCurrent(QString::fromLatin1(kEnterYourHost));
        return;
    }
    // Selects the row that was above the removed one: removing row 3 of 5 leaves 4 rows and
    // selects row 2. A first or unlisted row falls back to the first row, and so does an index out
    // of range.
    makeCurrent(removedRow > 0 ? rows.value(removedRow - 1, rows.front()) : rows.front());
}

void HostSelectionTab::HostNameEditExit()
{
    const QString name = m_hostName->text().trimmed();
    if (name.isEmpty())
        return;
    // A name that matches a row is allowed only when it is the loaded host's own name, compared
    // case-insensitively, so renaming a host to a differently cased version of itself passes.
    if (rowOf(*m_hostList, name) >= 0 && name.compare(m_loadedName, Qt::CaseInsensitive) != 0) {
        showXvqError(m_context, kHostNameTakenMessage);
    } else if (const QString problem = FtpHosts::hostNameProblem(name); !problem.isEmpty()) {
        showXvqMessage(m_context,
                       tr("The host name \"%1\" cannot be used (%2). Please enter another name.").arg(name, problem),
                       platform::MB_OK | platform::MB_ICONERROR);
    } else {
        return;
    }
    // A rejected name is cleared and focus returns, so the user must enter another one before
    // leaving the field.
    m_hostName->clear();
    m_hostName->setFocus();
}

void HostSelectionTab::WebLinkROExit()
{
    const QString link = m_webLink->text().trimmed();
    if (link.isEmpty())
        return;
    if (!common::IsValidUrl(link)) {
        // Without a message sink, the rejection is only logged, but focus still returns to the
        // field.
        if (m_context.messages != nullptr)
            m_context.messages->ShowErrorMessage(kInvalidWebLinkMessage, {link});
        else
            qCWarning(lcPodcast) << "invalid web link" << link;
        m_webLink->setFocus();
        return;
    }
    if (!link.endsWith(QLatin1Char('/')))
        m_webLink->setText(link + QLatin1Char('/'));
}

void HostSelectionTab::UserNameROExit()
{
    // Leaving an empty user name field does not rebuild the link or login name from the host's
    // templates.
    if (m_host.HasUserName != 1 || m_userName->text().trimmed().isEmpty())
        return;
    UserNameROKeyUp();
}

void HostSelectionTab::UserNameROKeyUp()
{
    if (m_host.HasUserName != 1)
        return;
    m_host.UserName = m_userName->text().trimmed();
    m_host.LoginName = m_loginName->text().trimmed();
    // applyUserName works on m_host, and its web link and login name are shown afterwards under
    // the guard so these updates do not count as user edits.
    FtpHosts::applyUserName(m_host);
    const FillGuard guard(*this);
    m_webLink->setText(m_host.WebsiteLink);
    m_loginName->setText(m_host.LoginName);
}

void HostSelectionTab::HostSettingsChange()
{
    if (filling())
        return;
    // Reached only from user key presses; changes made while filling are ignored above.
    m_hostChanged = true;
    emit hostSettingsChanged();
}

void HostSelectionTab::clearFields()
{
    XvqPageWidget::clearFields();
    // With m_loadedName empty, the next UIUpdate reads the record's host from the host files
    // again.
    m_host = PodcastRecord();
    m_loadedName.clear();
    m_loadedSinceUpdate = false;
    m_hostChanged = false;
}

} // namespace podcast
