/*
 * Implements the upload state machine declared in the header. handle takes one event, updates the
 * state, log, button flags and delivered set, and returns commands for the window to run in order.
 * StateChanged and CancelConfirmed are handled before the per-state switch. Every other event is
 * dispatched on m_state and ignored where it does not belong. nextFile, putCurrent, finish and
 * stop each set the next state and build its commands. m_index moves only in nextFile, so
 * m_files[m_index] is the current file in Listing, Asking and Putting.
 */
#include "podcast/upload/UploadSequence.h"

#include "podcast/ftp/SimpFTP.h"

#include <QFileInfo>

#include <utility>

namespace podcast {

// States 3 and anything above 5 fall to the default and add no log line.
QString TransportStateLine(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Disconnecting...");
    case 1:
        return QStringLiteral("No connection to remote host.");
    case 2:
        return QStringLiteral("Connecting .....");
    case 4:
        return QStringLiteral("Resolving the host name.");
    case 5:
        return QStringLiteral("Host name resolved. Trying to connect...");
    default:
        return {};
    }
}

QString RemotePathJoin(const QString& folder, const QString& name)
{
    // The slash is added only when the folder has none at its end: "/pub" and "a.mp3" give
    // "/pub/a.mp3", and "" with "a.mp3" gives "a.mp3".
    return folder.isEmpty() ? name : AddRemoteSlash(folder) + name;
}

UploadSequence::UploadSequence(QStringList files, std::function<bool(const QString&)> exists)
    : m_files(std::move(files)), m_exists(std::move(exists))
{
}

bool UploadSequence::running() const
{
    // Idle before Start and the three end states are not running. In those states Cancel and
    // closing need no confirmation.
    return m_state == UploadState::Connecting || m_state == UploadState::Listing || m_state == UploadState::Asking ||
           m_state == UploadState::Putting;
}

QList<UploadCommand> UploadSequence::handle(const UploadEvent& event)
{
    // The connection's state lines come in every state; after the end only the loss of the
    // connection still matters (it enables OK).
    if (event.kind == UploadEvent::StateChanged) {
        // m_done is set only by finish, so state lines are still logged after stop or cancel.
        if (!m_done) {
            if (const QString line = TransportStateLine(event.state); !line.isEmpty())
                add(line);
        }
        // State 1, whose line is "No connection to remote host.", enables OK whatever the state,
        // even mid-upload.
        if (event.state == 1)
            m_okEnabled = true;
        return {};
    }
    // Cancel stops the work wherever it stands; the window closes.
    if (event.kind == UploadEvent::CancelConfirmed) {
        // A confirmation that arrives after the sequence ended, or before Start, changes nothing
        // and runs no command.
        if (!running())
            return {};
        m_cancelled = true;
        m_state = UploadState::Cancelled;
        m_cancelEnabled = false;
        m_okEnabled = true;
        add(QStringLiteral("Upload Canceled."));
        // Abort comes before Disconnect so a pending transfer is stopped first. Close then shuts
        // the window without another question.
        return {{UploadCommand::Abort}, {UploadCommand::Disconnect}, {UploadCommand::Close}};
    }
    switch (m_state) {
    case UploadState::Idle:
        if (event.kind != UploadEvent::Start)
            return {};
        // Only the first Start counts; later ones fall into other states and are ignored.
        m_state = UploadState::Connecting;
        // Cancel works from the start: a connection attempt can take minutes.
        m_cancelEnabled = true;
        return {{UploadCommand::Connect}};
    case UploadState::Connecting:
        if (event.kind == UploadEvent::ConnectFailed) {
            // An empty reply adds no log line.
            if (!event.reply.isEmpty())
                add(event.reply);
            m_state = UploadState::Stopped;
            m_cancelEnabled = false;
            m_okEnabled = true;
            // Only the bar is reset here; no Disconnect command is issued.
            return {{UploadCommand::ResetProgress}};
        }
        if (event.kind != UploadEvent::Connected)
            return {};
        add(QStringLiteral("Connected."));
        // m_folder is the folder the server reports after the change. Every listing and remote
        // path uses it.
        m_folder = event.folder;
        // Files are never put into the login folder instead of the one asked for.
        if (!event.folderEntered) {
            add(QStringLiteral("Couldn't change to the remote folder. ") + event.reply);
            return stop();
        }
        // An empty list stops without finish, so neither summary line is logged and the bar is
        // reset.
        if (m_files.isEmpty())
            return stop();
        // The first call moves m_index from -1 to 0.
        return nextFile();
    case UploadState::Listing: {
        if (event.kind == UploadEvent::ListFailed) {
            // Without the listing it is unknown whether a file would be overwritten: not sent.
            ++m_failures;
            // The file counts as a failure, which makes finish report an incomplete upload.
            add(QStringLiteral("Cannot list the remote folder; ") + QFileInfo(m_files[m_index]).fileName() +
                QStringLiteral(" not uploaded. ") + event.reply);
            return nextFile();
        }
        if (event.kind != UploadEvent::Listed)
            return {};
        const QString name = QFileInfo(m_files[m_index]).fileName();
        // Names compare case-insensitively: a remote "Show.MP3" triggers the question for a local
        // "show.mp3".
        if (!event.names.contains(name, Qt::CaseInsensitive))
            return putCurrent();
        m_state = UploadState::Asking;
        return {{UploadCommand::AskOverwrite, {}, {},
                 QStringLiteral("The file ") + name + QStringLiteral(" already exists at remote location. ") +
                     QStringLiteral("Do you want to overwrite it?")}};
    }
    case UploadState::Asking:
        if (event.kind != UploadEvent::Answered)
            return {};
        switch (event.answer) {
        case OverwriteCancel:
            // Cancel in the question stops the whole sequence, not just this file, and adds no
            // summary line.
            return stop();
        case OverwriteNo:
            // The server keeps a file of its own under that name: this one was not sent.
            return nextFile();
        case OverwriteYesToAll:
            // After Yes to all, nextFile puts every later file directly, without listing the
            // folder.
            m_yesToAll = true;
            return putCurrent();
        case OverwriteYes:
            return putCurrent();
        default:
            return {};
        }
    case UploadState::Putting:
        if (event.kind != UploadEvent::PutDone)
            return {};
        if (event.ok) {
            // The local path is recorded, which is what delivered() and DeliveredEpisodes work
            // with.
            m_delivered.insert(m_files[m_index]);
        } else {
            ++m_failures;
            add(QFileInfo(m_files[m_index]).fileName() + QStringLiteral(" could not be uploaded. ") + event.reply);
        }
        return nextFile();
    case UploadState::Finished:
    case UploadState::Stopped:
    case UploadState::Cancelled:
        return {};
    }
    return {};
}

QList<UploadCommand> UploadSequence::nextFile()
{
    // Each file's progress starts at nothing; after the last one the bar stays full.
    QList<UploadCommand> commands{{UploadCommand::ResetProgress}};
    // m_index is incremented before each test, starting from the current file. A missing local
    // file is counted, logged and skipped without any command. For example, with three files and
    // the second missing, one call after the first PutDone moves straight on to the third.
    while (++m_index < m_files.size()) {
        const QString& path = m_files[m_index];
        if (!m_exists(path)) {
            ++m_failures;
            add(path + QStringLiteral(" does not exist. Continuing with other."));
            continue;
        }
        add(QStringLiteral("Uploading File ") + path);
        if (m_yesToAll) {
            commands += putCurrent();
            return commands;
        }
        m_state = UploadState::Listing;
        // The listing's names come back in a Listed event and are checked against the current
        // file's name.
        commands.append({UploadCommand::ListFolder, {}, m_folder, {}});
        return commands;
    }
    // The loop ran out of files. finish's progress command follows the ResetProgress added above,
    // so the bar ends as finish decides.
    commands += finish();
    return commands;
}

QList<UploadCommand> UploadSequence::putCurrent()
{
    m_state = UploadState::Putting;
    const QString& path = m_files[m_index];
    // The remote name is the local file name under m_folder: "C:/ep/a.mp3" with folder "/pub"
    // gives "/pub/a.mp3".
    return {{UploadCommand::PutFile, path, RemotePathJoin(m_folder, QFileInfo(path).fileName()), {}}};
}

QList<UploadCommand> UploadSequence::finish()
{
    m_state = UploadState::Finished;
    // From here on, state lines are no longer logged.
    m_done = true;
    m_okEnabled = true;
    m_cancelEnabled = false;
    // An upload that left a file behind is not complete, and its bar does not say so either.
    if (m_failures > 0) {
        add(QStringLiteral("One or more files could not be uploaded."));
        // Any failure leaves the bar empty and logs the incomplete line instead of the completion
        // line.
        return {{UploadCommand::ResetProgress}, {UploadCommand::Disconnect}};
    }
    add(QStringLiteral("Upload Complete."));
    return {{UploadCommand::FillProgress}, {UploadCommand::Disconnect}};
}

QList<UploadCommand> UploadSequence::stop()
{
    // Unlike finish, m_done stays false, so later state lines still reach the log.
    m_state = UploadState::Stopped;
    m_okEnabled = true;
    m_cancelEnabled = false;
    return {{UploadCommand::ResetProgress}, {UploadCommand::Disconnect}};
}

} // namespace podcast
