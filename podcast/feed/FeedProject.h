#pragma once
// The feed of a podcast project: generated whole from the project file, and a feed with no
// project beside it imported into a new project. Results are the project file's message ids.
#include "platform/ui/MessageFormat.h"
#include "podcast/feed/FeedModel.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/project/PodcastRecord.h"

#include <QString>

namespace podcast {

// The end of a feed generation: PdiOk, a project file's message id, or kUnreadableDateMessage with
// the date and the episode's number as its arguments.
struct FeedResult {
    int message = PdiOk;
    platform::MessageArgs args;
    bool ok() const { return message == PdiOk; }
};

// Writes the feed of the project at projectPath to feedPath (replaced atomically). Episodes are
// listed from the highest number down to episode 1. An episode's date is read by
// common::ReadFeedDate; an empty one is written as now, and one that cannot be read stops the
// generation before anything is written: the episode would otherwise be dated today.
FeedResult GenerateFeed(const QString& projectPath, const QString& feedPath);

// Builds the project at projectPath from the feed at feedPath. The feed's last item becomes
// episode 1, so that generating the project again lists the items in the feed's order. A date the
// feed gives that cannot be read is kept as the feed wrote it. A feed
// that cannot be read, or is no RSS feed, gives PdiCannotOpen (the reason goes to the log).
int ImportFeedToPDI(const QString& feedPath, const QString& projectPath);

// The record's channel and current episode as the feed writes them.
FeedChannel feedChannelOf(const PodcastRecord& record);
FeedItem feedItemOf(const PodcastRecord& record);
// The channel of a read feed into a zeroed record (the feed's own path in FeedFilePath).
void ReadFeedChannel(const Feed& feed, const QString& feedPath, PodcastRecord& record);
// Item index (0-based, file order) of a read feed into the record's current episode. The episode's
// address is the item's audio enclosure's, else its link; its audio file is the address's file name
// in the feed's folder. An episode with an address counts as uploaded: the feed published it.
void ReadFeedItem(const Feed& feed, const QString& feedPath, qsizetype index, PodcastRecord& record);

} // namespace podcast
