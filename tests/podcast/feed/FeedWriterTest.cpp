// The feed writer: the exact lines of a basic and an iTunes feed (with a fixed clock for an
// undated episode), checked as well by xmllint, feedparser and podcastparser.
#include "podcast/feed/FeedWriter.h"

#include "common/FeedText.h"
#include "podcast/feed/FeedReader.h"
#include "tests/podcast/FeedFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>

#include <string>

using namespace podcast;
using feedtest::crlf;

namespace {

// Turns a UTF-8 literal into a QString, so test texts outside ASCII can be written inline.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The exact text expected for the basic channel, with LF line ends that crlf turns into CR LF
// before comparing. Items appear newest first, and each guid repeats the link.
const char basicFeed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd">
<channel>
<ttl>60</ttl>
<title>Tom &amp; Jerry&apos;s &lt;Show&gt;</title>
<description>Weekly &quot;talk&quot;</description>
<link>http://example.org/feed.xml?a=1&amp;b=2</link>
<generator>Dvq RSS Feed Generation Engine</generator>
<item>
<title>Episode 3</title>
<description>Part 3</description>
<pubDate>Sun, 03 Sep 2006 11:00:00 GMT</pubDate>
<link>http://example.org/ep3.mp3</link>
<guid>http://example.org/ep3.mp3</guid>
<enclosure length="3000" url="http://example.org/ep3.mp3" type="audio/mpeg" />
</item>
<item>
<title>Episode 2</title>
<description>Part 2</description>
<pubDate>Sat, 02 Sep 2006 10:00:00 GMT</pubDate>
<link>http://example.org/ep2.mp3</link>
<guid>http://example.org/ep2.mp3</guid>
<enclosure length="2000" url="http://example.org/ep2.mp3" type="audio/mpeg" />
</item>
<item>
<title>Episode 1</title>
<description>Part 1</description>
<pubDate>Fri, 01 Sep 2006 09:00:00 GMT</pubDate>
<link>http://example.org/ep1.mp3</link>
<guid>http://example.org/ep1.mp3</guid>
<enclosure length="1000" url="http://example.org/ep1.mp3" type="audio/mpeg" />
</item>
</channel>
</rss>
)";

// The exact text expected for the iTunes channel. The undated item carries the fixed clock's date,
// a category without a sub-category still gets its closing line, and the text must match byte for
// byte, spacing included.
const char itunesFeed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd">
<channel>
<title>Café 🎙 שלום</title>
<description>A &lt; B &amp; C &gt; D</description>
<link>https://example.org/feed.xml</link>
<webMaster>web@example.org</webMaster>
<managingEditor>Ed &lt;ed@example.org&gt;</managingEditor>
<copyright>&#xA9; 2006 O&apos;Brien</copyright>
<language>en-us</language>
<generator>Dvq RSS Feed Generation Engine</generator>
<itunes:subtitle>Sub</itunes:subtitle>
<itunes:keywords>talk,music</itunes:keywords>
<itunes:author>Ann &amp; Bob</itunes:author>
<itunes:owner>
<itunes:name>Ann &amp; Bob</itunes:name>
<itunes:email>ann@example.org</itunes:email>
</itunes:owner>
<itunes:summary>مرحبا summary</itunes:summary>
<itunes:explicit>No</itunes:explicit>
<itunes:category text="Arts">
</itunes:category>
<itunes:category text="Technology">
<itunes:category text="Podcasting"/>
</itunes:category>
<itunes:category text="Kids &amp; Family">
</itunes:category>
<itunes:block>No</itunes:block>
<itunes:image  href="http://example.org/art.jpg?w=600&amp;h=600" />
<item>
<title>Undated</title>
<description></description>
<pubDate>Thu, 29 Feb 2024 23:59:58 GMT</pubDate>
<link>http://example.org/two.wav</link>
<guid>http://example.org/two.wav</guid>
<enclosure length="0" url="http://example.org/two.wav" type="audio/wave" />
<itunes:keywords>k</itunes:keywords>
</item>
<item>
<title>Q&amp;A &quot;live&quot;</title>
<description>&lt;b&gt;bold&lt;/b&gt; 😀</description>
<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>
<link>http://example.org/get?id=1&amp;fmt=mp3</link>
<guid>http://example.org/get?id=1&amp;fmt=mp3</guid>
<enclosure length="12345" url="http://example.org/get?id=1&amp;fmt=mp3" type="audio/mpeg" />
<itunes:author>Ann</itunes:author>
<itunes:subtitle>First</itunes:subtitle>
<itunes:duration>01:02:03</itunes:duration>
<itunes:summary>It&apos;s here</itunes:summary>
<itunes:explicit>Yes</itunes:explicit>
<itunes:block>No</itunes:block>
</item>
</channel>
</rss>
)";

// Fixes the feed clock, so the undated item in itunesFeed always gets the same date, and gives
// each test a folder.
class FeedWriterTest : public ::testing::Test {
protected:
    const common::FeedClockOverride clock{[] { return feedtest::utc(2024, 2, 29, 23, 59, 58); }};
    const QString folder = testsupport::testFolder();
};

} // namespace

TEST_F(FeedWriterTest, BasicFeedIsExactAndReadByFeedTools)
{
    const QString path = QDir(folder).filePath(QStringLiteral("basic.xml"));
    QString error;
    // The error text is printed if the write fails.
    ASSERT_TRUE(writeFeedFile(path, feedtest::basicChannel(), feedtest::basicItems(), &error)) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(path), crlf(basicFeed));
    EXPECT_EQ(feedtest::xmllintErrors(path), QString());

    // pythonReading returns the feedparser fields plus the podcastparser fields under pp_ keys,
    // all as JSON.
    const QJsonObject read = feedtest::pythonReading(path);
    // A bozo of 0 means feedparser found no fault in the XML.
    EXPECT_EQ(read[QStringLiteral("bozo")].toInt(), 0);
    EXPECT_EQ(read[QStringLiteral("title")].toString(), QStringLiteral("Tom & Jerry's <Show>"));
    const QJsonArray items = read[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject item = items[i].toObject();
        // Items come newest first: i = 0 is Episode 3. Its expected date is 1 Sep + 2 days at 8 +
        // 3 = 11:00, which matches basicFeed.
        const int n = 3 - i;
        EXPECT_EQ(item[QStringLiteral("title")].toString(), QStringLiteral("Episode %1").arg(n));
        EXPECT_EQ(item[QStringLiteral("length")].toInt(), 1000 * n);
        EXPECT_EQ(item[QStringLiteral("published")].toInteger(), feedtest::utc(2006, 9, n, 8 + n, 0, 0).toSecsSinceEpoch());
    }
}

TEST_F(FeedWriterTest, ItunesFeedWithHostileTextsIsExactAndReadByFeedTools)
{
    const QString path = QDir(folder).filePath(QStringLiteral("itunes.xml"));
    ASSERT_TRUE(writeFeedFile(path, feedtest::itunesChannel(), feedtest::itunesItems()));
    EXPECT_EQ(testsupport::readFile(path), crlf(itunesFeed));
    EXPECT_EQ(feedtest::xmllintErrors(path), QString());

    const QJsonObject read = feedtest::pythonReading(path);
    EXPECT_EQ(read[QStringLiteral("bozo")].toInt(), 0);
    EXPECT_EQ(read[QStringLiteral("title")].toString(), feedtest::itunesChannel().title);
    EXPECT_EQ(read[QStringLiteral("image")].toString(), QStringLiteral("http://example.org/art.jpg?w=600&h=600"));
    const QJsonArray categories = read[QStringLiteral("categories")].toArray();
    EXPECT_TRUE(categories.contains(QStringLiteral("Podcasting")));
    EXPECT_TRUE(categories.contains(QStringLiteral("Kids & Family")));
    const QJsonArray items = read[QStringLiteral("items")].toArray();
    ASSERT_EQ(items.size(), 2);
    // Index 1 is the second item in the file, the Q&A episode.
    const QJsonObject qa = items[1].toObject();
    EXPECT_EQ(qa[QStringLiteral("title")].toString(), QStringLiteral("Q&A \"live\""));
    EXPECT_EQ(qa[QStringLiteral("href")].toString(), QStringLiteral("http://example.org/get?id=1&fmt=mp3"));
    EXPECT_EQ(qa[QStringLiteral("length")].toInt(), 12345);
    EXPECT_EQ(qa[QStringLiteral("type")].toString(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(qa[QStringLiteral("published")].toInteger(), feedtest::utc(2006, 9, 5, 14, 3, 9).toSecsSinceEpoch());

    EXPECT_EQ(read[QStringLiteral("pp_title")].toString(), feedtest::itunesChannel().title);
    // The channel's itunes:explicit is "No", so podcastparser reports false.
    EXPECT_FALSE(read[QStringLiteral("pp_explicit")].toBool());
    const QJsonArray episodes = read[QStringLiteral("pp_episodes")].toArray();
    ASSERT_EQ(episodes.size(), 2);
    bool sawQa = false;
    // Episodes are found by title rather than by index, so the test does not depend on
    // podcastparser's order.
    for (const QJsonValue& value : episodes) {
        const QJsonObject episode = value.toObject();
        if (episode[QStringLiteral("title")].toString() != QStringLiteral("Q&A \"live\""))
            continue;
        sawQa = true;
        // 01:02:03 is 1·3600 + 2·60 + 3 = 3723 seconds.
        EXPECT_EQ(episode[QStringLiteral("total_time")].toInt(), 3723);
        EXPECT_TRUE(episode[QStringLiteral("explicit")].toBool());
        EXPECT_EQ(episode[QStringLiteral("file_size")].toInt(), 12345);
        EXPECT_EQ(episode[QStringLiteral("url")].toString(), QStringLiteral("http://example.org/get?id=1&fmt=mp3"));
    }
    EXPECT_TRUE(sawQa);
}

// Items inserted one by one above each other, as a feed grows an episode at a time, give the
// same text as the whole feed written at once.
TEST_F(FeedWriterTest, InsertingItemsOneByOneGivesTheWholeFeed)
{
    struct Case {
        const char* name;
        FeedChannel channel;
        QList<FeedItem> items;
    };
    const QList<Case> cases{{"basic without items", feedtest::basicChannel(), {}},
                            {"basic", feedtest::basicChannel(), feedtest::basicItems()},
                            {"iTunes", feedtest::itunesChannel(), feedtest::itunesItems()},
                            {"iTunes without items", feedtest::itunesChannel(), {}}};
    for (const Case& c : cases) {
        // Starts from the channel lines alone. Each item is inserted above the previous one, so
        // after going through the list oldest first, the newest is on top, as feedBytes writes it.
        QStringList lines = WriteFeedChannel(c.channel);
        for (const FeedItem& item : c.items)
            InsertFeedItem(lines, c.channel.podcastType, item);
        // Joining with CR LF and adding a final CR LF reproduces the file layout that feedBytes
        // produces; the cases include channels with no items.
        EXPECT_EQ(feedBytes(c.channel, c.items), (lines.join("\r\n") + "\r\n").toUtf8()) << c.name;
    }
}

// What XML cannot hold (controls, unpaired surrogates, U+FFFE and U+FFFF) is left out, so that
// the feed stays readable; tabs and line ends in attributes come back as they were.
TEST_F(FeedWriterTest, TextsXmlCannotHoldAreLeftOutAndAttributesKeepTheirLineEnds)
{
    using namespace std::string_literals;
    // Builds the QString straight from UTF-16 units, so lone surrogates survive; the s suffix
    // keeps the embedded \0 inside the std::u16string.
    const auto text = [](const std::u16string& units) { return QString::fromStdU16String(units); };
    struct Case {
        const char* name;
        QString written;
        QString inElement; // an XML reader turns CR LF and a lone CR into LF
        QString inAttribute;
    };
    // Unpaired surrogates: D800, a, DC00, b, the pair D83D DE00, then a stray DE00. Only a, b and
    // the pair are kept.
    const Case cases[] = {
        {"controls", text(u"a\x01" u"b\0c\x1F\x0B" u"d"s), "abcd", "abcd"},
        {"not characters", text(u"x\xFFFE" u"y\xFFFF"s), "xy", "xy"},
        {"unpaired surrogates", text(u"\xD800" u"a\xDC00" u"b\xD83D\xDE00\xDE00"s), text(u"ab\xD83D\xDE00"s),
         text(u"ab\xD83D\xDE00"s)},
        {"tab and line ends", text(u"a\tb\r\nc\rd\ne"s), text(u"a\tb\nc\nd\ne"s), text(u"a\tb\r\nc\rd\ne"s)},
        {"ordinary", u8("Caf\u00e9 & <b>"), u8("Caf\u00e9 & <b>"), u8("Caf\u00e9 & <b>")},
    };
    for (const Case& c : cases) {
        FeedChannel channel = feedtest::itunesChannel();
        channel.title = c.written;
        // Category and sub-category both hold the text, so both attribute values are checked.
        channel.categories = {{c.written, c.written}};
        FeedItem item = feedtest::itunesItems().first();
        item.title = c.written;
        item.author = c.written;
        // The link is written into the enclosure url attribute and comes back as enclosureUrl, the
        // attribute case.
        item.link = c.written;
        const QString path = QDir(folder).filePath(QStringLiteral("hostile.xml"));
        ASSERT_TRUE(writeFeedFile(path, channel, {item}));
        // Whatever goes in, xmllint must find the written file well formed.
        EXPECT_EQ(feedtest::xmllintErrors(path), QString()) << c.name;
        Feed read;
        ASSERT_EQ(readFeedFile(path, read), FeedReadResult::Ok) << c.name;
        EXPECT_EQ(read.channel.title, c.inElement) << c.name;
        ASSERT_EQ(read.channel.categories.size(), 1) << c.name;
        EXPECT_EQ(read.channel.categories[0].category, c.inAttribute) << c.name;
        EXPECT_EQ(read.channel.categories[0].subCategory, c.inAttribute) << c.name;
        ASSERT_EQ(read.items.size(), 1) << c.name;
        EXPECT_EQ(read.items[0].title, c.inElement) << c.name;
        EXPECT_EQ(read.items[0].author, c.inElement) << c.name;
        EXPECT_EQ(read.items[0].enclosureUrl, c.inAttribute) << c.name;
    }
}

// A value of nothing but such characters is written as an empty one would be: no empty category,
// no owner without a name, so that the feed reads back the same each time it is written again.
TEST_F(FeedWriterTest, ValuesOfNothingButUnwritableCharactersCountAsEmpty)
{
    FeedChannel channel = feedtest::itunesChannel();
    // Three categories: one with both parts unwritable, one with an unwritable category but a real
    // sub-category "Sub", and "Arts" with an unwritable sub-category.
    channel.categories = {{u8("\x01"), u8("\x02")}, {u8("\x01"), u8("Sub")}, {u8("Arts"), u8("\x03")}};
    channel.ownerName = u8("\x01");
    channel.imageLink = u8("\x1F");
    channel.subtitle = u8("\x02");
    const QStringList lines = WriteFeedChannel(channel);
    for (const QString& line : lines) {
        // None of these lines may be written: no owner block, no author, no image, no subtitle, no
        // empty category, and no orphaned "Sub".
        for (const char* absent : {"<itunes:owner>", "<itunes:author>", "<itunes:image", "<itunes:subtitle>",
                                   "<itunes:category text=\"\"", "<itunes:category text=\"Sub\""})
            EXPECT_FALSE(line.startsWith(QLatin1String(absent))) << line.toStdString();
    }
    Feed read;
    ASSERT_EQ(readFeedBytes((lines.join("\r\n") + "\r\n").toUtf8(), read), FeedReadResult::Ok);
    // A sub-category whose category is empty is not written: alone it would read back as a category.
    ASSERT_EQ(read.channel.categories.size(), 1);
    EXPECT_EQ(read.channel.categories[0].category, u8("Arts"));
    // The unwritable sub-category of Arts counts as empty, so Arts reads back alone.
    EXPECT_EQ(read.channel.categories[0].subCategory, QString());
    // With the owner name counted as empty, no owner block is written, so the email that was set
    // does not read back.
    EXPECT_EQ(read.channel.ownerEmail, QString());
}

TEST_F(FeedWriterTest, ConditionalChannelLines)
{
    struct Case {
        const char* name;
        int podcastType;
        bool ownerEmail;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"owner without e-mail", 1, false, {QStringLiteral("<itunes:subtitle>Sub</itunes:subtitle>")},
         {QStringLiteral("<itunes:author>"), QStringLiteral("<itunes:owner>"), QStringLiteral("<itunes:name>")}},
        {"series lines without iTunes tags", 2, true,
         {QStringLiteral("<webMaster>web@example.org</webMaster>"), QStringLiteral("<language>en-us</language>")},
         {QStringLiteral("<itunes:subtitle>Sub</itunes:subtitle>"), QStringLiteral("<itunes:owner>")}},
        {"basic", 0, true, {QStringLiteral("<generator>Dvq RSS Feed Generation Engine</generator>")},
         {QStringLiteral("<webMaster>web@example.org</webMaster>"), QStringLiteral("<copyright>"),
          QStringLiteral("<language>en-us</language>"), QStringLiteral("<ttl>")}},
    };
    for (const Case& c : cases) {
        FeedChannel channel = feedtest::itunesChannel();
        channel.podcastType = c.podcastType;
        if (!c.ownerEmail)
            channel.ownerEmail.clear();
        const QStringList lines = WriteFeedChannel(channel);
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << c.name << ": " << line.toStdString();
        for (const QString& line : c.absent) {
            // A prefix check, so a tag is absent whatever value it would hold.
            for (const QString& written : lines)
                EXPECT_FALSE(written.startsWith(line)) << c.name << ": " << written.toStdString();
        }
    }
}

TEST_F(FeedWriterTest, FailedWriteIsReportedAndLeavesNoFile)
{
    // A plain file stands where a folder would have to be, so the path beneath it cannot be
    // created.
    const QString blocker = QDir(folder).filePath(QStringLiteral("file"));
    testsupport::writeFile(blocker, "x");
    QString error;
    EXPECT_FALSE(writeFeedFile(blocker + QStringLiteral("/feed.xml"), feedtest::basicChannel(), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed write must not touch the file in its way.
    EXPECT_EQ(testsupport::readFile(blocker), QByteArray("x"));
}
