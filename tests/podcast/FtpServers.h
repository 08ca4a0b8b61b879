#pragma once
// The FTP servers the tests run on: the server in memory, and the tests' real servers. The
// transport's contract runs on the first two, which have the same folders: readonly/ (no writes),
// full/ (a file cannot grow past fullBytes), short/ (the server keeps shortBytes of a file and
// reports success), drop/ (the connection drops after dropBytes), noreplace/ (a rename onto the name
// of a file there is refused).
//
// The real servers are started by the FTP fixture: pyftpdlib (tests/scripts/ftp-server.py, reached
// through the file VA_FTP_SERVER names), the same server's hostile port, and vsftpd
// (tests/scripts/vsftpd-server.py, whose file lies in the folder "vsftpd" beside that file), which
// knows no MLSD and whose anonymous user may write only in its folder "pub". A test that stops a
// server as a crash would starts one of its own (PrivateServer).

#include "podcast/ftp/FakeFtpEngine.h"
#include "podcast/ftp/FtpTransport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace podcast::test {

class FtpServerUnderTest {
public:
    virtual ~FtpServerUnderTest() = default;
    // A good login; slow: through the port whose puts are slow.
    virtual FtpConnectSettings settings(bool slow = false) const = 0;
    virtual std::unique_ptr<FtpEngine> engine() const = 0;
    // The bytes of the file at the absolute remote path, or nothing when there is none.
    virtual std::optional<QByteArray> fileAt(const QString& path) const = 0;
    virtual void makeFolder(const QString& path) = 0;
    virtual void makeFile(const QString& path, const QByteArray& bytes) = 0;
    // The names of the files in the folder at the absolute remote path, sorted.
    virtual QStringList filesIn(const QString& folder) const = 0;
    // Whether the server has ended a transfer into the file at the absolute remote path, whole or
    // not, so that it holds no more of it than it has.
    virtual bool transferEnded(const QString& path) const = 0;
    // Logins the server has accepted so far.
    virtual int logins() const = 0;
    // A host name that does not resolve and a port where nothing listens.
    virtual QString unknownHost() const = 0;
    virtual int closedPort() const = 0;

    int64_t fullBytes = 0;
    int64_t shortBytes = 0;
    int64_t dropBytes = 0;
};

class FakeServer : public FtpServerUnderTest {
public:
    FakeServer();
    FtpConnectSettings settings(bool slow) const override;
    std::unique_ptr<FtpEngine> engine() const override;
    std::optional<QByteArray> fileAt(const QString& path) const override;
    void makeFolder(const QString& path) override;
    void makeFile(const QString& path, const QByteArray& bytes) override;
    QStringList filesIn(const QString& folder) const override;
    // A put to the server in memory ends within the engine's call.
    bool transferEnded(const QString&) const override { return true; }
    int logins() const override;
    QString unknownHost() const override { return QStringLiteral("no-such-host.invalid"); }
    int closedPort() const override { return 1; }

    std::shared_ptr<FakeFtpServer> server = std::make_shared<FakeFtpServer>();
};

// Tests skip (GTEST_SKIP) when a server is not ready: see why().
class RealServer : public FtpServerUnderTest {
public:
    enum Kind { Pyftpdlib, Hostile, Vsftpd };
    // The fixture's server of that kind.
    explicit RealServer(Kind kind = Pyftpdlib);
    // The server that wrote envFile (its server.env).
    RealServer(Kind kind, const QString& envFile);
    Kind kind() const { return m_kind; }
    // The folder tests may write into.
    QString writableFolder() const { return m_kind == Vsftpd ? QStringLiteral("/pub") : QString(); }
    bool ready() const { return !m_home.isEmpty(); }
    QString why() const { return m_why; }
    FtpConnectSettings settings(bool slow) const override;
    std::unique_ptr<FtpEngine> engine() const override;
    std::optional<QByteArray> fileAt(const QString& path) const override;
    void makeFolder(const QString& path) override;
    void makeFile(const QString& path, const QByteArray& bytes) override;
    QStringList filesIn(const QString& folder) const override;
    // From the server's log.
    bool transferEnded(const QString& path) const override;
    int logins() const override;
    QString unknownHost() const override { return QStringLiteral("no-such-host.invalid"); }
    int closedPort() const override;
    QString localPath(const QString& remotePath) const { return m_home + remotePath; }

private:
    void read(const QString& envFile);
    // Folders and files made by the tests belong to the user the server writes as.
    void giveToServer(const QString& localPath) const;

    Kind m_kind = Pyftpdlib;
    QString m_host;
    int m_port = 0;
    int m_slowPort = 0;
    QString m_user;
    QString m_password;
    QString m_home;
    QString m_log;
    QString m_why;
    int m_ownerUser = -1;
    int m_ownerGroup = -1;
};

// A real server for one test, started in a folder beside the fixture's (the servers' users must be
// able to reach it), which the test may stop as a crash would. Its slow port (settings(true)) takes
// at most 256 KiB a second. Stopped when destroyed.
class PrivateServer {
public:
    explicit PrivateServer(RealServer::Kind kind);
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    RealServer& server() { return *m_server; }
    bool ready() const { return m_server && m_server->ready(); }
    QString why() const { return m_server ? m_server->why() : m_why; }
    // Kills every process of the server at once (SIGKILL) and returns once none runs: its
    // connections end as they do when a server crashes or its machine goes down.
    void kill();

private:
    RealServer::Kind m_kind;
    QString m_script;
    QString m_folder;
    QString m_why;
    std::optional<RealServer> m_server;
};

} // namespace podcast::test
