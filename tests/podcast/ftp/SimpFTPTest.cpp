// The FTP client the upload windows use, on the FTP server in memory: its path routines, its
// state and events, where PutFile puts what, listing masks, the failure texts, and Abort from an
// event handler in the middle of a put.
#include "tests/podcast/FtpServers.h"

#include "podcast/ftp/SimpFTP.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace podcast;
using namespace podcast::test;

namespace {

// The table pins five path helpers. AddRemoteSlash appends "/" unless the path already ends in
// one, so "/pub" gives "/pub/" and "\\" gives "\\/". With ftUnknown it returns the input
// unchanged. AddBackslash expects the same forward slash as AddRemoteSlash in every row.
// StripTrailingSlash drops one trailing "/" or "\\" but keeps a one-character root. UrlDirPart
// keeps everything up to and including the last "/", and gives "" when there is none.
TEST(FtpPaths, RoutinesFollowTheirRules)
{
    struct Case {
        QString in;
        QString addRemoteSlash;
        QString addRemoteSlashUnknown;
        QString addBackslash;
        QString stripTrailingSlash;
        QString urlDirPart;
    };
    // The columns follow the Case fields in order. For example, "/pub/a b/ü.mp3" checks that
    // spaces and non-ASCII letters pass through untouched, and its directory part is "/pub/a b/".
    // The "//" row shows that StripTrailingSlash removes only one slash.
    const Case cases[] = {
        {"", "/", "", "/", "", ""},
        {"/", "/", "/", "/", "/", "/"},
        {"\\", "\\/", "\\", "\\/", "\\", ""},
        {"/pub", "/pub/", "/pub", "/pub/", "/pub", "/"},
        {"/pub/", "/pub/", "/pub/", "/pub/", "/pub", "/pub/"},
        {"pub\\", "pub\\/", "pub\\", "pub\\/", "pub", ""},
        {"/pub/a b/ü.mp3", "/pub/a b/ü.mp3/", "/pub/a b/ü.mp3", "/pub/a b/ü.mp3/", "/pub/a b/ü.mp3", "/pub/a b/"},
        {"a", "a/", "a", "a/", "a", ""},
        {"//", "//", "//", "//", "/", "//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(AddRemoteSlash(c.in), c.addRemoteSlash);
        EXPECT_EQ(AddRemoteSlash(c.in, TFTPFileSystemType::ftUnknown), c.addRemoteSlashUnknown);
        EXPECT_EQ(AddBackslash(c.in), c.addBackslash);
        EXPECT_EQ(StripTrailingSlash(c.in), c.stripTrailingSlash);
        EXPECT_EQ(UrlDirPart(c.in), c.urlDirPart);
    }
}

// The percent rounds half up. 4 of 1000 is 0.4% and gives 0, while 5 gives 1. 994 is 99.4% and
// gives 99, while 995 gives 100. A size of zero or less gives 0, a done value above size is capped
// at 100, and a negative done value gives 0. The 3<<32 of 6<<32 row gives 50, so the division must
// not overflow.
TEST(FtpPaths, ProgressPercentIsRoundedAndBounded)
{
    struct Case {
        int64_t done;
        int64_t size;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 0}, {5, 0, 0}, {5, -1, 0}, {0, 1000, 0}, {4, 1000, 0}, {5, 1000, 1},
        {994, 1000, 99}, {995, 1000, 100}, {1000, 1000, 100}, {2000, 1000, 100}, {-3, 1000, 0},
        {int64_t(3) << 32, int64_t(6) << 32, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickProgressPercent(TFTPProgressInfo{c.done, c.size, "a"}), c.percent) << c.done << " of " << c.size;
}

// GetLocalFileSize returns -1 both for a missing path and for a directory, so -1 alone does not
// tell the two apart.
TEST(FtpPaths, LocalFileSize)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a b.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1234, 'x'));
    file.close();
    EXPECT_EQ(GetLocalFileSize(file.fileName()), 1234);
    EXPECT_EQ(GetLocalFileSize(dir.filePath("missing")), -1);
    EXPECT_EQ(GetLocalFileSize(dir.path()), -1);
}

// Any state value outside 0 to 5, including negative ones, maps to the same "Unknown state" text.
// Several errors share a text: LoginFailure with CannotConnect, and ConnectionAborted with
// ExtendedError. Only IncorrectUserName quotes the user name.
TEST(WinInetTexts, StatesAndErrorsHaveTheirTexts)
{
    const QString host = QStringLiteral("ftp.example.test");
    const std::pair<int, const char*> states[] = {
        {0, "Disconnecting from ftp.example.test"}, {1, "No connection"},
        {2, "Connecting to ftp.example.test"},      {3, "Connected to ftp.example.test"},
        {4, "Resolving name ftp.example.test"},     {5, "Resolved name ftp.example.test"},
        {6, "Unknown state!  Contact support ..."}, {-1, "Unknown state!  Contact support ..."},
    };
    for (const auto& [state, text] : states)
        EXPECT_EQ(winInetStateText(TWinInetState(state), host), QString::fromUtf8(text)) << state;

    const std::pair<FtpError, const char*> errors[] = {
        {FtpError::Timeout, "Connection to ftp.example.test timed out"},
        {FtpError::InternalError, "Internal WININET error"},
        {FtpError::NameNotResolved, "Unable to resolve host name 'ftp.example.test'"},
        {FtpError::IncorrectUserName, "Bad user name: 'jo' connecting to ftp.example.test"},
        {FtpError::IncorrectPassword, "Bad password connecting to ftp.example.test"},
        {FtpError::LoginFailure, "Unable to connect to ftp.example.test"},
        {FtpError::CannotConnect, "Unable to connect to ftp.example.test"},
        {FtpError::ConnectionAborted, "General Connection Error to ftp.example.test"},
        {FtpError::ExtendedError, "General Connection Error to ftp.example.test"},
    };
    for (const auto& [error, text] : errors)
        EXPECT_EQ(winInetErrorText(error, host, "jo"), QString::fromUtf8(text)) << int(error);
}

// Each test gets its own in-memory server holding /pub with the folder "sub" and three files. It
// also gets a client bound to that server's engine and logged in with the server's plain settings,
// plus counters and a state list that the client's signals fill.
class SimpleFtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(local.isValid());
        server.makeFolder("/pub/sub");
        server.makeFile("/pub/a.mp3", "aaa");
        server.makeFile("/pub/b.txt", "bb");
        server.makeFile("/pub/c d.mp3", "c");
        ftp = std::make_unique<TSimpleFTP>(server.engine());
        const FtpConnectSettings s = server.settings(false);
        ftp->setHostName(s.host);
        ftp->setUserName(s.user);
        ftp->setPassword(s.password);
        QObject::connect(ftp.get(), &TWinInetControl::OnStateChange, [this](TWinInetState st) { states.append(st); });
        QObject::connect(ftp.get(), &TWinInetControl::OnDisconnected, [this] { ++disconnected; });
        QObject::connect(ftp.get(), &TWinInetControl::OnConnected, [this] { ++connected; });
        QObject::connect(ftp.get(), &TSimpleFTP::OnDirectoryChange, [this] { ++directoryChanges; });
    }
    // The QFile closes when it goes out of scope on return, so the bytes are on disk before a
    // caller opens the path.
    QString writeLocal(const QString& name, const QByteArray& bytes)
    {
        QFile file(local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    FakeServer server;
    QTemporaryDir local;
    std::unique_ptr<TSimpleFTP> ftp;
    QList<TWinInetState> states;
    int disconnected = 0;
    int connected = 0;
    int directoryChanges = 0;
};

// A connect timeout of zero reads back as the 300000 ms default rather than zero. LastResponseText
// holds a placeholder until the server has answered something.
TEST_F(SimpleFtp, DefaultsAndSettings)
{
    EXPECT_EQ(ftp->Port(), 21);
    EXPECT_EQ(ftp->ConnectRetries(), 3u);
    EXPECT_EQ(ftp->ConnectTimeout(), 300000u);
    EXPECT_EQ(ftp->ResolveNames(), TResolveNames::rnLocal);
    EXPECT_TRUE(ftp->SilentExceptions());
    EXPECT_EQ(ftp->State(), TWinInetState::wsNone);
    EXPECT_EQ(ftp->TransferType(), TFTPTransferType::ttBinary);
    EXPECT_EQ(ftp->FileSystemType(), TFTPFileSystemType::ftUnix);
    ftp->setConnectTimeout(0);
    EXPECT_EQ(ftp->ConnectTimeout(), 300000u);
    ftp->setConnectTimeout(60000);
    EXPECT_EQ(ftp->ConnectTimeout(), 60000u);
    EXPECT_EQ(ftp->LastResponseText(), QStringLiteral("No error description available"));
}

// Before Connect, setRemoteDir only stores the text as given and raises no directory change.
// Connect then changes into that folder and stores it without the trailing slash, "/pub/" becoming
// "/pub", with exactly one OnDirectoryChange. The state list shows the order: resolving, resolved,
// connecting, connected.
TEST_F(SimpleFtp, ConnectAppliesTheRemoteDirAndDisconnectAnnouncesOnce)
{
    ftp->setRemoteDir("/pub/");
    EXPECT_EQ(ftp->RemoteDir(), QStringLiteral("/pub/"));
    EXPECT_EQ(directoryChanges, 0);
    ASSERT_TRUE(ftp->Connect());
    EXPECT_EQ(states, (QList<TWinInetState>{TWinInetState::wsResolving, TWinInetState::wsResolved,
                                           TWinInetState::wsConnecting, TWinInetState::wsConnected}));
    EXPECT_EQ(ftp->StateText(), QStringLiteral("Connected to ftp.example.test"));
    EXPECT_EQ(ftp->RemoteDir(), QStringLiteral("/pub"));
    EXPECT_EQ(directoryChanges, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_FALSE(ftp->Greeting().isEmpty());
    // A second Connect does not log in again, yet announces the connection.
    ASSERT_TRUE(ftp->Connect());
    // The server counted one login across both Connect calls, yet OnConnected fired twice.
    EXPECT_EQ(server.logins(), 1);
    EXPECT_EQ(connected, 2);
    // The file system type cannot change while connected.
    ftp->setFileSystemType(TFTPFileSystemType::ftUnknown);
    EXPECT_EQ(ftp->FileSystemType(), TFTPFileSystemType::ftUnix);

    // Disconnect reports success even when there is nothing to close, but OnDisconnected fires
    // only for the call that actually ended a connection. Once disconnected, the file system type
    // can be changed again.
    EXPECT_TRUE(ftp->Disconnect());
    EXPECT_EQ(ftp->State(), TWinInetState::wsNone);
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(ftp->Disconnect());
    EXPECT_EQ(disconnected, 1);
    ftp->setFileSystemType(TFTPFileSystemType::ftUnknown);
    EXPECT_EQ(ftp->FileSystemType(), TFTPFileSystemType::ftUnknown);
}

// Destroying the client while it is connected sends neither OnDisconnected nor a state change. The
// 50 ms wait runs the event loop, so signals that arrive late would also be caught.
TEST_F(SimpleFtp, DestroyingWhileConnectedAnnouncesNothing)
{
    ASSERT_TRUE(ftp->Connect());
    const qsizetype statesBefore = states.size();
    ftp.reset();
    QTest::qWait(50);
    EXPECT_EQ(disconnected, 0);
    EXPECT_EQ(states.size(), statesBefore);
}

// Each case builds a fresh client, so an error left by one case cannot show up in the next. A
// failed Connect returns to wsNone without OnDisconnected, because no connection was ever
// announced. A wrong port is reported with the host name, not the port.
TEST_F(SimpleFtp, FailedConnectsKeepTheirErrorAndText)
{
    struct Case {
        const char* what;
        std::function<void(TSimpleFTP&)> change;
        FtpError error;
        const char* text;
    };
    const Case cases[] = {
        {"password", [](TSimpleFTP& f) { f.setPassword("wrong"); }, FtpError::IncorrectPassword,
         "Bad password connecting to ftp.example.test"},
        {"host", [](TSimpleFTP& f) { f.setHostName("elsewhere.test"); }, FtpError::NameNotResolved,
         "Unable to resolve host name 'elsewhere.test'"},
        {"port", [](TSimpleFTP& f) { f.setPort(2); }, FtpError::CannotConnect, "Unable to connect to ftp.example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSimpleFTP client(server.engine());
        const FtpConnectSettings s = server.settings(false);
        client.setHostName(s.host);
        client.setUserName(s.user);
        client.setPassword(s.password);
        c.change(client);
        int disconnects = 0;
        QObject::connect(&client, &TWinInetControl::OnDisconnected, [&] { ++disconnects; });
        EXPECT_FALSE(client.Connect());
        EXPECT_EQ(client.State(), TWinInetState::wsNone);
        EXPECT_EQ(client.LastError().error, c.error);
        EXPECT_EQ(client.LastErrorText(), QString::fromUtf8(c.text));
        EXPECT_EQ(disconnects, 0);
    }
}

// OnLogin receives the user and password by reference during Connect. Whatever it writes is used
// for the login and kept afterwards, as Password() shows.
TEST_F(SimpleFtp, OnLoginMayChangeTheLogin)
{
    ftp->setPassword("not yet");
    ftp->OnLogin = [this](QString& user, QString& password) {
        user = server.settings(false).user;
        password = server.settings(false).password;
    };
    EXPECT_TRUE(ftp->Connect());
    EXPECT_EQ(ftp->Password(), server.settings(false).password);
}

// A folder given with a trailing slash is stored without it, while the root "/" stays as it is. A
// failed ChangeDir reports ExtendedError with the server's 550 reply, and leaves both RemoteDir
// and the change count untouched.
TEST_F(SimpleFtp, ChangeDirSendsTheFolderWithoutItsSlashAndKeepsWhatWasGiven)
{
    ASSERT_TRUE(ftp->Connect());
    EXPECT_TRUE(ftp->ChangeDir("/pub/"));
    EXPECT_EQ(ftp->RemoteDir(), QStringLiteral("/pub"));
    EXPECT_TRUE(ftp->ChangeDir("/"));
    EXPECT_EQ(ftp->RemoteDir(), QStringLiteral("/"));
    EXPECT_EQ(directoryChanges, 2);
    EXPECT_FALSE(ftp->ChangeDir("/nowhere/"));
    EXPECT_EQ(ftp->LastError().error, FtpError::ExtendedError);
    EXPECT_TRUE(ftp->LastResponseText().startsWith("550"));
    EXPECT_EQ(directoryChanges, 2);
    EXPECT_EQ(ftp->RemoteDir(), QStringLiteral("/"));
}

// PutFile with one name uploads to the current RemoteDir under the file's base name. A full local
// path is used as given, and a bare name is looked up in LocalDir. A remote folder with or without
// a trailing slash yields the same single "/" in the remote name.
TEST_F(SimpleFtp, PutFileComposesLocalAndRemoteNames)
{
    const QString folder = local.path();
    writeLocal("b.mp3", "local b");
    ftp->setLocalDir(folder);
    struct Case {
        QString remoteDir;
        QString name;
        QString expectedRemote;
    };
    const Case cases[] = {
        {"/pub", folder + "/b.mp3", "/pub/b.mp3"},
        {"/pub/", folder + "/b.mp3", "/pub/b.mp3"},
        {"/pub/sub", "b.mp3", "/pub/sub/b.mp3"},
        {"/", "b.mp3", "/b.mp3"},
    };
    ASSERT_TRUE(ftp->Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedRemote.toStdString());
        ASSERT_TRUE(ftp->ChangeDir(c.remoteDir));
        // Removing the expected remote file first means the check below sees this case's upload,
        // not one left by an earlier case; "/pub/b.mp3" is expected twice. The comma operator
        // keeps whatever lock() returns alive until the end of this statement, across the remove.
        server.server->lock(), server.server->files.remove(c.expectedRemote);
        EXPECT_TRUE(ftp->PutFile(c.name));
        EXPECT_EQ(server.fileAt(c.expectedRemote), std::optional<QByteArray>("local b"));
    }
    // A bare name of a file that LocalDir does not hold fails before anything is sent.
    EXPECT_FALSE(ftp->PutFile("missing.mp3"));
    EXPECT_EQ(ftp->LastError().error, FtpError::LocalFileNotFound);
    EXPECT_FALSE(server.fileAt("/missing.mp3"));
}

// Without a connection the put fails with NotConnected. After a put, the last progress event
// carries the full size (307200 bytes) and only the file's base name. ProgressInfo keeps reading
// 100% after the put returns.
TEST_F(SimpleFtp, PutFileReportsProgressAndFailsWithoutAConnection)
{
    const QString path = writeLocal("episode 1.mp3", QByteArray(300 * 1024, 'e'));
    EXPECT_FALSE(ftp->PutFile(path, "/pub/e.mp3"));
    EXPECT_EQ(ftp->LastError().error, FtpError::NotConnected);
    ASSERT_TRUE(ftp->Connect());
    QList<TFTPProgressInfo> seen;
    QObject::connect(ftp.get(), &TSimpleFTP::OnTransferProgress, [&](const TFTPProgressInfo& p) { seen.append(p); });
    ASSERT_TRUE(ftp->PutFile(path, "/pub/e.mp3"));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().bytesDone, 300 * 1024);
    EXPECT_EQ(seen.last().fileName, QStringLiteral("episode 1.mp3"));
    EXPECT_EQ(QuickProgressPercent(ftp->ProgressInfo()), 100);
}

// The masks show several rules. An empty mask and "*.*" both match every entry, including "sub",
// which has no dot. "?" matches exactly one character. With full paths the folder is prefixed to
// each name. An empty or missing folder yields zero entries rather than a failure. In every case
// the return value, the OnFindItem count, FileNames and FileEntries all agree.
TEST_F(SimpleFtp, ListFollowsTheMask)
{
    ASSERT_TRUE(ftp->Connect());
    ASSERT_TRUE(ftp->ChangeDir("/pub"));
    struct Case {
        QString mask;
        bool fullPaths;
        QStringList names;
    };
    const Case cases[] = {
        {"", false, {"sub", "a.mp3", "b.txt", "c d.mp3"}},
        {"*.*", false, {"sub", "a.mp3", "b.txt", "c d.mp3"}},
        {"*.mp3", false, {"a.mp3", "c d.mp3"}},
        {"/pub/*.*", true, {"/pub/sub", "/pub/a.mp3", "/pub/b.txt", "/pub/c d.mp3"}},
        {"/pub/?.txt", true, {"/pub/b.txt"}},
        {"/pub/sub/*", true, {}},
        {"/nowhere/*.*", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.toStdString());
        int found = 0;
        // The connection is dropped after each case because its lambda holds a reference to this
        // iteration's counter.
        const auto connection = QObject::connect(ftp.get(), &TSimpleFTP::OnFindItem, [&] { ++found; });
        const int count = ftp->List(c.mask, c.fullPaths);
        QObject::disconnect(connection);
        QStringList names = ftp->FileNames();
        QStringList expected = c.names;
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
        EXPECT_EQ(count, expected.size());
        EXPECT_EQ(found, expected.size());
        EXPECT_EQ(ftp->FileEntries().size(), expected.size());
    }
    int found = 0;
    // Folders count 100 and files count 1, so 103 proves that /pub held one folder and three
    // files.
    QObject::connect(ftp.get(), &TSimpleFTP::OnFindItem, [&](const FtpEntry& e) {
        found += e.type == FtpEntryType::Folder ? 100 : 1;
    });
    EXPECT_EQ(ftp->ListCurrentDir(), 4);
    EXPECT_EQ(found, 103);
}

// PutFile keeps running the event loop while it waits, so the zero-delay timer fires Abort during
// the transfer. The put then fails with OperationCancelled, the client ends in wsNone with one
// OnDisconnected, the remote copy is shorter than 4 MiB and the local file is left intact.
TEST_F(SimpleFtp, AbortFromAHandlerStopsThePutInTheMiddle)
{
    ftp->setPort(server.settings(true).port);
    ASSERT_TRUE(ftp->Connect());
    const QString path = writeLocal("big.mp3", QByteArray(4 * 1024 * 1024, 'b'));
    const QByteArray before = QByteArray(4 * 1024 * 1024, 'b');
    // What a Cancel button does: Abort from an event handler while PutFile waits.
    QObject::connect(ftp.get(), &TSimpleFTP::OnTransferProgress, ftp.get(), [this](const TFTPProgressInfo& p) {
        if (p.bytesDone > 0)
            QTimer::singleShot(0, ftp.get(), [this] { ftp->Abort(); });
    });
    EXPECT_FALSE(ftp->PutFile(path, "/pub/big.mp3"));
    EXPECT_EQ(ftp->LastError().error, FtpError::OperationCancelled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ftp->State() == TWinInetState::wsNone; }, 5000));
    EXPECT_EQ(disconnected, 1);
    EXPECT_LT(server.fileAt("/pub/big.mp3").value_or(QByteArray()).size(), 4 * 1024 * 1024);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(SimpleFtp, DestroyedDuringAPutTheCallReturnsFalse)
{
    ftp->setPort(server.settings(true).port);
    ASSERT_TRUE(ftp->Connect());
    const QString path = writeLocal("big.mp3", QByteArray(4 * 1024 * 1024, 'b'));
    // release() hands ownership to deleteLater, so the fixture's unique_ptr will not delete the
    // client a second time.
    TSimpleFTP* raw = ftp.release();
    QObject::connect(raw, &TSimpleFTP::OnTransferProgress, raw, [raw](const TFTPProgressInfo& p) {
        if (p.bytesDone > 0)
            raw->deleteLater();
    });
    // The QPointer becomes null once the deferred delete runs inside PutFile's wait. Together with
    // the false result, this shows the call returned after its object was destroyed.
    QPointer<TSimpleFTP> guard(raw);
    EXPECT_FALSE(raw->PutFile(path, "/pub/big.mp3"));
    EXPECT_TRUE(guard.isNull());
}

} // namespace
