// The editor's Help and Internet menus, the help pages that ship beside the program, the about
// window and the file versions window, offscreen and driven through their named controls; and the
// main window's background picture.
#include "editor/help/AboutBox.h"
#include "editor/help/AllFilesVersionInfo.h"
#include "editor/help/EditorArt.h"
#include "editor/help/HelpMenus.h"
#include "editor/help/WebLinks.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "common/Util.h"
#include "platform/base/ProgramFolder.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace {

// VA_PROGRAM_FOLDER comes from the build; the fixture makes it the program folder, so help pages
// are expected under kProgramFolder + "/help/ZuqEditor/".
const QString kProgramFolder = QStringLiteral(VA_PROGRAM_FOLDER);
const QString kSite = QString::fromLatin1(editor::kMakerSite);

// Records every address passed to openUrl, in order, and answers with opens, so a test reads the
// exact URL a menu item built without any program being started.
struct RecordingUrls : platform::UrlOpener {
    bool openUrl(const QUrl& url) override
    {
        opened.push_back(url);
        return opens;
    }
    std::vector<QUrl> opened;
    bool opens = true; // false: as when no program can be started for an address
};

// Opens the menu that owns the named action as a popup and clicks the action's centre, so the
// click goes through Qt's menu handling as a user's would. A failed ASSERT here returns only from
// this helper; the caller's following wait then fails.
void clickMenuItem(QWidget& window, const QString& name)
{
    auto* action = window.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    ASSERT_TRUE(action->isEnabled()) << name.toStdString();
    // The action must be parented to the QMenu it is listed in; an action owned by anything else
    // stops the test here.
    auto* menu = qobject_cast<QMenu*>(action->parent());
    ASSERT_NE(menu, nullptr) << name.toStdString();
    menu->popup(window.mapToGlobal(QPoint(10, 24)));
    // actionGeometry and the click need the popup mapped, so the helper waits until it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// Runs body once a window of type T is the modal window (from inside its exec()).
template <typename T>
void whenModal(std::function<void(T&)> body)
{
    // A modal window's exec() blocks the code that opened it, so a 10 ms timer polls from inside
    // that nested event loop. The timer has no parent and deletes itself once it fires; the lambda
    // holds its own copy of body, so both outlive this function.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        // activeModalWidget can name a window exec() has not shown yet; waiting for isVisible
        // keeps body from driving a hidden window.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before body runs, so body fires once even while it blocks inside another modal
        // window's loop.
        timer->stop();
        timer->deleteLater();
        body(*dialog);
    });
    timer->start();
}

// Saves the window's picture under screenshots/ and checks that it is the window's and not one
// flat colour.
void saveScreenshot(QWidget& window, const QString& name)
{
    // grab renders in device pixels, so a 600x400 window at ratio 2 gives a 1200x800 image. More
    // than 8 colours after conversion to an indexed image shows real drawing rather than one flat
    // fill.
    const QImage image = window.grab().toImage();
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    ASSERT_TRUE(image.save(QDir::current().filePath(QStringLiteral("screenshots/%1.png").arg(name))));
    EXPECT_EQ(image.size(), window.size() * image.devicePixelRatio());
    EXPECT_GT(image.convertToFormat(QImage::Format_Indexed8).colorCount(), 8) << name.toStdString();
}

// Members are built in declaration order and later ones keep references to earlier ones: help and
// links use urls, interaction and messages, and menus uses the window, help and links. Reordering
// the fields would hand over objects not yet constructed.
class HelpWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // WebLinks appends this stored code, which is why the expected maker-site addresses end in
        // ref=9 while Help > Support's does not.
        settings.createKey(QString::fromLatin1(kEditorSettingsKey));
        settings.writeValue(QString::fromLatin1(kEditorSettingsKey), "Affiliate Code", QStringLiteral("ref=9"));
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Fails the test if a scripted message-box answer was never used, that is, an expected message
    // did not appear.
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    platform::ProgramFolderOverride programFolder{kProgramFolder};
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore settings;
    RecordingUrls urls;
    platform::HelpOpener help{urls, interaction, messages.caption()};
    editor::WebLinks links{settings, messages, urls};
    QMainWindow window;
    editor::HelpMenus menus{*window.menuBar(), window, &help, &links};
};

} // namespace

// Each item is clicked on its own; the record is cleared first and only the last address is
// compared, so an earlier item's address cannot satisfy a later case. The two help pages open as
// local file URLs.
TEST_F(HelpWindowsTest, EachItemOpensItsPage)
{
    const QString book = kProgramFolder + "/help/ZuqEditor/";
    struct Case {
        const char* item;
        QString opened;
    };
    const std::vector<Case> cases = {
        {"HelpContents1", QUrl::fromLocalFile(book + "index.html").toString()},
        {"HelpHelpIndexMenu", QUrl::fromLocalFile(book + "keywords.html").toString()},
        {"HelpOnlineTutorialsMenu", kSite + "howto/?ref=9"},
        {"HelpSupportMenu", kSite + "support/"},
        {"InternetVexalAudioHomeMenu", kSite + "?ref=9"},
        {"InternetVexalAudioProductsMenu", kSite + "products/?ref=9"},
        {"InternetVexalAudioFreeDownloadsMenu", kSite + "downloads/?ref=9"},
        {"InternetVexalAudioSupportMenu", kSite + "support/?ref=9"},
        {"InternetVexalAudioTutorialsMenu", kSite + "howto/?ref=9"},
        {"InternetVexalAudioDiscussionsMenu", kSite + "cgi-bin/ubb/ultimatebb.cgi/?ref=9"},
        {"InternetDownloadNewEffectsMenu", kSite + "neweffects.html?ref=9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        urls.opened.clear();
        clickMenuItem(window, c.item);
        // The click is delivered through the event loop, so the address is waited for instead of
        // read at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !urls.opened.empty(); }, 2000));
        EXPECT_EQ(urls.opened.back().toString(), c.opened);
    }
}

// Help > Contents and Index where no program can be started to show a page: the user is told which
// page it is.
TEST_F(HelpWindowsTest, APageNoProgramCanShowIsNamedToTheUser)
{
    // Every openUrl now reports failure, which is what makes the help opener tell the user.
    urls.opens = false;
    // The message names the page with the platform's native separators.
    const QString book = QDir::toNativeSeparators(kProgramFolder + "/help/ZuqEditor/");
    for (const auto& [item, page] : {std::pair{"HelpContents1", "index.html"}, std::pair{"HelpHelpIndexMenu", "keywords.html"}}) {
        SCOPED_TRACE(item);
        // Prompts are counted before the click so the wait ends on the new message, not on one
        // left from the previous item.
        const std::size_t shown = interaction.prompts().size();
        interaction.expectMessageBox(platform::IDOK, book + page);
        clickMenuItem(window, item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return interaction.prompts().size() > shown; }, 5000));
        EXPECT_EQ(interaction.prompts().back().flags, platform::MB_OK | platform::MB_ICONERROR);
    }
}

// Every page the editor opens is installed beside the program, and every link between the pages
// leads to a page that is there.
TEST_F(HelpWindowsTest, TheEditorsHelpPagesAreInstalled)
{
    const QString book = kProgramFolder + "/help/ZuqEditor/";
    QStringList pages{"index.html", "keywords.html"};
    // Each number gives a page named "<number>.html", checked together with the two main pages.
    for (const int context : {16, 19, 25, 26, 31, 37, 50, 61, 62})
        pages << QString::number(context) + ".html";
    // Each quoted href target is taken as a file name relative to the book folder and must exist
    // there.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        QFile file(book + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains("<title>"));
        for (const QRegularExpressionMatch& match : link.globalMatch(html))
            EXPECT_TRUE(QFileInfo::exists(book + match.captured(1))) << match.captured(1).toStdString();
    }
}

// The outer body runs inside the about window's exec(). It registers the inner whenModal before
// clicking GetVersionInfoButton, so the versions window is driven from inside its own exec() and
// the click returns only after CloseButton.
TEST_F(HelpWindowsTest, TheAboutWindowShowsTheVersionAndTheFileVersions)
{
    bool versionsShown = false;
    whenModal<TAboutBox>([&](TAboutBox& about) {
        EXPECT_EQ(about.windowTitle(), "About Vexal Audio Zuq Editor");
        EXPECT_EQ(about.VersionLabel->text(), "Version " + GetProductVersion());
        saveScreenshot(about, "editor-about");
        // Emitting the signal runs the connected handler directly; the address opened carries the
        // stored affiliate code.
        about.WebLabel->linkActivated(kSite);
        ASSERT_FALSE(urls.opened.empty());
        EXPECT_EQ(urls.opened.back().toString(), kSite + "?ref=9");

        whenModal<TVersionInfoForm>([&](TVersionInfoForm& versions) {
            EXPECT_EQ(versions.windowTitle(), "File Versions Info...");
            QStringList names;
            QString editorVersion;
            for (int i = 0; i < versions.VersionInfoListView->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = versions.VersionInfoListView->topLevelItem(i);
                names << item->text(0);
                if (item->text(0) == "ZuqEditor")
                    editorVersion = item->text(1);
            }
            // Every program file the build puts beside the editor carries the build's version.
            for (const char* name : {"ZuqEditor", "WexoRavadur", "liblame_enc.so", "VXAmplifyUI.so", "VXAmplifyFx.so",
                                     "VXRecordCleanerUI.so", "skin_art", "recording_window_preview"})
                EXPECT_TRUE(names.contains(name)) << name << " in " << names.join(", ").toStdString();
            // Every listed file must carry the same version as the editor, not only the names
            // checked above.
            for (int i = 0; i < versions.VersionInfoListView->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = versions.VersionInfoListView->topLevelItem(i);
                EXPECT_EQ(item->text(1), editorVersion) << item->text(0).toStdString();
            }
            // The product version starts with the first two fields of the file version, e.g. "3.1"
            // from "3.1.4", and the file version has exactly three fields.
            EXPECT_TRUE(GetProductVersion().startsWith(editorVersion.section('.', 0, 1)));
            EXPECT_EQ(editorVersion.count('.'), 2);
            saveScreenshot(versions, "editor-file-versions");
            QTest::mouseClick(versions.CopyButton, Qt::LeftButton);
            const QString copied = QGuiApplication::clipboard()->text();
            // The copied text puts a CRLF before each entry, then the name, a tab and the version.
            EXPECT_TRUE(copied.contains("\r\nZuqEditor\t" + editorVersion)) << copied.toStdString();
            QTest::mouseClick(versions.CloseButton, Qt::LeftButton);
            versionsShown = true;
        });
        QTest::mouseClick(about.GetVersionInfoButton, Qt::LeftButton);
        // Back from the versions window, a click on the picture closes the about window.
        QTimer::singleShot(0, &about, [&about] { QTest::mouseClick(about.EditionImage, Qt::LeftButton); });
    });
    // The whole about-window sequence above runs inside this click; afterwards no modal window may
    // remain.
    clickMenuItem(window, "HelpAboutMenu");
    EXPECT_TRUE(versionsShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The panel under the main window's controls shows the background picture stretched over it, drawn
// again for each size.
TEST(BackgroundPanel, PaintsTheBackgroundPictureOverItsWholeArea)
{
    // For each size the panel is grabbed and three pixels (near a corner, the centre, near the
    // opposite corner) are compared with editorBackground drawn at the same size and pixel ratio.
    QWidget top;
    auto* panel = new BackgroundPanel(&top);
    for (const QSize size : {QSize(400, 240), QSize(700, 500)}) {
        SCOPED_TRACE(size.width());
        top.resize(size);
        panel->setGeometry(QRect(QPoint(0, 0), size));
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        const QImage shown = panel->grab().toImage();
        const QImage picture = editorBackground(size, shown.devicePixelRatio()).toImage();
        ASSERT_EQ(shown.size(), picture.size());
        for (const QPoint at : {QPoint(1, 1), QPoint(size.width() / 2, size.height() / 2),
                                QPoint(size.width() - 2, size.height() - 2)})
            EXPECT_EQ(shown.pixel(at * shown.devicePixelRatio()), picture.pixel(at * picture.devicePixelRatio()));
        // Not the plain window colour: the picture's own shading.
        EXPECT_NE(shown.pixel(1, 1), shown.pixel(1, shown.height() - 2));
    }
}
