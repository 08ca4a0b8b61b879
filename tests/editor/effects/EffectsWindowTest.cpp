// The effects through the main window offscreen, as a user chooses them: each of our shipped
// effects from its Effects menu item (or its quick button, or Tools > Record Cleaner), its dialog
// answered, over a selection of a sox-made file. The working file is compared with what the same
// module makes, run directly with the settings the dialog was given, over a copy of the file:
// byte for byte, so that the dialog's settings, the range and the lengths are shown to reach the
// engine and the document (what each effect's result is worth is EffectResultsTest's). Undo then
// gives back the file as it was, by hash. With the test modules: a cancel mid-effect, a failing
// engine and a full disk leave the document as it was and nothing in the temporary folder.
#include "editor/window/MainForm.h"

#include "editor/effects/EffectProcessing.h"

#include "editor/documents/SourceImport.h"
#include "editor/documents/WorkspaceFiles.h"
#include "tests/editor/effects/modules/TestEffect.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "controls/CoolButton.h"
#include "controls/ProgressBar.h"
#include "controls/Waveform.h"
#include "effects/description/ParameterBlock.h"
#include "platform/audio/EditProcesses.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/UrlOpener.h"
#include "tests/common/JobTestSupport.h"
#include "tests/editor/EditorWindowRig.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <variant>

using controls::TQzv32WaveDisplay;
using testsupport::ScriptedInteraction;
using namespace wavefixtures;

namespace {

const QString kProgramFolder = QStringLiteral(VA_PROGRAM_FOLDER);
const QString kTestModules = QStringLiteral(VA_TEST_EFFECT_FOLDER);

constexpr int kRate = 44100;
constexpr int kFrames = kRate;          // one second
constexpr int64_t kStart = kRate / 4;   // the selection: the middle half
constexpr int64_t kEnd = 3 * kRate / 4;

bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20000);
}

// Clicks the item through its menu, as a user does.
void clickItem(QWidget& window, QAction* action)
{
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    auto* menu = qobject_cast<QMenu*>(action->parent());
    ASSERT_NE(menu, nullptr);
    menu->popup(window.mapToGlobal(QPoint(10, 24)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

QAction* effectItem(QWidget& window, const QString& caption)
{
    auto* menu = window.findChild<QMenu*>("EffectsMenu");
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// What a user sets in a dialog: a number box's value, a list's row, or a file's name.
using Setting = std::variant<double, int, QString>;
using Settings = std::map<QString, Setting>;

// Answers the next effect dialog (from inside its exec()): the settings, then OK (or Cancel).
// *seen tells whether it came.
void answerEffectDialog(const Settings& settings, bool* seen, bool confirm = true, const QString& screenshot = {})
{
    *seen = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "EffectDialog")
            return;
        timer->stop();
        timer->deleteLater();
        *seen = true;
        for (const auto& [name, value] : settings) {
            if (const double* number = std::get_if<double>(&value)) {
                auto* box = dialog->findChild<QDoubleSpinBox*>(name);
                ASSERT_NE(box, nullptr) << name.toStdString();
                box->setValue(*number);
            } else if (const int* row = std::get_if<int>(&value)) {
                auto* list = dialog->findChild<QComboBox*>(name);
                ASSERT_NE(list, nullptr) << name.toStdString();
                list->setCurrentIndex(*row);
            } else {
                auto* edit = dialog->findChild<QLineEdit*>(name);
                ASSERT_NE(edit, nullptr) << name.toStdString();
                edit->setText(std::get<QString>(value));
            }
        }
        if (!screenshot.isEmpty()) {
            ASSERT_TRUE(QDir::current().mkpath("screenshots"));
            const QImage image = dialog->grab().toImage();
            EXPECT_TRUE(image.save(QDir::current().filePath("screenshots/" + screenshot + ".png")));
            EXPECT_EQ(image.size(), dialog->size() * image.devicePixelRatio());
        }
        auto* button = dialog->findChild<QPushButton*>(confirm ? "OkButton" : "CancelButton");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    });
    timer->start();
}

class EffectsWindowTest : public testing::Test, protected editortest::EditorWindowRig {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(temp)); }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    std::unique_ptr<TMainForm> makeWindow(const QString& effectFolder)
    {
        EditorWindowServices services{
            messages, settings, runner, library,
            [this](QWidget* parent) -> std::unique_ptr<SourceDecoder> {
                SourceImportServices import;
                import.tempFolder = [this] { return temp; };
                return std::make_unique<SourceImport>(messages, browser, std::move(import), parent);
            },
            [this] { return temp; }, [](QWidget*) { return makePcmFormat(kRate, 16, 2); }};
        services.effectFolder = effectFolder;
        auto window = std::make_unique<TMainForm>(services);
        progressWindow.setMainWindow(window.get());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    QString tone(const QString& name, int channels, int bits = 16, double seconds = 1.0)
    {
        const QString path = folder + "/" + name;
        const QString n = QString::number(channels);
        const QString r = QString::number(kRate);
        EXPECT_EQ(testsupport::runSox({"-D", "-r", r, "-c", n, "-n", "-r", r, "-c", n, "-b", QString::number(bits),
                                       path, "synth", QString::number(seconds), "sine", "300-900", "sine", "660",
                                       "vol", "0.5", "pad", "0", "0.05"})
                      .exitCode,
                  0);
        return path;
    }

    void open(TMainForm& window, const QString& path)
    {
        platform::FileDialogResult chosen;
        chosen.accepted = true;
        chosen.files = {path};
        interaction.expectOpenFile(chosen);
        clickItem(window, window.findChild<QAction*>("FileOpenMenu"));
        ASSERT_TRUE(interaction.allConsumed());
        ASSERT_TRUE(eventually([&] { return window.workspace().documents().current()->isWorkspaceReady(); }));
    }

    void select(TMainForm& window, int64_t start, int64_t end)
    {
        TQzv32WaveDisplay* display = window.currentDisplay();
        display->SetSelection(uint32_t(start), uint32_t(end));
        display->OnSelection(uint32_t(start), uint32_t(end));
    }

    QString workingFile(const TMainForm& window) const
    {
        return window.workspace().documents().current()->workingFile;
    }

    // The files the temporary folder holds besides the document's own.
    QStringList strayFiles(const TMainForm& window) const
    {
        // The undo and redo states replaced are deleted on workers.
        waitForDiscardedFiles();
        const TDocumentRecord& document = *window.workspace().documents().current();
        QStringList stray;
        for (const QFileInfo& file : QDir(temp).entryInfoList(QDir::Files)) {
            const QString path = file.absoluteFilePath();
            if (path != document.workingFile && path != document.undoFile && path != document.redoFile &&
                !path.endsWith(".vxp"))
                stray << file.fileName();
        }
        return stray;
    }

    // What the effect's module makes of the frames [start, end) of the file at path, run directly
    // with the settings values (and the file to mix in): the samples of the whole file.
    QByteArray directRun(const QString& path, const char* module, const std::vector<double>& values,
                         int64_t start, int64_t end, const QString& mixed = {})
    {
        EffectModuleList modules;
        EXPECT_EQ(modules.RegisterEffectPlugin(kProgramFolder + "/VX" + QString::fromLatin1(module) + "UI.so",
                                               kProgramFolder),
                  0);
        if (modules.modules().empty())
            return {};
        TEffectModule& m = *modules.modules().front();
        auto& block = *static_cast<effects::ParameterBlock*>(m.parameters());
        block.layout = effects::kParameterLayout;
        std::copy(values.begin(), values.end(), block.values);
        const QByteArray file = mixed.toUtf8();
        std::memcpy(block.file, file.constData(), size_t(file.size()));
        const QString made = folder + "/direct.wav";
        testsupport::writeFile(made, {});
        TJobRecord job(JobKind::Effect);
        EXPECT_EQ(DoEffectProcessing(EffectRun{&m, path, made, start, end}, job), 0);
        return pythonWaveInfo(made).samples;
    }

    // A copy of the working file as it is now, to run an effect over directly.
    QString copyOfWorkingFile(const TMainForm& window)
    {
        const QString copy = folder + "/before-effect.wav";
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(workingFile(window), copy));
        return copy;
    }
};

struct EffectCase {
    const char* name;    // the test's name
    const char* caption; // the Effects menu item's; the record cleaner is run from the Tools menu
    Settings settings;   // the file to mix in is the test's own
    const char* module;  // its dialog library is VX<module>UI.so
    // The settings as the dialog writes them to the parameter block, all of them in order.
    std::vector<double> values;
    bool mixes = false;
    const char* screenshot = "";
};

const EffectCase kEffects[] = {
    {"Equalize", "E&Qualize...", {{"Band3Edit", 6.0}, {"Band7Edit", -4.5}}, "Equalize", {0, 0, 6, 0, 0, 0, -4.5, 0, 0, 0},
     false, "editor-effect-dialog-equalize"},
    {"Normalize", "&Normalize...", {{"LevelEdit", -3.0}}, "Normalize", {-3}},
    {"Amplify", "&Amplify...", {{"GainEdit", -6.5}}, "Amplify", {-6.5}},
    {"Reverse", "&Reverse...", {}, "Reverse", {}},
    {"FadeIn", "Fade &In...", {{"CurveList", 1}}, "FadeIn", {1}},
    {"FadeOut", "Fade &Out...", {}, "FadeOut", {0}},
    {"Echo", "&Echo...", {{"DelayEdit", 120.0}, {"DecayEdit", 50.0}, {"LevelEdit", 80.0}}, "Echo", {120, 50, 80}},
    {"Chorus", "&Chorus...", {{"DelayEdit", 40.0}}, "Chorus", {40, 40, 0.25, 2}},
    {"Flange", "&Flange...", {{"DepthEdit", 3.5}, {"RegenerationEdit", 20.0}}, "Flange", {0, 3.5, 20, 0.5}},
    // The file, shorter than the selection, goes on as silence.
    {"Mix", "Mi&x...", {{"MixLevelEdit", 40.0}}, "Mix", {0, 40}, true, "editor-effect-dialog-mix"},
    {"BassBoost", "&Bass Boost...", {{"GainEdit", 8.0}, {"FrequencyEdit", 150.0}}, "BassBoost", {8, 150}},
    {"Compression", "Compression And &Limiting...", {{"ThresholdEdit", -24.0}, {"MakeupEdit", 3.0}}, "Compression",
     {-24, 4, 20, 250, 3, -1}},
    {"NotchFilter", "No&tch Filter...", {{"FrequencyEdit", 660.0}, {"QualityEdit", 4.0}}, "NotchFilter", {660, 4}},
    {"Tempo", "Tempo/Spee&d Changer...", {{"ChangeEdit", 25.0}}, "TempoSpeed", {0, 25}},
    {"Speed", "Tempo/Spee&d Changer...", {{"ModeList", 1}, {"ChangeEdit", -20.0}}, "TempoSpeed", {1, -20}},
    {"Pitch", "&Pitch/Frequency Changer...", {{"SemitonesEdit", -3.0}}, "PitchFrequency", {-3}},
    {"VoiceChanger", "Voice Chan&ger...", {{"VoiceList", 3}}, "VoiceChanger", {3}},
    {"SoundWarmer", "Sound &Warmer...", {{"WarmthEdit", 5.0}}, "SoundWarmer", {5}},
    {"Reverb", "Re&verb...", {{"RoomEdit", 40.0}, {"AmountEdit", 60.0}}, "Reverb", {40, 60}},
    {"RecordCleaner", nullptr, {{"NoiseEdit", 20.0}}, "RecordCleaner", {1, 20}},
};

class EachEffectTest : public EffectsWindowTest, public testing::WithParamInterface<EffectCase> {};

} // namespace

// The effect over the middle of a file: the file as the module makes it with the dialog's settings,
// the range still selected (its end moved by the change in length), and Undo.
TEST_P(EachEffectTest, AppliesTheDialogsSettingsAndUndoes)
{
    const EffectCase& c = GetParam();
    auto window = makeWindow(kProgramFolder);
    const QString source = tone("voice.wav", 2);
    const QString mixed = tone("music.wav", 2, 16, 0.3);
    open(*window, source);
    const QString working = workingFile(*window);
    const QByteArray original = testsupport::hashOf(working);
    const QString before = copyOfWorkingFile(*window);

    select(*window, kStart, kEnd);
    Settings settings = c.settings;
    if (c.mixes)
        settings["MixFileEdit"] = mixed;
    bool seen = false;
    answerEffectDialog(settings, &seen, true, QString::fromLatin1(c.screenshot));
    clickItem(*window, c.caption ? effectItem(*window, c.caption) : window->findChild<QAction*>("RecordCleanerMenu"));
    ASSERT_TRUE(seen);
    const QByteArray after = pythonWaveInfo(working).samples;
    const QByteArray expected = directRun(before, c.module, c.values, kStart, kEnd, c.mixes ? mixed : QString());
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_TRUE(after == expected) << "the window's result is not the module's";
    TQzv32WaveDisplay* display = window->currentDisplay();
    const int64_t lengthChange = (after.size() - pythonWaveInfo(before).samples.size()) / 4;
    EXPECT_EQ(display->SelectionStartPos(), uint32_t(kStart));
    EXPECT_EQ(display->SelectionEndPos(), uint32_t(kEnd + lengthChange));
    EXPECT_EQ(display->TotalSamples(), uint32_t(after.size() / 4));
    EXPECT_TRUE(window->controlPanel().enabled(Control::Undo));

    clickItem(*window, window->findChild<QAction*>("EditUndoMenu"));
    EXPECT_EQ(testsupport::hashOf(working), original);
    EXPECT_EQ(window->currentDisplay()->TotalSamples(), uint32_t(kFrames + kRate / 20));
    EXPECT_TRUE(strayFiles(*window).isEmpty()) << strayFiles(*window).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Effects, EachEffectTest, testing::ValuesIn(kEffects),
                         [](const testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

// Effects on files of other formats than 16-bit stereo: 8-bit mono through the stream, 8-bit stereo
// through the peak measured first, mono through the backwards run; each as the module makes it,
// and Undo.
TEST_F(EffectsWindowTest, OtherSampleFormats)
{
    struct Case {
        const char* what;
        const char* caption;
        int channels;
        int bits;
        Settings settings;
        const char* module;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"8-bit mono echo", "&Echo...", 1, 8, {{"DelayEdit", 80.0}, {"DecayEdit", 40.0}, {"LevelEdit", 90.0}}, "Echo",
         {80, 40, 90}},
        {"8-bit stereo normalize", "&Normalize...", 2, 8, {{"LevelEdit", -1.0}}, "Normalize", {-1}},
        {"16-bit mono reverse", "&Reverse...", 1, 16, {}, "Reverse", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = makeWindow(kProgramFolder);
        const QString source = tone(QStringLiteral("voice-%1-%2.wav").arg(c.channels).arg(c.bits), c.channels, c.bits);
        open(*window, source);
        const QString working = workingFile(*window);
        const QByteArray original = testsupport::hashOf(working);
        const WaveInfo info = pythonWaveInfo(working);
        ASSERT_EQ(info.bits, c.bits);
        ASSERT_EQ(info.channels, c.channels);
        const QString before = copyOfWorkingFile(*window);

        select(*window, kStart, kEnd);
        bool seen = false;
        answerEffectDialog(c.settings, &seen);
        clickItem(*window, effectItem(*window, c.caption));
        ASSERT_TRUE(seen);
        const QByteArray expected = directRun(before, c.module, c.values, kStart, kEnd);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(pythonWaveInfo(working).samples == expected) << "the window's result is not the module's";

        clickItem(*window, window->findChild<QAction*>("EditUndoMenu"));
        EXPECT_EQ(testsupport::hashOf(working), original);
        EXPECT_TRUE(strayFiles(*window).isEmpty()) << strayFiles(*window).join(' ').toStdString();
    }
}

// Mix refuses a file it cannot mix in, with its message, after its dialog (whose OK waits for a
// file's name): the document as it was, no Undo, and nothing left in the temporary folder.
TEST_F(EffectsWindowTest, MixRefusesFilesItCannotMixIn)
{
    auto window = makeWindow(kProgramFolder);
    open(*window, tone("voice.wav", 2));
    const QString working = workingFile(*window);
    const QByteArray original = testsupport::hashOf(working);
    testsupport::writeFile(folder + "/notes.wav", "this is text, not a wave file\n");
    struct Case {
        const char* what;
        QString file;
        const char* message;
    };
    const Case cases[] = {
        {"a mono file into stereo", tone("mono.wav", 1, 16, 0.3), "source and destination wave file formats are different"},
        {"an 8-bit file into 16-bit", tone("eight.wav", 2, 8, 0.3), "source and destination wave file formats are different"},
        {"a file that is not there", folder + "/gone.wav", "Unable to locate file to be used for effect processing"},
        {"a file that is not a wave file", folder + "/notes.wav", "Unable to read file to be used for effect processing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(*window, kStart, kEnd);
        bool seen = false;
        answerEffectDialog({{"MixFileEdit", c.file}}, &seen);
        interaction.expectMessageBox(platform::IDOK, QString::fromLatin1(c.message));
        clickItem(*window, effectItem(*window, "Mi&x..."));
        ASSERT_TRUE(seen);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(testsupport::hashOf(working), original);
        EXPECT_FALSE(window->controlPanel().enabled(Control::Undo));
        EXPECT_TRUE(strayFiles(*window).isEmpty()) << strayFiles(*window).join(' ').toStdString();
    }
}

// The menus: one visible item per shipped effect in both the Effects menu and the popup, the
// record cleaner's hidden; the quick buttons run their effects; the window's screenshot.
TEST_F(EffectsWindowTest, MenusAndQuickButtons)
{
    auto window = makeWindow(kProgramFolder);
    auto* menu = window->findChild<QMenu*>("EffectsMenu");
    auto* popup = window->findChild<QMenu*>("EffectsPopupMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(popup, nullptr);
    QStringList visible;
    QStringList hidden;
    for (QAction* action : menu->actions())
        (action->isVisible() ? visible : hidden) << action->text();
    EXPECT_EQ(visible.size(), 18);
    EXPECT_EQ(hidden, QStringList{"Glimdra Record Cleaner..."});
    QStringList popupVisible;
    for (QAction* action : popup->actions())
        if (action->isVisible())
            popupVisible << action->text();
    EXPECT_EQ(popupVisible, visible);
    // Without a document the effects are off.
    EXPECT_FALSE(effectItem(*window, "&Echo...")->isEnabled());
    EXPECT_FALSE(window->findChild<controls::TCoolButton*>("EffectsButton4")->isEnabled());

    const QString source = tone("voice.wav", 1);
    open(*window, source);
    const QString working = workingFile(*window);
    const QString before = copyOfWorkingFile(*window);
    // Fade, through its quick button: the whole file (no selection) fades in.
    bool seen = false;
    answerEffectDialog({}, &seen, true, "editor-effect-dialog-fade-in");
    auto* fade = window->findChild<controls::TCoolButton*>("EffectsButton2");
    ASSERT_NE(fade, nullptr);
    QTest::mouseClick(fade, Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(pythonWaveInfo(working).samples == directRun(before, "FadeIn", {0}, 0, 0));

    // More... opens the popup under its button; its items run their effects.
    auto* more = window->findChild<controls::TCoolButton*>("MoreEffectsButton");
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_TRUE(popup->geometry().intersects(QRect(more->mapToGlobal(QPoint(0, 0)), more->size()).adjusted(-20, -200, 20, 200)));
    ASSERT_TRUE(QDir::current().mkpath("screenshots"));
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(QDir::current().filePath("screenshots/editor-main-window-effects.png")));
    popup->hide();

    // The dialog's Cancel changes nothing.
    const QByteArray faded = testsupport::hashOf(working);
    answerEffectDialog({}, &seen, false);
    QTest::mouseClick(window->findChild<controls::TCoolButton*>("EffectsButton3"), Qt::LeftButton);
    ASSERT_TRUE(seen);
    EXPECT_EQ(testsupport::hashOf(working), faded);

    // A popup item runs the effect of its own caption: Reverse, over the whole file.
    const QString fadedCopy = copyOfWorkingFile(*window);
    QAction* reverse = nullptr;
    for (QAction* action : popup->actions())
        if (action->text() == "&Reverse...")
            reverse = action;
    ASSERT_NE(reverse, nullptr);
    ASSERT_TRUE(reverse->isEnabled());
    answerEffectDialog({}, &seen);
    reverse->trigger();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(pythonWaveInfo(working).samples == directRun(fadedCopy, "Reverse", {}, 0, 0));
}

// With the test modules: a cancel mid-effect, an engine's failure, a full disk and a thread that
// cannot start each leave the working file as it was and nothing in the temporary folder, with the
// message of the failure; an empty document gets its message before any dialog.
TEST_F(EffectsWindowTest, FailedAndCancelledEffectsChangeNothing)
{
    auto window = makeWindow(kTestModules);
    // The test effect is named Stereo Echo Deluxe.
    QAction* echo = effectItem(*window, "&Echo...");
    ASSERT_NE(echo, nullptr);
    open(*window, tone("voice.wav", 2, 16, 3.0));
    const QString working = workingFile(*window);
    const QByteArray original = testsupport::hashOf(working);
    enum class During { Nothing, Cancel, DiskFull };
    struct Case {
        const char* what;
        const char* behaviour; // the test dialog's settings: mode, failing code, its call
        During during;
        const char* message;
    };
    const Case cases[] = {
        {"cancelled", "6 0 0", During::Cancel, "User has aborted the process."},
        {"the engine fails", "0 269 2", During::Nothing, "This effect works only with stereo files."},
        {"the disk fills", "0 0 0", During::DiskFull, "Cannot write data to file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(*window, 1000, 120000);
        qputenv("VA_TEST_EFFECT", c.behaviour);
        interaction.expectMessageBox(platform::IDOK, QString::fromLatin1(c.message));
        std::optional<FileSizeLimit> diskFull;
        if (c.during == During::DiskFull)
            diskFull.emplace(QFileInfo(working).size() / 2);
        if (c.during == During::Cancel) {
            // The progress window's Cancel, once it shows.
            auto* timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, [this, timer] {
                if (!progressWindow.isVisible())
                    return;
                timer->stop();
                timer->deleteLater();
                QTest::mouseClick(progressWindow.CancelButton, Qt::LeftButton);
            });
            timer->start();
        }
        clickItem(*window, echo);
        diskFull.reset();
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(testsupport::hashOf(working), original);
        EXPECT_TRUE(strayFiles(*window).isEmpty()) << strayFiles(*window).join(' ').toStdString();
        // A cancelled effect no longer offers Undo.
        if (c.during == During::Cancel) {
            EXPECT_FALSE(window->controlPanel().enabled(Control::Undo));
        }
    }
    qunsetenv("VA_TEST_EFFECT");

    // No thread for the effect: its message, and nothing changes.
    runner.setThreadStarter(jobtest::failingStarter());
    select(*window, 1000, 120000);
    interaction.expectMessageBox(platform::IDOK, "Cannot create thread for effects processing file.");
    clickItem(*window, echo);
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(testsupport::hashOf(working), original);
    runner.setThreadStarter(JobThread::startStdThread);

    // An empty document has nothing for an effect: its message before any dialog.
    clickItem(*window, window->findChild<QAction*>("FileNewMenu"));
    ASSERT_TRUE(window->workspace().documents().current()->isEmpty());
    const QByteArray empty = testsupport::hashOf(workingFile(*window));
    interaction.expectMessageBox(platform::IDOK, "No data chunk found");
    clickItem(*window, echo);
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(testsupport::hashOf(workingFile(*window)), empty);
}
