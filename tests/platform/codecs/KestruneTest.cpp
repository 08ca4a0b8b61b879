// The editor's LAME wrapper over the encoder library of the build's program folder, and the system
// MP3 codec road that Linux does not have.
#include "platform/codecs/Kestrune.h"
#include "platform/codecs/VXWAVMP3.h"

#include "platform/wave/WaveRead.h"
#include "platform/base/ProgramFolder.h"
#include "tests/platform/codecs/EncodeSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <vector>

using namespace platform::codecs;

namespace {

// Outcome of one run of convert. result keeps -1 when the WAV cannot be opened, because no library
// call has set it yet. Otherwise it holds the code of the last call made, and the run stops at the
// first code that is not Ok.
struct Conversion {
    int result = -1;
    // Every block's output is appended here in order. At the end its first bytes are overwritten
    // in place by the information frame, so its length does not change.
    QByteArray mp3;
};

// The encoding loop of the MP3 export: suggested buffers, blocks of WAV data (of `block` bytes when
// given, else the suggested input size), the flush, the information frame over the first frame, the
// release.
Conversion convert(const QString& wave, uint32_t kbps, uint32_t block = 0)
{
    Conversion out;
    TWaveReader reader;
    if (OpenWaveForRead(wave, reader) != WaveReadCode::Ok) {
        ADD_FAILURE() << "cannot read " << wave.toStdString();
        return out;
    }
    // The same settings object is passed to Init and to the buffer-size query. This keeps the
    // suggested sizes in line with the conversion that is opened.
    const LameSettings settings{kbps, {}};
    LameConversionHandle handle;
    // The empty folder argument works because the fixture's SetUp has already found the encoder. A
    // failing code here ends the run with that code.
    out.result = InitLAMEWaveMP3Conversion(QString(), reader.format, settings, handle);
    if (out.result != KestruneCode::Ok)
        return out;
    uint32_t outputSize = 0, inputSize = 0;
    out.result = GetSuggestedLengthOfBuffersForLame(settings, reader.format, &outputSize, &inputSize);
    if (out.result != KestruneCode::Ok)
        return out;
    // With block 0 the suggested input size is used. A caller's block may end inside a sample
    // frame: for example, 7 bytes of 24-bit stereo is one 6-byte frame plus 1 byte.
    const uint32_t blockSize = block ? block : inputSize;
    std::vector<char> input(blockSize);
    std::vector<char> output(outputSize);
    // left counts down from the data chunk's size. With 10,000 bytes and 4,096-byte blocks the
    // calls get 4,096, 4,096 and then 1,808 bytes.
    for (uint32_t left = reader.dataSize; left > 0;) {
        const uint32_t n = std::min(left, blockSize);
        if (reader.handle->read(input.data(), n) != n) {
            ADD_FAILURE() << "short read";
            return out;
        }
        uint32_t written = 0;
        out.result = LAMEConvertWaveMP3(handle.get(), input.data(), output.data(), n, &written);
        if (out.result != KestruneCode::Ok)
            return out;
        // The output vector is reused by every call. Each block's bytes must therefore be appended
        // before the next call overwrites them.
        EXPECT_LE(written, outputSize);
        out.mp3.append(output.data(), written);
        left -= n;
    }
    uint32_t written = 0;
    // The flush writes the encoder's last frames into the same buffer. They are appended whatever
    // code it returns.
    out.result = LAMEFlushWaveMP3Conversion(handle.get(), output.data(), &written);
    out.mp3.append(output.data(), written);
    if (out.result == KestruneCode::Ok)
        out.result = LAMEGetInfoFrame(handle.get(), output.data(), &written);
    EXPECT_GT(written, 0u);
    EXPECT_LE(written, uint32_t(out.mp3.size()));
    // Replacing exactly written bytes keeps the stream's length. The frame lands over the space
    // the encoder left at the start, and the EXPECT_LE above checks that the stream is at least
    // that long.
    out.mp3.replace(0, written, QByteArray(output.data(), written));
    EXPECT_EQ(UnInitLAMEWaveMP3Conversion(handle), KestruneCode::Ok);
    // A successful UnInit leaves the handle empty.
    EXPECT_FALSE(handle);
    return out;
}

WaveFormatEx pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    return makePcmFormat(rate, bits, channels);
}

class Kestrune : public testing::Test {
protected:
    // Every test of this fixture first finds the encoder in the build's program folder. That is
    // why the later Init calls can pass an empty folder.
    void SetUp() override { ASSERT_EQ(FindLAMEEncoder(encodetest::programBin()), KestruneCode::Ok); }
};

} // namespace

TEST_F(Kestrune, FindsTheEncoderOnlyWhereItIs)
{
    // SetUp has already found the encoder. A search of an empty folder must still answer
    // NoEncoder.
    const QString empty = testsupport::testFolder();
    EXPECT_EQ(FindLAMEEncoder(empty), KestruneCode::NoEncoder);
    // With no encoder found and none in the program folder, nothing can be converted.
    platform::ProgramFolderOverride folder(empty);
    LameConversionHandle handle;
    EXPECT_EQ(InitLAMEWaveMP3Conversion(QString(), pcm(44100, 16, 2), LameSettings{128, {}}, handle),
              KestruneCode::NoEncoder);
    // A failed Init leaves the handle empty, so there is nothing for the caller to release.
    EXPECT_FALSE(handle);
    EXPECT_EQ(LAMEIsBitRateSupportedForThisFormat(128, pcm(44100, 16, 2)), KestruneCode::NoEncoder);
}

// One WAV layout to generate (rate, bits and channels of the tone) and the bit rate asked of the
// encoder.
struct LayoutCase {
    int rate;
    int bits;
    int channels;
    uint32_t kbps;
};

class KestruneLayouts : public Kestrune, public testing::WithParamInterface<LayoutCase> {};

TEST_P(KestruneLayouts, EveryPcmLayoutEncodesWholeAndInTune)
{
    const LayoutCase c = GetParam();
    const QString folder = testsupport::testFolder();
    // The decoder must give back llround(seconds * rate) frames: 9,600 at 8,000 Hz and 52,920 at
    // 44,100 Hz.
    const double seconds = 1.2;
    const QString wave = encodetest::toneWave(folder + "/in.wav", c.rate, c.bits, c.channels, seconds);
    ASSERT_FALSE(wave.isEmpty());
    const Conversion done = convert(wave, c.kbps);
    ASSERT_EQ(done.result, KestruneCode::Ok);
    const QString mp3 = folder + "/out.mp3";
    testsupport::writeFile(mp3, done.mp3);

    const auto info = encodetest::probe(mp3);
    EXPECT_EQ(info.value("streams.stream.0.codec_name"), "mp3");
    EXPECT_EQ(info.value("streams.stream.0.sample_rate").toInt(), c.rate);
    EXPECT_EQ(info.value("streams.stream.0.channels").toInt(), c.channels);
    // The probed bit rate is in bits per second, so 128 kbit/s must read 128,000.
    EXPECT_EQ(info.value("streams.stream.0.bit_rate").toLongLong(), int64_t(c.kbps) * 1000);
    // The information frame makes the decoder give exactly the frames encoded.
    QString decoded;
    EXPECT_EQ(encodetest::decodeWithFfmpeg(mp3, &decoded), std::llround(seconds * c.rate));
    // A sign or byte-order mistake in the widening would not come back as a 1 kHz tone at its level.
    const auto before = encodetest::soxStats(wave);
    const auto after = encodetest::soxStats(decoded);
    ASSERT_TRUE(before.ok && after.ok);
    EXPECT_NEAR(after.frequency, 1000, 30);
    // A tolerance of 1 dB allows RMS ratios from about 0.891 to 1.122 between the decoded tone and
    // the source tone.
    EXPECT_NEAR(20 * std::log10(after.rms / before.rms), 0, 1.0);
}

// The five layouts cover 8-, 16-, 24- and 32-bit samples, mono and stereo, and rates from 8,000 to
// 48,000 Hz.
INSTANTIATE_TEST_SUITE_P(Layouts, KestruneLayouts,
                         testing::Values(LayoutCase{8000, 8, 1, 32}, LayoutCase{22050, 8, 2, 64},
                                         LayoutCase{44100, 16, 2, 128}, LayoutCase{48000, 24, 2, 192},
                                         LayoutCase{44100, 32, 1, 64}));

TEST_F(Kestrune, BlocksThatSplitFramesGiveTheSameStream)
{
    // 24-bit stereo frames are 6 bytes: blocks of 1,000 and 7 bytes end inside frames.
    const QString wave = encodetest::toneWave(testsupport::testFolder() + "/in.wav", 48000, 24, 2, 0.4);
    // The reference stream is encoded with the suggested input size as the block.
    const Conversion whole = convert(wave, 128);
    ASSERT_EQ(whole.result, KestruneCode::Ok);
    // 1,000 bytes is 166 whole 6-byte frames plus 4 bytes, and 7 is one frame plus 1 byte. Equal
    // output needs each block's part-frame to be joined to the start of the next block.
    for (uint32_t block : {1000u, 7u}) {
        const Conversion split = convert(wave, 128, block);
        ASSERT_EQ(split.result, KestruneCode::Ok);
        EXPECT_TRUE(split.mp3 == whole.mp3) << block << "-byte blocks";
    }
}

TEST_F(Kestrune, TruncatedWaveEncodesTheFramesPresent)
{
    // A recording cut short: the data chunk claims more than the file holds.
    const QString folder = testsupport::testFolder();
    // One second of 16-bit stereo at 44,100 Hz is 176,400 data bytes.
    const QString wave = encodetest::toneWave(folder + "/in.wav", 44100, 16, 2, 1.0);
    QByteArray bytes = testsupport::readFile(wave);
    // Removing just over half the file leaves about half a second of samples. The header's data
    // size still counts the whole second.
    bytes.chop(bytes.size() / 2 + 1);
    testsupport::writeFile(wave, bytes);
    // convert reads reader.dataSize bytes and records a failure on a short read. This case passes
    // only if the reader's data size counts just the bytes present.
    const Conversion done = convert(wave, 128);
    ASSERT_EQ(done.result, KestruneCode::Ok);
    testsupport::writeFile(folder + "/out.mp3", done.mp3);
    const auto info = encodetest::probe(folder + "/out.mp3");
    EXPECT_EQ(info.value("streams.stream.0.codec_name"), "mp3");
    // About 0.5 s is expected, within 0.1 s, which matches the half of the data left.
    EXPECT_NEAR(info.value("format.duration").toDouble(), 0.5, 0.1);
}

TEST_F(Kestrune, BitRateSupportFollowsTheEncoder)
{
    struct Case {
        WaveFormatEx format;
        uint32_t kbps;
        int expected;
    };
    WaveFormatEx adpcm = pcm(44100, 4, 2);
    // The tag is changed so that the format is no longer one the wrapper treats as PCM.
    adpcm.formatTag = 17;
    WaveFormatEx badAlign = pcm(44100, 16, 2);
    // For 16-bit stereo the block align should be 4. A value of 3 must be answered NotPcm.
    badAlign.blockAlign = 3;
    // Accepted: 32 and 320 at 44,100 Hz, 160 at 22,050 Hz and 64 at 8,000 Hz. Refused: 24 and 20
    // at 44,100 Hz, 192 at 22,050 Hz and 96 at 8,000 Hz. These are the same bounds the encoder
    // library's own record test expects.
    const Case cases[] = {
        {pcm(44100, 16, 2), 24, KestruneCode::Refused},
        {pcm(44100, 16, 2), 32, KestruneCode::Ok},
        {pcm(44100, 16, 2), 320, KestruneCode::Ok},
        {pcm(22050, 16, 1), 192, KestruneCode::Refused},
        {pcm(22050, 16, 1), 160, KestruneCode::Ok},
        {pcm(8000, 8, 1), 96, KestruneCode::Refused},
        {pcm(8000, 8, 1), 64, KestruneCode::Ok},
        {pcm(44100, 16, 2), 20, KestruneCode::Refused},
        {adpcm, 128, KestruneCode::NotPcm},
        {pcm(44100, 16, 3), 128, KestruneCode::NotPcm},
        {badAlign, 128, KestruneCode::NotPcm},
        {pcm(0, 16, 2), 128, KestruneCode::NotPcm},
    };
    // The message prints the whole format and rate, so a failing row can be told apart from the
    // others.
    for (const Case& c : cases)
        EXPECT_EQ(LAMEIsBitRateSupportedForThisFormat(c.kbps, c.format), c.expected)
            << c.format.samplesPerSec << " Hz " << c.format.bitsPerSample << " bits " << c.format.channels
            << " channels tag " << c.format.formatTag << " at " << c.kbps;
}

TEST_F(Kestrune, MisusedCallsFailWithoutHarm)
{
    const WaveFormatEx format = pcm(44100, 16, 2);
    LameConversionHandle handle;
    ASSERT_EQ(InitLAMEWaveMP3Conversion(QString(), format, LameSettings{128, {}}, handle), KestruneCode::Ok);
    uint32_t outputSize = 0, inputSize = 0;
    ASSERT_EQ(GetSuggestedLengthOfBuffersForLame(LameSettings{128, {}}, format, &outputSize, &inputSize),
              KestruneCode::Ok);
    // The suggested input size is a whole number of 4-byte frames.
    EXPECT_EQ(inputSize % format.blockAlign, 0u);
    // The input is three suggested sizes long, so that an oversized call can be made without
    // reading past the vector.
    std::vector<char> input(3 * size_t(inputSize));
    std::vector<char> output(outputSize);
    // written starts at 7, so the failing call's reset of it to 0 can be seen.
    uint32_t written = 7;
    EXPECT_EQ(LAMEConvertWaveMP3(nullptr, input.data(), output.data(), 100, &written), KestruneCode::EncodeFailed);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(LAMEConvertWaveMP3(handle.get(), nullptr, output.data(), 100, &written), KestruneCode::EncodeFailed);
    // Three suggested input sizes in one call are refused, while two, below, are accepted.
    EXPECT_EQ(LAMEConvertWaveMP3(handle.get(), input.data(), output.data(), 3 * inputSize, &written),
              KestruneCode::EncodeFailed);
    EXPECT_EQ(LAMEConvertWaveMP3(handle.get(), input.data(), output.data(), 2 * inputSize, &written), KestruneCode::Ok);
    // Before the flush no information frame exists. The call fails and zeroes written.
    EXPECT_EQ(LAMEGetInfoFrame(handle.get(), output.data(), &written), KestruneCode::EncodeFailed);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(LAMEFlushWaveMP3Conversion(handle.get(), output.data(), &written), KestruneCode::Ok);
    EXPECT_EQ(LAMEGetInfoFrame(nullptr, output.data(), &written), KestruneCode::EncodeFailed);
    EXPECT_EQ(LAMEGetInfoFrame(handle.get(), output.data(), &written), KestruneCode::Ok);
    EXPECT_GT(written, 0u);
    // A second flush on the same handle fails.
    EXPECT_EQ(LAMEFlushWaveMP3Conversion(handle.get(), output.data(), &written), KestruneCode::EncodeFailed);
    EXPECT_EQ(LAMEFlushWaveMP3Conversion(nullptr, output.data(), &written), KestruneCode::EncodeFailed);
    // A null output-size pointer is refused before anything is written.
    EXPECT_EQ(GetSuggestedLengthOfBuffersForLame(LameSettings{128, {}}, format, nullptr, &inputSize),
              KestruneCode::Refused);
    EXPECT_EQ(UnInitLAMEWaveMP3Conversion(handle), KestruneCode::Ok);
    // UnInit on an already emptied handle still answers Ok.
    EXPECT_EQ(UnInitLAMEWaveMP3Conversion(handle), KestruneCode::Ok);
}

// This is a plain test, not part of the fixture, so no LAME encoder is searched for first.
TEST(SystemMp3Codec, ReportsNoCodecSoOnlyLameIsOffered)
{
    const QString folder = testsupport::testFolder();
    const QString wave = encodetest::toneWave(folder + "/in.wav", 44100, 16, 2, 0.1);
    EXPECT_EQ(IsValidMP3CodecFound(wave), SystemMp3Code::NoCodec);
    // Rates here are in bits per second, not kbit/s. The query itself succeeds, but it must clear
    // supported for each of them.
    for (uint32_t bps : {32000u, 128000u, 320000u}) {
        bool supported = true;
        EXPECT_EQ(IsBitrateSupported(wave, bps, &supported), SystemMp3Code::Ok);
        EXPECT_FALSE(supported);
    }
    EXPECT_EQ(ConvertWaveFileToMp3(wave, folder + "/out.mp3", 128000), SystemMp3Code::NoCodec);
    EXPECT_FALSE(QFile::exists(folder + "/out.mp3"));
    // percent starts at 55, so the status call's write of 0 can be seen.
    int percent = 55;
    EXPECT_EQ(GetStatusWavToMP3(&percent), SystemMp3Code::Ok);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(StopConversionWavToMP3(), SystemMp3Code::Ok);
}
