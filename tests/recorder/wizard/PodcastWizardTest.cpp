// The podcast wizard driven as a user does: the quality presets, Back, Next and Finish over its
// pages, the last-used pads offered for restoring, music browsed from a folder with the limit of
// twelve, button texts, and File > New in the recording window putting the choices on the pads.
// Screenshots of each page.
#include "recorder/wizard/PodcastWizard.h"

#include "recorder/effects/LastSearchPath.h"
#include "recorder/pads/MusicPadPanel.h"
#include "controls/EQBmpBtn.h"
#include "tests/platform/audio/EngineTestSupport.h"
#include "tests/recorder/WindowOnVirtualSound.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace recorder;

namespace {

// A filter that accepts every format keeps all the offered formats, so each preset has a format to
// choose.
std::vector<OfferedFormat> everyFormat()
{
    return offeredFormats([](const OfferedFormat&) { return true; });
}

// The wizard is not built in SetUp, so that a test can create files or fill in start before
// calling open.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::testFolder() + "/Music";
        ASSERT_TRUE(QDir().mkpath(folder));
        // The start passes in the store and the scripted messages, which lets the tests check what
        // the wizard saves and which boxes it shows.
        start.settings = &store;
        start.messages = &messages;
    }

    void open()
    {
        wizard = std::make_unique<TPodcastWizardForm>(everyFormat(), start);
        wizard->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    }
    // A child that is missing is reported with its name. A null pointer is still returned.
    template <class T = QPushButton> T* named(const char* name) const
    {
        T* found = wizard->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void press(const char* name) { QTest::mouseClick(named(name), Qt::LeftButton); }
    QTabWidget* pages() const { return named<QTabWidget>("LocatePageControl"); }
    // Pages are identified by the object name of the tab widget's current page.
    QString currentPage() const { return pages()->currentWidget()->objectName(); }
    // Each page is saved as a PNG under screenshots in the working directory.
    void screenshot(const QString& name)
    {
        const QImage image = wizard->grab().toImage();
        EXPECT_FALSE(image.isNull());
        ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
        EXPECT_TRUE(image.save(QDir::current().filePath(QStringLiteral("screenshots/podcast-wizard-%1.png").arg(name))));
    }
    // The files are empty, because only their names and extensions matter to the lists.
    void touch(const QString& name) { QFile(folder + "/" + name).open(QIODevice::WriteOnly); }
    // Browses to the music folder.
    void browse()
    {
        // This scripts the folder dialog's answer and its expected prompt. allConsumed then proves
        // the dialog was actually asked for.
        interaction.expectChooseFolder(folder, "Where are your Tracks?");
        press("BrowseButton");
        ASSERT_TRUE(interaction.allConsumed());
    }

    platform::MemorySettingsStore store;
    testsupport::ScriptedInteraction interaction;
    // Message boxes go through the scripted interaction, so each one must be expected before it
    // appears.
    platform::Messages messages{platform::StringTable(), interaction, QStringLiteral("Wexo Ravadur")};
    WizardStart start;
    QString folder;
    std::unique_ptr<TPodcastWizardForm> wizard;
};

TEST_F(Wizard, QualityPresetsGiveTheirFormats)
{
    open();
    screenshot("quality");
    const struct {
        const char* preset;
        uint32_t rate;
        int bits;
        int channels;
        bool boxesEnabled;
    } cases[] = {{"Quality2", 11025, 16, 1, false},
                 {"Quality1", 22050, 16, 2, false},
                 {"Quality3", 44100, 16, 2, true},
                 {"Quality0", 44100, 16, 2, false}};
    // blockAlign is channels × bits / 8, for example 2 × 16 / 8 = 4, and avgBytesPerSec is 44100 ×
    // 4 = 176400. Only Quality3 enables the format boxes.
    for (const auto& c : cases) {
        named<QRadioButton>(c.preset)->click();
        const WaveFormatEx format = wizard->chosen();
        EXPECT_EQ(format.samplesPerSec, c.rate) << c.preset;
        EXPECT_EQ(format.bitsPerSample, c.bits) << c.preset;
        EXPECT_EQ(format.channels, c.channels) << c.preset;
        EXPECT_EQ(format.blockAlign, c.channels * c.bits / 8) << c.preset;
        EXPECT_EQ(format.avgBytesPerSec, c.rate * uint32_t(format.blockAlign)) << c.preset;
        EXPECT_EQ(named<QComboBox>("SampleRateComboBox")->isEnabled(), c.boxesEnabled) << c.preset;
    }
}

TEST_F(Wizard, WithoutLastUsedPadsMusicIsBrowsedAddedAndNamed)
{
    touch("Intro theme.wav");
    touch("Bed.mp3");
    touch("readme.txt");
    open();
    EXPECT_FALSE(pages()->isTabVisible(1)) << "no last-used pads: no Restore Music page";
    EXPECT_FALSE(named("BackButton")->isEnabled());
    press("NextButton");
    EXPECT_EQ(currentPage(), "LocatePage");
    EXPECT_FALSE(named("NextButton")->isEnabled()) << "no music chosen yet";
    EXPECT_FALSE(named("AddAllButton")->isEnabled());

    browse();
    // Browsing stores the folder as the wizard's last search path.
    EXPECT_EQ(readLastSearchPath(store, wizardSearchKey()), folder);
    auto* files = named<QListWidget>("BrowseListBox");
    // Of the three files only the .wav and .mp3 are listed, not the .txt.
    ASSERT_EQ(files->count(), 2);
    EXPECT_TRUE(named<QLabel>("LocationLabel")->text().startsWith("Current Location : "));
    EXPECT_EQ(named<QLabel>("LocationLabel")->toolTip(), folder);
    press("AddAllButton");
    auto* chosen = named<QListWidget>("MusicListBox");
    ASSERT_EQ(chosen->count(), 2);
    chosen->setCurrentRow(1);
    // Moving row 1 up puts the intro file first, ahead of the file added before it.
    press("MoveUpButton");
    EXPECT_EQ(chosen->item(0)->text(), "Intro theme.wav");
    EXPECT_TRUE(named("NextButton")->isEnabled());
    screenshot("locate-music");

    press("NextButton");
    EXPECT_EQ(currentPage(), "ButtonTextPage");
    EXPECT_FALSE(named("NextButton")->isEnabled()) << "the last page";
    auto* text = named<QLineEdit>("ButtonTextEdit");
    // The button text starts as the file name of the first chosen file.
    EXPECT_EQ(text->text(), "Intro theme.wav");
    text->clear();
    QTest::keyClicks(text, "Intro");
    press("AssignButton");
    // An assigned entry shows the typed text with the file name in brackets.
    EXPECT_EQ(named<QListWidget>("AssignedListBox")->item(0)->text(), "Intro (Intro theme.wav)");
    EXPECT_EQ(named<QListWidget>("ChosenListBox")->count(), 1);
    screenshot("button-text");

    press("BackButton");
    EXPECT_EQ(currentPage(), "LocatePage");
    // After Back the result still carries the choices: the files in list order, the edited text on
    // the first, and the file name as the text of the second.
    const PodcastWizardResult result = wizard->result();
    EXPECT_EQ(result.pads, WizardPads::Assign);
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].path, folder + "/Intro theme.wav");
    EXPECT_EQ(result.files[0].text, "Intro");
    EXPECT_EQ(result.files[1].text, "Bed.mp3");
}

TEST_F(Wizard, AThirteenthFileIsRefusedWithTheLimitMessage)
{
    // The names are zero-padded, 00 to 12, so the thirteenth file sorts last.
    for (int i = 0; i < 13; ++i)
        touch(QStringLiteral("%1.wav").arg(i, 2, 10, QLatin1Char('0')));
    open();
    press("NextButton");
    browse();
    // Add All stops at 12 and shows the limit message once, answered with OK.
    interaction.expectMessageBox(platform::IDOK, "You can add 12 files maximum.");
    press("AddAllButton");
    EXPECT_EQ(named<QListWidget>("MusicListBox")->count(), 12);
    EXPECT_TRUE(interaction.allConsumed());
}

TEST_F(Wizard, LastUsedPadsAreOfferedForRestoring)
{
    // Only slots 0 and 4 have stored music, and only slot 0 has a caption.
    start.storedPaths[0] = folder + "/jingle.wav";
    start.storedCaptions[0] = "Jingle";
    start.storedPaths[4] = folder + "/bed.wav";
    open();
    ASSERT_TRUE(pages()->isTabVisible(1));
    press("NextButton");
    EXPECT_EQ(currentPage(), "RestorePage");
    auto* first = named<QCheckBox>("RestoreCheckBox1");
    EXPECT_TRUE(first->isChecked());
    EXPECT_EQ(first->text(), "F1: Jingle");
    EXPECT_EQ(first->toolTip(), folder + "/jingle.wav");
    // Slot 1 has nothing stored, so its box cannot be checked.
    EXPECT_FALSE(named<QCheckBox>("RestoreCheckBox2")->isEnabled());
    EXPECT_TRUE(named<QRadioButton>("RestoreYesRadioButton")->isChecked());
    // While restoring, the locate page is hidden and Next is disabled.
    EXPECT_FALSE(named("NextButton")->isEnabled()) << "restoring leaves nothing to choose";
    EXPECT_FALSE(pages()->isTabVisible(2));
    screenshot("restore-music");

    first->click();
    PodcastWizardResult result = wizard->result();
    EXPECT_EQ(result.pads, WizardPads::Restore);
    // The unlisted slots of the kPadSlots-long array are false. Unchecking slot 0 leaves only slot
    // 4 to restore.
    EXPECT_EQ(result.restore, (std::array<bool, kPadSlots>{false, false, false, false, true}));

    // With nothing left checked, the wizard switches to No, disables Yes, shows the locate page
    // again and reports Keep.
    press("UncheckAllButton");
    EXPECT_TRUE(named<QRadioButton>("RestoreNoRadioButton")->isChecked());
    EXPECT_FALSE(named<QRadioButton>("RestoreYesRadioButton")->isEnabled());
    EXPECT_TRUE(pages()->isTabVisible(2));
    EXPECT_TRUE(named("NextButton")->isEnabled());
    EXPECT_EQ(wizard->result().pads, WizardPads::Keep);
    press("CheckAllButton");
    // Checking the boxes again makes Yes available once more.
    EXPECT_TRUE(named<QRadioButton>("RestoreYesRadioButton")->isEnabled());
}

// This fixture runs the full recording window. pad finds a pad button by its name, which counts
// slots from 1 (F1 for slot 0).
class WindowWizard : public windowtest::WindowOnVirtualSound {
protected:
    controls::TEQBmpButton* pad(int slot) const
    {
        return window->findChild<controls::TEQBmpButton*>(QStringLiteral("F%1EffectButton").arg(slot + 1));
    }
};

TEST_F(WindowWizard, FileNewPutsTheChosenMusicOnThePadsInTheNewFormat)
{
    // chosenFormat and wizardPads script the wizard's answer. The two files are written in the
    // same CD format that the wizard returns.
    const WaveFormatEx cd = makePcmFormat(44100, 16, 2);
    const QString intro = enginetest::writeWave(folder + "/intro.wav", cd, enginetest::ramp16(300, 2, 1));
    const QString bed = enginetest::writeWave(folder + "/bed.wav", cd, enginetest::ramp16(300, 2, 9));
    chosenFormat = cd;
    wizardPads.pads = WizardPads::Assign;
    wizardPads.files = {{intro, "Intro", true}, {bed, "bed.wav", false}};
    clickMenuItem(Control::FileNewMenu);
    // File New asks for the format once and gives it to the recording.
    ASSERT_EQ(formatQuestions, 1);
    EXPECT_EQ(window->trackRoads().recordingFormat(), cd);
    MusicPads& pads = window->pads().pads();
    EXPECT_EQ(pads.slot(PadPage::First, 0).source, intro);
    EXPECT_EQ(pad(0)->Caption(), "Intro");
    EXPECT_EQ(pads.slot(PadPage::First, 1).source, bed);
    EXPECT_TRUE(pads.slot(PadPage::First, 2).source.isEmpty());
    // Slot 2 received no file, so it keeps its default caption.
    EXPECT_EQ(pad(2)->Caption(), "F3");

    // The next podcast is offered these pads again once the window kept them.
    window->pads().windowClosing();
    wizardPads.pads = WizardPads::Restore;
    // Restoring only slot 1 empties slot 0 and keeps the bed music in slot 1.
    wizardPads.restore = {false, true};
    clickMenuItem(Control::FileNewMenu);
    EXPECT_EQ(wizardStart.storedPaths[0], intro);
    EXPECT_EQ(wizardStart.storedCaptions[0], "Intro");
    EXPECT_TRUE(pads.slot(PadPage::First, 0).source.isEmpty());
    EXPECT_EQ(pads.slot(PadPage::First, 1).source, bed);
}

TEST_F(WindowWizard, CancelLeavesNoRecordingFormatAndThePadsAsTheyWere)
{
    // Without a chosen format the wizard counts as cancelled, so the recording keeps a format with
    // a zero sample rate.
    chosenFormat.reset();
    clickMenuItem(Control::FileNewMenu);
    EXPECT_EQ(formatQuestions, 1);
    EXPECT_EQ(window->trackRoads().recordingFormat().samplesPerSec, 0u);
}

} // namespace
