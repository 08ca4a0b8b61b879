/*
 * Maps an XvqPage value to a newly built page widget, returned as a unique_ptr that the caller
 * owns. The welcome and podcast-type values, like any value not listed in the switch, give
 * nullptr, so callers must check the result before using it.
 */
#include "podcast/pages/AudioFileTab.h"
#include "podcast/pages/FTPInfoTab.h"
#include "podcast/pages/FeedInfoTab.h"
#include "podcast/pages/FeediTunesInfoTab.h"
#include "podcast/pages/HostSelectionTab.h"
#include "podcast/pages/ItemiTunesInfoTab.h"
#include "podcast/pages/PodcastItemInfoTab.h"
#include "podcast/pages/UploadTab.h"
#include "podcast/builder/XvqPageWidget.h"

namespace podcast {

std::unique_ptr<XvqPageWidget> createXvqPage(XvqPage page, QWidget* parent)
{
    // The switch has no default branch: a value without a case leaves the switch and reaches the
    // nullptr return.
    switch (page) {
    case XvqPage::AudioFile:
        return std::make_unique<AudioFileTab>(parent);
    case XvqPage::HostSelection:
        return std::make_unique<HostSelectionTab>(parent);
    case XvqPage::FeedInfo:
        return std::make_unique<FeedInfoTab>(parent);
    case XvqPage::FeediTunesInfo:
        return std::make_unique<FeediTunesInfoTab>(parent);
    case XvqPage::PodcastItemInfo:
        return std::make_unique<PodcastItemInfoTab>(parent);
    case XvqPage::ItemiTunesInfo:
        return std::make_unique<ItemiTunesInfoTab>(parent);
    case XvqPage::FTPInfo:
        return std::make_unique<FTPInfoTab>(parent);
    case XvqPage::Upload:
        return std::make_unique<UploadTab>(parent);
    case XvqPage::Welcome:
    case XvqPage::PodcastType:
        break;
    }
    // The window builds the welcome and podcast-type pages itself.
    return nullptr;
}

} // namespace podcast
