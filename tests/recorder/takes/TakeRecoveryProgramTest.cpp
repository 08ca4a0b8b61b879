// Wexo Ravadur killed in the middle of a take, as a process of its own driven through its windows
// on the tests' private sound server (a tone fed into its pipe source in real time). Each take's
// header states what its file holds, so sox and ffprobe read the whole take; the next start keeps
// both takes as the user's files, offers them back, and on Yes opens the recording window with them
// as its tracks.
#include "tests/platform/audio/PulseTestSupport.h"
#include "tests/platform/messaging/MessagingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"
#include "tests/support/driver/DriverClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using testsupport::ChildProcess;
using testsupport::DriverClient;

constexpr int kFrameBytes = 4; // the wizard's format: 44,100 Hz, 16 bits, stereo

// The frames a take's header states, and the whole frames its file holds after the header.
std::pair<int64_t, int64_t> statedAndHeld(const QString& take)
{
    const QByteArray bytes = testsupport::readFile(take);
    const qsizetype data = bytes.indexOf("data", 12);
    if (data < 0 || bytes.size() < data + 8)
        return {-1, -1};
    uint32_t stated = 0;
    std::memcpy(&stated, bytes.constData() + data + 4, 4);
    return {stated / kFrameBytes, (bytes.size() - data - 8) / kFrameBytes};
}

int64_t ffprobeFrames(const QString& path)
{
    const testsupport::ToolResult probe = testsupport::runTool(
        VA_FFPROBE, {"-v", "error", "-show_entries", "stream=duration_ts", "-of", "csv=p=0", path});
    bool ok = false;
    const int64_t frames = probe.out.trimmed().toLongLong(&ok);
    return probe.exitCode == 0 && ok ? frames : -1;
}

class TakeRecoveryProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (pulsetest::serverAddress().isEmpty())
            GTEST_SKIP() << "no sound server fixture";
        driverFolder = messagingtest::shortFolder();
        ASSERT_FALSE(driverFolder.isEmpty());
        testsupport::useProgramDriver(driverFolder);
    }
    void TearDown() override
    {
        if (recorder)
            recorder->ask("quit");
        QDir(driverFolder).removeRecursively();
    }

    ::testing::AssertionResult modal(const char* name)
    {
        if (recorder->waitUntil("modal", [name](const QString& m) { return m.startsWith(QLatin1String(name)); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << name << "; in front: " << recorder->ask("modal").toStdString()
                                             << " / " << recorder->ask("modaltext").toStdString();
    }
    ::testing::AssertionResult answer(const char* text, const char* button)
    {
        if (!recorder->waitUntil("modaltext", [text](const QString& t) { return t.contains(QLatin1String(text)); }))
            return ::testing::AssertionFailure() << "no box saying \"" << text << "\"; in front: "
                                                 << recorder->ask("modaltext").toStdString();
        if (recorder->ask(QString("button ") + button) != "ok")
            return ::testing::AssertionFailure() << "no button " << button;
        return ::testing::AssertionSuccess();
    }
    void click(const QString& name)
    {
        ASSERT_TRUE(recorder->waitFor("click " + name, "ok"))
            << name.toStdString() << ": " << recorder->ask("click " + name).toStdString();
    }
    void startRecorder(ChildProcess& process)
    {
        ASSERT_TRUE(process.start(QStringLiteral(VA_WEXO_RAVADUR), {}));
        recorder = std::make_unique<DriverClient>(driverFolder, "WexoRavadur");
        ASSERT_TRUE(recorder->connect()) << process.err().toStdString();
    }
    QStringList takes(const QString& pattern) const { return temp.entryList({pattern}, QDir::Files, QDir::Name); }

    QString driverFolder;
    std::unique_ptr<DriverClient> recorder;
    const QDir temp{QDir::tempPath()};
};

TEST_F(TakeRecoveryProgramTest, ATakeKilledMidwayReadsInFullAndIsOfferedBackAtTheNextStart)
{
    pulsetest::FifoTone tone(pulsetest::pipeSourceFifo(), 440, 12000);
    ASSERT_TRUE(tone.start());

    ChildProcess killed;
    startRecorder(killed);
    click("RecordNewLabel");
    ASSERT_TRUE(modal("LiveOvedubbingForm"));
    click("StartStopRecordingButton");
    ASSERT_TRUE(modal("PodcastWizardForm"));
    ASSERT_EQ(recorder->ask("button Finish"), "ok");
    ASSERT_TRUE(answer("Do you want to start recording now?", "Yes"));
    // Two seconds of both takes on the disk (the music take begins once its output is open), then
    // the recorder is killed mid-take.
    const auto heldByBoth = [&] {
        const QStringList wavs = takes("LOD*.wav");
        int64_t least = wavs.size() == 2 ? INT64_MAX : 0;
        for (const QString& wav : wavs)
            least = std::min(least, statedAndHeld(temp.filePath(wav)).second);
        return least;
    };
    ASSERT_TRUE(messagingtest::waitUntil([&] { return heldByBoth() >= 2 * 44100; }, 60000))
        << takes("LOD*").join(", ").toStdString() << killed.err().toStdString();
    killed.kill();
    EXPECT_EQ(killed.wait(), -1);
    recorder.reset();
    tone.stop();

    // Each header states its file, but for the last write at most, and the readers read it all.
    const QStringList left = takes("LOD*.wav");
    ASSERT_EQ(left.size(), 2);
    for (const QString& name : left) {
        const QString take = temp.filePath(name);
        const auto [stated, held] = statedAndHeld(take);
        EXPECT_GE(held, 2 * 44100 - 44100 / 2) << name.toStdString();
        EXPECT_LE(stated, held) << name.toStdString();
        EXPECT_GE(stated, held - 44100 / 4) << name.toStdString();
        EXPECT_EQ(wavefixtures::soxWaveInfo(take, false).frames, stated) << name.toStdString();
        EXPECT_EQ(ffprobeFrames(take), stated) << name.toStdString();
    }

    // The next start keeps the takes as the user's files and offers them as the tracks.
    QFile::remove(driverFolder + "/driver-WexoRavadur");
    ChildProcess next;
    startRecorder(next);
    ASSERT_TRUE(answer("ended unexpectedly during a recording", "Yes"));
    ASSERT_TRUE(modal("LiveOvedubbingForm"));
    EXPECT_TRUE(recorder->waitFor("enabled PreRecordedPlayBtn", "1"));
    EXPECT_TRUE(recorder->waitFor("enabled RecordingPlayBtn", "1"));
    EXPECT_TRUE(takes("LOD*.wav").isEmpty()) << takes("LOD*.wav").join(", ").toStdString();
    const QStringList kept = takes("Recording *.wav");
    ASSERT_EQ(kept.size(), 2) << kept.join(", ").toStdString();
    EXPECT_TRUE(kept[0].endsWith(" Music.wav") && kept[1].endsWith(" Voice.wav")) << kept.join(", ").toStdString();
    for (const QString& name : kept)
        EXPECT_GE(wavefixtures::soxWaveInfo(temp.filePath(name), false).frames, 2 * 44100 - 44100 / 2);
    EXPECT_EQ(recorder->ask("quit"), "ok");
    recorder.reset();
    EXPECT_EQ(next.wait(), 0);
}

} // namespace
