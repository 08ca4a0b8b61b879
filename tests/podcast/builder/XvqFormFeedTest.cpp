// Feeds published with other tools, and a project of ours, opened in the builder on its real pages,
// walked page by page with Next, edited and saved: the project keeps every value it had, and the feed
// written from it reads in feedparser and podcastparser as the one published before does. Their
// episodes' audio is on the server only.
#include "tests/podcast/XvqFormSupport.h"

#include "podcast/feed/FeedProject.h"
#include "podcast/project/ProjectFile.h"
#include "tests/podcast/FeedFixtures.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <ostream>

using namespace podcast;
using namespace xvqtest;

// A value of the checkers' reading as it reads in JSON.
inline void PrintTo(const QJsonValue& value, std::ostream* out)
{
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

// The head declares the itunes and media prefixes, so each case's prefixed elements parse. Every
// fixture feed is kHead, the case's channel, its items, then kTail.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
                         "xmlns:media=\"http://search.yahoo.com/mrss/\">\n<channel>\n";
const QByteArray kTail = "</channel>\n</rss>\n";
// The keyword the edit adds.
const QString kKeyword = QStringLiteral("extra");

struct FeedCase {
    const char* name;
    QByteArray channel; // the channel's elements before its items
    QByteArray items;
    // This is compared with the PodcastType of the opened project. It also decides below whether
    // the keyword edit and the episodes' iTunes defaults are expected.
    int podcastType; // the type the feed opens as
    // Instead of a feed, a project of ours whose episodes were uploaded from another computer; the
    // feed it published is the one to compare with.
    bool ownProject = false;
};

// The own-project case has an empty channel and items: its feed is produced by GenerateFeed from
// writeOwnProject's file instead.
const FeedCase kFeeds[] = {
    {"enclosures only",
     "<title>Plain Talk</title>\n<description>Two episodes</description>\n<link>https://plain.example/</link>\n",
     "<item>\n<title>Second</title>\n<description>Part two</description>\n"
     "<pubDate>Wed, 06 Sep 2006 09:30:00 GMT</pubDate>\n<guid isPermaLink=\"false\">plain-2</guid>\n"
     "<enclosure url=\"https://cdn.plain.example/two.mp3\" length=\"504811\" type=\"audio/mpeg\"/>\n</item>\n"
     "<item>\n<title>First</title>\n<description>Part one</description>\n"
     "<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>\n<guid isPermaLink=\"false\">plain-1</guid>\n"
     "<enclosure url=\"https://cdn.plain.example/one.mp3\" length=\"261093\" type=\"audio/mpeg\"/>\n</item>\n",
     0},
    {"a link to a page beside each enclosure, series lines, a language code",
     "<title>Linked</title>\n<description>With pages</description>\n<link>https://linked.example/show/</link>\n"
     "<language>fr-ca</language>\n<copyright>2006 Linked</copyright>\n<webMaster>web@linked.example</webMaster>\n",
     "<item>\n<title>Two</title>\n<description>Second</description>\n<link>https://linked.example/show/2</link>\n"
     "<pubDate>Wed, 06 Sep 2006 09:30:00 +0200</pubDate>\n"
     "<enclosure url=\"https://linked.example/media/2.mp3\" length=\"2000\" type=\"audio/mpeg\"/>\n</item>\n"
     "<item>\n<title>One</title>\n<description>First</description>\n<link>https://linked.example/show/1</link>\n"
     "<pubDate>Tue, 05 Sep 2006 14:03:09 +0200</pubDate>\n"
     "<enclosure url=\"https://linked.example/media/1.mp3\" length=\"1000\" type=\"audio/mpeg\"/>\n</item>\n",
     1},
    {"every iTunes value, explicit, a language line's code",
     "<title>Kitchen Talk</title>\n<description>Cooks talk</description>\n<link>https://kitchen.example/</link>\n"
     "<language>en-us</language>\n<itunes:subtitle>Cooking, plainly</itunes:subtitle>\n"
     "<itunes:keywords>food, pans</itunes:keywords>\n<itunes:author>Anna Cook</itunes:author>\n"
     "<itunes:owner>\n<itunes:name>Anna Cook</itunes:name>\n<itunes:email>anna@kitchen.example</itunes:email>\n"
     "</itunes:owner>\n<itunes:summary>A weekly half hour</itunes:summary>\n<itunes:explicit>yes</itunes:explicit>\n"
     "<itunes:category text=\"Arts\">\n<itunes:category text=\"Food\"/>\n</itunes:category>\n"
     "<itunes:category text=\"Comedy\"/>\n<itunes:block>No</itunes:block>\n"
     "<itunes:image href=\"https://kitchen.example/art.jpg\"/>\n",
     "<item>\n<title>Knives</title>\n<description>Sharp</description>\n"
     "<pubDate>Wed, 06 Sep 2006 09:30:00 GMT</pubDate>\n"
     "<enclosure url=\"https://kitchen.example/knives.mp3\" length=\"4000\" type=\"audio/mpeg\"/>\n"
     "<itunes:author>Ben</itunes:author>\n<itunes:subtitle>On knives</itunes:subtitle>\n"
     "<itunes:duration>00:41:07</itunes:duration>\n<itunes:summary>Which knife</itunes:summary>\n"
     "<itunes:explicit>clean</itunes:explicit>\n</item>\n"
     "<item>\n<title>Pots</title>\n<description>Heavy</description>\n"
     "<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>\n"
     "<enclosure url=\"https://kitchen.example/pots.mp3\" length=\"3000\" type=\"audio/mpeg\"/>\n"
     "<itunes:author>Anna</itunes:author>\n<itunes:keywords>pots</itunes:keywords>\n"
     "<itunes:duration>01:02:03</itunes:duration>\n<itunes:explicit>yes</itunes:explicit>\n</item>\n",
     1},
    {"another tool's forms: true and false, an untyped Opus file, Media RSS, no title, a code with a colon",
     "<title>Elsewhere</title>\n<description>Made elsewhere</description>\n<link>https://else.example/</link>\n"
     "<language>en:us</language>\n<itunes:explicit>true</itunes:explicit>\n",
     "<item>\n<title>Grouped</title>\n<description>Media RSS</description>\n"
     "<pubDate>Thu, 07 Sep 2006 09:30:00 GMT</pubDate>\n<media:group>\n"
     "<media:content url=\"https://else.example/grouped.ogg\" fileSize=\"84\" type=\"audio/ogg\"/>\n</media:group>\n"
     "<itunes:explicit>false</itunes:explicit>\n</item>\n"
     "<item>\n<description>No title</description>\n<pubDate>Wed, 06 Sep 2006 09:30:00 GMT</pubDate>\n"
     "<enclosure url=\"https://else.example/untitled.mp3\" length=\"82\" type=\"audio/mpeg\"/>\n</item>\n"
     "<item>\n<title>Opus</title>\n<description>Untyped</description>\n"
     "<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>\n"
     "<enclosure url=\"https://else.example/first.opus\" length=\"77\"/>\n"
     "<itunes:explicit>true</itunes:explicit>\n</item>\n",
     1},
    {"our own project holding a language line and \"Yes\" for explicit", {}, {}, 1, true},
};

// A project of ours with the iTunes values, stored as the check boxes and the language box give
// them, whose two episodes were uploaded and whose audio is not on this computer.
void writeOwnProject(const QString& path, const QString& folder)
{
    // The settings record is copied into each episode, so episodes carry the feed's values too.
    // Their audio paths name own1.mp3 and own2.mp3 in the folder, which are never written. For n =
    // 2 the episode gets size 2000, duration "00:12:00", date "09/02/2006 14:03:09" and explicit
    // "No"; episode 1 gets "Yes".
    PodcastRecord settings;
    settings.PodcastType = 1;
    settings.FeedName = QStringLiteral("published.xml");
    settings.HTMLFileName = QStringLiteral("published.html");
    settings.FeedFilePath = folder + QStringLiteral("/published.xml");
    settings.HostType = FtpHostType::None;
    settings.FeedTitle = QStringLiteral("Own Show");
    settings.FeedDescription = QStringLiteral("Made here");
    settings.FeedURL = QStringLiteral("https://own.example/published.xml");
    // The language is kept in the language box's "name: code" form, the same form the default
    // filled in at the save uses.
    settings.SeriesLanguage = QStringLiteral("English (United Kingdom): en-gb");
    settings.FeedKeywords = QStringLiteral("own, show");
    settings.FeedOwner = QStringLiteral("Own");
    settings.FeedOwnerEmail = QStringLiteral("own@own.example");
    settings.FeedExplicit = QStringLiteral("Yes");
    settings.FeedBlock = QStringLiteral("No");
    settings.Categories = QStringList{QStringLiteral("Technology")};
    settings.SubCategories = QStringList{QStringLiteral("Podcasting")};
    settings.FeedImageLink = QStringLiteral("https://own.example/art.jpg");
    QList<PodcastRecord> episodes;
    for (int n = 1; n <= 2; ++n) {
        PodcastRecord episode = settings;
        episode.AudioFilePath = folder + QStringLiteral("/own%1.mp3").arg(n);
        episode.ItemURL = QStringLiteral("https://own.example/own%1.mp3").arg(n);
        episode.ItemTitle = QStringLiteral("Own %1").arg(n);
        episode.ItemDescription = QStringLiteral("Episode %1").arg(n);
        episode.ItemDateTime = QStringLiteral("09/0%1/2006 14:03:09").arg(n);
        episode.ItemUploaded = true;
        episode.FileSize = 1000 * n;
        episode.ItemDuration = QStringLiteral("00:1%1:00").arg(n);
        episode.ItemExplicit = n == 1 ? QStringLiteral("Yes") : QStringLiteral("No");
        episode.ItemBlock = QStringLiteral("No");
        episodes << episode;
    }
    // An ASSERT here ends only this helper; the test's own check of GenerateFeed then catches a
    // project that was not written.
    ASSERT_EQ(CreatePDIProject(path, settings, episodes), PdiOk);
}

// The Next button of each page the walk passes.
const std::map<XvqPage, const char*> kNextButtons = {
    {XvqPage::PodcastType, "TypeNextButton"},      {XvqPage::AudioFile, "AudioNextButton"},
    {XvqPage::HostSelection, "HostNextButton"},    {XvqPage::FeedInfo, "FeedNextButton"},
    {XvqPage::FeediTunesInfo, "iTunesFeedNextButton"}, {XvqPage::PodcastItemInfo, "ItemNextButton"},
    {XvqPage::ItemiTunesInfo, "iTunesItemNextButton"}, {XvqPage::FTPInfo, "FTPNextButton"},
};

// A missing key or a value that is not an array gives an empty array, so a count compared with it
// fails instead of crashing.
QJsonArray array(const QJsonObject& reading, const char* key)
{
    return reading.value(QLatin1String(key)).toArray();
}

// A missing key gives an empty string, which the item checks below treat as no value to compare.
QString text(const QJsonValue& object, const char* key)
{
    return object.toObject().value(QLatin1String(key)).toString();
}

class XvqFormFeedTest : public XvqFormTest {
protected:
    // end(false) puts the cursor after the text without selecting it, so the keys are appended to
    // what the page shows. typeInto, by contrast, replaces it.
    void type(QWidget& window, const char* name, const QString& text)
    {
        auto* field = named<QLineEdit>(window, QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, text);
    }
};

TEST_F(XvqFormFeedTest, OpenedFeedsKeepEveryFieldThroughAnEditAndASave)
{
    for (const FeedCase& c : kFeeds) {
        SCOPED_TRACE(c.name);
        // The same file names are used for every case; the project and feed are removed at the end
        // of each, and written.xml is overwritten.
        const QString feedPath = path(QStringLiteral("published.xml"));
        QString opening = feedPath;
        if (c.ownProject) {
            opening = path(QStringLiteral("published.pdi"));
            writeOwnProject(opening, folder);
            ASSERT_EQ(GenerateFeed(opening, feedPath).message, PdiOk);
        } else {
            testsupport::writeFile(feedPath, kHead + c.channel + c.items + kTail);
        }
        // The reading holds feedparser's values and, under keys starting with "pp_",
        // podcastparser's. A non-zero bozo would mean feedparser found the fixture malformed.
        const QJsonObject original = feedtest::pythonReading(feedPath);
        ASSERT_EQ(original.value(QStringLiteral("bozo")).toInt(), 0) << "the fixture is a well-formed feed";

        // createXvqPage builds the real pages, not the fakes makeWindow uses by default.
        auto window = makeWindow(createXvqPage);
        window->prepareForExistingPodcast(opening);
        window->show();
        const QString project = window->projectPath();
        // Opening a feed makes a project named published.pdi beside it; the own project is already
        // that file.
        ASSERT_EQ(project, path(QStringLiteral("published.pdi")));
        PodcastRecord opened;
        QList<PodcastRecord> openedEpisodes;
        ASSERT_EQ(ReadPDIProject(project, opened, openedEpisodes), PdiOk);
        EXPECT_EQ(opened.PodcastType, c.podcastType);
        ASSERT_EQ(openedEpisodes.size(), array(original, "items").size()) << "every item is an episode";

        // Next from page to page to the upload page, as a user goes: the title and, where the feed
        // has its iTunes page, the keywords get one word more.
        for (int step = 0; shownPage(*window) != XvqPage::Upload; ++step) {
            // The loop gives up after 10 steps, which is more than the 8 pages with a Next. A page
            // missing from kNextButtons makes at() throw, which gtest reports as a failure.
            ASSERT_LT(step, 10) << "the walk did not reach the upload page";
            const XvqPage page = shownPage(*window);
            SCOPED_TRACE(xvqPageName(page).toStdString());
            // What the pages show of the feed and the current episode, as they stand.
            const PodcastRecord& current = openedEpisodes.first();
            if (page == XvqPage::FeedInfo)
                EXPECT_EQ(named<QLineEdit>(*window, QStringLiteral("FeedURLEdit"))->text(), opened.FeedURL);
            if (page == XvqPage::FeediTunesInfo)
                EXPECT_EQ(named<QCheckBox>(*window, QStringLiteral("ExplicitCheckBox"))->isChecked(),
                          opened.FeedExplicit == QStringLiteral("Yes"));
            if (page == XvqPage::PodcastItemInfo)
                EXPECT_EQ(named<QLineEdit>(*window, QStringLiteral("ItemURLEdit"))->text(), current.ItemURL);
            if (page == XvqPage::ItemiTunesInfo) {
                EXPECT_EQ(named<QLineEdit>(*window, QStringLiteral("DurationEdit"))->text(), current.ItemDuration);
                EXPECT_EQ(named<QCheckBox>(*window, QStringLiteral("ItemExplicitCheckBox"))->isChecked(),
                          current.ItemExplicit == QStringLiteral("Yes"));
            }
            if (page == XvqPage::FeedInfo)
                type(*window, "FeedTitleEdit", QStringLiteral(" (edited)"));
            // Empty keywords get just the word; others get it after a comma, so "food, pans"
            // becomes "food, pans, extra".
            if (page == XvqPage::FeediTunesInfo)
                type(*window, "SeriesSearchEdit", opened.FeedKeywords.isEmpty() ? kKeyword : QStringLiteral(", ") + kKeyword);
            click(*window, QString::fromLatin1(kNextButtons.at(page)));
            EXPECT_TRUE(interaction.allConsumed()) << "a page asked or warned";
        }
        // The typed edits must have marked the window changed, and a successful save must clear
        // the mark.
        ASSERT_TRUE(window->changed());
        click(*window, QStringLiteral("SaveButton"));
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_FALSE(window->changed()) << "the save did not happen";

        PodcastRecord saved;
        QList<PodcastRecord> savedEpisodes;
        ASSERT_EQ(ReadPDIProject(project, saved, savedEpisodes), PdiOk);
        // Besides the edit, the save adds what the pages give every project: the page it stood on, the
        // current episode's file name, the page's path beside the feed, and the check boxes' and the
        // language box's values where the feed gave none.
        PodcastRecord expected = opened;
        expected.FeedTitle += QStringLiteral(" (edited)");
        if (c.podcastType == 1)
            expected.FeedKeywords += (opened.FeedKeywords.isEmpty() ? QString() : QStringLiteral(", ")) + kKeyword;
        expected.LastActivePage = quint8(XvqPage::Upload);
        expected.AudioFileName = QFileInfo(openedEpisodes.first().AudioFilePath).fileName();
        expected.HTMLFilePath = path(QStringLiteral("published.html"));
        const auto orDefault = [](QString& value, const char* fallback) {
            if (value.isEmpty())
                value = QString::fromLatin1(fallback);
        };
        // Empty values take the form the check boxes and language box would save. The "enclosures
        // only" feed, which has no explicit mark, expects "No" and the United States English line.
        orDefault(expected.FeedExplicit, "No");
        orDefault(expected.FeedBlock, "No");
        orDefault(expected.SeriesLanguage, "English (United States): en-us");
        PodcastRecord& current = openedEpisodes.first();
        // Only the first episode gets these defaults, since it is the only one the item pages
        // showed.
        orDefault(current.ItemExplicit, "No");
        orDefault(current.ItemBlock, "No");
        // An episode's iTunes texts it lacks are the feed's.
        if (c.podcastType == 1) {
            // The feed's keywords were already extended above, so an episode without keywords
            // expects the list that includes the added word.
            for (auto [item, feed] : {std::pair{&current.ItemSubtitle, &expected.FeedSubtitle},
                                      std::pair{&current.ItemKeywords, &expected.FeedKeywords},
                                      std::pair{&current.ItemSummary, &expected.FeedSummary}}) {
                if (item->isEmpty())
                    *item = *feed;
            }
        }
        // Each episode's file size is compared separately after expectSameEpisode.
        projectfixtures::expectSameSettings(saved, expected);
        ASSERT_EQ(savedEpisodes.size(), openedEpisodes.size());
        for (qsizetype n = 0; n < savedEpisodes.size(); ++n) {
            SCOPED_TRACE(QStringLiteral("episode %1").arg(n + 1).toStdString());
            projectfixtures::expectSameEpisode(savedEpisodes[n], openedEpisodes[n]);
            EXPECT_EQ(savedEpisodes[n].FileSize, openedEpisodes[n].FileSize);
        }

        // The feed the upload writes, read as podcast clients read it.
        const QString written = path(QStringLiteral("written.xml"));
        // A second feed is written from the saved project; the fixture feed is kept for the
        // comparison.
        ASSERT_EQ(GenerateFeed(project, written).message, PdiOk);
        const QJsonObject read = feedtest::pythonReading(written);
        EXPECT_EQ(read.value(QStringLiteral("bozo")).toInt(), 0);
        EXPECT_EQ(read.value(QStringLiteral("title")).toString(),
                  original.value(QStringLiteral("title")).toString() + QStringLiteral(" (edited)"));
        // The link, language and image must read exactly as the published feed's did, edit or no
        // edit.
        for (const char* key : {"link", "language", "image"})
            EXPECT_EQ(read.value(QLatin1String(key)), original.value(QLatin1String(key))) << key;
        // feedparser lists the keywords among the categories.
        QJsonArray categories;
        for (const QJsonValue& category : read.value(QStringLiteral("categories")).toArray()) {
            // For type 1 the added keyword shows up among feedparser's categories, so it is
            // dropped before comparing. Type 0 had no keyword edit, so every category is kept.
            if (c.podcastType == 0 || category.toString() != kKeyword)
                categories.append(category);
        }
        EXPECT_EQ(categories, original.value(QStringLiteral("categories")).toArray());
        // The feed-level explicit reading by podcastparser must not change through the open, edit
        // and save.
        EXPECT_EQ(read.value(QStringLiteral("pp_explicit")), original.value(QStringLiteral("pp_explicit")));
        // feedparser reads every explicit mark as podcastparser does: an explicit feed or episode is
        // never read as one without a mark.
        const auto expectReadAlike = [](const QJsonValue& feedparser, const QJsonValue& podcastparser) {
            // A null from feedparser means it found no mark, and podcastparser must then read the
            // feed or episode as not explicit.
            if (feedparser.isNull())
                EXPECT_FALSE(podcastparser.toBool()) << "feedparser read no explicit mark";
            else
                EXPECT_EQ(feedparser, podcastparser);
        };
        expectReadAlike(read.value(QStringLiteral("explicit")), read.value(QStringLiteral("pp_explicit")));
        const QJsonArray items = array(read, "items");
        const QJsonArray before = array(original, "items");
        ASSERT_EQ(items.size(), before.size());
        // Items are compared by position, so the written feed must keep the published order.
        for (qsizetype i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("item %1").arg(i).toStdString());
            for (const char* key : {"title", "summary", "published", "duration"})
                EXPECT_EQ(items[i].toObject().value(QLatin1String(key)), before[i].toObject().value(QLatin1String(key)))
                    << key;
            // feedparser sees no enclosure in Media RSS content; ours is an enclosure (podcastparser's
            // reading of both is checked below).
            if (!text(before[i], "href").isEmpty()) {
                EXPECT_EQ(text(items[i], "href"), text(before[i], "href"));
                EXPECT_EQ(items[i].toObject().value(QStringLiteral("length")), before[i].toObject().value(QStringLiteral("length")));
            }
            if (!text(before[i], "type").isEmpty())
                EXPECT_EQ(text(items[i], "type"), text(before[i], "type"));
            if (!text(before[i], "guid").isEmpty())
                EXPECT_EQ(text(items[i], "guid"), text(before[i], "guid"));
        }
        const QJsonArray episodes = array(read, "pp_episodes");
        const QJsonArray beforeEpisodes = array(original, "pp_episodes");
        // podcastparser also reads Media RSS content, so every episode, grouped ones included,
        // must appear in both readings.
        ASSERT_EQ(episodes.size(), beforeEpisodes.size()) << "podcastparser finds every episode";
        for (qsizetype i = 0; i < episodes.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("episode %1").arg(i).toStdString());
            for (const char* key : {"url", "file_size", "published", "total_time", "explicit", "guid"})
                EXPECT_EQ(episodes[i].toObject().value(QLatin1String(key)),
                          beforeEpisodes[i].toObject().value(QLatin1String(key)))
                    << key;
            expectReadAlike(items[i].toObject().value(QStringLiteral("explicit")),
                            episodes[i].toObject().value(QStringLiteral("explicit")));
        }
        // Removing the project and feed makes the next case open a fresh feed instead of finding a
        // project already there.
        window->close();
        QFile::remove(project);
        QFile::remove(feedPath);
    }
}

} // namespace
