// The FTP transport on libcurl against the tests' real servers of different kinds: pyftpdlib, which
// lists with MLSD; vsftpd, Debian's own, which knows no MLSD and lists with LIST; and a hostile
// server whose listings and replies lead out of the folder, carry control characters and sizes
// that are none, and one that is only understood through NLST and SIZE.
#include "tests/podcast/FtpServers.h"

#include "podcast/ftp/FtpTransport.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace podcast;
using namespace podcast::test;

namespace {

using Listed = QMap<QString, std::pair<FtpEntryType, int64_t>>;

class FtpServers : public ::testing::Test {
protected:
    // Connects to the server; false (the test skips) when it is not there.
    bool open(RealServer::Kind kind)
    {
        server.emplace(kind);
        if (!server->ready())
            return false;
        transport = makeCurlFtpTransport();
        const FtpResult connected = wait([&](auto done) { transport->connectToHost(server->settings(false), done); });
        EXPECT_TRUE(connected.ok()) << connected.reply.toStdString();
        return connected.ok();
    }

    template <typename Start>
    FtpResult wait(Start start)
    {
        std::optional<FtpResult> result;
        start([&](const FtpResult& r) { result = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 30000));
        return result.value_or(FtpResult{FtpError::InternalError, QStringLiteral("no answer")});
    }

    Listed list(const QString& folder)
    {
        QList<FtpEntry> entries;
        const FtpResult result = wait([&](auto done) {
            transport->list(folder, [&entries, done](const FtpResult& r, const QList<FtpEntry>& e) {
                entries = e;
                done(r);
            });
        });
        EXPECT_TRUE(result.ok()) << result.reply.toStdString();
        Listed listed;
        for (const FtpEntry& entry : std::as_const(entries))
            listed.insert(entry.name, {entry.type, entry.size});
        EXPECT_EQ(listed.size(), entries.size()) << "a name listed twice";
        return listed;
    }

    QString printDir()
    {
        QString dir;
        wait([&](auto done) {
            transport->printDir([&dir, done](const FtpResult& r, const QString& d) {
                dir = d;
                done(r);
            });
        });
        return dir;
    }

    std::optional<RealServer> server;
    std::unique_ptr<FtpTransport> transport;
};

// A folder of each server is listed the same, whatever form the server lists in, and a file is
// put into it and replaced.
TEST_F(FtpServers, ListAndPutOnEveryKindOfServer)
{
    for (const RealServer::Kind kind : {RealServer::Pyftpdlib, RealServer::Vsftpd}) {
        SCOPED_TRACE(kind == RealServer::Vsftpd ? "vsftpd" : "pyftpdlib");
        if (!open(kind)) {
            GTEST_SKIP() << server->why().toStdString();
        }
        // A folder of this run's own: a run before it on the same server left its file behind.
        const QString folder =
            server->writableFolder() + QStringLiteral("/listing-%1").arg(QCoreApplication::applicationPid());
        server->makeFolder(folder + QStringLiteral("/a folder"));
        server->makeFile(folder + QStringLiteral("/empty.txt"), QByteArray());
        server->makeFile(folder + QStringLiteral("/two  words.mp3"), QByteArray(12345, 'a'));
        server->makeFile(folder + QStringLiteral("/\u011bpisod\u00e9 1.mp3"), QByteArray(70000, 'b'));
        const Listed expected{
            {QStringLiteral("a folder"), {FtpEntryType::Folder, -1}},
            {QStringLiteral("empty.txt"), {FtpEntryType::File, 0}},
            {QStringLiteral("two  words.mp3"), {FtpEntryType::File, 12345}},
            {QStringLiteral("\u011bpisod\u00e9 1.mp3"), {FtpEntryType::File, 70000}},
        };
        EXPECT_EQ(list(folder), expected);

        QTemporaryDir local;
        ASSERT_TRUE(local.isValid());
        for (const QByteArray& bytes : {QByteArray(200000, 'x'), QByteArray("replaced")}) {
            const QString path = local.filePath(QStringLiteral("episode.mp3"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            const FtpResult put =
                wait([&](auto done) { transport->putFile(path, folder + QStringLiteral("/episode.mp3"), done); });
            EXPECT_TRUE(put.ok()) << put.reply.toStdString();
            EXPECT_EQ(server->fileAt(folder + QStringLiteral("/episode.mp3")), bytes);
        }
        EXPECT_EQ(list(folder).value(QStringLiteral("episode.mp3")),
                  std::make_pair(FtpEntryType::File, int64_t(8)));
        // The file was sent under a name of its own and renamed over the old one: no other name is
        // left behind.
        EXPECT_EQ(server->filesIn(folder), (QStringList{QStringLiteral("empty.txt"), QStringLiteral("episode.mp3"),
                                                        QStringLiteral("two  words.mp3"),
                                                        QStringLiteral("\u011bpisod\u00e9 1.mp3")}));
    }
}

// What a hostile server lists and names never leads out of the folder: names that are not plain
// names are left out, a size below 0 is unknown, a current folder with control characters is
// refused and the one before it stays.
TEST_F(FtpServers, HostileServerIsReadAsSuch)
{
    if (!open(RealServer::Hostile))
        GTEST_SKIP() << server->why().toStdString();
    const Listed hostile{
        {QStringLiteral("sub"), {FtpEntryType::Folder, -1}},
        {QStringLiteral("ctrl"), {FtpEntryType::Folder, -1}},
        {QStringLiteral("negative.mp3"), {FtpEntryType::File, -1}},
        {QStringLiteral("ok.mp3"), {FtpEntryType::File, 12}},
    };
    EXPECT_EQ(list(QStringLiteral("/hostile")), hostile);

    ASSERT_TRUE(wait([&](auto done) { transport->changeDir(QStringLiteral("/hostile"), done); }).ok());
    const FtpResult refused = wait([&](auto done) { transport->changeDir(QStringLiteral("ctrl"), done); });
    EXPECT_EQ(refused.error, FtpError::ExtendedError);
    EXPECT_TRUE(refused.reply.contains(QStringLiteral("control characters"))) << refused.reply.toStdString();
    EXPECT_FALSE(refused.reply.contains(QChar(0x1b)));
    EXPECT_EQ(printDir(), QStringLiteral("/hostile"));
}

// A server without MLSD whose LIST no client reads is listed with NLST, each name sized with SIZE:
// what has a size is a file.
TEST_F(FtpServers, NamesAndSizesWhenNothingElseIsUnderstood)
{
    if (!open(RealServer::Hostile))
        GTEST_SKIP() << server->why().toStdString();
    const Listed expected{
        {QStringLiteral("a.mp3"), {FtpEntryType::File, 5}},
        {QStringLiteral("sub"), {FtpEntryType::Folder, -1}},
    };
    EXPECT_EQ(list(QStringLiteral("/names")), expected);
    // The session lists with names from now on, a folder that lists well too.
    EXPECT_EQ(list(QStringLiteral("/hostile")).value(QStringLiteral("ok.mp3")),
              std::make_pair(FtpEntryType::File, int64_t(12)));
}

} // namespace
