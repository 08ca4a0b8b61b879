// A project's feed: generated from the project file, imported into a new project, generated again
// byte for byte; feeds that cannot be imported.
#include "podcast/feed/FeedProject.h"

#include "common/FeedText.h"
#include "podcast/feed/FeedReader.h"
#include "podcast/project/ProjectFile.h"
#include "tests/podcast/FeedFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <ctime>
#include <iterator>

using namespace podcast;

namespace {

class FeedProjectTest : public ::testing::Test {
protected:
    // Joins a bare file name onto the per-test folder, so every file a test writes or reads stays
    // inside that folder.
    QString path(const char* name) const { return QDir(folder).filePath(QLatin1String(name)); }

    // A project of three episodes whose audio files lie in the test folder.
    QString makeProject(quint8 podcastType)
    {
        // One record is reused for all three episodes: the series fields are set once, and each
        // pass of the loop overwrites only the episode fields before that episode is stored.
        PodcastRecord r;
        r.PodcastType = podcastType;
        // The title mixes XML markup characters, right-to-left text and a character outside the
        // Basic Multilingual Plane (a surrogate pair in QString), so the byte-for-byte round trip
        // depends on escaping and encoding being exact.
        r.FeedTitle = QStringLiteral("R&D <weekly> \u05E9\u05DC\u05D5\u05DD \U0001F399");
        r.FeedDescription = QStringLiteral("It's \"ours\"");
        // The query's '&' has to be escaped when written and unescaped when imported, or the
        // regenerated feed would differ.
        r.FeedURL = QStringLiteral("http://example.org/show.xml?a=1&b=2");
        r.SeriesTTL = 45;
        r.SeriesWebMaster = QStringLiteral("web@example.org");
        r.SeriesCopyright = QStringLiteral("\u00A9 2006");
        // The stored language is a descriptive line ending in its code; the type 1 feed is
        // expected to carry only the code, "en-us".
        r.SeriesLanguage = QStringLiteral("English (United States): en-us");
        r.FeedSubtitle = QStringLiteral("Sub & more");
        r.FeedOwner = QStringLiteral("Ann");
        r.FeedOwnerEmail = QStringLiteral("ann@example.org");
        r.FeedExplicit = QStringLiteral("No");
        r.Categories = QStringList{QStringLiteral("Arts"), QStringLiteral("Technology")};
        // Sub-categories run parallel to Categories by index: "Arts" has an empty sub-category,
        // and "Technology" has "Podcasting".
        r.SubCategories = QStringList{QString(), QStringLiteral("Podcasting")};
        r.FeedImageLink = QStringLiteral("http://example.org/art.jpg?w=1&h=2");
        // Each extension maps to a different enclosure type; the test below expects "audio/wave"
        // for the .wav episode and "audio/wma" for the .wma one.
        const char* names[] = {"ep1.mp3", "ep2.wav", "ep3.wma"};
        const QString project = path("show.pdi");
        for (int n = 1; n <= 3; ++n) {
            const QString audio = path(names[n - 1]);
            // Episode n's audio is 100 * n bytes, so the sizes are 100, 200 and 300; the feed's
            // enclosure length for episode 2 is checked as 200.
            testsupport::writeFile(audio, QByteArray(100 * n, 'a'));
            r.AudioFilePath = audio;
            r.ItemTitle = QStringLiteral("Episode %1 & <%1>").arg(n);
            r.ItemDescription = QStringLiteral("Line \u0645\u0631\u062D\u0628\u0627 %1").arg(n);
            r.ItemURL = QStringLiteral("http://example.org/media/%1?src=feed&n=%2").arg(QLatin1String(names[n - 1])).arg(n);
            // Episode 1 gets "09/01/2006 11:00:00" and episode 3 gets "09/03/2006 13:00:00";
            // episode 2 is left undated, so the feed gives it the overridden clock's moment,
            // 2024-02-29 23:59:58.
            r.ItemDateTime = n == 2 ? QString() : QStringLiteral("09/0%1/2006 1%1:00:00").arg(n);
            r.ItemDuration = QStringLiteral("00:0%1:00").arg(n);
            // Only episode 3 names an author, so the round trip covers both an empty and a set
            // author.
            r.ItemAuthor = n == 3 ? QStringLiteral("Bob") : QString();
            if (n == 1) {
                // The first episode creates the project file; the later ones are written into it
                // under index n.
                EXPECT_EQ(CreateNewPDIFile(project, r), PdiOk);
            } else {
                // TotalItems is raised to n before episode n is written, so the count in the
                // project always matches the episodes stored so far.
                r.TotalItems = n;
                EXPECT_EQ(WritePDIProject(project, r, n), PdiOk);
            }
        }
        return project;
    }

    // A fixed "now" on a leap day, two seconds before midnight. Any value the generator takes from
    // the clock, such as the date of an undated episode, comes out the same in every run and every
    // regeneration.
    const common::FeedClockOverride clock{[] { return feedtest::utc(2024, 2, 29, 23, 59, 58); }};
    // Declared after the clock override, so it is initialised after it, since members initialise
    // in declaration order.
    const QString folder = testsupport::testFolder();
};

} // namespace

TEST_F(FeedProjectTest, GenerateImportGenerateGivesTheSameFeed)
{
    // Type 0 writes a plain RSS channel, without language or categories; type 1 adds them. The
    // same round trip must hold for both types.
    for (const quint8 type : {quint8(0), quint8(1)}) {
        const QString feedPath = path("show.xml");
        ASSERT_EQ(GenerateFeed(makeProject(type), feedPath).message, PdiOk);
        // An empty string from xmllint means the generated file is well-formed.
        EXPECT_EQ(feedtest::xmllintErrors(feedPath), QString());
        Feed feed;
        ASSERT_EQ(readFeedFile(feedPath, feed), FeedReadResult::Ok);
        ASSERT_EQ(feed.items.size(), 3);
        // The feed lists episodes newest first: index 0 is episode 3, and index 2 is episode 1.
        EXPECT_EQ(feed.items[0].title, QStringLiteral("Episode 3 & <3>"));
        EXPECT_EQ(feed.items[0].enclosureType, QStringLiteral("audio/wma"));
        EXPECT_EQ(feed.items[1].enclosureLength, 200);
        EXPECT_EQ(feed.items[1].enclosureType, QStringLiteral("audio/wave"));
        // Episode 2 has no stored date, so its pubDate is the fixed clock's moment.
        EXPECT_EQ(feed.items[1].pubDate, feedtest::utc(2024, 2, 29, 23, 59, 58));
        EXPECT_EQ(feed.items[2].pubDate, feedtest::utc(2006, 9, 1, 11, 0, 0));
        // With type 1 the descriptive language line is reduced to its code. Type 0 writes no
        // language, and therefore no categories either.
        EXPECT_EQ(feed.channel.language, type == 1 ? QStringLiteral("en-us") : QString());
        EXPECT_EQ(feed.channel.categories.size(), type == 1 ? 2 : 0);

        const QString imported = path("imported.pdi");
        // The import builds a new project from the feed alone; the original project is not
        // consulted.
        ASSERT_EQ(ImportFeedToPDI(feedPath, imported), PdiOk);
        PodcastRecord record;
        ASSERT_EQ(ReadPDISettings(imported, record), PdiOk);
        EXPECT_EQ(record.TotalItems, 3);
        EXPECT_EQ(record.PodcastType, type);
        // The feed and page names are taken from the feed's own file name: "show.xml" gives the
        // feed name "show.xml" and the page "show.html".
        EXPECT_EQ(record.FeedName, QStringLiteral("show.xml"));
        EXPECT_EQ(record.HTMLFileName, QStringLiteral("show.html"));
        ASSERT_EQ(ReadPDIItem(imported, 1, record), PdiOk);
        // The local audio path is rebuilt from the enclosure URL's file name, placed beside the
        // feed. Episode 1's URL ".../media/ep1.mp3?src=feed&n=1" gives path("ep1.mp3").
        EXPECT_EQ(record.AudioFilePath, path("ep1.mp3"));
        EXPECT_EQ(record.ItemTitle, QStringLiteral("Episode 1 & <1>"));

        const QString again = path("again.xml");
        ASSERT_EQ(GenerateFeed(imported, again).message, PdiOk);
        // Byte-for-byte equality holds only if the import keeps every value the generator writes
        // and the fixed clock fills the undated episode the same way both times.
        EXPECT_EQ(testsupport::readFile(again), testsupport::readFile(feedPath)) << "podcast type " << int(type);
    }
}

TEST_F(FeedProjectTest, FeedOfAnotherWriterImports)
{
    // The feed is hand-written in another writer's style: items newest first, a date with a +0100
    // offset, an entity in the enclosure URL, a link instead of an enclosure, and a date that
    // cannot be parsed.
    const QString feedPath = path("other.xml");
    testsupport::writeFile(feedPath,
        "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
        "<title>Other</title><pubDate>Tue, 5 Sep 2006 14:03:09 +0100</pubDate>"
        "<item><title>New</title><enclosure url=\"http://e.org/b/new.mp3?x=1&amp;y=2\" length=\"9\" type=\"audio/mpeg\"/>"
        "<itunes:duration>5:00</itunes:duration></item>"
        "<item><title>Old</title><link>http://e.org/old.wav</link><pubDate>nonsense</pubDate></item>"
        "</channel></rss>");
    const QString project = path("other.pdi");
    // A project file with unrelated content is already there. The import must replace it entirely,
    // not merge into it.
    testsupport::writeFile(project, "[Stale]\r\nKey=1\r\n");
    ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
    EXPECT_FALSE(testsupport::readFile(project).contains("Stale"));
    PodcastRecord record;
    ASSERT_EQ(ReadPDISettings(project, record), PdiOk);
    EXPECT_EQ(record.FeedTitle, QStringLiteral("Other"));
    // "14:03:09 +0100" is stored as UTC, 13:03:09, in the month/day/year form.
    EXPECT_EQ(record.FeedDateTime, QStringLiteral("09/05/2006 13:03:09"));
    // For this feed, which carries an iTunes element, the import records podcast type 1.
    EXPECT_EQ(record.PodcastType, 1);
    ASSERT_EQ(ReadPDIItem(project, 1, record), PdiOk);
    // The import reverses the feed's order: the last item in the feed, "Old", becomes episode 1.
    EXPECT_EQ(record.ItemTitle, QStringLiteral("Old"));
    // A date that cannot be read is kept as the feed gave it, for the next feed to report.
    EXPECT_EQ(record.ItemDateTime, QStringLiteral("nonsense"));
    ASSERT_EQ(ReadPDIItem(project, 2, record), PdiOk);
    EXPECT_EQ(record.ItemTitle, QStringLiteral("New"));
    // The stored URL holds the decoded '&', not the entity.
    EXPECT_EQ(record.ItemURL, QStringLiteral("http://e.org/b/new.mp3?x=1&y=2"));
    // The query is dropped when the audio path is made: "new.mp3?x=1&y=2" gives "new.mp3" in the
    // feed's folder.
    EXPECT_EQ(record.AudioFilePath, path("new.mp3"));
    EXPECT_EQ(record.ItemDuration, QStringLiteral("5:00"));
}

TEST_F(FeedProjectTest, FailuresAreReportedAndWriteNothing)
{
    const QString project = path("p.pdi");
    // A missing feed and a file that is not a feed are both reported as PdiCannotOpen.
    EXPECT_EQ(ImportFeedToPDI(path("missing.xml"), project), PdiCannotOpen);
    testsupport::writeFile(path("page.xml"), "<html><body>not a feed</body></html>");
    EXPECT_EQ(ImportFeedToPDI(path("page.xml"), project), PdiCannotOpen);
    // Neither failed import may leave a project behind.
    EXPECT_FALSE(QFile::exists(project));

    // Any non-Ok result is accepted for a missing project; what matters is that no feed file
    // appears.
    EXPECT_NE(GenerateFeed(path("missing.pdi"), path("out.xml")).message, PdiOk);
    EXPECT_FALSE(QFile::exists(path("out.xml")));
    // "blocker" is a plain file, so a path below it cannot be created as a directory, and writing
    // there must report PdiCannotCreate.
    testsupport::writeFile(path("blocker"), "x");
    EXPECT_EQ(GenerateFeed(makeProject(1), path("blocker") + QStringLiteral("/out.xml")).message, PdiCannotCreate);
}

// The dates the episode page takes and older projects hold reach the feed as the moments they name;
// none becomes the time of the upload.
TEST_F(FeedProjectTest, EpisodeDatesInEveryStoredFormKeepTheirMoment)
{
    // Each row pairs a stored date string with the UTC moment the feed must publish for it. Times
    // with PM and AM are converted to 24 hours, "12:30:15 AM" becomes 00:30:15, and a date alone
    // means midnight.
    const struct {
        const char* stored;
        QDateTime moment;
    } cases[] = {
        {"09/05/2006 14:03:09", feedtest::utc(2006, 9, 5, 14, 3, 9)},
        {"9/6/2006 2:03 PM", feedtest::utc(2006, 9, 6, 14, 3, 0)},
        {"9/7/2006 14:03", feedtest::utc(2006, 9, 7, 14, 3, 0)},
        {"9/8/2006 12:30:15 AM", feedtest::utc(2006, 9, 8, 0, 30, 15)},
        {"9/9/2006", feedtest::utc(2006, 9, 9, 0, 0, 0)},
        {"Sun, 10 Sep 2006 14:03:09 GMT", feedtest::utc(2006, 9, 10, 14, 3, 9)},
    };
    // The settings carry only a title; each episode starts from a copy of them.
    PodcastRecord settings;
    settings.FeedTitle = QStringLiteral("Dates");
    QList<PodcastRecord> episodes;
    for (const auto& c : cases) {
        PodcastRecord episode = settings;
        // The title repeats the stored date, so every feed item can be matched to its row whatever
        // order the feed lists them in.
        episode.ItemTitle = QString::fromLatin1(c.stored);
        episode.ItemDateTime = QString::fromLatin1(c.stored);
        episodes << episode;
    }
    const QString project = path("dates.pdi");
    ASSERT_EQ(CreatePDIProject(project, settings, episodes), PdiOk);
    const QString feedPath = path("dates.xml");
    ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);

    // The feed is read back by an external Python reader, whose result comes as JSON; "published"
    // is a count of seconds since the epoch.
    const QJsonObject read = feedtest::pythonReading(feedPath);
    const QJsonArray items = read.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), qsizetype(std::size(cases)));
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString stored = item.value(QStringLiteral("title")).toString();
        SCOPED_TRACE(stored.toStdString());
        // Looks up the row whose stored string equals the item's title; the ASSERT_NE below stops
        // the case if a title matches no row.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const auto& row) { return stored == QLatin1String(row.stored); });
        ASSERT_NE(c, std::end(cases));
        EXPECT_EQ(item.value(QStringLiteral("published")).toInteger(), c->moment.toSecsSinceEpoch());
    }
}

// A date that cannot be read stops the feed with the date and the episode named; the feed that was
// there stays as it was.
TEST_F(FeedProjectTest, UnreadableEpisodeDateIsReportedAndWritesNothing)
{
    // Type 0 project from the fixture; its episode 2 is rewritten below with a date in a form the
    // generator cannot read.
    const QString project = makeProject(0);
    PodcastRecord second;
    ASSERT_EQ(ReadPDIItem(project, 2, second), PdiOk);
    second.ItemDateTime = QStringLiteral("31.12.2006 um 20 Uhr");
    ASSERT_EQ(WritePDIItem(project, second, 2), PdiOk);
    const QString feedPath = path("show.xml");
    testsupport::writeFile(feedPath, "the feed published before");

    const FeedResult result = GenerateFeed(project, feedPath);
    // The failure carries two arguments: the unreadable text as stored and the episode's number,
    // "2".
    EXPECT_EQ(result.message, kUnreadableDateMessage);
    ASSERT_EQ(result.args.size(), 2);
    EXPECT_EQ(result.args[0].text(), QStringLiteral("31.12.2006 um 20 Uhr"));
    EXPECT_EQ(result.args[1].text(), QStringLiteral("2"));
    EXPECT_EQ(testsupport::readFile(feedPath), "the feed published before");
}

// Feeds imported into a project and written, twice: the second feed is the first, whatever the
// first held that the writer leaves out; the series lines stay.
TEST_F(FeedProjectTest, ImportWriteImportWriteGivesTheSameFeed)
{
    // The pieces are glued together into each case's feed. head has the title and link, series has
    // four channel lines, and item and tail close one episode.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\">\n"
                            "<channel>\n<title>Round</title>\n<link>http://e.org/round.xml</link>\n";
    const QByteArray series = "<language>en-us</language>\n<copyright>(c) 2006 Ann</copyright>\n"
                              "<webMaster>web@e.org</webMaster>\n<managingEditor>ed@e.org</managingEditor>\n";
    const QByteArray item = "<item>\n<title>One</title>\n<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>\n"
                            "<link>http://e.org/one.mp3</link>\n"
                            "<enclosure url=\"http://e.org/one.mp3\" length=\"9\" type=\"audio/mpeg\"/>\n";
    const QByteArray tail = "</item>\n</channel>\n</rss>\n";
    // seriesLines says whether the four series lines should still be in the written feed, which is
    // true only when the source feed had them.
    const struct {
        const char* name;
        QByteArray feed;
        bool seriesLines;
    } cases[] = {
        {"an owner without an e-mail address", head + series + "<itunes:owner><itunes:name>Ann</itunes:name>"
                                                                "</itunes:owner>\n" + item + tail, true},
        {"a category without a name, with a sub-category",
         head + series + "<itunes:category text=\"\">\n<itunes:category text=\"Podcasting\"/>\n</itunes:category>\n" +
             item + tail,
         true},
        {"iTunes text XML cannot hold", head + series + "<itunes:subtitle>\x01</itunes:subtitle>\n" + item + tail,
         true},
        {"series lines alone", head + series + item + tail, true},
        {"an owner without an e-mail address alone",
         head + "<itunes:owner><itunes:name>Ann</itunes:name></itunes:owner>\n" + item + tail, false},
        {"an episode's iTunes values alone", head + item + "<itunes:duration>05:00</itunes:duration>\n" + tail, false},
        {"a basic feed", head + item + tail, false},
    };
    // The same feed path serves as source and target: each round imports it and then writes the
    // generated feed over it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString feedPath = path("round.xml");
        testsupport::writeFile(feedPath, c.feed);
        // written[0] is the feed after one import and write, and written[1] after two. They must
        // be equal, so one round already reaches a fixed point.
        QByteArray written[2];
        for (QByteArray& bytes : written) {
            const QString project = path("round.pdi");
            ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
            ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);
            bytes = testsupport::readFile(feedPath);
        }
        EXPECT_EQ(written[1], written[0]);
        // Each series line must be present exactly when the case's source feed had the series
        // block.
        for (const char* line : {"<language>en-us</language>", "<copyright>(c) 2006 Ann</copyright>",
                                 "<webMaster>web@e.org</webMaster>", "<managingEditor>ed@e.org</managingEditor>"})
            EXPECT_EQ(written[1].contains(line), c.seriesLines) << line;
        // A sub-category without its category is not written as a category of its own.
        EXPECT_FALSE(written[0].contains("Podcasting"));
        // Checks the last file written, which is written[1].
        EXPECT_EQ(feedtest::xmllintErrors(feedPath), QString());
    }
}

// Feeds of other writers name each episode's audio in the enclosure, or in Media RSS content; the
// link, where there is one, may name a web page, an enclosure may give no type, an item no title;
// the channel may link to itself in Atom beside its own link, and give its picture in RSS's form.
// Opened and written again, the feed still gives every podcast client each episode with its audio's
// address and size, and the project finds the audio beside the feed.
TEST_F(FeedProjectTest, ForeignFeedsKeepTheirEpisodesAudio)
{
    // The channel has both its own link and an Atom self link to the feed, plus an RSS image
    // block. The import must take the plain link and the image's URL.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
                            "xmlns:atom=\"http://www.w3.org/2005/Atom\">\n<channel>\n"
                            "<title>Foreign</title>\n<link>http://e.org/</link>\n"
                            "<atom:link href=\"http://e.org/feed.rss\" rel=\"self\" type=\"application/rss+xml\"/>\n"
                            "<image><url>http://e.org/art.jpg</url><title>Foreign</title><link>http://e.org/</link></image>\n"
                            "<item>\n<pubDate>Tue, 05 Sep 2006 14:03:09 GMT</pubDate>\n";
    const QByteArray tail = "</item>\n</channel>\n</rss>\n";
    const QByteArray title = "<title>One</title>\n";
    // Per case: the item's body, the audio URL the feed must end up with, its type, and its
    // length.
    const struct {
        const char* name;
        QByteArray item;
        const char* audio; // the address the feed must give for the audio
        const char* type;
        qint64 length;
    } cases[] = {
        {"an enclosure and no link",
         title + "<enclosure url=\"http://cdn.e.org/ep/one.mp3?src=rss\" length=\"1234\" type=\"audio/mpeg\"/>\n",
         "http://cdn.e.org/ep/one.mp3?src=rss", "audio/mpeg", 1234},
        {"a link to a web page beside the enclosure",
         title + "<link>http://e.org/shows/one.html</link>\n"
                 "<enclosure url=\"http://cdn.e.org/one.mp3\" length=\"1234\" type=\"audio/mpeg\"/>\n",
         "http://cdn.e.org/one.mp3", "audio/mpeg", 1234},
        {"a picture enclosed before the audio",
         title + "<enclosure url=\"http://cdn.e.org/cover.jpg\" length=\"99\" type=\"image/jpeg\"/>\n"
                 "<enclosure url=\"http://cdn.e.org/one.wav\" length=\"1234\" type=\"audio/wav\"/>\n",
         "http://cdn.e.org/one.wav", "audio/wave", 1234},
        {"an enclosure without a type", title + "<enclosure url=\"http://cdn.e.org/one.mp3\" length=\"1234\"/>\n",
         "http://cdn.e.org/one.mp3", "audio/mpeg", 1234},
        {"an Opus file without a type", title + "<enclosure url=\"http://cdn.e.org/one.opus\" length=\"77\"/>\n",
         "http://cdn.e.org/one.opus", "audio/opus", 77},
        {"an Ogg file without a type, beside the link",
         title + "<link>http://e.org/one</link>\n<enclosure url=\"http://cdn.e.org/One.OGG\" length=\"78\"/>\n",
         "http://cdn.e.org/One.OGG", "audio/ogg", 78},
        {"an M4A file without a type", title + "<enclosure url=\"http://cdn.e.org/one.m4a\" length=\"79\" type=\"\"/>\n",
         "http://cdn.e.org/one.m4a", "audio/mp4", 79},
        {"an AAC file of type audio/aac", title + "<enclosure url=\"http://cdn.e.org/one.aac\" length=\"80\" type=\"audio/aac\"/>\n",
         "http://cdn.e.org/one.aac", "audio/aac", 80},
        {"a FLAC file without a type", title + "<enclosure url=\"http://cdn.e.org/one.flac\" length=\"81\"/>\n",
         "http://cdn.e.org/one.flac", "audio/flac", 81},
        {"an item without a title", "<enclosure url=\"http://cdn.e.org/untitled.mp3\" length=\"82\" type=\"audio/mpeg\"/>\n",
         "http://cdn.e.org/untitled.mp3", "audio/mpeg", 82},
        {"Media RSS content alone",
         title + "<link>http://e.org/one.html</link>\n"
                 "<media:content url=\"http://cdn.e.org/media.mp3\" fileSize=\"83\" type=\"audio/mpeg\"/>\n",
         "http://cdn.e.org/media.mp3", "audio/mpeg", 83},
        {"Media RSS content in a group, a picture first",
         title + "<media:group>\n<media:content url=\"http://cdn.e.org/cover.jpg\" medium=\"image\"/>\n"
                 "<media:content url=\"http://cdn.e.org/grouped.ogg\" fileSize=\"84\"/>\n</media:group>\n",
         "http://cdn.e.org/grouped.ogg", "audio/ogg", 84},
        {"an enclosure beside Media RSS content",
         title + "<media:content url=\"http://cdn.e.org/other.mp3\" fileSize=\"1\" type=\"audio/mpeg\"/>\n"
                 "<enclosure url=\"http://cdn.e.org/one.mp3\" length=\"85\" type=\"audio/mpeg\"/>\n",
         "http://cdn.e.org/one.mp3", "audio/mpeg", 85},
        {"a link and no enclosure", title + "<link>http://e.org/one.mp3</link>\n", "http://e.org/one.mp3",
         "audio/mpeg", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString feedPath = path("foreign.xml");
        testsupport::writeFile(feedPath, head + c.item + tail);
        const QString project = path("foreign.pdi");
        ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
        PodcastRecord episode;
        ASSERT_EQ(ReadPDISettings(project, episode), PdiOk);
        // The channel's own link, not the Atom link to the feed beside it.
        EXPECT_EQ(episode.FeedURL, QStringLiteral("http://e.org/"));
        EXPECT_EQ(episode.FeedImageLink, QStringLiteral("http://e.org/art.jpg"));
        ASSERT_EQ(episode.TotalItems, 1);
        ASSERT_EQ(ReadPDIItem(project, 1, episode), PdiOk);
        EXPECT_EQ(episode.ItemURL, QString::fromLatin1(c.audio));
        // QUrl::fileName drops the query, so "one.mp3?src=rss" gives "one.mp3" in the test folder.
        EXPECT_EQ(episode.AudioFilePath, QDir(folder).filePath(QUrl(QString::fromLatin1(c.audio)).fileName()));

        ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);
        const QJsonObject read = feedtest::pythonReading(feedPath);
        // feedparser's bozo flag is 0 when it met no problem parsing the feed.
        EXPECT_EQ(read.value(QStringLiteral("bozo")).toInt(), 0);
        EXPECT_EQ(read.value(QStringLiteral("link")).toString(), QStringLiteral("http://e.org/"));
        const QJsonArray items = read.value(QStringLiteral("items")).toArray();
        ASSERT_EQ(items.size(), 1);
        const QJsonObject item = items[0].toObject();
        EXPECT_EQ(item.value(QStringLiteral("href")).toString(), QString::fromLatin1(c.audio));
        EXPECT_EQ(item.value(QStringLiteral("type")).toString(), QString::fromLatin1(c.type));
        // The written item's link is the audio address, even where the source link named a web
        // page.
        EXPECT_EQ(item.value(QStringLiteral("link")).toString(), QString::fromLatin1(c.audio));
        // The audio is on the server, not here: the feed keeps the size it gave.
        EXPECT_EQ(item.value(QStringLiteral("length")).toInteger(), c.length);
        // pp_episodes holds what the podcast parser reports; it lists only items whose audio it
        // finds.
        const QJsonArray episodes = read.value(QStringLiteral("pp_episodes")).toArray();
        ASSERT_EQ(episodes.size(), 1) << "a podcast client finds the episode's audio";
        EXPECT_EQ(episodes[0].toObject().value(QStringLiteral("url")).toString(), QString::fromLatin1(c.audio));

        // Our own feed reads back unchanged.
        ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
        PodcastRecord again;
        ASSERT_EQ(ReadPDIItem(project, 1, again), PdiOk);
        EXPECT_EQ(again.ItemURL, QString::fromLatin1(c.audio));
        EXPECT_EQ(again.FileSize, c.length);
    }
}

// The explicit mark, stored "Yes" or "No" as the check boxes give it (or as other feeds wrote it), is
// written in the form feedparser and podcastparser both read, for the feed and the episode; a feed
// imported gives the check boxes' form back.
TEST_F(FeedProjectTest, ExplicitIsWrittenAsPodcastClientsReadIt)
{
    // Stored values from other feeds differ in case and wording: "yes" and "true" count as
    // explicit, and "clean" and "False" do not.
    const struct {
        const char* stored;
        bool isExplicit;
    } cases[] = {{"Yes", true}, {"No", false}, {"yes", true}, {"true", true}, {"clean", false}, {"False", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PodcastRecord settings;
        settings.PodcastType = 1;
        settings.FeedTitle = QStringLiteral("Explicit");
        settings.FeedExplicit = QString::fromLatin1(c.stored);
        PodcastRecord episode = settings;
        episode.ItemTitle = QStringLiteral("One");
        episode.ItemURL = QStringLiteral("http://e.org/one.mp3");
        episode.ItemDateTime = QStringLiteral("09/05/2006 14:03:09");
        episode.ItemExplicit = QString::fromLatin1(c.stored);
        const QString project = path("explicit.pdi");
        // The project holds one episode, with the same mark for the series and for the episode.
        ASSERT_EQ(CreatePDIProject(project, settings, {episode}), PdiOk);
        const QString feedPath = path("explicit.xml");
        ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);

        const QJsonObject read = feedtest::pythonReading(feedPath);
        // Compared as a JSON value, so feedparser must report a real boolean, not a string.
        EXPECT_EQ(read.value(QStringLiteral("explicit")), QJsonValue(c.isExplicit)) << "feedparser, the feed";
        EXPECT_EQ(read.value(QStringLiteral("pp_explicit")).toBool(), c.isExplicit) << "podcastparser, the feed";
        const QJsonArray items = read.value(QStringLiteral("items")).toArray();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].toObject().value(QStringLiteral("explicit")), QJsonValue(c.isExplicit)) << "feedparser";
        const QJsonArray episodes = read.value(QStringLiteral("pp_episodes")).toArray();
        ASSERT_EQ(episodes.size(), 1);
        EXPECT_EQ(episodes[0].toObject().value(QStringLiteral("explicit")).toBool(), c.isExplicit) << "podcastparser";

        const QString imported = path("imported.pdi");
        ASSERT_EQ(ImportFeedToPDI(feedPath, imported), PdiOk);
        PodcastRecord back;
        ASSERT_EQ(ReadPDISettings(imported, back), PdiOk);
        ASSERT_EQ(ReadPDIItem(imported, 1, back), PdiOk);
        // Whatever form was stored, the import gives back only "Yes" or "No".
        const QString checkBoxForm = c.isExplicit ? QStringLiteral("Yes") : QStringLiteral("No");
        EXPECT_EQ(back.FeedExplicit, checkBoxForm);
        EXPECT_EQ(back.ItemExplicit, checkBoxForm);
    }
}

// The feed's language is the code of the language line the project holds, or the code it holds
// itself when it came from a feed; a code holding a colon is written as it stands, import after
// import.
TEST_F(FeedProjectTest, LanguageIsWrittenAsItsCodeRoundAfterRound)
{
    // The cases expect the code after a colon and space, trimmed: "Estonian:  et" gives "et" and
    // "Albanian: sq " gives "sq". A colon without a following space stays in the code, so "en:us"
    // is kept whole, and "English: en:us" gives "en:us".
    const struct {
        const char* stored;
        const char* code;
    } cases[] = {
        {"English (United States): en-us", "en-us"}, {"Estonian:  et", "et"}, {"Albanian: sq ", "sq"},
        {"en-us", "en-us"}, {"pt-BR", "pt-BR"}, {"English: en:us", "en:us"}, {"en:us", "en:us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PodcastRecord settings;
        settings.PodcastType = 1;
        settings.FeedTitle = QStringLiteral("Language");
        settings.SeriesLanguage = QString::fromUtf8(c.stored);
        PodcastRecord episode = settings;
        episode.ItemURL = QStringLiteral("http://e.org/one.mp3");
        episode.ItemDateTime = QStringLiteral("09/05/2006 14:03:09");
        // Not const: after the first round it points at the imported project, so round 2 generates
        // from what the import kept.
        QString project = path("language.pdi");
        ASSERT_EQ(CreatePDIProject(project, settings, {episode}), PdiOk);
        const QString feedPath = path("language.xml");
        // Round 1 writes from the stored language line, and round 2 from the code the import
        // stored. Both must publish the same code.
        for (int round = 1; round <= 2; ++round) {
            ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);
            EXPECT_EQ(feedtest::pythonReading(feedPath).value(QStringLiteral("language")).toString(),
                      QString::fromUtf8(c.code))
                << "round " << round;
            project = path("imported.pdi");
            ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
        }
    }
}

// An episode keeps the guid its feed gave it, by which podcast clients know it; one without takes
// its address, as our own feeds give it.
TEST_F(FeedProjectTest, EpisodesKeepTheirGuid)
{
    const QString feedPath = path("guids.xml");
    testsupport::writeFile(
        feedPath,
        "<rss version=\"2.0\"><channel><title>Guids</title>"
        "<item><title>A</title><guid isPermaLink=\"false\">show-ep-1 &amp; more</guid>"
        "<enclosure url=\"http://e.org/a.mp3\" length=\"1\" type=\"audio/mpeg\"/></item>"
        "<item><title>B</title><guid>http://e.org/pages/b.html</guid>"
        "<enclosure url=\"http://e.org/b.mp3\" length=\"1\" type=\"audio/mpeg\"/></item>"
        "<item><title>C</title><enclosure url=\"http://e.org/c.mp3\" length=\"1\" type=\"audio/mpeg\"/></item>"
        "</channel></rss>");
    // Expected guids in feed order. Entities are decoded, a URL guid without isPermaLink is kept
    // as written, and item C, which has no guid, takes its enclosure URL.
    const QStringList guids{QStringLiteral("show-ep-1 & more"), QStringLiteral("http://e.org/pages/b.html"),
                            QStringLiteral("http://e.org/c.mp3")};
    const QString project = path("guids.pdi");
    // The first stage imports the foreign feed. GenerateFeed then overwrites feedPath, so the
    // second stage imports our own output and must give the same guids.
    for (const char* stage : {"imported", "imported again from our own feed"}) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(ImportFeedToPDI(feedPath, project), PdiOk);
        ASSERT_EQ(GenerateFeed(project, feedPath).message, PdiOk);
        EXPECT_EQ(feedtest::xmllintErrors(feedPath), QString());
        const QJsonObject read = feedtest::pythonReading(feedPath);
        const QJsonArray items = read.value(QStringLiteral("items")).toArray();
        const QJsonArray episodes = read.value(QStringLiteral("pp_episodes")).toArray();
        ASSERT_EQ(items.size(), guids.size());
        ASSERT_EQ(episodes.size(), guids.size());
        for (qsizetype i = 0; i < guids.size(); ++i) {
            EXPECT_EQ(items[i].toObject().value(QStringLiteral("guid")).toString(), guids[i]) << "feedparser";
            EXPECT_EQ(episodes[i].toObject().value(QStringLiteral("guid")).toString(), guids[i]) << "podcastparser";
        }
    }
}

namespace {

// The process's local zone for the life of the object.
class LocalZone {
public:
    // Sets TZ and calls tzset so that the C library's local-time conversions follow the new zone.
    // The member initialisers below run before this body, so the previous value is captured before
    // it is overwritten.
    explicit LocalZone(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Puts back the earlier TZ, or removes it if there was none, and calls tzset again so later
    // tests see the original local time.
    ~LocalZone()
    {
        if (m_hadOne)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Copying is deleted so that only one object restores the zone it took over.
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    const QByteArray m_before = qgetenv("TZ");
    const bool m_hadOne = qEnvironmentVariableIsSet("TZ");
};

} // namespace

// Every stored date keeps its moment, in any zone: a project of the first layout (no mark of the
// current one) stored the local time of the computer it was written on, the current layout stores
// UTC. The first save of a first-layout project turns every date into UTC, also those of the
// episodes it did not touch, so that the project reads the same in another zone afterwards.
TEST_F(FeedProjectTest, StoredDatesKeepTheirMomentInEveryZoneAndLayout)
{
    // Two zones, so that a local time read in the wrong zone gives a different moment; New York
    // also changes its clocks between the January and July dates.
    const QByteArray zones[] = {"Asia/Kolkata", "America/New_York"};
    const struct {
        const char* name;
        const char* mark; // the mark of the current layout, in Settings
    } layouts[] = {{"the first layout: local time", ""}, {"the current layout: UTC", "BackslashEscapes=1\r\n"}};
    // Two dates on either side of a change of the clocks in New York, the second in a shorter form;
    // and one that names its zone, which is that moment in either layout.
    const QDate dates[] = {QDate(2026, 1, 15), QDate(2026, 7, 4), QDate(2026, 7, 5)};
    const QTime times[] = {QTime(10, 0, 0), QTime(13, 5, 0), QTime(8, 30, 0)};
    const QString project = path("dates.pdi");
    const QString feedPath = path("dates.xml");
    // Generates the feed from the project and collects each item's published seconds. prepend
    // reverses the newest-first feed order, so the list runs episode 1, 2, 3, the same as
    // expected.
    const auto publishedMoments = [&] {
        EXPECT_EQ(GenerateFeed(project, feedPath).message, PdiOk);
        QList<qint64> moments;
        for (const QJsonValue& item : feedtest::pythonReading(feedPath).value(QStringLiteral("items")).toArray())
            moments.prepend(item.toObject().value(QStringLiteral("published")).toInteger());
        return moments;
    };
    for (const QByteArray& zone : zones) {
        for (const auto& layout : layouts) {
            SCOPED_TRACE(zone.toStdString() + ", " + layout.name);
            // Every project file below is written and read in this zone until the end of the
            // iteration.
            const LocalZone local(zone);
            // Written raw, with CRLF lines. Episode 2 uses the short form "7/4/2026 1:05 PM",
            // which is 13:05, and episode 3 names GMT.
            testsupport::writeFile(project, QByteArray("[Settings]\r\nPodcastType=0\r\nPDIVersion=3\r\n") + layout.mark +
                                                "[ItemsInformation]\r\nTotalItems=3\r\n"
                                                "[PodcastItem01]\r\nItemURL=http://e.org/1.mp3\r\n"
                                                "ItemDateTime=01/15/2026 10:00:00\r\n"
                                                "[PodcastItem02]\r\nItemURL=http://e.org/2.mp3\r\n"
                                                "ItemDateTime=7/4/2026 1:05 PM\r\n"
                                                "[PodcastItem03]\r\nItemURL=http://e.org/3.mp3\r\n"
                                                "ItemDateTime=Sun, 05 Jul 2026 08:30:00 GMT\r\n");
            const bool firstLayout = QLatin1String(layout.mark).isEmpty();
            QList<qint64> expected;
            for (int n = 0; n < 3; ++n) {
                // In the first layout, episodes 1 and 2 are local times in the zone. Episode 3
                // names GMT, so it is UTC in either layout, as are all dates in the current
                // layout.
                const QTimeZone stored = firstLayout && n < 2 ? QTimeZone(zone) : QTimeZone::utc();
                expected << QDateTime(dates[n], times[n], stored).toSecsSinceEpoch();
            }
            EXPECT_EQ(publishedMoments(), expected);

            // A save of episode 1 alone; the others keep their moments too, here and in the other zone.
            PodcastRecord episode;
            ASSERT_EQ(ReadPDIItem(project, 1, episode), PdiOk);
            // Saves episode 1 unchanged. The save has to add the current layout's mark and turn
            // every stored date into UTC, including episodes 2 and 3, which were not touched.
            ASSERT_EQ(WritePDIItem(project, episode, 1), PdiOk);
            EXPECT_TRUE(testsupport::readFile(project).contains("BackslashEscapes=1"));
            EXPECT_EQ(publishedMoments(), expected) << "after a save";
            // Switches to the other zone. Its destructor runs before that of local, so the zones
            // are restored in reverse order and the original TZ returns last.
            const LocalZone elsewhere(zone == zones[0] ? zones[1] : zones[0]);
            // The moments are still the same, which shows that after the save no date is read as
            // local time any more.
            EXPECT_EQ(publishedMoments(), expected) << "after a save, in another zone";
        }
    }
}
