// Project files as they come from older versions, other systems and damaged disks: each is read
// with a clear result, and what is read is saved back and read again without a loss.
#include "podcast/project/ProjectFile.h"
#include "platform/settings/IniFile.h"

#include "tests/podcast/ProjectFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace podcast;
using namespace projectfixtures;
using testsupport::hashOf;
using testsupport::writeFile;

namespace {

// One row is one input file and its expected outcome. Both ReadPDISettings and ReadPDIItem must
// return result. check runs only when result is PdiOk, and failing rows pass nullptr.
struct BadInput {
    const char* name;
    // Makes the project at path (nothing for a missing one).
    std::function<void(const QString& path)> make;
    int result;
    // 0 asks for the unnumbered episode of the older layout.
    int episode; // the episode read
    std::function<void(const PodcastRecord& settings, const PodcastRecord& episode)> check;
};

// The content is captured by value, so the callable stays usable after the row's temporary is
// gone.
std::function<void(const QString&)> bytes(const QByteArray& content)
{
    return [content](const QString& path) { writeFile(path, content); };
}

class ProjectBadInput : public testing::TestWithParam<BadInput> {};

TEST_P(ProjectBadInput, ClearResultOrFaithfulRoundTrip)
{
    const BadInput& row = GetParam();
    const QString folder = testsupport::testFolder();
    const QString path = folder + "/project.pdi";
    if (row.make)
        row.make(path);
    // Capture starts before the reads, so their log messages are recorded.
    testsupport::LogCapture log;

    // The "untouched" values show that a failing read leaves both records as they were.
    PodcastRecord settings;
    settings.FeedTitle = "untouched";
    PodcastRecord episode;
    episode.ItemTitle = "untouched";
    EXPECT_EQ(ReadPDISettings(path, settings), row.result);
    EXPECT_EQ(ReadPDIItem(path, row.episode, episode), row.result);

    if (row.result != PdiOk) {
        EXPECT_EQ(settings.FeedTitle, u8("untouched"));
        EXPECT_EQ(episode.ItemTitle, u8("untouched"));
        EXPECT_FALSE(pdiMessageText(row.result).isEmpty());
        // A failure must be logged with the file's path under the "va.podcast" category.
        EXPECT_TRUE(log.contains(path, "va.podcast"));
        // What cannot be read is never written over.
        if (QFileInfo::exists(path)) {
            const QByteArray before = hashOf(path);
            EXPECT_NE(WritePDISettings(path, settings), PdiOk);
            EXPECT_EQ(hashOf(path), before);
        }
        return;
    }
    row.check(settings, episode);

    // Saved in today's form and read again, nothing changes.
    const int savedAs = row.episode > 0 ? row.episode : 1;
    ASSERT_EQ(WritePDISettings(path, settings), PdiOk);
    ASSERT_EQ(WritePDIItem(path, episode, savedAs), PdiOk);
    PodcastRecord settingsAgain;
    PodcastRecord episodeAgain;
    ASSERT_EQ(ReadPDISettings(path, settingsAgain), PdiOk);
    ASSERT_EQ(ReadPDIItem(path, savedAs, episodeAgain), PdiOk);
    // Comparing record with record, rather than with the file, proves the save lost nothing the
    // read produced.
    expectSameSettings(settingsAgain, settings);
    expectSameEpisode(episodeAgain, episode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectBadInput,
    testing::Values(
        BadInput{"Garbage", bytes(QByteArray("\x00\x01\xff\xfe garbage\n==\n[\n]\n", 19)), PdiOk, 1,
                 [](const PodcastRecord& s, const PodcastRecord& e) {
                     EXPECT_EQ(s.TotalItems, 1);
                     EXPECT_EQ(s.PortNo, 21);
                     EXPECT_EQ(s.HostType, FtpHostType::None);
                     EXPECT_FALSE(s.Categories.has_value());
                     EXPECT_TRUE(e.ItemTitle.isEmpty());
                 }},
        BadInput{"TruncatedInsideAnEpisode",
                 bytes("[Settings]\r\nPodcastType=1\r\nFeedName=show.xml\r\nPDIVersion=3\r\n[ItemsInformation]\r\n"
                       "TotalItems=2\r\n[PodcastItem01]\r\nItemTitle=First\r\n[PodcastItem02]\r\nItemTi"),
                 PdiOk, 1,
                 [](const PodcastRecord& s, const PodcastRecord& e) {
                     EXPECT_EQ(s.PodcastType, 1);
                     EXPECT_EQ(s.FeedName, u8("show.xml"));
                     EXPECT_EQ(s.TotalItems, 2);
                     EXPECT_EQ(e.ItemTitle, u8("First"));
                 }},
        BadInput{"OlderVersionUnnumberedEpisode",
                 bytes("[Settings]\r\nFeedName=old.xml\r\n[AudioFile]\r\nAudioFilePath=C:\\old\\show.MP3\r\n"
                       "[FeedInfo]\r\nFeedDateTime=Wed, 02 Oct 2002 13:00:05 GMT\r\nFeedDescription=a\\eb\\nc\r\n"
                       "[PodcastItem]\r\nItemTitle=Old one\r\n[ItemItunesInfo]\r\nItemAuthor=Someone\r\n"),
                 PdiOk, 0,
                 [](const PodcastRecord& s, const PodcastRecord& e) {
                     EXPECT_EQ(s.FeedDateTime, u8("10/02/2002 13:00:05"));
                     EXPECT_EQ(s.FeedDescription, u8("a=b\r\nc"));
                     EXPECT_EQ(e.AudioFilePath, u8("C:\\old\\show.MP3"));
                     EXPECT_EQ(e.AudioKind, AudioFileKind::Mp3);
                     EXPECT_EQ(e.FileSize, 0);
                     EXPECT_EQ(e.ItemTitle, u8("Old one"));
                     EXPECT_EQ(e.ItemAuthor, u8("Someone"));
                     // An unnumbered episode without a date of its own has the feed's.
                     EXPECT_EQ(e.ItemDateTime, u8("10/02/2002 13:00:05"));
                 }},
        BadInput{"Windows1252Texts",
                 bytes("[FeedInfo]\r\nFeedTitle=Caf\xe9 \x80 \x93quoted\x94\r\n[PodcastItem01]\r\n"
                       "ItemTitle=Na\xefve & <b>\r\n"),
                 PdiOk, 1,
                 [](const PodcastRecord& s, const PodcastRecord& e) {
                     EXPECT_EQ(s.FeedTitle, u8("Café € “quoted”"));
                     EXPECT_EQ(e.ItemTitle, u8("Naïve & <b>"));
                 }},
        BadInput{"Utf8WithByteOrderMarkAndLineFeeds",
                 bytes("\xEF\xBB\xBF[Settings]\nFeedName=caf\xC3\xA9.xml\n[HostSelection]\nPortNo=abc\nHostType=9\n"),
                 PdiOk, 1,
                 [](const PodcastRecord& s, const PodcastRecord&) {
                     EXPECT_EQ(s.FeedName, u8("café.xml"));
                     EXPECT_EQ(s.PortNo, 21);
                     EXPECT_EQ(s.HostType, FtpHostType::None);
                 }},
        BadInput{"NumbersOutOfRange",
                 bytes("[Settings]\r\nPodcastType=255\r\nLastActivePage=-3\r\n[HostSelection]\r\nPortNo=70000\r\n"
                       "[FeedItunesInfo]\r\nFeedTotalCategories=1\r\nFeedCategory00=Arts\r\n"),
                 PdiOk, 1,
                 [](const PodcastRecord& s, const PodcastRecord&) {
                     EXPECT_EQ(s.PodcastType, 0);
                     EXPECT_EQ(s.LastActivePage, 0);
                     EXPECT_EQ(s.PortNo, 21);
                     EXPECT_EQ(s.Categories, QStringList{u8("Arts")});
                     EXPECT_EQ(s.SubCategories, QStringList{QString()});
                 }},
        // Counts the file cannot hold: reading them would walk millions of absent episodes, and the
        // next episode's number would overflow.
        BadInput{"EpisodeCountPastTheSections",
                 bytes("[Settings]\r\nPDIVersion=3\r\n[ItemsInformation]\r\nTotalItems=2147483647\r\n"
                       "[PodcastItem01]\r\nItemTitle=One\r\n"),
                 PdiDamagedCount, 1, nullptr},
        BadInput{"NegativeEpisodeCount", bytes("[ItemsInformation]\r\nTotalItems=-1\r\n"), PdiDamagedCount, 1,
                 nullptr},
        BadInput{"CategoryCountPastTheKeys",
                 bytes("[FeedItunesInfo]\r\nFeedTotalCategories=2000000000\r\nFeedCategory00=Arts\r\n"),
                 PdiDamagedCount, 1, nullptr},
        BadInput{"EpisodeAudioMissing",
                 bytes("[PodcastItem01]\r\nAudioFilePath=/nowhere/at all/take.wav\r\n"
                       "ItemTitle=\"Quoted\" title ‏עברית 😀\r\n"),
                 PdiOk, 1,
                 [](const PodcastRecord&, const PodcastRecord& e) {
                     EXPECT_EQ(e.AudioFilePath, u8("/nowhere/at all/take.wav"));
                     EXPECT_EQ(e.AudioKind, AudioFileKind::Wav);
                     EXPECT_EQ(e.FileSize, 0);
                     EXPECT_EQ(e.ItemTitle, u8("\"Quoted\" title ‏עברית 😀"));
                 }},
        // A feed name with a folder in it would have the feed written outside the project's folder.
        BadInput{"FeedNameLeavingTheFolder", bytes("[Settings]\r\nFeedName=../../somewhere/x.xml\r\n"),
                 PdiFeedNameNotPlain, 1, nullptr},
        BadInput{"FeedNameAbsolute", bytes("[Settings]\r\nFeedName=/home/anna/.profile\r\n"), PdiFeedNameNotPlain,
                 1, nullptr},
        BadInput{"FeedNameWindowsFolder", bytes("[Settings]\r\nFeedName=..\\feeds\\x.xml\r\n"),
                 PdiFeedNameNotPlain, 1, nullptr},
        BadInput{"FeedNameControlCharacter", bytes("[Settings]\r\nFeedName=show\x1b.xml\r\n"), PdiFeedNameNotPlain,
                 1, nullptr},
        BadInput{"Missing", nullptr, PdiCannotOpen, 1, nullptr},
        BadInput{"AFolder", [](const QString& path) { QDir().mkpath(path); }, PdiCannotOpen, 1, nullptr},
        BadInput{"TooLarge",
                 [](const QString& path) {
                     writeFile(path, "[Settings]\r\nFeedName=big.xml\r\n");
                     // resize pads the file with zero bytes to one byte past IniFile::maxFileSize,
                     // so only its size, not its content, is refused.
                     QFile(path).resize(platform::IniFile::maxFileSize + 1);
                 },
                 PdiCannotOpen, 1, nullptr}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The first layout is a single "[Feed File]=" line. The second has a Settings section but no
// PDIVersion, and the third states version 3.
TEST(ProjectVersion, OfEachGeneration)
{
    const QString folder = testsupport::testFolder();
    const struct {
        const char* name;
        QByteArray content;
        int version;
    } cases[] = {
        {"link.pdi", "[Feed File]=/home/anna/show.xml\r\n", 1},
        {"two.pdi", "[Settings]\r\nFeedName=show.xml\r\n", 2},
        {"three.pdi", "[Settings]\r\nPDIVersion=3\r\n", 3},
    };
    for (const auto& c : cases) {
        writeFile(folder + "/" + c.name, c.content);
        int version = 0;
        EXPECT_EQ(GetPDIVersion(folder + "/" + c.name, version), PdiOk) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
    }
    int version = 0;
    EXPECT_EQ(GetPDIVersion(folder + "/none.pdi", version), PdiCannotOpen);
    // The missing file still sets version to 2.
    EXPECT_EQ(version, 2);
}

// Values that a one-line file cannot hold as they stand come back as the record held them; line
// ends typed into a one-line field become blanks rather than breaking the file.
TEST(ProjectTexts, ComeBackExactly)
{
    // Each text goes into one-line fields and into multi-line fields. "\\e and \\n literally"
    // holds real backslashes, which must not come back as "=" and a line end.
    const QString path = testsupport::testFolder() + "/texts.pdi";
    const char* texts[] = {
        "Tom & Jerry", "<script>alert('x')</script>", "\"in quotes\"", "'single'", "  spaced  ",
        "a = b ; c", "; looks like a comment", "[Looks Like A Section]", "C:\\news\\today", "emoji 🎧🎙️",
        "עברית ومرحبا mixed", "\\e and \\n literally",
    };
    for (const char* raw : texts) {
        const QString text = u8(raw);
        PodcastRecord record;
        record.FeedTitle = text;
        record.FeedDescription = text + "\r\nsecond line";
        record.ItemTitle = text;
        record.ItemSummary = text;
        // The lone LF in this one-line field is expected back as a blank, while FeedDescription
        // keeps its CRLF.
        record.ItemDuration = text + "\nnext";
        ASSERT_EQ(WritePDIProject(path, record, 1), PdiOk) << raw;
        PodcastRecord read;
        ASSERT_EQ(ReadPDISettings(path, read), PdiOk);
        ASSERT_EQ(ReadPDIItem(path, 1, read), PdiOk);
        EXPECT_EQ(read.FeedTitle, text) << raw;
        EXPECT_EQ(read.FeedDescription, text + "\r\nsecond line") << raw;
        EXPECT_EQ(read.ItemTitle, text) << raw;
        EXPECT_EQ(read.ItemSummary, text) << raw;
        EXPECT_EQ(read.ItemDuration, text + " next") << raw;
    }
}

// A damaged count is refused by every function that reads or changes the project, and the file is
// left as it was.
TEST(ProjectDamagedCounts, RefusedEverywhere)
{
    // The same damaged count as the EpisodeCountPastTheSections row is checked here against every
    // reader and writer.
    const QString path = testsupport::testFolder() + "/damaged.pdi";
    writeFile(path, "[Settings]\r\nPDIVersion=3\r\n[ItemsInformation]\r\nTotalItems=2147483647\r\n"
                    "[PodcastItem01]\r\nItemTitle=One\r\n");
    const QByteArray before = hashOf(path);
    PodcastRecord record;
    QList<PodcastRecord> episodes;
    qint32 count = 0;
    int episode = 0;
    int version = 0;
    QString text;
    const struct {
        const char* name;
        std::function<int()> call;
    } calls[] = {
        {"ReadPDISettings", [&] { return ReadPDISettings(path, record); }},
        {"ReadPDIProject", [&] { return ReadPDIProject(path, record, episodes); }},
        {"AddPDIItem", [&] { return AddPDIItem(path, record, episode); }},
        {"DeletePDIItem", [&] { return DeletePDIItem(path, 1); }},
        {"GetPDIItemCount", [&] { return GetPDIItemCount(path, count); }},
        {"GetPDIVersion", [&] { return GetPDIVersion(path, version); }},
        {"ReadPDIItemString", [&] { return ReadPDIItemString(path, "ItemTitle", 1, text); }},
        {"MarkPDIItemsUploaded", [&] { return MarkPDIItemsUploaded(path, {"01"}); }},
        {"WritePDISettings", [&] { return WritePDISettings(path, record); }},
    };
    for (const auto& c : calls) {
        // A fresh capture for each call makes each call log the count by itself.
        testsupport::LogCapture log;
        EXPECT_EQ(c.call(), PdiDamagedCount) << c.name;
        EXPECT_TRUE(log.contains("2147483647 episodes counted", "va.podcast")) << c.name;
        EXPECT_EQ(hashOf(path), before) << c.name;
    }
    // AddPDIItem leaves its episode number at 0, and ReadPDIProject leaves the list empty.
    EXPECT_EQ(episode, 0);
    EXPECT_TRUE(episodes.isEmpty());
}

// A negative category count is no list: it reads as none and a project saved twice is the same file
// both times.
TEST(ProjectDamagedCounts, NegativeCategoryCountIsNoList)
{
    // The key FeedCategory00 exists but is ignored, because the count is negative.
    const QString path = testsupport::testFolder() + "/negative.pdi";
    writeFile(path, "[Settings]\r\nPDIVersion=3\r\n[FeedItunesInfo]\r\nFeedTotalCategories=-3\r\n"
                    "FeedCategory00=Arts\r\n[ItemsInformation]\r\nTotalItems=0\r\n");
    QByteArray saved[2];
    for (QByteArray& bytes : saved) {
        PodcastRecord record;
        ASSERT_EQ(ReadPDISettings(path, record), PdiOk);
        EXPECT_FALSE(record.Categories.has_value());
        EXPECT_FALSE(record.SubCategories.has_value());
        ASSERT_EQ(WritePDISettings(path, record), PdiOk);
        bytes = testsupport::readFile(path);
    }
    // The first save already writes a form that a second read and save reproduces byte for byte.
    EXPECT_EQ(saved[0], saved[1]);
}

// A project of the first layout, whose texts hold single backslashes (Windows paths, a share), reads
// exactly as that layout wrote it; once saved here it says which form its texts are in, and every
// text, of the episodes the save did not touch as well, reads back the same.
TEST(ProjectTexts, FirstLayoutReadsUnchangedAndKeepsItsTextsThroughASave)
{
    const QString path = testsupport::testFolder() + "/first.pdi";
    // In this layout only \n and \e are escapes. The double backslash before "studio" and the
    // single ones elsewhere stay as written, and episode 2 has only its iTunes section.
    writeFile(path, "[Settings]\r\nPDIVersion=3\r\n[FeedInfo]\r\n"
                    "FeedDescription=Kept on \\\\studio\\share and C:\\Podcasts\\nSecond line\r\n"
                    "[ItemsInformation]\r\nTotalItems=2\r\n"
                    "[PodcastItem01]\r\nItemDescription=From C:\\Podcasts\\show.mp3 where a\\eb\r\n"
                    "[ItemItunesInfo02]\r\nItemSummary=\\\\server\\show\\ntwo\r\n");
    const QString feed = u8("Kept on \\\\studio\\share and C:\\Podcasts\r\nSecond line");
    const QString first = u8("From C:\\Podcasts\\show.mp3 where a=b");
    const QString second = u8("\\\\server\\show\r\ntwo");
    // The first round reads the file as written and then saves the settings. The second round
    // reads the saved file, whose episode sections the settings save did not write.
    for (const char* stage : {"as the first layout wrote it", "after a save"}) {
        SCOPED_TRACE(stage);
        PodcastRecord settings;
        QList<PodcastRecord> episodes;
        ASSERT_EQ(ReadPDIProject(path, settings, episodes), PdiOk);
        ASSERT_EQ(episodes.size(), 2);
        EXPECT_EQ(settings.FeedDescription, feed);
        EXPECT_EQ(episodes[0].ItemDescription, first);
        EXPECT_EQ(episodes[1].ItemSummary, second);
        ASSERT_EQ(WritePDISettings(path, settings), PdiOk);
    }
    // The save marks the file as using backslash escapes, so a later read treats its backslashes
    // that way.
    EXPECT_TRUE(testsupport::readFile(path).contains("BackslashEscapes=1"));
}

} // namespace
