// What the builder checks before it publishes, and the files it sends, without widgets.
#include "podcast/upload/UploadChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace podcast;

// Google Test uses this to print a QStringList when an expectation fails, so a mismatch shows up
// as, for example, {1010 | 1009}.
static void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace {

// A record that passes every check.
PodcastRecord complete(int type)
{
    // Every case below starts from this record and clears only what it means to test. Any check
    // that fails can therefore come only from that case's edit.
    PodcastRecord r;
    // In the cases, type 0 is the basic podcast and type 1 the iTunes one. The value is narrowed
    // to quint8 as the record stores it.
    r.PodcastType = quint8(type);
    r.FTPAddress = QStringLiteral("ftp.example.org");
    r.LoginName = QStringLiteral("pod");
    r.Password = QStringLiteral("secret");
    r.AudioFilePath = QStringLiteral("/p/ep1.mp3");
    r.FeedName = QStringLiteral("show.xml");
    r.FeedFilePath = QStringLiteral("/p/show.xml");
    r.HTMLFilePath = QStringLiteral("/p/show.html");
    r.ItemTitle = QStringLiteral("Episode");
    r.ItemDescription = QStringLiteral("About");
    r.FeedTitle = QStringLiteral("Show");
    r.FeedDescription = QStringLiteral("All about it");
    r.FeedOwner = QStringLiteral("Owner");
    r.FeedOwnerEmail = QStringLiteral("owner@example.org");
    // One category, with an empty sub-category next to it, is enough to pass the category check.
    r.Categories = QStringList{QStringLiteral("Arts")};
    r.SubCategories = QStringList{QString()};
    r.FeedImagePath = QStringLiteral("/p/art.jpg");
    r.PortNo = 21;
    return r;
}

// How a check is told apart in the expectations: the message id of a stop, the start of a question.
QString tag(const UploadCheck& check)
{
    // Stops are matched by message id. Questions are matched by their first 20 characters, such as
    // "No Password given fo", which keeps the expectation table short.
    return check.kind == UploadCheck::Stop ? QString::number(check.messageId) : check.question.left(20);
}

TEST(UploadChecks, OrderOfMissingFields)
{
    using Edit = std::function<void(PodcastRecord&)>;
    const struct {
        const char* name;
        int type;
        Edit edit;
        // The tags must match in order, not only as a set. The first failing check also decides
        // which page and field the user is sent to.
        QStringList tags;                // every failing check, in order
        XvqPage firstPage;
        const char* firstField;
    } cases[] = {
        {"nothing missing", 1, [](PodcastRecord&) {}, {}, XvqPage::Welcome, ""},
        {"no address and no login: 1010 first", 0,
         [](PodcastRecord& r) {
             // Both stops are reported, with 1010 first. The first failing check points at the
             // address field.
             r.FTPAddress.clear();
             r.LoginName.clear();
         },
         {QStringLiteral("1010"), QStringLiteral("1009")}, XvqPage::HostSelection, "FTPAddressRO"},
        {"no login", 0, [](PodcastRecord& r) { r.LoginName.clear(); }, {"1009"}, XvqPage::HostSelection,
         "LoginNameRO"},
        {"no audio, no feed name, no feed path", 0,
         [](PodcastRecord& r) {
             // A missing feed name and a missing feed path each raise 1012, so the same id can
             // appear twice in a row.
             r.AudioFilePath.clear();
             r.FeedName.clear();
             r.FeedFilePath.clear();
         },
         {"1011", "1012", "1012"}, XvqPage::AudioFile, "AudioFilePathEdit"},
        {"only the feed path", 0, [](PodcastRecord& r) { r.FeedFilePath.clear(); }, {"1012"}, XvqPage::FeedInfo,
         "FeedNameEdit"},
        {"a stop comes before every question", 0,
         [](PodcastRecord& r) {
             // The password and port questions are ahead of the feed name in field order. Even so,
             // the 1012 stop is listed first, because every stop comes before any question.
             r.Password.clear();
             r.PortNo = 0;
             r.FeedName.clear();
         },
         {"1012", "No Password given fo", "Port Number not give"}, XvqPage::FeedInfo, "FeedNameEdit"},
        {"every question of a basic podcast", 0,
         [](PodcastRecord& r) {
             // On a basic podcast, clearing the owner, the owner email and the categories raises
             // no question. Only six remain, and the two titles and the two descriptions share the
             // same text start.
             r.Password.clear();
             r.ItemTitle.clear();
             r.ItemDescription.clear();
             r.FeedTitle.clear();
             r.FeedDescription.clear();
             r.FeedOwner.clear();
             r.FeedOwnerEmail.clear();
             r.Categories.reset();
             r.PortNo = 0;
         },
         {"No Password given fo", "Title not given for ", "Description not give", "Title not given for ",
          "Description not give", "Port Number not give"},
         XvqPage::HostSelection, "PasswordEdit"},
        {"the iTunes questions", 1,
         [](PodcastRecord& r) {
             // With type 1, the owner, the email and an empty (not reset) category list each raise
             // a question. The first of these leads to the iTunes page.
             r.FeedOwner.clear();
             r.FeedOwnerEmail.clear();
             r.Categories = QStringList{};
         },
         {"Owner name not given", "Owner email id not g", "Podcast category and"}, XvqPage::FeediTunesInfo,
         "SeriesOwnerNameEdit"},
        {"episode description alone", 1, [](PodcastRecord& r) { r.ItemDescription.clear(); },
         {"Description not give"}, XvqPage::PodcastItemInfo, "DescriptionMemo"},
        {"feed description alone", 1, [](PodcastRecord& r) { r.FeedDescription.clear(); },
         {"Description not give"}, XvqPage::FeedInfo, "FeedDescriptionMemo"},
        {"port alone", 1, [](PodcastRecord& r) { r.PortNo = 0; }, {"Port Number not give"}, XvqPage::FTPInfo,
         "PortNoEdit"},
        {"an episode published before, its audio only on the server", 1,
         [](PodcastRecord& r) {
             // An episode already uploaded, with an item address, needs no local audio, so nothing
             // fails.
             r.AudioFilePath.clear();
             r.ItemURL = QStringLiteral("http://example.org/ep1.mp3");
             r.ItemUploaded = true;
         },
         {}, XvqPage::Welcome, ""},
        {"an episode with an address, never uploaded, without audio", 1,
         [](PodcastRecord& r) {
             // The address alone is not enough: without ItemUploaded, the missing audio still
             // stops with 1011.
             r.AudioFilePath.clear();
             r.ItemURL = QStringLiteral("http://example.org/ep1.mp3");
         },
         {"1011"}, XvqPage::AudioFile, "AudioFilePathEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PodcastRecord record = complete(c.type);
        c.edit(record);
        const QList<UploadCheck> failing = FailingUploadChecks(record);
        QStringList tags;
        for (const UploadCheck& check : failing)
            tags.append(tag(check));
        EXPECT_EQ(tags, c.tags);
        // The page and field are checked only when something fails. value(0) yields an empty
        // string when a check has no fields.
        if (!failing.isEmpty()) {
            EXPECT_EQ(failing.first().page, c.firstPage);
            EXPECT_EQ(failing.first().fields.value(0), QString::fromUtf8(c.firstField));
        }
    }
}

TEST(UploadChecks, QuestionsAreAskedWithTheirWholeText)
{
    // On an iTunes podcast, a reset category list and port 0 give exactly two questions, the
    // category first.
    PodcastRecord record = complete(1);
    record.PortNo = 0;
    record.Categories.reset();
    const QList<UploadCheck> failing = FailingUploadChecks(record);
    ASSERT_EQ(failing.size(), 2);
    EXPECT_EQ(failing[0].question, QStringLiteral("Podcast category and sub-category not given for Podcast Feed "
                                                  "iTunes Information. Do you want to continue?"));
    // The whole text is compared, including its exact ending.
    EXPECT_EQ(failing[1].question, QStringLiteral("Port Number not given for remote host. Do you want to continue"));
    EXPECT_EQ(failing[1].kind, UploadCheck::Question);
}

TEST(UploadList, OrderForBasicAndITunesPodcasts)
{
    const QStringList chosen{QStringLiteral("/p/ep1.mp3"), QStringLiteral("/p/ep3.mp3")};
    const struct {
        const char* name;
        int type;
        bool page;
        bool image;
        QStringList files;
    } cases[] = {
        {"basic: no artwork", 0, true, true,
         {"/p/ep1.mp3", "/p/ep3.mp3", "/p/show.xml", "/p/show.html"}},
        {"iTunes: artwork last", 1, true, true,
         {"/p/ep1.mp3", "/p/ep3.mp3", "/p/show.xml", "/p/show.html", "/p/art.jpg"}},
        {"iTunes without page or artwork", 1, false, false, {"/p/ep1.mp3", "/p/ep3.mp3", "/p/show.xml"}},
    };
    // An episode whose audio is only on the server is chosen without an audio path: it goes in the
    // feed alone.
    EXPECT_EQ(BuildUploadList({QString(), QStringLiteral("/p/ep3.mp3")}, complete(0)),
              (QStringList{"/p/ep3.mp3", "/p/show.xml", "/p/show.html"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PodcastRecord record = complete(c.type);
        if (!c.page)
            record.HTMLFilePath.clear();
        if (!c.image)
            record.FeedImagePath.clear();
        EXPECT_EQ(BuildUploadList(chosen, record), c.files);
    }
}

TEST(UploadList, OnlyDeliveredEpisodesAreMarked)
{
    const QStringList episodes{QStringLiteral("01"), QStringLiteral("03")};
    const QStringList audio{QStringLiteral("/p/ep1.mp3"), QStringLiteral("/p/ep3.mp3")};
    EXPECT_EQ(DeliveredEpisodes(episodes, audio, audio), episodes);
    EXPECT_EQ(DeliveredEpisodes(episodes, audio, {QStringLiteral("/p/ep3.mp3"), QStringLiteral("/p/show.xml")}),
              QStringList{QStringLiteral("03")});
    EXPECT_EQ(DeliveredEpisodes(episodes, audio, {}), QStringList{});
    // No audio to send: it was on the server already.
    EXPECT_EQ(DeliveredEpisodes(episodes, {QString(), QStringLiteral("/p/ep3.mp3")}, {}), QStringList{"01"});
}

} // namespace
