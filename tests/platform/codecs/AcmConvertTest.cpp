// WAV to PCM conversion by the player library's ACMAudioConvertFormatPCM, compared with ffmpeg and
// with sox.

#include "platform/codecs/PcmConversion.h"

#include "platform/codecs/FormatChoice.h"
#include "platform/wave/WaveRead.h"

#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace platform::codecs;
using codecfixtures::compareWithReference;
using codecfixtures::ffmpegDecode;
using codecfixtures::folderEntries;
using codecfixtures::soxTone;

namespace {

// One conversion case: the label shown in failure traces, the sox options that pick the source
// encoding, the source rate and channel count, and the PCM format the conversion must write.
struct Conversion {
    const char* name;
    QStringList soxOptions;
    int rate;
    int channels;
    WaveFormatEx target;
};

// Rows mix sox encodings (IMA ADPCM, mu-law, GSM) with plain 16-bit and 8-bit sources. Each row
// changes rate, bits or channels; the first, for example, turns 22050 Hz mono into 44100 Hz 16-bit
// stereo.
const Conversion kConversions[] = {
    {"ima adpcm to cd quality", {"-e", "ima-adpcm"}, 22050, 1, makePcmFormat(44100, 16, 2)},
    {"mu-law to 8 bit", {"-e", "u-law"}, 8000, 1, makePcmFormat(22050, 8, 1)},
    {"gsm to 16 bit", {"-e", "gsm-full-rate"}, 8000, 1, makePcmFormat(11025, 16, 1)},
    {"cd quality to telephone", {"-b", "16"}, 44100, 2, makePcmFormat(8000, 16, 1)},
    {"8 bit to 16 bit", {"-b", "8"}, 22050, 2, makePcmFormat(22050, 16, 2)},
};

// For each row a 1.5-second sox tone is converted. sox must read back the target's rate, bits and
// channels, and the samples must equal ffmpeg's decode of the same source exactly and in number.
TEST(AcmConvert, ConvertsIntoTheTargetFormatAsFfmpegDoes)
{
    for (const Conversion& c : kConversions) {
        // All rows share one test, so the trace labels every failure in this pass with the row's
        // name.
        SCOPED_TRACE(c.name);
        const QString folder = testsupport::testFolder();
        const QString source = soxTone(folder + "/source.wav", 1.5, c.rate, c.channels, c.soxOptions);
        // The caller's temporary name exists, empty, before the conversion.
        testsupport::writeFile(folder + "/LOD1.tmp", {});
        // ASSERT ends the whole test at the first row whose conversion fails, because the checks
        // below read its output.
        ASSERT_EQ(ACMAudioConvertFormatPCM(source, folder + "/LOD1.tmp", c.target), AcmCode::Ok);

        // sox reads the header back, so the format check does not depend on the project's own WAV
        // reader.
        const wavefixtures::WaveInfo sox = wavefixtures::soxWaveInfo(folder + "/LOD1.tmp", false);
        EXPECT_EQ(sox.rate, int(c.target.samplesPerSec));
        EXPECT_EQ(sox.bits, c.target.bitsPerSample);
        EXPECT_EQ(sox.channels, c.target.channels);
        // The reference is ffmpeg's raw decode requested in the target's bits, rate and channels.
        // A maxDiff of 0 then means every sample matches.
        const codecfixtures::Comparison comparison = compareWithReference(
            folder + "/LOD1.tmp", ffmpegDecode(source, c.target.bitsPerSample, int(c.target.samplesPerSec),
                                               c.target.channels));
        // Equal frame counts show the conversion neither dropped nor padded samples while
        // resampling.
        EXPECT_EQ(comparison.frames, comparison.referenceFrames);
        EXPECT_EQ(comparison.maxDiff, 0);
    }
}

// A failed read returns frames -1 and an empty rmsDb, so the size assertions in the test fail
// instead of indexing an empty list.
struct Levels {
    int64_t frames = -1;
    QList<double> rmsDb; // per channel
};

// The RMS level in dB of full scale of each channel of a PCM WAV.
Levels levelsOf(const QString& path)
{
    TWaveReader reader;
    if (OpenWaveForRead(path, reader) != WaveReadCode::Ok)
        return {};
    const WaveFormatEx format = reader.format;
    // The whole data chunk is read in one call, and a short read counts as a failure.
    QByteArray data(qsizetype(reader.dataSize), Qt::Uninitialized);
    const bool read = reader.handle->read(data.data(), data.size()) == data.size();
    // The handle is closed before the checks, so it is released on the failure path as well.
    CloseWaveForRead(reader.handle);
    // A zero blockAlign would divide by zero when frames are counted.
    if (!read || format.blockAlign == 0)
        return {};
    Levels levels;
    // For example, 0.25 s at 44100 Hz of 16-bit stereo is 44100 data bytes with blockAlign 4,
    // giving 11025 frames.
    levels.frames = data.size() / format.blockAlign;
    // Only 1-byte and 2-byte samples are decoded below; width is the byte size of one sample.
    const int width = format.bitsPerSample / 8;
    for (int c = 0; c < format.channels; ++c) {
        double sum = 0;
        for (int64_t f = 0; f < levels.frames; ++f) {
            // Frames are interleaved, so sample c of frame f starts f * blockAlign + c * width
            // bytes into the data.
            const char* at = data.constData() + f * format.blockAlign + c * width;
            // 8-bit samples are unsigned around 128, and 16-bit samples are signed little-endian.
            // Both map to about -1..1; the byte 192, for example, gives (192 - 128) / 128 = 0.5.
            const double value = width == 1 ? (uint8_t(at[0]) - 128) / 128.0
                                            : int16_t(uint8_t(at[0]) | uint8_t(at[1]) << 8) / 32768.0;
            sum += value * value;
        }
        // RMS in dB is 10·log10 of the mean square. A sine of amplitude 0.5 has mean square 0.125,
        // which gives about -9.03 dB. max(frames, 1) avoids dividing by zero on empty data.
        levels.rmsDb << 10 * std::log10(sum / double(std::max<int64_t>(levels.frames, 1)));
    }
    return levels;
}

// Every format the format window offers, from a mono and from a stereo file whose channels differ,
// has the levels and the length that sox gives the same file: a mono channel becomes both stereo
// channels at its own level, two channels become their average.
TEST(AcmConvert, EveryOfferedFormatHasTheLevelsSoxGives)
{
    const QString folder = testsupport::testFolder();
    const QString mono = folder + "/mono.wav";
    const QString stereo = folder + "/stereo.wav";
    struct Target {
        QString source;
        WaveFormatEx format;
        QString ours;
        QString theirs;
    };
    QList<Target> targets;
    // The mono file is a 440 Hz sine at volume 0.5. The stereo file gets two sines, and remix sets
    // its channels to 0.5 and 0.25, so a swapped or merged channel shows up as a level change.
    QString script = QStringLiteral("set -e\nsox -n -r 44100 -c 1 -b 16 '%1' synth 0.25 sine 440 vol 0.5\n"
                                    "sox -n -r 44100 -b 16 '%2' synth 0.25 sine 440 sine 660 remix 1v0.5 2v0.25\n")
                         .arg(mono, stereo);
    // Every pair of source and format gets one conversion of ours and one line of the sox script
    // making the same format, so sox's file is the reference for exactly that case; that is 2 ×
    // rates × 2 × 2 cases.
    for (const QString& source : {mono, stereo})
        for (const uint32_t rate : FormatChoice::standardRates())
            for (const uint16_t bits : {uint16_t(8), uint16_t(16)})
                for (const uint16_t channels : {uint16_t(1), uint16_t(2)}) {
                    const QString name = QStringLiteral("%1-%2-%3-%4")
                                             .arg(QFileInfo(source).baseName())
                                             .arg(rate)
                                             .arg(bits)
                                             .arg(channels);
                    // Files are named source-rate-bits-channels, for example
                    // "stereo-22050-8-1-ours.wav" and "stereo-22050-8-1-sox.wav".
                    targets.append({source, makePcmFormat(rate, bits, channels), folder + "/" + name + "-ours.wav",
                                    folder + "/" + name + "-sox.wav"});
                    script += QStringLiteral("sox '%1' -r %2 -b %3 -c %4 '%5'\n")
                                  .arg(source)
                                  .arg(rate)
                                  .arg(bits)
                                  .arg(channels)
                                  .arg(targets.back().theirs);
                }
    // One shell runs sox for all of them: a test process is slow to fork.
    const testsupport::ToolResult made = testsupport::runTool("/bin/sh", {"-c", script});
    // With set -e the shell stops at the first failing sox line and exits non-zero; its stderr is
    // shown with the failure.
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const Target& t : targets) {
        SCOPED_TRACE(QFileInfo(t.ours).fileName().toStdString());
        ASSERT_EQ(ACMAudioConvertFormatPCM(t.source, t.ours, t.format), AcmCode::Ok);
        const Levels ours = levelsOf(t.ours);
        const Levels theirs = levelsOf(t.theirs);
        // The size checks guard the indexing below and catch a read that failed and returned an
        // empty list.
        ASSERT_EQ(ours.rmsDb.size(), int(t.format.channels));
        ASSERT_EQ(theirs.rmsDb.size(), int(t.format.channels));
        for (int c = 0; c < t.format.channels; ++c)
            EXPECT_NEAR(ours.rmsDb[c], theirs.rmsDb[c], 0.1) << "channel " << c + 1;
        // The lengths may differ by one frame: 0.25 s at 22050 Hz, for example, is 5512.5 frames,
        // and each tool may round it either way.
        EXPECT_NEAR(double(ours.frames), double(theirs.frames), 1.0);
    }
}

// Each target must be refused: 24 bits, 3 channels, the rates 500 and 400000, the header fields
// that contradict the format, a changed format tag, and a value-initialized format.
TEST(AcmConvert, RefusesTargetFormatsItDoesNotWrite)
{
    const QString folder = testsupport::testFolder();
    const QString source = soxTone(folder + "/source.wav", 0.5, 8000, 1, {"-b", "16"});
    WaveFormatEx badBlockAlign = makePcmFormat(22050, 16, 2);
    // 16-bit stereo needs 4 bytes per frame, so a blockAlign of 2 contradicts the bits and
    // channels.
    badBlockAlign.blockAlign = 2;
    WaveFormatEx badByteRate = makePcmFormat(22050, 16, 2);
    // 22050 frames per second × 4 bytes is 88200 bytes per second, so 44100 disagrees with the
    // rest of the format.
    badByteRate.avgBytesPerSec = 44100;
    WaveFormatEx adpcm = makePcmFormat(22050, 16, 1);
    adpcm.formatTag = 0x11;
    const WaveFormatEx targets[] = {makePcmFormat(44100, 24, 2), makePcmFormat(44100, 16, 3), makePcmFormat(500, 16, 1),
                                    makePcmFormat(400000, 16, 1), badBlockAlign, badByteRate, adpcm, WaveFormatEx{}};
    for (const WaveFormatEx& target : targets) {
        EXPECT_EQ(ACMAudioConvertFormatPCM(source, folder + "/out.wav", target), AcmCode::FormatNotSupported)
            << target.formatTag << " " << target.samplesPerSec << " " << target.bitsPerSample << " " << target.channels;
    }
    // A refusal leaves no output and no temporary file behind; hidden entries are listed too.
    EXPECT_EQ(folderEntries(folder), QStringList{"source.wav"});
}

TEST(AcmConvert, OutputFailuresLeaveNoFileAndTheSourceAsItWas)
{
    const QString folder = testsupport::testFolder();
    const QString source = soxTone(folder + "/source.wav", 2, 44100, 2, {"-b", "16"});
    const QByteArray before = testsupport::readFile(source);
    const WaveFormatEx target = makePcmFormat(44100, 16, 1);

    // Writing onto the file being read is refused, and the later check shows the source bytes are
    // unchanged.
    EXPECT_EQ(ACMAudioConvertFormatPCM(source, source, target), AcmCode::CannotCreateDestination);
    EXPECT_EQ(ACMAudioConvertFormatPCM(source, folder + "/no/such/folder.wav", target), AcmCode::CannotCreateDestination);
    EXPECT_EQ(ACMAudioConvertFormatPCM(source, folder + "/out.wav", target,
                                       DecodeEnvironment{[](const QString&) { return int64_t(1000); }, {}}),
              AcmCode::CannotCreateDestination);
    {
        // The disk fills up part-way through the samples.
        wavefixtures::FileSizeLimit limit(60000);
        EXPECT_EQ(ACMAudioConvertFormatPCM(source, folder + "/out.wav", target), AcmCode::CannotCreateDestination);
    }
    // After every failure above, only the source remains and its bytes are what they were before.
    EXPECT_EQ(folderEntries(folder), QStringList{"source.wav"});
    EXPECT_EQ(testsupport::readFile(source), before);
}

} // namespace
