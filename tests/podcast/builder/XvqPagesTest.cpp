// The builder's pages: which are visible, what a change gathers and updates, and where the window
// stands after a gather refuses or an update sends it back.
#include "podcast/builder/XvqPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace podcast;

namespace {

using P = XvqPage;

// Each case names itself for the test listing and gives the full set of pages expected to be
// visible. The data show that true adds Welcome and a second value of 1 adds FeediTunesInfo and
// ItemiTunesInfo.
struct VisibilityCase {
    const char* name;
    XvqPageVisibility visibility;
    std::vector<XvqPage> shown;
};

class XvqPageVisible : public testing::TestWithParam<VisibilityCase> {};

TEST_P(XvqPageVisible, WelcomeWhileShownAndTheITunesPagesForTheirType)
{
    const VisibilityCase& c = GetParam();
    for (int index = 0; index < kXvqPageCount; ++index) {
        const auto page = XvqPage(index);
        // Every page of the enum is checked both ways: a listed page must be visible and an
        // unlisted one hidden.
        const bool listed = std::find(c.shown.begin(), c.shown.end(), page) != c.shown.end();
        EXPECT_EQ(isPageVisible(page, c.visibility), listed) << xvqPageName(page).toStdString();
    }
}

// All four combinations of Welcome and type; the name lambda turns each case's name into its test
// suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Visibility, XvqPageVisible,
    testing::Values(
        VisibilityCase{"BasicWithoutWelcome",
                       {false, 0},
                       {P::PodcastType, P::AudioFile, P::HostSelection, P::FeedInfo, P::PodcastItemInfo, P::FTPInfo,
                        P::Upload}},
        VisibilityCase{"BasicWithWelcome",
                       {true, 0},
                       {P::Welcome, P::PodcastType, P::AudioFile, P::HostSelection, P::FeedInfo, P::PodcastItemInfo,
                        P::FTPInfo, P::Upload}},
        VisibilityCase{"ITunesWithoutWelcome",
                       {false, 1},
                       {P::PodcastType, P::AudioFile, P::HostSelection, P::FeedInfo, P::FeediTunesInfo,
                        P::PodcastItemInfo, P::ItemiTunesInfo, P::FTPInfo, P::Upload}},
        VisibilityCase{"ITunesWithWelcome",
                       {true, 1},
                       {P::Welcome, P::PodcastType, P::AudioFile, P::HostSelection, P::FeedInfo, P::FeediTunesInfo,
                        P::PodcastItemInfo, P::ItemiTunesInfo, P::FTPInfo, P::Upload}}),
    [](const testing::TestParamInfo<VisibilityCase>& info) { return std::string(info.param.name); });

struct TransitionCase {
    XvqPage from;
    XvqPage to;
    GatherOp gather;
    UpdateOp update;
};

// pageTransition gathers the page being left and updates the one entered. The cases pin the
// exceptions: returning to Welcome updates nothing, leaving Upload gathers nothing, and staying on
// the same page does neither.
TEST(XvqPageTransition, GathersTheLeftPageAndUpdatesTheEnteredOne)
{
    const TransitionCase cases[] = {
        {P::Welcome, P::PodcastType, GatherOp::WelcomeCheck, UpdateOp::PodcastTypeInfo},
        {P::PodcastType, P::AudioFile, GatherOp::PodcastTypeInfo, UpdateOp::AudioTab},
        {P::PodcastType, P::Welcome, GatherOp::PodcastTypeInfo, UpdateOp::None},
        {P::AudioFile, P::HostSelection, GatherOp::AudioFileInfo, UpdateOp::HostSelection},
        {P::HostSelection, P::FeedInfo, GatherOp::HostInfo, UpdateOp::FeedInfo},
        {P::FeedInfo, P::FeediTunesInfo, GatherOp::FeedInfo, UpdateOp::FeediTunesInfo},
        {P::FeedInfo, P::PodcastItemInfo, GatherOp::FeedInfo, UpdateOp::PodcastItemInfo},
        {P::FeediTunesInfo, P::PodcastItemInfo, GatherOp::FeediTunesInfo, UpdateOp::PodcastItemInfo},
        {P::PodcastItemInfo, P::ItemiTunesInfo, GatherOp::PodcastItemInfo, UpdateOp::ItemItunesInfo},
        {P::ItemiTunesInfo, P::FTPInfo, GatherOp::ItemItunesInfo, UpdateOp::FTPInfo},
        {P::FTPInfo, P::Upload, GatherOp::FTPInfo, UpdateOp::Upload},
        {P::Upload, P::PodcastType, GatherOp::None, UpdateOp::PodcastTypeInfo},
        {P::Upload, P::FTPInfo, GatherOp::None, UpdateOp::FTPInfo},
        {P::AudioFile, P::AudioFile, GatherOp::None, UpdateOp::None},
        {P::FeedInfo, P::FeedInfo, GatherOp::None, UpdateOp::None},
        {P::Welcome, P::Welcome, GatherOp::None, UpdateOp::None},
    };
    for (const TransitionCase& c : cases) {
        const PageTransition t = pageTransition(c.from, c.to);
        EXPECT_EQ(t.gather, c.gather) << xvqPageName(c.from).toStdString() << " -> " << xvqPageName(c.to).toStdString();
        EXPECT_EQ(t.update, c.update) << xvqPageName(c.from).toStdString() << " -> " << xvqPageName(c.to).toStdString();
    }
}

// What the window tells the navigator after it ran a change's gather and update.
enum class Step { Passed, Refused, SentBack };

// steps are the window's verdicts, fed to the navigator in order after a single request; current
// and previous are the pages expected once all of them are applied.
struct NavigatorCase {
    const char* name;
    XvqPage start;
    XvqPage requested;
    GatherOp gather; // what request() asks the window to run
    UpdateOp update;
    std::vector<Step> steps;
    XvqPage current;
    XvqPage previous;
};

class XvqNavigatorRoads : public testing::TestWithParam<NavigatorCase> {};

TEST_P(XvqNavigatorRoads, ShownPageFollowsTheVerdicts)
{
    const NavigatorCase& c = GetParam();
    XvqNavigator navigator;
    // As the refusal cases show, after reset both current and previous are the start page.
    navigator.reset(c.start);
    const PageTransition t = navigator.request(c.requested);
    EXPECT_EQ(t.gather, c.gather);
    EXPECT_EQ(t.update, c.update);
    for (const Step step : c.steps) {
        switch (step) {
        case Step::Passed:
            navigator.gatherPassed();
            break;
        case Step::Refused:
            navigator.gatherRefused();
            break;
        case Step::SentBack:
            navigator.updateSentBack();
            break;
        }
    }
    EXPECT_EQ(navigator.current(), c.current);
    // In every case the shown page must equal current, so a verdict never leaves them apart.
    EXPECT_EQ(navigator.shown(), c.current);
    EXPECT_EQ(navigator.previous(), c.previous);
}

// UpdateSentBack traces as: request from FeedInfo to PodcastType, the pass makes PodcastType
// current with FeedInfo previous, and the send-back swaps them so FeedInfo is current again and
// PodcastType is previous.
INSTANTIATE_TEST_SUITE_P(
    Roads, XvqNavigatorRoads,
    testing::Values(
        NavigatorCase{"GatherPassed", P::PodcastType, P::AudioFile, GatherOp::PodcastTypeInfo, UpdateOp::AudioTab,
                      {Step::Passed}, P::AudioFile, P::PodcastType},
        // A missing audio file keeps the window on the audio page.
        NavigatorCase{"GatherRefused", P::AudioFile, P::HostSelection, GatherOp::AudioFileInfo,
                      UpdateOp::HostSelection, {Step::Refused}, P::AudioFile, P::AudioFile},
        // After a refusal the dropped change cannot be completed by a late verdict.
        NavigatorCase{"PassAfterRefusalIsIgnored", P::AudioFile, P::HostSelection, GatherOp::AudioFileInfo,
                      UpdateOp::HostSelection, {Step::Refused, Step::Passed}, P::AudioFile, P::AudioFile},
        // Cancel on the unsaved-project question goes back to the page that was left.
        NavigatorCase{"UpdateSentBack", P::FeedInfo, P::PodcastType, GatherOp::FeedInfo, UpdateOp::PodcastTypeInfo,
                      {Step::Passed, Step::SentBack}, P::FeedInfo, P::PodcastType},
        NavigatorCase{"SamePageChangesNothing", P::Upload, P::Upload, GatherOp::None, UpdateOp::None,
                      {Step::Passed}, P::Upload, P::Upload},
        NavigatorCase{"OnlyOneChangePerRequest", P::HostSelection, P::FeedInfo, GatherOp::HostInfo,
                      UpdateOp::FeedInfo, {Step::Passed, Step::Passed}, P::FeedInfo, P::HostSelection}),
    [](const testing::TestParamInfo<NavigatorCase>& info) { return std::string(info.param.name); });

// After PodcastType to AudioFile passes, a refused move to HostSelection keeps AudioFile shown and
// leaves previous at PodcastType rather than overwriting it with AudioFile.
TEST(XvqNavigatorHistory, ARefusedChangeLeavesTheEarlierPreviousPage)
{
    XvqNavigator navigator;
    navigator.reset(P::PodcastType);
    navigator.request(P::AudioFile);
    navigator.gatherPassed();
    navigator.request(P::HostSelection);
    navigator.gatherRefused();
    EXPECT_EQ(navigator.shown(), P::AudioFile);
    EXPECT_EQ(navigator.previous(), P::PodcastType);
}

} // namespace
