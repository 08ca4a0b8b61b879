// The upload window and the remote folder browser on the offscreen platform, talking to the FTP
// server in memory.
#include "podcast/ftp/FakeFtpEngine.h"
#include "podcast/upload/FileOverwriteUnit.h"
#include "podcast/upload/RemoteHostUnit.h"
#include "podcast/upload/UploadStatusUnit.h"
#include "tests/podcast/XvqFormSupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

using namespace podcast;

namespace {

// Each test gets its own in-memory server, test folder and scripted interaction; the constructor
// seeds the account and the folder tree that every test starts from.
class UploadWindowsTest : public ::testing::Test {
protected:
    UploadWindowsTest()
    {
        // As everywhere in these tests, the server's fields are set and read only while its lock
        // is held.
        auto lock = server->lock();
        server->host = QStringLiteral("ftp.example.test");
        server->user = QStringLiteral("pod");
        server->password = QStringLiteral("secret");
        server->home = QStringLiteral("/home/pod");
        server->folders = {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/pod"),
                           QStringLiteral("/home/pod/shows"), QStringLiteral("/home/pod/Archive")};
    }

    // Each call of the returned factory makes a new transport over a new engine, but all engines
    // share the one server, so what one connection writes is seen by the next and by remote(); the
    // lambda captures this, so the fixture must outlive every transport.
    std::function<std::unique_ptr<FtpTransport>()> transports()
    {
        return [this] { return std::make_unique<FtpTransport>(std::make_unique<FakeFtpEngine>(server)); };
    }
    // Writes the bytes into the test folder and returns the full path that the windows are given.
    QString local(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(folder).filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
    // An absent file reads back as "<missing>", so tests compare with that to show a path was
    // never written.
    QByteArray remote(const QString& path)
    {
        auto lock = server->lock();
        return server->files.value(path, QByteArray("<missing>"));
    }
    // The status box is read back as its non-empty lines, in order, so tests can look at the last
    // line or search the whole log.
    static QStringList logOf(QWidget& window)
    {
        return window.findChild<QPlainTextEdit*>(QStringLiteral("ConnectionStatus"))
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    std::shared_ptr<FakeFtpServer> server = std::make_shared<FakeFtpServer>();
    QString folder = testsupport::testFolder();
    testsupport::ScriptedInteraction interaction;
    // Message boxes go through the scripted interaction, so a test queues the answer and the
    // expected text before the click that raises the box.
    platform::Messages messages{xvqtest::recorderStrings(), interaction, QString::fromLatin1(kRecorderCaption)};
};

TEST_F(UploadWindowsTest, UploadAsksAboutAFileThereUnderAnotherCaseAndSendsEverything)
{
    // 300000 bytes sent in 4096-byte chunks is 74 chunks; with a 2000 µs delay on each chunk for
    // port 21 the audio takes about 150 ms, long enough to catch the window mid-file.
    const QString audio = local(QStringLiteral("ep1.mp3"), QByteArray(300000, 'a'));
    const QString feed = local(QStringLiteral("show.xml"), QByteArray("<rss/>"));
    {
        auto lock = server->lock();
        // The server already holds the feed under an upper-case name, so the one overwrite
        // question proves names are matched regardless of case; ep1.mp3 is not there and raises no
        // question.
        server->files.insert(QStringLiteral("/home/pod/shows/SHOW.XML"), QByteArray("old"));
        server->putChunkBytes = 4096;
        server->slowPort = 21;
        server->slowChunkDelay = std::chrono::microseconds(2000);
    }
    TUploadingForm window(messages, transports());
    QStringList questions;
    // The hook stands in for the overwrite dialog, keeps each question's text and answers Yes
    // every time.
    window.askOverwrite = [&questions](QWidget*, const QString& text) {
        questions.append(text);
        return int(OverwriteYes);
    };
    window.SetFileList({audio, feed});
    window.prepareUpload(QStringLiteral("pod"), QStringLiteral("secret"), QStringLiteral("ftp.example.test"),
                         QStringLiteral("/home/pod/shows"), 0);
    window.show();
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("UploadProgressBar"));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKButton"));
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("CancelButton"));
    // Mid-file: the bar moves, Cancel can stop it, OK cannot close the window yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 10; }, 20000));
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    xvqtest::saveScreenshot(window, QStringLiteral("TUploadingForm-in-progress"));
    // OK becomes enabled only once the whole sequence has finished, after which Cancel must be
    // disabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, 20000));
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(bar->value(), bar->maximum()) << "the bar shows the upload complete";
    xvqtest::saveScreenshot(window, QStringLiteral("TUploadingForm-complete"));
    EXPECT_EQ(remote(QStringLiteral("/home/pod/shows/ep1.mp3")), QByteArray(300000, 'a'));
    EXPECT_EQ(remote(QStringLiteral("/home/pod/shows/show.xml")), QByteArray("<rss/>"));
    EXPECT_EQ(questions, QStringList{QStringLiteral(
                             "The file show.xml already exists at remote location. Do you want to overwrite it?")});
    const QStringList log = logOf(window);
    EXPECT_TRUE(log.contains(QStringLiteral("Connected.")));
    EXPECT_EQ(log.last(), QStringLiteral("Upload Complete."));
    // delivered() is compared with the sorted list, so it must come back in sorted order.
    QStringList expected{audio, feed};
    expected.sort();
    EXPECT_EQ(window.delivered(), expected);
}

// An upload that leaves a file behind says so at its end, never "Upload Complete." with a full bar;
// the file the server held under the episode's name is still there, whole, and only what reached
// the server counts as delivered.
TEST_F(UploadWindowsTest, AFailedUploadNeverEndsCompleteAndTheServersFileStaysWhole)
{
    // Each case starts with this text stored under the episode's remote name; after a failed
    // upload it must still read exactly the same.
    const QByteArray older("the episode as the listeners have it");
    const struct {
        const char* what;
        const char* folder;
        bool audioMissing;
        const char* says; // in the line about the episode
        bool partLeft;    // the connection is gone: what was sent stays on the server, named in the log
        const char* screenshot;
    } cases[] = {
        {"the episode's file is missing here", "/home/pod/shows", true, "does not exist", false, nullptr},
        {"the server keeps less than it was sent", "/home/pod/short", false, "The server holds 1000 of", false,
         nullptr},
        {"the connection drops mid-file", "/home/pod/drop", false, "may remain on the server as", true,
         "TUploadingForm-connection-lost"},
    };
    {
        auto lock = server->lock();
        server->folders.insert(QStringLiteral("/home/pod/short"));
        server->folders.insert(QStringLiteral("/home/pod/drop"));
        // The short folder keeps only 1000 of the episode's 300000 bytes, which the log must
        // report as "The server holds 1000 of".
        server->shortFolders.insert(QStringLiteral("/home/pod/short"), 1000);
        // The drop folder loses the connection at its 100000 mark, well inside the 300000-byte
        // episode, so part of it is already sent.
        server->dropFolders.insert(QStringLiteral("/home/pod/drop"), 100000);
        server->putChunkBytes = 4096;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folderPath = QString::fromLatin1(c.folder);
        const QString episode = folderPath + QStringLiteral("/ep1.mp3");
        {
            auto lock = server->lock();
            // Put back before every case, since each case checks it afterwards.
            server->files.insert(episode, older);
        }
        const QString audio = QDir(folder).filePath(QStringLiteral("ep1.mp3"));
        // Removed first so that only the case marked audioMissing really has no local episode,
        // whatever an earlier case or run left there.
        QFile::remove(audio);
        if (!c.audioMissing)
            local(QStringLiteral("ep1.mp3"), QByteArray(300000, 'a'));
        const QString feed = local(QStringLiteral("show.xml"), QByteArray("<rss/>"));
        TUploadingForm window(messages, transports());
        // Yes to all, because the episode already exists on the server in every case.
        window.askOverwrite = [](QWidget*, const QString&) { return int(OverwriteYesToAll); };
        window.SetFileList({audio, feed});
        window.prepareUpload(QStringLiteral("pod"), QStringLiteral("secret"), QStringLiteral("ftp.example.test"),
                             folderPath, 21);
        window.show();
        auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKButton"));
        // Waiting for the sequence to stop as well as for OK makes sure the log has its final
        // line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() && !window.sequence()->running(); }, 20000));
        if (c.screenshot)
            xvqtest::saveScreenshot(window, QString::fromLatin1(c.screenshot));
        const QStringList log = logOf(window);
        EXPECT_EQ(log.last(), QStringLiteral("One or more files could not be uploaded."));
        EXPECT_FALSE(log.contains(QStringLiteral("Upload Complete.")));
        const QStringList about = log.filter(QStringLiteral("ep1.mp3"));
        EXPECT_TRUE(about.join(u'\n').contains(QLatin1String(c.says))) << about.join(u'\n').toStdString();
        // After a failure the bar goes back to 0 rather than showing a full upload.
        EXPECT_EQ(window.findChild<QProgressBar*>(QStringLiteral("UploadProgressBar"))->value(), 0);
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("CancelButton"))->isEnabled());
        EXPECT_FALSE(window.delivered().contains(audio));

        EXPECT_EQ(remote(episode), older);
        QStringList left;
        {
            auto lock = server->lock();
            // A file left behind is any remote path that is the episode's name plus a dot and
            // more, e.g. "ep1.mp3.<suffix>"; only its last path part is kept, to look for it in
            // the log.
            for (const QString& path : server->files.keys()) {
                if (path.startsWith(episode + u'.'))
                    left.append(path.section(u'/', -1));
            }
            // The feed this case sent is dropped while the lock is still held.
            server->files.remove(folderPath + QStringLiteral("/show.xml"));
        }
        // Only the dropped connection may leave a part behind, exactly one, and its name must
        // appear in the lines about ep1.mp3.
        if (c.partLeft) {
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(about.join(u'\n').contains(left.first())) << "the log names the file left behind";
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        }
    }
}

TEST_F(UploadWindowsTest, CancelMidFileStopsTheTransferAndClosesTheWindow)
{
    // 2000000 bytes is 489 chunks of 4096; at 5000 µs each the transfer lasts about 2.4 s, enough
    // time for both rounds of the cancel question.
    const QString audio = local(QStringLiteral("big.mp3"), QByteArray(2000000, 'b'));
    const QString feed = local(QStringLiteral("show.xml"), QByteArray("<rss/>"));
    {
        auto lock = server->lock();
        server->putChunkBytes = 4096;
        server->slowPort = 21;
        server->slowChunkDelay = std::chrono::microseconds(5000);
    }
    TUploadingForm window(messages, transports());
    window.SetFileList({audio, feed});
    // No folder is given, so the files go to the login folder /home/pod, which is where the feed
    // is checked below.
    window.prepareUpload(QStringLiteral("pod"), QStringLiteral("secret"), QStringLiteral("ftp.example.test"), {}, 21);
    window.show();
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("UploadProgressBar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 20000));
    // No keeps the upload going; Yes stops it.
    interaction.expectMessageBox(platform::IDNO, QStringLiteral("Do you want to cancel uploading your podcast?"));
    // The click raises the question answered No, so the window stays open and the upload keeps
    // going.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(interaction.prompts().back().flags, 292u);
    interaction.expectMessageBox(platform::IDYES, QStringLiteral("Do you want to cancel uploading your podcast?"));
    // Escape acts as Cancel; answered Yes it stops the transfer and closes the window.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(logOf(window).contains(QStringLiteral("Upload Canceled.")));
    EXPECT_FALSE(logOf(window).contains(QStringLiteral("Upload Complete.")));
    EXPECT_TRUE(window.delivered().isEmpty());
    EXPECT_NE(remote(QStringLiteral("/home/pod/show.xml")), QByteArray("<rss/>"));
    int64_t received = 0;
    {
        auto lock = server->lock();
        received = server->bytesReceived;
    }
    // Fewer bytes reached the server than the file holds, so the transfer really stopped mid-file.
    EXPECT_LT(received, 2000000);
    // Cancelling leaves the local audio untouched.
    EXPECT_EQ(testsupport::readFile(audio), QByteArray(2000000, 'b'));
}

TEST_F(UploadWindowsTest, AWrongPasswordSendsNothingAndSaysWhy)
{
    const QString audio = local(QStringLiteral("ep1.mp3"), QByteArray("x"));
    TUploadingForm window(messages, transports());
    window.SetFileList({audio});
    window.prepareUpload(QStringLiteral("pod"), QStringLiteral("wrong"), QStringLiteral("ftp.example.test"), {}, 21);
    window.show();
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() && !window.sequence()->running(); }, 20000));
    const QStringList log = logOf(window);
    EXPECT_TRUE(log.contains(QStringLiteral("No connection to remote host.")));
    // 530 is the FTP reply to a failed login; the server's reply must end the log.
    EXPECT_TRUE(log.last().contains(QStringLiteral("530"))) << log.last().toStdString();
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("CancelButton"))->isEnabled());
    EXPECT_TRUE(window.delivered().isEmpty());
    // Nothing was stored under the episode's name in the login folder.
    EXPECT_EQ(remote(QStringLiteral("/home/pod/ep1.mp3")), QByteArray("<missing>"));
}

TEST_F(UploadWindowsTest, OverwriteQuestionAnswersByButtonAndKey)
{
    // An empty button name means the case presses a key instead; Return picks Yes to all and
    // Escape picks Cancel.
    const struct {
        const char* button; // empty: a key instead
        int key;
        int answer;
    } cases[] = {
        {"YesToAllButton", 0, OverwriteYesToAll}, {"YesButton", 0, OverwriteYes},   {"NoButton", 0, OverwriteNo},
        {"CancelButton", 0, OverwriteCancel},    {"", Qt::Key_Return, OverwriteYesToAll},
        {"", Qt::Key_Escape, OverwriteCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button[0] != 0 ? c.button : "key");
        TOverwriteMessageForm dialog;
        int answer = -1;
        // The click is queued with a zero delay so that it runs inside AskOverwrite's modal loop;
        // made before the call, it would reach a dialog not yet shown.
        QTimer::singleShot(0, &dialog, [&] {
            if (c.button[0] != 0)
                QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key(c.key));
        });
        answer = AskOverwrite(dialog, QStringLiteral("The file a.mp3 already exists at remote location."));
        EXPECT_EQ(answer, c.answer);
        // The dialog shows the message text it was given.
        EXPECT_EQ(dialog.MessageLabel->text(), QStringLiteral("The file a.mp3 already exists at remote location."));
    }
}

// Each row reads as "name/size"; folders have an empty size column, so they end in "/".
QStringList rowsOf(QTreeWidget* list)
{
    QStringList rows;
    for (int index = 0; index < list->topLevelItemCount(); ++index)
        rows.append(list->topLevelItem(index)->text(0) + QLatin1Char('/') + list->topLevelItem(index)->text(1));
    return rows;
}

TEST_F(UploadWindowsTest, BrowserWalksTheFoldersAndReturnsTheChosenOne)
{
    {
        auto lock = server->lock();
        server->files.insert(QStringLiteral("/home/pod/b.mp3"), QByteArray(1234, 'b'));
        server->files.insert(QStringLiteral("/home/pod/a.xml"), QByteArray(10, 'a'));
        server->files.insert(QStringLiteral("/home/pod/shows/ep 1.mp3"), QByteArray(7, 'e'));
    }
    TRemoteHostForm form(transports());
    ASSERT_TRUE(form.ConnectToRemoteHost(QStringLiteral("ftp.example.test"), 21, QStringLiteral("pod"),
                                         QStringLiteral("secret"), QStringLiteral("/home/pod")));
    form.show();
    auto* list = form.findChild<QTreeWidget*>(QStringLiteral("RemoteList"));
    auto* path = form.findChild<QLineEdit*>(QStringLiteral("RemotePathEdit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.statusText() == QStringLiteral("Listing done."); }, 20000));
    EXPECT_EQ(path->text(), QStringLiteral("/home/pod"));
    // "[..]" comes first; the rest are sorted by name regardless of case, with files and folders
    // mixed (a.xml, Archive, b.mp3, shows).
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("[..]/"), QStringLiteral("a.xml/10"),
                                         QStringLiteral("Archive/"), QStringLiteral("b.mp3/1234"),
                                         QStringLiteral("shows/")}));
    xvqtest::saveScreenshot(form, QStringLiteral("TRemoteHostForm-listing"));

    // A double click on a file does nothing; on a folder it enters it.
    const auto doubleClick = [&](int row) {
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        // A double click is a press and its double-click event on the same row.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    // Row 1 is the file a.xml, so the status stays "Listing done." and nothing is listed again.
    doubleClick(1);
    EXPECT_EQ(form.statusText(), QStringLiteral("Listing done."));
    // Row 4 is the folder shows.
    doubleClick(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return path->text() == QStringLiteral("/home/pod/shows") && !form.busy(); },
                                20000));
    EXPECT_EQ(rowsOf(list), (QStringList{QStringLiteral("[..]/"), QStringLiteral("ep 1.mp3/7")}));

    // F7 goes up twice; at the top there is no way further up.
    for (const char* expected : {"/home/pod", "/home", "/"}) {
        if (QString::fromLatin1(expected) != QStringLiteral("/home/pod"))
            QTest::keyClick(&form, Qt::Key_F7);
        else
            doubleClick(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return path->text() == QString::fromLatin1(expected) && !form.busy(); },
                                    20000));
    }
    // At "/" the list has no "[..]" row, only the folder home.
    EXPECT_EQ(rowsOf(list), QStringList{QStringLiteral("home/")});

    // A folder that went away: the path and the list stay, the status says so.
    {
        auto lock = server->lock();
        // The folder is removed on the server only, so the list still offers it.
        server->folders.remove(QStringLiteral("/home"));
    }
    doubleClick(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form.statusText().startsWith(QStringLiteral("Cannot change the directory")); }, 20000));
    EXPECT_EQ(path->text(), QStringLiteral("/"));
    EXPECT_EQ(rowsOf(list), QStringList{QStringLiteral("home/")});
    // Select accepts the dialog with the path it is showing.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("SelectButton")), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.GetUploadPath(), QStringLiteral("/"));
}

TEST_F(UploadWindowsTest, BrowserStartsInTheLoginFolderWhenTheFolderIsMissing)
{
    TRemoteHostForm form(transports());
    ASSERT_TRUE(form.ConnectToRemoteHost(QStringLiteral("ftp.example.test"), 21, QStringLiteral("pod"),
                                         QStringLiteral("secret"), QStringLiteral("/nowhere")));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.statusText() == QStringLiteral("Listing done."); }, 20000));
    // The missing start folder falls back to the login folder /home/pod.
    EXPECT_EQ(form.GetUploadPath(), QStringLiteral("/home/pod"));
}

TEST_F(UploadWindowsTest, BrowserReportsAHostItCannotReach)
{
    const struct {
        const char* name;
        const char* host;
        const char* password;
    } cases[] = {{"wrong password", "ftp.example.test", "wrong"}, {"unknown host", "nowhere.test", "secret"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRemoteHostForm form(transports());
        // A failed connection returns false, leaves the form hidden and gives no upload path.
        EXPECT_FALSE(form.ConnectToRemoteHost(QString::fromLatin1(c.host), 21, QStringLiteral("pod"),
                                              QString::fromLatin1(c.password), QStringLiteral("/home/pod")));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.GetUploadPath(), QString());
    }
}

} // namespace
