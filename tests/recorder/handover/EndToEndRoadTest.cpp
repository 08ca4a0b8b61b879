// The whole road in both programs, each a process of its own, driven through their windows by the
// tests' driver plugin, on the tests' private sound server and an FTP server of this test's own:
// a take recorded from the pipe source (a tone fed into it in real time) in Wexo Ravadur, its voice
// track edited in Zuq Editor and taken back, the tracks mixed down to MP3 with song information,
// the mix uploaded from the recording window into the podcast builder, the feed and page written
// and everything sent by FTP. What arrived is read by ffprobe and feedparser.
#include "tests/platform/audio/PulseTestSupport.h"
#include "tests/platform/messaging/MessagingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/driver/DriverClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <map>

namespace {

using testsupport::ChildProcess;
using testsupport::DriverClient;

std::map<QString, QString> readServerEnv(const QString& path)
{
    std::map<QString, QString> values;
    for (const QByteArray& line : testsupport::readFile(path).split('\n')) {
        const int at = line.indexOf('=');
        if (at > 0)
            values[QString::fromUtf8(line.left(at))] = QString::fromUtf8(line.mid(at + 1));
    }
    return values;
}

bool startsWith(const QString& answer, const char* prefix)
{
    return answer.startsWith(QLatin1String(prefix));
}

class EndToEndRoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (pulsetest::serverAddress().isEmpty())
            GTEST_SKIP() << "no sound server fixture";
        driverFolder = messagingtest::shortFolder();
        ASSERT_FALSE(driverFolder.isEmpty());
        testsupport::useProgramDriver(driverFolder);
        ftpFolder = driverFolder + "/ftp";
        const testsupport::ToolResult started =
            testsupport::runPythonScript("ftp-server.py", {"start", ftpFolder});
        ASSERT_EQ(started.exitCode, 0) << started.err.toStdString();
        server = readServerEnv(ftpFolder + "/server.env");
        ASSERT_FALSE(server["home"].isEmpty());
        ASSERT_TRUE(QDir().mkpath(server["home"] + "/pod"));
    }
    void TearDown() override
    {
        if (editor)
            editor->ask("quit");
        if (recorder)
            recorder->ask("quit");
        if (!ftpFolder.isEmpty())
            testsupport::runPythonScript("ftp-server.py", {"stop", ftpFolder});
        QDir(driverFolder).removeRecursively();
    }

    // Waits for a modal window whose object name begins so.
    ::testing::AssertionResult modal(DriverClient& program, const char* name)
    {
        if (program.waitUntil("modal", [name](const QString& m) { return startsWith(m, name); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no " << name << "; in front: " << program.ask("modal").toStdString() << " / "
               << program.ask("modaltext").toStdString();
    }
    // Answers the message box in front, whose text holds text, with the button.
    ::testing::AssertionResult answer(DriverClient& program, const char* text, const char* button)
    {
        if (!program.waitUntil("modaltext", [text](const QString& t) { return t.contains(QLatin1String(text)); }))
            return ::testing::AssertionFailure() << "no box saying \"" << text << "\"; in front: "
                                                 << program.ask("modal").toStdString() << " / "
                                                 << program.ask("modaltext").toStdString();
        if (program.ask(QString("button ") + button) != "ok")
            return ::testing::AssertionFailure() << "no button " << button;
        return ::testing::AssertionSuccess();
    }
    void type(DriverClient& program, const QString& name, const QString& text)
    {
        ASSERT_EQ(program.ask("type " + name + " " + text), "ok") << name.toStdString();
    }
    // Clicks the control once it is enabled and no other modal window is in front of it.
    void click(DriverClient& program, const QString& name)
    {
        ASSERT_TRUE(program.waitFor("click " + name, "ok"))
            << name.toStdString() << ": " << program.ask("click " + name).toStdString()
            << "; in front: " << program.ask("modal").toStdString() << " / " << program.ask("modaltext").toStdString();
    }

    QString driverFolder;
    QString ftpFolder;
    std::map<QString, QString> server;
    std::unique_ptr<DriverClient> recorder;
    std::unique_ptr<DriverClient> editor;
};

TEST_F(EndToEndRoadTest, RecordEditMixPublishAndUpload)
{
    pulsetest::FifoTone tone(pulsetest::pipeSourceFifo(), 440, 12000);
    ASSERT_TRUE(tone.start());
    const QString mix = testsupport::testFolder() + "/show.mp3";

    ChildProcess recorderProcess;
    ASSERT_TRUE(recorderProcess.start(QStringLiteral(VA_WEXO_RAVADUR), {}));
    recorder = std::make_unique<DriverClient>(driverFolder, "WexoRavadur");
    ASSERT_TRUE(recorder->connect()) << recorderProcess.err().toStdString();
    click(*recorder, "RecordNewLabel");
    ASSERT_TRUE(modal(*recorder, "LiveOvedubbingForm"));

    // A take of voice and music, in the format the wizard offers.
    click(*recorder, "StartStopRecordingButton");
    ASSERT_TRUE(modal(*recorder, "PodcastWizardForm"));
    ASSERT_EQ(recorder->ask("button Finish"), "ok");
    ASSERT_TRUE(answer(*recorder, "Do you want to start recording now?", "Yes"));
    ASSERT_TRUE(modal(*recorder, "LiveOvedubbingForm"));
    QThread::msleep(3000);
    click(*recorder, "StartStopRecordingButton");
    ASSERT_TRUE(recorder->waitFor("enabled PreRecordedPlayBtn", "1"))
        << recorder->ask("modal").toStdString() << " / " << recorder->ask("modaltext").toStdString() << " / "
        << recorder->ask("enabled PauseRecordingButton").toStdString() << "\n"
        << recorderProcess.err().toStdString();

    // The voice track to the editor: a second of silence at its start, saved, closed.
    click(*recorder, "EditVoiceTrackCoolButton");
    editor = std::make_unique<DriverClient>(driverFolder, "ZuqEditor");
    ASSERT_TRUE(editor->connect());
    click(*editor, "EditInsertSilenceMenu");
    ASSERT_TRUE(modal(*editor, "InsertSilenceForm"));
    type(*editor, "SilenceTimeEdit", "1");
    ASSERT_EQ(editor->ask("button Ok"), "ok");
    click(*editor, "FileSaveMenu");
    ASSERT_TRUE(answer(*recorder, "Your Voice Track has been changed.", "OK"));
    click(*editor, "FileCloseMenu");
    ASSERT_TRUE(recorder->waitFor("enabled PreRecordedPlayBtn", "1"));
    ASSERT_EQ(editor->ask("quit"), "ok");
    editor.reset();

    // Mixed down to MP3 with its song information.
    click(*recorder, "MixDownToNewFileButton");
    ASSERT_TRUE(modal(*recorder, "QFileDialog"));
    ASSERT_EQ(recorder->ask("file " + mix), "ok");
    ASSERT_TRUE(modal(*recorder, "WaveToMP3ConversionForm"));
    ASSERT_EQ(recorder->ask("button Start"), "ok");
    ASSERT_TRUE(modal(*recorder, "ID3InfoForm"));
    type(*recorder, "titleEdit", "Episode One");
    type(*recorder, "artistEdit", "The Host");
    ASSERT_EQ(recorder->ask("button OK"), "ok");
    ASSERT_TRUE(modal(*recorder, "LiveOvedubbingForm"));
    ASSERT_TRUE(QFile::exists(mix));

    // Upload: the mix goes to the podcast builder as a new basic podcast.
    click(*recorder, "UploadButton");
    ASSERT_TRUE(modal(*recorder, "PodcastTypeForm"));
    ASSERT_EQ(recorder->ask("button OK"), "ok");
    ASSERT_TRUE(modal(*recorder, "XvqForm"));
    click(*recorder, "AudioNextButton");
    type(*recorder, "HostNameEdit", "Local");
    type(*recorder, "FTPAddressRO", server["host"]);
    type(*recorder, "UserNameRO", server["user"]);
    type(*recorder, "LoginNameRO", server["user"]);
    type(*recorder, "PasswordEdit", server["password"]);
    type(*recorder, "WebLinkRO", "http://example.org/pod/");
    click(*recorder, "HostNextButton");
    ASSERT_TRUE(answer(*recorder, "Save Changes for Host Local?", "Yes"));
    type(*recorder, "FeedNameEdit", "weekly");
    type(*recorder, "FeedTitleEdit", "Weekly");
    type(*recorder, "FeedDescriptionMemo", "A show recorded, edited and published end to end.");
    EXPECT_EQ(recorder->ask("text FeedNameEdit"), "weekly.xml");
    EXPECT_EQ(recorder->ask("text FeedURLEdit"), "http://example.org/pod/weekly.xml");
    click(*recorder, "FeedNextButton");
    type(*recorder, "ItemTitleEdit", "Episode One");
    type(*recorder, "ItemDescriptionMemo", "The first one.");
    click(*recorder, "ItemNextButton");
    type(*recorder, "UploadPathEdit", "/pod");
    type(*recorder, "PortNoEdit", server["port"]);
    click(*recorder, "FTPNextButton");
    click(*recorder, "UploadButton");
    ASSERT_TRUE(answer(*recorder, "Before uploading you need to save the Project as .PDI File.", "OK"));
    ASSERT_TRUE(modal(*recorder, "QFileDialog"));
    ASSERT_EQ(recorder->ask("file " + testsupport::testFolder() + "/show.pdi"), "ok");
    // The port typed on the FTP page is the host's too: it is kept with the host.
    ASSERT_TRUE(answer(*recorder, "Save Changes for Host Local?", "Yes"));
    ASSERT_TRUE(modal(*recorder, "ItemsUploadForm"));
    ASSERT_EQ(recorder->ask("row ItemsListView 0"), "ok");
    ASSERT_EQ(recorder->ask("button OK"), "ok");
    ASSERT_TRUE(modal(*recorder, "UploadingForm"));
    ASSERT_TRUE(recorder->waitFor("enabled OKButton", "1", 120000));
    ASSERT_EQ(recorder->ask("button OK"), "ok");

    // What arrived: the MP3 with its tag, the feed that names it, the page.
    const QString home = server["home"] + "/pod/";
    const testsupport::ToolResult probe = testsupport::runTool(
        "ffprobe", {"-v", "error", "-show_entries", "stream=codec_name:format=duration:format_tags=title,artist", "-of",
                    "default=noprint_wrappers=1", home + "show.mp3"});
    EXPECT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains("codec_name=mp3")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("TAG:title=Episode One")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("TAG:artist=The Host")) << probe.out.toStdString();
    // At least three seconds of take and the second of silence the editor put before it (a busy
    // machine makes the take longer: the stop is a click through the driver).
    const QRegularExpression durationLine(QStringLiteral("duration=([0-9.]+)"));
    const double seconds = durationLine.match(QString::fromUtf8(probe.out)).captured(1).toDouble();
    EXPECT_GT(seconds, 3.5) << probe.out.toStdString();
    EXPECT_EQ(testsupport::readFile(home + "show.mp3"), testsupport::readFile(mix));
    const testsupport::ToolResult parsed = testsupport::runPythonScript("feed_check.py", {home + "weekly.xml"});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonObject feed = QJsonDocument::fromJson(parsed.out).object();
    EXPECT_EQ(feed.value("bozo").toInt(), 0);
    EXPECT_EQ(feed.value("title").toString(), "Weekly");
    const QJsonArray items = feed.value("items").toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value("href").toString(), "http://example.org/pod/show.mp3");
    EXPECT_EQ(items[0].toObject().value("length").toInteger(), QFileInfo(mix).size());
    EXPECT_TRUE(QFile::exists(home + "weekly.html"));
}

} // namespace
