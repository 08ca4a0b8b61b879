// The FTP transport's contract, run on the server in memory and on the tests' real server: the
// same calls give the same results, states and bytes on the server.
#include "tests/podcast/FtpServers.h"

#include "podcast/ftp/FtpTransport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace podcast;
using namespace podcast::test;

namespace {

// Bytes that depend on position and seed, so a put that reorders, drops or cuts data fails the
// byte comparison. Byte i is (i*131 + seed) mod 256: for seed 1, bytes 0, 1 and 2 are 1, 132 and 7
// (263 mod 256).
QByteArray pattern(qsizetype size, char seed)
{
    // No zero-filling is needed, since the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed) & 0xff);
    return bytes;
}

// SHA-256 of a local file's content, or an empty array when it cannot be opened. Tests compare it
// before and after a put to show the local file was left byte for byte as it was.
QByteArray sha(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// What one transport delivered on the GUI thread, in order.
struct Recorder {
    // Both connections have no context object, so each lambda runs on whatever thread emits the
    // signal. That is what lets the thread comparison catch a signal sent from a worker thread.
    explicit Recorder(FtpTransport& transport)
    {
        QObject::connect(&transport, &FtpTransport::stateChanged, [this](TWinInetState state) {
            states.append(state);
            offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
        QObject::connect(&transport, &FtpTransport::progress, [this](const TFTPProgressInfo& p) {
            progress.append(p);
            offGuiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
        });
    }
    QList<TWinInetState> states;
    QList<TFTPProgressInfo> progress;
    // Latches: once any signal arrives off the application thread it stays true, so one stray
    // emission fails the test.
    bool offGuiThread = false;
};

// Typed fixture run once over the in-memory FakeServer and once over RealServer. Both must offer
// the same helpers (makeFolder, makeFile, fileAt, filesIn, logins, engine and the rest).
template <typename Server>
class FtpContract : public ::testing::Test {
protected:
    void SetUp() override
    {
        // if constexpr discards this branch for FakeServer, so only RealServer needs ready and
        // why.
        if constexpr (std::is_same_v<Server, RealServer>) {
            if (!server.ready())
                GTEST_SKIP() << server.why().toStdString();
        }
        ASSERT_TRUE(local.isValid());
        // Each test works in a folder of its own on the server.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Test names are unique within the suite, so each test gets its own folder, such as
        // "/ListingOfThousandsOfEntries", and stale files of other tests cannot disturb it.
        folder = QStringLiteral("/%1").arg(QString::fromLatin1(info->name()));
        server.makeFolder(folder);
        // The transport runs over the server's engine, so one test body drives the in-memory and
        // the real server alike.
        transport = std::make_unique<FtpTransport>(server.engine());
        // The recorder is connected before any call, so the first state change of connect is
        // already recorded.
        recorder = std::make_unique<Recorder>(*transport);
    }

    // Runs one operation to its end; the callback comes on the GUI thread.
    template <typename Start>
    FtpResult wait(Start start)
    {
        // The callback fills result, and qWaitFor spins the event loop until it is set, so
        // callbacks queued to the application thread can arrive. After 30 s an InternalError "no
        // answer" result is returned, and the test fails at its checks instead of reading an empty
        // optional.
        std::optional<FtpResult> result;
        start([&](const FtpResult& r) {
            // Every completion callback must come on the application thread.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            result = r;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result.value_or(FtpResult{FtpError::InternalError, QStringLiteral("no answer")});
    }

    FtpResult connect(const FtpConnectSettings& settings)
    {
        return wait([&](auto done) { transport->connectToHost(settings, done); });
    }
    FtpResult connect() { return connect(server.settings(false)); }
    FtpResult changeDir(const QString& dir)
    {
        return wait([&](auto done) { transport->changeDir(dir, done); });
    }
    QString printDir()
    {
        QString dir;
        wait([&](auto done) {
            // The folder name is copied out before done ends the wait.
            transport->printDir([&dir, done](const FtpResult& r, const QString& d) {
                dir = d;
                done(r);
            });
        });
        return dir;
    }
    // The callback overwrites entries with whatever list the transport passes, on failure too.
    FtpResult list(const QString& where, QList<FtpEntry>& entries)
    {
        return wait([&](auto done) {
            transport->list(where, [&entries, done](const FtpResult& r, const QList<FtpEntry>& e) {
                entries = e;
                done(r);
            });
        });
    }
    FtpResult put(const QString& localPath, const QString& remote)
    {
        return wait([&](auto done) { transport->putFile(localPath, remote, done); });
    }
    // The files of the folder holding remote that a put to remote left beside it.
    QStringList leftBeside(const QString& remote) const
    {
        // section(-1) is the last path part and section(0, -2) is the rest: for "/full/Test" that
        // gives "Test" in "/full". Only names of the form name.<8 hex digits>.tmp are kept, for
        // example "a.bin.1234abcd.tmp". escape makes the dot in a name like "plain.bin" literal.
        const QString name = remote.section(u'/', -1);
        return this->server.filesIn(remote.section(u'/', 0, -2)).filter(QRegularExpression(
            QStringLiteral("^%1\\.[0-9a-f]{8}\\.tmp$").arg(QRegularExpression::escape(name))));
    }
    // QFile closes and flushes in its destructor at return, so the file is complete before the
    // path is used.
    QString writeLocal(const QString& name, const QByteArray& bytes)
    {
        const QString path = local.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order, so recorder goes first, then transport, and the
    // server outlives the transport that uses its engine.
    Server server;
    QTemporaryDir local;
    QString folder;
    std::unique_ptr<FtpTransport> transport;
    std::unique_ptr<Recorder> recorder;
};

using Servers = ::testing::Types<FakeServer, RealServer>;
// Every TYPED_TEST below runs once for each server type.
TYPED_TEST_SUITE(FtpContract, Servers);

TYPED_TEST(FtpContract, ConnectMovesThroughTheStatesOnTheGuiThreadAndLogsInOnce)
{
    // Logins are counted from here, because the real server may already have been logged into by
    // earlier tests.
    const int loginsBefore = this->server.logins();
    const FtpResult result = this->connect();
    ASSERT_TRUE(result.ok()) << result.reply.toStdString();
    // Exactly these four states, in this order. The second connect below must add none.
    const QList<TWinInetState> expected{TWinInetState::wsResolving, TWinInetState::wsResolved,
                                       TWinInetState::wsConnecting, TWinInetState::wsConnected};
    EXPECT_EQ(this->recorder->states, expected);
    EXPECT_EQ(this->transport->state(), TWinInetState::wsConnected);

    // Later operations reuse the logged-in connection, and a second connect is a no-op.
    ASSERT_TRUE(this->changeDir(this->folder).ok());
    QList<FtpEntry> entries;
    ASSERT_TRUE(this->list(QString(), entries).ok());
    ASSERT_TRUE(this->put(this->writeLocal("a.bin", "abc"), "a.bin").ok());
    // Connecting while already connected succeeds without a new login and without emitting states.
    ASSERT_TRUE(this->connect().ok());
    EXPECT_EQ(this->server.logins() - loginsBefore, 1);
    EXPECT_EQ(this->recorder->states, expected);
    EXPECT_FALSE(this->recorder->offGuiThread);

    ASSERT_TRUE(this->wait([&](auto done) { this->transport->disconnectFromHost(done); }).ok());
    // mid(4) skips the four connect states; a disconnect adds exactly wsDisconnecting and then
    // wsNone.
    EXPECT_EQ(this->recorder->states.mid(4),
              (QList<TWinInetState>{TWinInetState::wsDisconnecting, TWinInetState::wsNone}));
    // A new connect after a disconnect logs in again.
    ASSERT_TRUE(this->connect().ok());
    EXPECT_EQ(this->server.logins() - loginsBefore, 2);
}

TYPED_TEST(FtpContract, FailedConnectsGiveTheirNumberAndEndWithoutAConnection)
{
    struct Case {
        const char* what;
        std::function<void(FtpConnectSettings&)> change;
        FtpError error;
        const char* replyHas;
    };
    // A wrong password and an unknown user give the same IncorrectPassword and 530 reply. An empty
    // replyHas accepts any reply, since every string contains the empty one. Retries do not change
    // the error.
    const Case cases[] = {
        {"wrong password", [](FtpConnectSettings& s) { s.password += "x"; }, FtpError::IncorrectPassword, "530"},
        {"unknown user", [](FtpConnectSettings& s) { s.user = "nobody"; }, FtpError::IncorrectPassword, "530"},
        {"unknown host", [this](FtpConnectSettings& s) { s.host = this->server.unknownHost(); },
         FtpError::NameNotResolved, ""},
        {"nothing listens", [this](FtpConnectSettings& s) { s.port = this->server.closedPort(); },
         FtpError::CannotConnect, ""},
        {"nothing listens, retried", [this](FtpConnectSettings& s) {
             s.port = this->server.closedPort();
             s.connectRetries = 3;
         },
         FtpError::CannotConnect, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpConnectSettings settings = this->server.settings(false);
        c.change(settings);
        // Cleared per case so that last() reflects only this attempt.
        this->recorder->states.clear();
        const FtpResult result = this->connect(settings);
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.reply.contains(QLatin1String(c.replyHas))) << result.reply.toStdString();
        // Even a failed name lookup must emit at least one state and end on wsNone.
        ASSERT_FALSE(this->recorder->states.isEmpty());
        EXPECT_EQ(this->recorder->states.last(), TWinInetState::wsNone);
        EXPECT_EQ(this->transport->state(), TWinInetState::wsNone);
        // A failed connect leaves no half-open session: the next command is refused with
        // NotConnected.
        EXPECT_EQ(this->changeDir("/").error, FtpError::NotConnected);
    }
    // The same transport connects once the settings are right.
    EXPECT_TRUE(this->connect().ok());
}

TYPED_TEST(FtpContract, FoldersChangeRelativeAbsoluteAndBackWithBlanksAndNonAsciiNames)
{
    const QString deep = this->folder + QStringLiteral("/sub dir/Ünïcödé ørdner");
    this->server.makeFolder(deep);
    ASSERT_TRUE(this->connect().ok());
    // Right after login the current folder is the server's root.
    EXPECT_EQ(this->printDir(), QStringLiteral("/"));
    struct Case {
        QString to;
        QString after;
    };
    // Cases run in order, each from where the last left off. A trailing slash is accepted. ".."
    // goes up one level. "../.." from "/X/sub dir" reaches "/". An absolute path with a trailing
    // slash is reported without it.
    const Case cases[] = {
        {this->folder, this->folder},
        {QStringLiteral("sub dir"), this->folder + "/sub dir"},
        {QStringLiteral("Ünïcödé ørdner/"), deep},
        {QStringLiteral(".."), this->folder + "/sub dir"},
        {QStringLiteral("../.."), QStringLiteral("/")},
        {deep + "/", deep},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        const FtpResult result = this->changeDir(c.to);
        EXPECT_TRUE(result.ok()) << result.reply.toStdString();
        EXPECT_EQ(this->printDir(), c.after);
    }
    // A folder that is not there: the server's refusal, and the current folder stays.
    ASSERT_TRUE(this->changeDir(this->folder).ok());
    const FtpResult missing = this->changeDir(QStringLiteral("missing"));
    // A refused CWD is ExtendedError carrying the server's own reply, which starts with 550.
    EXPECT_EQ(missing.error, FtpError::ExtendedError);
    EXPECT_TRUE(missing.reply.startsWith(QLatin1String("550"))) << missing.reply.toStdString();
    EXPECT_EQ(this->printDir(), this->folder);
}

TYPED_TEST(FtpContract, ListingGivesNamesTypesAndSizes)
{
    this->server.makeFolder(this->folder + "/a folder");
    this->server.makeFile(this->folder + "/empty.txt", QByteArray());
    this->server.makeFile(this->folder + "/two words.mp3", pattern(12345, 1));
    this->server.makeFile(this->folder + "/ěpisodé 1.mp3", pattern(70000, 2));
    ASSERT_TRUE(this->connect().ok());
    QList<FtpEntry> entries;
    const FtpResult result = this->list(this->folder, entries);
    ASSERT_TRUE(result.ok()) << result.reply.toStdString();
    QMap<QString, std::pair<FtpEntryType, int64_t>> seen;
    for (const FtpEntry& e : entries)
        seen.insert(e.name, {e.type, e.type == FtpEntryType::File ? e.size : 0});
    const QMap<QString, std::pair<FtpEntryType, int64_t>> expected{
        {QStringLiteral("a folder"), {FtpEntryType::Folder, 0}},
        {QStringLiteral("empty.txt"), {FtpEntryType::File, 0}},
        {QStringLiteral("two words.mp3"), {FtpEntryType::File, 12345}},
        {QStringLiteral("ěpisodé 1.mp3"), {FtpEntryType::File, 70000}},
    };
    EXPECT_EQ(seen, expected);
    // The map would hide a name listed twice, so the entry count is checked as well.
    EXPECT_EQ(entries.size(), expected.size());

    // The current folder by default, and a folder that is not there fails.
    ASSERT_TRUE(this->changeDir(this->folder + "/a folder").ok());
    ASSERT_TRUE(this->list(QString(), entries).ok());
    // An empty path lists the current folder; an empty folder lists successfully with no entries.
    EXPECT_TRUE(entries.isEmpty());
    EXPECT_EQ(this->list(QStringLiteral("/no such folder"), entries).error, FtpError::ExtendedError);
}

TYPED_TEST(FtpContract, ListingOfThousandsOfEntries)
{
    // File i holds i % 7 bytes, so sizes run from 0 to 6 across the 3000 files.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i)
        this->server.makeFile(this->folder + QStringLiteral("/file %1.mp3").arg(i), QByteArray(i % 7, 'x'));
    ASSERT_TRUE(this->connect().ok());
    QList<FtpEntry> entries;
    ASSERT_TRUE(this->list(this->folder, entries).ok());
    ASSERT_EQ(entries.size(), count);
    QSet<QString> names;
    for (const FtpEntry& e : entries) {
        names.insert(e.name);
        // For "file 123.mp3", mid(5) drops "file " and chopped(4) drops ".mp3", giving 123, whose
        // size was 123 % 7 = 4.
        EXPECT_EQ(e.size, e.name.mid(5).chopped(4).toInt() % 7) << e.name.toStdString();
    }
    // 3000 distinct names in a list of 3000 proves no name repeats.
    EXPECT_EQ(names.size(), count);
}

TYPED_TEST(FtpContract, PutsStoreTheBytesUnderTheRemoteNameWithProgress)
{
    struct Case {
        QString remote;
        qsizetype size;
    };
    // Covers an empty file, a size that is not a round number of blocks, non-ASCII and literal "%1
    // %2" names, and replacing one name with a longer file and then a shorter one.
    const Case cases[] = {
        {QStringLiteral("plain.bin"), 0},
        {QStringLiteral("with blanks in it.mp3"), 200 * 1024 + 17},
        {QStringLiteral("Ünïcödé épisode.mp3"), 1000},
        {QStringLiteral("100%1 of %2.mp3"), 500},
        {QStringLiteral("plain.bin"), 3 * 1024 * 1024 + 5}, // replaces the empty one
        {QStringLiteral("plain.bin"), 10},                  // and a shorter one replaces it
    };
    ASSERT_TRUE(this->connect().ok());
    ASSERT_TRUE(this->changeDir(this->folder).ok());
    // ++seed gives each put different bytes, so content left over from the previous put fails the
    // comparison.
    char seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote.toStdString());
        const QByteArray bytes = pattern(c.size, ++seed);
        const QString localPath = this->writeLocal("source.bin", bytes);
        this->recorder->progress.clear();
        const FtpResult result = this->put(localPath, c.remote);
        ASSERT_TRUE(result.ok()) << result.reply.toStdString();
        EXPECT_EQ(this->server.fileAt(this->folder + "/" + c.remote), std::optional<QByteArray>(bytes));
        ASSERT_FALSE(this->recorder->progress.isEmpty());
        int64_t last = -1;
        // Progress never goes back and never passes the file size. It names the local file, not
        // the remote one, and ends at the full size. Even a 0-byte put must report once, with
        // bytesDone 0.
        for (const TFTPProgressInfo& p : this->recorder->progress) {
            EXPECT_GE(p.bytesDone, last);
            EXPECT_LE(p.bytesDone, p.fileSize);
            EXPECT_EQ(p.fileSize, c.size);
            EXPECT_EQ(p.fileName, QStringLiteral("source.bin"));
            last = p.bytesDone;
        }
        EXPECT_EQ(last, c.size);
    }
    // An absolute remote path goes where it says, whatever the current folder.
    ASSERT_TRUE(this->changeDir("/").ok());
    const QString localPath = this->writeLocal("b.bin", "absolute");
    ASSERT_TRUE(this->put(localPath, this->folder + "/abs.bin").ok());
    EXPECT_EQ(this->server.fileAt(this->folder + "/abs.bin"), std::optional<QByteArray>("absolute"));
    // Nothing but the files put is left in the folder.
    EXPECT_EQ(this->server.filesIn(this->folder),
              (QStringList{"100%1 of %2.mp3", "abs.bin", "plain.bin", "with blanks in it.mp3", "Ünïcödé épisode.mp3"}));
}

// Where the server will not rename onto a file's name, the old file is set aside until the new one
// has its name; a folder of that name is never moved, and nothing else is left behind.
TYPED_TEST(FtpContract, PutsReplaceWholeWhereTheServerWillNotRenameOntoAName)
{
    // mid(1) drops the leading slash, giving a file name unique to this test inside the shared
    // "/noreplace" folder.
    const QString unique = this->folder.mid(1);
    const QString remote = "/noreplace/" + unique + ".mp3";
    ASSERT_TRUE(this->connect().ok());
    // Long, then shorter, then longer: each put must replace the file whole.
    for (const QByteArray& bytes : {pattern(70000, 5), pattern(1000, 6), pattern(300000, 7)}) {
        const FtpResult result = this->put(this->writeLocal("ep.mp3", bytes), remote);
        ASSERT_TRUE(result.ok()) << result.reply.toStdString();
        EXPECT_EQ(this->server.fileAt(remote), std::optional<QByteArray>(bytes));
    }
    // Of the names containing this test's name, only the target is left, so neither a set-aside
    // old file nor a temporary remains.
    EXPECT_EQ(this->server.filesIn("/noreplace").filter(unique), QStringList{unique + ".mp3"});

    const QString folderNamed = this->folder + "/taken.mp3";
    // A folder holds the target name, so the put must fail with 550, and the folder stays the only
    // entry, still a folder.
    this->server.makeFolder(folderNamed);
    const FtpResult refused = this->put(this->writeLocal("ep.mp3", "new"), folderNamed);
    EXPECT_EQ(refused.error, FtpError::ExtendedError);
    EXPECT_TRUE(refused.reply.startsWith(QLatin1String("550"))) << refused.reply.toStdString();
    QList<FtpEntry> entries;
    ASSERT_TRUE(this->list(this->folder, entries).ok());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("taken.mp3"));
    EXPECT_EQ(entries.first().type, FtpEntryType::Folder);
}

TYPED_TEST(FtpContract, FailedPutsAreFailuresAndLeaveTheLocalFileAlone)
{
    struct Case {
        const char* what;
        QString remote;
        qsizetype size;
        FtpError error;
        const char* replyHas;
        bool stillConnected;
        bool older; // a file of that name is on the server before
    };
    const QString unique = this->folder.mid(1);
    // Sizes are multiples of each server limit (twice fullBytes, five times shortBytes, eight
    // times dropBytes), so each failure comes mid-transfer. Only the dropped connection leaves the
    // transport disconnected.
    const Case cases[] = {
        {"read-only folder", "/readonly/" + unique, 1000, FtpError::ExtendedError, "550", true, true},
        {"missing folder", this->folder + "/nowhere/a.bin", 1000, FtpError::ExtendedError, "550", true, false},
        {"disk full", "/full/" + unique, qsizetype(this->server.fullBytes) * 2, FtpError::ExtendedError, "426", true,
         true},
        {"server keeps less", "/short/" + unique, qsizetype(this->server.shortBytes) * 5,
         FtpError::ConnectionAborted, "holds", true, true},
        {"line break in the name", this->folder + "/a\r\nDELE x", 10, FtpError::ExtendedError, "501", true, false},
        {"connection dropped", "/drop/" + unique, qsizetype(this->server.dropBytes) * 8,
         FtpError::ConnectionAborted, "may remain on the server", false, true},
    };
    const QByteArray older = "the file the server had";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file already under the name must survive the failed put unchanged.
        if (c.older)
            this->server.makeFile(c.remote, older);
        // Temporaries already beside the name from earlier runs are noted here and subtracted
        // below.
        const QStringList leftBefore = this->leftBeside(c.remote);
        // Reconnects each time. After the dropped case the transport is disconnected; otherwise
        // connect is a no-op.
        ASSERT_TRUE(this->connect().ok());
        const QString localPath = this->writeLocal("kept.bin", pattern(c.size, 9));
        const QByteArray before = sha(localPath);
        const FtpResult result = this->put(localPath, c.remote);
        EXPECT_EQ(result.error, c.error) << result.reply.toStdString();
        EXPECT_TRUE(result.reply.contains(QLatin1String(c.replyHas))) << result.reply.toStdString();
        EXPECT_EQ(sha(localPath), before);
        // What the server had under the name is still there, whole; what was sent is removed while
        // the connection lasts, else the reply names it.
        EXPECT_EQ(this->server.fileAt(c.remote), c.older ? std::optional<QByteArray>(older) : std::nullopt);
        QStringList left = this->leftBeside(c.remote);
        for (const QString& name : leftBefore)
            left.removeAll(name);
        // With the connection intact the temporary must be deleted. After a drop exactly one new
        // temporary is left, and the reply names it.
        if (c.stillConnected) {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        } else {
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(result.reply.contains(left.first())) << result.reply.toStdString();
        }
        // The connection stays usable after a refusal, and is closed when it dropped.
        EXPECT_EQ(this->changeDir("/").ok(), c.stillConnected);
        if (!c.stillConnected)
            EXPECT_EQ(this->transport->state(), TWinInetState::wsNone);
    }
    // The read-only folder's own file is still there, unchanged.
    EXPECT_EQ(this->server.fileAt(QStringLiteral("/readonly/kept.txt")), std::optional<QByteArray>("kept\n"));
}

TYPED_TEST(FtpContract, WithoutAConnectionOrALocalFileNothingIsSent)
{
    const QString localPath = this->writeLocal("a.bin", "abc");
    QList<FtpEntry> entries;
    // Before connecting, every command is refused with NotConnected.
    EXPECT_EQ(this->put(localPath, this->folder + "/a.bin").error, FtpError::NotConnected);
    EXPECT_EQ(this->changeDir(this->folder).error, FtpError::NotConnected);
    EXPECT_EQ(this->list(this->folder, entries).error, FtpError::NotConnected);
    ASSERT_TRUE(this->connect().ok());
    EXPECT_EQ(this->put(this->local.filePath("missing.bin"), this->folder + "/m.bin").error,
              FtpError::LocalFileNotFound);
    // A local folder is treated as a missing local file, and none of the remote names get created.
    EXPECT_EQ(this->put(this->local.path(), this->folder + "/folder.bin").error, FtpError::LocalFileNotFound);
    EXPECT_FALSE(this->server.fileAt(this->folder + "/a.bin"));
    EXPECT_FALSE(this->server.fileAt(this->folder + "/m.bin"));
    EXPECT_FALSE(this->server.fileAt(this->folder + "/folder.bin"));
}

TYPED_TEST(FtpContract, AbortStopsAPutMidFileAndDropsWhatWaits)
{
    ASSERT_TRUE(this->connect(this->server.settings(true)).ok());
    // 8 MiB, so the put is still running when abort is called.
    const QString localPath = this->writeLocal("big.bin", pattern(8 * 1024 * 1024, 3));
    const QByteArray before = sha(localPath);
    const QString remote = this->folder + "/big.bin";
    const QStringList partsBefore = this->leftBeside(remote);
    std::optional<FtpResult> putResult;
    std::optional<FtpResult> queuedResult;
    this->transport->putFile(localPath, remote, [&](const FtpResult& r) { putResult = r; });
    // Queued behind the running put; abort must cancel it too.
    this->transport->changeDir("/", [&](const FtpResult& r) { queuedResult = r; });
    // Waits until bytes have actually gone out, so the abort lands mid-file.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !this->recorder->progress.isEmpty() && this->recorder->progress.last().bytesDone > 0;
    }, 20000));
    EXPECT_TRUE(this->transport->busy());

    this->transport->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return putResult && queuedResult; }, 5000));
    EXPECT_EQ(putResult->error, FtpError::OperationCancelled);
    EXPECT_EQ(queuedResult->error, FtpError::OperationCancelled);
    EXPECT_FALSE(this->transport->busy());
    // After abort the transport is idle and disconnected, which is why a new connect follows
    // below.
    EXPECT_EQ(this->transport->state(), TWinInetState::wsNone);
    EXPECT_EQ(sha(localPath), before);

    // Once the server has ended the transfer, the name itself holds nothing: what was sent stays
    // under its temporary name. (A server may still read what the system had already sent for the
    // client, up to the whole file, and wait for it before it ends the transfer.)
    QStringList parts = this->leftBeside(remote);
    for (const QString& name : partsBefore)
        parts.removeAll(name);
    // Exactly one new temporary exists beside the target.
    ASSERT_EQ(parts.size(), 1);
    // Up to 60 s for the server to finish the transfer. After that the target name must not exist,
    // and only the temporary holds the bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return this->server.transferEnded(this->folder + "/" + parts.first()); }, 60000));
    EXPECT_FALSE(this->server.fileAt(remote));
    EXPECT_EQ(this->leftBeside(remote).size(), partsBefore.size() + 1);

    // The transport connects and works again after an abort.
    ASSERT_TRUE(this->connect().ok());
    EXPECT_TRUE(this->put(this->writeLocal("small.bin", "after"), this->folder + "/small.bin").ok());
}

TYPED_TEST(FtpContract, DestroyingTheTransportMidPutCallsNothingBack)
{
    ASSERT_TRUE(this->connect(this->server.settings(true)).ok());
    const QString localPath = this->writeLocal("big.bin", pattern(8 * 1024 * 1024, 4));
    bool called = false;
    this->transport->putFile(localPath, this->folder + "/big.bin", [&](const FtpResult&) { called = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !this->recorder->progress.isEmpty(); }, 20000));
    // The recorder goes first, then the transport is destroyed mid-put.
    this->recorder.reset();
    this->transport.reset();
    // Gives any queued callback 100 ms to arrive; none may.
    QTest::qWait(100);
    EXPECT_FALSE(called);
}

} // namespace
