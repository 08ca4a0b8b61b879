/*
 * Runs FTP engine operations on one worker thread and brings their results back to the GUI thread.
 * Each public call queues a closure; the worker runs them in order against the engine, and each
 * completion is pushed onto m_deliveries and posted, so that event() runs one delivery per posted
 * message. State and progress from the engine take the same delivery path, so callbacks, signals,
 * m_state and m_pending change on the GUI thread only. abort() empties the queue, raises the
 * engine's abort flag, waits until the worker has disconnected, and then reports each dropped
 * operation as cancelled. The engine's putFile() uploads under a temporary name and renames the
 * file into place.
 */
#include "podcast/ftp/FtpTransport.h"

#include "podcast/Log.h"

#include <QRandomGenerator>

#include <condition_variable>
#include <thread>

namespace podcast {

bool isSafeRemoteName(const QString& path)
{
    // Refuses CR, LF and NUL, which would split or cut short an FTP command line that carries the
    // name.
    return !path.contains(u'\r') && !path.contains(u'\n') && !path.contains(QChar(0));
}

FtpResult unsafeRemoteName()
{
    return FtpResult{FtpError::ExtendedError, QStringLiteral("501 Line breaks are not allowed in a remote name.")};
}

QString remoteTemporaryPath(const QString& remotePath)
{
    // A random 32-bit number as eight hex digits, so "a.mp3" becomes something like
    // "a.mp3.0001f2a3.tmp"; a new suffix is drawn on each call.
    const QString unique = QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, u'0');
    return remotePath + u'.' + unique + QStringLiteral(".tmp");
}

FtpResult FtpEngine::putFile(const QString& localPath, const QString& remotePath)
{
    // A partial upload never takes the final name. On success the result returned is store()'s,
    // with its reply.
    if (!connected())
        return FtpResult{FtpError::NotConnected, QString()};
    if (!isSafeRemoteName(remotePath))
        return unsafeRemoteName();
    const QString temporary = remoteTemporaryPath(remotePath);
    const FtpResult stored = store(localPath, temporary);
    // The temporary copy is cleaned up, or the caller is told it may remain.
    if (!stored.ok())
        return discard(temporary, stored);
    const FtpResult renamed = rename(temporary, remotePath);
    if (renamed.ok())
        return stored;
    // Some servers refuse to rename onto a name that is taken. The old file is then set aside under
    // a name of its own, the new one takes its name, and only then is the old one removed: the name
    // is without a file between two commands only, and the old file stays whole until the new one
    // is in place. A folder of that name is never moved.
    if (!connected() || !isFile(remotePath))
        return discard(temporary, renamed);
    const QString aside = remoteTemporaryPath(remotePath);
    if (!rename(remotePath, aside).ok())
        return discard(temporary, renamed);
    FtpResult moved = rename(temporary, remotePath);
    // If the new file cannot take the name, the old one is moved back; if that fails too, the
    // reply says where it is kept.
    if (!moved.ok()) {
        if (!rename(aside, remotePath).ok()) {
            moved.reply += QStringLiteral(" The file that was there is kept on the server as %1.").arg(aside);
            qCWarning(lcPodcast).noquote() << "FTP: the file" << remotePath << "could not be put back; it is" << aside;
        }
        return discard(temporary, moved);
    }
    // Failing to remove the set-aside copy still counts as success, because the new file is
    // already in place.
    if (!remove(aside).ok())
        qCInfo(lcPodcast).noquote() << "FTP: the replaced file stays on the server as" << aside;
    return stored;
}

FtpResult FtpEngine::discard(const QString& temporary, FtpResult failure)
{
    // An abort ends the connection; without one the server keeps what it was sent.
    if (failure.error != FtpError::OperationCancelled && connected()) {
        // Refused as well when the server never made the file.
        const FtpResult removed = remove(temporary);
        if (!removed.ok())
            qCInfo(lcPodcast).noquote() << "FTP: no temporary file" << temporary << "removed:" << removed.reply;
        return failure;
    }
    // No removal was possible, so the reply warns that the temporary copy may remain. That warning
    // is not added for NotConnected or LocalFileNotFound. A reply "426 Aborted" becomes "426
    // Aborted. The part sent may remain on the server as a.mp3.0001f2a3.tmp."; an empty reply
    // leaves just the second sentence.
    if (failure.error != FtpError::NotConnected && failure.error != FtpError::LocalFileNotFound) {
        QString reply = failure.reply.trimmed();
        if (!reply.isEmpty() && !reply.endsWith(u'.'))
            reply += u'.';
        failure.reply = (reply + QStringLiteral(" The part sent may remain on the server as %1.")
                                     .arg(temporary.section(u'/', -1)))
                            .trimmed();
    }
    return failure;
}

QString winInetStateText(TWinInetState state, const QString& host)
{
    // A status line per connection state, naming the host where the state has one.
    switch (state) {
    case TWinInetState::wsDisconnecting:
        return QStringLiteral("Disconnecting from %1").arg(host);
    case TWinInetState::wsNone:
        return QStringLiteral("No connection");
    case TWinInetState::wsConnecting:
        return QStringLiteral("Connecting to %1").arg(host);
    case TWinInetState::wsConnected:
        return QStringLiteral("Connected to %1").arg(host);
    case TWinInetState::wsResolving:
        return QStringLiteral("Resolving name %1").arg(host);
    case TWinInetState::wsResolved:
        return QStringLiteral("Resolved name %1").arg(host);
    }
    return QStringLiteral("Unknown state!  Contact support ...");
}

QString winInetErrorText(FtpError error, const QString& host, const QString& user)
{
    // LoginFailure and CannotConnect share one message, and every error not listed gets the
    // general one.
    switch (error) {
    case FtpError::Timeout:
        return QStringLiteral("Connection to %1 timed out").arg(host);
    case FtpError::InternalError:
        return QStringLiteral("Internal WININET error");
    case FtpError::NameNotResolved:
        return QStringLiteral("Unable to resolve host name '%1'").arg(host);
    case FtpError::IncorrectUserName:
        return QStringLiteral("Bad user name: '%1' connecting to %2").arg(user, host);
    case FtpError::IncorrectPassword:
        return QStringLiteral("Bad password connecting to %1").arg(host);
    case FtpError::LoginFailure:
    case FtpError::CannotConnect:
        return QStringLiteral("Unable to connect to %1").arg(host);
    default:
        return QStringLiteral("General Connection Error to %1").arg(host);
    }
}

// One item of the worker's queue: run(false) does the work on the worker; run(true) only reports
// the operation as cancelled, without touching the engine.
using QueuedOperation = std::function<void(bool cancelled)>;

// Owns the engine and the only thread that calls it. mutex guards the queue and both flags; wake
// signals new work or a stop, and idle signals that an operation has ended.
class FtpTransport::Worker {
public:
    explicit Worker(std::unique_ptr<FtpEngine> engine) : engine(std::move(engine))
    {
        // The engine gets the abort flag, which lives as long as the worker, before the thread can
        // start any operation.
        this->engine->setAbortFlag(&abortFlag);
        thread = std::thread([this] { run(); });
    }

    // run() returns only once the queue is empty, so operations still queued run before the join
    // completes.
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty())
                return;
            QueuedOperation operation = std::move(queue.front());
            queue.pop_front();
            // running stays true while the lock is released, so abort() waits for the current
            // operation as well as for the queue.
            running = true;
            lock.unlock();
            // Runs without the lock, so new work can be queued and abort() can raise the flag
            // while it runs.
            operation(false);
            lock.lock();
            running = false;
            idle.notify_all();
        }
    }

    std::unique_ptr<FtpEngine> engine;
    std::atomic<bool> abortFlag{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<QueuedOperation> queue;
    bool running = false;
    bool stopping = false;
    std::thread thread;
};

FtpTransport::FtpTransport(std::unique_ptr<FtpEngine> engine, QObject* parent)
    : QObject(parent)
    , m_worker(std::make_unique<Worker>(std::move(engine)))
{
    m_poster.setReceiver(this);
    qRegisterMetaType<podcast::TWinInetState>();
    qRegisterMetaType<podcast::TFTPProgressInfo>();
    // The sinks are called on the worker and only hand closures to deliver(). m_state is therefore
    // read and set on the GUI thread, and a repeated state is not emitted again.
    m_worker->engine->setSinks(
        [this](TWinInetState state) {
            deliver([this, state] {
                if (state == m_state)
                    return;
                m_state = state;
                emit stateChanged(state);
            });
        },
        [this](const TFTPProgressInfo& value) { deliver([this, value] { emit progress(value); }); });
}

FtpTransport::~FtpTransport()
{
    // abort() comes first, so queued work is reported cancelled and the connection is closed on
    // the worker; resetting the worker then joins its thread.
    abort();
    m_worker.reset();
}

// The message number is the transport's own; the poster delivers only to this transport.
constexpr uint32_t kDeliveryMessage = 1;

// Each closure gets exactly one posted message; the lock guards the deque, which the worker fills
// and the GUI thread empties.
void FtpTransport::deliver(std::function<void()> onGuiThread)
{
    {
        const std::lock_guard lock(m_deliveriesLock);
        m_deliveries.push_back(std::move(onGuiThread));
    }
    m_poster.post(kDeliveryMessage);
}

bool FtpTransport::event(QEvent* event)
{
    if (event->type() != platform::PostedMessage::eventType())
        return QObject::event(event);
    std::function<void()> next;
    {
        const std::lock_guard lock(m_deliveriesLock);
        if (m_deliveries.empty())
            return true;
        next = std::move(m_deliveries.front());
        m_deliveries.pop_front();
    }
    next();
    return true;
}

void FtpTransport::queueOperation(std::function<FtpResult()> work, std::function<void(const FtpResult&)> finish)
{
    // m_pending counts operations queued but not yet completed on the GUI thread.
    ++m_pending;
    // The caller's callback may hold Qt objects' guards, which must be copied and released on the
    // GUI thread only: the worker carries just a shared handle to it.
    auto holder = std::make_shared<std::function<void(const FtpResult&)>>(std::move(finish));
    auto complete = [this, holder](const FtpResult& result) {
        deliver([this, holder, result] {
            m_lastReply = result.reply;
            --m_pending;
            // The callback is moved out and the holder emptied on the GUI thread, so its captures
            // are destroyed there and not on the worker when the last copy of holder goes.
            const auto callback = std::move(*holder);
            *holder = nullptr;
            if (callback)
                callback(result);
        });
    };
    std::lock_guard lock(m_worker->mutex);
    m_worker->queue.push_back([work = std::move(work), complete = std::move(complete)](bool cancelled) {
        // A cancelled item never touches the engine but still completes, so m_pending and the
        // caller see the end of every queued operation.
        complete(cancelled ? FtpResult{FtpError::OperationCancelled, QString()} : work());
    });
    m_worker->wake.notify_all();
}

void FtpTransport::connectToHost(const FtpConnectSettings& settings, Done done)
{
    queueOperation([this, settings] { return m_worker->engine->connect(settings); }, std::move(done));
}

void FtpTransport::changeDir(const QString& dir, Done done)
{
    queueOperation([this, dir] { return m_worker->engine->changeDir(dir); }, std::move(done));
}

void FtpTransport::printDir(DirDone done)
{
    // The worker fills the shared string, and the GUI-side completion reads it after the work has
    // finished.
    auto dir = std::make_shared<QString>();
    queueOperation([this, dir] { return m_worker->engine->printDir(*dir); },
                   [dir, done = std::move(done)](const FtpResult& result) {
                       if (done)
                           done(result, *dir);
                   });
}

void FtpTransport::list(const QString& folder, ListDone done)
{
    // The same hand-over as printDir: the entries are filled on the worker and read in the
    // completion.
    auto entries = std::make_shared<QList<FtpEntry>>();
    queueOperation([this, folder, entries] { return m_worker->engine->list(folder, *entries); },
                   [entries, done = std::move(done)](const FtpResult& result) {
                       if (done)
                           done(result, *entries);
                   });
}

void FtpTransport::putFile(const QString& localPath, const QString& remotePath, Done done)
{
    queueOperation([this, localPath, remotePath] { return m_worker->engine->putFile(localPath, remotePath); },
                   std::move(done));
}

void FtpTransport::disconnectFromHost(Done done)
{
    queueOperation(
        [this] {
            m_worker->engine->disconnect();
            // Always reports success; the engine's disconnect() gives no result.
            return FtpResult{};
        },
        std::move(done));
}

void FtpTransport::abort()
{
    // Takes the pending queue out, raises the flag for the running operation, queues a disconnect
    // and blocks until the worker is idle with an empty queue. Only then is the flag lowered, so a
    // later operation does not start already aborted.
    std::deque<QueuedOperation> dropped;
    {
        std::unique_lock lock(m_worker->mutex);
        dropped.swap(m_worker->queue);
        m_worker->abortFlag = true;
        // The connection is closed on the worker, which alone uses the engine, right after the
        // running operation has given up.
        m_worker->queue.push_back([this](bool) { m_worker->engine->disconnect(); });
        m_worker->wake.notify_all();
        m_worker->idle.wait(lock, [this] { return m_worker->queue.empty() && !m_worker->running; });
        m_worker->abortFlag = false;
    }
    // The dropped operations are reported cancelled after the lock is released; their completions
    // still reach the caller through deliver().
    for (QueuedOperation& operation : dropped)
        operation(true);
}

} // namespace podcast
