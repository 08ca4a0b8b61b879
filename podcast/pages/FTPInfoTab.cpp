/*
 * Builds the FTP page and moves the host's FTP address, remote folder, port and login name between
 * a PodcastRecord and the page's fields. UIUpdate fills the fields and keeps the record's password
 * and the context, and Gather reads the fields back, trimmed, choosing the port from the port
 * text. The browse button stays disabled until a chooser factory is set. A click gathers the
 * fields into a scratch record, asks about an empty password, connects a chooser under the wait
 * cursor and writes the folder the user picks back into the folder field. Edits to the address,
 * port and login name also emit hostSettingsChanged, and the folder gets a leading slash when its
 * editing finishes.
 */
#include "podcast/pages/FTPInfoTab.h"

#include "podcast/project/FtpHosts.h"
#include "podcast/builder/XvqPageSupport.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Message code handed to showXvqError when no chooser could be made or the connection failed.
constexpr int kCannotConnectMessage = 1024;

// The hourglass while the chooser connects, restored on every way out.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Copying is deleted so that no copy's destructor restores the cursor a second time for one
    // override.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

FTPInfoTab::FTPInfoTab(QWidget* parent) : XvqPageWidget(XvqPage::FTPInfo, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_address = namedEdit("FTPAddressEdit", this);
    form->addRow(buddyLabel(tr("FTP &Address :"), m_address, this), m_address);
    m_folder = namedEdit("UploadPathEdit", this);
    m_browse = namedButton("FTPBrowseButton", tr("Bro&wse ..."), this);
    // Stays disabled until setRemoteFolderChooserFactory supplies a callable factory.
    m_browse->setEnabled(false);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    form->addRow(buddyLabel(tr("&Remote Folder :"), m_folder, this), folderRow);
    m_port = namedEdit("PortNoEdit", this);
    m_port->setValidator(new QIntValidator(0, 65535, m_port));
    // Room for seven "0" characters plus 16 pixels, enough for the five digits the validator
    // allows.
    m_port->setMaximumWidth(m_port->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    form->addRow(buddyLabel(tr("&Port :"), m_port, this), m_port);
    m_loginName = namedEdit("LoginNameEdit", this);
    form->addRow(buddyLabel(tr("FTP &Login Name :"), m_loginName, this), m_loginName);
    layout->addLayout(form);
    layout->addStretch(1);

    QPushButton* back = namedButton("FTPBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("FTPNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    for (QLineEdit* field : {m_address, m_folder, m_port, m_loginName})
        reportEdits(field, SIGNAL(textEdited(QString)));
    // The folder is left out of this loop: it counts as an edit of the page but not as a change to
    // the host's settings.
    for (QLineEdit* field : {m_address, m_port, m_loginName})
        connect(field, &QLineEdit::textEdited, this, &FTPInfoTab::hostSettingsChanged);
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { UploadPathEditExit(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { FTPBrowseButtonClick(); });
}

void FTPInfoTab::setRemoteFolderChooserFactory(RemoteFolderChooserFactory factory)
{
    m_chooserFactory = std::move(factory);
    // An empty std::function converts to false, so clearing the factory disables the button again.
    m_browse->setEnabled(static_cast<bool>(m_chooserFactory));
}

void FTPInfoTab::UIUpdate(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    const FillGuard guard(*this);
    // A port of 0 counts as unset and is replaced in the record itself, before it is shown.
    if (record.PortNo == 0)
        record.PortNo = kDefaultFtpPort;
    m_address->setText(record.FTPAddress);
    m_folder->setText(record.UploadPath);
    m_port->setText(QString::number(record.PortNo));
    m_loginName->setText(record.LoginName);
    // The password has no field on this page; it is kept only so that browsing can log in.
    m_password = record.Password;
}

StepVerdict FTPInfoTab::Gather(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    record.FTPAddress = m_address->text().trimmed();
    record.UploadPath = m_folder->text().trimmed();
    record.LoginName = m_loginName->text().trimmed();
    const QString port = m_port->text().trimmed();
    // Empty text stores kDefaultFtpPort, text that toInt reads as 0 (such as "0") stores 0, and
    // anything else goes through portOrDefault; for example "2121" stores portOrDefault(2121).
    record.PortNo = port.isEmpty() ? kDefaultFtpPort : (port.toInt() == 0 ? 0 : portOrDefault(port.toInt()));
    return StepVerdict::Proceed;
}

void FTPInfoTab::UploadPathEditExit()
{
    const QString folder = m_folder->text().trimmed();
    // Example: "shows/audio" becomes "/shows/audio"; an empty folder or one already starting with
    // "/" is left unchanged.
    if (!folder.isEmpty() && !folder.startsWith(QLatin1Char('/')))
        m_folder->setText(QLatin1Char('/') + folder);
}

void FTPInfoTab::FTPBrowseButtonClick()
{
    if (!m_chooserFactory)
        return;
    // Disabled while the chooser works so a second click cannot start another connection; every
    // path after this re-enables it.
    m_browse->setEnabled(false);
    PodcastRecord host;
    host.Password = m_password;
    // Gather fills a scratch record, so the page's own record is untouched; the password is set
    // first because Gather does not write it.
    Gather(host, m_context);
    if (host.Password.isEmpty()
        && showXvqMessage(m_context, tr("No Password given for FTP Host. Do you want to Continue?"),
                          platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
        m_browse->setEnabled(true);
        return;
    }
    // The factory may give no chooser; connected then stays false and the same cannot-connect
    // error is shown.
    std::unique_ptr<RemoteFolderChooser> chooser = m_chooserFactory(this);
    bool connected = false;
    if (chooser) {
        const WaitCursor wait;
        connected = chooser->ConnectToRemoteHost(host.FTPAddress, host.PortNo == 0 ? kDefaultFtpPort : host.PortNo,
                                                 host.LoginName, host.Password, host.UploadPath);
    }
    if (!connected) {
        showXvqError(m_context, kCannotConnectMessage);
    } else if (chooser->chooseFolder()) {
        m_folder->setText(chooser->GetUploadPath());
        emit informationChanged();
    }
    m_browse->setEnabled(true);
}

} // namespace podcast
