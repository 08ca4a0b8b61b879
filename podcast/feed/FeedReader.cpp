/*
 * Reads an RSS feed file into a Feed. readFeedFile reads the file's bytes and readFeedBytes parses
 * them. When the bytes are valid UTF-8 they are parsed as XML with QXmlStreamReader, going from
 * readChannel into readItem and the smaller readers. A document that is not well-formed, or not
 * UTF-8, is scanned line by line for literal tags instead. Both paths take enclosures through
 * takeEnclosure, so they choose an item's audio the same way, and the caller's Feed is replaced
 * only when a parse succeeds. The line helpers GetElementText and GetItemElementText are also used
 * on their own.
 */
#include "podcast/feed/FeedReader.h"

#include "common/FeedText.h"
#include "platform/settings/TextDecoding.h"
#include "podcast/feed/FeedWriter.h"
#include "podcast/Log.h"
#include "podcast/project/PodcastRecord.h"
#include "podcast/project/RegularFile.h"

#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

namespace podcast {

namespace {

// Whether an enclosure (or Media RSS content) holds the item's audio: its type says so, or, when it
// gives none, its address ends in the name of an audio file (other podcast tools leave the type out
// of .opus and .ogg files) or its medium is audio.
bool isAudio(const QString& address, const QString& type, const QString& medium = {})
{
    // A given type decides alone: "video/mp4" is refused even when the address ends in ".mp3". Its
    // "audio/" prefix is matched in any case.
    if (!type.isEmpty())
        return type.startsWith(QLatin1String("audio/"), Qt::CaseInsensitive);
    return !audioMimeTypeOfPath(QUrl(address).path()).isEmpty()
        || medium.compare(QLatin1String("audio"), Qt::CaseInsensitive) == 0;
}

// The enclosure, when it is the item's first one of audio: a feed may enclose a picture as well.
void takeEnclosure(FeedItem& item, const QString& url, const QString& type, const QString& length,
                   const QString& medium = {})
{
    const QString address = url.trimmed();
    // Only the first audio enclosure is kept, because a later one finds enclosureUrl already set.
    // An enclosure with a blank address is passed over, so it does not block an audio enclosure
    // after it.
    if (!item.enclosureUrl.isEmpty() || address.isEmpty() || !isAudio(address, type.trimmed(), medium.trimmed()))
        return;
    item.enclosureUrl = address;
    item.enclosureType = type.trimmed();
    // toLongLong gives 0 for a missing or non-numeric length, and qMax turns a negative one such
    // as "-5" into 0.
    item.enclosureLength = qMax<qint64>(0, length.trimmed().toLongLong());
}

// RSS 2.0's own elements have no prefix (they belong to no namespace, or to the one a feed gives the
// whole document); those of other vocabularies are prefixed.
bool isRss(const QXmlStreamReader& xml)
{
    // RSS elements in a default namespace still match. Prefixed ones such as "atom:link" do not.
    return xml.prefix().isEmpty();
}

bool isMediaRss(const QXmlStreamReader& xml)
{
    // An element matches by the Media RSS namespace or by the literal prefix "media", even when
    // that prefix is bound to another namespace.
    return xml.namespaceUri() == QLatin1String("http://search.yahoo.com/mrss/") || xml.prefix() == QLatin1String("media");
}

// A Media RSS content element, as an enclosure would be taken.
void takeMediaContent(QXmlStreamReader& xml, FeedItem& media)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    takeEnclosure(media, attributes.value(QLatin1String("url")).toString(),
                  attributes.value(QLatin1String("type")).toString(),
                  attributes.value(QLatin1String("fileSize")).toString(),
                  attributes.value(QLatin1String("medium")).toString());
    // Skipping leaves the reader at the element's end, so the caller's readNextStartElement loop
    // goes on with the next sibling. The element's children are ignored.
    xml.skipCurrentElement();
}

bool isItunes(const QXmlStreamReader& xml)
{
    // The namespace is compared ignoring case, and the prefix "itunes" is accepted whatever it is
    // bound to.
    return xml.namespaceUri().compare(QLatin1String(itunesNamespace), Qt::CaseInsensitive) == 0
        || xml.prefix() == QLatin1String("itunes");
}

QString text(QXmlStreamReader& xml)
{
    // The text of nested child elements is joined in and their tags are dropped, so an element
    // holding markup gives its text rather than a reader error.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

void readCategory(QXmlStreamReader& xml, FeedChannel& channel)
{
    // The top category's name comes from its text attribute. When several nested iTunes categories
    // follow, the last one becomes the sub-category.
    FeedCategory category{xml.attributes().value(QLatin1String("text")).toString(), {}};
    while (xml.readNextStartElement()) {
        if (isItunes(xml) && xml.name() == QLatin1String("category"))
            category.subCategory = xml.attributes().value(QLatin1String("text")).toString();
        xml.skipCurrentElement();
    }
    // A category without a text attribute is still added, with an empty name.
    channel.categories << category;
}

void readOwner(QXmlStreamReader& xml, FeedChannel& channel)
{
    while (xml.readNextStartElement()) {
        if (isItunes(xml) && xml.name() == QLatin1String("name"))
            channel.ownerName = text(xml);
        else if (isItunes(xml) && xml.name() == QLatin1String("email"))
            channel.ownerEmail = text(xml);
        else
            xml.skipCurrentElement();
    }
}

FeedItem readItem(QXmlStreamReader& xml)
{
    FeedItem item;
    // The audio of Media RSS, used when the item encloses none.
    FeedItem media;
    // When an element repeats, the text fields take its last occurrence, while the enclosure keeps
    // the first audio one.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (isItunes(xml)) {
            QString* target = name == QLatin1String("author")     ? &item.author
                            : name == QLatin1String("subtitle")   ? &item.subtitle
                            : name == QLatin1String("keywords")   ? &item.keywords
                            : name == QLatin1String("duration")   ? &item.duration
                            : name == QLatin1String("summary")    ? &item.summary
                            : name == QLatin1String("explicit")   ? &item.explicitText
                            : name == QLatin1String("block")      ? &item.block
                                                                  : nullptr;
            if (target)
                *target = text(xml);
            else
                xml.skipCurrentElement();
        } else if (isMediaRss(xml)) {
            if (name == QLatin1String("content")) {
                takeMediaContent(xml, media);
            } else if (name == QLatin1String("group")) {
                while (xml.readNextStartElement()) {
                    if (isMediaRss(xml) && xml.name() == QLatin1String("content"))
                        takeMediaContent(xml, media);
                    else
                        xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        } else if (!isRss(xml)) {
            // Prefixed elements of other vocabularies never reach the RSS checks below, whatever
            // their local names.
            xml.skipCurrentElement();
        } else if (name == QLatin1String("title")) {
            item.title = text(xml);
        } else if (name == QLatin1String("description")) {
            item.description = text(xml);
        } else if (name == QLatin1String("pubDate")) {
            // The trimmed text is kept even when ReadFeedDate cannot read it, so an import can
            // store the date as the feed wrote it.
            item.pubDateText = text(xml).trimmed();
            item.pubDate = common::ReadFeedDate(item.pubDateText);
        } else if (name == QLatin1String("link")) {
            item.link = text(xml).trimmed();
        } else if (name == QLatin1String("guid")) {
            item.guid = text(xml).trimmed();
        } else if (name == QLatin1String("enclosure")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            takeEnclosure(item, attributes.value(QLatin1String("url")).toString(),
                          attributes.value(QLatin1String("type")).toString(),
                          attributes.value(QLatin1String("length")).toString());
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Media RSS audio fills in only when no enclosure held audio. Because takeEnclosure also keeps
    // the first one on media, this is the first audio content in document order, counting content
    // inside groups.
    if (item.enclosureUrl.isEmpty()) {
        item.enclosureUrl = media.enclosureUrl;
        item.enclosureType = media.enclosureType;
        item.enclosureLength = media.enclosureLength;
    }
    return item;
}

// The address of RSS's own channel picture.
void readImage(QXmlStreamReader& xml, QString& address)
{
    while (xml.readNextStartElement()) {
        if (isRss(xml) && xml.name() == QLatin1String("url"))
            address = text(xml).trimmed();
        else
            xml.skipCurrentElement();
    }
}

void readChannel(QXmlStreamReader& xml, Feed& feed)
{
    FeedChannel& channel = feed.channel;
    // The artwork is the iTunes picture; a feed that gives only RSS's own picture has it there.
    QString rssImage;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (isItunes(xml)) {
            QString* target = name == QLatin1String("subtitle") ? &channel.subtitle
                            : name == QLatin1String("keywords") ? &channel.keywords
                            : name == QLatin1String("summary")  ? &channel.summary
                            : name == QLatin1String("explicit") ? &channel.explicitText
                            : name == QLatin1String("block")    ? &channel.block
                                                                : nullptr;
            if (target) {
                *target = text(xml);
            } else if (name == QLatin1String("owner")) {
                readOwner(xml, channel);
            } else if (name == QLatin1String("category")) {
                readCategory(xml, channel);
            } else if (name == QLatin1String("image")) {
                // The iTunes artwork is read from its href attribute; the element's content is not
                // read.
                channel.imageLink = xml.attributes().value(QLatin1String("href")).toString().trimmed();
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement();
            }
            // An iTunes element never falls through to the RSS names below, so "itunes:summary"
            // can never be taken as an RSS element.
            continue;
        }
        // Elements of other vocabularies (an Atom link to the feed itself, Media RSS) are not the
        // channel's own, whatever their local names.
        if (!isRss(xml)) {
            xml.skipCurrentElement();
            continue;
        }
        QString* target = name == QLatin1String("title")          ? &channel.title
                        : name == QLatin1String("description")    ? &channel.description
                        : name == QLatin1String("link")           ? &channel.link
                        : name == QLatin1String("pubDate")        ? &channel.pubDate
                        : name == QLatin1String("webMaster")      ? &channel.webMaster
                        : name == QLatin1String("managingEditor") ? &channel.managingEditor
                        : name == QLatin1String("copyright")      ? &channel.copyright
                        : name == QLatin1String("language")       ? &channel.language
                                                                  : nullptr;
        if (target) {
            *target = text(xml);
        } else if (name == QLatin1String("ttl")) {
            // A TTL that is not a whole number of minutes is left out.
            bool ok = false;
            const int ttl = text(xml).trimmed().toInt(&ok);
            // Example: "30" gives 30, while "0", "-5" and "30.5" give 0, since toInt fails on
            // "30.5".
            channel.ttl = ok && ttl > 0 ? ttl : 0;
        } else if (name == QLatin1String("image")) {
            // RSS's picture is held apart and used below only when no iTunes image gave an
            // address.
            readImage(xml, rssImage);
        } else if (name == QLatin1String("item")) {
            // Items are read only where they sit inside the channel; items elsewhere are skipped
            // with the rest.
            feed.items << readItem(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    // An iTunes image with an empty href also falls back to RSS's picture.
    if (channel.imageLink.isEmpty())
        channel.imageLink = rssImage;
}

enum class XmlOutcome { Ok, NotAFeed, NotWellFormed };

XmlOutcome readXml(const QByteArray& bytes, Feed& feed)
{
    QXmlStreamReader xml(bytes);
    bool sawChannel = false;
    // Only the first start element is examined as the document's root.
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("rss"))
            return xml.hasError() ? XmlOutcome::NotWellFormed : XmlOutcome::NotAFeed;
        while (xml.readNextStartElement()) {
            // Only the first channel is read; any later one is skipped.
            if (xml.name() == QLatin1String("channel") && !sawChannel) {
                sawChannel = true;
                readChannel(xml, feed);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    // Reading on to the end lets an error after the channel, such as a tag left open or text after
    // the root, make the result NotWellFormed instead of Ok.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError())
        return XmlOutcome::NotWellFormed;
    // An rss root without a channel is not a feed.
    return sawChannel ? XmlOutcome::Ok : XmlOutcome::NotAFeed;
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString ignored = decoder.decode(bytes);
    // The decoded text is thrown away; only the decoder's error flag after the whole input
    // matters.
    return !decoder.hasError();
}

qsizetype firstLineWith(const QStringList& lines, qsizetype from, const QString& what)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines[i].contains(what))
            return i;
    }
    // -1 when no line from `from` on holds the text.
    return -1;
}

// Element text from line `first` on, with the search limited to lines before `end`.
QString elementText(const QStringList& lines, const QString& openingTag, qsizetype first, qsizetype end)
{
    // Only the start is limited to lines before `end`. The text itself may run on past `end` until
    // a '<' is found.
    qsizetype line = -1;
    for (qsizetype i = first; i < end; ++i) {
        if (lines[i].contains(openingTag)) {
            line = i;
            break;
        }
    }
    if (line < 0)
        return {};
    // Looking for '>' from the tag lets an opening tag given without its '>' match one with
    // attributes, as in "<guid isPermaLink=\"false\">x</guid>" giving "x".
    qsizetype pos = lines[line].indexOf(QLatin1Char('>'), lines[line].indexOf(openingTag));
    if (pos < 0)
        return {};
    ++pos;
    QString result;
    // Text running over several lines is joined with blanks: "<description>a" then
    // "b</description>" gives "a b".
    for (; line < lines.size(); ++line, pos = 0) {
        const qsizetype stop = lines[line].indexOf(QLatin1Char('<'), pos);
        if (stop >= 0)
            return result + lines[line].mid(pos, stop - pos);
        result += lines[line].mid(pos) + QLatin1Char(' ');
    }
    // With no '<' on any later line, the text runs to the last line.
    return result;
}

// The past-the-last line of the item whose "<item>" is on line first.
qsizetype itemEnd(const QStringList& lines, qsizetype first)
{
    // The item ends before the first line holding "</item>" or another "<item>", so an item left
    // open ends where the next one begins.
    qsizetype end = first + 1;
    while (end < lines.size() && !lines[end].contains(QLatin1String("</item>"))
           && !lines[end].contains(QLatin1String("<item>")))
        ++end;
    return end;
}

// The first and past-the-last line of the itemNumber-th item; first < 0 when there is none.
std::pair<qsizetype, qsizetype> itemLines(const QStringList& lines, int itemNumber)
{
    // itemNumber counts from 1; 0 or a negative number matches no item and gives {-1, -1}.
    int count = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QLatin1String("<item>")) && ++count == itemNumber)
            return {i, itemEnd(lines, i)};
    }
    return {-1, -1};
}

// The value of the attribute whose name (with the blank before it) is given: the text between the
// first and the second double quote after the "=" that follows the name.
QString quotedAttribute(const QString& line, const QString& name)
{
    // The leading blank in the name keeps " type" from matching inside another name such as
    // "mimetype". On `<enclosure url="a.mp3" length="12"/>`, " length" gives "12".
    const qsizetype at = line.indexOf(name);
    const qsizetype equals = at < 0 ? -1 : line.indexOf(QLatin1Char('='), at);
    const qsizetype open = equals < 0 ? -1 : line.indexOf(QLatin1Char('"'), equals);
    const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : line.mid(open + 1, close - open - 1);
}

} // namespace

QString GetElementText(const QStringList& lines, const QString& openingTag)
{
    // The whole document is searched, items included, so the first matching tag wins.
    return elementText(lines, openingTag, 0, lines.size());
}

QString GetItemElementText(const QStringList& lines, const QString& openingTag, int itemNumber)
{
    const auto [first, end] = itemLines(lines, itemNumber);
    // An item number past the last item gives an empty text.
    return first < 0 ? QString() : elementText(lines, openingTag, first, end);
}

void ReadFeedCategories(const QStringList& lines, QList<FeedCategory>& categories)
{
    // The channel's part ends at "</channel>" or the first "<item>", so item lines are not scanned
    // for categories.
    qsizetype end = 0;
    while (end < lines.size() && !lines[end].contains(QLatin1String("</channel>"))
           && !lines[end].contains(QLatin1String("<item>")))
        ++end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!lines[i].contains(QLatin1String("<itunes:category ")))
            continue;
        // `<itunes:category text="Arts &amp; Design">` gives the name "Arts & Design".
        FeedCategory category{common::XmlUnescape(quotedAttribute(lines[i], QStringLiteral(" text"))), {}};
        const qsizetype close = firstLineWith(lines, i + 1, QStringLiteral("</itunes:category>"));
        // A category left open takes no sub-category from the items below it.
        const qsizetype stop = close < 0 || close > end ? end : close;
        // Each nested category line before the closing tag sets the sub-category, so the last one
        // wins.
        for (qsizetype j = i + 1; j < stop; ++j) {
            if (lines[j].contains(QLatin1String("<itunes:category ")))
                category.subCategory = common::XmlUnescape(quotedAttribute(lines[j], QStringLiteral(" text")));
        }
        categories << category;
        // A category that is never closed within the channel's part ends the scan; any categories
        // after it are not read.
        if (close < 0 || close > end)
            return;
        // Scanning resumes after the closing line, so the nested categories just read are not
        // taken as top categories.
        i = close;
    }
}

FeedReadResult readFeedLines(const QStringList& lines, Feed& feed)
{
    // Only a line holding "<channel>" is needed; the rss root is not checked here.
    if (firstLineWith(lines, 0, QStringLiteral("<channel>")) < 0)
        return FeedReadResult::NotAFeed;
    const qsizetype firstItem = firstLineWith(lines, 0, QStringLiteral("<item>"));
    // Channel fields are looked for only before the first item, so an item's title is not taken
    // for the channel's.
    const qsizetype channelEnd = firstItem < 0 ? lines.size() : firstItem;
    const auto channelText = [&](const char* tag) {
        return common::XmlUnescape(elementText(lines, QLatin1String(tag), 0, channelEnd));
    };
    FeedChannel& c = feed.channel;
    c.title = channelText("<title>");
    c.description = channelText("<description>");
    c.link = channelText("<link>");
    c.pubDate = channelText("<pubDate>");
    c.webMaster = channelText("<webMaster>");
    c.managingEditor = channelText("<managingEditor>");
    c.copyright = channelText("<copyright>");
    c.language = channelText("<language>");
    bool ok = false;
    // The same TTL rule as the XML path: anything but a positive whole number gives 0.
    const int ttl = channelText("<ttl>").trimmed().toInt(&ok);
    c.ttl = ok && ttl > 0 ? ttl : 0;
    c.subtitle = channelText("<itunes:subtitle>");
    c.keywords = channelText("<itunes:keywords>");
    // The owner's name and e-mail are found anywhere before the first item, whether or not they
    // sit inside an owner element.
    c.ownerName = channelText("<itunes:name>");
    c.ownerEmail = channelText("<itunes:email>");
    c.summary = channelText("<itunes:summary>");
    c.explicitText = channelText("<itunes:explicit>");
    c.block = channelText("<itunes:block>");
    ReadFeedCategories(lines, c.categories);

    // Each item's lines are found once, in one pass: a long feed is read in time in proportion.
    for (qsizetype first = firstItem; first >= 0; first = firstLineWith(lines, first + 1, QStringLiteral("<item>"))) {
        const qsizetype end = itemEnd(lines, first);
        const auto itemText = [&](const char* tag) {
            return common::XmlUnescape(elementText(lines, QLatin1String(tag), first, end));
        };
        FeedItem item;
        item.title = itemText("<title>");
        item.description = itemText("<description>");
        item.pubDateText = itemText("<pubDate>").trimmed();
        item.pubDate = common::ReadFeedDate(item.pubDateText);
        item.link = itemText("<link>").trimmed();
        // The tag is given without its '>' so that a guid carrying attributes is found as well.
        item.guid = itemText("<guid").trimmed();
        // Every enclosure line in the item goes to takeEnclosure, which keeps the first audio one
        // as the XML path does.
        for (qsizetype line = first; line < end; ++line) {
            if (lines[line].contains(QLatin1String("<enclosure ")))
                takeEnclosure(item, common::XmlUnescape(quotedAttribute(lines[line], QStringLiteral(" url"))),
                              common::XmlUnescape(quotedAttribute(lines[line], QStringLiteral(" type"))),
                              quotedAttribute(lines[line], QStringLiteral(" length")));
        }
        item.author = itemText("<itunes:author>");
        item.subtitle = itemText("<itunes:subtitle>");
        item.keywords = itemText("<itunes:keywords>");
        item.duration = itemText("<itunes:duration>");
        item.summary = itemText("<itunes:summary>");
        item.explicitText = itemText("<itunes:explicit>");
        item.block = itemText("<itunes:block>");
        feed.items << item;
    }
    return FeedReadResult::Ok;
}

FeedReadResult readFeedBytes(const QByteArray& bytes, Feed& feed)
{
    if (isValidUtf8(bytes)) {
        Feed parsed;
        switch (readXml(bytes, parsed)) {
        case XmlOutcome::Ok:
            // Parsing goes into a local Feed, so the caller's feed is left unchanged when reading
            // fails.
            feed = parsed;
            return FeedReadResult::Ok;
        case XmlOutcome::NotAFeed:
            // A well-formed document that is not a feed is final; the line reader is not tried on
            // it.
            return FeedReadResult::NotAFeed;
        case XmlOutcome::NotWellFormed:
            break;
        }
    }
    // Lines are split at '\n' and a trailing '\r' is dropped below, so files with Windows line
    // ends give the same lines.
    QStringList lines = platform::decodeUtf8OrWindows1252(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    Feed parsed;
    const FeedReadResult result = readFeedLines(lines, parsed);
    if (result == FeedReadResult::Ok)
        feed = parsed;
    return result;
}

FeedReadResult readFeedFile(const QString& feedPath, Feed& feed)
{
    QByteArray bytes;
    QString why;
    // Any outcome other than Ok gives CannotOpen, with the reason in the log.
    if (readRegularFile(feedPath, maxFeedFileSize, bytes, &why) != RegularFileRead::Ok) {
        qCWarning(lcPodcast) << "feed" << feedPath << "cannot be read:" << why;
        return FeedReadResult::CannotOpen;
    }
    return readFeedBytes(bytes, feed);
}

FeedReadResult GetFeedItemTitles(const QString& feedPath, QStringList& titles)
{
    Feed feed;
    const FeedReadResult result = readFeedFile(feedPath, feed);
    // Titles are appended after whatever the list already holds. When the read fails the local
    // feed has no items, so nothing is added.
    for (const FeedItem& item : feed.items)
        titles << item.title;
    return result;
}

} // namespace podcast
