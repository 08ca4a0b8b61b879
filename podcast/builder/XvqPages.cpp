/*
 * Keeps the builder's page table and the window's place in it. Each page's row gives its object
 * name, tab caption, and the gather and update run when the page is left and entered. The rows are
 * in enum order, so rowOf indexes the table by the page's value. XvqNavigator expects request
 * first, then gatherPassed or gatherRefused, then updateSentBack if the entered page sends the
 * window back. The pending page exists only between request and the gather's verdict.
 */
#include "podcast/builder/XvqPages.h"

namespace podcast {

namespace {

struct PageRow {
    XvqPage page;
    const char* name;
    const char* caption;
    GatherOp gather;
    UpdateOp update;
};

// The pages in index order with what leaving and entering each one does.
constexpr std::array<PageRow, kXvqPageCount> kPages{{
    {XvqPage::Welcome, "WelcomeTab", "Welcome", GatherOp::WelcomeCheck, UpdateOp::None},
    {XvqPage::PodcastType, "PodcastTypeTab", "Podcast Type", GatherOp::PodcastTypeInfo, UpdateOp::PodcastTypeInfo},
    {XvqPage::AudioFile, "AudioFileTab", "Audio File", GatherOp::AudioFileInfo, UpdateOp::AudioTab},
    {XvqPage::HostSelection, "HostSelectionTab", "FTP Host Selection", GatherOp::HostInfo, UpdateOp::HostSelection},
    {XvqPage::FeedInfo, "FeedInfoTab", "Feed Info", GatherOp::FeedInfo, UpdateOp::FeedInfo},
    {XvqPage::FeediTunesInfo, "FeediTunesInfoTab", "Feed iTunes Info", GatherOp::FeediTunesInfo,
     UpdateOp::FeediTunesInfo},
    {XvqPage::PodcastItemInfo, "PodcastItemInfoTab", "Podcast Episode Info", GatherOp::PodcastItemInfo,
     UpdateOp::PodcastItemInfo},
    {XvqPage::ItemiTunesInfo, "ItemiTunesInfoTab", "iTunes Info", GatherOp::ItemItunesInfo, UpdateOp::ItemItunesInfo},
    {XvqPage::FTPInfo, "FTPInfoTab", "  FTP Info   ", GatherOp::FTPInfo, UpdateOp::FTPInfo},
    {XvqPage::Upload, "UploadTab", " Upload ", GatherOp::None, UpdateOp::Upload},
}};

const PageRow& rowOf(XvqPage page)
{
    // Row i must hold the page whose value is i, and page must be one of the ten enum values.
    return kPages[static_cast<size_t>(page)];
}

} // namespace

QString xvqPageName(XvqPage page)
{
    return QString::fromLatin1(rowOf(page).name);
}

QString xvqPageCaption(XvqPage page)
{
    return QString::fromLatin1(rowOf(page).caption);
}

bool isPageVisible(XvqPage page, const XvqPageVisibility& visibility)
{
    switch (page) {
    case XvqPage::Welcome:
        return visibility.welcomeShown;
    case XvqPage::FeediTunesInfo:
    case XvqPage::ItemiTunesInfo:
        // Only podcast type 1 shows the two iTunes pages; any other type hides both.
        return visibility.podcastType == 1;
    default:
        return true;
    }
}

GatherOp gatherOpOf(XvqPage leaving)
{
    return rowOf(leaving).gather;
}

UpdateOp updateOpOf(XvqPage entering)
{
    return rowOf(entering).update;
}

PageTransition pageTransition(XvqPage from, XvqPage to)
{
    // Staying on the same page runs neither a gather nor an update.
    if (from == to)
        return {};
    return {gatherOpOf(from), updateOpOf(to)};
}

PageTransition XvqNavigator::request(XvqPage to)
{
    // A new request first drops any earlier pending target, so a request for the current page
    // leaves nothing pending and a later gatherPassed does nothing.
    m_pending.reset();
    if (to == m_current)
        return {};
    m_pending = to;
    return pageTransition(m_current, to);
}

void XvqNavigator::gatherRefused()
{
    m_pending.reset();
}

void XvqNavigator::gatherPassed()
{
    // With no pending target (no request, a refused gather or a same-page request), the window
    // does not move.
    if (!m_pending)
        return;
    m_previous = m_current;
    m_current = *m_pending;
    m_pending.reset();
}

void XvqNavigator::updateSentBack()
{
    // Example: going from AudioFile to PodcastType, gatherPassed makes PodcastType current and
    // AudioFile previous. The swap then puts AudioFile back as current and leaves PodcastType as
    // previous.
    std::swap(m_current, m_previous);
}

void XvqNavigator::reset(XvqPage page)
{
    m_current = page;
    // Previous equals current here, so an updateSentBack right after reset stays on this page.
    m_previous = page;
    m_pending.reset();
}

} // namespace podcast
