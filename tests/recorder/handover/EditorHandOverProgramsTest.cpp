// Both programs as they run for a user, each its own process, offscreen, in this test's private
// runtime and temporary folders: the recorder hands its voice track to the editor, the editor
// inserts a second of silence through its own window and saves, and the recorder takes the track
// back, pads the music track to the same length and keeps its record and play controls locked
// until the editor has closed the track. The programs are driven through their windows by the
// tests' driver plugin (tests/support/driver).
#include "tests/platform/messaging/MessagingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"
#include "tests/support/driver/DriverClient.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>

namespace {

using testsupport::ChildProcess;
using testsupport::DriverClient;

constexpr int kFrames = 8000; // one second at 8 kHz

QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

class EditorHandOverProgramsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No sound server: the hand-over needs none.
        qputenv("PULSE_SERVER", "unix:/nonexistent/sound-server");
        driverFolder = messagingtest::shortFolder();
        ASSERT_FALSE(driverFolder.isEmpty());
        testsupport::useProgramDriver(driverFolder);
    }
    void TearDown() override
    {
        // The editor was started by the recorder, not by the test: it is asked to end.
        if (editor)
            editor->ask("quit");
        QDir(driverFolder).removeRecursively();
    }

    QString wave(const QString& name, int seed)
    {
        const QString path = testsupport::testFolder() + "/" + name;
        samples[name] = wavefixtures::sampleBytes(kFrames * 2, seed);
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 1), samples[name]));
        return path;
    }

    // Opens a file into a track through the recording window's File menu and its file dialog.
    void importTrack(DriverClient& recorder, const QString& item, const QString& file, const QString& playButton)
    {
        ASSERT_TRUE(recorder.waitFor("click " + item, "ok"));
        ASSERT_TRUE(recorder.waitUntil("modal", [](const QString& m) { return m.startsWith("QFileDialog"); }));
        ASSERT_EQ(recorder.ask("file " + file), "ok");
        ASSERT_TRUE(recorder.waitFor("enabled " + playButton, "1")) << recorder.ask("modal").toStdString();
    }

    // The recorder's working WAVs, by the samples they begin with.
    QStringList workingWaves()
    {
        QStringList found;
        QDirIterator it(QDir::tempPath(), {"LOD*.tmp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    QString driverFolder;
    std::map<QString, QByteArray> samples;
    std::unique_ptr<DriverClient> editor;
};

TEST_F(EditorHandOverProgramsTest, AVoiceTrackEditedInTheEditorComesBackToTheRecorder)
{
    const QString voice = wave("voice.wav", 1);
    const QString music = wave("music.wav", 2);

    ChildProcess recorderProcess;
    ASSERT_TRUE(recorderProcess.start(QStringLiteral(VA_WEXO_RAVADUR), {}));
    DriverClient recorder(driverFolder, "WexoRavadur");
    ASSERT_TRUE(recorder.connect()) << recorderProcess.err().toStdString();
    ASSERT_TRUE(recorder.waitFor("enabled RecordNewLabel", "1"));
    ASSERT_TRUE(recorder.waitFor("click RecordNewLabel", "ok"));
    ASSERT_TRUE(recorder.waitFor("enabled OpenVoiceTrack", "1")) << recorderProcess.err().toStdString();
    importTrack(recorder, "OpenVoiceTrack", voice, "PreRecordedPlayBtn");
    importTrack(recorder, "OpenMusicTrack", music, "RecordingPlayBtn");
    ASSERT_EQ(workingWaves().size(), 2);

    ASSERT_TRUE(recorder.waitFor("click EditVoiceTrackCoolButton", "ok"));
    editor = std::make_unique<DriverClient>(driverFolder, "ZuqEditor");
    ASSERT_TRUE(editor->connect()) << recorderProcess.err().toStdString();
    // While the editor has the track, nothing plays or records in the recorder.
    ASSERT_TRUE(recorder.waitFor("enabled PreRecordedPlayBtn", "0"));
    for (const char* control : {"RecordingPlayBtn", "MixedPlayBtn", "StartStopRecordingButton", "VoiceRecordButton"})
        EXPECT_EQ(recorder.ask(QString("enabled ") + control), "0") << control;

    // In the editor: a second of silence at the start, then File > Save.
    ASSERT_TRUE(editor->waitFor("enabled EditInsertSilenceMenu", "1"));
    EXPECT_TRUE(editor->ask("title").contains("Voice Track")) << editor->ask("title").toStdString();
    ASSERT_TRUE(editor->waitFor("click EditInsertSilenceMenu", "ok"));
    ASSERT_TRUE(editor->waitUntil("modal", [](const QString& m) { return m.startsWith("InsertSilenceForm"); }));
    ASSERT_EQ(editor->ask("type SilenceTimeEdit 1"), "ok");
    ASSERT_EQ(editor->ask("button Ok"), "ok");
    ASSERT_TRUE(editor->waitFor("modal", "none"));
    ASSERT_TRUE(editor->waitFor("enabled FileSaveMenu", "1"));
    ASSERT_TRUE(editor->waitFor("click FileSaveMenu", "ok"));

    ASSERT_TRUE(recorder.waitUntil("modaltext",
                                   [](const QString& text) { return text.contains("Your Voice Track has been changed."); }))
        << recorder.ask("modal").toStdString() << " / editor: " << editor->ask("modal").toStdString() << "\n"
        << recorderProcess.err().toStdString();
    ASSERT_EQ(recorder.ask("button OK"), "ok");
    // The recording window is the modal window in front again.
    ASSERT_TRUE(recorder.waitUntil("modal", [](const QString& m) { return m.startsWith("LiveOvedubbingForm"); }));

    // The voice track is the editor's file; the music track was padded with silence to its length.
    const QByteArray silence(kFrames * 2, '\0');
    QByteArray voiceTaken, musicTaken;
    ASSERT_TRUE(recorder.waitUntil("ping", [&](const QString&) {
        for (const QString& working : workingWaves()) {
            const wavefixtures::WaveInfo info = wavefixtures::soxWaveInfo(working);
            (info.samples.endsWith(samples["voice.wav"]) ? voiceTaken : musicTaken) = info.samples;
        }
        return voiceTaken.size() == 4 * kFrames && musicTaken.size() == 4 * kFrames;
    })) << voiceTaken.size() << " " << musicTaken.size();
    EXPECT_EQ(sha(voiceTaken), sha(silence + samples["voice.wav"]));
    EXPECT_EQ(sha(musicTaken), sha(samples["music.wav"] + silence));
    EXPECT_TRUE(recorder.ask("title").contains("Wexo Ravadur"));
    EXPECT_EQ(recorder.ask("enabled PreRecordedPlayBtn"), "0") << "unlocked while the editor has the track";

    // The editor closes the track: it tells the recorder, which unlocks.
    ASSERT_TRUE(editor->waitFor("click FileCloseMenu", "ok"));
    ASSERT_TRUE(recorder.waitFor("enabled PreRecordedPlayBtn", "1"))
        << editor->ask("modal").toStdString() << " " << editor->ask("modaltext").toStdString() << "\n"
        << recorderProcess.err().toStdString();
    EXPECT_EQ(recorder.ask("enabled StartStopRecordingButton"), "1");

    ASSERT_EQ(recorder.ask("quit"), "ok");
    EXPECT_EQ(recorderProcess.wait(), 0) << recorderProcess.err().toStdString();
}

} // namespace
