// The file side of the waveform display: opening and checking WAV files, the peak build (checked
// against peaks computed independently from the samples), the peak cache file's validity rules,
// and the edit of the cache after a cut.
#include "controls/WaveDisplayFile.h"
#include "common/Util.h"
#include "platform/files/FileTime.h"
#include "platform/base/Rounding.h"
#include "tests/support/WaveFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <vector>

using namespace controls;
using namespace wavefixtures;
using testsupport::readFile;
using testsupport::testFolder;
using testsupport::writeFile;

namespace {

constexpr int32_t kUntouched = -7;

// A WAV with a 16-byte "fmt " chunk, as many programs write it.
QByteArray wave(const WaveFormatEx& format, const QByteArray& data)
{
    // fmtBody is asked for exactly 16 bytes and the RIFF holds only fmt then data. Cases that need
    // another fmt size, another chunk order or extra chunks build the RIFF by hand instead.
    return riff("WAVE", chunk("fmt ", fmtBody(format, 16)) + chunk("data", data));
}

WaveViewState scrolledView()
{
    // Every field differs both from WaveViewState{} and from the {32, 0, 0, 0, 0, 0} that
    // OpenWaveFile sets. Comparing the view afterwards therefore shows whether a call kept the
    // view, reset it to default or reset it as an open does.
    return WaveViewState{64, 100, 900, 120, 110, 130};
}

int64_t writeTime(const QString& path)
{
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from a function
    // returning void. A missing time is still recorded as a failure and yields 0, so the caller
    // goes on with a wrong time.
    const std::optional<int64_t> time = platform::fileWriteTimeNs(path);
    EXPECT_TRUE(time.has_value()) << path.toStdString();
    return time.value_or(0);
}

void setWriteTime(const QString& path, int64_t ns)
{
    // The ASSERT leaves only this helper, not the calling test, so callers carry on after a
    // failure that gtest has already recorded.
    ASSERT_TRUE(platform::setFileWriteTimeNs(path, ns)) << path.toStdString();
}

// A 16-bit stereo file whose block i holds i x 100 - 16 ... i x 100 + 15 on the first channel and
// the negated values on the second, so that every entry tells where it came from.
QByteArray countingWave(int frames)
{
    // Interleaved: one value for the first channel, then its negation for the second, per frame.
    QList<int16_t> samples;
    for (int f = 0; f < frames; ++f) {
        // The block is f / kFramesPerPeak and the offset f % kFramesPerPeak. For frame 37 with
        // 32-frame blocks that is block 1, offset 5, giving 100 + 5 - 16 = 89 on the first channel
        // and -89 on the second. The 640 frames used here reach at most 1915, far inside int16.
        const int16_t v = int16_t((f / kFramesPerPeak) * 100 + f % kFramesPerPeak - 16);
        samples << v << int16_t(-v);
    }
    // PCM tag 1, two channels, 8000 Hz, 16 bits: the argument order that
    // OpenCopiesTheFormatAndResetsTheView also relies on.
    return wave(waveFormat(1, 2, 8000, 16), pcm16(samples));
}

// Rising within each block on the first channel and falling on the second, so that every block's
// extremes lie on its first and last frames, the short last block's included.
QByteArray rampWave(int bits, int channels, int frames)
{
    QByteArray data;
    for (int f = 0; f < frames; ++f) {
        // The offset restarts at each block, so every block, the short last one too, begins at its
        // minimum on the first channel.
        const int step = f % kFramesPerPeak;
        for (int c = 0; c < channels; ++c) {
            // 8-bit samples are unsigned, so 100 + 4 x step runs from 100 to 224 over a full
            // block, inside 0..255. 16-bit values run from -16000 to 15000 in steps of 1000.
            const int rising = bits == 8 ? 100 + step * 4 : step * 1000 - 16000;
            // The second channel mirrors the first: around the unsigned midpoint (255 - x) for 8
            // bits, by negation for 16. It falls where the first rises, putting its minimum on the
            // block's last frame.
            const int value = c == 0 ? rising : (bits == 8 ? 255 - rising : -rising);
            // The char conversion keeps the low byte. Negative 16-bit values pass through
            // uint16_t, so le16 writes their two's-complement bytes.
            data += bits == 8 ? QByteArray(1, char(value)) : le16(uint16_t(value));
        }
    }
    return wave(waveFormat(1, uint16_t(channels), 8000, uint16_t(bits)), data);
}

PeakEntry countingEntry(int block, int channel)
{
    // Mirrors countingWave for a full block of 32 consecutive values: block 2 gives {184, 215} on
    // channel 0 and {-215, -184} on channel 1, the negated max becoming the min. The files checked
    // against it hold 256 frames, eight full blocks.
    const int16_t min = int16_t(block * 100 - 16);
    const int16_t max = int16_t(block * 100 + 15);
    return channel == 0 ? PeakEntry{min, max} : PeakEntry{int16_t(-max), int16_t(-min)};
}

class WaveDisplayFileTest : public ::testing::Test {
protected:
    // Writes under the fixture's folder and returns the full path for OpenWaveFile.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder + "/" + name;
        writeFile(path, bytes);
        return path;
    }

    // Taken once per test. Cases that need a separate place each pass call testFolder() again.
    QString m_folder = testFolder();
    // Each test starts with a fresh display in the Closed state, as
    // BuildWithoutAFileIsRefusedAndTouchesNothing shows.
    WaveDisplayFile m_display;
    // Atomic because the build writes progress while it runs, possibly while pieces are scanned on
    // helper threads. Tests read it with load() from hooks and afterwards.
    std::atomic<int32_t> m_progress{kUntouched};
};

} // namespace

TEST_F(WaveDisplayFileTest, OpenCopiesTheFormatAndResetsTheView)
{
    // The first file is built and scrolled, so the second open has a cache and a moved view to
    // discard.
    const QString first = write("first.wav", countingWave(64));
    ASSERT_EQ(m_display.OpenWaveFile(first), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    m_display.view() = scrolledView();

    const WaveFormatEx tagged = waveFormat(3, 1, 22050, 16); // not PCM: the tag is not tested, and not copied
    // An 18-byte fmt (16 bytes plus a zero extension size) and 200 zero bytes, which at 2 bytes
    // per mono 16-bit frame make 100 frames.
    const QString second = write("second.wav", riff("WAVE", chunk("fmt ", fmtBody(tagged, 16) + le16(0)) + chunk("data", QByteArray(200, '\0'))));
    ASSERT_EQ(m_display.OpenWaveFile(second), WaveDisplayCode::Ok);

    EXPECT_EQ(m_display.WaveFileName(), second);
    // Every field but the tag. avgBytesPerSec 44100 = 22050 x 2 and blockAlign 2 = 1 channel x 2
    // bytes, as waveFormat put them in the header. The tag stays at its default.
    WaveFormatEx expected;
    expected.channels = 1;
    expected.samplesPerSec = 22050;
    expected.avgBytesPerSec = 44100;
    expected.blockAlign = 2;
    expected.bitsPerSample = 16;
    EXPECT_EQ(m_display.format(), expected);
    EXPECT_EQ(m_display.TotalSamples(), 100u);
    // Opening sets this view, not WaveViewState{} as CloseWave and a build without frames do.
    EXPECT_EQ(m_display.view(), (WaveViewState{32, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_display.peakState(), PeakState::Opened);
    EXPECT_TRUE(m_display.peakCache().isEmpty()) << "the cache of the file open before is gone";
    EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::Ok);
}

TEST_F(WaveDisplayFileTest, OpenWithAnEmptyNameChangesNothing)
{
    const QString path = write("a.wav", countingWave(64));
    ASSERT_EQ(m_display.OpenWaveFile(path), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    m_display.view() = scrolledView();
    // An empty name is no error and closes nothing: the name, the scrolled view, the Built state
    // and the two entries of the 64-frame file all remain.
    EXPECT_EQ(m_display.OpenWaveFile(QString()), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.WaveFileName(), path);
    EXPECT_EQ(m_display.view(), scrolledView());
    EXPECT_EQ(m_display.peakState(), PeakState::Built);
    EXPECT_EQ(m_display.peakCache().entriesPerChannel(), 2u);
}

// Every routine that reads a WAV header, on every kind of broken file: OpenWaveFile on a fresh
// display, and MaxZoomLevel and BuildPeaks on a display whose file was replaced after opening.
TEST_F(WaveDisplayFileTest, MalformedWaveFilesGiveEachRoutinesCode)
{
    // sox writes the 24-bit and 3-channel files so the refusals are also checked on headers from
    // another writer. Only their bytes are kept.
    const QString soxFolder = testFolder();
    const QByteArray bits24 = readFile(soxWave(soxFolder + "/24.wav", 24, 1, 100));
    const QByteArray channels3 = readFile(soxWave(soxFolder + "/3ch.wav", 16, 3, 100));
    // Eight int16 values, 16 bytes, are four interleaved stereo frames: the count each accepted
    // stereo case expects.
    const QByteArray frames4 = pcm16({1, -1, 2, -2, 3, -3, 4, -4}); // 4 stereo frames
    const QByteArray stereoFmt = fmtBody(waveFormat(1, 2, 8000, 16), 16);
    // 16 bytes of fmt, an extension size of 22 and 22 extension bytes make a 40-byte fmt chunk,
    // which is accepted like the short one.
    const QByteArray extensible = stereoFmt + le16(22) + QByteArray(22, '\x05');

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: the file does not exist
        int code;
        // A refused open leaves no file, so the count stays 0.
        uint32_t totalSamples = 0;       // when accepted
    };
    // The codes fix the order of the checks: opening the file, the RIFF WAVE form, the fmt chunk's
    // presence, its size, the format's support, and last the data chunk. "24-bit without data"
    // shows the format is judged before data is sought. Chunk order and extra chunks do not
    // matter. A fmt chunk past the end is unreadable, while a data chunk past the end counts its
    // whole frames only: 18 bytes hold 4 frames, and "xy" is dropped.
    const Case cases[] = {
        {"missing file", std::nullopt, WaveDisplayCode::CannotOpenWave},
        {"empty file", QByteArray(), WaveDisplayCode::NotWave},
        {"big-endian RIFF", QByteArray("RIFX") + wave(waveFormat(), frames4).mid(4), WaveDisplayCode::NotWave},
        {"RIFF of another form", riff("AVI ", chunk("fmt ", stereoFmt) + chunk("data", frames4)), WaveDisplayCode::NotWave},
        {"no fmt chunk", riff("WAVE", chunk("data", frames4)), WaveDisplayCode::NoFormatChunk},
        {"fmt of 14 bytes", riff("WAVE", chunk("fmt ", stereoFmt.left(14)) + chunk("data", frames4)),
         WaveDisplayCode::FormatChunkUnreadable},
        {"fmt running past the end of the file", riff("WAVE", chunk("fmt ", stereoFmt, 4000)),
         WaveDisplayCode::FormatChunkUnreadable},
        {"24-bit from sox", bits24, WaveDisplayCode::UnsupportedFormat},
        {"3 channels from sox", channels3, WaveDisplayCode::UnsupportedFormat},
        {"no channels", wave(waveFormat(1, 0, 8000, 16, 2), frames4), WaveDisplayCode::UnsupportedFormat},
        {"12 bits", wave(waveFormat(1, 1, 8000, 12, 2), frames4), WaveDisplayCode::UnsupportedFormat},
        {"block align 0", wave(waveFormat(1, 2, 8000, 16, 0), frames4), WaveDisplayCode::UnsupportedFormat},
        {"block align unlike the frame size", wave(waveFormat(1, 1, 8000, 16, 3), frames4), WaveDisplayCode::UnsupportedFormat},
        {"24-bit without data: the format counts first", riff("WAVE", chunk("fmt ", fmtBody(waveFormat(1, 1, 8000, 24), 16))),
         WaveDisplayCode::UnsupportedFormat},
        {"no data chunk", riff("WAVE", chunk("fmt ", stereoFmt)), WaveDisplayCode::NoDataChunk},
        {"16-bit stereo", riff("WAVE", chunk("fmt ", stereoFmt) + chunk("data", frames4)), WaveDisplayCode::Ok, 4},
        {"extensible fmt of 40 bytes", riff("WAVE", chunk("fmt ", extensible) + chunk("data", frames4)), WaveDisplayCode::Ok, 4},
        {"non-PCM tag", wave(waveFormat(0xFFFE, 2, 8000, 16), frames4), WaveDisplayCode::Ok, 4},
        {"data before fmt, other chunks between",
         riff("WAVE", chunk("data", frames4) + chunk("LIST", QByteArray("INFOabc", 7)) + chunk("fmt ", stereoFmt)),
         WaveDisplayCode::Ok, 4},
        {"data running past the end: the whole frames present",
         riff("WAVE", chunk("fmt ", stereoFmt) + chunk("data", frames4 + "xy", 4000)), WaveDisplayCode::Ok, 4},
        {"RIFF size past the end", QByteArray("RIFF") + le32(999999) + wave(waveFormat(1, 2, 8000, 16), frames4).mid(8),
         WaveDisplayCode::Ok, 4},
        {"8-bit mono", wave(waveFormat(1, 1, 8000, 8), QByteArray(7, '\x80')), WaveDisplayCode::Ok, 7},
    };
    // 640 frames (20 entries): a valid file to open the second display with before its bytes are
    // swapped for the case's.
    const QByteArray good = countingWave(640);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = testFolder();
        const QString path = folder + "/case.wav";
        const auto putCase = [&] {
            // A missing-file case removes the good file written in the previous step, so each step
            // sees the case's own state.
            if (c.bytes)
                writeFile(path, *c.bytes);
            else
                QFile::remove(path);
        };

        putCase();
        WaveDisplayFile fresh;
        EXPECT_EQ(fresh.OpenWaveFile(path), c.code);
        EXPECT_EQ(fresh.GetLastError(), c.code);
        // A refused open keeps no name and leaves the state Closed.
        EXPECT_EQ(fresh.WaveFileName().isEmpty(), c.code != WaveDisplayCode::Ok);
        EXPECT_EQ(fresh.peakState(), c.code == WaveDisplayCode::Ok ? PeakState::Opened : PeakState::Closed);
        EXPECT_EQ(fresh.TotalSamples(), c.totalSamples);

        // The second display opens a good file, then gets width 1 and a frame count of 0 before
        // the case's bytes replace the file. MaxZoomLevel and BuildPeaks can then only answer by
        // reading the header again.
        writeFile(path, good);
        WaveDisplayFile replaced;
        ASSERT_EQ(replaced.OpenWaveFile(path), WaveDisplayCode::Ok);
        replaced.setViewWidth(1);
        replaced.SetTotalSamples(0);
        putCase();
        // With width 1 the level is frames + 1, so 4 frames give 5. A header error gives 1 and the
        // same code the open gave.
        EXPECT_EQ(replaced.MaxZoomLevel(), c.code == WaveDisplayCode::Ok ? c.totalSamples + 1 : 1u);
        EXPECT_EQ(replaced.GetLastError(), c.code);

        // Reset so the next check proves the build wrote 100 itself.
        m_progress = kUntouched;
        EXPECT_EQ(replaced.BuildPeaks(m_progress), c.code);
        EXPECT_EQ(replaced.GetLastError(), c.code);
        // Progress ends at 100 whether the build succeeds or fails on the header.
        EXPECT_EQ(m_progress.load(), 100);
        if (c.code == WaveDisplayCode::Ok) {
            EXPECT_EQ(replaced.peakState(), PeakState::Built);
            EXPECT_EQ(replaced.TotalSamples(), c.totalSamples) << "the build takes the file's current length";
            // 4 or 7 frames fit within one block.
            EXPECT_EQ(replaced.peakCache().entriesPerChannel(), 1u);
        } else {
            EXPECT_EQ(replaced.peakState(), PeakState::Opened) << "a failed build must not leave the view blank";
            EXPECT_TRUE(replaced.peakCache().isEmpty());
        }
    }
}

// Our cache file byte for byte against one computed by a Python script from the samples that
// Python's wave module reads, for files sox made and ramps whose extremes lie on block edges.
TEST_F(WaveDisplayFileTest, PeakFileEqualsPeaksComputedFromTheSamples)
{
    struct Case {
        int bits;
        int channels;
        int64_t frames;
        bool ramp = false; // our ramp instead of sox's sine and noise
    };
    // 320 and 321 frames end on a block edge and one frame past it. 65 and 1 leave a short last
    // block. The three long cases cross piece boundaries.
    const Case cases[] = {
        {8, 1, 320},   {8, 1, 321},   {8, 2, 320},    {8, 2, 321},    {16, 1, 320},
        {16, 1, 321},  {16, 2, 320},  {16, 2, 321},   {16, 2, 65},    {16, 1, 1},
        {16, 2, 70000}, // two pieces, the second ending in a short block
        {8, 1, 300001}, // two pieces of 8192 blocks and more
        {16, 2, 650001}, // ten pieces: scanned by two threads
        {8, 1, 95, true}, {8, 2, 63, true}, {16, 1, 34, true}, {16, 2, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << "-bit, " << c.channels << " channel(s), " << c.frames << " frames"
                                        << (c.ramp ? ", ramp" : ""));
        const QString folder = testFolder();
        const QString wav = folder + "/in.wav";
        // Ramps put each block's extremes on its edges; sox's signals exercise ordinary sample
        // values.
        if (c.ramp)
            writeFile(wav, rampWave(c.bits, c.channels, int(c.frames)));
        else
            soxWave(wav, c.bits, c.channels, c.frames);
        ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
        ASSERT_EQ(m_display.TotalSamples(), uint32_t(c.frames));
        ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
        EXPECT_EQ(m_display.peakState(), PeakState::Built);
        EXPECT_EQ(m_progress.load(), 100);
        // Entries round up: 321 frames give (321 + 31) / 32 = 11, the last from one frame.
        EXPECT_EQ(m_display.peakCache().entriesPerChannel(), uint32_t((c.frames + 31) / 32));

        const QString ours = folder + "/in.vxp";
        ASSERT_EQ(m_display.SavePeakFile(ours), WaveDisplayCode::Ok);
        const QString expected = folder + "/expected.vxp";
        // The script reads the same WAV and writes its own cache file. A nonzero exit fails the
        // case and shows its stderr.
        const testsupport::ToolResult oracle = testsupport::runPythonScript("peaks_expected.py", {wav, expected});
        ASSERT_EQ(oracle.exitCode, 0) << oracle.err.toStdString();
        const QByteArray bytes = readFile(ours);
        // A 6-byte header (channel count, then entries per channel) and 4 bytes per entry per
        // channel. 16-bit stereo of 321 frames gives 6 + 2 x 11 x 4 = 94 bytes.
        EXPECT_EQ(bytes.size(), 6 + c.channels * ((c.frames + 31) / 32) * 4);
        // Whole-file comparison. The size check before it tells a length error from a content
        // error.
        EXPECT_TRUE(bytes == readFile(expected)) << "our cache file differs from the samples' peaks";
    }
}

TEST_F(WaveDisplayFileTest, StereoFileOf65FramesGivesThreeEntriesAndA30ByteFile)
{
    // 65 frames make two full blocks and one of a single frame, 3 entries per channel. The file is
    // 6 + 2 x 3 x 4 = 30 bytes.
    const QString wav = soxWave(m_folder + "/65.wav", 16, 2, 65);
    ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.peakCache().channels.size(), 2u);
    EXPECT_EQ(m_display.peakCache().channels[0].size(), 3u);
    EXPECT_EQ(m_display.peakCache().channels[1].size(), 3u);
    ASSERT_EQ(m_display.SavePeakFile(m_folder + "/65.vxp"), WaveDisplayCode::Ok);
    EXPECT_EQ(readFile(m_folder + "/65.vxp").size(), 30);
}

TEST_F(WaveDisplayFileTest, EightBitSilenceGivesRawMidpointEntries)
{
    const QString wav = m_folder + "/silence.wav";
    // With -n sox makes silence from no input, -D leaves out dither so every sample stays at the
    // midpoint, and trim 0 100s keeps exactly 100 samples: 4 entries.
    ASSERT_EQ(testsupport::runSox({"-D", "-r", "8000", "-c", "1", "-n", "-b", "8", wav, "trim", "0", "100s"}).exitCode, 0);
    ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.peakCache().channels.size(), 1u);
    // 8-bit entries keep the unsigned sample values, so silence reads 128 rather than being
    // recentred to 0.
    EXPECT_EQ(m_display.peakCache().channels[0], PeakChannel(4, PeakEntry{128, 128}));
}

TEST_F(WaveDisplayFileTest, BuildOfAFileWithoutFramesSucceedsEmptyAndResetsTheView)
{
    // A header whose data chunk holds zero bytes.
    const QString wav = write("empty.wav", wave(waveFormat(1, 2, 8000, 16), QByteArray()));
    ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
    m_display.view() = scrolledView();
    EXPECT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.peakState(), PeakState::Built);
    EXPECT_TRUE(m_display.peakCache().isEmpty());
    // A build without frames resets the view to WaveViewState{}, not to the open's {32, 0, ...}.
    EXPECT_EQ(m_display.view(), WaveViewState{});
    EXPECT_EQ(m_progress.load(), 100);
    // empty.vxp was never written, yet the answer is NothingToDraw, not CannotOpenPeakFile: a file
    // without frames is refused before the cache file is sought.
    EXPECT_EQ(m_display.LoadPeakFile(m_folder + "/empty.vxp"), WaveDisplayCode::NothingToDraw);
}

TEST_F(WaveDisplayFileTest, BuildWithoutAFileIsRefusedAndTouchesNothing)
{
    // Unlike the failed builds in MalformedWaveFilesGiveEachRoutinesCode, which end at 100, a
    // refusal for want of a file never writes progress.
    EXPECT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::NoFileToBuild);
    EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::NoFileToBuild);
    EXPECT_EQ(m_display.peakState(), PeakState::Closed);
    EXPECT_EQ(m_progress.load(), kUntouched);
}

TEST_F(WaveDisplayFileTest, BuildsWhateverTheViewWidth)
{
    const QString wav = write("a.wav", countingWave(100));
    ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
    // A width of 0 is stored as 1. The build ignores the width: 100 frames still give 4 entries.
    m_display.setViewWidth(0);
    EXPECT_EQ(m_display.viewWidth(), 1);
    EXPECT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.peakCache().entriesPerChannel(), 4u);
}

// 16-bit stereo of 200,000 frames: 800,000 bytes, read as three whole pieces and a short one, all
// by one thread (too few pieces for helpers), so the hook sees the pieces in order.
class PieceTest : public WaveDisplayFileTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // unopened display.
        m_wav = soxWave(m_folder + "/long.wav", 16, 2, kFrames);
        ASSERT_EQ(m_display.OpenWaveFile(m_wav), WaveDisplayCode::Ok);
    }

    // Builds through the three steps, with a hook after each piece read.
    int buildWithHook(const std::function<void(int64_t)>& hook)
    {
        // beginPeakBuild hands out the job, run() scans on this thread, and finishPeakBuild
        // installs the result and sets the code. The calls must come in this order, with the job
        // alive through the finish.
        const std::unique_ptr<PeakBuildJob> job = m_display.beginPeakBuild(m_progress);
        // Set before run() so the hook sees every piece, with its index.
        job->afterPieceRead = hook;
        job->run();
        return m_display.finishPeakBuild(*job);
    }

    static constexpr int64_t kFrames = 200000;
    // Two bytes per sample, two channels.
    static constexpr int64_t kBytes = kFrames * 4;
    QString m_wav;
};

TEST_F(PieceTest, ProgressRisesWithEachPieceOverTheWholeBuildAndEndsAt100)
{
    std::vector<int32_t> seen;
    // The hook records progress as it stands once a piece is read, before that piece is counted.
    EXPECT_EQ(buildWithHook([&](int64_t) { seen.push_back(m_progress.load()); }), WaveDisplayCode::Ok);
    std::vector<int32_t> expected;
    // Piece k starts at byte k x kPeakPieceBytes, and progress there is that offset's share of 99,
    // rounded half to even. Piece 0 gives 0; only the finish writes 100.
    for (int64_t piece = 0; piece * kPeakPieceBytes < kBytes; ++piece)
        expected.push_back(int32_t(platform::divRoundHalfEven(piece * kPeakPieceBytes * 99, kBytes)));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(m_progress.load(), 100);
}

TEST_F(PieceTest, CancelAtAKnownPieceGives110AndAnEmptyCache)
{
    std::vector<int64_t> pieces;
    const int result = buildWithHook([&](int64_t piece) {
        pieces.push_back(piece);
        // Inside the hook the build is under way, so the state reads Building.
        EXPECT_EQ(m_display.peakState(), PeakState::Building);
        // The cancel is requested while piece 1 is handled; piece 2's hook never runs.
        if (piece == 1)
            m_display.CancelPeakBuilding();
    });
    EXPECT_EQ(result, WaveDisplayCode::Cancelled);
    EXPECT_EQ(pieces, (std::vector<int64_t>{0, 1})) << "the scan stops at the first block after the cancel";
    // After a cancel the state stays CancelRequested, instead of returning to Opened as after a
    // failed read.
    EXPECT_EQ(m_display.peakState(), PeakState::CancelRequested);
    EXPECT_TRUE(m_display.peakCache().isEmpty());
    EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::Cancelled);
    EXPECT_EQ(m_progress.load(), 100);
}

TEST_F(PieceTest, FileShrinkingDuringTheBuildGives107ThenALoadedCacheIsDrawable)
{
    // A full build and its saved cache give the entries to compare against later, and a cache file
    // made for the WAV as it was.
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    const PeakCache built = m_display.peakCache();
    const QString vxp = m_folder + "/long.vxp";
    ASSERT_EQ(m_display.SavePeakFile(vxp), WaveDisplayCode::Ok);
    const QByteArray original = readFile(m_wav);

    const int result = buildWithHook([&](int64_t piece) {
        if (piece == 0) {
            // After piece 0 is read the WAV is cut to 100,000 bytes, far short of its header's
            // 800,000, so a later piece's read fails.
            ASSERT_TRUE(QFile::resize(m_wav, 100000));
        }
    });
    // A read failure gives ReadFailed, returns the state to Opened and leaves no cache.
    EXPECT_EQ(result, WaveDisplayCode::ReadFailed);
    EXPECT_EQ(m_display.peakState(), PeakState::Opened);
    EXPECT_TRUE(m_display.peakCache().isEmpty());

    // Writing the file back changes its write time. The cache's time is set to match, or
    // LoadPeakFile would call it stale.
    writeFile(m_wav, original);
    setWriteTime(vxp, writeTime(m_wav));
    ASSERT_EQ(m_display.LoadPeakFile(vxp), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.peakState(), PeakState::Built);
    // The earlier cache loads into the same entries after the failed build.
    EXPECT_EQ(m_display.peakCache().channels, built.channels);
}

// A cache read on a worker is installed only in the display of the file it was read for: the file
// may be closed, or another opened, while the read runs.
TEST_F(PieceTest, CacheReadWhileTheFileChangesIsNotInstalled)
{
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    const QString vxp = m_folder + "/long.vxp";
    ASSERT_EQ(m_display.SavePeakFile(vxp), WaveDisplayCode::Ok);
    // Equal times pass LoadPeakFile's time check.
    setWriteTime(vxp, writeTime(m_wav));

    // The load is tied at begin to the file open then.
    WaveDisplayFile::PeakFileLoad load = m_display.beginPeakFileLoad(vxp);
    // Closing before the read runs; the read itself does not notice.
    m_display.CloseWave();
    load.run();
    EXPECT_EQ(load.result, WaveDisplayCode::Ok) << "the read itself succeeds";
    // The finish refuses because no file is open, and the cache stays empty.
    EXPECT_EQ(m_display.finishPeakFileLoad(load), WaveDisplayCode::NoWaveOpen);
    EXPECT_TRUE(m_display.peakCache().isEmpty());

    // Reopening the same file and running begin, run and finish with no change between them
    // installs the cache.
    ASSERT_EQ(m_display.OpenWaveFile(m_wav), WaveDisplayCode::Ok);
    load = m_display.beginPeakFileLoad(vxp);
    load.run();
    EXPECT_EQ(m_display.finishPeakFileLoad(load), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.peakState(), PeakState::Built);
    EXPECT_FALSE(m_display.peakCache().isEmpty());
}

// LoadPeakFile and LoadPeakFileNoTimeCheck on cache files beside a 100-frame stereo WAV (4
// entries per channel). Times are set to the nanosecond relative to the WAV's.
TEST_F(WaveDisplayFileTest, PeakFileValidity)
{
    const QString wav = write("a.wav", countingWave(100));
    ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
    const QString emptyVxp = m_folder + "/empty.vxp";
    // Saving before a build writes only the header, 2 channels and 0 entries: the 6 bytes checked
    // next.
    ASSERT_EQ(m_display.SavePeakFile(emptyVxp), WaveDisplayCode::Ok); // nothing built yet: N = 0
    ASSERT_EQ(readFile(emptyVxp), le16(2) + le32(0));
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    const PeakCache built = m_display.peakCache();
    ASSERT_EQ(m_display.SavePeakFile(m_folder + "/good.vxp"), WaveDisplayCode::Ok);
    const QByteArray good = readFile(m_folder + "/good.vxp");
    // 100 frames give 4 entries per channel: 6 + 2 x 4 x 4 = 38 bytes.
    ASSERT_EQ(good.size(), 6 + 2 * 4 * 4);
    // The 32 entry bytes. left(16) is 4 entries of 4 bytes, one channel's worth.
    const QByteArray entries = good.mid(6);

    struct Case {
        const char* name;
        std::optional<QByteArray> bytes; // none: no file
        int64_t age;                     // ns by which the cache file is older than the WAV
        // code is expected from LoadPeakFile, codeWithoutTimeCheck from LoadPeakFileNoTimeCheck. A
        // negative age makes the cache newer.
        int code;
        int codeWithoutTimeCheck;
    };
    // A cache older than the WAV by any amount is stale for LoadPeakFile only. An entry or channel
    // count short of the WAV's is stale for both loaders. A byte length disagreeing with the
    // header's counts is a read failure. More channels than the WAV are accepted, and the first
    // two must equal the built ones.
    const Case cases[] = {
        {"same time", good, 0, WaveDisplayCode::Ok, WaveDisplayCode::Ok},
        {"newer", good, -1000000000, WaveDisplayCode::Ok, WaveDisplayCode::Ok},
        {"older by a nanosecond", good, 1, WaveDisplayCode::PeakFileStale, WaveDisplayCode::Ok},
        {"one entry more", le16(2) + le32(5) + entries + QByteArray(8, '\0'), 0, WaveDisplayCode::PeakFileStale,
         WaveDisplayCode::PeakFileStale},
        {"one entry fewer", le16(2) + le32(3) + entries.left(24), 0, WaveDisplayCode::PeakFileStale,
         WaveDisplayCode::PeakFileStale},
        {"empty cache file", readFile(emptyVxp), 0, WaveDisplayCode::PeakFileStale, WaveDisplayCode::PeakFileStale},
        {"missing", std::nullopt, 0, WaveDisplayCode::CannotOpenPeakFile, WaveDisplayCode::CannotOpenPeakFile},
        {"truncated", good.chopped(3), 0, WaveDisplayCode::PeakFileReadFailed, WaveDisplayCode::PeakFileReadFailed},
        {"longer than its sizes say", good + QByteArray(4, '\0'), 0, WaveDisplayCode::PeakFileReadFailed,
         WaveDisplayCode::PeakFileReadFailed},
        {"fewer channels than the WAV", le16(1) + le32(4) + entries.left(16), 0, WaveDisplayCode::PeakFileStale,
         WaveDisplayCode::PeakFileStale},
        {"more channels than the WAV", le16(3) + le32(4) + entries + entries.left(16), 0, WaveDisplayCode::Ok,
         WaveDisplayCode::Ok},
    };
    using Load = int (WaveDisplayFile::*)(const QString&);
    // Member pointers run every case through both loaders with one body.
    const std::pair<Load, const char*> loads[] = {{&WaveDisplayFile::LoadPeakFile, "LoadPeakFile"},
                                                  {&WaveDisplayFile::LoadPeakFileNoTimeCheck, "LoadPeakFileNoTimeCheck"}};
    for (const Case& c : cases) {
        for (const auto& [load, loadName] : loads) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << loadName);
            const QString vxp = testFolder() + "/case.vxp";
            // The time is set after writing, since writing changes it: the WAV's time minus the
            // case's age. The missing case writes nothing, so no cache file exists under that
            // name.
            if (c.bytes) {
                writeFile(vxp, *c.bytes);
                setWriteTime(vxp, writeTime(wav) - c.age);
            }
            // Reopening before each load drops the cache and state left by the previous pass.
            ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
            const int expected = load == &WaveDisplayFile::LoadPeakFile ? c.code : c.codeWithoutTimeCheck;
            EXPECT_EQ((m_display.*load)(vxp), expected);
            EXPECT_EQ(m_display.GetLastError(), expected);
            if (expected == WaveDisplayCode::Ok) {
                EXPECT_EQ(m_display.peakState(), PeakState::Built);
                // ASSERT_GE before indexing, so too few channels stop the pass instead of reading
                // past the end.
                ASSERT_GE(m_display.peakCache().channels.size(), 2u);
                EXPECT_EQ(m_display.peakCache().channels[0], built.channels[0]);
                EXPECT_EQ(m_display.peakCache().channels[1], built.channels[1]);
            } else {
                // A refused cache leaves the display Opened and empty.
                EXPECT_EQ(m_display.peakState(), PeakState::Opened);
                EXPECT_TRUE(m_display.peakCache().isEmpty());
            }
        }
    }
}

// Without an open file, each routine answers NoWaveOpen, even with a usable name.
TEST_F(WaveDisplayFileTest, PeakFileRoutinesNeedAFileAndAName)
{
    EXPECT_EQ(m_display.SavePeakFile(m_folder + "/a.vxp"), WaveDisplayCode::NoWaveOpen);
    EXPECT_EQ(m_display.LoadPeakFile(m_folder + "/a.vxp"), WaveDisplayCode::NoWaveOpen);
    EXPECT_EQ(m_display.LoadPeakFileNoTimeCheck(m_folder + "/a.vxp"), WaveDisplayCode::NoWaveOpen);
    ASSERT_EQ(m_display.OpenWaveFile(write("a.wav", countingWave(64))), WaveDisplayCode::Ok);
    // With a file open, an empty name is refused by both, and GetLastError keeps that code.
    EXPECT_EQ(m_display.SavePeakFile(QString()), WaveDisplayCode::EmptyPeakFileName);
    EXPECT_EQ(m_display.LoadPeakFile(QString()), WaveDisplayCode::EmptyPeakFileName);
    EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::EmptyPeakFileName);
    // The folder "missing" does not exist, so the cache file cannot be created.
    EXPECT_EQ(m_display.SavePeakFile(m_folder + "/missing/a.vxp"), WaveDisplayCode::CannotCreatePeakFile);
}

TEST_F(WaveDisplayFileTest, DeletePeakRange)
{
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t totalAfter;
        std::vector<int> keptBlocks;
    };
    // Frames from a up to b, end excluded and in either order, are removed: 64 to 128 removes 64
    // frames, leaving 192. Only blocks wholly inside the range lose their entries; a partly cut
    // block keeps its old entry. 31 to 97 removes frames 31 to 96, 66 in all: blocks 1 and 2 go, 0
    // and 3 stay, 6 entries for 190 frames. 10 to 20 removes no whole block. An end past the file
    // is cut to 256; a start past it removes nothing.
    const Case cases[] = {
        {64, 128, 192, {0, 1, 4, 5, 6, 7}},
        {128, 64, 192, {0, 1, 4, 5, 6, 7}},
        {10, 20, 246, {0, 1, 2, 3, 4, 5, 6, 7}},
        {31, 97, 190, {0, 3, 4, 5, 6, 7}},
        {200, 1000, 200, {0, 1, 2, 3, 4, 5, 6}}, // the end past the file is taken as the file's end
        {300, 400, 256, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0, 256, 0, {}},
        {0, 5000, 0, {}},
    };
    // The peaks are shortened by the display, or made ahead from its peaks as a worker would, or
    // handed peaks that do not fit (made for one channel only), which it must not take.
    enum class Ahead { None, Fitting, NotFitting };
    // 256 frames, eight full blocks, so countingEntry gives every block's expected entry.
    const QString wav = write("256.wav", countingWave(256));
    for (const Case& c : cases) {
        for (const Ahead ahead : {Ahead::None, Ahead::Fitting, Ahead::NotFitting}) {
            SCOPED_TRACE(testing::Message() << "DeletePeakRange(" << c.a << ", " << c.b << "), peaks made ahead "
                                            << int(ahead));
            // Each pass reopens and rebuilds, since the previous pass shortened the cache.
            ASSERT_EQ(m_display.OpenWaveFile(wav), WaveDisplayCode::Ok);
            ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
            ASSERT_EQ(m_display.peakCache().entriesPerChannel(), 8u);
            m_display.view() = scrolledView();
            // made stays null for Ahead::None, and the display then shortens its own cache.
            std::shared_ptr<const PeakCache> made;
            // The arguments are the cache, its channel count, its frame count and the range. Two
            // channels and 256 frames fit the open file; one channel does not.
            if (ahead == Ahead::Fitting)
                made = WaveDisplayFile::ShortenedPeaks(m_display.peakCache(), 2, 256, c.a, c.b);
            else if (ahead == Ahead::NotFitting)
                made = WaveDisplayFile::ShortenedPeaks(m_display.peakCache(), 1, 256, c.a, c.b);

            EXPECT_EQ(m_display.DeletePeakRange(c.a, c.b, made), WaveDisplayCode::Ok);
            // When frames remain and the peaks fit, the display holds the very object made ahead.
            // An emptied file gets no cache at all.
            if (ahead == Ahead::Fitting && c.totalAfter != 0) {
                EXPECT_EQ(m_display.sharedPeaks(), made) << "the peaks made ahead are taken as they are";
            }
            EXPECT_EQ(m_display.TotalSamples(), c.totalAfter);
            EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::Ok);
            // Removing every frame empties the cache and resets the view to WaveViewState{}.
            if (c.totalAfter == 0) {
                EXPECT_TRUE(m_display.peakCache().isEmpty());
                EXPECT_EQ(m_display.view(), WaveViewState{});
                continue;
            }
            // With frames left, the view is kept as scrolled.
            EXPECT_EQ(m_display.view(), scrolledView());
            ASSERT_EQ(m_display.peakCache().channels.size(), 2u);
            // Both channels must match even for Ahead::NotFitting, where the display sets the
            // one-channel peaks aside and shortens its own.
            for (int channel = 0; channel < 2; ++channel) {
                PeakChannel expected;
                for (int block : c.keptBlocks)
                    expected.push_back(countingEntry(block, channel));
                EXPECT_EQ(m_display.peakCache().channels[size_t(channel)], expected) << "channel " << channel;
            }
        }
    }
}

TEST_F(WaveDisplayFileTest, DeletePeakRangeKeepsAnEmptyCacheEmpty)
{
    ASSERT_EQ(m_display.OpenWaveFile(write("256.wav", countingWave(256))), WaveDisplayCode::Ok);
    // On a display opened but not built, the count still drops by 64 to 192, while the cache stays
    // empty.
    EXPECT_EQ(m_display.DeletePeakRange(0, 64), WaveDisplayCode::Ok);
    EXPECT_EQ(m_display.TotalSamples(), 192u);
    EXPECT_TRUE(m_display.peakCache().isEmpty()) << "zero entries would be drawn and saved as real peaks";
}

// Peaks handed over from another display of the same file are drawn as they are, without a copy;
// peaks that do not fit the open file are refused and leave no cache behind.
TEST_F(WaveDisplayFileTest, UsePeaksTakesOnlyPeaksThatFitTheOpenFile)
{
    const QString wav = write("256.wav", countingWave(256));
    WaveDisplayFile source;
    ASSERT_EQ(source.OpenWaveFile(wav), WaveDisplayCode::Ok);
    ASSERT_EQ(source.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    // The pointer the built display holds, offered to the other displays below.
    const std::shared_ptr<const PeakCache> built = source.sharedPeaks();
    ASSERT_TRUE(built);

    WaveDisplayFile longer;
    // 288 frames give 9 entries against the 256-frame file's 8.
    ASSERT_EQ(longer.OpenWaveFile(write("288.wav", countingWave(288))), WaveDisplayCode::Ok);
    ASSERT_EQ(longer.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    // One case per refusal code: NoWaveOpen without a file, NothingToDraw for a file of zero
    // frames, PeakFileStale for null peaks, for a different entry count and for a different
    // channel count.
    const struct {
        const char* name;
        QString file;
        std::shared_ptr<const PeakCache> peaks;
        int expected;
    } cases[] = {
        {"no file open", {}, built, WaveDisplayCode::NoWaveOpen},
        {"a file without frames", write("0.wav", countingWave(0)), built, WaveDisplayCode::NothingToDraw},
        {"no peaks", wav, nullptr, WaveDisplayCode::PeakFileStale},
        {"peaks of a longer file", wav, longer.sharedPeaks(), WaveDisplayCode::PeakFileStale},
        {"one channel for two", wav, std::make_shared<const PeakCache>(PeakCache::zeroed(1, 8)),
         WaveDisplayCode::PeakFileStale},
        {"the file's own", wav, built, WaveDisplayCode::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaveDisplayFile display;
        // The no-file case skips the open. Every other display is built first, so a refusal has a
        // cache to drop.
        if (!c.file.isEmpty()) {
            ASSERT_EQ(display.OpenWaveFile(c.file), WaveDisplayCode::Ok);
            // A cache from before is dropped by a refusal, never drawn for the wrong file.
            ASSERT_EQ(display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
        }
        EXPECT_EQ(display.UsePeaks(c.peaks), c.expected);
        if (c.expected == WaveDisplayCode::Ok) {
            // Pointer equality: the display draws the source's object, not a copy.
            EXPECT_EQ(display.sharedPeaks(), built);
            EXPECT_EQ(display.peakState(), PeakState::Built);
        } else {
            EXPECT_TRUE(display.peakCache().isEmpty());
        }
    }
}

TEST_F(WaveDisplayFileTest, SetTotalSamplesStoresOnly)
{
    ASSERT_EQ(m_display.OpenWaveFile(write("a.wav", countingWave(256))), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    m_display.view() = scrolledView();
    // Only the count changes; the scrolled view and the 8 entries stay as they were.
    m_display.SetTotalSamples(5);
    EXPECT_EQ(m_display.TotalSamples(), 5u);
    EXPECT_EQ(m_display.view(), scrolledView());
    EXPECT_EQ(m_display.peakCache().entriesPerChannel(), 8u);
}

TEST_F(WaveDisplayFileTest, MaxZoomLevelDividesByTheViewWidth)
{
    // Without a file the level is 1.
    EXPECT_EQ(m_display.MaxZoomLevel(), 1u) << "no file";
    ASSERT_EQ(m_display.OpenWaveFile(write("a.wav", countingWave(1000))), WaveDisplayCode::Ok);
    m_display.setViewWidth(100);
    // 1000 / 100 + 1 = 11.
    EXPECT_EQ(m_display.MaxZoomLevel(), 11u);
    m_display.setViewWidth(-5);
    // A negative width acts as 1: 1000 / 1 + 1.
    EXPECT_EQ(m_display.MaxZoomLevel(), 1001u);
    m_display.setViewWidth(3);
    m_display.SetTotalSamples(0);
    // 1000 / 3 = 333, plus 1. The 1000 comes from the header, not from the 0 just set, which
    // TotalSamples still reports.
    EXPECT_EQ(m_display.MaxZoomLevel(), 334u) << "the count comes from the header";
    EXPECT_EQ(m_display.TotalSamples(), 0u);
}

TEST_F(WaveDisplayFileTest, CloseWaveResetsTheFileTheViewAndTheState)
{
    ASSERT_EQ(m_display.OpenWaveFile(write("a.wav", countingWave(256))), WaveDisplayCode::Ok);
    ASSERT_EQ(m_display.BuildPeaks(m_progress), WaveDisplayCode::Ok);
    m_display.view() = scrolledView();
    // The failed load leaves CannotOpenPeakFile as the last error, so the checks after CloseWave
    // show that closing clears it.
    ASSERT_EQ(m_display.LoadPeakFile(m_folder + "/none.vxp"), WaveDisplayCode::CannotOpenPeakFile);
    m_display.CloseWave();
    EXPECT_EQ(m_display.WaveFileName(), QString());
    EXPECT_EQ(m_display.TotalSamples(), 0u);
    // The format returns to a default-constructed WaveFormatEx.
    EXPECT_EQ(m_display.format(), WaveFormatEx{});
    EXPECT_EQ(m_display.view(), WaveViewState{});
    EXPECT_EQ(m_display.peakState(), PeakState::Closed);
    EXPECT_EQ(m_display.GetLastError(), WaveDisplayCode::Ok);
}

// The display reads a file's time as the utilities do: only a regular file it can open has one.
TEST_F(WaveDisplayFileTest, GetFileWriteTimeAgreesWithTheUtilities)
{
    // A time with every digit down to the nanosecond set, so a read rounded to a coarser unit
    // would differ.
    constexpr int64_t kStamp = 1234567890123456789;
    // -1 shows that a failing call leaves the output untouched.
    constexpr int64_t kUnset = -1;
    const QString wav = write("a.wav", countingWave(32));
    setWriteTime(wav, kStamp);
    // A folder named like a WAV and given the same time, so only its kind makes it fail.
    QDir().mkpath(m_folder + "/folder.wav");
    setWriteTime(m_folder + "/folder.wav", kStamp);
    // mkfifo makes a named pipe. A blocking open for reading would wait for a writer, so this case
    // also checks that the call returns.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_folder + "/pipe.wav").constData(), 0600), 0);
    // Symbolic links: the one to the file answers with the file's time, and the one to the folder
    // is refused like the folder.
    ASSERT_TRUE(QFile::link(wav, m_folder + "/link.wav"));
    ASSERT_TRUE(QFile::link(m_folder + "/folder.wav", m_folder + "/folder-link.wav"));

    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"a.wav", WaveDisplayCode::Ok},
        {"link.wav", WaveDisplayCode::Ok},
        {"missing.wav", WaveDisplayCode::CannotOpenWave},
        {"folder.wav", WaveDisplayCode::CannotOpenWave},
        {"folder-link.wav", WaveDisplayCode::CannotOpenWave},
        {"pipe.wav", WaveDisplayCode::CannotOpenWave}, // and no wait for a writer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_folder + "/" + c.name;
        // Successful cases read kStamp; failing ones must leave kUnset.
        const int64_t expected = c.code == WaveDisplayCode::Ok ? kStamp : kUnset;
        int64_t displayTime = kUnset;
        // The display's routine and the utility must agree on both outcome and time.
        EXPECT_EQ(m_display.GetFileWriteTime(path, displayTime), c.code);
        EXPECT_EQ(displayTime, expected);
        EXPECT_EQ(m_display.GetLastError(), c.code);
        int64_t utilityTime = kUnset;
        // The utility reports success as a bool, so only Ok is compared as true.
        EXPECT_EQ(GetFileLastWriteTime(path, utilityTime), c.code == WaveDisplayCode::Ok);
        EXPECT_EQ(utilityTime, expected);
    }
}

TEST_F(WaveDisplayFileTest, GetLastErrorHasNoTexts)
{
    int64_t time = 0;
    EXPECT_EQ(m_display.GetFileWriteTime(m_folder + "/missing", time), WaveDisplayCode::CannotOpenWave);

    // Non-empty and nonzero values, so the checks show that GetLastError clears them.
    QString message = "x";
    QString osMessage = "y";
    int osError = 5;
    // The code is returned, while the message, OS message and OS error are emptied or zeroed even
    // after a failure.
    EXPECT_EQ(m_display.GetLastError(&message, &osError, &osMessage), WaveDisplayCode::CannotOpenWave);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(osMessage.isEmpty());
    EXPECT_EQ(osError, 0);
}
