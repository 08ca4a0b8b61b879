/*
 * Checks how HelpOpener turns a help request into a local HTML page under the program folder's
 * help directory, hands it to a UrlOpener, and reports failure. Each test points
 * ProgramFolderOverride at a fresh test folder and writes only the pages it needs. It then injects
 * a RecordingUrlOpener and a ScriptedInteraction, so the opened URLs and the shown message boxes
 * can be read back afterwards. The book folder comes from the help file's base name, so
 * "WexoRavadur.chm" resolves to help/WexoRavadur/. A context id becomes <id>.html, the default
 * topic becomes index.html and the index becomes keywords.html.
 */
#include "platform/ui/HelpOpener.h"

#include "platform/base/ProgramFolder.h"
#include "platform/ui/UrlOpener.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <vector>

namespace {
// Records every URL passed to openUrl in call order and returns the preset opens flag, so a test
// can see which page was chosen and can make opening fail.
struct RecordingUrlOpener : platform::UrlOpener {
    std::vector<QUrl> opened;
    bool opens = true; // false: as when no program can be started for a page
    bool openUrl(const QUrl& url) override
    {
        // The URL is recorded before the result is returned, so a failed open still shows up in
        // opened; the third test relies on this to check which page was attempted.
        opened.push_back(url);
        return opens;
    }
};
} // namespace

TEST(HelpOpener, OpensThePageOfAContextOrTheIndexFromTheProgramFolder)
{
    const QString folder = testsupport::testFolder();
    // HelpOpener resolves help pages under this folder only while the override object lives, so it
    // must outlive help.
    platform::ProgramFolderOverride programFolder(folder);
    QDir().mkpath(folder + "/help/WexoRavadur");
    testsupport::writeFile(folder + "/help/WexoRavadur/16.html", "<html></html>");
    testsupport::writeFile(folder + "/help/WexoRavadur/index.html", "<html></html>");
    testsupport::writeFile(folder + "/help/WexoRavadur/keywords.html", "<html></html>");

    RecordingUrlOpener urls;
    testsupport::ScriptedInteraction ui;
    platform::HelpOpener help(urls, ui, "Wexo Ravadur");
    // The calls run in this order so that opened[0..2] line up: context 16 gives 16.html, the
    // default topic gives index.html and the index gives keywords.html.
    EXPECT_TRUE(help.showContext("WexoRavadur.chm", 16));
    EXPECT_TRUE(help.showDefaultTopic("WexoRavadur.chm"));
    EXPECT_TRUE(help.showIndex("WexoRavadur.chm"));
    ASSERT_EQ(urls.opened.size(), 3u);
    EXPECT_EQ(urls.opened[0], QUrl::fromLocalFile(folder + "/help/WexoRavadur/16.html"));
    EXPECT_EQ(urls.opened[1], QUrl::fromLocalFile(folder + "/help/WexoRavadur/index.html"));
    EXPECT_EQ(urls.opened[2], QUrl::fromLocalFile(folder + "/help/WexoRavadur/keywords.html"));
}

TEST(HelpOpener, MissingPageIsToldAndLogged)
{
    platform::ProgramFolderOverride programFolder(testsupport::testFolder());
    RecordingUrlOpener urls;
    testsupport::ScriptedInteraction ui;
    testsupport::LogCapture log;
    // No help files were written, so help/ZuqEditor/50.html does not exist; the scripted box must
    // carry this phrase and is answered with IDOK.
    ui.expectMessageBox(platform::IDOK, "could not be found");
    platform::HelpOpener help(urls, ui, "Vexal Audio Zuq Editor");
    EXPECT_FALSE(help.showContext("ZuqEditor.chm", 50));
    // A missing page never reaches the opener, so the failure comes from the file check alone,
    // before any attempt to open it.
    EXPECT_TRUE(urls.opened.empty());
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].caption, "Vexal Audio Zuq Editor");
    EXPECT_EQ(ui.prompts()[0].flags, platform::MB_OK | platform::MB_ICONERROR);
    // The message names the page by its path below the program folder, with forward slashes.
    EXPECT_TRUE(ui.prompts()[0].text.contains("help/ZuqEditor/50.html"));
    EXPECT_TRUE(log.contains("help page missing"));
}

// Index, contents and a context's page: when no program can be started to show the page, the user
// is told which page it is, so it can be opened by hand.
TEST(HelpOpener, APageNoProgramCanShowIsToldWithItsPath)
{
    const QString folder = testsupport::testFolder();
    platform::ProgramFolderOverride programFolder(folder);
    const QString book = folder + "/help/WexoRavadur/";
    QDir().mkpath(book);
    for (const char* page : {"index.html", "keywords.html", "16.html"})
        testsupport::writeFile(book + page, "<html></html>");

    // Each row pairs a call with the page it must resolve to; a plain function pointer is enough
    // because none of the lambdas captures anything.
    struct Case {
        const char* name;
        bool (*show)(platform::HelpOpener&);
        QString page;
    };
    const Case cases[] = {
        {"index", [](platform::HelpOpener& h) { return h.showIndex("WexoRavadur.chm"); }, book + "keywords.html"},
        {"contents", [](platform::HelpOpener& h) { return h.showDefaultTopic("WexoRavadur.chm"); }, book + "index.html"},
        {"context", [](platform::HelpOpener& h) { return h.showContext("WexoRavadur.chm", 16); }, book + "16.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingUrlOpener urls;
        // With opens false, openUrl records the page and then fails, so each call goes through the
        // opener and ends in the error box.
        urls.opens = false;
        testsupport::ScriptedInteraction ui;
        ui.expectMessageBox(platform::IDOK, "No program could be started");
        platform::HelpOpener help(urls, ui, "Wexo Ravadur");
        EXPECT_FALSE(c.show(help));
        ASSERT_EQ(urls.opened.size(), 1u);
        EXPECT_EQ(urls.opened[0], QUrl::fromLocalFile(c.page));
        ASSERT_EQ(ui.prompts().size(), 1u);
        EXPECT_EQ(ui.prompts()[0].caption, "Wexo Ravadur");
        EXPECT_EQ(ui.prompts()[0].flags, platform::MB_OK | platform::MB_ICONERROR);
        // The full page path is expected in native separator form, so on Windows the message shows
        // backslashes; the shown text is streamed so a failure prints it.
        EXPECT_TRUE(ui.prompts()[0].text.contains(QDir::toNativeSeparators(c.page))) << ui.prompts()[0].text.toStdString();
    }
}
