// From a saved project to the feed, the page and the audio on the tests' real FTP servers, through
// the builder's upload road, the upload window and the transport on libcurl; the feed on the
// server is then read by feedparser. And the remote folder browser on the same servers.
#include "podcast/upload/RemoteHostUnit.h"
#include "podcast/upload/UploadStatusUnit.h"
#include "tests/podcast/FtpServers.h"
#include "tests/podcast/upload/XvqUploadSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QTreeWidget>

using namespace podcast;

namespace {

// On each kind of server: a file already there under an episode's name is kept when the user
// answers No, and that episode is not marked as uploaded.
TEST_F(XvqUploadTest, ProjectToFeedPageAndAudioOnRealServers)
{
    for (const test::RealServer::Kind kind : {test::RealServer::Pyftpdlib, test::RealServer::Vsftpd}) {
        SCOPED_TRACE(kind == test::RealServer::Vsftpd ? "vsftpd" : "pyftpdlib");
        test::RealServer server(kind);
        if (!server.ready())
            GTEST_SKIP() << server.why().toStdString();
        // A folder of this run's own: the fixture's server outlives a run, and a repeated run must
        // find only the one file it put there.
        const QString remote =
            server.writableFolder() + QStringLiteral("/pod-%1").arg(QCoreApplication::applicationPid());
        server.makeFolder(remote);
        server.makeFile(remote + QStringLiteral("/episode3.wav"), "someone else's episode 3");
        const FtpConnectSettings login = server.settings(false);
        const QString project = makeUploadProject(0, [&](PodcastRecord& r) {
            r.FTPAddress = login.host;
            r.PortNo = quint16(login.port);
            r.LoginName = login.user;
            r.Password = login.password;
            r.UploadPath = remote;
        });
        QStringList log;
        QStringList asked;
        auto window = makeUploadWindow([&](QWidget* parent, const platform::Messages& shown,
                                           FtpTransportFactory transports, const QStringList& files,
                                           const UploadAccount& given) {
            // The upload window as the builder runs it, shown without its own event loop so the
            // test can wait for its end and press OK.
            sentFiles = files;
            TUploadingForm upload(shown, std::move(transports), parent);
            upload.askOverwrite = [&](QWidget*, const QString& question) {
                asked.append(question);
                return int(OverwriteNo);
            };
            upload.SetFileList(files);
            upload.prepareUpload(given.userName, given.password, given.hostName, given.remoteDir, given.port);
            upload.show();
            auto* ok = upload.findChild<QPushButton*>(QStringLiteral("OKButton"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() && !upload.sequence()->running(); }, 60000));
            log = upload.sequence()->log();
            QTest::mouseClick(ok, Qt::LeftButton);
            EXPECT_FALSE(upload.isVisible());
            return upload.delivered();
        });
        window->prepareForExistingPodcast(project);
        window->show();
        chooser = ChosenEpisodes{{QStringLiteral("01"), QStringLiteral("03")}, {audio(1), audio(3)}};
        click(*window, QStringLiteral("UploadItem"));

        EXPECT_TRUE(log.contains(QStringLiteral("Upload Complete."))) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("One or more files could not be uploaded.")));
        EXPECT_EQ(asked, QStringList{QStringLiteral("The file episode3.wav already exists at remote location. "
                                                    "Do you want to overwrite it?")});
        for (const char* name : {"episode1.wav", "weekly.xml", "weekly.html"}) {
            const QString file = QString::fromLatin1(name);
            EXPECT_EQ(server.fileAt(remote + QLatin1Char('/') + file), testsupport::readFile(path(file))) << name;
        }
        EXPECT_EQ(server.fileAt(remote + QStringLiteral("/episode3.wav")), QByteArray("someone else's episode 3"));
        EXPECT_FALSE(server.fileAt(remote + QStringLiteral("/episode2.wav")).has_value());
        EXPECT_TRUE(uploadedMark(project, 1));
        EXPECT_FALSE(uploadedMark(project, 2));
        EXPECT_FALSE(uploadedMark(project, 3)) << "nothing of episode 3 was sent";

        const testsupport::ToolResult parsed = testsupport::runPythonScript(
            QStringLiteral("feed_check.py"), {server.localPath(remote + QStringLiteral("/weekly.xml"))});
        ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        const QJsonObject feed = QJsonDocument::fromJson(parsed.out).object();
        EXPECT_EQ(feed.value(QStringLiteral("bozo")).toInt(), 0);
        EXPECT_EQ(feed.value(QStringLiteral("title")).toString(), QStringLiteral("Weekly"));
        const QJsonArray items = feed.value(QStringLiteral("items")).toArray();
        ASSERT_EQ(items.size(), 3);
        // Newest first: episode 3 leads.
        for (int index = 0; index < 3; ++index) {
            const int episode = 3 - index;
            const QJsonObject item = items[index].toObject();
            EXPECT_EQ(item.value(QStringLiteral("href")).toString(),
                      QStringLiteral("http://example.org/pod/episode%1.wav").arg(episode));
            EXPECT_EQ(item.value(QStringLiteral("length")).toInteger(), QFileInfo(audio(episode)).size()) << episode;
        }
        window->hide();
        resetRecording();
    }
}

// An episode already on the server is uploaded again, and the server stops dead (every process of
// it killed) while the new file is on its way: the server keeps the episode its listeners have,
// byte for byte, and the window ends saying the upload failed, never that it is complete.
TEST(UploadOnAServerThatStops, TheServersEpisodeStaysWholeAndTheUploadEndsFailed)
{
    constexpr qsizetype kMidFile = 64 * 1024;
    for (const test::RealServer::Kind kind : {test::RealServer::Pyftpdlib, test::RealServer::Vsftpd}) {
        const bool vsftpd = kind == test::RealServer::Vsftpd;
        SCOPED_TRACE(vsftpd ? "vsftpd" : "pyftpdlib");
        test::PrivateServer stopping(kind);
        if (!stopping.ready())
            GTEST_SKIP() << stopping.why().toStdString();
        test::RealServer& server = stopping.server();
        const QString remote = server.writableFolder() + QStringLiteral("/pod");
        server.makeFolder(remote);
        QByteArray published(504811, Qt::Uninitialized);
        for (qsizetype i = 0; i < published.size(); ++i)
            published[i] = char((i * 7 + 3) & 0xff);
        server.makeFile(remote + QStringLiteral("/episode.mp3"), published);

        // The new episode takes a minute at the slow port's rate: the server stops long before.
        const QString folder = testsupport::testFolder();
        const QString audio = QDir(folder).filePath(QStringLiteral("episode.mp3"));
        testsupport::writeFile(audio, QByteArray(16 * 1024 * 1024, 'n'));
        const QString feed = QDir(folder).filePath(QStringLiteral("weekly.xml"));
        testsupport::writeFile(feed, "<rss/>");
        testsupport::ScriptedInteraction interaction;
        const platform::Messages messages{xvqtest::recorderStrings(), interaction,
                                          QString::fromLatin1(kRecorderCaption)};
        TUploadingForm window(messages, [] { return makeCurlFtpTransport(); });
        window.askOverwrite = [](QWidget*, const QString&) { return int(OverwriteYesToAll); };
        window.SetFileList({audio, feed});
        const FtpConnectSettings login = server.settings(true);
        window.prepareUpload(login.user, login.password, login.host, remote, login.port);
        window.show();

        // The server stops once it holds a part of the new file, under whatever name it is sent.
        const auto partSent = [&] {
            for (const QString& name : server.filesIn(remote)) {
                QFile file(server.localPath(remote + u'/' + name));
                if (file.size() >= kMidFile && file.open(QIODevice::ReadOnly) && file.read(1) == "n")
                    return name;
            }
            return QString();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return !partSent().isEmpty(); }, 60000));
        const QString part = partSent();
        stopping.kill();

        auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() && !window.sequence()->running(); }, 60000));
        xvqtest::saveScreenshot(window, vsftpd ? QStringLiteral("TUploadingForm-vsftpd-stopped")
                                               : QStringLiteral("TUploadingForm-pyftpdlib-stopped"));
        EXPECT_EQ(server.fileAt(remote + QStringLiteral("/episode.mp3")), published);
        const QStringList log = window.sequence()->log();
        EXPECT_EQ(log.last(), QStringLiteral("One or more files could not be uploaded."));
        EXPECT_FALSE(log.contains(QStringLiteral("Upload Complete.")));
        const QStringList about = log.filter(QStringLiteral("episode.mp3 could not be uploaded."));
        ASSERT_EQ(about.size(), 1) << log.join(u'\n').toStdString();
        // The server could not be asked to remove what it was sent: the log names it.
        EXPECT_TRUE(about.first().contains(part)) << about.first().toStdString();
        EXPECT_EQ(window.findChild<QProgressBar*>(QStringLiteral("UploadProgressBar"))->value(), 0);
        EXPECT_TRUE(window.delivered().isEmpty());
        QTest::mouseClick(ok, Qt::LeftButton);
    }
}

QStringList rowsOf(QTreeWidget* list)
{
    QStringList rows;
    for (int index = 0; index < list->topLevelItemCount(); ++index)
        rows.append(list->topLevelItem(index)->text(0) + QLatin1Char('/') + list->topLevelItem(index)->text(1));
    return rows;
}

void doubleClickRow(QTreeWidget* list, const QString& caption)
{
    const QList<QTreeWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    const QRect rect = list->visualItemRect(found.first());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// The remote folder browser on each kind of server, a hostile one among them: what it shows is
// the folder's own entries, and a folder the server names with control characters is not entered.
TEST_F(XvqUploadTest, RemoteFolderBrowserOnRealServers)
{
    struct Case {
        const char* name;
        test::RealServer::Kind kind;
        const char* folder; // below the server's writable folder
        QStringList rows;
        const char* enter;
        const char* entered; // the path afterwards; empty: the folder is refused
    };
    const Case cases[] = {
        {"pyftpdlib", test::RealServer::Pyftpdlib, "/browse", {"[..]/", "a.mp3/5", "shows/"}, "shows", "/browse/shows"},
        {"vsftpd", test::RealServer::Vsftpd, "/browse", {"[..]/", "a.mp3/5", "shows/"}, "shows", "/browse/shows"},
        {"hostile", test::RealServer::Hostile, "/hostile",
         {"[..]/", "ctrl/", "negative.mp3/", "ok.mp3/12", "sub/"}, "ctrl", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RealServer server(c.kind);
        if (!server.ready())
            GTEST_SKIP() << server.why().toStdString();
        const QString folder = server.writableFolder() + QString::fromLatin1(c.folder);
        if (c.kind != test::RealServer::Hostile) {
            server.makeFolder(folder + QStringLiteral("/shows"));
            server.makeFile(folder + QStringLiteral("/a.mp3"), "five!");
        }
        const FtpConnectSettings login = server.settings(false);
        TRemoteHostForm form([] { return makeCurlFtpTransport(); });
        ASSERT_TRUE(form.ConnectToRemoteHost(login.host, quint16(login.port), login.user, login.password, folder));
        form.show();
        auto* list = form.findChild<QTreeWidget*>(QStringLiteral("RemoteList"));
        auto* path = form.findChild<QLineEdit*>(QStringLiteral("RemotePathEdit"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.statusText() == QStringLiteral("Listing done."); }, 20000));
        EXPECT_EQ(path->text(), folder);
        EXPECT_EQ(rowsOf(list), c.rows);

        doubleClickRow(list, QString::fromLatin1(c.enter));
        if (*c.entered) {
            const QString entered = server.writableFolder() + QString::fromLatin1(c.entered);
            ASSERT_TRUE(QTest::qWaitFor([&] { return path->text() == entered && !form.busy(); }, 20000));
            EXPECT_EQ(form.statusText(), QStringLiteral("Listing done."));
            EXPECT_EQ(rowsOf(list), QStringList{QStringLiteral("[..]/")});
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return form.statusText().startsWith(QStringLiteral("Cannot change the directory")); }, 20000));
            EXPECT_TRUE(form.statusText().contains(QStringLiteral("control characters")))
                << form.statusText().toStdString();
            EXPECT_EQ(path->text(), folder);
            EXPECT_EQ(rowsOf(list), c.rows);
        }
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    }
}

} // namespace
