// The mix-down in the recording window: a mix through the button with its song information and the
// kept tracks, a target folder that cannot be written, a stop in the middle of a mix while the window
// stays responsive, the save question's roads when tracks are closed, and the small choice dialogs.
#include "tests/recorder/WindowOnVirtualSound.h"

#include "recorder/tracks/ChooseTrack.h"
#include "recorder/tracks/FadeIn.h"
#include "recorder/window/FileSaveDialog.h"
#include "recorder/welcome/PodcastTypeUnit.h"
#include "recorder/tracks/SelectTrackUnit.h"

#include "tests/support/PrivateMount.h"
#include "tests/support/WaveFixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <thread>

using namespace recorder;
using namespace testsupport;

namespace {

class MixDownWindowTest : public windowtest::WindowOnVirtualSound {
protected:
    void SetUp() override
    {
        windowtest::WindowOnVirtualSound::SetUp();
        preventSaturation = true;
        // The trailing slash lets the tests build paths by plain concatenation, as in out +
        // "episode.wav".
        out = folder + "/out/";
        // ASSERT_TRUE inside SetUp ends the test before its body runs if the output folder cannot
        // be made.
        ASSERT_TRUE(QDir().mkpath(out));
    }

    // Both tracks, five seconds each (three blocks of the mix).
    void importBothTracks()
    {
        // The music is given fewer frames than the voice (36,000 against 40,000), so the first
        // test's 40,000-frame mix shows that the shorter track was evened to the longer one.
        importTrack(TrackSide::Voice, wavefixtures::soxWave(folder + "/voice.wav", 16, 2, 40'000));
        importTrack(TrackSide::Music, wavefixtures::soxWave(folder + "/music.wav", 16, 2, 36'000));
    }
    // This is the window's own working copy of a side's track. Tests hash it before and after an
    // action to show that mixing, failing or stopping left it unchanged.
    QString working(TrackSide side) const { return window->trackRoads().track(side)->workingPath; }
    // Queues one answer for the next save dialog titled "Save Mix file As": accepted, with this
    // one path and the given filter. The first test passes "episode" with no extension and expects
    // "episode.wav" to be written, so with filter 2 the window adds the extension itself.
    void chooseTarget(const QString& path, int filterIndex = 2)
    {
        platform::FileDialogResult result;
        result.accepted = true;
        result.files = {path};
        result.filterIndex = filterIndex;
        interaction.expectSaveFile(result, "Save Mix file As");
    }
    // Which of the window's controls and menus are on.
    std::map<QString, bool> enabledControls() const
    {
        std::map<QString, bool> on;
        for (const QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            on[child->objectName()] = child->isEnabled();
        for (const QAction* menu : window->findChild<QMenuBar*>()->actions())
            on[menu->text()] = menu->isEnabled();
        return on;
    }
    QStringList filesIn(const QString& dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // findChild returns nullptr when no child has the name, and the tests dereference these
    // results without checking.
    QWidget* ruler() const { return window->findChild<QWidget*>(QStringLiteral("CurrentViewScale")); }
    QPushButton* stopButton() const { return window->findChild<QPushButton*>(QStringLiteral("StopMixButton")); }
    QProgressBar* progressBar() const { return window->findChild<QProgressBar*>(QStringLiteral("ProgressBar1")); }

    // This is the folder the mixes are written into, created afresh by SetUp for each test.
    QString out;
};

// The button mixes both tracks into the chosen WAV: the song information is asked and written as
// the file's tag, the caption names the mix, the window keeps its path, extension and size, both
// working tracks are kept beside it, and every control is back as it was. Closing afterwards asks
// nothing: the mix holds the work.
TEST_F(MixDownWindowTest, TheButtonMixesIntoTheChosenFileWithItsSongInformation)
{
    importBothTracks();
    // The snapshot is taken after the import, so it is the state a finished mix must return to.
    const std::map<QString, bool> before = enabledControls();
    ASSERT_TRUE(named<QWidget>(Control::MixDownToNewFileButton)->isEnabled());
    int asked = 0;
    // The callback counts its calls and copies the song fields into the record's fixed-size char
    // fields. It returns true, and the mix that follows is saved.
    askSongInformation = [&asked](TID3InfoRecord& info) {
        ++asked;
        std::strcpy(info.title, "Episode One");
        std::strcpy(info.artist, "The Host");
        return true;
    };
    const QString target = out + "episode.wav";
    // The name has no extension; target above is what the window is expected to produce from it.
    chooseTarget(out + "episode");
    click(Control::MixDownToNewFileButton);
    // Every queued dialog answer must have been used, which here is the single save dialog.
    EXPECT_TRUE(interaction.allConsumed());

    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(window->mixRecord());
    EXPECT_EQ(window->mixRecord()->savedPath, target);
    EXPECT_EQ(window->mixRecord()->state, kMixSaved);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wexo Ravadur : episode.wav"));
    EXPECT_EQ(window->trackRoads().mixedFile().path, target);
    EXPECT_EQ(window->trackRoads().mixedFile().extension, QStringLiteral(".wav"));
    EXPECT_EQ(window->trackRoads().mixedFile().size, QFileInfo(target).size());
    EXPECT_TRUE(window->controlPanel()[Control::EditMixTrackCoolButton].enabled);
    EXPECT_TRUE(window->controlPanel()[Control::EditMixedTrackMenu].enabled);
    // The mixed track can be given to the editor now; everything else is as it was.
    std::map<QString, bool> after = enabledControls();
    EXPECT_FALSE(before.at("EditMixTrackCoolButton"));
    EXPECT_TRUE(after.at("EditMixTrackCoolButton"));
    // Only the edit button is allowed to differ. After clearing it, the rest of the map must match
    // the pre-mix snapshot exactly.
    after["EditMixTrackCoolButton"] = false;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(ruler()->isVisible());
    EXPECT_FALSE(stopButton()->isVisible());
    EXPECT_FALSE(window->busyFlag().isBusy());

    // The window evened the tracks' lengths when the music came.
    EXPECT_EQ(wavefixtures::soxWaveInfo(target, false).frames, 40'000);
    // python3 with the mutagen library reads the WAV's ID3 tags and prints the TIT2 (title) and
    // TPE1 (lead artist) frames joined by '|'. The test therefore needs both to be installed, and
    // on failure the tool's stderr is shown.
    const ToolResult tag = runTool(QStringLiteral("/usr/bin/python3"),
                                   {"-c",
                                    "import sys, mutagen.wave\n"
                                    "t = mutagen.wave.WAVE(sys.argv[1]).tags\n"
                                    "print(t['TIT2'].text[0] + '|' + t['TPE1'].text[0])",
                                    target});
    EXPECT_EQ(tag.exitCode, 0) << tag.err.constData();
    EXPECT_EQ(tag.out.trimmed(), QByteArray("Episode One|The Host"));
    // The kept tracks are named with a _V or _M prefix before the mix's base name, and each must
    // be byte-identical to the window's working file for that side.
    EXPECT_EQ(hashOf(out + "_Vepisode.wav"), hashOf(working(TrackSide::Voice)));
    EXPECT_EQ(hashOf(out + "_Mepisode.wav"), hashOf(working(TrackSide::Music)));
    EXPECT_EQ(filesIn(out), QStringList({"_Mepisode.wav", "_Vepisode.wav", "episode.wav"}));

    // Nothing is queued in interaction here; the mix file has to survive the close while the
    // window forgets the tracks and the mix.
    clickMenuItem(Control::FileCloseMenu);
    EXPECT_FALSE(window->trackRoads().track(TrackSide::Voice));
    EXPECT_FALSE(window->mixRecord());
    EXPECT_TRUE(window->trackRoads().mixedFile().path.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// A folder that cannot be written: the user is told, nothing appears there, the tracks and their
// working files stay as they were, and the window keeps no mix.
TEST_F(MixDownWindowTest, AFolderThatCannotBeWrittenLeavesEverythingAsItWas)
{
    importBothTracks();
    const QByteArray voice = hashOf(working(TrackSide::Voice));
    const QByteArray music = hashOf(working(TrackSide::Music));
    const std::map<QString, bool> before = enabledControls();
    const QString title = window->windowTitle();
    // A folder on a read-only disk (a read-only mount, which root cannot write either).
    const QString locked = folder + "/locked";
    // The folder is made while still writable, before the read-only mount is placed over it.
    ASSERT_TRUE(QDir().mkpath(locked));
    // The mount object is declared in the test's own scope, so it lasts until the test body ends.
    testsupport::PrivateMount mount;
    VA_MOUNT_OR_SKIP(mount.readOnly(locked));
    chooseTarget(locked + "/show.wav");
    // The two message boxes are expected in this order, each answered with OK: first the read-only
    // folder, then the general mix error.
    interaction.expectMessageBox(platform::IDOK, "The folder " + locked + " is on a read-only disk");
    interaction.expectMessageBox(platform::IDOK, "Error : Cannot mix the files.");
    // The method is called directly rather than through the button so that its false return can be
    // checked.
    EXPECT_FALSE(window->MixDownToNewFile());
    EXPECT_TRUE(interaction.allConsumed());

    EXPECT_FALSE(QFileInfo::exists(locked + "/show.wav"));
    EXPECT_FALSE(QFileInfo::exists(locked + "/_Vshow.wav"));
    // On failure, the names of whatever was left in the folder are printed.
    EXPECT_TRUE(filesIn(locked).isEmpty()) << filesIn(locked).join(' ').toStdString();
    EXPECT_EQ(hashOf(working(TrackSide::Voice)), voice);
    EXPECT_EQ(hashOf(working(TrackSide::Music)), music);
    EXPECT_FALSE(window->mixRecord());
    EXPECT_TRUE(window->trackRoads().mixedFile().path.isEmpty());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(enabledControls(), before);
    EXPECT_FALSE(window->busyFlag().isBusy());
}

// A stop pressed while the worker mixes: until then the window serves its events with its
// controls off and the progress bar and the stop button in the ruler's place; afterwards nothing is
// left under the user's name or in the temporary folder, nothing is said, and the window is back.
TEST_F(MixDownWindowTest, StoppingAMixLeavesNoFileAndGivesTheWindowBack)
{
    importBothTracks();
    const QByteArray voice = hashOf(working(TrackSide::Voice));
    const std::map<QString, bool> before = enabledControls();
    // The temporary folder's contents are recorded so that any part-written mix left there after
    // the stop shows up as a difference.
    const QStringList tempBefore = filesIn(temp);

    // These are atomics because mixAfterBlock runs on the worker thread, while the watcher's
    // lambda runs on the GUI thread.
    std::atomic<bool> blockWritten{false};
    std::atomic<bool> stopPressed{false};
    std::atomic<int> blocks{0};
    // The worker pauses after each block until the stop is pressed, polling every 2 ms. The
    // ten-second limit keeps the test from hanging if the watcher never fires.
    mixAfterBlock = [&](int64_t) {
        ++blocks;
        blockWritten.store(true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stopPressed.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // Seen holds what the window showed mid-mix. By the time click() returns the stop has restored
    // everything, so the state has to be captured during the mix.
    struct Seen {
        bool rulerHidden = false;
        bool barShown = false;
        int barValue = 0;
        bool mixButtonOn = true;
        bool menusOn = true;
        bool busy = false;
        QImage picture;
        bool inRulersPlace = false;
    } seen;
    // The watcher can only fire if the GUI thread keeps serving events while the worker mixes, so
    // its readings also show that the window stayed responsive.
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The snapshot waits until at least one block is written and the progress bar has moved
        // off zero.
        if (!blockWritten.load() || progressBar()->value() == 0)
            return;
        // Stopping the timer first means the snapshot and the stop click happen exactly once.
        watcher.stop();
        seen.rulerHidden = !ruler()->isVisible();
        seen.barShown = progressBar()->isVisible() && stopButton()->isVisible() && stopButton()->isEnabled();
        seen.barValue = progressBar()->value();
        seen.mixButtonOn = named<QWidget>(Control::MixDownToNewFileButton)->isEnabled();
        // The first menu-bar action stands in for all the menus.
        seen.menusOn = window->findChild<QMenuBar*>()->actions().constFirst()->isEnabled();
        seen.busy = window->busyFlag().isBusy();
        seen.picture = window->grab().toImage();
        // A resize keeps both in the ruler's place.
        window->resize(window->width() + 60, window->height() + 20);
        const QRect place = ruler()->geometry();
        // The bar must start at the ruler's top-left corner, end before the stop button begins,
        // and the button must end at the ruler's right edge, all after the resize.
        seen.inRulersPlace = progressBar()->geometry().left() == place.left()
                          && progressBar()->geometry().top() == place.top()
                          && progressBar()->geometry().right() < stopButton()->geometry().left()
                          && stopButton()->geometry().right() == place.right();
        // The stop is clicked before the worker is released, so the stop is already registered
        // when the worker resumes. That is what keeps blocks at exactly one.
        QTest::mouseClick(stopButton(), Qt::LeftButton);
        stopPressed.store(true);
    });
    watcher.start();
    chooseTarget(out + "show.wav");
    click(Control::MixDownToNewFileButton);
    EXPECT_TRUE(interaction.allConsumed());

    EXPECT_TRUE(stopPressed.load());
    // Exactly one block means the worker wrote nothing more once released.
    EXPECT_EQ(blocks.load(), 1);
    EXPECT_TRUE(seen.rulerHidden);
    EXPECT_TRUE(seen.barShown);
    EXPECT_GT(seen.barValue, 0);
    EXPECT_LT(seen.barValue, 1000);
    EXPECT_FALSE(seen.mixButtonOn);
    EXPECT_FALSE(seen.menusOn);
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.inRulersPlace);
    // Screenshots go under the process's current directory, and their path is printed so it can be
    // found.
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    const QString picture = QDir::current().filePath(QStringLiteral("screenshots/mix-down-in-progress.png"));
    ASSERT_TRUE(seen.picture.save(picture)) << picture.toStdString();
    std::printf("mix-down in progress: %s\n", qPrintable(picture));

    // Neither the mix nor its kept tracks may remain in the chosen folder.
    EXPECT_TRUE(filesIn(out).isEmpty()) << filesIn(out).join(' ').toStdString();
    EXPECT_EQ(filesIn(temp), tempBefore);
    EXPECT_EQ(hashOf(working(TrackSide::Voice)), voice);
    EXPECT_FALSE(window->mixRecord());
    EXPECT_EQ(enabledControls(), before);
    EXPECT_TRUE(ruler()->isVisible());
    EXPECT_FALSE(stopButton()->isVisible());
    EXPECT_FALSE(window->busyFlag().isBusy());
}

// File > Close with both tracks asks the save question; each answer takes its road: the mix and
// the voice save keep a file and close, a save cancelled in its dialog keeps the tracks, No closes
// keeping nothing, Cancel keeps the tracks.
TEST_F(MixDownWindowTest, TheSaveQuestionOnLeavingTakesEachRoad)
{
    // Each case pairs one answer to the save question with the save dialog it leads to and the
    // expected outcome.
    struct Case {
        const char* name;
        const char* button; // empty: Escape
        QString saveAs;     // the save dialog's answer; empty: no dialog, "-": cancelled
        const char* title;
        bool closed;
        QStringList kept; // files in out afterwards
    };
    const Case cases[] = {
        {"save the mix", "SaveMixedTrackButton", out + "show.wav", "Save Mix file As", true,
         {"_Mshow.wav", "_Vshow.wav", "show.wav"}},
        {"mix dialog cancelled", "SaveMixedTrackButton", "-", "Save Mix file As", false, {}},
        {"save the voice", "SaveVoiceTrackButton", out + "voice.wav", "Save Voice Track As", true, {"voice.wav"}},
        {"no", "NoButton", {}, "", true, {}},
        {"escape", "", {}, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output folder is emptied before each case so that kept lists only what that case
        // wrote.
        for (const QString& file : filesIn(out))
            QFile::remove(out + file);
        // Tracks are imported again only when the previous case closed them. The cancelled and
        // escaped cases leave them open.
        if (!window->trackRoads().track(TrackSide::Voice))
            importBothTracks();

        std::map<QString, bool> offered;
        // The close blocks in the modal save question, so this timer polls for it and answers from
        // inside its event loop.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TFileSaveDlg*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            answer.stop();
            // The enabled state of all three save buttons is recorded before the answer is given.
            // A non-empty map then tells the wait below that the dialog was seen.
            for (const char* name : {"SaveMixedTrackButton", "SaveMusicTrackButton", "SaveVoiceTrackButton"})
                offered[QString::fromLatin1(name)] = dialog->findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled();
            // An empty button name means the dialog is dismissed with Escape instead of a click.
            if (*c.button)
                QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        answer.start();
        if (c.saveAs == QStringLiteral("-"))
            interaction.expectSaveFile({}, QString::fromLatin1(c.title));
        else if (!c.saveAs.isEmpty()) {
            platform::FileDialogResult result;
            result.accepted = true;
            result.files = {c.saveAs};
            result.filterIndex = 2;
            interaction.expectSaveFile(result, QString::fromLatin1(c.title));
        }
        // When saveAs is empty nothing is queued, so allConsumed also shows that no save dialog
        // was expected or used.
        clickMenuItem(Control::FileCloseMenu);
        // QTest::qWaitFor gives up after its default five seconds if the question never appeared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.empty(); }));
        EXPECT_TRUE(interaction.allConsumed());
        // With both tracks loaded, all three save buttons must be offered every time.
        EXPECT_EQ(offered, (std::map<QString, bool>{
                               {"SaveMixedTrackButton", true}, {"SaveMusicTrackButton", true}, {"SaveVoiceTrackButton", true}}));
        // Both sides must close together or stay together.
        EXPECT_EQ(!window->trackRoads().track(TrackSide::Voice), c.closed);
        EXPECT_EQ(!window->trackRoads().track(TrackSide::Music), c.closed);
        // filter() keeps names that contain ".wav", and the result keeps the sorted order from
        // filesIn.
        EXPECT_EQ(filesIn(out).filter(QStringLiteral(".wav")), c.kept);
    }
}

// The small choice dialogs: their rules and how each looks.
TEST(SmallChoiceDialogs, TrackPresenceDecidesWhatCanBeChosen)
{
    struct Case {
        bool voice;
        bool music;
        std::map<QString, bool> saveButtons; // of the save question
        bool voiceRadioOn, voiceChecked, musicRadioOn, musicChecked; // of the track choice
    };
    // With only voice, just the voice save is on and the voice radio is checked. With no tracks,
    // every save is off, yet the music radio stays on and checked.
    const Case cases[] = {
        {true, true, {{"SaveMixedTrackButton", true}, {"SaveMusicTrackButton", true}, {"SaveVoiceTrackButton", true}},
         true, true, true, false},
        {true, false, {{"SaveMixedTrackButton", false}, {"SaveMusicTrackButton", false}, {"SaveVoiceTrackButton", true}},
         true, true, false, false},
        {false, true, {{"SaveMixedTrackButton", false}, {"SaveMusicTrackButton", true}, {"SaveVoiceTrackButton", false}},
         false, false, true, true},
        {false, false, {{"SaveMixedTrackButton", false}, {"SaveMusicTrackButton", false}, {"SaveVoiceTrackButton", false}},
         false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.voice) + std::to_string(c.music));
        TFileSaveDlg question(c.voice, c.music);
        std::map<QString, bool> on;
        for (const auto& [name, _] : c.saveButtons)
            on[name] = question.findChild<QPushButton*>(name)->isEnabled();
        EXPECT_EQ(on, c.saveButtons);
        // No and Cancel are enabled whatever tracks are present.
        EXPECT_TRUE(question.findChild<QPushButton*>(QStringLiteral("NoButton"))->isEnabled());
        EXPECT_TRUE(question.findChild<QPushButton*>(QStringLiteral("CancelButton"))->isEnabled());

        TChooseTrackForm choice(c.voice, c.music);
        choice.show();
        // The radios are read only after the form is shown and exposed, which is the state the
        // user sees.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&choice));
        const auto* voice = choice.findChild<QRadioButton*>(QStringLiteral("VoiceTrackRadio"));
        const auto* music = choice.findChild<QRadioButton*>(QStringLiteral("MusicTrackRadio"));
        EXPECT_EQ(voice->isEnabled(), c.voiceRadioOn);
        EXPECT_EQ(voice->isChecked(), c.voiceChecked);
        EXPECT_EQ(music->isEnabled(), c.musicRadioOn);
        EXPECT_EQ(music->isChecked(), c.musicChecked);
        // voiceChosen() must agree with the voice radio's check mark in every case.
        EXPECT_EQ(choice.voiceChosen(), c.voiceChecked);
    }
}

TEST(SmallChoiceDialogs, EachAnswersAsItsCallerReadsIt)
{
    TSelectTrackForm location;
    // A fresh form answers 1, the same value the voice radio gives below.
    EXPECT_EQ(location.GetSelectedTrack(), 1);
    // Ending with the voice radio means each check moves the choice away from the one set before
    // it.
    const std::pair<const char*, int> radios[] = {{"MusicTrackRadio", 2}, {"EditorRadio", 3}, {"VoiceTrackRadio", 1}};
    for (const auto& [radio, track] : radios) {
        location.findChild<QRadioButton*>(QString::fromLatin1(radio))->setChecked(true);
        EXPECT_EQ(location.GetSelectedTrack(), track) << radio;
    }

    const std::pair<const char*, int> answers[] = {{"YesButton", TrackChoice::Yes}, {"NoButton", TrackChoice::No},
                                                   {"CancelButton", TrackChoice::Cancel}};
    for (const auto& [button, result] : answers) {
        TChooseTrackForm choice(true, true);
        // The zero-delay single shot runs inside exec()'s own event loop and clicks the button
        // there. The init-capture copies button because a structured binding cannot be captured by
        // a lambda before C++20.
        QTimer::singleShot(0, &choice, [&choice, button = button] {
            QTest::mouseClick(choice.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        });
        // exec() must return the TrackChoice value of the button that was clicked.
        EXPECT_EQ(choice.exec(), result) << button;
    }

    TPodcastTypeForm type;
    type.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&type));
    EXPECT_EQ(type.selectedType(), 0);
    // The OK button has focus on show, so pressing Enter accepts the chosen type.
    EXPECT_TRUE(type.findChild<QPushButton*>(QStringLiteral("OKButton"))->hasFocus());
    type.findChild<QComboBox*>()->setCurrentIndex(1);
    EXPECT_EQ(type.selectedType(), 1);

    TFadeInOutForm fade;
    auto* time = fade.findChild<QLineEdit*>(QStringLiteral("FadeTimeEdit"));
    // In a Qt input mask, 9 allows a digit but does not require one, and the colon is a fixed
    // separator.
    EXPECT_EQ(time->inputMask(), QStringLiteral("99:999"));
    QTimer::singleShot(0, &fade, [&fade] {
        QTest::mouseClick(fade.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
    });
    // OK accepts the dialog with its untouched default time.
    EXPECT_EQ(fade.exec(), QDialog::Accepted);
}

TEST(SmallChoiceDialogs, Screenshots)
{
    TSelectTrackForm location;
    TChooseTrackForm choice(true, false);
    TPodcastTypeForm type;
    TFadeInOutForm fade;
    // The save question with no tracks is captured with every save button off.
    TFileSaveDlg question(false, false);
    const std::pair<QDialog*, const char*> dialogs[] = {{&location, "choose-location"},
                                                        {&choice, "choose-track-voice-only"},
                                                        {&type, "podcast-type"},
                                                        {&fade, "fade-in"},
                                                        {&question, "file-save-dialog-no-tracks"}};
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    for (const auto& [dialog, name] : dialogs) {
        SCOPED_TRACE(name);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QImage picture = dialog->grab().toImage();
        const QString path = QDir::current().filePath(QStringLiteral("screenshots/%1.png").arg(QLatin1String(name)));
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        std::printf("%s: %s\n", name, qPrintable(path));
        // Every second pixel in each direction is sampled. More than four distinct colours serves
        // as the check that the grab is not a blank or flat picture.
        std::set<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2)
                colours.insert(picture.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 4u);
        // Every button's caption fits it.
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        // Hiding each dialog before the next is shown keeps the dialogs from being open together
        // while each is grabbed.
        dialog->hide();
    }
}

} // namespace
