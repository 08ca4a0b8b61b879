// One effect run over a working file with the test engine (modules/TestFx.cpp): the head and tail
// come through byte for byte, the range as the engine makes it (also across the carry and a change
// of length), every failure of the engine or the files ends the run with its message, and a cancel
// or an abort ends it with 129. The engine's buffers are freed once on every road.
#include "editor/effects/EffectProcessing.h"

#include "common/ErrCodes.h"
#include "tests/editor/effects/modules/TestEffect.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <optional>
#include <thread>

using testeffect::Mode;
using namespace wavefixtures;

namespace {

const QString kFolder = QStringLiteral(VA_TEST_EFFECT_FOLDER);

class EffectProcessingTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(modules.RegisterEffectPlugin(kFolder + "/VXTestUI.so", kFolder), 0);
        module = modules.modules().front().get();
        block = static_cast<testeffect::Block*>(module->parameters());
    }

    // A working file of frames frames of the format, its samples sampleBytes(seed 3).
    QByteArray makeWorking(const WaveFormatEx& format, int frames)
    {
        const QByteArray samples = sampleBytes(frames * format.blockAlign, 3);
        testsupport::writeFile(working, pcmWave(format, samples));
        testsupport::writeFile(output, {});
        return samples;
    }

    int run(int64_t start, int64_t end)
    {
        TJobRecord job(JobKind::Effect);
        const int code = DoEffectProcessing(EffectRun{module, working, output, start, end}, job);
        progress = job.progress.load();
        return code;
    }

    // The output's sample bytes, read back with Python's wave module.
    QByteArray outputSamples() const { return pythonWaveInfo(output).samples; }

    EffectModuleList modules;
    TEffectModule* module = nullptr;
    testeffect::Block* block = nullptr;
    QString folder = testsupport::testFolder();
    QString working = folder + "/working.wav";
    QString output = folder + "/output.wav";
    int progress = 0;
    const WaveFormatEx stereo16 = makePcmFormat(8000, 16, 2);
};

QByteArray halved(const QByteArray& bytes)
{
    QByteArray result = bytes;
    for (int at = 0; at + 1 < result.size(); at += 2) {
        const auto value = int16_t(uint8_t(result[at]) | uint8_t(result[at + 1]) << 8);
        const auto half = int16_t(value / 2);
        result[at] = char(uint8_t(half));
        result[at + 1] = char(uint8_t(uint16_t(half) >> 8));
    }
    return result;
}

QByteArray doubled(const QByteArray& bytes, int frameBytes)
{
    QByteArray result;
    for (int at = 0; at < bytes.size(); at += frameBytes)
        result += bytes.mid(at, frameBytes) + bytes.mid(at, frameBytes);
    return result;
}

} // namespace

// Head and tail unchanged, the range as the engine made it; lengths as it made them.
TEST_F(EffectProcessingTest, HeadAndTailPassUnchanged)
{
    struct Case {
        const char* what;
        Mode mode;
        int64_t start;
        int64_t end;
        std::function<QByteArray(const QByteArray& range)> made;
    };
    const int align = stereo16.blockAlign;
    const Case cases[] = {
        {"identity over the whole file", Mode::Identity, 0, 0, [](const QByteArray& r) { return r; }},
        {"halved over a selection", Mode::Half, 1000, 3000, halved},
        {"a selection given end first", Mode::Half, 3000, 1000, halved},
        {"twice as long", Mode::Double, 1000, 2000, [align](const QByteArray& r) { return doubled(r, align); }},
        {"a tail of silence", Mode::Tail, 4000, 4500,
         [align](const QByteArray& r) { return r + QByteArray(500 * align, '\0'); }},
        {"an empty selection away from 0 is the whole file", Mode::Half, 2500, 2500, halved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray samples = makeWorking(stereo16, 5000);
        block->mode = c.mode;
        block->tailFrames = 500;
        const bool whole = c.start == c.end;
        const int64_t start = whole ? 0 : std::min(c.start, c.end);
        const int64_t end = whole ? 5000 : std::max(c.start, c.end);
        ASSERT_EQ(run(c.start, c.end), 0);
        const QByteArray expected = samples.left(int(start * align)) +
                                    c.made(samples.mid(int(start * align), int((end - start) * align))) +
                                    samples.mid(int(end * align));
        EXPECT_EQ(outputSamples(), expected);
        EXPECT_EQ(block->startByte, start * align);
        EXPECT_EQ(block->endByte, end * align);
        EXPECT_EQ(block->totalBytes, 5000 * align);
        EXPECT_EQ(block->freeCalls, &c - cases + 1);
        EXPECT_EQ(progress, 100);
        // The engine is told the format of the working file.
        EXPECT_EQ(parseWaveFormat(block->format, sizeof block->format), stereo16);
    }
}

// An engine that takes half of what it is offered gets the rest back at the front of the next
// call, across blocks and across frames cut by the block size (6-byte frames of 24-bit stereo).
TEST_F(EffectProcessingTest, InputNotTakenComesBackAsCarry)
{
    const WaveFormatEx stereo24 = makePcmFormat(8000, 24, 2);
    const QByteArray samples = makeWorking(stereo24, 400000); // 2.4 MB: three blocks
    block->mode = Mode::HalfTaker;
    ASSERT_EQ(run(1, 399999), 0);
    EXPECT_EQ(outputSamples(), samples);
    EXPECT_GT(block->applyCalls, 6);
}

// The source path goes to an engine that asks for it, and only to one.
TEST_F(EffectProcessingTest, TheSourceGoesToAnEngineThatAsks)
{
    makeWorking(stereo16, 100);
    block->queryValue = 0;
    ASSERT_EQ(run(0, 0), 0);
    EXPECT_STREQ(block->source, "");
    block->queryValue = 1;
    ASSERT_EQ(run(0, 0), 0);
    EXPECT_EQ(QString::fromUtf8(block->source), working);
}

// Each failure ends the run with its message; the engine's buffers are freed once.
TEST_F(EffectProcessingTest, FailuresEndTheRunWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<void(testeffect::Block&)> set;
        int code;
    };
    const Case cases[] = {
        {"stereo only", [](testeffect::Block& b) { b.setParamsCode = 269; }, 477},
        {"formats differ", [](testeffect::Block& b) { b.setParamsCode = 6; }, 419},
        {"the engine fails on its second call",
         [](testeffect::Block& b) {
             b.failCode = 261;
             b.failAtCall = 2;
         },
         391},
        {"a floating-point error", [](testeffect::Block& b) { b.failCode = 4107, b.failAtCall = 1; }, 448},
        {"an unknown code", [](testeffect::Block& b) { b.failCode = 12345, b.failAtCall = 1; }, 399},
        {"a stall with audio left", [](testeffect::Block& b) { b.mode = Mode::Stall; }, 391},
        {"more made than there was room for", [](testeffect::Block& b) { b.mode = Mode::Overflow; }, 391},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeWorking(stereo16, 300000);
        *block = {};
        c.set(*block);
        EXPECT_EQ(run(0, 0), c.code);
        EXPECT_EQ(block->freeCalls, 1);
    }
}

TEST_F(EffectProcessingTest, FilesThatCannotBeReadOrWritten)
{
    // No working file.
    testsupport::writeFile(output, {});
    EXPECT_EQ(run(0, 0), 398);
    // A working file without sample frames.
    testsupport::writeFile(working, pcmWave(stereo16, {}));
    EXPECT_EQ(run(0, 0), 164);
    EXPECT_EQ(block->setCalls, 0);
    // The disk fills while the output is written.
    makeWorking(stereo16, 300000);
    block->mode = Mode::Identity;
    {
        const FileSizeLimit diskFull(500000);
        EXPECT_EQ(run(1000, 200000), 369);
    }
    EXPECT_EQ(block->freeCalls, 1);
}

// Cancel seen between blocks, or the engine's abort, ends the run with 129.
TEST_F(EffectProcessingTest, CancelAndAbortEndTheRun)
{
    makeWorking(stereo16, 100000);
    block->mode = Mode::Slow;
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "cancel");
        TJobRecord job(JobKind::Effect);
        std::atomic_ref<int32_t>(block->applyCalls).store(0);
        std::atomic<int> code{-1};
        std::thread worker([&] { code = DoEffectProcessing(EffectRun{module, working, output, 0, 0}, job); });
        while (std::atomic_ref<int32_t>(block->applyCalls).load() < 3)
            std::this_thread::yield();
        if (abort)
            module->AbortEffectProcessing(module->parameters());
        else
            job.requestCancel();
        worker.join();
        EXPECT_EQ(code.load(), 129);
        EXPECT_LT(std::atomic_ref<int32_t>(block->applyCalls).load(), 100000 * 4 / 4096);
    }
}
