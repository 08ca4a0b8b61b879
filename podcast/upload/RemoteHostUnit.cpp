/*
 * A modal dialog that connects to an FTP host through a transport made by the injected factory,
 * lets the user walk its folders, and hands back the folder shown when OK is pressed.
 * ConnectToRemoteHost waits in a local event loop for the login answer, then enters the requested
 * folder. directoryChanged then asks the server for its current folder, writes it into the path
 * box and calls refresh, which fills the list through RemoteFolderRows. Folder changes from the
 * buttons, F5/F7 and double-clicks all go through changeTo. m_busy and setBusy keep a second
 * request from starting while one is pending, and they pair the wait-cursor push with its pop.
 */
#include "podcast/upload/RemoteHostUnit.h"

#include "podcast/Log.h"
#include "podcast/upload/UploadSequence.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace podcast {

namespace {

// The browser gives up on a connection after 60000 ms and retries once.
constexpr uint32_t kConnectTimeoutMs = 60000;
constexpr uint32_t kConnectRetries = 1;
// Each list item stores its RemoteFolderRow::Image under this role. listDoubleClicked reads it
// back to tell folders, files and the way up apart, without looking at the caption or the icon.
constexpr int kImageRole = Qt::UserRole;

} // namespace

TRemoteHostForm::TRemoteHostForm(TransportFactory transports, QWidget* parent)
    : QDialog(parent), m_transports(std::move(transports))
{
    setObjectName(QStringLiteral("RemoteHostForm"));
    setWindowTitle(tr("Choose Folder To Upload Files"));
    m_host = new QLabel(tr("Remote Host :"), this);
    m_host->setObjectName(QStringLiteral("RemoteHost"));
    auto* pathLabel = new QLabel(tr("Remote Path : "), this);
    pathLabel->setObjectName(QStringLiteral("PathLabel"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("RemotePathEdit"));
    m_path->setReadOnly(true);
    pathLabel->setBuddy(m_path);
    m_refresh = new QPushButton(tr("&Refresh (F5)"), this);
    m_refresh->setObjectName(QStringLiteral("ToolRefreshButton"));
    m_parent = new QPushButton(tr("&Parent Dir (F7)"), this);
    m_parent->setObjectName(QStringLiteral("ToolParentDir"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("RemoteList"));
    m_list->setHeaderLabels({tr("File Name"), tr("File Size")});
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // RemoteFolderRows already gives the order: the way up first, then entries by name. The view's
    // own sorting would move the way-up row among the names.
    m_list->setSortingEnabled(false);
    QFont bold = m_list->font();
    bold.setBold(true);
    m_list->setFont(bold);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    const QStyle* style = this->style();
    // The order must match RemoteFolderRow::Image (File 0, Folder 1, Parent 2), because refresh
    // indexes this array with row.image.
    iconList = {style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_DirIcon),
                style->standardIcon(QStyle::SP_FileDialogToParent)};
    m_select = new QPushButton(tr("OK"), this);
    m_select->setObjectName(QStringLiteral("SelectButton"));
    m_select->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RemotePanel"));
    m_status->setFrameShape(QFrame::StyledPanel);

    connect(m_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    // ".." is passed to the server as a relative folder name, so it works whatever the current
    // path text says.
    connect(m_parent, &QPushButton::clicked, this,
            [this] { changeTo(QStringLiteral(".."), tr("Changing to parent directory.")); });
    connect(m_select, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { listDoubleClicked(item); });

    auto* top = new QHBoxLayout;
    top->addWidget(m_host, 1);
    top->addWidget(m_refresh);
    top->addWidget(m_parent);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(m_path, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_select);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(pathRow);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_status);
    resize(520, 420);
    // This status stays until ConnectToRemoteHost succeeds and directoryChanged replaces it.
    setStatus(tr("Connecting to Remote Host"));
}

TRemoteHostForm::~TRemoteHostForm() = default;

bool TRemoteHostForm::ConnectToRemoteHost(const QString& hostName, quint16 port, const QString& userName,
                                          const QString& password, const QString& remoteFolder)
{
    FtpConnectSettings settings;
    settings.host = hostName;
    // A port of 0 means the transport's default FTP port.
    settings.port = port > 0 ? port : kDefaultFtpPort;
    settings.user = userName;
    settings.password = password;
    settings.connectTimeoutMs = kConnectTimeoutMs;
    settings.connectRetries = kConnectRetries;
    m_host->setText(tr("Remote Host :") + QLatin1Char(' ') + hostName);
    // Each connect gets a fresh transport. Assigning the new one releases any transport from an
    // earlier call.
    FTPMain = m_transports();
    // Busy is set before the wait, so the list and buttons cannot start a request while the nested
    // event loop runs. Cancel stays enabled.
    setBusy(true);
    std::optional<FtpResult> result;
    QEventLoop wait;
    // The callback captures the locals by reference and ends the local loop once the answer
    // arrives.
    FTPMain->connectToHost(settings, [&](const FtpResult& connected) {
        result = connected;
        wait.quit();
    });
    // The callback may already have run inside connectToHost. In that case result is set, and exec
    // is skipped: a quit issued before exec would not end a loop started afterwards.
    if (!result)
        wait.exec();
    // On failure the transport is dropped. refresh and changeTo then return early on the null
    // FTPMain.
    if (!result->ok()) {
        qCWarning(lcPodcast) << "cannot connect to" << hostName << int(result->error) << result->reply;
        setBusy(false);
        FTPMain.reset();
        return false;
    }
    // A blank folder keeps the login folder. Otherwise changeDir's outcome is ignored:
    // directoryChanged runs either way, so a folder that cannot be entered leaves the login folder
    // shown and listed.
    if (remoteFolder.trimmed().isEmpty())
        directoryChanged();
    else
        FTPMain->changeDir(remoteFolder, [this](const FtpResult&) { directoryChanged(); });
    // Returns true as soon as the login succeeds. The dialog stays busy until the listing started
    // by directoryChanged comes back.
    return true;
}

bool TRemoteHostForm::chooseFolder()
{
    // Accepted only comes from the OK button; Cancel, Escape and the close box give Rejected.
    return exec() == QDialog::Accepted;
}

QString TRemoteHostForm::GetUploadPath() const
{
    // The path box holds the server's own printDir answer for the current folder, not a path typed
    // by the user.
    return m_path->text().trimmed();
}

QString TRemoteHostForm::statusText() const
{
    return m_status->text();
}

void TRemoteHostForm::setStatus(const QString& text)
{
    m_status->setText(text);
}

void TRemoteHostForm::setBusy(bool busy)
{
    // QApplication's override cursors stack, so every setBusy(true) must be matched by exactly one
    // setBusy(false), or the wait cursor stays.
    m_busy = busy;
    // Cancel stays usable: a slow server can always be left.
    for (QWidget* widget : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_refresh),
                            static_cast<QWidget*>(m_parent), static_cast<QWidget*>(m_select)})
        widget->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TRemoteHostForm::directoryChanged()
{
    setStatus(tr("Directory changed. Listing files..."));
    // If printDir fails, the path box keeps its old text; the listing runs anyway.
    FTPMain->printDir([this](const FtpResult& result, const QString& dir) {
        if (result.ok())
            m_path->setText(dir);
        refresh();
    });
}

void TRemoteHostForm::refresh()
{
    if (!FTPMain)
        return;
    // Coming from changeTo or ConnectToRemoteHost, the form is already busy. Calling setBusy(true)
    // again would push a second wait cursor that refresh's single setBusy(false) never pops.
    if (!m_busy)
        setBusy(true);
    // The folder text is taken when the request is made and handed to RemoteFolderRows, which uses
    // it to decide whether to offer the way up.
    const QString folder = m_path->text();
    // An empty path asks for the server's current folder.
    FTPMain->list(QString(), [this, folder](const FtpResult& result, const QList<FtpEntry>& entries) {
        // The list is cleared even when the listing fails, so entries of the previous folder never
        // remain under a new path.
        m_list->clear();
        for (const RemoteFolderRow& row : RemoteFolderRows(folder, entries)) {
            auto* item = new QTreeWidgetItem(m_list, {row.caption, row.size});
            item->setIcon(0, iconList[row.image]);
            item->setData(0, kImageRole, int(row.image));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        setBusy(false);
        setStatus(result.ok() ? tr("Listing done.") : tr("Cannot list the folder. ") + result.reply.trimmed());
    });
}

void TRemoteHostForm::changeTo(const QString& folder, const QString& status)
{
    // Requests made while another is pending are dropped, not queued. A second F7 or double-click
    // during a change does nothing.
    if (!FTPMain || m_busy)
        return;
    setStatus(status);
    setBusy(true);
    // On failure the server stays in the old folder. The list and path are left as they were, and
    // only busy is cleared.
    FTPMain->changeDir(folder, [this](const FtpResult& result) {
        if (!result.ok()) {
            setBusy(false);
            const QString why = result.reply.trimmed();
            setStatus(why.isEmpty() ? tr("Cannot change the directory") : tr("Cannot change the directory: ") + why);
            return;
        }
        // On success busy stays set through printDir and the listing; refresh's callback clears
        // it.
        directoryChanged();
    });
}

void TRemoteHostForm::listDoubleClicked(QTreeWidgetItem* item)
{
    if (item == nullptr) {
        setStatus(tr("Listing done."));
        return;
    }
    // An item without the role reads as 0, which is File. File rows do nothing on double-click.
    const int image = item->data(0, kImageRole).toInt();
    if (image == RemoteFolderRow::Parent) {
        changeTo(QStringLiteral(".."), tr("Changing to parent directory."));
    } else if (image == RemoteFolderRow::Folder) {
        const QString name = item->text(0);
        // The caption is joined to the current path with one slash, for example "/pub" and "shows"
        // give "/pub/shows". Only the status text uses the trimmed name.
        changeTo(RemotePathJoin(m_path->text(), name), tr("Changing to ") + name.trimmed());
    }
}

void TRemoteHostForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        // F5 is ignored while busy. F7 needs no check here, because changeTo refuses on its own
        // while busy.
        if (!m_busy)
            refresh();
        return;
    }
    if (event->key() == Qt::Key_F7) {
        changeTo(QStringLiteral(".."), tr("Changing to parent directory."));
        return;
    }
    // Other keys go to QDialog, which handles Enter for the default OK button and Escape for
    // reject.
    QDialog::keyPressEvent(event);
}

void TRemoteHostForm::done(int result)
{
    // Clearing busy first pops the wait cursor even when the window closes mid-request.
    if (m_busy)
        setBusy(false);
    // Closing ends the session (the transport itself goes with the window).
    if (FTPMain)
        FTPMain->disconnectFromHost();
    QDialog::done(result);
}

} // namespace podcast
