// Library processes run as jobs (kinds 3 and 6): polled through their handle cell under the
// window, cancelled through the library, their codes shown once they are over, the handle always
// closed. The edit processes run on a stand-in engine with the player library's calls; the
// conversions on the real format library.
#include "common/EditorMessages.h"
#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/PolledLibrary.h"
#include "platform/wave/WaveWrite.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/codecs/VXFmtHlp.h"
#include "tests/common/JobTestSupport.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

using jobtest::FakeEditEngine;
using jobtest::Gate;
using jobtest::ScriptedProgressHost;
using platform::IDOK;

namespace {

// Each test sets engine.body or a host callback and then calls run(). Members initialise in
// declaration order, so ui comes before messages, engine before calls, and host before runner.
// Each later member is built from an earlier one, and reordering them would hand a constructor a
// member that is not yet built.
class EditProcessJobTest : public testing::Test {
protected:
    // The runner starts the paste through AudioPasteEx, which fills the handle cell the runner
    // polls. A nonzero outcome is turned into a message id by PlayerErrorToMessageId and shown
    // through messages. The return value is the process's own code. cancelShown only decides
    // whether the window offers Cancel.
    int run(bool cancelShown = true)
    {
        return runner.runLibraryProcess(JobKind::EditProcess, calls,
                                        [this](uint32_t* cell) { return engine.AudioPasteEx(cell); },
                                        "Inserting Recording", cancelShown, messages, PlayerErrorToMessageId);
    }

    testsupport::ScriptedInteraction ui;
    // makeRecorderMessages takes ui, so every prompt lands in the scripted interaction, where
    // expectMessageBox can check it.
    platform::Messages messages = makeRecorderMessages(ui);
    FakeEditEngine engine;
    // calls is built on engine, so the runner polls, cancels and closes through this same engine,
    // and its counters see each call.
    EditProcessCalls<FakeEditEngine> calls{engine};
    ScriptedProgressHost host;
    JobRunner runner{host};
};

// Steps to 100 in tens, a few milliseconds apart, so the window sees it run.
int stepsToTheEnd(platform::PolledProcess::Control& control, int exitReason)
{
    // The loop makes ten steps, 10, 20 … 100, with about 3 ms between them, so the run takes
    // roughly 30 ms and the window is polled several times. The cancel check comes before each
    // step, so a cancel seen before the first step returns without any progress.
    for (int p = 10; p <= 100; p += 10) {
        if (control.cancelRequested())
            return platform::kProcessCancelled;
        control.setProgress(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // exitReason is returned only after all ten steps pass without a cancel. The tests use 0 for
    // success and other codes to reach the message mapping.
    return exitReason;
}

} // namespace

TEST_F(EditProcessJobTest, FinishesUnderTheWindow)
{
    // The body reports 10 through 100 and then succeeds. run(false) hides Cancel, which the check
    // on cancelShown confirms below.
    engine.body = [](auto& control) { return stepsToTheEnd(control, 0); };
    EXPECT_EQ(run(false), 0);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].caption, "Inserting Recording");
    EXPECT_FALSE(host.shown[0].cancelShown);
    const std::vector<int>& percents = host.shown[0].percents;
    // The percents the window received never go back, and the last one is above zero, so the bar
    // follows setProgress.
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_GT(percents.back(), 0) << "the bar follows the library's progress";
    // After a success the handle is closed exactly once, no process stays open, and the runner
    // holds no current job.
    EXPECT_EQ(engine.closeCalls, 1);
    EXPECT_EQ(engine.openProcesses(), 0);
    EXPECT_EQ(runner.currentJob(), nullptr);
}

TEST_F(EditProcessJobTest, AFailedProcessShowsItsMappedMessage)
{
    engine.body = [](auto& control) { return stepsToTheEnd(control, 303); };
    // The box must carry exactly the text the mapping gives for the failing code. The scripted
    // interaction would catch any other prompt.
    ui.expectMessageBox(IDOK, messages.messageText(PlayerErrorToMessageId(303)));
    EXPECT_EQ(run(), 303);
    EXPECT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(engine.openProcesses(), 0);
}

TEST_F(EditProcessJobTest, AFailingStartShowsItsMessageAndNoWindow)
{
    // A nonzero startResult makes AudioPasteEx fail before any process runs. The runner shows its
    // message, opens no window, and still closes the handle.
    engine.startResult = 102;
    ui.expectMessageBox(IDOK, messages.messageText(PlayerErrorToMessageId(102)));
    EXPECT_EQ(run(), 102);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(engine.closeCalls, 1) << "the handle is closed on every road";
}

TEST_F(EditProcessJobTest, AProcessOverAtOnceNeedsNoWindow)
{
    // Both a success (0) and a failure (110) are tried. Each ends before the runner's first poll.
    for (const int reason : {0, 110}) {
        SCOPED_TRACE(reason);
        Gate ended;
        engine.body = [reason, &ended](auto&) {
            ended.open();
            return reason;
        };
        // The start call returns only once the process is over.
        const auto start = [&](uint32_t* cell) {
            const int code = engine.AudioPasteEx(cell);
            // eventually waits until the library reports the process over for this cell. The
            // runner's first poll then finds it finished, so no window is needed.
            jobtest::eventually([&] { return engine.AudioEditProcessIsOver(*cell) == 1; });
            return code;
        };
        // The expectation is set only for a nonzero reason, because a process that ends with 0
        // shows no box.
        if (reason != 0)
            ui.expectMessageBox(IDOK, messages.messageText(PlayerErrorToMessageId(reason)));
        EXPECT_EQ(runner.runLibraryProcess(JobKind::EditProcess, calls, start, "Paste...", true, messages,
                                           PlayerErrorToMessageId),
                  reason);
        EXPECT_TRUE(ended.isOpen());
    }
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(engine.openProcesses(), 0);
}

TEST_F(EditProcessJobTest, CancelAsksTheLibraryAndShowsNothing)
{
    Gate running;
    // The body reports 20 and opens the gate, then spins until a cancel is requested. Only a
    // cancel that reaches the library can end it.
    engine.body = [&running](platform::PolledProcess::Control& control) {
        control.setProgress(20);
        running.open();
        while (!control.cancelRequested())
            std::this_thread::yield();
        return platform::kProcessCancelled;
    };
    // Cancel is pressed on the first tick after the body is running, so the request finds a live
    // process.
    host.pressCancelAt = [&](int) { return running.isOpen(); };
    // A heeded cancel gives 129, with one cancel call and one close. No message box is scripted,
    // so a prompt would fail the test.
    EXPECT_EQ(run(), 129);
    EXPECT_EQ(engine.cancelCalls, 1);
    EXPECT_EQ(engine.closeCalls, 1);
    EXPECT_EQ(engine.openProcesses(), 0);
    EXPECT_TRUE(host.shown[0].cancelPressed);
}

TEST_F(EditProcessJobTest, ACancelTheProcessDidNotHeedGivesItsOwnOutcome)
{
    // The library finished (or failed) its work before it saw the cancel: the edit is there, or
    // the failure says why, and the caller must not take it for a cancel.
    for (const int reason : {0, 303}) {
        SCOPED_TRACE(reason);
        Gate cancelled;
        engine.body = [&cancelled, reason](platform::PolledProcess::Control& control) {
            control.setProgress(50);
            // The body blocks here until the gate opens, so it cannot return before Cancel has
            // been pressed.
            cancelled.wait();
            return reason;
        };
        // Cancel is pressed from the third tick (tick 2) on. The zero-delay timer opens the gate
        // only once the event loop runs again, after the press has been handled. The library then
        // returns reason, with the cancel already asked, and the runner must pass that reason
        // through rather than 129.
        host.pressCancelAt = [&](int tick) {
            if (tick < 2)
                return false;
            QTimer::singleShot(0, [&cancelled] { cancelled.open(); });
            return true;
        };
        if (reason != 0)
            ui.expectMessageBox(IDOK, messages.messageText(PlayerErrorToMessageId(reason)));
        EXPECT_EQ(run(), reason);
        // back() is used because each iteration's run appends its own window to host.shown.
        EXPECT_TRUE(host.shown.back().cancelPressed);
        EXPECT_EQ(engine.openProcesses(), 0);
    }
}

TEST_F(EditProcessJobTest, RefusedWhileAnotherJobRuns)
{
    engine.body = [](auto& control) { return stepsToTheEnd(control, 0); };
    TJobRecord other(JobKind::CancelOnly);
    int nested = -1;
    // On the window's second tick (tick 1) of the other job, a second job is started from inside
    // the first. The runner must turn it down with kJobBusyCode without touching the engine.
    host.beforeTick = [&](int tick) {
        if (tick == 1)
            nested = run();
    };
    // The other job finishes as Done on its worker, so the outer run returns 0 whatever happened
    // inside.
    ASSERT_EQ(runner.runOnWorker(other, "Other", false, [](TJobRecord& j) { j.finish(JobState::Done); }), 0);
    EXPECT_EQ(nested, kJobBusyCode);
    EXPECT_EQ(engine.closeCalls, 0) << "nothing was started";
}

namespace {

// A WAV whose header announces dataBytes of samples, made sparse: the size is real to every check,
// yet no sample is written to the disk.
QString sparseWave(const QString& path, const WaveFormatEx& format, int64_t dataBytes)
{
    using namespace wavefixtures;
    // The data chunk has no body, but its length field says dataBytes. The RIFF size counts 4
    // bytes for "WAVE", 8 for the fmt chunk header, the fmt body, 8 for the data header, and the
    // samples.
    const QByteArray header = riff("WAVE", chunk("fmt ", fmtBody(format)) + chunk("data", {}, uint32_t(dataBytes)),
                                   uint32_t(4 + 8 + kWaveFormatSize + 8 + dataBytes));
    testsupport::writeFile(path, header);
    // The file length is raised to match what the header claims, so a reader that checks chunk
    // sizes against the file length accepts the file.
    EXPECT_TRUE(QFile::resize(path, header.size() + dataBytes)) << path.toStdString();
    return path;
}

// A program is described by the name used in the trace, the factory that builds its messages on an
// interaction, and the caption its error boxes must carry.
struct Program {
    const char* name;
    platform::Messages (*makeMessages)(platform::Interaction&);
    const char* caption;
};

} // namespace

// An edit whose result would pass the 4 GiB limit of a WAV, started through the same call as the
// editing commands: the engine refuses it before anything is written, and the user is told why in
// each program's words.
TEST(EditPastTheWaveLimit, IsRefusedWithItsOwnMessage)
{
    const QString folder = testsupport::testFolder();
    const WaveFormatEx format = wavefixtures::waveFormat(WAVE_FORMAT_PCM, 2, 44100, 16);
    const QString small = wavefixtures::soxWave(folder + "/small.wav", 16, 2, 1000, 44100);
    // Half the limit, so that pasting it into itself passes it.
    const QString half = sparseWave(folder + "/half.wav", format, (kMaxRiffChunkSize / 2) & ~int64_t(3));
    // About 400 bytes of samples below the limit: a thousand frames more do not fit.
    const int64_t nearlyFull = kMaxRiffChunkSize - (4 + 8 + kWaveFormatSize + 8) - 400;
    // Masking with ~3 rounds down to a multiple of four bytes, one 16-bit stereo frame, so the
    // data holds whole frames. The thousand frames of small.wav, at four bytes each, do not fit in
    // the roughly 400 bytes that remain.
    const QString nearly = sparseWave(folder + "/nearly.wav", format, nearlyFull & ~int64_t(3));
    const QString out = folder + "/out.wav";
    // Three days is 259,200,000 ms. At 44,100 frames of 4 bytes per second that is 259,200 ×
    // 176,400 ≈ 45.7 billion bytes, far past the limit.
    constexpr int64_t kThreeDaysMs = int64_t(3) * 24 * 3600 * 1000;

    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    // Temporary files go into the test folder, so any that is left behind raises the file count
    // checked at the end.
    ASSERT_EQ(engine.SetTempPath(folder), 0);
    EditProcessCalls<platform::audio::AudioEngine> calls{engine};

    struct Case {
        const char* name;
        JobRunner::ProcessStart start;
    };
    // The cases cover a paste into a separate output, a paste into a file near the limit, a paste
    // with an empty output name (editing in place), and an inserted silence. Each is started
    // through the same runner call as the editing commands.
    const Case cases[] = {
        {"a paste of a file into itself",
         [&](uint32_t* c) { return engine.AudioPasteEx(half, 0, 1, c, 0, half, out); }},
        {"a paste into a file near the limit",
         [&](uint32_t* c) { return engine.AudioPasteEx(nearly, 500, 1, c, 0, small, out); }},
        {"a paste that edits in place",
         [&](uint32_t* c) { return engine.AudioPasteEx(nearly, 0, 1, c, 0, small, ""); }},
        {"an inserted silence of three days",
         [&](uint32_t* c) { return engine.AudioInsertSilence(small, 0, 1, c, 0, kThreeDaysMs, out); }},
    };
    const Program programs[] = {{"recorder", makeRecorderMessages, kRecorderCaption},
                                {"editor", makeEditorMessages, kEditorCaption}};
    const QStringList inputs = {small, half, nearly};
    // The input sizes are taken once, before any case runs, so each case can show that no input
    // grew or was cut.
    std::vector<int64_t> sizes;
    for (const QString& input : inputs)
        sizes.push_back(QFileInfo(input).size());

    for (const Program& program : programs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(program.name) + ": " + c.name);
            testsupport::ScriptedInteraction ui;
            const platform::Messages messages = program.makeMessages(ui);
            ScriptedProgressHost host;
            JobRunner runner{host};
            ui.expectMessageBox(IDOK, "larger than 4 GB");
            // Every case must end with PlayerCode::TooLarge, whichever program's messages are in
            // use.
            EXPECT_EQ(runner.runLibraryProcess(JobKind::EditProcess, calls, c.start, "Pasting...", true, messages,
                                               PlayerErrorToMessageId),
                      platform::audio::PlayerCode::TooLarge);
            ASSERT_EQ(ui.prompts().size(), 1u);
            // The full text, caption and flags are checked, and the count of one prompt rules out
            // a second box.
            EXPECT_EQ(ui.prompts()[0].text,
                      "Error : The wave file would become larger than 4 GB, the largest size a wave file can have. "
                      "Please save your work in a new file. Error code 900");
            EXPECT_EQ(ui.prompts()[0].caption, program.caption);
            EXPECT_EQ(ui.prompts()[0].flags, platform::MB_OK | platform::MB_ICONERROR);
            EXPECT_TRUE(host.shown.empty()) << "refused before any work";
            EXPECT_FALSE(QFile::exists(out));
            for (int i = 0; i < inputs.size(); ++i)
                EXPECT_EQ(QFileInfo(inputs[i]).size(), sizes[size_t(i)]) << inputs[i].toStdString();
            // Only the three inputs may remain. An output file or a temporary file would raise the
            // count.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "no file left behind";
        }
    }
}

namespace {

// The converter is built with a per-block callback that reaches blockWritten. The two gates let a
// test pause the conversion after its first block and resume it on a cue from the progress window.
class ConvertProcessJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::testFolder();
        // kFrames is ten seconds at 44.1 kHz, 441,000 frames, so the conversion runs through many
        // blocks.
        source = wavefixtures::soxWave(folder + "/source.wav", 16, 2, kFrames, 44100);
        target = folder + "/mono.wav";
    }

    int run(const WaveFormatEx& format)
    {
        return runner.runLibraryProcess(
            JobKind::ConvertProcess, calls,
            [&](uint32_t* cell) { return library.AudioConvert(source, target, &format, cell, 0); }, "Changing Format...",
            true, messages, PlayerErrorToMessageId);
    }

    // Called by the converter after each block: while gated, the first block waits for release.
    void blockWritten()
    {
        // Ungated runs, as in the first and third tests, convert without pausing.
        if (!gated)
            return;
        // Opening inside tells the host callback that the conversion is partway done. The
        // converter then waits here until release opens.
        inside.open();
        release.wait();
    }

    static constexpr int64_t kFrames = 10 * 44100;
    QString folder;
    QString source;
    QString target;
    bool gated = false;
    Gate inside;
    Gate release;
    // The callback captures this and reads gated and the gates, which are declared above, so they
    // are built before the library.
    platform::codecs::VXFmtHlp library{platform::codecs::DecodeEnvironment{{}, [this] { blockWritten(); }}};
    ConvertProcessCalls calls{library};
    testsupport::ScriptedInteraction ui;
    platform::Messages messages = makeRecorderMessages(ui);
    ScriptedProgressHost host;
    JobRunner runner{host};
};

} // namespace

TEST_F(ConvertProcessJobTest, ConvertsASoxWaveUnderTheWindow)
{
    // Only the channel count changes, so the mono target must keep all 441,000 frames at the same
    // rate and depth.
    EXPECT_EQ(run(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 44100, 16)), 0);
    const wavefixtures::WaveInfo info = wavefixtures::soxWaveInfo(target, false);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.bits, 16);
    EXPECT_EQ(info.frames, kFrames);
}

TEST_F(ConvertProcessJobTest, CancelledMidwayLeavesNoTarget)
{
    gated = true;
    // Cancel is pressed only once the first block waits on the gate. The zero-delay timer releases
    // the converter after the press is handled, so it resumes with the cancel already asked and
    // must stop and remove its target.
    host.pressCancelAt = [&](int) {
        if (!inside.isOpen())
            return false;
        QTimer::singleShot(0, [this] { release.open(); });
        return true;
    };
    EXPECT_EQ(run(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 22050, 16)), 129);
    EXPECT_TRUE(host.shown[0].cancelPressed);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(ConvertProcessJobTest, ARefusedFormatIsShownWithoutAWindow)
{
    // A three-channel PCM target makes the library refuse the conversion with 122 at the start, so
    // the test expects the mapped message, no window and no target.
    ui.expectMessageBox(IDOK, messages.messageText(PlayerErrorToMessageId(122)));
    EXPECT_EQ(run(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 3, 44100, 16)), 122);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(QFile::exists(target));
}
