/*
 * A modal window that drives one UploadSequence per showing. showEvent creates the transport and
 * the sequence and queues Start. feed passes each event to the sequence, mirrors its log and
 * button flags through refresh, and runs the returned commands in order. Transport callbacks and
 * the overwrite answer become new events fed back in, so every decision stays in UploadSequence
 * and this class only translates between it and the FTP transport and widgets. Upload fills the
 * connection settings, runs the window modally and returns the delivered local paths. Cancel,
 * Escape and the close event all ask for confirmation while the sequence runs.
 */
#include "podcast/upload/UploadStatusUnit.h"

#include "common/ErrCodes.h"
#include "platform/ui/Messages.h"
#include "podcast/upload/FileOverwriteUnit.h"
#include "podcast/ftp/SimpFTP.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Uploads wait up to 300000 ms for a connection and retry three times.
constexpr uint32_t kConnectTimeoutMs = 300000;
constexpr uint32_t kConnectRetries = 3;

} // namespace

TUploadingForm::TUploadingForm(const platform::Messages& messages, TransportFactory transports, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_transports(std::move(transports))
{
    setObjectName(QStringLiteral("UploadingForm"));
    setWindowTitle(tr("Server Status"));
    // No close-button hint is given, so the window is left through OK, Cancel or the confirmation
    // below.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("ConnectionStatus"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("UploadProgressBar"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_ok = new QPushButton(tr("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    // Both buttons start disabled; refresh enables them from the sequence's flags.
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(tr("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setEnabled(false);
    // Without this, Enter could land on Cancel and raise the cancel question.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_log, 1);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(520, 340);

    // The question is stored in a member, and its result is fed back as an OverwriteAnswer. This
    // default shows a TOverwriteMessageForm parented to this window.
    askOverwrite = [](QWidget* owner, const QString& message) {
        TOverwriteMessageForm dialog(owner);
        return AskOverwrite(dialog, message);
    };
}

TUploadingForm::~TUploadingForm() = default;

void TUploadingForm::SetFileList(const QStringList& files)
{
    // The list must be set before the window is shown, because showEvent copies m_files into the
    // new sequence.
    m_files = files;
}

void TUploadingForm::prepareUpload(const QString& userName, const QString& password, const QString& hostName,
                                   const QString& remoteDir, int port)
{
    m_settings = FtpConnectSettings{};
    m_settings.host = hostName;
    m_settings.user = userName;
    m_settings.password = password;
    // A port of 0 or below means 21.
    m_settings.port = port > 0 ? port : 21;
    m_settings.connectTimeoutMs = kConnectTimeoutMs;
    m_settings.connectRetries = kConnectRetries;
    m_remoteDir = remoteDir;
    // Clearing m_started lets the next showing start a new sequence.
    m_started = false;
}

QStringList TUploadingForm::Upload(const QString& userName, const QString& password, const QString& hostName,
                                   const QString& remoteDir, int port)
{
    prepareUpload(userName, password, hostName, remoteDir, port);
    // exec returns only after done. The result comes from the sequence created during this
    // showing.
    exec();
    return delivered();
}

QStringList TUploadingForm::delivered() const
{
    // Nothing was delivered if the window was never shown.
    if (!m_sequence)
        return {};
    // The delivered set has no order, so the list is sorted to keep the result stable.
    QStringList files = m_sequence->delivered().values();
    files.sort();
    return files;
}

void TUploadingForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(0, 128, 0); }"));
    // One sequence per showing: showing the window again after a question closed starts none.
    if (m_started)
        return;
    m_started = true;
    m_shownLines = 0;
    m_log->clear();
    // Each showing gets a fresh transport. Replacing the old one destroys it, along with its
    // signal connections.
    FTPMain = m_transports();
    connect(FTPMain.get(), &FtpTransport::stateChanged, this,
            [this](TWinInetState state) { feed(UploadEvent(UploadEvent::StateChanged, int(state))); });
    connect(FTPMain.get(), &FtpTransport::progress, this, &TUploadingForm::UpdateQuickProgress);
    m_sequence = std::make_unique<UploadSequence>(m_files, [](const QString& path) {
        return QFileInfo(path).isFile();
    });
    // Start is queued rather than fed here, so the window is on screen before the connection
    // begins and handle is not entered from inside showEvent.
    QTimer::singleShot(0, this, [this] { feed(UploadEvent(UploadEvent::Start)); });
}

void TUploadingForm::UpdateQuickProgress(const TFTPProgressInfo& progress)
{
    // Byte progress goes straight to the bar, bypassing the sequence. Its ResetProgress and
    // FillProgress commands later override it.
    m_progress->setValue(QuickProgressPercent(progress));
}

void TUploadingForm::feed(const UploadEvent& event)
{
    if (!m_sequence)
        return;
    // The first refresh shows new log lines and buttons before any command runs, for example
    // before a question opens. A command can feed further events before it returns, so a second
    // refresh shows their result.
    const QList<UploadCommand> commands = m_sequence->handle(event);
    refresh();
    for (const UploadCommand& command : commands)
        run(command);
    refresh();
}

void TUploadingForm::run(const UploadCommand& command)
{
    switch (command.kind) {
    case UploadCommand::Connect:
        connectAndEnter();
        return;
    case UploadCommand::ListFolder:
        // Entry names are collected even when the listing failed. The sequence looks at them only
        // on Listed.
        FTPMain->list(command.remotePath, [this](const FtpResult& result, const QList<FtpEntry>& entries) {
            UploadEvent event(result.ok() ? UploadEvent::Listed : UploadEvent::ListFailed);
            for (const FtpEntry& entry : entries)
                event.names.append(entry.name);
            event.reply = result.reply;
            feed(event);
        });
        return;
    case UploadCommand::AskOverwrite:
        // Asked from a fresh call, so that the question's own event loop never runs inside a
        // transport's report.
        QTimer::singleShot(0, this, [this, text = command.text] {
            UploadEvent event(UploadEvent::Answered);
            // The dialog runs its own event loop here. The answer comes back as a separate event.
            event.answer = askOverwrite(this, text);
            feed(event);
        });
        return;
    case UploadCommand::PutFile:
        FTPMain->putFile(command.localPath, command.remotePath, [this](const FtpResult& result) {
            UploadEvent event(UploadEvent::PutDone);
            event.ok = result.ok();
            // The error text is built only on failure, from the transport's error and the server's
            // reply.
            event.reply = result.ok() ? QString() : winInetErrorText(result.error, m_settings.host, m_settings.user) +
                                                        QLatin1Char(' ') + result.reply.trimmed();
            feed(event);
        });
        return;
    case UploadCommand::Abort:
        // Any callback that arrives after the abort lands in the Cancelled state and is ignored by
        // the sequence.
        FTPMain->abort();
        return;
    case UploadCommand::Disconnect:
        FTPMain->disconnectFromHost();
        return;
    case UploadCommand::ResetProgress:
        m_progress->setValue(0);
        return;
    case UploadCommand::FillProgress:
        m_progress->setValue(m_progress->maximum());
        return;
    case UploadCommand::Close:
        // Calling done directly skips the reject override, so closing after a confirmed cancel
        // asks nothing more.
        done(QDialog::Rejected);
        return;
    }
}

void TUploadingForm::connectAndEnter()
{
    // The chain runs connect, then changeDir if a folder was asked for, then printDir, and ends in
    // one Connected or ConnectFailed event.
    FTPMain->connectToHost(m_settings, [this](const FtpResult& result) {
        if (!result.ok()) {
            UploadEvent failed(UploadEvent::ConnectFailed);
            failed.reply = winInetErrorText(result.error, m_settings.host, m_settings.user);
            if (!result.reply.trimmed().isEmpty())
                failed.reply += QLatin1Char(' ') + result.reply.trimmed();
            feed(failed);
            return;
        }
        // Shared by both branches below. It reports the server's folder together with whether the
        // requested folder was entered.
        const auto printed = [this](bool entered, const QString& reply) {
            FTPMain->printDir([this, entered, reply](const FtpResult& printResult, const QString& dir) {
                UploadEvent connected(UploadEvent::Connected);
                // If printDir fails, the requested m_remoteDir is reported as the folder.
                connected.folder = printResult.ok() ? dir : m_remoteDir;
                connected.folderEntered = entered;
                connected.reply = reply;
                feed(connected);
            });
        };
        if (m_remoteDir.trimmed().isEmpty()) {
            // With no folder asked for, the login folder counts as entered.
            printed(true, {});
            return;
        }
        FTPMain->changeDir(m_remoteDir, [this, printed](const FtpResult& changed) {
            // The reply names the folder first: m_remoteDir "shows" and a reply of " No such
            // folder " give "shows No such folder".
            printed(changed.ok(), m_remoteDir + QLatin1Char(' ') + changed.reply.trimmed());
        });
    });
}

void TUploadingForm::refresh()
{
    if (!m_sequence)
        return;
    const QStringList& log = m_sequence->log();
    // m_shownLines counts the lines already shown, so nested feeds never append a line twice.
    // showEvent resets it when the text is cleared.
    for (; m_shownLines < log.size(); ++m_shownLines)
        m_log->appendPlainText(log[m_shownLines]);
    m_ok->setEnabled(m_sequence->okEnabled());
    m_cancel->setEnabled(m_sequence->cancelEnabled());
    // Once the upload has ended, OK becomes the default button and Enter closes the window.
    if (m_sequence->okEnabled() && !m_cancel->isEnabled())
        m_ok->setDefault(true);
}

void TUploadingForm::CancelButtonClick()
{
    // MB_DEFBUTTON2 makes No the default, so a stray Enter does not cancel.
    const int answer = m_messages.ShowMessageBox(tr("Do you want to cancel uploading your podcast?"),
                                                 QString::fromLatin1(kRecorderCaption),
                                                 platform::MB_YESNO | platform::MB_ICONQUESTION |
                                                     platform::MB_DEFBUTTON2);
    if (answer != platform::IDYES)
        return;
    // If the sequence ended while the question was open, it ignores this event.
    feed(UploadEvent(UploadEvent::CancelConfirmed));
}

void TUploadingForm::reject()
{
    // Escape and the window's close ask before they stop a running upload.
    if (m_sequence && m_sequence->running()) {
        // While the sequence runs, Escape only asks. Once it has ended, Escape closes the window
        // as Rejected.
        CancelButtonClick();
        return;
    }
    QDialog::reject();
}

void TUploadingForm::closeEvent(QCloseEvent* event)
{
    if (m_sequence && m_sequence->running()) {
        // Ignoring the event keeps the window open while the question is asked.
        event->ignore();
        CancelButtonClick();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace podcast
