// Recorded calls in the recording window: the call log window on a log the test writes, real WAV
// and MP3 recordings imported into the voice and music tracks through it, the call recorder's
// launch, and the podcast builder's roads that put files into the tracks.
#include "tests/recorder/SaveWindowsSupport.h"
#include "tests/recorder/WindowOnVirtualSound.h"

#include "recorder/calls/VoIPTaperUnit.h"

#include "controls/Waveform.h"
#include "platform/base/ProgramFolder.h"
#include "platform/wave/WaveUtil.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/WaveFixtures.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

using namespace recorder;

class CallImportTest : public windowtest::WindowOnVirtualSound {
protected:
    void adjustServices(RecordingWindowServices& services) override
    {
        programFolder = testsupport::testFolder() + "/bin";
        QDir().mkpath(programFolder);
        folderOverride = std::make_unique<platform::ProgramFolderOverride>(programFolder);
        services.startProgram = [this](const QString& program, const QStringList& arguments) {
            started << program;
            EXPECT_TRUE(arguments.isEmpty());
            return true;
        };
    }

    // Writes the call log where the call recorder keeps it.
    static void writeLog(const QByteArray& text)
    {
        const QString path = callLogPath();
        ASSERT_FALSE(path.isEmpty());
        QDir().mkpath(QFileInfo(path).path());
        testsupport::writeFile(path, text);
    }
    QString wave(const QString& name, const WaveFormatEx& format, int frames, int seed)
    {
        const QString path = folder + "/" + name;
        testsupport::writeFile(path, wavefixtures::pcmWave(format, wavefixtures::sampleBytes(frames * format.channels
                                                                                                    * format.bitsPerSample / 8,
                                                                                                seed)));
        return path;
    }
    // Imports the call of the log's row through the call log window into the side's track.
    void importCall(TrackSide side, int row, const QString& screenshot = {})
    {
        bool shown = false;
        savewindows::whenModal("VoIPTaperForm", [&](QWidget& dialog) {
            shown = true;
            auto* grid = dialog.findChild<QTableWidget*>("CallLogStringGrid");
            grid->selectRow(row);
            if (!screenshot.isEmpty())
                savewindows::saveScreenshot(dialog, screenshot);
            QTest::mouseClick(dialog.findChild<QPushButton*>("ImportButton"), Qt::LeftButton);
        });
        clickMenuItem(side == TrackSide::Voice ? "InVoiceTrack" : "InMusicTrack");
        EXPECT_TRUE(shown);
    }
    int64_t dataBytes(TrackSide side) const
    {
        return window->trackRoads().track(side)->fileInfo.frames;
    }

    QString programFolder;
    std::unique_ptr<platform::ProgramFolderOverride> folderOverride;
    QStringList started;
};

TEST_F(CallImportTest, TheCallLogWindowShowsEveryLineOfTheLog)
{
    TVoIPTaperForm form(messages, [](const QString&) { return true; });
    writeLog("Ann;Bob;12/01/2026 10:00:00;00:05:12;/calls/a.wav;\r\n"
             "Four;fields;only;here;\r\n"
             "Cy;;12/02/2026 11:30:00;00:00:40;/calls/b.mp3;\r\n"
             + QByteArray("Long;") + QByteArray(300, 'x') + ";d;t;/calls/c.wav;\r\n");
    ASSERT_TRUE(form.AppInitialize(callLogPath()));
    auto* grid = form.findChild<QTableWidget*>("CallLogStringGrid");
    ASSERT_EQ(grid->rowCount(), 4);
    const QStringList headers{"SNo", "Caller", "Callee", "Date/Time", "Duration"};
    // The date column is at least as wide as asked, and wider where a date and time need it.
    const int widths[] = {30, 70, 70, 120, 60};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(grid->horizontalHeaderItem(column)->text(), headers[column]);
        if (column == 3)
            EXPECT_GE(grid->columnWidth(column), widths[column]);
        else
            EXPECT_EQ(grid->columnWidth(column), widths[column]);
    }
    const QStringList expected[] = {{"1", "Ann", "Bob", "12/01/2026 10:00:00", "00:05:12"},
                                    {"", "", "", "", ""},
                                    {"3", "Cy", "", "12/02/2026 11:30:00", "00:00:40"},
                                    {"4", "Long", QString(300, 'x'), "d", "t"}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(grid->item(row, column)->text(), expected[row][column]) << row << "," << column;
    auto* import = form.findChild<QPushButton*>("ImportButton");
    EXPECT_TRUE(import->isEnabled());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    grid->selectRow(2);
    savewindows::saveScreenshot(form, "VoIPTaperForm-calls");
    // A full date and time fit their cell (its text keeps 2 pixels off each side), and every column
    // is in view without scrolling sideways.
    for (const int row : {0, 2}) {
        const QString date = grid->item(row, 3)->text();
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(date) + 4, grid->visualItemRect(grid->item(row, 3)).width())
            << date.toStdString();
    }
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());

    // The row that does not parse yields no call.
    grid->selectRow(1);
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_TRUE(form.chosenCall());
    EXPECT_TRUE(form.chosenCall()->recordingFile.isEmpty());
}

TEST_F(CallImportTest, AMissingOrEmptyLogFindsNoConversation)
{
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        QFile::remove(callLogPath());
        if (exists)
            writeLog("\r\n  \r\n");
        TVoIPTaperForm form(messages, [](const QString&) { return true; });
        interaction.expectMessageBox(platform::IDOK, "No Conversation Found.");
        ASSERT_TRUE(form.AppInitialize(callLogPath()));
        EXPECT_EQ(interaction.prompts().back().caption, "Wexo Ravadur");
        EXPECT_FALSE(form.findChild<QPushButton*>("ImportButton")->isEnabled());
        EXPECT_EQ(form.findChild<QTableWidget*>("CallLogStringGrid")->rowCount(), 0);
    }
}

TEST_F(CallImportTest, LaunchStartsTheCallRecorderWhenItIsInstalled)
{
    // Missing: message 508, from the window's command (whose File item is hidden) and from the call
    // log window.
    auto* launch = window->findChild<QAction*>("RecordVoIPConversation");
    ASSERT_NE(launch, nullptr);
    interaction.expectMessageBox(platform::IDOK, "Callorix");
    launch->trigger();
    EXPECT_TRUE(started.isEmpty());

    testsupport::writeFile(programFolder + "/Callorix", "#!/bin/sh\n");
    QFile::setPermissions(programFolder + "/Callorix", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    launch->trigger();
    EXPECT_EQ(started, QStringList{programFolder + "/Callorix"});

    // From the call log window, which then reads the log again.
    writeLog("Ann;Bob;d;t;/calls/a.wav;\n");
    TVoIPTaperForm form(messages, [&](const QString& program) {
        writeLog("Ann;Bob;d;t;/calls/a.wav;\nCy;Dee;d;t;/calls/b.wav;\n");
        started << program;
        return true;
    });
    ASSERT_TRUE(form.AppInitialize(callLogPath()));
    QTest::mouseClick(form.findChild<QPushButton*>("LaunchCallorixButton"), Qt::LeftButton);
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(form.findChild<QTableWidget*>("CallLogStringGrid")->rowCount(), 2);
}

// A WAV call goes into the voice track; an MP3 call in another format into the music track, which
// is converted into the recording format and padded with the voice track to one length.
TEST_F(CallImportTest, ImportsRealRecordingsIntoTheTracks)
{
    const QString voiceCall = wave("call-voice.wav", makePcmFormat(8000, 16, 1), 8000, 3);
    const QString musicCall = codecfixtures::ffmpegTone(folder + "/call-music.mp3", 2.0, 22050, 2,
                                                        {"-c:a", "libmp3lame", "-b:a", "64k"});
    ASSERT_FALSE(musicCall.isEmpty());
    writeLog(QString("Ann;Bob;12/01/2026 10:00:00;00:00:01;%1;\nCy;Dee;12/01/2026 11:00:00;00:00:02;%2;\n")
                 .arg(voiceCall, musicCall)
                 .toUtf8());

    importCall(TrackSide::Voice, 0, "VoIPTaperForm-import");
    ASSERT_TRUE(window->trackRoads().track(TrackSide::Voice));
    EXPECT_EQ(window->trackRoads().recordingFormat(), makePcmFormat(8000, 16, 1));
    EXPECT_EQ(dataBytes(TrackSide::Voice), 8000);

    importCall(TrackSide::Music, 1);
    ASSERT_TRUE(window->trackRoads().track(TrackSide::Music));
    const auto& music = *window->trackRoads().track(TrackSide::Music);
    EXPECT_EQ(music.waveFormat, makePcmFormat(8000, 16, 1));
    const wavefixtures::WaveInfo voiceWav =
        wavefixtures::pythonWaveInfo(window->trackRoads().track(TrackSide::Voice)->workingPath, false);
    const wavefixtures::WaveInfo musicWav = wavefixtures::pythonWaveInfo(music.workingPath, false);
    EXPECT_EQ(musicWav.rate, 8000);
    EXPECT_EQ(musicWav.channels, 1);
    // About two seconds of music; the voice track was padded to it.
    EXPECT_NEAR(double(musicWav.frames), 16000.0, 1200.0);
    EXPECT_EQ(voiceWav.frames, musicWav.frames);
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->state, kTrackChanged);
    EXPECT_FALSE(static_cast<controls::TQzv32WaveDisplay*>(named<QWidget>(Control::RecordingWaveDisplay))
                     ->WaveFileName()
                     .isEmpty());
}

TEST_F(CallImportTest, ACancelledQuestionOrABadCallKeepsTheTrack)
{
    const QString first = wave("first.wav", makePcmFormat(8000, 16, 1), 4000, 1);
    const QString second = wave("second.wav", makePcmFormat(8000, 16, 1), 6000, 2);
    writeLog(QString("Ann;Bob;d;t;%1;\nNo;file;d;t;%2;\nFour;fields;only;here;\n")
                 .arg(second, folder + "/gone.wav")
                 .toUtf8());
    importTrack(TrackSide::Voice, first);
    // A file imported through the File menu counts as changed: the import asks first.
    const QString working = window->trackRoads().track(TrackSide::Voice)->workingPath;
    const QByteArray before = testsupport::readFile(working);
    interaction.expectMessageBox(platform::IDCANCEL, "Do you want to save the already recorded Voice Track?");
    importCall(TrackSide::Voice, 0);
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, working);
    EXPECT_EQ(testsupport::readFile(working), before);

    // A call whose file is gone: the loader says so and the track stays.
    interaction.expectMessageBox(platform::IDNO, "Do you want to save");
    interaction.expectMessageBox(platform::IDOK);
    importCall(TrackSide::Voice, 1);
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, working);

    // A line without its fifth field names no file.
    interaction.expectMessageBox(platform::IDOK, "Could not load the Recorded File.");
    importCall(TrackSide::Voice, 2);
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, working);
    EXPECT_EQ(testsupport::readFile(working), before);

    // Cancel in the call log window: nothing is asked or loaded.
    savewindows::whenModal("VoIPTaperForm", [](QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
    });
    clickMenuItem("InVoiceTrack");
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, working);
}

// The builder's roads: a file put into a track counts as saved; both files without a recording
// format take the music track's format, and the voice track is converted into it.
TEST_F(CallImportTest, TheBuildersRoadsFillTheTracks)
{
    const QString voice = wave("show_V1.wav", makePcmFormat(8000, 16, 1), 8000, 4);
    const QString music = wave("show_M1.wav", makePcmFormat(11025, 16, 2), 11025 / 2, 5);
    window->LoadVoiceAndMusicTracks(voice, music);
    const auto& roads = window->trackRoads();
    ASSERT_TRUE(roads.track(TrackSide::Voice));
    ASSERT_TRUE(roads.track(TrackSide::Music));
    EXPECT_EQ(roads.recordingFormat(), makePcmFormat(11025, 16, 2));
    EXPECT_EQ(roads.track(TrackSide::Voice)->waveFormat, makePcmFormat(11025, 16, 2));
    const wavefixtures::WaveInfo voiceWav = wavefixtures::pythonWaveInfo(roads.track(TrackSide::Voice)->workingPath, false);
    const wavefixtures::WaveInfo musicWav = wavefixtures::pythonWaveInfo(roads.track(TrackSide::Music)->workingPath, false);
    EXPECT_EQ(voiceWav.rate, 11025);
    EXPECT_EQ(voiceWav.channels, 2);
    EXPECT_EQ(voiceWav.frames, musicWav.frames);
    EXPECT_NEAR(double(voiceWav.frames), 11025.0, 20.0);
    for (TrackSide side : {TrackSide::Voice, TrackSide::Music})
        EXPECT_EQ(roads.track(side)->state, kTrackSaved);
    EXPECT_EQ(window->controlPanel()[Control::MixDownToNewFileButton].enabled, true);
}

TEST_F(CallImportTest, TheBuildersRoadsLoadOneTrackAtATime)
{
    const QString voice = wave("voice.wav", makePcmFormat(8000, 16, 1), 8000, 4);
    const QString music = wave("music.wav", makePcmFormat(11025, 16, 2), 11025 / 2, 5);
    const auto& roads = window->trackRoads();
    // A file that cannot be loaded leaves its track absent after the loader's message.
    interaction.expectMessageBox(platform::IDOK);
    window->LoadVoiceTrackFile(folder + "/gone.wav");
    EXPECT_FALSE(roads.track(TrackSide::Voice));

    window->LoadMusicTrackFile(music);
    ASSERT_TRUE(roads.track(TrackSide::Music));
    EXPECT_EQ(roads.track(TrackSide::Music)->state, kTrackSaved);
    window->LoadVoiceTrackFile(voice);
    ASSERT_TRUE(roads.track(TrackSide::Voice));
    EXPECT_EQ(roads.track(TrackSide::Voice)->state, kTrackSaved);
    EXPECT_EQ(roads.track(TrackSide::Voice)->waveFormat, makePcmFormat(11025, 16, 2));
    EXPECT_EQ(roads.track(TrackSide::Music)->fileInfo.frames, roads.track(TrackSide::Voice)->fileInfo.frames);
}

} // namespace
