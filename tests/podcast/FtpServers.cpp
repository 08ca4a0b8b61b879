/*
 * Provides the servers the FTP tests run against. FakeServer keeps folders, files and login counts
 * in one FakeFtpServer shared with every engine it makes, and touches it only under that server's
 * lock. RealServer reads a key=value file written by the fixture, then answers from the server's
 * home folder and its log on local disk. PrivateServer starts a server of its own through a Python
 * script and wraps a RealServer built on the env file that script writes; kill() ends the whole
 * process tree it finds through /proc.
 */
#include "tests/podcast/FtpServers.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <unistd.h>

namespace podcast::test {

// The limits are set before the maps are filled, so the figures tests read from the base class are
// the same ones the fake server enforces.
FakeServer::FakeServer()
{
    fullBytes = 256 * 1024;
    shortBytes = 1000;
    dropBytes = 128 * 1024;
    auto lock = server->lock();
    server->folders = {QStringLiteral("/"), QStringLiteral("/readonly"), QStringLiteral("/full"),
                       QStringLiteral("/short"), QStringLiteral("/drop"), QStringLiteral("/noreplace")};
    server->files.insert(QStringLiteral("/readonly/kept.txt"), QByteArray("kept\n"));
    server->readOnlyFolders.insert(QStringLiteral("/readonly"));
    server->fullFolders.insert(QStringLiteral("/full"), fullBytes);
    server->shortFolders.insert(QStringLiteral("/short"), shortBytes);
    server->dropFolders.insert(QStringLiteral("/drop"), dropBytes);
    server->noReplaceFolders.insert(QStringLiteral("/noreplace"));
}

FtpConnectSettings FakeServer::settings(bool slow) const
{
    auto lock = server->lock();
    FtpConnectSettings s;
    s.host = server->host;
    s.port = slow ? server->slowPort : server->port;
    s.user = server->user;
    s.password = server->password;
    // A busy machine can hold the test server back for seconds; the transport's response and
    // low-speed limits follow this figure.
    s.connectTimeoutMs = 20000;
    s.connectRetries = 1;
    return s;
}

// Each engine is built on the same FakeFtpServer object, so what one engine writes is seen by
// fileAt and by engines made later.
std::unique_ptr<FtpEngine> FakeServer::engine() const
{
    return std::make_unique<FakeFtpEngine>(server);
}

// The contains check keeps a missing file apart from an empty one, since value() on a missing key
// also returns an empty array.
std::optional<QByteArray> FakeServer::fileAt(const QString& path) const
{
    auto lock = server->lock();
    if (!server->files.contains(path))
        return std::nullopt;
    return server->files.value(path);
}

// Inserts every ancestor as well, e.g. "/a/b/" gives "/a" then "/a/b"; an empty path or "/"
// inserts nothing.
void FakeServer::makeFolder(const QString& path)
{
    auto lock = server->lock();
    QString at;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        server->folders.insert(at);
    }
}

void FakeServer::makeFile(const QString& path, const QByteArray& bytes)
{
    auto lock = server->lock();
    server->files.insert(path, bytes);
}

// Keeps direct children only: for folder "/pub" the prefix is "/pub/", so "/pub/x.mp3" gives
// "x.mp3" and "/pub/sub/y" is skipped. Folders are not in files, so they are never listed.
QStringList FakeServer::filesIn(const QString& folder) const
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    auto lock = server->lock();
    QStringList names;
    for (auto it = server->files.cbegin(); it != server->files.cend(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(u'/'))
            names.append(it.key().mid(prefix.size()));
    }
    names.sort();
    return names;
}

int FakeServer::logins() const
{
    auto lock = server->lock();
    return server->connects;
}

// The Hostile kind reads the same file as Pyftpdlib and takes its port from hostile_port in
// read().
RealServer::RealServer(Kind kind) : m_kind(kind)
{
    QString envFile = qEnvironmentVariable("VA_FTP_SERVER");
    if (envFile.isEmpty()) {
        m_why = QStringLiteral("VA_FTP_SERVER is not set: the FTP fixture did not run");
        return;
    }
    if (kind == Vsftpd)
        envFile = QFileInfo(envFile).dir().filePath(QStringLiteral("vsftpd/server.env"));
    read(envFile);
}

RealServer::RealServer(Kind kind, const QString& envFile) : m_kind(kind)
{
    read(envFile);
}

// Lines without '=', or starting with it, are skipped, unknown keys are ignored, and numbers that
// fail to parse become 0. The log path is set even when the server is unavailable. m_home is set
// only when no reason was given, so ready() stays false whenever why() is set.
void RealServer::read(const QString& envFile)
{
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_why = QStringLiteral("cannot read %1").arg(envFile);
        return;
    }
    QString home;
    int hostilePort = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "host")
            m_host = value;
        else if (key == "port")
            m_port = value.toInt();
        else if (key == "slow_port")
            m_slowPort = value.toInt();
        else if (key == "hostile_port")
            hostilePort = value.toInt();
        else if (key == "user")
            m_user = value;
        else if (key == "password")
            m_password = value;
        else if (key == "home")
            home = value;
        else if (key == "owner") {
            // "owner" is "user:group" as numbers; when the key is absent both stay -1 and
            // giveToServer does nothing.
            m_ownerUser = value.section(u':', 0, 0).toInt();
            m_ownerGroup = value.section(u':', 1, 1).toInt();
        } else if (key == "unavailable")
            m_why = value;
        else if (key == "full_bytes")
            fullBytes = value.toLongLong();
        else if (key == "short_bytes")
            shortBytes = value.toLongLong();
        else if (key == "drop_bytes")
            dropBytes = value.toLongLong();
    }
    // Done after the loop so the port does not depend on the order of keys in the file.
    if (m_kind == Hostile)
        m_port = hostilePort;
    m_log = QFileInfo(envFile).dir().filePath(QStringLiteral("server.log"));
    if (!m_why.isEmpty())
        return;
    m_home = home;
    if (m_home.isEmpty() || m_port == 0)
        m_why = QStringLiteral("%1 names no home or port").arg(envFile);
}

void RealServer::giveToServer(const QString& localPath) const
{
    // A failed chown is recorded as a non-fatal failure and the test goes on.
    if (m_ownerUser >= 0 && ::chown(QFile::encodeName(localPath).constData(), uid_t(m_ownerUser), gid_t(m_ownerGroup)) != 0)
        ADD_FAILURE() << "cannot give " << localPath.toStdString() << " to the server's user";
}

FtpConnectSettings RealServer::settings(bool slow) const
{
    FtpConnectSettings s;
    s.host = m_host;
    s.port = slow ? m_slowPort : m_port;
    s.user = m_user;
    s.password = m_password;
    // A busy machine can hold the test server back for seconds; the transport's response and
    // low-speed limits follow this figure.
    s.connectTimeoutMs = 20000;
    s.connectRetries = 1;
    return s;
}

std::unique_ptr<FtpEngine> RealServer::engine() const
{
    return makeCurlFtpEngine();
}

// The remote path is appended to the home folder; a missing or unreadable file gives nothing.
std::optional<QByteArray> RealServer::fileAt(const QString& path) const
{
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Creates each missing ancestor under the home folder and gives only the folders made here to the
// server's user; existing ones are left as they are.
void RealServer::makeFolder(const QString& path)
{
    QString at = m_home;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        at += u'/' + part;
        if (!QFileInfo(at).isDir() && QDir().mkdir(at))
            giveToServer(at);
    }
}

// A failed open writes nothing and reports nothing, but the ownership change is still tried.
void RealServer::makeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(localPath(path));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.close();
    giveToServer(localPath(path));
}

QStringList RealServer::filesIn(const QString& folder) const
{
    // Hidden and system entries are included so dot-files are listed too; folders and the . and ..
    // entries are not.
    QStringList names = QDir(localPath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The whole log is read on each call. A vsftpd line counts whether it says OK or FAIL, and the
// quoted path with its ", " delimiters on both sides keeps one path from matching a longer one
// that starts with it. pyftpdlib logs the local path.
bool RealServer::transferEnded(const QString& path) const
{
    // pyftpdlib: "STOR <file> completed=0 bytes=..."; vsftpd: "OK UPLOAD: Client "...", "<path>", ..."
    // or "FAIL UPLOAD: ...".
    const QByteArray pyftpdlib = "STOR " + localPath(path).toUtf8() + " completed=";
    const QByteArray vsftpd = "\", \"" + path.toUtf8() + "\", ";
    for (const QByteArray& line : testsupport::readFile(m_log).split('\n')) {
        if (m_kind == Vsftpd ? line.contains(" UPLOAD: Client ") && line.contains(vsftpd) : line.contains(pyftpdlib))
            return true;
    }
    return false;
}

// -1 when the log cannot be read; otherwise the number of login lines the log holds.
int RealServer::logins() const
{
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return int(file.readAll().count("' logged in."));
}

int RealServer::closedPort() const
{
    // A port that was just free: nothing listens there once the probe is closed.
    QTcpServer probe;
    // Port 0 lets the system choose a free port; when even that fails, 1 is returned, as
    // FakeServer does.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    return probe.serverPort();
}

} // namespace podcast::test

namespace podcast::test {

namespace {

// A process whose stat file is gone no longer runs; a zombie ("Z") also counts as ended, since a
// killed child stays in that state until its parent reaps it.
bool processRuns(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name, which is in parentheses and may hold blanks.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // E.g. "123 (a b) S 1 ..." with close at the ')' makes close + 2 the state letter.
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// The process and every process below it (vsftpd runs each session in a process of its own).
QList<pid_t> processTree(pid_t root)
{
    // Breadth-first: the list grows while it is walked, and /proc is scanned again for each
    // member. After the name, field 0 is the state and field 1 is the parent's id; ids already in
    // the tree are skipped.
    QList<pid_t> tree{root};
    for (qsizetype at = 0; at < tree.size(); ++at) {
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (!number || tree.contains(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (after.size() > 1 && after[1].toInt() == tree[at])
                tree.append(pid);
        }
    }
    return tree;
}

} // namespace

// m_folder is set before the start is tried, so the destructor sends "stop" even when the start
// failed. On failure m_server stays empty and why() reports the script's error output.
PrivateServer::PrivateServer(RealServer::Kind kind) : m_kind(kind)
{
    const QString fixture = qEnvironmentVariable("VA_FTP_SERVER");
    if (fixture.isEmpty()) {
        m_why = QStringLiteral("VA_FTP_SERVER is not set: the FTP fixture did not run");
        return;
    }
    const bool vsftpd = kind == RealServer::Vsftpd;
    m_script = vsftpd ? QStringLiteral("vsftpd-server.py") : QStringLiteral("ftp-server.py");
    m_folder = QFileInfo(fixture).dir().filePath(vsftpd ? QStringLiteral("private-vsftpd")
                                                         : QStringLiteral("private-pyftpdlib"));
    QStringList arguments{QStringLiteral("start"), m_folder};
    // pyftpdlib's slow port has this rate of its own.
    if (vsftpd)
        arguments.append(QString::number(256 * 1024));
    const testsupport::ToolResult started = testsupport::runPythonScript(m_script, arguments);
    if (started.exitCode != 0) {
        m_why = QStringLiteral("%1 did not start: %2").arg(m_script, QString::fromUtf8(started.err));
        return;
    }
    m_server.emplace(kind, QDir(m_folder).filePath(QStringLiteral("server.env")));
}

PrivateServer::~PrivateServer()
{
    if (!m_folder.isEmpty())
        testsupport::runPythonScript(m_script, {QStringLiteral("stop"), m_folder});
}

// The pid file is read from the server's folder. ASSERT_GT returns from kill() when no id is
// found. The tree is collected before any signal is sent, since a child whose parent has died gets
// a new parent and would no longer be found under the root. Then the call waits up to 20 s for
// every process to be gone or a zombie.
void PrivateServer::kill()
{
    const pid_t pid = pid_t(testsupport::readFile(QDir(m_folder).filePath(QStringLiteral("pid"))).trimmed().toInt());
    ASSERT_GT(pid, 0) << "no process id in " << m_folder.toStdString();
    const QList<pid_t> tree = processTree(pid);
    for (const pid_t process : tree)
        ::kill(process, SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::none_of(tree.begin(), tree.end(), processRuns); }, 20000));
}

} // namespace podcast::test
