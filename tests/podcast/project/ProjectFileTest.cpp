// Podcast projects saved and opened again: every value and every episode comes back, the layout is
// what other readers of the file expect, episodes are deleted and renumbered, and a failing save
// leaves the old file as it was.
#include "podcast/project/ProjectFile.h"
#include "podcast/project/ProjectFileKeys.h"

#include "tests/podcast/ProjectFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace podcast;
using namespace projectfixtures;
using testsupport::hashOf;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

class ProjectFileTest : public testing::Test {
protected:
    // Every test works in the folder testsupport::testFolder() gives, and the other files a test
    // names (save-as targets, copies, missing projects) sit beside weekly.pdi there.
    QString folder = testsupport::testFolder();
    QString path = folder + "/weekly.pdi";

    // A project of three episodes written the way the builder does: settings, then each episode.
    void writeThreeEpisodes()
    {
        // The settings are written before any episode, as a project is built up; setEpisode then
        // fills only the episode fields of the same record for each number, so the settings fields
        // stay those of sampleSettings(). ASSERT_EQ in this void helper returns from the helper
        // alone, so the calling test goes on after a failed write, but the failure is still
        // reported.
        PodcastRecord record = sampleSettings();
        ASSERT_EQ(WritePDISettings(path, record), PdiOk);
        for (int n = 1; n <= 3; ++n) {
            setEpisode(record, n, folder);
            ASSERT_EQ(WritePDIItem(path, record, n), PdiOk);
        }
    }

    // EXPECT rather than ASSERT because the helper returns a value; on a failed read the default
    // record comes back and the comparisons that follow fail as well.
    PodcastRecord readEpisode(int n)
    {
        PodcastRecord record;
        EXPECT_EQ(ReadPDIItem(path, n, record), PdiOk);
        return record;
    }
};

TEST_F(ProjectFileTest, SettingsAndEveryEpisodeReadBack)
{
    writeThreeEpisodes();
    PodcastRecord settings;
    ASSERT_EQ(ReadPDISettings(path, settings), PdiOk);
    expectSameSettings(settings, sampleSettings());
    for (int n = 1; n <= 3; ++n) {
        PodcastRecord expected;
        setEpisode(expected, n, folder);
        expectSameEpisode(readEpisode(n), expected);
    }
    // The version is 3 after plain settings and episode writes, with no separate call to stamp it.
    int version = 0;
    ASSERT_EQ(GetPDIVersion(path, version), PdiOk);
    EXPECT_EQ(version, 3);
}

// WritePDIProject saves the settings and one episode in a single call. Episode 2 already exists,
// so its keys must be replaced rather than added again, and episodes 1 and 3 must be left as they
// were.
TEST_F(ProjectFileTest, SavingAgainUpdatesInPlaceWithoutDuplicates)
{
    writeThreeEpisodes();
    PodcastRecord record = sampleSettings();
    record.FeedTitle = "Renamed";
    record.Categories = QStringList{"Music"};
    record.SubCategories = QStringList{"Jazz"};
    setEpisode(record, 2, folder);
    record.ItemTitle = "Second, edited";
    ASSERT_EQ(WritePDIProject(path, record, 2), PdiOk);

    PodcastRecord read;
    ASSERT_EQ(ReadPDISettings(path, read), PdiOk);
    expectSameSettings(read, record);
    EXPECT_EQ(readEpisode(2).ItemTitle, u8("Second, edited"));
    PodcastRecord first;
    setEpisode(first, 1, folder);
    expectSameEpisode(readEpisode(1), first);
    // Counting the section header and a settings key in the raw text finds duplicates that a
    // reader taking only the first occurrence would hide.
    EXPECT_EQ(QString::fromUtf8(readFile(path)).count("[PodcastItem02]"), 1);
    EXPECT_EQ(QString::fromUtf8(readFile(path)).count("FeedTitle="), 1);
}

TEST_F(ProjectFileTest, LayoutAsOtherReadersSeeIt)
{
    writeThreeEpisodes();
    const QByteArray bytes = readFile(path);
    // Lines end in CR LF, and [Settings] opens with PodcastType, LastActivePage and FeedName in
    // that order; other readers of the file are expected to rely on these exact bytes.
    EXPECT_TRUE(bytes.startsWith("[Settings]\r\nPodcastType=1\r\nLastActivePage=6\r\nFeedName=weekly.xml\r\n"));
    // The description keeps one line with no second '=': an '=' is stored as \e and a line end as
    // \n, as escapeText does. The rest of the line is compared byte for byte.
    EXPECT_TRUE(bytes.contains("FeedDescription=Line one \\e first\\nLine two: \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\r\n"));
    // Categories are stored as a count followed by zero-based, two-digit numbered keys, with each
    // category next to its subcategory.
    EXPECT_TRUE(bytes.contains("FeedTotalCategories=3\r\nFeedCategory00=Arts\r\nFeedSubCategory00=Design\r\n"));

    // An external Python script parses the file as an INI reader would and prints every section
    // and its keys as one JSON object; a nonzero exit code fails the test with the script's error
    // output.
    const testsupport::ToolResult result = testsupport::runPythonScript("ini_configparser.py", {path});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject sections = QJsonDocument::fromJson(result.out).object();
    // QJsonObject::keys() is sorted, so this list is alphabetical rather than in file order. It
    // shows that each of the three episodes has both a PodcastItem and an ItemItunesInfo section
    // and that no other section appears.
    EXPECT_EQ(sections.keys(), (QStringList{"FeedInfo", "FeedItunesInfo", "HostSelection", "ID3Tag", "ItemItunesInfo01",
                                            "ItemItunesInfo02", "ItemItunesInfo03", "ItemsInformation", "MoreInfo",
                                            "PodcastItem01", "PodcastItem02", "PodcastItem03", "Settings", "UploadInfo"}));
    const QJsonObject settings = sections.value("Settings").toObject();
    // The script gives every value as text. PDIVersion sits in [Settings], the port from
    // sampleSettings in [HostSelection], and the episode count in [ItemsInformation].
    EXPECT_EQ(settings.value("PDIVersion").toString(), u8("3"));
    EXPECT_EQ(sections.value("HostSelection").toObject().value("PortNo").toString(), u8("2121"));
    EXPECT_EQ(sections.value("ItemsInformation").toObject().value("TotalItems").toString(), u8("3"));
    // Booleans are stored as 0 or 1.
    EXPECT_EQ(sections.value("PodcastItem02").toObject().value("ItemUploaded").toString(), u8("0"));
    // A title in quotes is quoted once more, so that a reader that strips one pair gets it back.
    EXPECT_EQ(sections.value("FeedInfo").toObject().value("FeedTitle").toString(),
              u8("Anna's \"Weekly\" <News> & Views 🎙️"));
}

// Numbers below 10 get a leading zero and wider numbers are written in full, e.g. 7 gives "07" and
// 1234 gives "1234".
TEST_F(ProjectFileTest, SectionAndKeyNumbers)
{
    const struct {
        int number;
        const char* text;
    } cases[] = {{0, "00"}, {1, "01"}, {7, "07"}, {12, "12"}, {100, "100"}, {1234, "1234"}};
    for (const auto& c : cases)
        EXPECT_EQ(pdi::sectionNumber(c.number), u8(c.text)) << c.number;

    PodcastRecord record;
    setEpisode(record, 7, folder);
    // Writing one episode alone is enough for it to be read back: the file begins with its
    // [PodcastItem07] section, and its iTunes section comes later.
    ASSERT_EQ(WritePDIItem(path, record, 7), PdiOk);
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("[PodcastItem07]\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n[ItemItunesInfo07]\r\n"));
    expectSameEpisode(readEpisode(7), record);
}

// A PodcastType of 255 is written as 0 and read back as 0, while PortNo still reads 2121, so one
// value brought into range does not disturb the others.
TEST_F(ProjectFileTest, PodcastTypeAndNumbersOutOfRange)
{
    PodcastRecord record = sampleSettings();
    record.PodcastType = 255;
    ASSERT_EQ(WritePDISettings(path, record), PdiOk);
    EXPECT_TRUE(readFile(path).startsWith("[Settings]\r\nPodcastType=0\r\n"));
    PodcastRecord read;
    ASSERT_EQ(ReadPDISettings(path, read), PdiOk);
    EXPECT_EQ(read.PodcastType, 0);
    EXPECT_EQ(read.PortNo, 2121);
}

// The size of an episode's audio is the file's here; an episode whose audio is only on the server
// keeps the size it was published with.
TEST_F(ProjectFileTest, EpisodeAudioKindAndSize)
{
    // 1234 bytes make a real audio file whose size differs from every published size in the table.
    writeFile(folder + "/talk.WAV", QByteArray(1234, 'x'));
    // The kind follows the extension, upper case included. The size is the file's own when the
    // file exists, otherwise the stored published size: a missing file saved with 504811 reads
    // 504811, and one saved with 0 reads 0.
    const struct {
        const char* file;
        qint64 published;
        AudioFileKind kind;
        qint64 size;
    } cases[] = {
        {"talk.WAV", 0, AudioFileKind::Wav, 1234},
        {"talk.WAV", 504811, AudioFileKind::Wav, 1234},
        {"missing.mp3", 0, AudioFileKind::Mp3, 0},
        {"missing.mp3", 504811, AudioFileKind::Mp3, 504811},
        {"missing.wma", 0, AudioFileKind::Wma, 0},
        {"notes.txt", 0, AudioFileKind::None, 0},
    };
    for (const auto& c : cases) {
        PodcastRecord record;
        record.AudioFilePath = folder + "/" + c.file;
        record.FileSize = c.published;
        // Each case overwrites episode 1 of the same file.
        ASSERT_EQ(WritePDIItem(path, record, 1), PdiOk);
        PodcastRecord read;
        // FileSize is preset to 99 to show that ReadPDIItem sets the size on every path, zero
        // included, and does not leave the caller's value.
        read.FileSize = 99;
        ASSERT_EQ(ReadPDIItem(path, 1, read), PdiOk);
        EXPECT_EQ(read.AudioKind, c.kind) << c.file;
        EXPECT_EQ(read.FileSize, c.size) << c.file;
    }
}

// After episode 2 of 3 is deleted, episode 3's content becomes episode 2, the count is 2, and the
// settings are unchanged.
TEST_F(ProjectFileTest, DeletingAnEpisodeMovesTheLaterOnesDown)
{
    writeThreeEpisodes();
    ASSERT_EQ(DeletePDIItem(path, 2), PdiOk);
    qint32 count = 0;
    ASSERT_EQ(GetPDIItemCount(path, count), PdiOk);
    EXPECT_EQ(count, 2);
    PodcastRecord first;
    setEpisode(first, 1, folder);
    PodcastRecord third;
    setEpisode(third, 3, folder);
    expectSameEpisode(readEpisode(1), first);
    expectSameEpisode(readEpisode(2), third);
    const QString text = QString::fromUtf8(readFile(path));
    // Both sections of the old last number must be gone, not just emptied.
    EXPECT_FALSE(text.contains("PodcastItem03"));
    EXPECT_FALSE(text.contains("ItemItunesInfo03"));
    PodcastRecord settings;
    ASSERT_EQ(ReadPDISettings(path, settings), PdiOk);
    EXPECT_EQ(settings.FeedTitle, sampleSettings().FeedTitle);

    // An episode the project does not hold changes nothing.
    const QByteArray before = hashOf(path);
    // A number past the count and zero are both answered with PdiOk.
    EXPECT_EQ(DeletePDIItem(path, 5), PdiOk);
    EXPECT_EQ(DeletePDIItem(path, 0), PdiOk);
    // Hashes of the file taken before and after must match, so not one byte was rewritten.
    EXPECT_EQ(hashOf(path), before);
}

// AddPDIItem appends after the last episode and reports its number (4) through the out parameter.
// It also resets the record passed in: the settings stay, with TotalItems now 4, and the episode
// fields are cleared to defaults such as ItemBlock "No".
TEST_F(ProjectFileTest, AddingAnEpisodeAfterTheLast)
{
    writeThreeEpisodes();
    PodcastRecord record = sampleSettings();
    setEpisode(record, 3, folder);
    int episode = 0;
    ASSERT_EQ(AddPDIItem(path, record, episode), PdiOk);
    EXPECT_EQ(episode, 4);
    PodcastRecord expected = sampleSettings();
    expected.TotalItems = 4;
    expectSameSettings(record, expected);
    EXPECT_TRUE(record.ItemTitle.isEmpty());
    EXPECT_TRUE(record.AudioFilePath.isEmpty());
    // A new episode must not publish the previous one's length, nor its guid, by which podcast
    // clients would take it for the previous one.
    EXPECT_TRUE(record.ItemDuration.isEmpty());
    EXPECT_TRUE(record.ItemGuid.isEmpty());
    EXPECT_EQ(record.ItemBlock, u8("No"));

    qint32 count = 0;
    ASSERT_EQ(GetPDIItemCount(path, count), PdiOk);
    EXPECT_EQ(count, 4);
    // The reset record is exactly what the file now holds as episode 4, and episode 3 is
    // unchanged.
    expectSameEpisode(readEpisode(4), record);
    PodcastRecord third;
    setEpisode(third, 3, folder);
    expectSameEpisode(readEpisode(3), third);

    PodcastRecord untouched = record;
    // A project that does not exist gives PdiCannotOpen. The out number keeps its earlier value of
    // 4, and no file is created under that name.
    EXPECT_EQ(AddPDIItem(folder + "/none.pdi", untouched, episode), PdiCannotOpen);
    EXPECT_EQ(episode, 4);
    EXPECT_FALSE(QFileInfo::exists(folder + "/none.pdi"));
}

TEST_F(ProjectFileTest, OneKeyReadersAndUploadedMarks)
{
    writeThreeEpisodes();
    PodcastRecord third;
    setEpisode(third, 3, folder);
    third.ItemUploaded = false;
    ASSERT_EQ(WritePDIItem(path, third, 3), PdiOk);
    // Episodes are marked by their two-digit numbers as text. Only "02" is marked, so episode 1
    // keeps the flag its write gave it and episode 3 stays false.
    ASSERT_EQ(MarkPDIItemsUploaded(path, {"02"}), PdiOk);
    const bool expected[] = {true, true, false};
    for (int n = 1; n <= 3; ++n) {
        // Each flag starts as the opposite of the expected value, so a read that returned PdiOk
        // without setting it would fail.
        bool uploaded = !expected[n - 1];
        ASSERT_EQ(ReadPDIItemBool(path, pdi::kItemUploaded, n, uploaded), PdiOk);
        EXPECT_EQ(uploaded, expected[n - 1]) << n;
    }
    QString title;
    // The one-key readers take a key name from pdi and an episode number, and they must agree with
    // a full ReadPDIItem.
    ASSERT_EQ(ReadPDIItemString(path, pdi::kItemTitle, 3, title), PdiOk);
    EXPECT_EQ(title, readEpisode(3).ItemTitle);
    QString feedPath;
    ASSERT_EQ(ReadPDIFeedPath(path, feedPath), PdiOk);
    EXPECT_EQ(feedPath, sampleSettings().FeedFilePath);
}

TEST_F(ProjectFileTest, NewProjectHoldsOneEpisodeAndTheCurrentVersion)
{
    // A stale episode 5 is written first to show that CreateNewPDIFile replaces the file rather
    // than merging with it.
    writeFile(path, "[PodcastItem05]\r\nItemTitle=stale\r\n");
    PodcastRecord record = sampleSettings();
    setEpisode(record, 1, folder);
    record.ItemUploaded = true;
    ASSERT_EQ(CreateNewPDIFile(path, record), PdiOk);
    // The record passed in is updated to a count of 1, and the episode is read back as not
    // uploaded even though the record said it was.
    EXPECT_EQ(record.TotalItems, 1);
    int version = 0;
    ASSERT_EQ(GetPDIVersion(path, version), PdiOk);
    EXPECT_EQ(version, 3);
    EXPECT_FALSE(readFile(path).contains("stale"));
    const PodcastRecord read = readEpisode(1);
    EXPECT_EQ(read.ItemTitle, record.ItemTitle);
    EXPECT_FALSE(read.ItemUploaded);
}

// Saving an unsaved project under a name keeps every episode it has, and replaces (never merges
// with) whatever the chosen file held.
TEST_F(ProjectFileTest, SaveAsKeepsEveryEpisodeAndReplacesTheTarget)
{
    writeThreeEpisodes();
    const QString target = folder + "/chosen.pdi";
    // The target already holds an episode 4 and a count of 4, so a merge would show up as the old
    // title or a count of 4.
    writeFile(target, "[PodcastItem04]\r\nItemTitle=from an older project\r\n[ItemsInformation]\r\nTotalItems=4\r\n");
    const QByteArray sourceBefore = hashOf(path);
    PodcastRecord record = sampleSettings();
    setEpisode(record, 2, folder);
    record.ItemTitle = "Edited before saving";
    ASSERT_EQ(SavePDIProjectAs(path, target, record, 2), PdiOk);

    // The source keeps its old bytes even though the saved record carries an edited title for
    // episode 2.
    EXPECT_EQ(hashOf(path), sourceBefore);
    EXPECT_FALSE(readFile(target).contains("older project"));
    qint32 count = 0;
    ASSERT_EQ(GetPDIItemCount(target, count), PdiOk);
    EXPECT_EQ(count, 3);
    PodcastRecord episode;
    ASSERT_EQ(ReadPDIItem(target, 2, episode), PdiOk);
    EXPECT_EQ(episode.ItemTitle, u8("Edited before saving"));
    PodcastRecord third;
    setEpisode(third, 3, folder);
    // Episode 3 is copied unchanged from the source project.
    ASSERT_EQ(ReadPDIItem(target, 3, episode), PdiOk);
    expectSameEpisode(episode, third);

    EXPECT_EQ(SavePDIProjectAs(path, "", record, 1), PdiInvalidFileName);
}

// The whole project read from one reading of the file gives what reading each episode gives, and
// written again at once gives the same file.
TEST_F(ProjectFileTest, WholeProjectReadAndWrittenAtOnce)
{
    writeThreeEpisodes();
    PodcastRecord settings;
    QList<PodcastRecord> episodes;
    ASSERT_EQ(ReadPDIProject(path, settings, episodes), PdiOk);
    expectSameSettings(settings, sampleSettings());
    ASSERT_EQ(episodes.size(), 3);
    for (int n = 1; n <= 3; ++n)
        expectSameEpisode(episodes[n - 1], readEpisode(n));

    const QString copy = folder + "/copy.pdi";
    // The copy starts with a stale episode 5 that must not survive.
    writeFile(copy, "[PodcastItem05]\r\nItemTitle=stale\r\n");
    // TotalItems is set to a wrong 7. The copy matches the original byte for byte, which holds
    // TotalItems=3, so CreatePDIProject counts the list it is given.
    settings.TotalItems = 7;
    ASSERT_EQ(CreatePDIProject(copy, settings, episodes), PdiOk);
    EXPECT_EQ(readFile(copy), readFile(path));
    EXPECT_EQ(CreatePDIProject("", settings, episodes), PdiInvalidFileName);

    PodcastRecord untouched = sampleSettings();
    QList<PodcastRecord> kept{untouched};
    // A missing file leaves both out parameters as they were: the settings still match
    // sampleSettings, and the list keeps its one entry.
    EXPECT_EQ(ReadPDIProject(folder + "/missing.pdi", untouched, kept), PdiCannotOpen);
    expectSameSettings(untouched, sampleSettings());
    EXPECT_EQ(kept.size(), 1);
}

// The episodes handed one by one are those the whole read gives, in order, until the receiver says
// stop; a file that cannot be read hands none.
TEST_F(ProjectFileTest, EpisodesHandedOneByOneUntilTheReceiverStops)
{
    writeThreeEpisodes();
    // The receiver returns whether to go on. Returning false after episode stopAfter ends the
    // handing there, so 3 receives all three episodes, 2 receives 1 and 2, and 1 receives only 1.
    for (const int stopAfter : {3, 2, 1}) {
        PodcastRecord settings;
        QList<int> numbers;
        ASSERT_EQ(ReadPDIEpisodes(path, settings,
                                  [&](int number, const PodcastRecord& episode) {
                                      // The settings are already filled in when the first episode
                                      // is handed over.
                                      expectSameSettings(settings, sampleSettings());
                                      expectSameEpisode(episode, readEpisode(number));
                                      numbers << number;
                                      return number < stopAfter;
                                  }),
                  PdiOk);
        QList<int> expected;
        for (int n = 1; n <= stopAfter; ++n)
            expected << n;
        EXPECT_EQ(numbers, expected);
    }
    PodcastRecord untouched = sampleSettings();
    int handed = 0;
    // This receiver would return true on every call, so handed staying 0 shows that no call was
    // made.
    const auto count = [&](int, const PodcastRecord&) { return ++handed > 0; };
    EXPECT_EQ(ReadPDIEpisodes(folder + "/missing.pdi", untouched, count), PdiCannotOpen);
    EXPECT_EQ(handed, 0);
    expectSameSettings(untouched, sampleSettings());
}

// The episode count is the file's own word; one the file cannot hold is refused, never read as
// millions of empty episodes.
TEST_F(ProjectFileTest, WholeProjectReadWithADamagedCount)
{
    struct Case {
        const char* count;
        int result;
        qsizetype episodes;
    };
    // Each row gives the TotalItems text, the expected result and how many episodes come back.
    // Counts of 0 and 2 are used as they stand although three episode sections remain, "x" yields
    // one episode, and -4, 40 and 2147483647 are refused with nothing read.
    const Case cases[] = {{"0", PdiOk, 0},           {"2", PdiOk, 2},           {"x", PdiOk, 1},
                          {"-4", PdiDamagedCount, 0}, {"40", PdiDamagedCount, 0}, {"2147483647", PdiDamagedCount, 0}};
    for (const Case& c : cases) {
        // A damaged project is not written into: each case starts afresh.
        QFile::remove(path);
        writeThreeEpisodes();
        // Only the count line is changed; every episode section stays as written.
        const QByteArray text = readFile(path).replace("TotalItems=3", QByteArray("TotalItems=") + c.count);
        writeFile(path, text);
        PodcastRecord settings;
        QList<PodcastRecord> episodes;
        ASSERT_EQ(ReadPDIProject(path, settings, episodes), c.result) << c.count;
        EXPECT_EQ(episodes.size(), c.episodes) << c.count;
        // The episodes that come back are the file's first ones, in order.
        for (qsizetype i = 0; i < episodes.size(); ++i)
            expectSameEpisode(episodes[i], readEpisode(int(i + 1)));
    }
}

// A save that fails half-way (the disk refuses more bytes) leaves the old project byte for byte.
TEST_F(ProjectFileTest, FailingSaveLeavesTheOldFile)
{
    writeThreeEpisodes();
    const QByteArray before = readFile(path);
    PodcastRecord record = sampleSettings();
    // A 64 KiB description makes every save larger than the limit of the old size plus 100 bytes,
    // so each save fails partway.
    record.FeedDescription = QString(64 * 1024, QLatin1Char('d'));
    setEpisode(record, 1, folder);
    {
        // The limit applies only inside these braces, so the file is read back afterwards without
        // it.
        wavefixtures::FileSizeLimit limit(before.size() + 100);
        EXPECT_EQ(WritePDISettings(path, record), PdiCannotCreate);
        EXPECT_EQ(WritePDIProject(path, record, 1), PdiCannotCreate);
        EXPECT_EQ(CreateNewPDIFile(path, record), PdiCannotCreate);
        // A save-as onto the same path and a whole-project write with two episodes must fail the
        // same way.
        EXPECT_EQ(SavePDIProjectAs(path, path, record, 1), PdiCannotCreate);
        EXPECT_EQ(CreatePDIProject(path, record, {record, record}), PdiCannotCreate);
    }
    EXPECT_EQ(readFile(path), before);
    // The folder holds only weekly.pdi afterwards, so no partial or temporary file is left beside
    // it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"weekly.pdi"});
}

} // namespace
