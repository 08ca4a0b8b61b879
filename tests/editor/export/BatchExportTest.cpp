// The batch export's run without its windows: which documents go to which files, what an existing
// file, a cancel, a failure and a full disk do, and what the user is told; with fakes of the export
// windows and of the main window.
#include "editor/export/BatchExport.h"

#include "common/EditorMessages.h"
#include "platform/ui/Messages.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

using testsupport::ScriptedInteraction;

namespace {

TEST(BatchExportNames, TheExtensionAfterTheLastDotGoes)
{
    const struct {
        const char* file;
        const char* target;
    } cases[] = {
        {"/music/show.wav", "/out/show.mp3"},
        {"/music/show.final.WAV", "/out/show.final.mp3"},
        {"/music/v1.2 intro", "/out/v1.mp3"},
        {"/music/no extension", "/out/no extension.mp3"},
        {"/music/.hidden", "/out/.hidden.mp3"},
        {"Untitled3.wav", "/out/Untitled3.mp3"},
        {"/music/a.flac", "/out/a.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batchTargetName("/out", c.file, ".mp3"), QString::fromUtf8(c.target)) << c.file;
}

class Fakes : public BatchExportHost, public BatchExportWindows {
public:
    DocumentList list;
    QStringList calls;
    std::map<QString, int> mp3Outcomes; // target -> the window's outcome (0 written)
    std::map<QString, WmaOutcome> wmaOutcomes;

    DocumentList& documents() override { return list; }
    void makeCurrent(int index) override
    {
        list.setCurrent(index);
        calls << QStringLiteral("current %1").arg(index);
    }
    void editSongInfo(TDocumentRecord& document) override
    {
        calls << "song info " + document.displayName;
        document.id3v2.emplace();
        document.id3v2->SetTitle(document.displayName);
    }
    void documentRenamed(TDocumentRecord& document) override { calls << "renamed " + document.displayName; }
    int prepareMp3(const QString& source, const QString& target, const editor::TID3v2* tag) override
    {
        calls << QStringLiteral("prepare %1 %2 %3")
                     .arg(QFileInfo(source).fileName(), QFileInfo(target).fileName(), tag ? tag->Title() : "-");
        return 0;
    }
    int showMp3(bool first, int bitRate, int* rateUsed) override
    {
        calls << QStringLiteral("mp3 %1 %2").arg(first ? "SaveAs" : "Save").arg(bitRate);
        const QString target = lastTarget();
        const auto found = mp3Outcomes.find(QFileInfo(target).fileName());
        const int outcome = found == mp3Outcomes.end() ? 0 : found->second;
        if (outcome == 0)
            testsupport::writeFile(target, "mp3");
        *rateUsed = 96;
        return outcome;
    }
    void startWmaBatch() override { calls << QStringLiteral("wma batch"); }
    WmaOutcome exportWma(const QString& source, const QString& target) override
    {
        calls << QStringLiteral("wma %1 %2").arg(QFileInfo(source).fileName(), QFileInfo(target).fileName());
        const auto found = wmaOutcomes.find(QFileInfo(target).fileName());
        const WmaOutcome outcome = found == wmaOutcomes.end() ? WmaOutcome{} : found->second;
        if (outcome.kind == WmaOutcome::Kind::Done)
            testsupport::writeFile(target, "wma");
        return outcome;
    }
    QString targetOf(const QString& call) const { return call.section(' ', 2, 2); }
    QString lastTarget() const
    {
        for (auto call = calls.crbegin(); call != calls.crend(); ++call)
            if (call->startsWith("prepare"))
                return out + "/" + call->section(' ', 2, 2);
        return {};
    }
    QString out;
};

class BatchExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(out));
        fakes.out = out;
        int made = 0;
        for (const char* name : {"one.wav", "two", "three.mp3"}) {
            auto document = std::make_unique<TDocumentRecord>();
            document->documentFile = folder + "/" + name;
            document->displayName = QString::fromLatin1(name);
            const QString working = QStringLiteral("%1/work%2.wav").arg(folder).arg(made++);
            document->workingFile = wavefixtures::soxWave(working, 16, 1, 8000);
            document->waveFormat = makePcmFormat(8000, 16, 1);
            document->saveState = SaveState::Modified;
            document->sourceKind = SourceKind::Wave;
            fakes.list.append(std::move(document));
        }
        fakes.list.setCurrent(1);
    }
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    BatchExport batch(int64_t freeBytes = -1)
    {
        return BatchExport(fakes, fakes, {messages, [freeBytes](const QString&) { return freeBytes; }});
    }

    QString folder = testsupport::testFolder();
    QString out = folder + "/out";
    ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    Fakes fakes;
};

// The first MP3 asks the user; the later ones start at its rate. The documents then go by their
// MP3s, with the song information the dialog gave them, and the one current before is current
// again.
TEST_F(BatchExportTest, Mp3BatchExportsEveryDocumentAndSaysSo)
{
    ui.expectMessageBox(platform::IDOK, "All opened files converted successfully.");
    BatchExport run = batch();
    run.run({out, BatchFormat::Mp3, true, false});
    EXPECT_EQ(fakes.calls,
              QStringList({"current 0", "song info one.wav", "prepare work0.wav one.mp3 one.wav", "mp3 SaveAs 0",
                           "renamed one.mp3", "current 1", "song info two", "prepare work1.wav two.mp3 two",
                           "mp3 Save 96", "renamed two.mp3", "current 2", "song info three.mp3",
                           "prepare work2.wav three.mp3 three.mp3", "mp3 Save 96", "renamed three.mp3",
                           "current 1"}));
    EXPECT_EQ(run.written(), QStringList({out + "/one.mp3", out + "/two.mp3", out + "/three.mp3"}));
    const TDocumentRecord& first = *fakes.list.at(0);
    EXPECT_EQ(first.documentFile, out + "/one.mp3");
    EXPECT_EQ(first.sourceKind, SourceKind::Mp3);
    EXPECT_EQ(first.sourceBitRate, 96);
    EXPECT_EQ(first.saveState, SaveState::Unchanged);
    ASSERT_TRUE(first.id3v1.has_value());
    EXPECT_EQ(first.id3v1->Title(), QStringLiteral("one.wav"));
}

// Existing files are kept unless the user chose to overwrite them; the summary then says some
// were not saved. Without the song information option the documents' own tags still go with them.
TEST_F(BatchExportTest, ExistingFilesAreSkippedUnlessOverwritten)
{
    testsupport::writeFile(out + "/two.mp3", "the user's");
    fakes.list.at(2)->id3v2.emplace();
    fakes.list.at(2)->id3v2->SetTitle(QStringLiteral("Kept"));
    ui.expectMessageBox(platform::IDOK, "already existing at the Save location");
    batch().run({out, BatchFormat::Mp3, false, false});
    EXPECT_EQ(fakes.calls, QStringList({"current 0", "prepare work0.wav one.mp3 -", "mp3 SaveAs 0", "renamed one.mp3",
                                        "current 2", "prepare work2.wav three.mp3 Kept", "mp3 Save 96",
                                        "renamed three.mp3", "current 1"}));
    EXPECT_EQ(testsupport::readFile(out + "/two.mp3"), QByteArray("the user's"));
    EXPECT_EQ(fakes.list.at(1)->documentFile, folder + "/two");

    fakes.calls.clear();
    ui.expectMessageBox(platform::IDOK, "All opened files converted successfully.");
    batch().run({out, BatchFormat::Mp3, false, true});
    EXPECT_EQ(fakes.calls.filter("prepare").size(), 3);
}

// A cancel in the second MP3 window ends the batch: the first document stays exported, the second
// and third are as they were, nothing of theirs is written, and the user is told how far it came.
TEST_F(BatchExportTest, ACancelEndsTheBatchWhereItIs)
{
    fakes.mp3Outcomes = {{"two.mp3", 129}};
    ui.expectMessageBox(platform::IDOK, "Batch Export stopped: 1 of 3 files were exported.");
    BatchExport run = batch();
    run.run({out, BatchFormat::Mp3, false, false});
    EXPECT_EQ(run.written(), QStringList({out + "/one.mp3"}));
    EXPECT_EQ(fakes.calls.last(), QStringLiteral("current 1"));
    EXPECT_EQ(fakes.list.at(0)->sourceKind, SourceKind::Mp3);
    EXPECT_EQ(fakes.list.at(1)->documentFile, folder + "/two");
    EXPECT_EQ(fakes.list.at(1)->saveState, SaveState::Modified);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList({"one.mp3"}));
}

// A WMA batch leaves the documents as they are; a conversion that fails is listed by name and the
// summary does not claim success; a cancel ends it.
TEST_F(BatchExportTest, WmaBatchListsTheFilesThatFailed)
{
    using Kind = BatchExportWindows::WmaOutcome::Kind;
    fakes.wmaOutcomes = {{"two.wma", {Kind::Failed, 484}}};
    ui.expectMessageBox(platform::IDOK, "The following files couldnot be converted:\n(1) two");
    BatchExport run = batch();
    run.run({out, BatchFormat::Wma, true, false});
    EXPECT_EQ(fakes.calls, QStringList({"wma batch", "current 0", "wma work0.wav one.wma", "current 1",
                                        "wma work1.wav two.wma", "current 2", "wma work2.wav three.wma",
                                        "current 1"}));
    EXPECT_EQ(ui.prompts().back().caption, QStringLiteral("Vexal Audio Zuq EditorConversion Error."));
    EXPECT_EQ(run.written(), QStringList({out + "/one.wma", out + "/three.wma"}));
    EXPECT_EQ(fakes.list.at(0)->documentFile, folder + "/one.wav");
    EXPECT_EQ(fakes.list.at(0)->saveState, SaveState::Modified);

    fakes.calls.clear();
    fakes.wmaOutcomes = {{"one.wma", {Kind::Cancelled, 0}}};
    ui.expectMessageBox(platform::IDOK, "Batch Export stopped: 0 of 3 files were exported.");
    batch().run({out, BatchFormat::Wma, false, true});
    EXPECT_EQ(fakes.calls, QStringList({"wma batch", "current 0", "wma work0.wav one.wma", "current 1"}));
}

// The batch needs 320 kbit/s of each document's length with a tenth more in its folder: with less
// free, it tells so and writes nothing.
TEST_F(BatchExportTest, AFullDiskStopsTheBatchBeforeItStarts)
{
    // Each working file holds one second: 40 kB, 132 kB with the tenth for three.
    EXPECT_EQ(batchSpaceNeededKb(fakes.list), 132);
    ui.expectMessageBox(platform::IDOK, "There is not enough free space on your save location");
    batch(131'999).run({out, BatchFormat::Mp3, false, false});
    EXPECT_TRUE(fakes.calls.isEmpty());
    ui.expectMessageBox(platform::IDOK, "All opened files converted successfully.");
    batch(132'000).run({out, BatchFormat::Mp3, false, false});
    EXPECT_EQ(fakes.calls.filter("prepare").size(), 3);
}

} // namespace
