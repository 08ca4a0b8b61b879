// The builder window's way between its pages, on fake content pages: Next and Back through every
// visible page, tabs that only ask, pages that refuse to be left, the question on returning to the
// podcast-type page, and the welcome page's option.
#include "tests/podcast/XvqFormSupport.h"

#include "common/RegEntry.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/builder/XvqPages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include <optional>

using namespace podcast;
using namespace xvqtest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDYES;

namespace {

// Stores the flag that makes a new window start on the podcast-type page; the ASSERT ends only
// this helper, but gtest still marks the test as failed.
void setWelcomeHidden(platform::SettingsStore& settings)
{
    ASSERT_EQ(RegEntry(settings).WriteExpressRegBool("Settings", "Donot Show Welcome Screen", true), 0);
}

// Returns nullopt when the read reports an error (a nonzero result), so a test can tell a flag
// never stored from one stored as false.
std::optional<bool> storedWelcomeHidden(platform::SettingsStore& settings)
{
    // Starts at 0, so a read that reports success without writing a value counts as "not hidden".
    int value = 0;
    if (RegEntry(settings).ReadExpressRegBool("Settings", "Donot Show Welcome Screen", value) != 0)
        return std::nullopt;
    return value != 0;
}

// The fake pages' Next buttons are named after the page; the welcome and podcast-type pages have
// fixed names.
QString nextName(XvqPage page)
{
    if (page == XvqPage::Welcome)
        return QStringLiteral("WelcomeNextButton");
    if (page == XvqPage::PodcastType)
        return QStringLiteral("TypeNextButton");
    return xvqPageName(page) + QStringLiteral("Next");
}

// Same scheme for Back; the welcome page has no Back button, so it has no case here.
QString backName(XvqPage page)
{
    if (page == XvqPage::PodcastType)
        return QStringLiteral("TypeBackButton");
    return xvqPageName(page) + QStringLiteral("Back");
}

// Only these pages write to the script's log; the welcome and podcast-type pages add nothing.
bool isContentPage(XvqPage page)
{
    return page != XvqPage::Welcome && page != XvqPage::PodcastType;
}

// The fake pages' log of one step from `from` to `to`.
QStringList stepLog(XvqPage from, XvqPage to)
{
    QStringList log;
    // A step logs "gather" for the page left (only if it has a gather operation), then "update"
    // for the page reached; for example, from the podcast-type page to the audio file it logs only
    // "update AudioFileTab".
    if (isContentPage(from) && gatherOpOf(from) != GatherOp::None)
        log << QStringLiteral("gather ") + xvqPageName(from);
    if (isContentPage(to))
        log << QStringLiteral("update ") + xvqPageName(to);
    return log;
}

// One walk: whether the welcome page is in it, the type chosen, and the pages Next must visit in
// order.
struct WalkCase {
    const char* name;
    bool welcomeShown;
    int type;
    QList<XvqPage> forward; // from the podcast-type page, by Next
};

TEST_F(XvqFormTest, NextAndBackWalkEveryVisiblePage)
{
    using P = XvqPage;
    // The basic type skips both iTunes pages; the iTunes list has them after the feed and episode
    // pages.
    const QList<P> basic{P::AudioFile, P::HostSelection, P::FeedInfo, P::PodcastItemInfo, P::FTPInfo, P::Upload};
    const QList<P> iTunes{P::AudioFile,       P::HostSelection,  P::FeedInfo, P::FeediTunesInfo,
                          P::PodcastItemInfo, P::ItemiTunesInfo, P::FTPInfo,  P::Upload};
    const WalkCase cases[] = {
        {"basic, welcome shown", true, 0, basic},
        {"basic, welcome hidden", false, 0, basic},
        {"iTunes, welcome shown", true, 1, iTunes},
        {"iTunes, welcome hidden", false, 1, iTunes},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        script.log.clear();
        // Clearing the key removes the stored welcome flag, so each case starts as a first run
        // unless it stores the flag again.
        settings.deleteKey(QStringLiteral("\\Software"));
        if (!c.welcomeShown)
            setWelcomeHidden(settings);
        auto window = makeWindow();
        window->show();
        if (c.welcomeShown) {
            EXPECT_EQ(shownPage(*window), P::Welcome);
            click(*window, nextName(P::Welcome));
        }
        ASSERT_EQ(shownPage(*window), P::PodcastType);
        // One step down in the combo box picks type 1, the type that shows the iTunes pages.
        if (c.type == 1)
            QTest::keyClick(named<QComboBox>(*window, QStringLiteral("PodcastTypeComboBox")), Qt::Key_Down);

        auto* tabs = named<QTabBar>(*window, QStringLiteral("XvqPageControl"));
        // Tab index and XvqPage value are taken to be the same: tab 0 (welcome) is visible only
        // when the welcome page is used, tab 1 (type) always, and every other tab only if its page
        // is in the walk.
        for (int index = 0; index < kXvqPageCount; ++index) {
            const bool shown = (index == 0 && c.welcomeShown) || index == 1 || c.forward.contains(P(index));
            EXPECT_EQ(tabs->isTabVisible(index), shown) << index;
        }

        QStringList expectedLog;
        P at = P::PodcastType;
        // Builds the expected log step by step while clicking, and checks both the shown tab and
        // currentPage() after each step.
        for (const P page : c.forward) {
            click(*window, nextName(at));
            expectedLog << stepLog(at, page);
            EXPECT_EQ(shownPage(*window), page);
            EXPECT_EQ(window->currentPage(), page);
            at = page;
        }
        // Back retraces the walk: the forward list reversed without its last page (where the
        // window now is), then the type page; for the basic walk that is FTPInfo, PodcastItemInfo,
        // FeedInfo, HostSelection, AudioFile, PodcastType.
        QList<P> backward(c.forward.rbegin() + 1, c.forward.rend());
        backward << P::PodcastType;
        for (const P page : backward) {
            click(*window, backName(at));
            expectedLog << stepLog(at, page);
            EXPECT_EQ(shownPage(*window), page);
            at = page;
        }
        // The whole log is compared at once, so an extra, missing or misordered gather or update
        // fails here.
        EXPECT_EQ(script.log, expectedLog);
        auto* typeBack = named<QPushButton>(*window, backName(P::PodcastType));
        // The type page's Back is enabled only when there is a welcome page to go back to.
        EXPECT_EQ(typeBack->isEnabled(), c.welcomeShown);
        if (c.welcomeShown) {
            click(*window, backName(P::PodcastType));
            EXPECT_EQ(shownPage(*window), P::Welcome);
        }
        // Filling pages is no edit, even from a page whose filling reports one.
        EXPECT_FALSE(window->changed());
        // With nothing changed, there is nothing to save.
        EXPECT_FALSE(named<QPushButton>(*window, QStringLiteral("SaveButton"))->isEnabled());
        // The hints of the buttons that skip or reach the iTunes pages.
        EXPECT_EQ(named<QPushButton>(*window, nextName(P::FeedInfo))->toolTip(),
                  c.type == 1 ? "Press Next To Move on Feed iTunes Information"
                              : "Press Next To Move on Podcast Episode Information");
        EXPECT_EQ(named<QPushButton>(*window, backName(P::PodcastItemInfo))->toolTip(),
                  c.type == 1 ? "Press Back To Move on Feed iTunes Information"
                              : "Press Back To Move on Podcast Feed Information");
        EXPECT_EQ(named<QPushButton>(*window, backName(P::FTPInfo))->toolTip(),
                  c.type == 1 ? "Press Back To Move on Podcast Item iTunes Information"
                              : "Press Back To Move on Podcast Episode Information");
    }
}

// Whether the refused move is asked for by the Next button or by a tab.
struct RefusalCase {
    const char* name;
    bool byTab;
};

// A page that cannot be left keeps the window on it, whether Next or a tab asked; nothing of the
// page asked for runs, and the tab shown stays the page's.
TEST_F(XvqFormTest, ARefusingPageKeepsTheWindowOnIt)
{
    // With the welcome page hidden, the window opens on the podcast-type page.
    setWelcomeHidden(settings);
    for (const RefusalCase& c : {RefusalCase{"Next", false}, RefusalCase{"tab", true}}) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow();
        window->show();
        clickTab(*window, XvqPage::FeedInfo);
        ASSERT_EQ(shownPage(*window), XvqPage::FeedInfo);
        // The refusal is set only after arriving, so only leaving the feed page is refused;
        // clearing the log keeps just the refused attempt.
        script.gatherVerdicts[XvqPage::FeedInfo] = StepVerdict::StayOnLeftPage;
        script.log.clear();
        const auto ask = [&] {
            if (c.byTab)
                clickTab(*window, XvqPage::Upload);
            else
                click(*window, nextName(XvqPage::FeedInfo));
        };

        ask();
        // Only the gather of the page left runs; no update of the requested page follows.
        EXPECT_EQ(script.log, QStringList{"gather FeedInfoTab"});
        EXPECT_EQ(shownPage(*window), XvqPage::FeedInfo);
        EXPECT_EQ(window->currentPage(), XvqPage::FeedInfo);

        // With the verdict removed, the same request now goes through.
        script.gatherVerdicts.clear();
        ask();
        // The tab jumps straight to Upload; Next from the feed page lands on the episode page,
        // because type 0 skips the iTunes page.
        const XvqPage target = c.byTab ? XvqPage::Upload : XvqPage::PodcastItemInfo;
        EXPECT_EQ(shownPage(*window), target);
        EXPECT_EQ(script.log.last(), QStringLiteral("update ") + xvqPageName(target));
        // The page shown again is not gathered again.
        script.log.clear();
        // Clicking the tab of the page already shown logs no gather and no update.
        clickTab(*window, target);
        EXPECT_TRUE(script.log.isEmpty());
    }
}

// The answer given to the save question, the page expected afterwards, and whether a project file
// must exist.
struct ReturnCase {
    const char* name;
    int answer;
    XvqPage shownAfter;
    bool saved;
};

// Coming back to the podcast-type page with unsaved changes asks whether to save the project:
// Cancel goes back to the page left (not updated again), Yes saves, No goes on unsaved.
TEST_F(XvqFormTest, ReturningToTheTypePageWithChangesAsks)
{
    setWelcomeHidden(settings);
    const ReturnCase cases[] = {
        {"Cancel", IDCANCEL, XvqPage::FeedInfo, false},
        {"Yes", IDYES, XvqPage::PodcastType, true},
        {"No", IDNO, XvqPage::PodcastType, false},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is part of the file name, so each case writes to its own file.
        const QString target = path(QStringLiteral("typed-%1.pdi").arg(c.answer));
        auto window = makeWindow();
        window->show();
        clickTab(*window, XvqPage::FeedInfo);
        typeInto(*window, XvqPage::FeedInfo, QStringLiteral("Typed Title"));
        ASSERT_TRUE(window->changed());
        ASSERT_TRUE(named<QPushButton>(*window, QStringLiteral("SaveButton"))->isEnabled());
        // The question is expected in every case; the save dialog only when the answer is Yes.
        interaction.expectMessageBox(c.answer, QStringLiteral("Do you want to Save Project as a .PDI file?"));
        if (c.saved)
            interaction.expectSaveFile({true, {target}, 1}, QStringLiteral("Save Podcast As"));
        script.log.clear();

        clickTab(*window, XvqPage::PodcastType);

        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(shownPage(*window), c.shownAfter);
        EXPECT_EQ(window->currentPage(), c.shownAfter);
        // Leaving the feed page always gathers it first; on Yes, saving then gathers every content
        // page in page order (the iTunes pages too, although type 0 hides them) and ends with an
        // update of the Upload page.
        EXPECT_EQ(script.log, QStringList{"gather FeedInfoTab"} + (c.saved ? QStringList{"gather AudioFileTab",
                                                                                    "gather HostSelectionTab",
                                                                                    "gather FeedInfoTab",
                                                                                    "gather FeediTunesInfoTab",
                                                                                    "gather PodcastItemInfoTab",
                                                                                    "gather ItemiTunesInfoTab",
                                                                                    "gather FTPInfoTab",
                                                                                    "update UploadTab"}
                                                                        : QStringList{}));
        // Only a save clears the changed state; Cancel and No leave it set.
        EXPECT_EQ(window->changed(), !c.saved);
        EXPECT_EQ(QFileInfo::exists(target), c.saved);
        if (c.saved) {
            QString title;
            // The text typed on the feed page is read back from the file as the title of episode
            // 1.
            EXPECT_EQ(ReadPDIItemString(target, "ItemTitle", 1, title), PdiOk);
            EXPECT_EQ(title, "Typed Title");
            EXPECT_EQ(window->projectPath(), target);
            EXPECT_TRUE(tempProjects().isEmpty());
        }
    }
}

// The welcome page's check box and the "Show Welcome Screen" item are stored when the window closes,
// and the next window starts as they say. Entry points that hide the page for one use store nothing.
TEST_F(XvqFormTest, WelcomeOptionIsKeptInTheSettings)
{
    {
        // No flag is stored yet, so the window starts on the welcome page with the menu item
        // checked.
        auto window = makeWindow();
        window->show();
        EXPECT_EQ(shownPage(*window), XvqPage::Welcome);
        EXPECT_TRUE(named<QAction>(*window, QStringLiteral("ShowWelcomeOption"))->isChecked());
        EXPECT_TRUE(named<QPushButton>(*window, backName(XvqPage::PodcastType))->isEnabled());
        saveScreenshot(*window, QStringLiteral("TXvqForm-welcome"));
        // Ticking the check box and then cancelling is what stores the flag; the check below comes
        // after the window has closed.
        click(*window, QStringLiteral("DonotShowWelcomeCheckBox"));
        click(*window, QStringLiteral("CancelButton"));
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(storedWelcomeHidden(settings), true);
    {
        auto window = makeWindow();
        window->show();
        auto* tabs = named<QTabBar>(*window, QStringLiteral("XvqPageControl"));
        EXPECT_EQ(shownPage(*window), XvqPage::PodcastType);
        EXPECT_FALSE(tabs->isTabVisible(int(XvqPage::Welcome)));
        EXPECT_FALSE(named<QPushButton>(*window, backName(XvqPage::PodcastType))->isEnabled());
        auto* option = named<QAction>(*window, QStringLiteral("ShowWelcomeOption"));
        EXPECT_FALSE(option->isChecked());
        // Triggering the item brings the welcome tab back and shows it, and the check box follows
        // the item by being unticked.
        option->trigger();
        EXPECT_TRUE(tabs->isTabVisible(int(XvqPage::Welcome)));
        EXPECT_EQ(shownPage(*window), XvqPage::Welcome);
        EXPECT_TRUE(named<QPushButton>(*window, backName(XvqPage::PodcastType))->isEnabled());
        EXPECT_FALSE(named<QCheckBox>(*window, QStringLiteral("DonotShowWelcomeCheckBox"))->isChecked());
        // Cancelling stores the unticked state, so the flag becomes false.
        click(*window, QStringLiteral("CancelButton"));
    }
    EXPECT_EQ(storedWelcomeHidden(settings), false);
    {
        auto window = makeWindow();
        // prepareXvq starts this window on the type page without the Save and Settings buttons,
        // and without reading or writing the stored option.
        window->prepareXvq();
        window->show();
        EXPECT_EQ(shownPage(*window), XvqPage::PodcastType);
        EXPECT_FALSE(named<QAbstractButton>(*window, QStringLiteral("SaveButton"))->isVisible());
        EXPECT_FALSE(named<QAbstractButton>(*window, QStringLiteral("SettingsButton"))->isVisible());
        EXPECT_FALSE(named<QPushButton>(*window, backName(XvqPage::PodcastType))->isEnabled());
        click(*window, QStringLiteral("CancelButton"));
    }
    EXPECT_EQ(storedWelcomeHidden(settings), false);
}

// The window's own title area: its caption, a minimise button that minimises the program (the
// program's other windows in sight go down with the window and come back with it), and a close
// button that leaves as "E&xit" does (asking first when there are changes).
TEST_F(XvqFormTest, TitleAreaMinimisesAndCloses)
{
    setWelcomeHidden(settings);
    // A second top-level widget shown beside the window, checked for going down and coming back
    // with it.
    QWidget welcome; // another window of the program in sight
    welcome.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
    auto window = makeWindow();
    window->show();
    // A frameless window draws no system frame, so its caption and its minimise and close buttons
    // must be the window's own.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(named<QLabel>(*window, QStringLiteral("CaptionLabel"))->text(), QStringLiteral("Wexo Ravadur"));
    click(*window, QStringLiteral("MinimizeButton"));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(welcome.isMinimized()) << "the program's other window stayed on screen";
    EXPECT_TRUE(window->isVisible()) << "minimising is no close";
    window->showNormal();
    EXPECT_FALSE(welcome.isMinimized()) << "restoring the window brings the program back";

    clickTab(*window, XvqPage::FeedInfo);
    typeInto(*window, XvqPage::FeedInfo, QStringLiteral("Typed"));
    // Cancel on the save question keeps the window open with its changes.
    interaction.expectMessageBox(IDCANCEL, QStringLiteral("Do you want to Save Project as a .PDI file?"));
    click(*window, QStringLiteral("CloseButton"));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_TRUE(window->isVisible());

    // No closes the window without saving and without leaving a temporary project behind.
    interaction.expectMessageBox(IDNO, QStringLiteral("Do you want to Save Project as a .PDI file?"));
    click(*window, QStringLiteral("CloseButton"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tempProjects().isEmpty());
}

} // namespace
