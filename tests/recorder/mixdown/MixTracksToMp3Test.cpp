// The MP3 mix-down as a pipeline: the queue between the mixer and the encoder, the MP3 it makes
// against the two-step road's (mixed into a WAV, then encoded), and what a stop or a failure on
// either side leaves: the earlier file whole, nothing beside it, no thread running.
#include "recorder/mixdown/MixBlockQueue.h"
#include "recorder/mixdown/MixTracksToMp3.h"

#include "recorder/fader/FaderController.h"

#include "common/Lame_dll.h"
#include "platform/base/ProgramFolder.h"
#include "platform/files/TempJournal.h"
#include "tests/platform/codecs/EncodeSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace recorder;
using namespace testsupport;
using namespace wavefixtures;

namespace {

std::vector<uint8_t> blockOf(uint8_t value)
{
    return std::vector<uint8_t>(16, value);
}

// What a waiting call does within a while: the value, or nothing while it still waits.
template <typename T>
std::optional<T> within(std::future<T>& result, std::chrono::milliseconds wait)
{
    if (result.wait_for(wait) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

constexpr auto kBlocked = std::chrono::milliseconds(100);
constexpr auto kReleased = std::chrono::seconds(10);

// The blocks come out in their order; the mixer waits while the queue is full and goes on as soon
// as the encoder takes one; after a finish the encoder drains what is queued, then hears the end.
TEST(MixBlockQueueTest, KeepsOrderAndHoldsTheMixerWhileFull)
{
    MixBlockQueue queue(2);
    for (uint8_t value : {1, 2}) {
        std::vector<uint8_t> block = blockOf(value);
        ASSERT_TRUE(queue.push(block));
    }
    std::future<bool> third = std::async(std::launch::async, [&queue] {
        std::vector<uint8_t> block = blockOf(3);
        return queue.push(block);
    });
    EXPECT_FALSE(within(third, kBlocked)) << "a full queue holds the mixer";

    std::vector<uint8_t> taken;
    ASSERT_TRUE(queue.pop(taken));
    EXPECT_EQ(taken, blockOf(1));
    EXPECT_EQ(within(third, kReleased), std::optional<bool>(true));
    queue.finish();
    for (uint8_t value : {2, 3}) {
        ASSERT_TRUE(queue.pop(taken));
        EXPECT_EQ(taken, blockOf(value));
    }
    EXPECT_FALSE(queue.pop(taken));
    EXPECT_FALSE(queue.aborted());
}

// An abort from either side wakes the other at once, whichever end it waits at, and everything
// after it is refused; a queued block is not handed out any more.
TEST(MixBlockQueueTest, AnAbortEndsBothSides)
{
    {
        MixBlockQueue empty(2);
        std::future<bool> encoder = std::async(std::launch::async, [&empty] {
            std::vector<uint8_t> block;
            return empty.pop(block);
        });
        EXPECT_FALSE(within(encoder, kBlocked)) << "an empty queue holds the encoder";
        empty.abort();
        EXPECT_EQ(within(encoder, kReleased), std::optional<bool>(false));
    }
    MixBlockQueue full(1);
    std::vector<uint8_t> block = blockOf(1);
    ASSERT_TRUE(full.push(block));
    std::future<bool> mixer = std::async(std::launch::async, [&full] {
        std::vector<uint8_t> next = blockOf(2);
        return full.push(next);
    });
    EXPECT_FALSE(within(mixer, kBlocked));
    full.abort();
    EXPECT_EQ(within(mixer, kReleased), std::optional<bool>(false));
    EXPECT_TRUE(full.aborted());
    EXPECT_FALSE(full.pop(block));
    block = blockOf(3);
    EXPECT_FALSE(full.push(block));
}

class MixTracksToMp3Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(out)); }

    // Two sox-made tracks (the music the shorter, of `blocks` blocks and a part) and a take with
    // fader moves.
    MixRequest request(int bits, int channels, int rate, int blocks = 2)
    {
        const int64_t blockFrames = kMixBlockBytes / (bits / 8 * channels);
        const QString name = QStringLiteral("%1-%2-%3-%4.wav").arg(bits).arg(channels).arg(rate).arg(blocks);
        MixRequest r;
        r.voiceWav = soxWave(folder + "/voice-" + name, bits, channels, (blocks + 1) * blockFrames + 123, rate);
        r.musicWav = soxWave(folder + "/music-" + name, bits, channels, blocks * blockFrames + 45, rate);
        FaderController fader({});
        fader.beginTake(0);
        fader.onFaderMoved(blockFrames / 2, 12);
        fader.onFaderMoved(blockFrames + 7, -20);
        fader.endTake();
        r.fader = {*fader.automation(), fader.fader(), fader.voiceTrim(), fader.musicTrim()};
        r.preventSaturation = true;
        return r;
    }
    QStringList filesIn(const QString& dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString folder = testFolder();
    QString out = folder + "/out";
    platform::ProgramFolderOverride programFolder{encodetest::programBin()};
};

// The pipeline's MP3 is byte for byte the MP3 of the two-step road: the same samples reach the
// encoder in the same chunks with the same settings, whatever the format and the rate.
TEST_F(MixTracksToMp3Test, MakesTheMp3OfMixingThenEncoding)
{
    ASSERT_TRUE(IsLameEncoderPresent());
    const struct {
        int bits, channels, rate, kbps;
    } cases[] = {{16, 2, 44100, 128}, {16, 1, 22050, 64}, {8, 2, 8000, 32}, {8, 1, 11025, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " channels, " << c.rate << " Hz, "
                                        << c.kbps << " kbit/s");
        MixRequest twoStep = request(c.bits, c.channels, c.rate);
        twoStep.targetWav = folder + "/mixed.wav";
        MixProgress mixed;
        ASSERT_EQ(MixTracksToWave(twoStep, mixed), MixCode::Ok);
        ASSERT_EQ(EncodeWaveToMp3(twoStep.targetWav, out + "/two-step.mp3", c.kbps), LameCode::Ok);

        MixProgress progress;
        std::vector<int64_t> blocks;
        MixRequest piped = twoStep;
        piped.afterBlock = [&blocks](int64_t done) { blocks.push_back(done); };
        const Mp3MixResult result = MixTracksToMp3(piped, out + "/piped.mp3", c.kbps, progress);
        EXPECT_TRUE(result.ok()) << result.mix << " " << result.encode;
        EXPECT_EQ(progress.done.load(), mixed.total.load());
        EXPECT_EQ(progress.total.load(), mixed.total.load());
        EXPECT_EQ(blocks.size(), 3u);
        const QByteArray mp3 = readFile(out + "/piped.mp3");
        EXPECT_GT(mp3.size(), 1000);
        EXPECT_TRUE(mp3 == readFile(out + "/two-step.mp3")) << "the MP3s differ";
        EXPECT_EQ(filesIn(out), (QStringList{"piped.mp3", "two-step.mp3"}));
        EXPECT_EQ(encodetest::probe(out + "/piped.mp3").value("streams.stream.0.bit_rate"),
                  QString::number(c.kbps * 1000));
        for (const QString& file : filesIn(out))
            QFile::remove(out + "/" + file);
    }
}

// A stop or a failure on either side ends both: the earlier file at the target stays whole, nothing
// is left beside it, and the call has joined the encoder's thread.
TEST_F(MixTracksToMp3Test, AStopOrAFailureLeavesTheEarlierFileWhole)
{
    enum class Fault { StopAfterFirstBlock, StopBeforeStart, FolderMissing, DiskFull, EncoderRefuses };
    const struct {
        const char* name;
        Fault fault;
        int mix;
        int encode;
    } cases[] = {
        {"stopped after a block", Fault::StopAfterFirstBlock, MixCode::Cancelled, LameCode::Aborted},
        {"stopped before the first block", Fault::StopBeforeStart, MixCode::Cancelled, LameCode::Aborted},
        {"target folder missing", Fault::FolderMissing, MixCode::CannotMix, LameCode::CannotCreate},
        {"disk full", Fault::DiskFull, MixCode::CannotMix, LameCode::EncodeError},
        {"rate refused", Fault::EncoderRefuses, MixCode::CannotMix, LameCode::Refused},
    };
    const QString earlier = out + "/show.mp3";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(earlier, "the user's earlier mix");
        MixRequest r = request(16, 2, 44100, 12);
        MixProgress progress;
        int blocks = 0;
        r.afterBlock = [&](int64_t) {
            ++blocks;
            if (c.fault == Fault::StopAfterFirstBlock)
                progress.stop = true;
        };
        progress.stop = c.fault == Fault::StopBeforeStart;
        const QString target = c.fault == Fault::FolderMissing ? folder + "/gone/show.mp3" : earlier;
        Mp3MixResult result;
        {
            std::optional<FileSizeLimit> limit;
            if (c.fault == Fault::DiskFull)
                limit.emplace(3000);
            result = MixTracksToMp3(r, target, c.fault == Fault::EncoderRefuses ? 24 : 128, progress);
        }
        EXPECT_EQ(result.mix, c.mix);
        EXPECT_EQ(result.encode, c.encode);
        EXPECT_FALSE(result.ok());
        if (c.fault == Fault::StopAfterFirstBlock || c.fault == Fault::StopBeforeStart) {
            EXPECT_EQ(blocks, c.fault == Fault::StopAfterFirstBlock ? 1 : 0);
        }
        // An encoder that fails before it takes a block ends the mix of 13 blocks once the queue is
        // full.
        if (c.fault == Fault::FolderMissing || c.fault == Fault::EncoderRefuses) {
            EXPECT_LE(blocks, int(kMp3QueueBlocks));
        }
        EXPECT_EQ(readFile(earlier), QByteArray("the user's earlier mix"));
        EXPECT_EQ(filesIn(out), QStringList{"show.mp3"});
        EXPECT_FALSE(QFileInfo::exists(folder + "/gone"));
    }
}

// A mix-down killed while it encodes (the pipeline's first block with the encoder, the hidden MP3
// begun beside the target) leaves the earlier mix whole under its name; the next start's sweep
// removes the hidden file.
TEST_F(MixTracksToMp3Test, AMixDownKilledWhileItEncodesLeavesTheEarlierMixWhole)
{
    const QString journal = folder + "/journal";
    ASSERT_TRUE(QDir().mkpath(journal));
    const QString target = out + "/show.mp3";
    writeFile(target, "the user's earlier mix");
    const MixRequest r = request(16, 2, 44100, 12);
    ChildProcess killed;
    ASSERT_TRUE(killed.start(QStringLiteral(VA_MP3_MIX_KILLED),
                             {journal, encodetest::programBin(), r.voiceWav, r.musicWav, target}));
    const QDeadlineTimer deadline(30000);
    while (!killed.out().startsWith("ready") && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(killed.out().startsWith("ready")) << killed.err().toStdString();
    const QStringList begun = filesIn(out);
    ASSERT_EQ(begun.size(), 2) << begun.join(' ').toStdString();
    EXPECT_TRUE(begun[0].startsWith(".show.mp3.")) << "hidden, beside the user's file";
    killed.kill();
    killed.wait();

    EXPECT_EQ(readFile(target), QByteArray("the user's earlier mix"));
    const platform::TempSweep sweep = platform::sweepTempJournal(journal);
    EXPECT_EQ(sweep.removed, QStringList{out + "/" + begun[0]});
    EXPECT_EQ(filesIn(out), QStringList{"show.mp3"});
    EXPECT_EQ(readFile(target), QByteArray("the user's earlier mix"));
}

} // namespace
