// The recording window's ways out and its remaining menus, offscreen on the virtual sound backend:
// Upload, Launch Podcast Builder and Welcome Screen with the next action each leaves, the mix saved
// again when the tracks changed after it (an MP3 or WMA mix through the real export windows, read
// back by ffprobe), File > New, the fade windows, Set Colors and Help.
#include "tests/recorder/WindowOnVirtualSound.h"
#include "tests/recorder/SaveWindowsSupport.h"
#include "tests/platform/codecs/EncodeSupport.h"

#include "recorder/tracks/FadeIn.h"
#include "recorder/tracks/TrackSaveDialogs.h"
#include "recorder/welcome/NextAction.h"
#include "recorder/window/FileSaveDialog.h"
#include "recorder/window/ShortcutKeys.h"

#include "common/WebLink.h"
#include "controls/Color.h"
#include "controls/ColorScheme.h"
#include "controls/CoolSliderV.h"
#include "controls/EQMeter.h"
#include "controls/Waveform.h"
#include "platform/base/Colors.h"
#include "platform/base/ProgramFolder.h"
#include "tests/support/WaveFixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace recorder;
using savewindows::whenModal;

// A fixture on the virtual sound window. It records the URLs the window opens and answers its
// colour picker with a colour chosen in advance.
class RecordingWindowLeaveTest : public windowtest::WindowOnVirtualSound {
protected:
    // Links opened by the window land in `urls`. The picker ignores its starting colour and parent
    // and returns `pickedColor`, which stays empty unless a test sets it.
    void adjustServices(RecordingWindowServices& services) override
    {
        services.urls = &urls;
        services.pickColor = [this](const QColor&, QWidget*) { return pickedColor; };
    }
    void SetUp() override
    {
        windowtest::WindowOnVirtualSound::SetUp();
        // The fixtures' noise is loud: the mix is kept from clipping rather than saying so.
        preventSaturation = true;
        // Mixes and kept tracks are written to `out`. Several tests list its files exactly, so
        // anything else written there would fail them.
        out = folder + "/out/";
        ASSERT_TRUE(QDir().mkpath(out));
    }

    QString wave(const QString& name, int frames, int seed)
    {
        const QString path = folder + "/" + name;
        // Mono 16-bit at 8000 Hz: frames*2 bytes is one sample per frame, so 4000 frames last 0.5
        // s. Different seeds make the voice and music differ.
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 1),
                                                           wavefixtures::sampleBytes(frames * 2, seed)));
        return path;
    }
    void importBoth()
    {
        importTrack(TrackSide::Voice, wave("voice.wav", 4000, 1));
        importTrack(TrackSide::Music, wave("music.wav", 4000, 2));
    }
    // Mixes both tracks into out/name.wav through the Mix Down button.
    QString mixDown(const QString& name)
    {
        platform::FileDialogResult result;
        result.accepted = true;
        result.files = {out + name};
        // Filter 2 saves a WAV: the dialog answer has no extension, and the window adds ".wav",
        // which is why the returned path adds it too.
        result.filterIndex = 2;
        interaction.expectSaveFile(result, "Save Mix file As");
        click(Control::MixDownToNewFileButton);
        // Confirms that the save dialog was actually asked for.
        EXPECT_TRUE(interaction.allConsumed());
        return out + name + ".wav";
    }
    // Presses the named button of the save question once it shows, counting the questions.
    void answerSaveQuestion(const QString& button)
    {
        // The save question is modal and blocks the click that opens it. A 10 ms timer parented to
        // the window keeps firing inside the dialog's event loop and answers it.
        auto* timer = new QTimer(window.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, button] {
            auto* dialog = qobject_cast<TFileSaveDlg*>(QApplication::activeModalWidget());
            // The timer ticks until a visible save dialog is the active modal widget.
            if (!dialog || !dialog->isVisible())
                return;
            // The timer stops and deletes itself before clicking, so each call answers exactly one
            // question and `saveQuestions` counts them.
            timer->stop();
            timer->deleteLater();
            ++saveQuestions;
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
        timer->start();
    }
    bool closed() const { return !window->isVisible(); }
    // The editor made the voice track louder: every sample doubled. The new samples.
    QByteArray makeVoiceLouder()
    {
        // The file edited is the voice track's working file, that is, what the window mixes from.
        const QString voiceWav = window->trackRoads().track(TrackSide::Voice)->workingPath;
        const wavefixtures::WaveInfo before = wavefixtures::soxWaveInfo(voiceWav);
        QByteArray louder = before.samples;
        // Each little-endian 16-bit sample is doubled and clamped: 20000 becomes 32767 and -100
        // becomes -200. A trailing odd byte is left alone.
        for (qsizetype i = 0; i + 1 < louder.size(); i += 2) {
            const int16_t sample = int16_t(uint8_t(louder[i]) | (uint8_t(louder[i + 1]) << 8));
            const int16_t doubled = int16_t(std::clamp(sample * 2, -32768, 32767));
            louder[i] = char(doubled & 0xff);
            louder[i + 1] = char((doubled >> 8) & 0xff);
        }
        // The file is rewritten with the same rate and channels as before, so only the samples
        // change.
        testsupport::writeFile(voiceWav, wavefixtures::pcmWave(makePcmFormat(uint32_t(before.rate), 16,
                                                                             uint16_t(before.channels)),
                                                               louder));
        // The file was changed behind the window's back, so the window is told its mix is out of
        // date, as an edit would.
        window->markMixStale();
        return louder;
    }

    savewindows::RecordedUrls urls;
    std::optional<QColor> pickedColor;
    QString out;
    int saveQuestions = 0;
};

// With no track the upload button only explains itself, leaving the window open and no next
// action.
TEST_F(RecordingWindowLeaveTest, UploadWithoutARecordingSaysSoAndStays)
{
    interaction.expectMessageBox(platform::IDOK,
                                 "You have not made a recording yet. A podcast must first be recorded before uploading");
    click(Control::UploadButton);
    EXPECT_FALSE(closed());
    EXPECT_EQ(nextAction(), QString());
}

// A single opened track needs no mix: the upload hands on that very file.
TEST_F(RecordingWindowLeaveTest, UploadOfTheOnlyTrackSavedHandsItsFileOn)
{
    const QString file = wave("episode.wav", 4000, 3);
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {file};
    interaction.expectOpenFile(chosen);
    clickMenuItem(Control::FileOpenMenu);
    ASSERT_TRUE(window->trackRoads().track(TrackSide::Voice));
    click(Control::UploadButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(nextAction(), file);
}

// "No" to mixing first keeps the window. "Yes" asks where to save the mix, writes it, closes, and
// hands on the mix.
TEST_F(RecordingWindowLeaveTest, UploadOfTwoTracksWithoutAMixAsksToMixFirst)
{
    importBoth();
    interaction.expectMessageBox(platform::IDNO, "Recording must be saved as a mixed track before uploading.");
    click(Control::UploadButton);
    EXPECT_FALSE(closed());

    interaction.expectMessageBox(platform::IDYES, "Recording must be saved as a mixed track before uploading.");
    platform::FileDialogResult result;
    result.accepted = true;
    result.files = {out + "show"};
    result.filterIndex = 2;
    interaction.expectSaveFile(result, "Save Mix file As");
    click(Control::UploadButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_EQ(nextAction(), out + "show.wav");
    EXPECT_TRUE(QFileInfo::exists(out + "show.wav"));
}

// A mix that is saved and current is handed on straight away.
TEST_F(RecordingWindowLeaveTest, UploadOfACurrentMixAsksNothing)
{
    importBoth();
    const QString mix = mixDown("show");
    click(Control::UploadButton);
    EXPECT_TRUE(closed());
    EXPECT_EQ(nextAction(), mix);
}

// The mix is written again into its own file from the changed voice track. The file keeps its
// length of 4000 frames, and the mix state returns to saved.
TEST_F(RecordingWindowLeaveTest, AMixWhoseTracksChangedIsMixedAgainIntoItsOwnFileBeforeUpload)
{
    importBoth();
    const QString mix = mixDown("show");
    const QByteArray first = testsupport::readFile(mix);
    const QByteArray louder = makeVoiceLouder();

    interaction.expectMessageBox(platform::IDYES, "You have changed your Voice or Music Track,");
    click(Control::UploadButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_EQ(nextAction(), mix);
    EXPECT_NE(testsupport::readFile(mix), first);
    EXPECT_EQ(wavefixtures::soxWaveInfo(mix, false).frames, 4000);
    EXPECT_EQ(window->mixRecord()->state, kMixSaved);
    // The kept voice track is the changed one.
    EXPECT_EQ(wavefixtures::soxWaveInfo(out + "_Vshow.wav").samples, louder);
    // The exact listing shows that the kept tracks are named after the mix (_V and _M) and that no
    // other files are left.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"_Mshow.wav", "_Vshow.wav", "show.wav"}));
}

// The mix saved again through the real MP3 and WMA windows.
class EncodedMixResaveTest : public RecordingWindowLeaveTest {
protected:
    // Replaces the save windows with the real MP3 and WMA export windows, which share the
    // fixture's store and URL record.
    void adjustServices(RecordingWindowServices& services) override
    {
        RecordingWindowLeaveTest::adjustServices(services);
        services.saveWindows = [this](TrackSaveServices& save, QWidget* parent) {
            save.exportMp3 = makeMp3Exporter(parent, save.messages, store, urls);
            save.exportWma = makeWmaExporter(parent, save.messages, store, urls);
        };
    }
    // Fails and closes the export window should it still wait for a choice after a while: a re-save
    // with kept settings asks nothing.
    void failIfAsked(const char* form, const char* start)
    {
        // This watchdog acts only if, after 5 s, the named export window is still modal with its
        // start button enabled. It then records a failure and cancels, so the test cannot hang.
        QTimer::singleShot(5000, window.get(), [form, start] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String(form))
                return;
            auto* button = modal->findChild<QPushButton*>(QString::fromLatin1(start));
            if (!button || !button->isEnabled())
                return;
            ADD_FAILURE() << form << " asked for its settings again";
            QTest::mouseClick(modal->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
        });
    }
    static QStringList settingsOf(const QString& file)
    {
        // Compares the format, the codec and the first stream's bit rate, sample rate and
        // channels, as read back from the file.
        const auto info = encodetest::probe(file);
        QStringList settings;
        for (const char* key : {"format.format_name", "streams.stream.0.codec_name", "streams.stream.0.bit_rate",
                                "streams.stream.0.sample_rate", "streams.stream.0.channels"})
            settings << info.value(QString::fromLatin1(key));
        return settings;
    }

    // What the user does in the export window when the mix is first saved.
    struct ResaveCase {
        // These fields are: the filter index answered in the save dialog, the output file, the
        // export window's object name and start button, the codec expected, and what the user does
        // there.
        int filterIndex;
        const char* file;
        const char* form;
        const char* start;
        const char* codec;
        std::function<void(QWidget&)> choose;
    };
    // Mixes down with the user's choice, changes the voice track and uploads: the mix is mixed
    // again into its own file with the same settings, without a question; only the finished files
    // are left.
    void resaveKeepsTheSettings(const ResaveCase& c)
    {
        importBoth();
        const QString mix = out + c.file;
        platform::FileDialogResult result;
        result.accepted = true;
        result.files = {out + "show"};
        result.filterIndex = c.filterIndex;
        interaction.expectSaveFile(result, "Save Mix file As");
        // Set up before the click, because the export window opens modally inside it.
        whenModal(c.form, c.choose);
        click(Control::MixDownToNewFileButton);
        ASSERT_TRUE(interaction.allConsumed());
        ASSERT_EQ(window->mixRecord()->state, kMixSaved);
        const QByteArray first = testsupport::readFile(mix);
        const QStringList chosen = settingsOf(mix);
        ASSERT_EQ(chosen.size(), 5);
        EXPECT_EQ(chosen[1], c.codec);

        makeVoiceLouder();
        interaction.expectMessageBox(platform::IDYES, "You have changed your Voice or Music Track,");
        // The re-save must not ask anything; the watchdog catches an export window that waits for
        // settings again.
        failIfAsked(c.form, c.start);
        click(Control::UploadButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 10000));
        EXPECT_EQ(nextAction(), mix);
        EXPECT_EQ(window->mixRecord()->state, kMixSaved);
        EXPECT_NE(testsupport::readFile(mix), first);
        EXPECT_EQ(settingsOf(mix), chosen);
        // 4000 frames at 8000 Hz last 0.5 s. The tolerance allows for the padding an encoder adds.
        EXPECT_NEAR(encodetest::probe(mix).value("format.duration").toDouble(), 0.5, 0.15);
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"_Mshow.wav", "_Vshow.wav", QString::fromLatin1(c.file)}));
    }

    platform::ProgramFolderOverride programFolder{encodetest::programBin()};
};

// An MP3 mix keeps the lowest rate the user chose for it.
TEST_F(EncodedMixResaveTest, AnMp3MixWhoseTracksChangedKeepsItsBitRate)
{
    // Filter 1 is the MP3 export. Bit-rate entry 0 is the user's choice, which the re-save must
    // keep.
    resaveKeepsTheSettings({1, "show.mp3", "WaveToMP3ConversionForm", "StartButton", "mp3", [](QWidget& window) {
                                auto& form = static_cast<TWaveToMP3ConversionForm&>(window);
                                form.BitRateComboBox->setCurrentIndex(0);
                                QTest::mouseClick(form.StartButton, Qt::LeftButton);
                            }});
}

// A WMA mix keeps the first encoder and the lowest format the user chose for it, neither of them
// what the window would choose by itself.
TEST_F(EncodedMixResaveTest, AWmaMixWhoseTracksChangedKeepsItsEncoderAndFormat)
{
    // Filter 3 is the WMA export. The "successfully." message is queued before Export is pressed,
    // because the window shows it when the export finishes.
    resaveKeepsTheSettings({3, "show.wma", "WMAExportForm", "ExportButton", "wmav1", [this](QWidget& window) {
                                auto& form = static_cast<TWMAExportForm&>(window);
                                form.SelectEncoderByName("WMA Version 1");
                                form.outputFormatCombo->setCurrentIndex(0);
                                interaction.expectMessageBox(platform::IDOK, "successfully.");
                                QTest::mouseClick(form.ExportButton, Qt::LeftButton);
                            }});
}

// A WMA mix whose settings cannot be read any more asks for them; until the new file is complete
// the earlier one stays under its name, and a cancel leaves it there.
TEST_F(EncodedMixResaveTest, AWmaMixWithoutReadableSettingsAsksAndACancelKeepsIt)
{
    importBoth();
    platform::FileDialogResult result;
    result.accepted = true;
    result.files = {out + "show"};
    result.filterIndex = 3;
    interaction.expectSaveFile(result, "Save Mix file As");
    whenModal("WMAExportForm", [this](QWidget& window) {
        interaction.expectMessageBox(platform::IDOK, "successfully.");
        QTest::mouseClick(static_cast<TWMAExportForm&>(window).ExportButton, Qt::LeftButton);
    });
    click(Control::MixDownToNewFileButton);
    ASSERT_TRUE(interaction.allConsumed());
    const QString mix = out + "show.wma";
    // Overwriting the mix leaves no settings to read, so the re-save has to open the export
    // window.
    testsupport::writeFile(mix, "no longer an ASF file");

    makeVoiceLouder();
    interaction.expectMessageBox(platform::IDYES, "You have changed your Voice or Music Track,");
    // Cancelling the export window is answered with an "aborted" message, which the test expects.
    interaction.expectMessageBox(platform::IDOK, "aborted");
    whenModal("WMAExportForm", [this, mix](QWidget& window) {
        auto& form = static_cast<TWMAExportForm&>(window);
        EXPECT_TRUE(form.ExportButton->isEnabled());
        // While the window waits, the earlier file is still untouched under its own name.
        EXPECT_EQ(testsupport::readFile(mix), "no longer an ASF file");
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
    });
    click(Control::UploadButton);
    EXPECT_FALSE(closed());
    // After the cancel the window stays open and the mix is still marked stale.
    EXPECT_EQ(window->mixRecord()->state, kMixStale);
    EXPECT_EQ(testsupport::readFile(mix), "no longer an ASF file");
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"_Mshow.wav", "_Vshow.wav", "show.wma"}));
}

TEST_F(RecordingWindowLeaveTest, AFullDiskWhileMixingAgainKeepsTheEarlierMix)
{
    importBoth();
    const QString mix = mixDown("show");
    const QByteArray first = testsupport::readFile(mix);
    window->markMixStale();
    interaction.expectMessageBox(platform::IDYES, "You have changed your Voice or Music Track,");
    interaction.expectMessageBox(platform::IDOK);
    interaction.expectMessageBox(platform::IDOK, "Cannot mix the files.");
    {
        // Only inside this block, file writes past 1000 bytes fail. The unnamed OK message is the
        // one the window shows before "Cannot mix the files.".
        const wavefixtures::FileSizeLimit full(1000);
        click(Control::UploadButton);
    }
    EXPECT_FALSE(closed());
    // A failed re-mix leaves the earlier mix as it was, adds no files, and keeps the mix stale.
    EXPECT_EQ(testsupport::readFile(mix), first);
    EXPECT_EQ(window->mixRecord()->state, kMixStale);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"_Mshow.wav", "_Vshow.wav", "show.wav"}));

    // A mix file deleted meanwhile is written anew.
    QFile::remove(mix);
    interaction.expectMessageBox(platform::IDYES, "You have changed your Voice or Music Track,");
    click(Control::UploadButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_EQ(testsupport::readFile(mix), first);
}

TEST_F(RecordingWindowLeaveTest, LaunchPodcastBuilderAsksOnceAndOpensANewPodcastWhenNothingWasMixed)
{
    // Without tracks: nothing to ask.
    clickMenuItem(Control::LaunchXVQOption);
    EXPECT_TRUE(closed());
    EXPECT_EQ(nextAction(), "LAUNCH_NEW_XVQ");
}

TEST_F(RecordingWindowLeaveTest, LeavingWithTracksAsksTheSaveQuestionOnceAndKeepsTheNextAction)
{
    importBoth();
    // Answers "No" once. The count confirms the question came only once on the way out.
    answerSaveQuestion("NoButton");
    clickMenuItem(Control::LaunchXVQOption);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(nextAction(), "LAUNCH_NEW_XVQ");
}

// The close box asks the save question; what it saved on the way out leads on to the builder, and a
// close that saved nothing leaves the welcome window nothing to do.
struct CloseBoxCase {
    // These fields are: the case name, whether a music track is added, the button pressed in the
    // save question, the save dialog it opens, and whether the saved file becomes the next action.
    const char* name;
    bool music;
    const char* button;
    const char* saveTitle; // the save dialog the answer opens, none for "No"
    bool offered;          // the saved file is the next action; else none is left
};

// Gives gtest the case name to print for the parameter.
void PrintTo(const CloseBoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseBoxTest : public RecordingWindowLeaveTest, public ::testing::WithParamInterface<CloseBoxCase> {};

TEST_P(CloseBoxTest, OffersWhatTheSaveQuestionSavedOnTheWayOut)
{
    const CloseBoxCase& c = GetParam();
    importTrack(TrackSide::Voice, wave("voice.wav", 4000, 1));
    if (c.music)
        importTrack(TrackSide::Music, wave("music.wav", 4000, 2));
    if (c.saveTitle) {
        platform::FileDialogResult result;
        result.accepted = true;
        // The answer already carries ".wav", and the test expects the file under exactly that
        // name.
        result.files = {out + "show.wav"};
        result.filterIndex = 2;
        interaction.expectSaveFile(result, c.saveTitle);
    }
    answerSaveQuestion(QString::fromLatin1(c.button));
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_EQ(nextAction(), c.offered ? out + "show.wav" : QString());
    // A file exists only for answers that opened a save dialog, that is, every case except "No".
    EXPECT_EQ(QFileInfo::exists(out + "show.wav"), c.saveTitle != nullptr);
}

// The test names come from each case's name field. "OneTrackOfTwo" saves the voice track, yet
// leaves no next action.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseBoxTest,
    ::testing::Values(CloseBoxCase{"Mix", true, "SaveMixedTrackButton", "Save Mix file As", true},
                      CloseBoxCase{"No", true, "NoButton", nullptr, false},
                      CloseBoxCase{"OnlyTrack", false, "SaveVoiceTrackButton", "Save Voice Track As", true},
                      CloseBoxCase{"OneTrackOfTwo", true, "SaveVoiceTrackButton", "Save Voice Track As", false}),
    [](const ::testing::TestParamInfo<CloseBoxCase>& info) { return std::string(info.param.name); });

// A close box that has nothing to ask (the mix is saved and current) leaves the welcome window
// nothing to do.
TEST_F(RecordingWindowLeaveTest, TheCloseBoxAfterASavedMixAsksNothingAndLeavesNoNextAction)
{
    importBoth();
    mixDown("show");
    window->close();
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    // A saved, current mix means no save question, and closing leaves nothing for the welcome
    // window.
    EXPECT_EQ(saveQuestions, 0);
    EXPECT_EQ(nextAction(), QString());
}

// File > Close keeps the window: what the save question saved is not on the way out any more.
TEST_F(RecordingWindowLeaveTest, FileCloseLeavesNoNextActionBehind)
{
    importBoth();
    platform::FileDialogResult result;
    result.accepted = true;
    result.files = {out + "show"};
    result.filterIndex = 2;
    interaction.expectSaveFile(result, "Save Mix file As");
    // The question saves the mix; File > Close then clears the tracks but keeps the window.
    answerSaveQuestion("SaveMixedTrackButton");
    clickMenuItem(Control::FileCloseMenu);
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_FALSE(window->trackRoads().track(TrackSide::Voice));
    EXPECT_TRUE(QFileInfo::exists(out + "show.wav"));
    EXPECT_EQ(nextAction(), QString());
}

TEST_F(RecordingWindowLeaveTest, WelcomeScreenCancelledStaysAndAnsweredLeaves)
{
    importBoth();
    // A cancel keeps the window. The second attempt answers "No" and leaves, so two questions in
    // all.
    answerSaveQuestion("CancelButton");
    clickMenuItem(Control::WelcomeScreen);
    EXPECT_FALSE(closed());
    answerSaveQuestion("NoButton");
    clickMenuItem(Control::WelcomeScreen);
    ASSERT_TRUE(QTest::qWaitFor([this] { return closed(); }, 5000));
    EXPECT_EQ(saveQuestions, 2);
    EXPECT_EQ(nextAction(), "STAY_ON_WELCOME_SCREEN");
}

TEST_F(RecordingWindowLeaveTest, FileNewAsksTheFormatAndACancelClearsIt)
{
    // `formatQuestions` counts the format questions, and `chosenFormat` is what they answer.
    // Resetting it makes the next question a cancel, which leaves a format with a sample rate of
    // 0.
    clickMenuItem(Control::FileNewMenu);
    EXPECT_EQ(formatQuestions, 1);
    EXPECT_EQ(window->trackRoads().recordingFormat(), makePcmFormat(8000, 16, 2));
    chosenFormat.reset();
    clickMenuItem(Control::FileNewMenu);
    EXPECT_EQ(window->trackRoads().recordingFormat().samplesPerSec, 0u);
}

TEST_F(RecordingWindowLeaveTest, TheFadeWindowsSayWhichFade)
{
    importTrack(TrackSide::Voice, wave("voice.wav", 4000, 1));
    // Both menu items open the same FadeInOutForm. Only the caption and label tell them apart.
    for (const auto& [item, caption, label] : {std::tuple{Control::FadeInMenu, "Fade In", "Fade In Time :"},
                                               std::tuple{Control::FadeOutMenu, "Fade Out", "Fade Out Time :"}}) {
        QString shownCaption, shownLabel;
        savewindows::whenModal("FadeInOutForm", [&](QWidget& dialog) {
            shownCaption = dialog.windowTitle();
            shownLabel = dialog.findChild<QLabel*>("FadeTimeLabel")->text();
            QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        });
        clickMenuItem(item);
        EXPECT_EQ(shownCaption, caption);
        EXPECT_EQ(shownLabel, label);
    }
}

TEST_F(RecordingWindowLeaveTest, SetColorsCentresTheFaderAndAppliesTheSchemeOnOk)
{
    auto* fader = named<controls::TCoolSliderV>(Control::RecordingRightVolumeTrackBar);
    // The fader starts at 40; opening Set Colors must bring it to 0.
    fader->setPosition(40);
    int faderWhenShown = -1;
    pickedColor = QColor(0x12, 0x34, 0x56);
    savewindows::whenModal("ColorForm", [&](QWidget& shown) {
        auto& dialog = static_cast<controls::TColorForm&>(shown);
        faderWhenShown = fader->Position();
        // ChangeColor goes through the picker, which answers with `pickedColor`. That colour lands
        // on the waveform background of both wave displays.
        dialog.DisplayElementsListBox->setCurrentRow(controls::RecorderColor::WaveformBackground);
        QTest::mouseClick(dialog.ChangeColor, Qt::LeftButton);
        savewindows::saveScreenshot(dialog, "RecorderColorForm-customized");
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
    });
    clickMenuItem(Control::ViewSetColorsMenu);
    EXPECT_EQ(faderWhenShown, 0);
    EXPECT_EQ(named<controls::TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay)->BackGroundColor(),
              QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(named<controls::TQzv32WaveDisplay>(Control::RecordingWaveDisplay)->BackGroundColor(),
              QColor(0x12, 0x34, 0x56));
    // A meter at 96 lights its lamp in the "on" colour.
    window->findChild<controls::TEQMeter*>("EQMeter1")->setBarValue(0, 96);
    window->findChild<controls::TEQMeter*>("EQMeter2")->setBarValue(0, 95);
    window->ApplyDisplayColors();
    const controls::ColorScheme& scheme = window->colorScheme();
    EXPECT_EQ(window->findChild<QLabel*>("LeftChannelClipping")->palette().color(QPalette::Window),
              platform::colorFromRef(scheme.GetSchemeColor(controls::RecorderColor::ClippingLightOn)));
    EXPECT_EQ(window->findChild<QLabel*>("RightChannelClipping")->palette().color(QPalette::Window),
              platform::colorFromRef(scheme.GetSchemeColor(controls::RecorderColor::ClippingLightOff)));
}

TEST_F(RecordingWindowLeaveTest, HelpOpensTheContentsTheIndexAndTheMakersPages)
{
    // The help pages are written under a program folder pointed at `folder/bin` for the rest of
    // the test.
    const QString helpFolder = folder + "/bin/help/WexoRavadur";
    ASSERT_TRUE(QDir().mkpath(helpFolder));
    for (const char* page : {"index.html", "keywords.html"})
        testsupport::writeFile(helpFolder + "/" + page, "<html></html>");
    const platform::ProgramFolderOverride programFolder(folder + "/bin");
    // This starts from any menu and is replaced by the menu-bar action named "HelpMenu" when one
    // exists.
    auto* help = window->findChild<QMenu*>();
    for (QAction* top : window->findChild<QMenuBar*>()->actions())
        if (top->objectName() == "HelpMenu")
            help = top->menu();
    ASSERT_NE(help, nullptr);
    help->findChild<QAction*>("HelpContentsMenu")->trigger();
    help->findChild<QAction*>("HelpIndexMenu")->trigger();
    help->findChild<QAction*>("HelpPolicyMenu")->trigger();
    // The URLs are recorded in trigger order: contents, index, then the policy page under the
    // maker's web address.
    ASSERT_EQ(urls.urls.size(), 3);
    EXPECT_EQ(urls.urls[0], QUrl::fromLocalFile(helpFolder + "/index.html"));
    EXPECT_EQ(urls.urls[1], QUrl::fromLocalFile(helpFolder + "/keywords.html"));
    EXPECT_TRUE(urls.urls[2].toString().startsWith(QString::fromLatin1(common::kMakerWebAddress) + "/policy.html?"))
        << urls.urls[2].toString().toStdString();

    int rows = 0;
    // The shortcut keys window is modal. It is checked, captured and closed with Escape from
    // inside its own event loop.
    savewindows::whenModal("ShortcutKeysForm", [&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Shortcut Keys Information");
        rows = dialog.findChild<QTableWidget*>("ShortcutKeysGrid")->rowCount();
        savewindows::saveScreenshot(dialog, "ShortcutKeysForm");
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    help->findChild<QAction*>("HelpShortcutKeysMenu")->trigger();
    EXPECT_GE(rows, 9);
}

} // namespace
