// What the builder reads of an episode's audio file: its kind, length and size, and nothing at all
// from a file it cannot read.
#include "podcast/builder/AudioFileInfo.h"

#include "podcast/builder/XvqRules.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <string>

using namespace podcast;

namespace {

// Made once for the suite: the encoders take a moment each.
QString g_folder;

// Three MPEG-1 layer 3 frames of 128 kbit/s at 44,100 Hz, stereo, with nothing in them but, in the
// first, the header tag at the offset its kind has.
QByteArray framesWithTag(const QByteArray& tag, qsizetype offset)
{
    QByteArray frames;
    for (int n = 0; n < 3; ++n) {
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        if (n == 0)
            frame.replace(offset, tag.size(), tag);
        frames += frame;
    }
    return frames;
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

class AudioFileInformation : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_folder = testsupport::testFolder();
        // 12,345 frames at 8,000 Hz: 1,543.125 ms.
        testsupport::writeFile(g_folder + "/talk.wav",
                               wavefixtures::pcmWave(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 8000, 16),
                                                     wavefixtures::sampleBytes(12345 * 2)));
        codecfixtures::ffmpegTone(g_folder + "/talk.mp3", 2.5, 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"});
        codecfixtures::ffmpegTone(g_folder + "/talk.wma", 3.0, 44100, 2, {"-c:a", "wmav2", "-b:a", "128k"});
        // A sparse file past 2 GiB: a 3 GiB "data" chunk of 16-bit mono at 8,000 Hz, 201,326,592 ms.
        const uint32_t longData = 0xC0000000u;
        const QByteArray longBody = wavefixtures::chunk("fmt ", wavefixtures::fmtBody(wavefixtures::waveFormat()))
                                    + wavefixtures::chunk("data", {}, longData);
        testsupport::writeFile(g_folder + "/long.wav",
                               wavefixtures::riff("WAVE", longBody, uint32_t(4 + longBody.size()) + longData));
        QFile(g_folder + "/long.wav").resize(QFileInfo(g_folder + "/long.wav").size() + longData);
        QFile::copy(g_folder + "/talk.mp3", g_folder + "/LOUD.MP3");
        // The forms of MP3 the length is read from: a variable rate with its header, MPEG-2 mono,
        // a constant and a variable rate without a header, a large tag in front.
        codecfixtures::ffmpegTone(g_folder + "/vbr.mp3", 2.5, 44100, 2, {"-c:a", "libmp3lame", "-q:a", "2"});
        codecfixtures::ffmpegTone(g_folder + "/mpeg2.mp3", 2.5, 22050, 1, {"-c:a", "libmp3lame", "-b:a", "32k"});
        codecfixtures::ffmpegTone(g_folder + "/plain-cbr.mp3", 2.5, 44100, 2,
                                  {"-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0"});
        codecfixtures::ffmpegTone(g_folder + "/plain-vbr.mp3", 2.5, 44100, 2,
                                  {"-c:a", "libmp3lame", "-q:a", "2", "-write_xing", "0"});
        QByteArray tag = QByteArray("ID3\x03\x00\x00", 6) + QByteArray("\x00\x12\x00\x00", 4);
        tag += QByteArray(0x12 << 14, '\0');
        testsupport::writeFile(g_folder + "/tagged.mp3", tag + testsupport::readFile(g_folder + "/talk.mp3"));
        // A VBRI header counting 1,000 frames: 26,122.449 ms.
        testsupport::writeFile(g_folder + "/vbri.mp3",
                               framesWithTag("VBRI" + QByteArray(10, '\0') + bigEndian(1000), 36));
        // A Xing header counting 100,000 frames (2,612,244.898 ms) in front of 512 MiB of nothing:
        // the length comes from the header, the file is not read through.
        testsupport::writeFile(g_folder + "/long.mp3", framesWithTag("Xing" + bigEndian(1) + bigEndian(100000), 36));
        QFile(g_folder + "/long.mp3").resize(512 * 1024 * 1024);
        testsupport::writeFile(g_folder + "/notes.mp3", "These are my notes for the show, not sound.\n");
        testsupport::writeFile(g_folder + "/notes.wav", "These are my notes for the show, not sound.\n");
        testsupport::writeFile(g_folder + "/notes.wma", "These are my notes for the show, not sound.\n");
        QFile::copy(g_folder + "/talk.wav", g_folder + "/talk.ogg");
        QFile::copy(g_folder + "/talk.wav", g_folder + "/talk");
        QDir().mkpath(g_folder + "/folder.wav");
    }
    static void TearDownTestSuite() { QDir(g_folder).removeRecursively(); }
};

struct ReadableCase {
    const char* file;
    AudioFileKind kind;
    qint64 lengthMs;
    qint64 toleranceMs;
};

TEST_F(AudioFileInformation, ReadsKindLengthAndSize)
{
    const ReadableCase cases[] = {
        {"talk.wav", AudioFileKind::Wav, 1543, 0},
        {"long.wav", AudioFileKind::Wav, 201326592, 0},
        // An MP3 is counted from its frames; a WMA states its length in whole encoder frames.
        {"talk.mp3", AudioFileKind::Mp3, 2500, 5},
        {"LOUD.MP3", AudioFileKind::Mp3, 2500, 5},
        {"vbr.mp3", AudioFileKind::Mp3, 2500, 5},
        {"mpeg2.mp3", AudioFileKind::Mp3, 2500, 5},
        {"tagged.mp3", AudioFileKind::Mp3, 2500, 5},
        // Without a header the encoder's delay and padding count: 97 frames of 1,152 samples.
        {"plain-cbr.mp3", AudioFileKind::Mp3, 2534, 5},
        // A variable rate without a header is estimated from its first frames.
        {"plain-vbr.mp3", AudioFileKind::Mp3, 2534, 250},
        {"vbri.mp3", AudioFileKind::Mp3, 26122, 0},
        {"long.mp3", AudioFileKind::Mp3, 2612245, 0},
        {"talk.wma", AudioFileKind::Wma, 3000, 50},
    };
    for (const ReadableCase& c : cases) {
        const QString path = g_folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(QFileInfo(path).isFile()) << c.file;
        PodcastRecord record;
        ASSERT_TRUE(GetAudioFileInformation(path, record)) << c.file;
        EXPECT_EQ(record.AudioKind, c.kind) << c.file;
        EXPECT_LE(std::abs(record.DurationMs - c.lengthMs), c.toleranceMs) << c.file << ": " << record.DurationMs;
        EXPECT_EQ(record.FileSize, QFileInfo(path).size()) << c.file;
        const qint64 seconds = record.DurationMs / 1000;
        EXPECT_EQ(record.Hours, seconds / 3600) << c.file;
        EXPECT_EQ(record.Minutes, seconds / 60 % 60) << c.file;
        EXPECT_EQ(record.Seconds, seconds % 60) << c.file;
    }
}

TEST_F(AudioFileInformation, UnreadableFilesLeaveTheRecordAlone)
{
    const struct {
        const char* file;
        const char* logged;
    } cases[] = {
        {"absent.mp3", "does not exist"},
        {"folder.wav", "does not exist"},
        {"", "does not exist"},
        {"notes.mp3", "no MPEG audio"},
        {"notes.wav", "no WAV"},
        {"notes.wma", "cannot be read as WMA"},
        {"talk.ogg", "neither WAV, MP3 nor WMA"},
        {"talk", "neither WAV, MP3 nor WMA"},
    };
    for (const auto& c : cases) {
        const QString path = *c.file ? g_folder + QLatin1Char('/') + QLatin1String(c.file) : QString();
        PodcastRecord record;
        record.AudioKind = AudioFileKind::Wma;
        record.FileSize = 4242;
        SetDuration(record, 3723000);
        testsupport::LogCapture log;
        EXPECT_FALSE(GetAudioFileInformation(path, record)) << c.file;
        EXPECT_EQ(record.AudioKind, AudioFileKind::Wma) << c.file;
        EXPECT_EQ(record.FileSize, 4242) << c.file;
        EXPECT_EQ(record.DurationMs, 3723000) << c.file;
        EXPECT_EQ(DurationText(record), QStringLiteral("01:02:03")) << c.file;
        EXPECT_TRUE(log.contains(QLatin1String(c.logged), QStringLiteral("va.podcast"))) << c.file;
    }
}

} // namespace
