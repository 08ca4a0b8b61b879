// The polled protocol of the edit processes (progress, is-over, exit reason, cancel, close), calls
// in the wrong state and bad input, each with the code of the player map, and no partial output
// anywhere.
#include "platform/audio/AudioEngine.h"
#include "platform/audio/EditJob.h"
#include "platform/audio/EditProcesses.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/audio/VirtualBackend.h"

#include "tests/platform/audio/EditTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::audio;
using edittest::entries;
using edittest::runEdit;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Eight thousand frames a second, 16 bits and two channels, so each frame is 4 bytes: writeRamp
// relies on this when it sizes its buffer as frames * 4.
const WaveFormatEx kStereo = makePcmFormat(8000, 16, 2);
// 50000 frames are 200000 sample bytes. Used as the fixture's input length, so a whole-file edit
// of it takes many steps of a few kilobytes each.
constexpr int64_t kFrames = 50000;

// Once armed, holds a process on its thread after its third step until the test lets it go on.
class Gate {
public:
    // An unarmed gate lets every step through without counting it, because the hook returns before
    // the increment. Arming later makes the count start from zero, so the third step after arm()
    // is the one that holds.
    explicit Gate(bool armed = true)
        : m_armed(armed)
    {
    }
    // Opens the gate on destruction, so a step still waiting in the hook is woken rather than left
    // blocked.
    ~Gate() { release(); }
    // Takes the mutex because the hook reads m_armed on the process's thread.
    void arm()
    {
        const std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    // The returned callable captures this, so the gate must outlive every process given the hook.
    std::function<void()> hook()
    {
        return [this] {
            std::unique_lock lock(m_mutex);
            // The short-circuit keeps unarmed steps out of the count; armed steps one and two pass
            // straight through.
            if (!m_armed || ++m_steps < 3)
                return;
            // Every step from the third on marks the gate reached and wakes waitReached. Once the
            // gate is open, the wait below returns at once, so later steps are not held.
            m_reached = true;
            m_changed.notify_all();
            // The process's thread stays here until release() sets m_open. The same condition
            // variable carries both signals, which is why notify_all is used on each side.
            m_changed.wait(lock, [this] { return m_open; });
        };
    }
    // Returns false after 60 seconds without a third armed step, so a test whose process never
    // gets that far fails its ASSERT instead of hanging.
    bool waitReached()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_reached; });
    }
    // Opening is permanent: nothing sets m_open back to false, so a second call changes nothing.
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed;
    int m_steps = 0;
    bool m_reached = false;
    bool m_open = false;
};

// The left channel holds (first + i) % 30000 and the right channel its negation, which always fits
// an int16_t. For example, first = 7, i = 2 gives 9 and -9. The ramp makes each frame of a file
// tell its position, and two files with different first values differ byte for byte.
QString writeRamp(const QString& path, int64_t frames, int first = 0)
{
    // Uninitialized is enough because the loop writes all frames * 4 bytes.
    QByteArray samples(frames * 4, Qt::Uninitialized);
    auto* out = reinterpret_cast<int16_t*>(samples.data());
    for (int64_t i = 0; i < frames; ++i) {
        out[2 * i] = int16_t((first + i) % 30000);
        out[2 * i + 1] = int16_t(-((first + i) % 30000));
    }
    // The header is always kStereo's, matching the 4-byte frames written above.
    writeFile(path, wavefixtures::pcmWave(kStereo, samples));
    return path;
}

// Counts the frames as Python's wave module reads them, so the engine's output is checked by an
// independent reader.
int64_t framesOf(const QString& path)
{
    return wavefixtures::pythonWaveInfo(path, false).frames;
}

// Each test gets its own folder, a fresh kFrames input, and that input's bytes kept in original.
// Later checks can then prove an edit left the input untouched.
class EditProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::testFolder();
        in = writeRamp(folder + "/in.wav", kFrames);
        original = readFile(in);
    }

    QString folder;
    QString in;
    QByteArray original;
    // Armed by default. It is used only by the test that closes a running process; the cancel test
    // builds its own unarmed gate for each case.
    Gate gate;
};

} // namespace

// Progress rises step by step to 100, never going down, while the caller polls.
TEST_F(EditProtocol, ProgressRisesToAHundred)
{
    EditEnvironment environment;
    // Small steps over the 200000 sample bytes give the polling loop many distinct percentages to
    // see.
    environment.stepBytes = 4096;
    // The pause after each step keeps the process running long enough for the busy poll below to
    // catch intermediate values.
    environment.stepDone = [] { std::this_thread::sleep_for(std::chrono::microseconds(300)); };
    EditProcesses edits([] { return false; }, [this] { return folder; }, environment);
    uint32_t cell = 0;
    // Unit 1 counts positions in frames; the refusal tests show 0 is milliseconds and 2 is
    // refused. Starting returns 0 and leaves the handle in cell.
    ASSERT_EQ(edits.AudioEditMute(in, 0, kFrames, 1, &cell, 0, 3, folder + "/out.wav"), 0);
    // Seeded with 0 so a first poll reading 0 is not recorded twice, and the sortedness check
    // covers the rise from 0.
    std::vector<int> seen{0};
    while (!edits.AudioEditProcessIsOver(cell)) {
        const int progress = edits.AudioEditGetProcessProgress(cell);
        if (progress != seen.back())
            seen.push_back(progress);
    }
    // Read once more after the end, because the loop can exit before it has seen the final 100.
    seen.push_back(edits.AudioEditGetProcessProgress(cell));
    EXPECT_EQ(edits.AudioEditGetReasonForProcessExit(cell), 0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    // At least 0, two intermediate values and 100.
    EXPECT_GE(seen.size(), 4u) << "the percent moved in steps";
    EXPECT_EQ(edits.AudioEditCloseHandle(&cell), 0);
    // Muting keeps the length, so the output has all 50000 frames.
    EXPECT_EQ(framesOf(folder + "/out.wav"), kFrames);
}

// A cancel part-way ends the process with 129: no output, no temporary file left, the inputs and
// the clipboard as they were.
TEST_F(EditProtocol, ACancelPartWayLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        std::function<uint16_t(EditProcesses&, uint32_t*)> start;
    };
    // A 3000-frame ramp starting at 7, so its bytes differ from in's, and a paste or a clipboard
    // mix-up would show.
    const QString other = writeRamp(folder + "/other.wav", 3000, 7);
    const QByteArray otherBytes = readFile(other);
    // The clear and paste cases pass an empty output name and edit the input in place. Their
    // unchanged input therefore also proves a cancel never reaches the target.
    const std::vector<Case> cases = {
        {"mute", [&](EditProcesses& e, uint32_t* c) { return e.AudioEditMute(in, 10, 40000, 1, c, 0, 3, folder + "/out.wav"); }},
        {"cut into the clipboard",
         [&](EditProcesses& e, uint32_t* c) { return e.AudioCut(in, 100, 45000, 1, c, 0, folder + "/out.wav"); }},
        {"clear in place", [&](EditProcesses& e, uint32_t* c) { return e.AudioClear(in, 5, 30000, 1, c, 0, ""); }},
        {"paste in place", [&](EditProcesses& e, uint32_t* c) { return e.AudioPasteEx(in, 20000, 1, c, 0, other, ""); }},
        {"insert silence", [&](EditProcesses& e, uint32_t* c) {
             return e.AudioInsertSilence(in, 20000, 1, c, 0, 4000, folder + "/out.wav");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unarmed at first, so the clipboard copy below runs freely; arming afterwards makes only
        // the case's own edit stop at its third step.
        Gate gate(false);
        // Steps of 8192 bytes with a hold at the third keep the process well short of its end, so
        // progress is strictly between 0 and 100.
        EditProcesses gated([] { return false; }, [this] { return folder; }, {8192, gate.hook()});
        // Something in the clipboard first, which the cancelled cut must not replace.
        ASSERT_EQ(runEdit(gated, [&](uint32_t* cell) { return gated.AudioCopy(other, 0, 1000, 1, cell, 0); }), 0);
        // Taken after the copy, so the clipboard's file is part of the state the cancelled edit
        // must leave as it was.
        const QStringList before = entries(folder);
        gate.arm();
        uint32_t cell = 0;
        ASSERT_EQ(c.start(gated, &cell), 0);
        // From here on, the process is held inside its third step, so the checks that follow see a
        // fixed mid-process state rather than racing it.
        ASSERT_TRUE(gate.waitReached());
        EXPECT_EQ(gated.AudioEditProcessIsOver(cell), 0);
        EXPECT_GT(gated.AudioEditGetProcessProgress(cell), 0);
        EXPECT_LT(gated.AudioEditGetProcessProgress(cell), 100);
        EXPECT_EQ(gated.AudioEditGetReasonForProcessExit(cell), 0) << "no reason before the end";
        EXPECT_GT(entries(folder).size(), before.size()) << "the output is being written beside its target";
        // The cancel is accepted while the process is still held; the process can only act on it
        // once the gate opens.
        EXPECT_EQ(gated.AudioEditCancelPressed(cell), 0);
        gate.release();
        // Polls with a short sleep, since the process ends on its own thread after release.
        while (!gated.AudioEditProcessIsOver(cell))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(gated.AudioEditGetReasonForProcessExit(cell), platform::kProcessCancelled);
        EXPECT_EQ(gated.AudioEditCloseHandle(&cell), 0);
        // Closing clears the caller's cell.
        EXPECT_EQ(cell, 0u);
        // No output, no temporary file and no changed clipboard file: the folder lists exactly
        // what it did before the edit started.
        EXPECT_EQ(entries(folder), before);
        EXPECT_EQ(readFile(in), original);
        EXPECT_EQ(readFile(other), otherBytes);
        // The clipboard still holds what was copied into it.
        gate.release();
        const QString pasted = folder + "/pasted.wav";
        // An empty clip name pastes the clipboard. Its 1000 copied frames plus other's 3000 give
        // 4000, which shows a cancelled cut did not replace the clipboard with its own selection.
        ASSERT_EQ(runEdit(gated, [&](uint32_t* c2) { return gated.AudioPasteEx(other, 0, 1, c2, 0, "", pasted); }), 0);
        EXPECT_EQ(framesOf(pasted), 4000);
        // Removed so the next case's before list and its final comparison are not affected by this
        // file.
        QFile::remove(pasted);
    }
}

// Closing the handle of a process that still runs waits for its end; it is not cancelled.
TEST_F(EditProtocol, ClosingARunningProcessWaitsForIt)
{
    // Uses the fixture's armed gate with 4096-byte steps.
    EditProcesses edits([] { return false; }, [this] { return folder; }, {4096, gate.hook()});
    uint32_t cell = 0;
    ASSERT_EQ(edits.AudioCrop(in, 0, 40000, 1, &cell, 0, folder + "/out.wav"), 0);
    ASSERT_TRUE(gate.waitReached());
    std::atomic<bool> released{false};
    // The thread sets released before opening the gate, so a close that returned early would see
    // released still false.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released = true;
        gate.release();
    });
    EXPECT_EQ(edits.AudioEditCloseHandle(&cell), 0);
    // True only if the close blocked until the gate opened about 100 ms later.
    EXPECT_TRUE(released.load());
    opener.join();
    EXPECT_EQ(cell, 0u);
    // All 40000 frames were written: the close let the crop finish instead of cancelling it.
    EXPECT_EQ(framesOf(folder + "/out.wav"), 40000);
}

// Calls with a handle that is not (or no longer) there, or without a cell.
TEST_F(EditProtocol, UnknownHandlesAndMissingCells)
{
    EditProcesses edits([] { return false; }, [this] { return folder; });
    // An unknown handle reads as over with progress 0, so a poll loop like the ones above ends
    // instead of spinning.
    EXPECT_EQ(edits.AudioEditProcessIsOver(77), 1);
    EXPECT_EQ(edits.AudioEditGetProcessProgress(77), 0);
    EXPECT_EQ(edits.AudioEditGetReasonForProcessExit(77), PlayerCode::InvalidHandle);
    EXPECT_EQ(edits.AudioEditCancelPressed(77), PlayerCode::InvalidHandle);
    EXPECT_EQ(edits.AudioEditCloseHandle(nullptr), PlayerCode::InvalidHandle);
    uint32_t cell = 0;
    // A zero cell is treated as no handle and closes with 0.
    EXPECT_EQ(edits.AudioEditCloseHandle(&cell), 0);
    cell = 77;
    // An unknown handle is refused, yet the cell is still cleared.
    EXPECT_EQ(edits.AudioEditCloseHandle(&cell), PlayerCode::InvalidHandle);
    EXPECT_EQ(cell, 0u);
    // An edit is refused at the start when there is no cell to take its handle.
    EXPECT_EQ(edits.AudioCrop(in, 0, 10, 1, nullptr, 0, folder + "/out.wav"), PlayerCode::InvalidHandle);
    // A closed handle is gone.
    ASSERT_EQ(edits.AudioCrop(in, 0, 10, 1, &cell, 0, folder + "/out.wav"), 0);
    // Kept because the close below clears cell.
    const uint32_t handle = cell;
    ASSERT_EQ(edits.AudioEditCloseHandle(&cell), 0);
    EXPECT_EQ(edits.AudioEditGetReasonForProcessExit(handle), PlayerCode::InvalidHandle);
}

// Calls the engine refuses in its state or for their arguments, with the codes of the map; nothing
// is written.
TEST(EditRefusals, WrongStateAndArguments)
{
    VirtualBackend backend;
    AudioEngine engine{backend};
    // The engine keeps no undo of its own: switching it off (as the editor does) changes nothing.
    EXPECT_EQ(engine.AudioEditSetUndoRedo(0), 0);
    const QString folder = testsupport::testFolder();
    // 10000 frames, so positions from 10001 on are past the end.
    const QString in = writeRamp(folder + "/in.wav", 10000);
    const QString out = folder + "/out.wav";
    struct Case {
        const char* name;
        std::function<uint16_t(uint32_t*)> start;
        uint16_t code;
    };
    // Before SetTempPath there is no folder for a clipboard: cut and copy are refused, and a paste
    // of the clipboard finds it empty.
    const std::vector<Case> withoutTempPath = {
        {"cut without a temp folder", [&](uint32_t* c) { return engine.AudioCut(in, 0, 10, 1, c, 0, out); },
         PlayerCode::BadTempLocation},
        {"copy without a temp folder", [&](uint32_t* c) { return engine.AudioCopy(in, 0, 10, 1, c, 0); },
         PlayerCode::BadTempLocation},
        {"paste with an empty clipboard", [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, "", out); },
         PlayerCode::NothingToPaste},
    };
    for (const Case& c : withoutTempPath) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runEdit(engine, c.start), c.code);
    }
    // Still 0: none of the refused edits above put anything into the clipboard.
    EXPECT_EQ(engine.AudioEditCanPaste(), 0);
    ASSERT_EQ(engine.SetTempPath(folder), 0);

    // A start equal to its end is an empty selection, with a code of its own for each edit. In
    // milliseconds, 1251 ms at 8000 Hz are 10008 frames, past the 10000 there are.
    const std::vector<Case> cases = {
        {"cut of nothing", [&](uint32_t* c) { return engine.AudioCut(in, 5, 5, 1, c, 0, out); }, PlayerCode::NoCutSelection},
        {"cut into a file of nothing",
         [&](uint32_t* c) { return engine.AudioCutInFile(in, 5, 5, 1, c, 0, folder + "/t.wav", out); },
         PlayerCode::NoCutSelection},
        {"copy of nothing", [&](uint32_t* c) { return engine.AudioCopy(in, 7, 7, 1, c, 0); }, PlayerCode::NoCopySelection},
        {"clear of nothing", [&](uint32_t* c) { return engine.AudioClear(in, 0, 0, 1, c, 0, out); },
         PlayerCode::NoClearSelection},
        {"crop of nothing", [&](uint32_t* c) { return engine.AudioCrop(in, 9, 9, 1, c, 0, out); }, PlayerCode::NoCropSelection},
        {"a range past the end", [&](uint32_t* c) { return engine.AudioClear(in, 10, 10001, 1, c, 0, out); },
         PlayerCode::PositionBeyondSize},
        {"a negative start", [&](uint32_t* c) { return engine.AudioCrop(in, -1, 10, 1, c, 0, out); },
         PlayerCode::PositionBeyondSize},
        {"a paste past the end", [&](uint32_t* c) { return engine.AudioPasteEx(in, 10001, 1, c, 0, in, out); },
         PlayerCode::PositionBeyondSize},
        {"silence past the end", [&](uint32_t* c) { return engine.AudioInsertSilence(in, 20000, 1, c, 0, 5, out); },
         PlayerCode::PositionBeyondSize},
        {"a range past the end in ms", [&](uint32_t* c) { return engine.AudioCrop(in, 0, 1251, 0, c, 0, out); },
         PlayerCode::PositionBeyondSize},
        {"an unknown unit", [&](uint32_t* c) { return engine.AudioCrop(in, 0, 10, 2, c, 0, out); },
         PlayerCode::PositionBeyondSize},
        {"a negative silence", [&](uint32_t* c) { return engine.AudioInsertSilence(in, 0, 1, c, 0, -1, out); },
         PlayerCode::PositionBeyondSize},
        {"silence past 4 GiB",
         [&](uint32_t* c) { return engine.AudioInsertSilence(in, 0, 1, c, 0, int64_t(1) << 28, out); }, PlayerCode::TooLarge},
        {"an absurd silence",
         [&](uint32_t* c) { return engine.AudioInsertSilence(in, 0, 1, c, 0, INT64_MAX, out); }, PlayerCode::TooLarge},
        {"cut into the file itself",
         [&](uint32_t* c) { return engine.AudioCutInFile(in, 0, 10, 1, c, 0, in, out); }, PlayerCode::FileInUse},
        {"cut into the result", [&](uint32_t* c) { return engine.AudioCutInFile(in, 0, 10, 1, c, 0, out, out); },
         PlayerCode::FileInUse},
        {"copy over the file", [&](uint32_t* c) { return engine.AudioCopyInFile(in, 0, 10, 1, c, 0, in); },
         PlayerCode::FileInUse},
        {"a paste over what it pastes",
         [&](uint32_t* c) { return engine.AudioPasteEx(out, 0, 1, c, 0, in, in); }, PlayerCode::CannotOpenFile},
        {"a paste that replaces its source",
         [&](uint32_t* c) {
             // Makes out exist, so the paste gets past opening its target. Its output then names
             // its own clip source and is refused as FileInUse; the previous case, without out,
             // fails earlier with CannotOpenFile.
             writeRamp(out, 10);
             return engine.AudioPasteEx(out, 0, 1, c, 0, in, in);
         },
         PlayerCode::FileInUse},
        {"an unnamed target", [&](uint32_t* c) { return engine.AudioCopyInFile(in, 0, 10, 1, c, 0, ""); },
         PlayerCode::DiskWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case so the check below sees only what that case wrote.
        QFile::remove(out);
        EXPECT_EQ(runEdit(engine, c.start), c.code);
        // out may exist only in the FileInUse cases, where the case itself names or creates it.
        EXPECT_FALSE(QFile::exists(out) && c.code != PlayerCode::FileInUse);
    }
    QFile::remove(out);
    // Valid arguments are still refused when there is no cell.
    EXPECT_EQ(engine.AudioClear(in, 0, 10, 1, nullptr, 0, out), PlayerCode::InvalidHandle);

    // Nothing is edited while a playback runs (or is paused), whatever it plays.
    const QString played = writeRamp(folder + "/played.wav", 40000);
    ASSERT_EQ(engine.AudioPlayWave(played, 0, 1, 0, 0, 0), 0);
    backend.advance(1000);
    // Each of these is an edit that would otherwise succeed, so only the running playback can
    // refuse it.
    const std::vector<std::function<uint16_t(uint32_t*)>> whilePlaying = {
        [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, in, out); },
        [&](uint32_t* c) { return engine.AudioCut(in, 0, 10, 1, c, 0, out); },
        [&](uint32_t* c) { return engine.AudioCutInFile(in, 0, 10, 1, c, 0, folder + "/t.wav", out); },
        [&](uint32_t* c) { return engine.AudioCopy(in, 0, 10, 1, c, 0); },
        [&](uint32_t* c) { return engine.AudioCopyInFile(in, 0, 10, 1, c, 0, out); },
        [&](uint32_t* c) { return engine.AudioClear(in, 0, 10, 1, c, 0, out); },
        [&](uint32_t* c) { return engine.AudioCrop(in, 0, 10, 1, c, 0, out); },
        [&](uint32_t* c) { return engine.AudioEditMute(in, 0, 10, 1, c, 0, 3, out); },
        [&](uint32_t* c) { return engine.AudioEditTrimSilence(in, 0, 10, 1, c, 0, 3, out); },
        [&](uint32_t* c) { return engine.AudioInsertSilence(in, 0, 1, c, 0, 10, out); },
    };
    for (std::size_t i = 0; i < whilePlaying.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runEdit(engine, whilePlaying[i]), PlayerCode::PlaybackRunning);
    }
    // A paused playback still refuses edits; only a stop lets them through.
    ASSERT_EQ(engine.AudioPause(), 0);
    EXPECT_EQ(runEdit(engine, whilePlaying[0]), PlayerCode::PlaybackRunning);
    ASSERT_EQ(engine.AudioStop(), 0);
    EXPECT_EQ(runEdit(engine, whilePlaying[0]), 0);
    // The 10000 frames of in pasted into the 10000 frames of in give 20000.
    EXPECT_EQ(framesOf(out), 20000);
}

// Bad inputs give the codes of the map and leave no output; a WAV cut short is edited as the
// whole frames it holds.
TEST(EditRefusals, BadInput)
{
    using wavefixtures::chunk;
    using wavefixtures::fmtBody;
    using wavefixtures::riff;
    VirtualBackend backend;
    AudioEngine engine{backend};
    const QString folder = testsupport::testFolder();
    ASSERT_EQ(engine.SetTempPath(folder), 0);
    const QString in = writeRamp(folder + "/in.wav", 1000);
    auto file = [&](const char* name, const QByteArray& bytes) {
        writeFile(folder + "/" + name, bytes);
        return folder + "/" + name;
    };
    const QString text = file("text.wav", "not a wave at all");
    const QByteArray whole = readFile(in);
    // The first 30 bytes, too few for a whole format chunk.
    const QString header = file("header.wav", whole.left(30));
    const QString noData = file("nodata.wav", riff("WAVE", chunk("fmt ", fmtBody(kStereo))));
    // PCM with 24-bit samples, which the edits do not handle.
    const QString deep = file("24bit.wav", wavefixtures::pcmWave(wavefixtures::waveFormat(1, 2, 8000, 24), QByteArray(600, 1)));
    const QString mono = file("mono.wav", wavefixtures::pcmWave(makePcmFormat(8000, 16, 1), QByteArray(200, 1)));
    const QString faster = file("fast.wav", wavefixtures::pcmWave(makePcmFormat(16000, 16, 2), QByteArray(400, 1)));
    // Builds a real IMA ADPCM file with sox, so the compressed-format check is tried on a file a
    // standard tool wrote.
    const testsupport::ToolResult made = testsupport::runSox(
        {"-n", "-r", "8000", "-c", "2", "-e", "ima-adpcm", folder + "/adpcm.wav", "synth", "0.5", "sine", "440"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString adpcm = folder + "/adpcm.wav";
    const QString out = folder + "/out.wav";
    struct Case {
        const char* name;
        std::function<uint16_t(uint32_t*)> start;
        uint16_t code;
    };
    const std::vector<Case> cases = {
        {"a missing file", [&](uint32_t* c) { return engine.AudioCrop(folder + "/none.wav", 0, 1, 1, c, 0, out); },
         PlayerCode::CannotOpenFile},
        {"no name", [&](uint32_t* c) { return engine.AudioCrop("", 0, 1, 1, c, 0, out); }, PlayerCode::CannotOpenFile},
        {"not a WAV", [&](uint32_t* c) { return engine.AudioCrop(text, 0, 1, 1, c, 0, out); }, PlayerCode::CannotReadFmt},
        {"a header cut short", [&](uint32_t* c) { return engine.AudioCrop(header, 0, 0, 1, c, 0, out); },
         PlayerCode::CannotReadFmt},
        {"no data chunk", [&](uint32_t* c) { return engine.AudioCrop(noData, 0, 1, 1, c, 0, out); },
         PlayerCode::CannotReadData},
        {"a compressed WAV", [&](uint32_t* c) { return engine.AudioEditMute(adpcm, 0, 10, 1, c, 0, 3, out); },
         PlayerCode::CompressedFile},
        {"24-bit samples", [&](uint32_t* c) { return engine.AudioClear(deep, 0, 10, 1, c, 0, out); },
         PlayerCode::FormatNotSupported},
        {"a missing clip", [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, folder + "/none.wav", out); },
         PlayerCode::ClipFileMissing},
        {"a compressed clip", [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, adpcm, out); },
         PlayerCode::CompressedFile},
        {"a mono clip", [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, mono, out); },
         PlayerCode::ClipFormatDiffers},
        {"a clip at another rate", [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, faster, out); },
         PlayerCode::ClipFormatDiffers},
        {"into a compressed WAV", [&](uint32_t* c) { return engine.AudioPasteEx(adpcm, 0, 1, c, 0, in, out); },
         PlayerCode::CompressedFile},
    };
    // Each refusal is checked to leave no output file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runEdit(engine, c.start), c.code);
        EXPECT_FALSE(QFile::exists(out));
    }

    // The clipboard's format is checked as a pasted file's is.
    ASSERT_EQ(runEdit(engine, [&](uint32_t* c) { return engine.AudioCopy(mono, 0, 10, 1, c, 0); }), 0);
    // A mono clipboard is refused against the stereo target, just as the mono file was.
    EXPECT_EQ(runEdit(engine, [&](uint32_t* c) { return engine.AudioPasteEx(in, 0, 1, c, 0, "", out); }),
              PlayerCode::ClipFormatDiffers);

    // A recording cut short: its data chunk claims more than the file holds and ends mid-frame.
    const QString cut = file("cut.wav", whole.left(whole.size() - 1001 * 1 - 2));
    ASSERT_EQ(runEdit(engine, [&](uint32_t* c) { return engine.AudioClear(cut, 0, 100, 1, c, 0, out); }), 0);
    const wavefixtures::WaveInfo edited = wavefixtures::pythonWaveInfo(out);
    // 2997 / 4 = 749 whole frames; the last byte is a partial frame and is dropped.
    const int64_t present = (whole.size() - 1003 - 46) / 4;
    EXPECT_EQ(edited.frames, present - 100);
    // Clearing frames 0 to 100 leaves the 649 frames that follow, which are the 2596 bytes that
    // start 400 bytes into the original samples.
    EXPECT_TRUE(edited.samples == whole.mid(46 + 400, (present - 100) * 4));
}

// A write that fails (here: past the process's file size limit) ends the process with 301 and
// leaves nothing behind; the clipboard lives in the temporary folder and goes with the engine.
TEST(EditRefusals, FailedWritesAndTheClipboardsLife)
{
    const QString folder = testsupport::testFolder();
    // 100000 frames; the crop below of 90000 frames needs 360000 sample bytes, more than the
    // 200000-byte limit allows.
    const QString in = writeRamp(folder + "/in.wav", 100000);
    const QStringList before = entries(folder);
    QString clip;
    {
        VirtualBackend backend;
        AudioEngine engine{backend};
        ASSERT_EQ(engine.SetTempPath(folder), 0);
        {
            // Captures the log so the failed write can be shown to be reported there.
            testsupport::LogCapture log;
            wavefixtures::FileSizeLimit limit(200000);
            EXPECT_EQ(runEdit(engine, [&](uint32_t* c) { return engine.AudioCrop(in, 0, 90000, 1, c, 0, folder + "/out.wav"); }),
                      PlayerCode::DiskWriteError);
            EXPECT_TRUE(log.contains("cannot"));
        }
        // Checked after the limit is lifted: the failed crop left no partial output and no
        // temporary file.
        EXPECT_EQ(entries(folder), before);
        ASSERT_EQ(runEdit(engine, [&](uint32_t* c) { return engine.AudioCopy(in, 0, 10, 1, c, 0); }), 0);
        EXPECT_EQ(engine.AudioEditCanPaste(), 1);
        const QStringList now = entries(folder);
        // The copy adds exactly one file, the clipboard's, to the temporary folder.
        ASSERT_EQ(now.size(), before.size() + 1);
        for (const QString& name : now)
            if (!before.contains(name))
                clip = name;
        EXPECT_TRUE(clip.startsWith("clip")) << clip.toStdString();
    }
    // With the engine destroyed at the end of the block, its clipboard file is gone too.
    EXPECT_EQ(entries(folder), before);
}

// Outputs in the engine's temporary folder are working files, written without waiting for the disk;
// every other output may be the user's file and is flushed before it takes its place. A name that
// only looks as if it were in the folder is the user's.
TEST(EditOutputs, AreWorkingFilesOnlyInTheTemporaryFolder)
{
    const QString root = testsupport::testFolder();
    const QString temp = root + "/temp";
    ASSERT_TRUE(QDir().mkpath(temp + "/sub"));
    ASSERT_TRUE(QDir().mkpath(root + "/user"));
    ASSERT_TRUE(QDir().mkpath(root + "/temp2"));
    // link-out lies in the temporary folder but points outside it, to the user folder; link-in
    // lies outside it but points into it.
    ASSERT_TRUE(QFile::link(root + "/user", temp + "/link-out"));
    ASSERT_TRUE(QFile::link(temp, root + "/link-in"));
    const struct {
        const char* name;
        QString folder;
        QString output;
        bool working;
    } cases[] = {
        {"in the folder", temp, temp + "/work.wav", true},
        {"below it", temp, temp + "/sub/work.wav", true},
        {"named through a link to it", temp, root + "/link-in/work.wav", true},
        {"a folder beside it", temp, root + "/user/song.wav", false},
        {"a folder whose name starts with its name", temp, root + "/temp2/song.wav", false},
        {"out of it by ..", temp, temp + "/../user/song.wav", false},
        {"through a link in it to a folder outside", temp, temp + "/link-out/song.wav", false},
        {"no temporary folder", QString(), temp + "/work.wav", false},
    };
    for (const auto& c : cases) {
        // Only the working folder is set, so the answer depends on that folder and the output path
        // alone.
        EditJob job;
        job.workingFolder = c.folder;
        EXPECT_EQ(isWorkingFile(job, c.output), c.working) << c.name;
    }
}
