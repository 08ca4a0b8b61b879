/*
 * Implements the base of the FTP controls. It owns one FtpTransport, mirrors the control
 * connection's state, and turns each asynchronous operation into a call that waits. waitFor runs
 * one nested event loop per waiting call. The loops are kept in m_loops, so the destructor can
 * quit them all before the transport goes; each waiting call then sees alive false.
 */
#include "podcast/ftp/WinInetControl.h"

#include "podcast/Log.h"

#include <QEventLoop>

namespace podcast {

TWinInetControl::TWinInetControl(std::unique_ptr<FtpEngine> engine, QObject* parent)
    : QObject(parent)
    , m_transport(std::make_unique<FtpTransport>(std::move(engine)))
{
    connect(m_transport.get(), &FtpTransport::stateChanged, this, &TWinInetControl::StatusCallback);
}

TWinInetControl::~TWinInetControl()
{
    // Set before the loops quit, so each resuming waitFor reports alive false and StatusCallback
    // ignores later states.
    m_destroying = true;
    for (const QPointer<QEventLoop>& loop : std::as_const(m_loops)) {
        if (loop)
            loop->quit();
    }
    // Destroying the transport aborts its running work and joins its worker, so no completion
    // callback follows.
    m_transport.reset();
}

QString TWinInetControl::LastResponseText() const
{
    const QString reply = m_transport->lastReply();
    return reply.isEmpty() ? QStringLiteral("No error description available") : reply;
}

FtpConnectSettings TWinInetControl::connectSettings() const
{
    FtpConnectSettings s;
    s.host = m_hostName;
    s.port = m_port;
    s.user = m_userName;
    s.password = m_password;
    s.connectTimeoutMs = m_connectTimeout;
    s.connectRetries = m_connectRetries;
    s.passive = passive;
    s.resolveNames = m_resolveNames;
    s.proxyName = m_proxyName;
    s.proxyBypassList = m_proxyBypassList;
    return s;
}

FtpResult TWinInetControl::waitFor(const std::function<void(FtpTransport::Done)>& start, bool& alive)
{
    QPointer<TWinInetControl> self(this);
    // Shared, so a callback arriving after waitFor has returned still writes into live memory and
    // finds loopGuard null.
    auto result = std::make_shared<std::optional<FtpResult>>();
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    m_loops.append(loopGuard);
    start([result, loopGuard](const FtpResult& r) {
        *result = r;
        if (loopGuard)
            loopGuard->quit();
    });
    // The loop is entered only when the callback has not already run inside start().
    if (!result->has_value())
        loop.exec();
    // The object is gone or being destroyed, so m_loops is left alone.
    alive = !self.isNull() && !m_destroying;
    if (!alive)
        return FtpResult{FtpError::OperationCancelled, QString()};
    m_loops.removeAll(loopGuard);
    // A loop ended without a result, for example by the destructor's quit, counts as cancelled.
    return result->value_or(FtpResult{FtpError::OperationCancelled, QString()});
}

void TWinInetControl::RaiseWinInetError(const FtpResult& result)
{
    m_lastError = result;
    // Going to wsNone announces OnDisconnected only if a connection had been reached.
    setState(TWinInetState::wsNone);
    qCInfo(lcPodcast) << "FTP:" << LastErrorText() << result.reply;
}

void TWinInetControl::StatusCallback(TWinInetState state)
{
    if (!m_destroying)
        setState(state);
}

bool TWinInetControl::setState(TWinInetState state)
{
    // A repeated state is neither stored nor announced.
    if (state == m_state)
        return false;
    m_state = state;
    emit OnStateChange(state);
    // A connection that ends, by Disconnect() or by the server, is announced once.
    if (state == TWinInetState::wsConnected)
        m_hadConnection = true;
    if (state == TWinInetState::wsNone && m_hadConnection) {
        m_hadConnection = false;
        emit OnDisconnected();
    }
    return true;
}

bool TWinInetControl::Connect()
{
    // The base only reports whether the transport's state is wsConnected.
    return m_state == TWinInetState::wsConnected;
}

bool TWinInetControl::Disconnect()
{
    bool alive = true;
    // The disconnect's result is ignored; the state is forced to wsNone either way.
    waitFor([this](FtpTransport::Done done) { m_transport->disconnectFromHost(std::move(done)); }, alive);
    if (!alive)
        return false;
    setState(TWinInetState::wsNone);
    return true;
}

void TWinInetControl::Abort()
{
    m_transport->abort();
}

} // namespace podcast
