// The podcast builder's "&R" road: the recording window on the episode's file, run modally, with
// the kept tracks beside a mix reopened without a question, or the file put where the user says.
#include "recorder/welcome/EpisodeAudioRoads.h"

#include "tests/recorder/SaveWindowsSupport.h"
#include "tests/recorder/WindowOnVirtualSound.h"

#include "tests/support/WaveFixtures.h"

#include <QRadioButton>

namespace {

using namespace recorder;

class EpisodeAudioRoadsTest : public ::testing::Test {
protected:
    // Loads the recorder's string table for the Messages member. It uses EXPECT rather than ASSERT
    // because a helper that returns a value cannot use ASSERT.
    static platform::StringTable recorderStrings()
    {
        platform::StringTable table;
        EXPECT_TRUE(table.load(QString::fromLatin1(kRecorderStringTablePath)));
        return table;
    }
    // Writes a mono 16-bit 8000 Hz wave with the given number of frames into the test folder, at 2
    // bytes per frame, and returns its path.
    QString wave(const QString& name, int frames)
    {
        const QString path = folder + "/" + name;
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 1),
                                                           wavefixtures::sampleBytes(frames * 2, frames)));
        return path;
    }
    // Runs the recording window modally through RecordAudioFile with the fixture's services and a
    // temp-folder callback. It returns the file path that RecordAudioFile gives back, which is
    // empty when none.
    QString record(const QString& audioPath)
    {
        RecordingWindowServices services{store, messages, engine, music, runner, [this] { return temp; }};
        return RecordAudioFile(services, -1, -1, [this](QWidget* owner) { progressWindow.setMainWindow(owner); },
                               audioPath);
    }

    QString folder = testsupport::testFolder();
    QString temp = folder + "/temp/";
    platform::MemorySettingsStore store;
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages{recorderStrings(), interaction, QString::fromLatin1(kRecorderCaption)};
    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    platform::audio::MusicTrackLibrary music{engine};
    controls::TProgressBarForm progressWindow{controls::ControlVariant::Recorder};
    JobRunner runner{progressWindow};
};

// The kept tracks sit beside the file, with "_V" or "_M" put before the base name and .wav as the
// extension. Spaces in the name are kept.
TEST_F(EpisodeAudioRoadsTest, TheKeptTracksBesideTheFileAreNamedFromIt)
{
    const KeptTracks kept = keptTracksOf("/pod/Show 12.mp3");
    EXPECT_EQ(kept.voice, "/pod/_VShow 12.wav");
    EXPECT_EQ(kept.music, "/pod/_MShow 12.wav");
}

// The mix has 9000 frames, the voice 8000 and the music 6000. Even so, the window reports 8000
// frames on both sides.
TEST_F(EpisodeAudioRoadsTest, KeptTracksAreReopenedWithoutAQuestion)
{
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString mix = wave("show.wav", 9000);
    wave("_Vshow.wav", 8000);
    wave("_Mshow.wav", 6000);
    bool seen = false;
    // whenModal hooks the named window when it is shown modally. The checks run inside the hook,
    // and closing the window lets record return.
    savewindows::whenModal("LiveOvedubbingForm", [&](QWidget& shown) {
        seen = true;
        auto& window = static_cast<TLiveOvedubbingForm&>(shown);
        const TrackRoads& roads = window.trackRoads();
        EXPECT_TRUE(roads.track(TrackSide::Voice) && roads.track(TrackSide::Music));
        EXPECT_EQ(roads.track(TrackSide::Voice)->fileInfo.frames, 8000);
        EXPECT_EQ(roads.track(TrackSide::Music)->fileInfo.frames, 8000);
        for (const char* hidden : {"WelcomeScreen", "LaunchXVQOption"})
            EXPECT_FALSE(window.findChild<QAction*>(hidden)->isVisible()) << hidden;
        savewindows::saveScreenshot(window, "LiveOvedubbingForm-episode");
        window.close();
    });
    EXPECT_EQ(record(mix), mix);
    EXPECT_TRUE(seen);
    // No prompt was shown: the kept tracks were reopened without asking.
    EXPECT_TRUE(interaction.prompts().empty());
}

TEST_F(EpisodeAudioRoadsTest, WithoutKeptTracksTheUserSaysWhereTheFileGoes)
{
    ASSERT_TRUE(QDir().mkpath(temp));
    const QString episode = wave("episode.wav", 4000);
    // Rejecting the track choice makes record give back an empty path without showing the
    // recording window.
    savewindows::whenModal("SelectTrackForm", [](QWidget& choice) { static_cast<QDialog&>(choice).reject(); });
    EXPECT_EQ(record(episode), QString());

    bool seen = false;
    // The recording-window hook is registered inside the choice hook, so it only applies once the
    // choice has been accepted with the music track picked.
    savewindows::whenModal("SelectTrackForm", [&](QWidget& choice) {
        choice.findChild<QRadioButton*>("MusicTrackRadio")->setChecked(true);
        static_cast<QDialog&>(choice).accept();
        savewindows::whenModal("LiveOvedubbingForm", [&](QWidget& shown) {
            seen = true;
            auto& window = static_cast<TLiveOvedubbingForm&>(shown);
            EXPECT_FALSE(window.trackRoads().track(TrackSide::Voice));
            ASSERT_TRUE(window.trackRoads().track(TrackSide::Music));
            EXPECT_EQ(window.trackRoads().track(TrackSide::Music)->state, kTrackSaved);
            window.close();
        });
    });
    // Nothing was mixed: no file comes back.
    EXPECT_EQ(record(episode), QString());
    EXPECT_TRUE(seen);
}

} // namespace
