#include "podcast/feed/FeedProject.h"

#include "common/FeedText.h"
#include "podcast/feed/FeedReader.h"
#include "podcast/feed/FeedWriter.h"
#include "podcast/Log.h"
#include "podcast/project/ProjectFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QUrl>

namespace podcast {

namespace {

const QString numericForm = QStringLiteral("MM/dd/yyyy HH:mm:ss");

QString mimeType(AudioFileKind kind)
{
    switch (kind) {
    case AudioFileKind::Wav:
        return QStringLiteral("audio/wave");
    case AudioFileKind::Mp3:
        return QStringLiteral("audio/mpeg");
    case AudioFileKind::Wma:
        return QStringLiteral("audio/wma");
    case AudioFileKind::None:
        break;
    }
    return {};
}

// The code of a stored language: the text after the first ": " of a line of the language box
// ("English (United States): en-us" gives "en-us"); a text without one is the code itself, so that
// a code holding a colon ("en:us") is written as it stands, round after round.
QString languageCode(const QString& language)
{
    const qsizetype separator = language.indexOf(QLatin1String(": "));
    return (separator < 0 ? language : language.mid(separator + 2)).trimmed();
}

// The explicit value as podcast clients read it ("yes" or "clean"), from the "Yes" or "No" the
// project stores; any other text as it stands.
QString feedExplicitText(const QString& stored)
{
    const std::optional<bool> value = YesNoValue(stored);
    return value ? (*value ? QStringLiteral("yes") : QStringLiteral("clean")) : stored;
}

// A feed's explicit value as the project stores it: "Yes" or "No", any other text as it stands.
QString storedExplicitText(const QString& feedText)
{
    const std::optional<bool> value = YesNoValue(feedText);
    return value ? (*value ? QStringLiteral("Yes") : QStringLiteral("No")) : feedText.trimmed();
}

// The file name an episode's address ends in, without its query.
QString audioFileName(const QString& link)
{
    const QUrl url(link);
    if (url.isValid() && !url.fileName().isEmpty())
        return url.fileName();
    return link.mid(link.lastIndexOf(QLatin1Char('/')) + 1);
}

// A feed's date as the project stores it; one that cannot be read as it stands.
QString storedDate(const QString& feedDate)
{
    const QDateTime moment = common::ReadFeedDate(feedDate);
    return moment.isValid() ? moment.toString(numericForm) : feedDate.trimmed();
}

// 1 when writing the feed as a podcast with the iTunes tags gives other lines than writing it as a
// basic one: the feed holds series lines or iTunes values that the writer writes. Values the writer
// leaves out (an owner without an e-mail address, text XML cannot hold) do not count, so a feed
// imported and written again keeps its type, and with it its series lines, round after round.
quint8 podcastTypeToKeep(const PodcastRecord& channel, const QList<FeedItem>& items)
{
    PodcastRecord basic = channel;
    basic.PodcastType = 0;
    PodcastRecord itunes = channel;
    itunes.PodcastType = 1;
    // An undated item is written with the time of the writing, which may change between the two.
    QList<FeedItem> dated = items;
    for (FeedItem& item : dated)
        item.pubDate = QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
    return feedBytes(feedChannelOf(basic), dated) == feedBytes(feedChannelOf(itunes), dated) ? 0 : 1;
}

} // namespace

FeedChannel feedChannelOf(const PodcastRecord& r)
{
    FeedChannel c;
    c.podcastType = r.PodcastType == 255 ? 0 : r.PodcastType;
    c.ttl = r.SeriesTTL;
    c.title = r.FeedTitle;
    c.description = r.FeedDescription;
    c.link = r.FeedURL;
    c.webMaster = r.SeriesWebMaster;
    c.managingEditor = r.SeriesEditor;
    c.copyright = r.SeriesCopyright;
    c.language = languageCode(r.SeriesLanguage);
    c.subtitle = r.FeedSubtitle;
    c.keywords = r.FeedKeywords;
    c.ownerName = r.FeedOwner;
    c.ownerEmail = r.FeedOwnerEmail;
    c.summary = r.FeedSummary;
    c.explicitText = feedExplicitText(r.FeedExplicit);
    c.block = r.FeedBlock;
    const QStringList categories = r.Categories.value_or(QStringList());
    const QStringList subCategories = r.SubCategories.value_or(QStringList());
    for (qsizetype i = 0; i < categories.size(); ++i)
        c.categories << FeedCategory{categories[i], subCategories.value(i)};
    c.imageLink = r.FeedImageLink;
    return c;
}

FeedItem feedItemOf(const PodcastRecord& r)
{
    FeedItem item;
    item.title = r.ItemTitle;
    item.description = r.ItemDescription;
    item.pubDate = common::ReadFeedDate(r.ItemDateTime);
    item.link = r.ItemURL;
    item.guid = r.ItemGuid;
    item.enclosureLength = r.FileSize;
    item.enclosureType = mimeType(r.AudioKind);
    if (item.enclosureType.isEmpty())
        item.enclosureType = audioMimeTypeOfPath(QUrl(r.ItemURL).path());
    if (item.enclosureType.isEmpty())
        item.enclosureType = audioMimeTypeOfPath(r.AudioFilePath);
    item.author = r.ItemAuthor;
    item.subtitle = r.ItemSubtitle;
    item.keywords = r.ItemKeywords;
    item.duration = r.ItemDuration;
    item.summary = r.ItemSummary;
    item.explicitText = feedExplicitText(r.ItemExplicit);
    item.block = r.ItemBlock;
    return item;
}

FeedResult GenerateFeed(const QString& projectPath, const QString& feedPath)
{
    // The episodes go straight into the feed's items: a project of thousands of episodes is not
    // kept a second time as records.
    PodcastRecord record;
    QList<FeedItem> items;
    FeedResult unreadableDate;
    const int result = ReadPDIEpisodes(projectPath, record, [&](int number, const PodcastRecord& episode) {
        if (items.isEmpty())
            items.reserve(record.TotalItems);
        FeedItem item = feedItemOf(episode);
        if (!item.pubDate.isValid() && !episode.ItemDateTime.trimmed().isEmpty()) {
            qCWarning(lcPodcast) << "feed" << feedPath << "not written: the date" << episode.ItemDateTime
                                 << "of episode" << number << "cannot be read";
            unreadableDate = {kUnreadableDateMessage, {episode.ItemDateTime.trimmed(), number}};
            return false;
        }
        items << std::move(item);
        return true;
    });
    if (result != PdiOk)
        return {result, {}};
    if (!unreadableDate.ok())
        return unreadableDate;
    QString error;
    if (!writeFeedFile(feedPath, feedChannelOf(record), items, &error)) {
        qCWarning(lcPodcast) << "feed" << feedPath << "cannot be written:" << error;
        return {PdiCannotCreate, {}};
    }
    return {};
}

void ReadFeedChannel(const Feed& feed, const QString& feedPath, PodcastRecord& r)
{
    const FeedChannel& c = feed.channel;
    const QFileInfo info(feedPath);
    r.FeedName = info.fileName();
    r.HTMLFileName = info.completeBaseName() + QStringLiteral(".html");
    r.FeedFilePath = feedPath;
    // A feed names no FTP host; the project has none yet.
    r.HostType = FtpHostType::None;
    r.FeedTitle = c.title;
    r.FeedDescription = c.description;
    r.FeedURL = c.link;
    r.FeedDateTime = storedDate(c.pubDate);
    r.SeriesWebMaster = c.webMaster;
    r.SeriesEditor = c.managingEditor;
    r.SeriesCopyright = c.copyright;
    r.SeriesLanguage = c.language;
    r.SeriesTTL = c.ttl;
    r.FeedSubtitle = c.subtitle;
    r.FeedKeywords = c.keywords;
    r.FeedOwner = c.ownerName;
    r.FeedOwnerEmail = c.ownerEmail;
    r.FeedSummary = c.summary;
    r.FeedExplicit = storedExplicitText(c.explicitText);
    r.FeedBlock = c.block;
    r.FeedImageLink = c.imageLink;
    QStringList categories;
    QStringList subCategories;
    for (const FeedCategory& category : c.categories) {
        categories << category.category;
        subCategories << category.subCategory;
    }
    r.Categories = categories;
    r.SubCategories = subCategories;
    r.PodcastType = podcastTypeToKeep(r, feed.items);
    r.TotalItems = qint32(feed.items.size());
}

void ReadFeedItem(const Feed& feed, const QString& feedPath, qsizetype index, PodcastRecord& r)
{
    const FeedItem& item = feed.items.at(index);
    r.ItemDescription = item.description;
    r.ItemTitle = item.title;
    r.ItemDateTime = item.pubDate.isValid() ? item.pubDate.toUTC().toString(numericForm) : item.pubDateText;
    // The audio's address is the enclosure's: a podcast's <link> is often missing or names a web
    // page. Our own feeds write the same address in both.
    r.ItemURL = item.enclosureUrl.isEmpty() ? item.link : item.enclosureUrl;
    // A feed lists what is published: an episode with an address has its audio on the server.
    r.ItemUploaded = !r.ItemURL.isEmpty();
    const QString name = audioFileName(r.ItemURL);
    r.AudioFilePath = IsPlainFileName(name) ? QFileInfo(feedPath).absoluteDir().filePath(name) : QString();
    // The name podcast clients know the episode by: its guid, else its link, else its audio's
    // address, as they take it.
    r.ItemGuid = !item.guid.isEmpty() ? item.guid : !item.link.isEmpty() ? item.link : r.ItemURL;
    // The size the feed gives, kept for an episode whose audio is not on this computer.
    r.FileSize = item.enclosureLength;
    r.ItemAuthor = item.author;
    r.ItemSubtitle = item.subtitle;
    r.ItemKeywords = item.keywords;
    r.ItemSummary = item.summary;
    r.ItemDuration = item.duration;
    r.ItemExplicit = storedExplicitText(item.explicitText);
    r.ItemBlock = item.block;
}

int ImportFeedToPDI(const QString& feedPath, const QString& projectPath)
{
    Feed feed;
    switch (readFeedFile(feedPath, feed)) {
    case FeedReadResult::Ok:
        break;
    case FeedReadResult::CannotOpen:
        qCWarning(lcPodcast) << "feed" << feedPath << "cannot be read";
        return PdiCannotOpen;
    case FeedReadResult::NotAFeed:
        qCWarning(lcPodcast) << "file" << feedPath << "is not an RSS feed";
        return PdiCannotOpen;
    }
    PodcastRecord record;
    ReadFeedChannel(feed, feedPath, record);
    QList<PodcastRecord> episodes;
    episodes.reserve(feed.items.size());
    PodcastRecord episode = record;
    for (qsizetype index = feed.items.size() - 1; index >= 0; --index) {
        ReadFeedItem(feed, feedPath, index, episode);
        episodes << episode;
    }
    // A fresh file, so nothing of a project that was at projectPath before stays in it.
    return CreatePDIProject(projectPath, record, episodes);
}

} // namespace podcast
