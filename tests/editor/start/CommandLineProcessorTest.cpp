/*
 * Checks how CommandLineProcessor turns a parsed or handed-over command line into calls on the
 * main window. FakeHost stands in for the window: it writes each call it gets into calls as a
 * short string, and answers opens and imports from the per-path codes the test sets. The
 * CommandLineOpening fixture posts a line, runs the event loop once, and compares the calls that
 * come back. The receiving test feeds raw bytes through receive() instead. For each block it
 * checks two things: whether the block was taken, and what was opened once the loop ran.
 */
#include "editor/start/CommandLineProcessor.h"

#include "editor/documents/Workspace.h"
#include "editor/documents/WorkspaceFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>

using platform::ArgumentBlockSender;
using platform::buildArgumentBlock;

namespace {

// The main window as the command line sees it: calls recorded in order, answers
// set by the test.
struct FakeHost : CommandLineHost {
    bool isBusy = false;
    bool visible = true;
    bool isRecording = false;
    // Only a positive value counts down, one step per open, import or unsaved open. With 1, the
    // first open starts a recording; the default -1 never does.
    int recordAfterOpens = -1; // a recording starts after this many opens
    // Keys are the paths as the processor passes them, which means after the names are cleaned.
    std::map<QString, int> answers; // the code of opening (or importing) a file; 0 when not listed
    QStringList calls;

    bool busy() const override { return isBusy; }
    void setBusy(bool busy) override { isBusy = busy; }
    bool mainWindowVisible() const override { return visible; }
    void raiseMainWindow() override { calls << QStringLiteral("raise"); }
    bool recording() const override { return isRecording; }
    void stopPlayback() override { }
    void enterTrackMode(TrackRole role) override { calls << QStringLiteral("mode %1").arg(int(role)); }
    int importWma(const QString& path) override
    {
        calls << QStringLiteral("import %1").arg(path);
        opened();
        return answer(path);
    }
    void openAsUnsaved(const QString& path) override
    {
        calls << QStringLiteral("unsaved %1").arg(path);
        opened();
    }
    int openFile(const QString& path, TrackRole role) override
    {
        calls << QStringLiteral("open %1 %2").arg(path).arg(int(role));
        // Each open must happen while the processor holds the window busy. The loop in the table
        // test then checks that busy is cleared again afterwards.
        EXPECT_TRUE(isBusy);
        opened();
        return answer(path);
    }
    void offerMp3Component() override { calls << QStringLiteral("offer mp3"); }
    void offerWmaComponent() override { calls << QStringLiteral("offer wma"); }

    int answer(const QString& path) const
    {
        const auto found = answers.find(path);
        return found == answers.end() ? 0 : found->second;
    }
    void opened()
    {
        // The decrement sits behind the positive check, so a counter at -1 or 0 is left alone.
        // Starting from 2, the second open sets isRecording.
        if (recordAfterOpens > 0 && --recordAfterOpens == 0)
            isRecording = true;
    }
};

EditorCommandLine lineOf(const QStringList& arguments)
{
    return readCommandLine(arguments);
}

QByteArray blockOf(const QStringList& arguments)
{
    return buildArgumentBlock(arguments, ArgumentBlockSender::Editor).bytes;
}

class CommandLineOpening : public testing::Test {
protected:
    FakeHost host;
    CommandLineProcessor processor{host};

    // Calls are cleared first so each case sees only its own calls. processEvents is needed
    // because post only queues the work.
    QStringList run(const QStringList& arguments)
    {
        host.calls.clear();
        processor.post(lineOf(arguments));
        QCoreApplication::processEvents();
        return host.calls;
    }
};

TEST_F(CommandLineOpening, EachFileTakesItsRoadAndCodesStopOrGoOn)
{
    // The codes decide each file's road. A non-convertible mp3 offers the mp3 component and goes
    // on, as does a missing file. No temporary space stops the rest. A missing wma decoder offers
    // the wma component and stops. The other codes stop without an offer.
    host.answers = {{"/bad.mp3", kMp3NotConvertible},
                    {"/missing.wav", kFileMissing},
                    {"/full.wav", kNoTempSpace},
                    {"/nodecoder.plst", kWmaDecoderMissing},
                    {"/nodecoder.wma", kWmaDecoderMissing},
                    {"/broken.plst", 489},
                    {"/broken.wma", kWmaNotReadable}};
    struct Case {
        const char* name;
        QStringList arguments;
        QStringList calls;
    };
    // "mode N" and "open path N" carry int(TrackRole). The rows give Normal 0, Music 1 and Voice
    // 2. With both track switches the file opens as music, after both modes were entered.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"a voice track", {"/v t.wav", "/NoSplash", "/VoiceTrack"}, {"mode 2", "open /v t.wav 2"}},
        {"a music track", {"/m.wav", "/MusicTrack"}, {"mode 1", "open /m.wav 1"}},
        {"a normal track", {"/n.wav", "/NormalTrack"}, {"mode 0", "open /n.wav 0"}},
        {"unsaved", {"/a.wav", "/b.wav", "/Unsaved"}, {"unsaved /a.wav", "unsaved /b.wav"}},
        {"the mp3 question comes for each file and the rest opens",
         {"/bad.mp3", "/bad.mp3", "/ok.wav"},
         {"open /bad.mp3 0", "offer mp3", "open /bad.mp3 0", "offer mp3", "open /ok.wav 0"}},
        {"a missing file goes on", {"/missing.wav", "/ok.wav"}, {"open /missing.wav 0", "open /ok.wav 0"}},
        {"no temporary space stops", {"/full.wav", "/ok.wav"}, {"open /full.wav 0"}},
        {"a wma is imported as an unsaved document, whatever the track switch",
         {"/song.WMA", "/take.wma", "/MusicTrack"},
         {"mode 1", "import /song.WMA", "import /take.wma"}},
        {"a wma is imported also with unsaved", {"/song.wma", "/a.wav", "/Unsaved"}, {"import /song.wma", "unsaved /a.wav"}},
        {"a wma that cannot be decoded stops", {"/broken.wma", "/ok.wav"}, {"import /broken.wma"}},
        {"no wma decoder for a wma asks and stops", {"/nodecoder.wma", "/ok.wav"}, {"import /nodecoder.wma", "offer wma"}},
        {"a playlist is imported as an unsaved document", {"/list.PLST"}, {"import /list.PLST"}},
        {"no wma decoder for a playlist asks and stops",
         {"/nodecoder.plst", "/ok.wav"},
         {"import /nodecoder.plst", "offer wma"}},
        {"a failed playlist import stops", {"/broken.plst", "/ok.wav"}, {"import /broken.plst"}},
        {"both track switches open the music track", {"/m.wav", "/VoiceTrack", "/MusicTrack"},
         {"mode 1", "mode 2", "open /m.wav 1"}},
        {"a track switch with unsaved", {"/v.wav", "/VoiceTrack", "/Unsaved"}, {"mode 2", "unsaved /v.wav"}},
        {"no splash alone opens the file", {"/NoSplash", "/n.wav"}, {"open /n.wav 0"}},
        {"burn opens nothing", {"/Burn", "/ok.wav"}, {}},
        {"names are cleaned", {"/home/zoë/./a/../Ünï code.wav"}, {"open /home/zoë/Ünï code.wav 0"}},
    };
    // One host and one processor serve every row, so busy must be false after each row or it would
    // leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.arguments), c.calls);
        EXPECT_FALSE(host.isBusy);
    }
}

TEST_F(CommandLineOpening, ARecordingStopsTheRestAndKeepsTheWindowBusy)
{
    // The first open starts a recording. The processor then skips /b.wav and leaves the window
    // busy rather than clearing it.
    host.recordAfterOpens = 1;
    EXPECT_EQ(run({"/a.wav", "/b.wav"}), QStringList{"open /a.wav 0"});
    EXPECT_TRUE(host.isBusy);
}

TEST_F(CommandLineOpening, ACommandLineThatComesWhileBusyWaitsForTheWindowAndIsNotLost)
{
    // While busy, each posted line is queued and nothing opens. busyEnded only replays the queue
    // once busy() reads false, and it replays in arrival order.
    host.isBusy = true;
    EXPECT_TRUE(run({"/a.wav"}).isEmpty());
    EXPECT_TRUE(run({"/b.wav"}).isEmpty());
    EXPECT_EQ(processor.waiting(), 2);

    processor.busyEnded();
    QCoreApplication::processEvents();
    EXPECT_TRUE(host.calls.isEmpty()); // still busy

    host.isBusy = false;
    processor.busyEnded();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.calls, (QStringList{"open /a.wav 0", "open /b.wav 0"}));
    EXPECT_EQ(processor.waiting(), 0);
}

TEST_F(CommandLineOpening, NothingOpensBeforeTheEventLoopRuns)
{
    processor.post(lineOf({"/a.wav"}));
    EXPECT_TRUE(host.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(host.calls, QStringList{"open /a.wav 0"});
}

// A block is taken only when the window is idle and shown, or when it burns while idle. A hidden
// burn is taken but opens nothing. An empty block is refused. A short block without a count is
// taken and raises the window, yet yields no file.
TEST(CommandLineReceiving, ABlockIsTakenOnlyFromAShownIdleWindowOrForBurning)
{
    struct Case {
        const char* name;
        bool busy;
        bool visible;
        QByteArray data;
        bool taken;
        QStringList calls; // after the event loop ran
    };
    const std::vector<Case> cases = {
        {"shown and idle", false, true, blockOf({"/a.wav"}), true, {"raise", "open /a.wav 0"}},
        {"busy", true, true, blockOf({"/a.wav"}), false, {}},
        {"hidden", false, false, blockOf({"/a.wav"}), false, {}},
        {"empty", false, true, {}, false, {}},
        {"burn while hidden", false, false, blockOf({"/BURN"}), true, {}},
        {"burn while busy", true, true, blockOf({"/Burn"}), false, {}},
        {"a short block without a count", false, true, QByteArray("/a.wav"), true, {"raise"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.isBusy = c.busy;
        host.visible = c.visible;
        CommandLineProcessor processor(host);
        EXPECT_EQ(processor.receive(c.data), c.taken);
        // The host is made idle before the loop runs, so anything receive had queued would open
        // now. The refused rows prove that nothing was queued.
        host.isBusy = false;
        QCoreApplication::processEvents();
        EXPECT_EQ(host.calls, c.calls);
    }
}

} // namespace
