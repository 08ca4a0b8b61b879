// From a saved project to the feed, the page and the audio on the tests' real FTP servers, through
// the builder's upload road, the upload window and the transport on libcurl; the feed on the
// server is then read by feedparser. And the remote folder browser on the same servers.
#include "podcast/upload/RemoteHostUnit.h"
#include "podcast/upload/UploadStatusUnit.h"
#include "tests/podcast/FtpServers.h"
#include "tests/podcast/upload/XvqUploadSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
        const QString remote = server.writableFolder() + QStringLiteral("/pod");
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
