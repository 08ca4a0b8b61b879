// The editor's preferences window offscreen, reached as a user reaches it from the main window:
// the Rec Device button opens it on the Devices page and a new recording device reaches the mixer
// and the store; File > Preferences... opens the General page, whose OK refuses folders that
// cannot be used and whose Cancel puts the fields back; Help opens the window's help page. And the
// colour dialog's Help, which opens the editor's page for it.
#include "editor/preferences/PreferencesForm.h"

#include "common/EditorPreferences.h"
#include "controls/Color.h"
#include "editor/ErrCodes.h"
#include "platform/audio/FakeMixerBackend.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/HelpOpener.h"
#include "tests/editor/transport/TransportWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <vector>

using namespace platform::audio;

namespace {

// Fake URL opener handed to helpOpener below: it opens nothing, keeps every URL it is asked for in
// `opened` and reports success, so the tests can check which help page a Help button asked for.
struct RecordingUrls : platform::UrlOpener {
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

// Runs body once a window of type T is the modal window (from inside its exec()).
template <typename T>
void whenShown(std::function<void(T&)> body)
{
    // The form's exec() blocks the test until the form closes, so the body has to run from the
    // event loop inside it: a parentless timer checks every 10 ms for the form and removes itself
    // with deleteLater once it has found it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        // qobject_cast gives null while no modal widget is up or while another kind is (such as a
        // message box), and a form not yet visible is skipped too; either way the next tick tries
        // again.
        auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        // Stopped before the body runs, because the body clicks buttons that spin events; a tick
        // still pending would otherwise run the body a second time.
        timer->stop();
        timer->deleteLater();
        body(*form);
    });
    timer->start();
}

void saveScreenshot(QWidget& window, const QString& name)
{
    // grab() renders the widget without a screen; the image is in device pixels, which is why its
    // size is compared with the window size times devicePixelRatio.
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    ASSERT_TRUE(image.save(QDir::current().filePath(QStringLiteral("screenshots/%1.png").arg(name))));
    EXPECT_EQ(image.size(), window.size() * image.devicePixelRatio());
}

MixerDevice stereo(const QString& name, const QString& description)
{
    MixerDevice d;
    d.name = name;
    d.description = description;
    d.sides = {ChannelSide::Left, ChannelSide::Right};
    return d;
}

class PreferencesWindowTest : public transporttest::TransportWindow<VirtualBackend> {
protected:
    // The two inputs are added under the same names to the sound backend and to the fake mixer.
    // Input index 1 (mic) is selected so the label starts as "Microphone". The mixer, preferences
    // and help pointers are assigned before makeWindow().
    void SetUp() override
    {
        TransportWindow::SetUp();
        backend.setInputDevices({{"line", "Line In"}, {"mic", "Microphone"}});
        mixerBackend->addDevice(MixerDirection::Input, stereo("line", "Line In"));
        mixerBackend->addDevice(MixerDirection::Input, stereo("mic", "Microphone"));
        mixerBackend->addDevice(MixerDirection::Output, stereo("speakers", "Speakers"));
        mixerLibrary.SelectInputDevice(1);
        mixerLibrary.SelectOutputDevice(0);
        editorPreferences.load();
        mixer = &mixerLibrary;
        preferences = &editorPreferences;
        help = &helpOpener;
        makeWindow();
    }

    void clickMenu(const char* name)
    {
        // A missing or disabled action fails here by name, since trigger() on a disabled QAction
        // does nothing and the test would only fail later, on what the window did not show.
        auto* item = window->findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_TRUE(item->isEnabled()) << name;
        item->trigger();
    }

    const QString kKey = QString::fromLatin1(kEditorSettingsKey);
    platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_FOLDER)};
    // Declared before mixerLibrary, which takes it, because members are built in declaration
    // order.
    std::shared_ptr<FakeMixerBackend> mixerBackend = std::make_shared<FakeMixerBackend>();
    MixerLibrary mixerLibrary{mixerBackend};
    EditorPreferences editorPreferences{settings, engine, messages, editor::PlayerErrorToMessageId};
    RecordingUrls urls;
    platform::HelpOpener helpOpener{urls, interaction, messages.caption()};
};

} // namespace

// whenShown is armed before the click because the click does not return until the modal form is
// closed; `shown` proves the body ran at all.
TEST_F(PreferencesWindowTest, TheRecDeviceButtonChoosesTheRecordingDevice)
{
    EXPECT_EQ(named<QLabel>("RecSourceLabel")->text(), "Microphone");
    bool shown = false;
    whenShown<editor::TPreferencesForm>([&](editor::TPreferencesForm& form) {
        EXPECT_EQ(form.PageControl->currentIndex(), 1) << "the Devices page";
        EXPECT_EQ(form.InputDevicesComboBox->currentText(), "Default Recording Device");
        saveScreenshot(form, "editor-preferences-devices");
        // Line In is first in the backend's input list set up in SetUp, so choosing it stores
        // index 0 and its device name "line".
        form.InputDevicesComboBox->setCurrentIndex(form.InputDevicesComboBox->findText("Line In"));
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        shown = true;
    });
    click("RecSourceButton");
    ASSERT_TRUE(shown);
    EXPECT_EQ(settings.readInteger(kKey, "Last Input Device Selected").value, 0);
    EXPECT_EQ(settings.readString(kKey, "Last Input Device Name").value, "line");
    EXPECT_EQ(named<QLabel>("RecSourceLabel")->text(), "Line In");
    EXPECT_EQ(editorPreferences.GetInputDeviceIndex(), 0);
}

// Inside one showing of the form: Help opens a page, OK with a missing folder is answered by a
// message box and keeps the form open, then Cancel closes it.
TEST_F(PreferencesWindowTest, OkRefusesAFolderThatIsGoneAndCancelPutsTheFieldsBack)
{
    const QString before = editorPreferences.GetTempPath();
    bool shown = false;
    whenShown<editor::TPreferencesForm>([&](editor::TPreferencesForm& form) {
        EXPECT_EQ(form.PageControl->currentIndex(), 0) << "the General page";
        EXPECT_EQ(form.TempPathEdit->text(), before);
        EXPECT_TRUE(form.ShowSongInfoCheckBox->isChecked());
        saveScreenshot(form, "editor-preferences-general");

        QTest::mouseClick(form.HelpButton, Qt::LeftButton);
        ASSERT_FALSE(urls.opened.empty());
        EXPECT_TRUE(urls.opened.back().toString().endsWith("/help/ZuqEditor/16.html"));

        form.TempPathEdit->setText(folder + "/gone");
        interaction.expectMessageBox(platform::IDOK, "Invalid temporary file location specified");
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible()) << "the window stays open";

        form.ShowSongInfoCheckBox->setChecked(false);
        QTest::mouseClick(form.CancelButton, Qt::LeftButton);
        shown = true;
    });
    clickMenu("FilePreferencesMenu");
    ASSERT_TRUE(shown);
    // After Cancel both the preferences object and the settings store hold the earlier values; the
    // unchecked box was not applied.
    EXPECT_EQ(editorPreferences.GetTempPath(), before);
    EXPECT_TRUE(editorPreferences.GetShowSongInfoDialog());
    EXPECT_FALSE(settings.valueExists(kKey, "Song Info Dialog")) << "nothing saved on Cancel";

    // Shown again, the window shows the stored state.
    whenShown<editor::TPreferencesForm>([&](editor::TPreferencesForm& form) {
        EXPECT_EQ(form.TempPathEdit->text(), before);
        EXPECT_TRUE(form.ShowSongInfoCheckBox->isChecked());
        form.ShowSongInfoCheckBox->setChecked(false);
        QTest::mouseClick(form.OkButton, Qt::LeftButton);
    });
    clickMenu("FilePreferencesMenu");
    EXPECT_EQ(settings.readBool(kKey, "Song Info Dialog").value, false);
}

// Exactly one URL is expected, so the colour form's Help opened only its own page, built under the
// overridden program folder.
TEST_F(PreferencesWindowTest, TheColourDialogsHelpOpensItsPage)
{
    bool shown = false;
    whenShown<controls::TColorForm>([&](controls::TColorForm& colours) {
        QTest::mouseClick(colours.HelpButton, Qt::LeftButton);
        QTest::mouseClick(colours.CancelButton, Qt::LeftButton);
        shown = true;
    });
    clickMenu("ViewSetColorsMenu");
    ASSERT_TRUE(shown);
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], QUrl::fromLocalFile(QStringLiteral(VA_PROGRAM_FOLDER) + "/help/ZuqEditor/26.html"));
}
