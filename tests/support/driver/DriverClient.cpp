/*
 * The client end of the driver's line protocol. useProgramDriver sets the environment so that
 * child programs load the driver plugin, and DriverClient talks to one program over its local
 * socket. connect() retries until the program answers ping, ask() sends one line and waits for one
 * line back, and waitFor and waitUntil repeat ask() until an answer passes. ask() returns empty at
 * once unless the socket is connected.
 */
#include "tests/support/driver/DriverClient.h"

#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

void useProgramDriver(const QString& folder)
{
    qputenv("QT_PLUGIN_PATH", VA_TEST_PLUGINS);
    qputenv("QT_QPA_GENERIC_PLUGINS", "vadriver");
    qputenv("VA_DRIVER_FOLDER", folder.toLocal8Bit());
}

// The name the driver plugin listens under: folder/driver-<program>.
DriverClient::DriverClient(QString folder, QString program)
    : m_path(folder + QStringLiteral("/driver-") + program)
{
}

bool DriverClient::connect(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(timeoutMs)) {
        m_socket.connectToServer(m_path);
        // A ping answer is required, not only a connection; after a failed try the socket is
        // aborted, so the next try starts afresh.
        if (m_socket.waitForConnected(1000) && ask(QStringLiteral("ping")) == QLatin1String("ok"))
            return true;
        m_socket.abort();
        QThread::msleep(100);
    }
    return false;
}

QString DriverClient::ask(const QString& command)
{
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return {};
    // An answer that came after its question was given up on belongs to no later question.
    m_socket.waitForReadyRead(0);
    m_socket.readAll();
    m_socket.write(command.toUtf8() + '\n');
    m_socket.flush();
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 s for a whole line; when none comes the answer is empty.
    while (!m_socket.canReadLine() && !waited.hasExpired(10000))
        m_socket.waitForReadyRead(100);
    if (!m_socket.canReadLine())
        return {};
    // chopped(1) drops the newline that ends the answer.
    return QString::fromUtf8(m_socket.readLine()).chopped(1);
}

bool DriverClient::waitFor(const QString& command, const QString& expected, int timeoutMs)
{
    return waitUntil(command, [&expected](const QString& answer) { return answer == expected; }, timeoutMs);
}

bool DriverClient::waitUntil(const QString& command, const std::function<bool(const QString&)>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // do-while asks at least once, even when timeoutMs has already run out.
    do {
        if (done(ask(command)))
            return true;
        QThread::msleep(50);
    } while (!waited.hasExpired(timeoutMs));
    return false;
}

} // namespace testsupport
