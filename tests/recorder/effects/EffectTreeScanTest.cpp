// The folder walk of the sound-effects tree on real folders made by the test: what it lists and in
// which order, what it leaves out, folders it cannot read, links that loop, abort, and the
// remembered folder with its questions.
#include "recorder/effects/EffectTreeScan.h"
#include "recorder/effects/LastSearchPath.h"

#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace recorder;

namespace {

// Makes an empty file. A failed ASSERT here only leaves this helper, and the test goes on.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Walks to the end and returns everything found, taking it as the tree does.
std::vector<EffectEntry> walkAll(const QString& root)
{
    // Drains the scan in batches of seven, sleeping 1 ms when none are ready. After 20 seconds it
    // stops waiting, so a walk that never ends fails the check below instead of hanging.
    EffectTreeScan scan(root);
    scan.start();
    std::vector<EffectEntry> all;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!scan.done() && std::chrono::steady_clock::now() < limit) {
        std::vector<EffectEntry> some = scan.take(7);
        if (some.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (EffectEntry& entry : some)
            all.push_back(std::move(entry));
    }
    EXPECT_TRUE(scan.done());
    return all;
}

// Each parent is an index into the same list, and a negative one means the top level. The strings
// come out as "parent/name", so "Cheers/Big.wma" is Big.wma under Cheers.
QStringList names(const std::vector<EffectEntry>& entries)
{
    QStringList out;
    for (const EffectEntry& entry : entries) {
        const QString parent = entry.parent < 0 ? QStringLiteral("root") : entries.at(std::size_t(entry.parent)).name;
        out << parent + "/" + entry.name;
    }
    return out;
}

class EffectTreeScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test works in its own Effects folder inside the test folder.
        root = testsupport::testFolder() + "/Effects";
        ASSERT_TRUE(QDir().mkpath(root));
    }
    QString root;
};

TEST_F(EffectTreeScanTest, ListsSubfoldersFirstAtEveryLevelAndOnlyAudioFiles)
{
    touch(root + "/Zap.WAV");
    touch(root + "/notes.txt");
    touch(root + "/.hidden.wav");
    ASSERT_TRUE(QDir(root).mkpath("Crowds/Cheers"));
    ASSERT_TRUE(QDir(root).mkpath(".cache"));
    touch(root + "/.cache/inside.wav");
    touch(root + "/Crowds/Applause.mp3");
    touch(root + "/Crowds/Cheers/Big.wma");
    touch(root + "/Crowds/Cheers/cover.jpg");

    const std::vector<EffectEntry> entries = walkAll(root);
    // Depth first, folders before files at each level: Crowds, then its subfolder Cheers with
    // Big.wma, then Crowds' own Applause.mp3, then the root's Zap.WAV. Hidden names, .cache's
    // contents, .txt and .jpg files are left out.
    EXPECT_EQ(names(entries), QStringList({"root/Crowds", "Crowds/Cheers", "Cheers/Big.wma", "Crowds/Applause.mp3",
                                           "root/Zap.WAV"}));
    // Paths keep their case: the file system here tells "Zap.WAV" from "zap.wav".
    EXPECT_EQ(entries.back().path, root + "/Zap.WAV");
    EXPECT_TRUE(entries.front().folder);
    EXPECT_FALSE(entries.back().folder);
}

TEST_F(EffectTreeScanTest, TellsAudioFilesByTheirExtensionInAnyCase)
{
    const struct {
        const char* name;
        bool listed;
    } cases[] = {{"a.mp3", true}, {"b.WaV", true}, {"c.Wma", true}, {"d.ogg", false}, {"mp3", false},
                 {"e.wav.txt", false}, {"f.", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isEffectFile(QString::fromLatin1(c.name)), c.listed) << c.name;
}

TEST_F(EffectTreeScanTest, LinksThatLoopEndAndLinksToFilesAreFollowed)
{
    ASSERT_TRUE(QDir(root).mkpath("Loops/Deeper"));
    touch(root + "/Loops/Deeper/Drum.wav");
    // Up points back to Loops and Top to the root by absolute path, so both loop. Linked.wav is a
    // relative link to a real file, and Dangling.wav points at nothing.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root + "/Loops/Deeper/Up").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/Loops/Top").constData()), 0);
    ASSERT_EQ(::symlink("Deeper/Drum.wav", QFile::encodeName(root + "/Loops/Linked.wav").constData()), 0);
    ASSERT_EQ(::symlink("nowhere.wav", QFile::encodeName(root + "/Loops/Dangling.wav").constData()), 0);

    const QStringList found = names(walkAll(root));
    // Each looping link is shown once and not walked into again.
    EXPECT_EQ(found.count("Deeper/Drum.wav"), 1) << found.join(", ").toStdString();
    EXPECT_EQ(found.count("Deeper/Up"), 1);
    EXPECT_EQ(found.count("Loops/Top"), 1);
    EXPECT_TRUE(found.contains("Loops/Linked.wav"));
    // A link whose target does not exist is not listed.
    EXPECT_FALSE(found.contains("Loops/Dangling.wav"));
}

TEST_F(EffectTreeScanTest, SkipsAFolderItCannotRead)
{
    ASSERT_TRUE(QDir(root).mkpath("Locked"));
    ASSERT_TRUE(QDir(root).mkpath("Open"));
    touch(root + "/Locked/secret.wav");
    touch(root + "/Open/free.wav");
    // Root reads every folder: the walk runs as a user who may not read the locked one.
    ASSERT_TRUE(QFile::setPermissions(root + "/Locked", QFileDevice::Permissions()));
    ASSERT_TRUE(testsupport::reachableByOthers(root + "/Open"));
    // Both results travel back as bits of one integer.
    const int result = testsupport::runAsUnprivilegedUser([&] {
        EffectTreeScan scan(root);
        scan.start();
        // The scan is waited on until it ends, and only then taken from, so take(100) gets
        // everything at once.
        while (!scan.ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::vector<EffectEntry> found = scan.take(100);
        const bool openListed = std::any_of(found.begin(), found.end(),
                                            [](const EffectEntry& entry) { return entry.name == "free.wav"; });
        // Bit 1 means exactly one folder counted as unreadable, and bit 2 means free.wav was still
        // found.
        return (scan.unreadable() == 1 ? 1 : 0) | (openListed ? 2 : 0);
    });
    // Owner permissions come back before the check, so a failing test does not leave a locked
    // folder behind.
    QFile::setPermissions(root + "/Locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(result, 3) << "1: the locked folder counted as unreadable, 2: the open one still walked";
}

TEST_F(EffectTreeScanTest, AMissingRootGivesNothingAndEnds)
{
    // A root that does not exist still ends within walkAll's time limit and yields no entries.
    const std::vector<EffectEntry> entries = walkAll(root + "/gone");
    EXPECT_TRUE(entries.empty());
}

TEST_F(EffectTreeScanTest, AbortStopsTheWalkWithWhatItFoundSoFar)
{
    // 40 folders of 50 files give 40 * 51 = 2040 entries in a full walk, counting each folder
    // itself.
    for (int f = 0; f < 40; ++f) {
        const QString sub = QStringLiteral("%1/F%2").arg(root).arg(f);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int i = 0; i < 50; ++i)
            touch(QStringLiteral("%1/%2.wav").arg(sub).arg(i));
    }
    EffectTreeScan scan(root);
    scan.start();
    // Waiting for the first entry makes the abort land while the walk is under way.
    while (scan.found() == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    scan.abort();
    while (!scan.ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(scan.aborted());
    EXPECT_LT(scan.found(), 40 * 51);
    // Everything found before the abort can still be taken, and once it is, the scan reports done.
    EXPECT_EQ(int64_t(scan.take(100000).size()), scan.found());
    EXPECT_TRUE(scan.done());
}

TEST(EffectSpinner, StepsEveryTwentyEntries)
{
    // The text steps every twenty entries through three shapes and wraps. 60 / 20 = 3 comes back
    // to "|", and 85 / 20 = 4 gives "/".
    const std::pair<int64_t, const char*> cases[] = {{0, "|"}, {19, "|"}, {20, "/"}, {40, "---"}, {60, "|"}, {85, "/"}};
    for (const auto& [entries, text] : cases)
        EXPECT_EQ(spinnerText(entries), QString::fromLatin1(text)) << entries;
}

class SearchFolderTest : public ::testing::Test {
protected:
    platform::MemorySettingsStore store;
    testsupport::ScriptedInteraction interaction;
    // The Messages object has an empty string table, the scripted answers and a title of its own.
    platform::Messages messages{platform::StringTable(), interaction, QStringLiteral("Wexo Ravadur")};
    QString folder = testsupport::testFolder();
};

TEST_F(SearchFolderTest, WithoutARememberedFolderTheBrowserOpens)
{
    interaction.expectChooseFolder(folder, "Select effects folder");
    EXPECT_EQ(chooseSearchFolder(store, messages, effectRootQuestions()), std::optional(folder));
    // A browser closed without a choice gives no folder at all.
    interaction.expectChooseFolder(std::nullopt, "Select effects folder");
    EXPECT_EQ(chooseSearchFolder(store, messages, effectRootQuestions()), std::nullopt);
}

TEST_F(SearchFolderTest, TheRememberedFolderIsOfferedAndTheAnswerDecides)
{
    // The folder is remembered under the effect-root key only, and the wizard's key stays empty.
    ASSERT_TRUE(writeLastSearchPath(store, effectRootKey(), folder));
    EXPECT_EQ(readLastSearchPath(store, effectRootKey()), folder);
    EXPECT_TRUE(readLastSearchPath(store, wizardSearchKey()).isEmpty());

    // Yes takes the remembered folder without opening the browser.
    interaction.expectMessageBox(platform::IDYES, "Do you want to load the last set directory?\n" + folder);
    EXPECT_EQ(chooseSearchFolder(store, messages, effectRootQuestions()), std::optional(folder));

    const QString other = folder + "/other";
    // No opens the browser, starting at the remembered folder, and the folder chosen there is
    // returned.
    interaction.expectMessageBox(platform::IDNO);
    interaction.expectChooseFolder(other);
    EXPECT_EQ(chooseSearchFolder(store, messages, effectRootQuestions()), std::optional(other));
    EXPECT_EQ(interaction.prompts().back().startFolder, folder);

    // Cancel gives no folder and opens no browser.
    interaction.expectMessageBox(platform::IDCANCEL);
    EXPECT_EQ(chooseSearchFolder(store, messages, effectRootQuestions()), std::nullopt);
}

TEST_F(SearchFolderTest, ARememberedFolderThatIsGoneIsReportedAndForgotten)
{
    const QString gone = folder + "/gone";
    ASSERT_TRUE(writeLastSearchPath(store, wizardSearchKey(), gone));
    interaction.expectMessageBox(platform::IDOK,
                                 "Last set directory " + gone + " does not exist. Please select another directory.");
    interaction.expectChooseFolder(folder, "Where are your Tracks?");
    EXPECT_EQ(chooseSearchFolder(store, messages, wizardSearchQuestions()), std::optional(folder));
    // The wizard's questions carry their own caption, not the title given to Messages.
    EXPECT_EQ(interaction.prompts().front().caption, "Vexal Audio");
    // The forgotten folder is not where the browser starts.
    EXPECT_NE(interaction.prompts().back().startFolder, gone);
}

} // namespace
