// Loading files into the recorder's tracks: working WAVs made from WAV, MP3 and WMA files of many
// shapes (checked with ffprobe), every failure road (message, track kept, no working file left,
// user's file unchanged), and the padding of the shorter track.
#include "recorder/tracks/TrackLoader.h"
#include "recorder/pads/MusicPads.h"
#include "controls/PeakDisplay.h"

#include "tests/common/JobTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"
#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/WebLink.h"
#include "platform/wave/WaveUtil.h"
#include "controls/WaveDisplayFile.h"
#include "platform/audio/AudioEngine.h"
#include "platform/codecs/Id3Tag.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace recorder;
using testsupport::runTool;

using testsupport::hashOf;

namespace {

// The "data" chunk's bytes of a WAV we wrote; empty unless the header is 46 bytes and nothing but
// the pad byte of an odd chunk follows the data.
QByteArray canonicalData(const QString& path)
{
    // The offsets fit a canonical header: 12 bytes of RIFF header, 8 bytes of "fmt " chunk header
    // and an 18-byte format body give 38, so the "data" id sits at 38, its size at 42 and the
    // samples start at 46.
    const QByteArray bytes = testsupport::readFile(path);
    if (bytes.size() < 46 || bytes.mid(38, 4) != "data")
        return {};
    // The 32-bit little-endian chunk size is widened to qsizetype before it is added to the header
    // length below.
    const qsizetype size = qFromLittleEndian<quint32>(bytes.constData() + 42);
    // The file length must be exactly header, data and one pad byte when the size is odd. For
    // example, 8001 sample bytes need 46 + 8001 + 1 = 8048 bytes in all. Any chunk after the data
    // breaks this, so such a file yields an empty result and fails the comparisons that use it.
    if (bytes.size() != 46 + size + (size & 1))
        return {};
    return bytes.mid(46, size);
}

// Asks ffprobe for only the named entries as bare "key=value" lines (nw=1 drops the section
// wrappers) and returns its standard output as text. The lines come in ffprobe's own field order,
// which is why the expected strings below need not follow the order asked for.
QString probe(const QString& path, const QString& entries)
{
    const auto result = runTool("ffprobe", {"-v", "error", "-show_entries", entries, "-of", "default=nw=1", path});
    return QString::fromUtf8(result.out);
}

// Takes the text after the first '=' of the duration_ts line. The tests compare it with frame
// counts, such as 44100 for one second at 44.1 kHz. A missing or unparsable value gives 0, because
// QString::toInt returns 0 on failure.
int probedFrames(const QString& path)
{
    const QString out = probe(path, "stream=duration_ts");
    return out.section('=', 1).trimmed().toInt();
}

// A failed ASSERT inside a void helper returns only from the helper, so the test is marked failed
// but its caller goes on with a file that may not exist.
void make(const QString& program, const QStringList& arguments)
{
    const auto result = runTool(program, arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
}

class TrackLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::testFolder();
        temp = folder + "/temp/";
        ASSERT_TRUE(QDir().mkpath(temp));
        // The lambda reads the member on each call; the "temporary folder gone" case swaps in a
        // different lambda rather than changing this member.
        services.tempFolder = [this] { return temp; };
        services.fileInfo = [](const QString& file, platform::audio::AudioFileInfo& info) {
            return int(platform::audio::readAudioFileInfo(file, info));
        };
        // The track as a previous load left it: a failing load must keep it.
        previous.workingPath = "previous.wav";
        previous.savedPath = "previous-user.wav";
        previous.state = kTrackSaved;
        // Each test starts with a track equal to the previous one, so any field a load changes
        // shows up against previous.
        track = previous;
    }

    // Every scripted answer must have been used, so a test that expects a message box also fails
    // when the code never shows it.
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    // Synthesizes a sine tone with sox from no input (-n). The options before the path set the
    // output's rate, channels and format, and the synth effect sets the length; for example, 1.0 s
    // at 44100 Hz gives 44100 frames.
    QString tone(const QString& name, const QStringList& format, double seconds = 1.0, int channels = 2)
    {
        const QString path = folder + "/" + name;
        QStringList arguments{"-n", "-r", "44100", "-c", QString::number(channels)};
        arguments << format << path << "synth" << QString::number(seconds) << "sine" << "440" << "vol" << "0.5";
        EXPECT_EQ(testsupport::runSox(arguments).exitCode, 0);
        return path;
    }

    // Hidden files are listed too, so the tests that expect an empty folder also catch hidden
    // leftovers.
    QStringList workingFiles() const { return QDir(temp).entryList(QDir::Files | QDir::Hidden); }

    QString folder;
    QString temp;
    testsupport::ScriptedInteraction ui;
    platform::Messages messages = makeRecorderMessages(ui);
    jobtest::ScriptedProgressHost progress;
    JobRunner runner{progress};
    // Members are built in declaration order, so the services must come after runner and messages,
    // which they are built from; runner in turn needs progress above it.
    TrackLoadServices services{runner, messages};
    BusyFlag busy;
    TrackRecord previous;
    TrackRecord track;
};

TEST_F(TrackLoaderTest, WorkingNamesAreNewEmptyFilesWithTheRecorderPrefix)
{
    // Each call must create the file, since the second name differs from the first only if the
    // first already exists on disk.
    const QString first = GetTempWaveFileName(temp);
    const QString second = GetTempWaveFileName(temp);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith("LOD"));
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(temp).absolutePath());
    // The folder is never created, so no file can be made there and the result is empty.
    EXPECT_TRUE(GetTempWaveFileName(folder + "/gone/").isEmpty());
}

// Every WAV becomes a canonical 8- or 16-bit working WAV; PCM of those depths keeps its samples.
TEST_F(TrackLoaderTest, WaveFilesBecomeCanonicalWorkingFiles)
{
    struct Case {
        const char* name;
        QStringList soxFormat;
        int channels;
        const char* codec;
        int workingChannels;
        bool samplesKept;
    };
    // Depths and channel counts outside 8/16-bit and one or two channels are converted to 16-bit
    // and at most two channels, so their samples cannot match the user's bytes.
    const Case cases[] = {
        {"eight bit mono.wav", {"-b", "8", "-e", "unsigned-integer"}, 1, "pcm_u8", 1, true},
        {"sixteen stereo.wav", {"-b", "16"}, 2, "pcm_s16le", 2, true},
        {"twenty-four (extensible) ü.wav", {"-b", "24"}, 2, "pcm_s16le", 2, false},
        {"three channels.wav", {"-b", "16"}, 3, "pcm_s16le", 2, false},
        {"UPPER CASE.WAV", {"-b", "16"}, 1, "pcm_s16le", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = tone(c.name, c.soxFormat, 1.0, c.channels);
        const QByteArray before = hashOf(user);
        // Reset the track, because the previous case's load has changed it.
        track = previous;
        ASSERT_EQ(LoadMusicFile(user, services, busy, track), 0);
        EXPECT_FALSE(busy.isBusy());
        EXPECT_EQ(track.savedPath, user);
        // A successful load marks the track changed even though previous was saved.
        EXPECT_EQ(track.state, kTrackChanged);
        EXPECT_EQ(track.source, TrackSourceKind::Wave);
        EXPECT_TRUE(track.workingPath.startsWith(temp));
        EXPECT_EQ(probe(track.workingPath, "stream=codec_name,channels,sample_rate"),
                  QString("codec_name=%1\nsample_rate=44100\nchannels=%2\n").arg(c.codec).arg(c.workingChannels));
        EXPECT_EQ(probedFrames(track.workingPath), 44100);
        EXPECT_EQ(track.waveFormat.channels, c.workingChannels);
        // blockAlign is channels times bytes per sample: 1 for 8-bit mono and 4 for 16-bit stereo.
        EXPECT_EQ(track.waveFormat.blockAlign, c.workingChannels * (c.codec == QString("pcm_u8") ? 1 : 2));
        // A non-empty result also proves that the header is the 46-byte form and that nothing
        // follows the data; for 16-bit stereo, 44100 × 4 = 176400 bytes.
        EXPECT_EQ(canonicalData(track.workingPath).size(), 44100 * track.waveFormat.blockAlign);
        // A sox-made WAV ends with its data chunk, so unchanged samples appear as the tail of the
        // user's file.
        if (c.samplesKept) {
            uint32_t frames = 0;
            ASSERT_EQ(ReadWaveFormat(user, &frames, nullptr), 0);
            const QByteArray userBytes = testsupport::readFile(user);
            EXPECT_TRUE(userBytes.endsWith(canonicalData(track.workingPath)));
        }
        // The loader only reads the user's file, so its hash must not change.
        EXPECT_EQ(hashOf(user), before);
        EXPECT_EQ(progress.shown.back().caption, "Opening Music Track file...");
    }
}

// Chunks after "data" (a LIST and our own id3 chunk) and the pad byte of an odd 8-bit data chunk
// stay out of the working WAV, so padding it later appends silence right after the samples.
TEST_F(TrackLoaderTest, ChunksAfterTheDataNeverReachTheWorkingFile)
{
    // 8 kHz, 8-bit mono gives blockAlign 1, so 8001 bytes are 8001 frames and the data chunk is
    // odd, needing a pad byte.
    const WaveFormatEx format = makePcmFormat(8000, 8, 1);
    QByteArray samples(8001, char(0x40));
    TID3InfoRecord tag{};
    platform::codecs::setSongInfoText(tag.title, QStringLiteral("Späte Sendung"));
    platform::codecs::setSongInfoText(tag.artist, QStringLiteral("Host"));
    // The explicit length 18 keeps the embedded NULs: "INFO" (4) + "ISFT" (4) + size (4) +
    // "noise!" (6).
    const QByteArray later = wavefixtures::chunk("LIST", QByteArray("INFOISFT\x06\0\0\0noise!", 18))
                             + wavefixtures::chunk("id3 ", platform::codecs::id3TagBytes(tag));
    const QString user = folder + "/tagged take.wav";
    testsupport::writeFile(user, wavefixtures::pcmWave(format, samples, later));
    ASSERT_EQ(LoadVoiceFile(user, services, busy, track), 0);
    EXPECT_EQ(canonicalData(track.workingPath), samples);
    // The id3 chunk after the data is still read for the track's song info, even though its bytes
    // stay out of the working file.
    EXPECT_EQ(platform::codecs::songInfoText(track.songInfo.title), QStringLiteral("Späte Sendung"));
    EXPECT_EQ(platform::codecs::songInfoText(track.songInfo.artist), QStringLiteral("Host"));

    const QString music = folder + "/longer.wav";
    testsupport::writeFile(music, wavefixtures::pcmWave(format, QByteArray(9000, char(0x50))));
    TrackRecord musicTrack;
    ASSERT_EQ(LoadMusicFile(music, services, busy, musicTrack), 0);
    QString padded;
    // The voice track has 8001 frames and the music has 9000, so the voice is the shorter one and
    // is the file padded.
    ASSERT_TRUE(EqualizeTrackLengths(runner, track.workingPath, musicTrack.workingPath, true, &padded));
    EXPECT_EQ(padded, track.workingPath);
    // 9000 − 8001 = 999 frames of 0x80, the silence value of unsigned 8-bit samples, follow
    // directly after the original samples with no pad byte between them.
    EXPECT_EQ(canonicalData(track.workingPath), samples + QByteArray(999, char(0x80)));
    EXPECT_EQ(probedFrames(track.workingPath), 9000);
}

// The samples of 8- and 16-bit PCM of one or two channels, plain or extensible, reach the working
// file byte for byte behind a canonical header, whatever follows them in the user's file and
// however the file was cut short (whole frames only); a cancel leaves the target as it was.
TEST_F(TrackLoaderTest, PcmSamplesAreCopiedBehindACanonicalHeader)
{
    enum class Shape { AsMade, ChunksAfterData, Extensible, CutShort };
    struct Case {
        const char* name;
        QStringList soxFormat;
        int channels;
        int frames;
        Shape shape;
    };
    const Case cases[] = {
        {"eight bit mono", {"-b", "8", "-e", "unsigned-integer"}, 1, 44100, Shape::AsMade},
        {"eight bit stereo", {"-b", "8", "-e", "unsigned-integer"}, 2, 30001, Shape::AsMade},
        {"sixteen mono", {"-b", "16"}, 1, 44100, Shape::AsMade},
        {"sixteen stereo, over one block", {"-b", "16"}, 2, 300001, Shape::AsMade},
        {"odd data, LIST and id3 after it", {"-b", "8", "-e", "unsigned-integer"}, 1, 4411, Shape::ChunksAfterData},
        {"extensible sixteen stereo", {"-b", "16"}, 2, 44100, Shape::Extensible},
        {"extensible eight mono", {"-b", "8", "-e", "unsigned-integer"}, 1, 4410, Shape::Extensible},
        {"data size past the end, part of a frame", {"-b", "16"}, 2, 44100, Shape::CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString made = folder + "/made.wav";
        // The "s" suffix makes sox synthesize an exact count of samples per channel rather than
        // seconds.
        const QStringList arguments = QStringList{"-r", "44100", "-n", "-c", QString::number(c.channels)} + c.soxFormat
                                      + QStringList{made, "synth", QString::number(c.frames) + "s", "sine", "440"};
        ASSERT_EQ(testsupport::runSox(arguments).exitCode, 0);
        const QByteArray madeBytes = testsupport::readFile(made);
        // The second sox format argument is the value after "-b", the bit depth.
        const int bits = c.soxFormat[1].toInt();
        const WaveFormatEx format = makePcmFormat(44100, uint16_t(bits), uint16_t(c.channels));
        // The sox file ends with its data chunk, so its last frames × blockAlign bytes are the
        // samples; for example, 8-bit stereo with 30001 frames gives 60002 bytes.
        const QByteArray samples = madeBytes.right(qsizetype(c.frames) * format.blockAlign);
        QByteArray user = madeBytes;
        QByteArray kept = samples;
        switch (c.shape) {
        case Shape::AsMade: break;
        case Shape::ChunksAfterData:
            // 4411 one-byte frames make an odd data chunk, so a pad byte precedes the LIST chunk
            // (4 + 4 + 4 + 4 = 16 bytes of body) and the id3 chunk.
            user = wavefixtures::pcmWave(format, samples,
                                         wavefixtures::chunk("LIST", QByteArray("INFOISFT\x04\0\0\0abc", 16))
                                             + wavefixtures::chunk("id3 ", QByteArray(30, 'T')));
            break;
        case Shape::Extensible: {
            // The format body grows by 22 extra bytes: 2 for valid bits, 4 for the channel mask
            // and 16 for the sub-format bytes appended below.
            WaveFormatEx extensible = format;
            extensible.formatTag = 0xFFFE;
            extensible.extraSize = 22;
            const QByteArray fmt = wavefixtures::fmtBody(extensible) + wavefixtures::le16(format.bitsPerSample)
                                   + wavefixtures::le32(c.channels == 1 ? 4 : 3)
                                   + QByteArray::fromHex("0100000000001000800000aa00389b71");
            user = wavefixtures::riff("WAVE", wavefixtures::chunk("fmt ", fmt) + wavefixtures::chunk("data", samples));
            break;
        }
        case Shape::CutShort:
            // Removes 100 whole frames plus 3 bytes of the frame before them, leaving the header's
            // data size larger than what is present. With 16-bit stereo (blockAlign 4) this chops
            // 403 bytes, leaves 1 byte of the 101st frame from the end, and keeps 44100 − 101 =
            // 43999 frames.
            user.chop(format.blockAlign * 100 + 3);
            kept = samples.left(samples.size() - format.blockAlign * 101);
            break;
        }
        const QString source = folder + "/user.wav";
        testsupport::writeFile(source, user);
        const QString target = GetTempWaveFileName(temp);
        std::atomic<int32_t> percent{0};
        // Any nonzero value lets the copy go on; this run is never cancelled.
        const std::atomic<int32_t> goOn{1};
        ASSERT_EQ(CopyWaveCanonically(source, target, percent, goOn, {}), 0);
        EXPECT_EQ(percent.load(), 100);
        // The target must equal, byte for byte, the fixture's canonical WAV of the kept samples,
        // header included.
        EXPECT_TRUE(testsupport::readFile(target) == wavefixtures::pcmWave(format, kept));
        EXPECT_EQ(probedFrames(target), kept.size() / format.blockAlign);
        EXPECT_EQ(testsupport::readFile(source), user);

        // Starts as "go on" and is cleared by the block-written hook, so the copy is cancelled
        // after its first block.
        std::atomic<int32_t> cancel{1};
        platform::codecs::DecodeEnvironment environment;
        environment.blockWritten = [&cancel] { cancel.store(0); };
        const QString cancelled = GetTempWaveFileName(temp);
        // A cancelled copy leaves the target at zero bytes, but the name created by
        // GetTempWaveFileName stays on disk. That is why two files are counted before both are
        // removed for the next case.
        EXPECT_EQ(CopyWaveCanonically(source, cancelled, percent, cancel, environment), 129);
        EXPECT_EQ(QFileInfo(cancelled).size(), 0);
        EXPECT_EQ(workingFiles().size(), 2);
        QFile::remove(target);
        QFile::remove(cancelled);
    }
}

TEST_F(TrackLoaderTest, Mp3AndWmaFilesAreDecodedIntoWorkingFiles)
{
    // 1.5 s of 16-bit mono at 44100 Hz is 66150 frames, the count expected after decoding.
    const QString wave = tone("source.wav", {"-b", "16"}, 1.5, 1);
    const QString mp3 = folder + "/voice ünïcode.mp3";
    make("lame", {"--quiet", "-b", "128", "--id3v2-only", "--tt", "Ünïcode Title", wave, mp3});
    const QString wma = folder + "/music take.wma";
    make("ffmpeg", {"-v", "error", "-i", wave, "-c:a", "wmav2", "-b:a", "64k", wma});
    struct Case {
        QString path;
        TrackSourceKind kind;
        int bitRate;
        const char* caption;
        QString title;
    };
    // Only MP3 sets a bit rate, and only the MP3 carries a title. The captions are compared
    // exactly, including the WMA caption's trailing space.
    const Case cases[] = {{mp3, TrackSourceKind::Mp3, 128, "Importing To Wave File", "Ünïcode Title"},
                          {wma, TrackSourceKind::Wma, 0, "Importing WMA File ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QByteArray before = hashOf(c.path);
        TrackRecord loaded;
        ASSERT_EQ(LoadVoiceFile(c.path, services, busy, loaded), 0);
        EXPECT_EQ(loaded.source, c.kind);
        EXPECT_EQ(loaded.mp3BitRate, c.bitRate);
        EXPECT_EQ(platform::codecs::songInfoText(loaded.songInfo.title), c.title);
        EXPECT_EQ(probe(loaded.workingPath, "stream=codec_name,channels,sample_rate"),
                  "codec_name=pcm_s16le\nsample_rate=44100\nchannels=1\n");
        // Within one frame of decoder delay either way.
        EXPECT_NEAR(probedFrames(loaded.workingPath), 66150, 2048);
        // Mono 16-bit frames take 2 bytes each, so the data size must agree with the frame count
        // the loader stored.
        EXPECT_EQ(canonicalData(loaded.workingPath).size(), int(loaded.fileInfo.frames) * 2);
        EXPECT_EQ(hashOf(c.path), before);
        EXPECT_EQ(progress.shown.back().caption, c.caption);
    }
}

// The GUI thread never opens an MP3: even a file without a frame is found out on the worker, under
// the progress window.
TEST_F(TrackLoaderTest, AnMp3IsProbedUnderTheProgressWindow)
{
    const QString garbage = folder + "/no frames.mp3";
    testsupport::writeFile(garbage, QByteArray(4000, 'x'));
    ui.expectMessageBox(platform::IDOK, "Please make sure that the input file is not corrupt");
    // A single progress window with the MP3 caption shows the failure was detected during the
    // decode under that window, not before it opened.
    EXPECT_EQ(LoadVoiceFile(garbage, services, busy, track), 429);
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].caption, "Importing To Wave File");
    EXPECT_TRUE(workingFiles().isEmpty());
}

// Every failure: its message, the previous track kept, no working file left, the user's file
// unchanged, the busy flag clear.
TEST_F(TrackLoaderTest, FailedLoadsKeepThePreviousTrackAndLeaveNoWorkingFile)
{
    const QString wave = tone("good.wav", {"-b", "16"}, 1.0, 1);
    const QString mp3 = folder + "/good.mp3";
    make("lame", {"--quiet", "-b", "128", wave, mp3});
    const QString wma = folder + "/good.wma";
    make("ffmpeg", {"-v", "error", "-i", wave, "-c:a", "wmav2", wma});
    const QString garbage = folder + "/garbage.mp3";
    testsupport::writeFile(garbage, QByteArray(4000, 'x'));
    const QString cutMp3 = folder + "/cut short.mp3";
    testsupport::writeFile(cutMp3, testsupport::readFile(mp3).left(3000));
    const QString cutWma = folder + "/cut short.wma";
    testsupport::writeFile(cutWma, testsupport::readFile(wma).left(3000));
    const QString ogg = folder + "/other.ogg";
    testsupport::writeFile(ogg, "OggS");

    // Reports zero free bytes for any path, so each decoder's free-space check fails before
    // anything is written.
    const auto fullDisk = [](const QString&) { return int64_t(0); };
    // Its 105 is returned unchanged by the load, as the "file information unreadable" case
    // expects.
    const auto noInfo = [](const QString&, platform::audio::AudioFileInfo&) { return 105; };
    struct Case {
        const char* name;
        QString path;
        int result;
        const char* message; // part of the text shown; null: nothing shown
        std::function<void()> arrange;
    };
    const QString gone = folder + "/gone/";
    const QString missing = folder + "/nothing here.wav";
    // Held in a QByteArray that outlives the case table, because the table keeps only a const
    // char* into it.
    const QByteArray missingText = ("The file " + missing + " does not exist").toUtf8();
    // Cancel is pressed at the first tick while the decoder waits after its first block until the
    // request has reached the job, so the conversion cannot end before it is seen.
    std::atomic<TJobRecord*> cancelledJob{nullptr};
    const auto cancelAfterFirstBlock = [&] {
        cancelledJob.store(nullptr);
        progress.pressCancelAt = [&](int) {
            // Returning true presses Cancel at this tick, and the job that is running at that
            // moment is remembered.
            cancelledJob.store(runner.currentJob());
            return true;
        };
        services.decodeEnvironment.blockWritten = [&] {
            // Holds the worker after its first block until the recorded job has reached
            // CancelAsked, so the decode cannot finish before the cancel is seen.
            EXPECT_TRUE(jobtest::eventually([&] {
                const TJobRecord* job = cancelledJob.load();
                return job && job->currentState() == JobState::CancelAsked;
            }));
        };
    };
    const Case cases[] = {
        {"missing file", missing, 184, missingText.constData(), {}},
        {"unknown extension", ogg, 430, "File format not supported", {}},
        {"garbage MP3", garbage, 429, "Please make sure that the input file is not corrupt", {}},
        {"MP3 cut short", cutMp3, 429, "Please make sure that the input file is not corrupt", {}},
        {"WMA cut short", cutWma, 2, "Please make sure that the input file is not corrupt", {}},
        {"temporary folder gone", wave, 160, "Cannot create Wave file", [&] { services.tempFolder = [gone] { return gone; }; }},
        {"full disk, WAV", wave, 153, "not enough free space", [&] { services.decodeEnvironment.freeSpace = fullDisk; }},
        {"full disk, MP3", mp3, 432, "inadequate free space", [&] { services.decodeEnvironment.freeSpace = fullDisk; }},
        {"full disk, WMA", wma, 6, "inadequate free space", [&] { services.decodeEnvironment.freeSpace = fullDisk; }},
        {"MP3 cancelled", mp3, 431, nullptr, cancelAfterFirstBlock},
        {"WMA cancelled", wma, 9, nullptr, cancelAfterFirstBlock},
        {"no worker thread", wave, 154, "Cannot create thread for copy file",
         [&] { runner.setThreadStarter(jobtest::failingStarter()); }},
        {"file information unreadable", wave, 105, "", [&] { services.fileInfo = noInfo; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // arrange may replace these two services, so they are saved here and restored at the end
        // of the loop body.
        const auto savedTemp = services.tempFolder;
        const auto savedInfo = services.fileInfo;
        // Clears what the previous case's arrange set: decoder hooks, the cancel press and the
        // failing thread starter.
        services.decodeEnvironment = {};
        progress.pressCancelAt = {};
        runner.setThreadStarter(JobThread::startStdThread);
        if (c.arrange)
            c.arrange();
        // The missing-file case has nothing to hash; its file is checked only for the message and
        // the kept track.
        const bool exists = QFileInfo::exists(c.path);
        const QByteArray before = exists ? hashOf(c.path) : QByteArray();
        const size_t promptsBefore = ui.prompts().size();
        if (c.message)
            ui.expectMessageBox(platform::IDOK, QString::fromUtf8(c.message));
        track = previous;
        EXPECT_EQ(LoadVoiceFile(c.path, services, busy, track), c.result);
        // Exactly one new prompt when a message is expected; the cancelled cases must show none.
        EXPECT_EQ(ui.prompts().size(), promptsBefore + (c.message ? 1 : 0));
        EXPECT_TRUE(ui.allConsumed());
        // A failed load must leave the track's paths and state exactly as before.
        EXPECT_EQ(track.workingPath, previous.workingPath);
        EXPECT_EQ(track.savedPath, previous.savedPath);
        EXPECT_EQ(track.state, previous.state);
        EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
        EXPECT_FALSE(busy.isBusy());
        if (exists) {
            EXPECT_EQ(hashOf(c.path), before);
        }
        services.tempFolder = savedTemp;
        services.fileInfo = savedInfo;
    }
}

// Without an MP3 decoder a track's MP3 asks for the component every time, and Yes opens its page on
// the maker's site; a pad's MP3 asks once in the program's run. A pad's MP3 that cannot be decoded
// is warned of as unfit for mixing.
TEST_F(TrackLoaderTest, MissingMp3ComponentAndUndecodablePadFiles)
{
    const QString wave = tone("good.wav", {"-b", "16"}, 0.2, 1);
    const QString mp3 = folder + "/good.mp3";
    make("lame", {"--quiet", "-b", "128", wave, mp3});
    const QString garbage = folder + "/garbage.mp3";
    testsupport::writeFile(garbage, QByteArray(4000, 'x'));
    QStringList opened;
    // Records the address instead of opening it, so each Yes can be counted.
    services.openWebLink = [&opened](const QString& address) { opened << address; };
    // The flag is shared by pointer, so every pad import through these services sees that the
    // question was already asked.
    services.mp3ComponentAsked = std::make_shared<bool>(false);
    const QString page = QString::fromLatin1(common::kMakerWebAddress) + "/wmp7";
    const QString component = "does not have the suitable component required to use MP3 functionality";

    services.mp3DecoderFound = [] { return false; };
    // A track's MP3 asks on every load whatever the answer, but only Yes opens the page, so one
    // page is recorded after the two loads.
    for (const int answer : {platform::IDYES, platform::IDNO}) {
        ui.expectMessageBox(answer, component);
        EXPECT_EQ(LoadMusicFile(mp3, services, busy, track), LoadCode::NoMp3Decoder);
        EXPECT_TRUE(ui.allConsumed());
    }
    EXPECT_EQ(opened, QStringList{page});
    // Track loads never set the flag that pad imports use.
    EXPECT_FALSE(*services.mp3ComponentAsked);

    QString working;
    ui.expectMessageBox(platform::IDYES, component);
    EXPECT_EQ(importPadFile(services, busy, mp3, &working), LoadCode::NoMp3Decoder);
    EXPECT_TRUE(ui.allConsumed());
    EXPECT_EQ(opened, QStringList({page, page}));
    const size_t promptsBefore = ui.prompts().size();
    // The flag is set now, so this second pad import returns the same code without asking again.
    EXPECT_EQ(importPadFile(services, busy, mp3, &working), LoadCode::NoMp3Decoder);
    EXPECT_EQ(ui.prompts().size(), promptsBefore);
    EXPECT_TRUE(working.isEmpty());

    // Uses the real decoder check, so the garbage file reaches the decoder and fails as corrupt
    // input.
    services.mp3DecoderFound = platform::codecs::VXMP3WAV::IsMP3CodecFound;
    ui.expectMessageBox(platform::IDOK, "Warning: The conversion of this file for mixing purposes is not possible.");
    EXPECT_EQ(importPadFile(services, busy, garbage, &working), platform::codecs::Mp3ToWavCode::CorruptInput);
    EXPECT_TRUE(ui.allConsumed());
    // Masks the icon field of the last box's flags, so the warning must use the warning icon.
    EXPECT_EQ(ui.prompts().back().flags & 0xF0u, uint32_t(platform::MB_ICONWARNING));
    EXPECT_TRUE(workingFiles().isEmpty()) << workingFiles().join(' ').toStdString();
    EXPECT_FALSE(busy.isBusy());
}

// The padding is written on a worker under the progress window: the window goes on ticking while
// the worker has not yet begun, and the file is padded once it has.
TEST_F(TrackLoaderTest, EqualizingPadsTheShorterTrackWithDigitalSilence)
{
    const QString voice = tone("voice.wav", {"-b", "16"}, 2.0, 2);
    const QString music = tone("music.wav", {"-b", "16"}, 1.0, 2);
    const QByteArray musicBefore = canonicalData(music);
    // The held starter keeps the worker from starting its job until the gate opens.
    jobtest::Gate gate;
    runner.setThreadStarter(jobtest::heldStarter(gate));
    // At tick 3 the worker is still held, so the music must be unchanged; opening the gate then
    // lets the padding run while the window keeps ticking.
    progress.beforeTick = [&](int tick) {
        if (tick == 3) {
            EXPECT_EQ(canonicalData(music), musicBefore);
            gate.open();
        }
    };
    QString padded;
    ASSERT_TRUE(EqualizeTrackLengths(runner, voice, music, false, &padded));
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].caption, QStringLiteral("Equalizing Track Lengths..."));
    // Padding offers no cancel button.
    EXPECT_FALSE(progress.shown[0].cancelShown);
    EXPECT_GE(progress.shown[0].percents.size(), 2u);
    EXPECT_EQ(padded, music);
    const QByteArray after = canonicalData(music);
    // Both data chunks must match in size: 2 s of 16-bit stereo at 44100 Hz is 352800 bytes.
    ASSERT_EQ(after.size(), canonicalData(voice).size());
    EXPECT_TRUE(after.startsWith(musicBefore));
    // The appended bytes are all zero, the silence value of signed 16-bit samples.
    EXPECT_EQ(after.mid(musicBefore.size()), QByteArray(after.size() - musicBefore.size(), '\0'));
    // Skipping the first second leaves only the padding, so sox's stat must report a maximum
    // amplitude of zero.
    const auto stats = testsupport::runSox({music, "-n", "trim", "1", "stat"});
    EXPECT_TRUE(stats.err.contains("Maximum amplitude:     0.000000")) << stats.err.toStdString();

    // Equal lengths: nothing to pad, the voice file is the one named.
    ASSERT_TRUE(EqualizeTrackLengths(runner, voice, music, false, &padded));
    EXPECT_EQ(padded, voice);
    // A missing second file makes the call fail; the padded-path argument is left out.
    EXPECT_FALSE(EqualizeTrackLengths(runner, voice, folder + "/missing.wav", false));
    // No worker, no padding: the tracks stay as they are and the log says why.
    runner.setThreadStarter(jobtest::failingStarter());
    const QString shorter = tone("short.wav", {"-b", "16"}, 0.5, 2);
    const QByteArray shorterBefore = testsupport::readFile(shorter);
    // Captures log output from here on, so the failing-starter message can be checked in the
    // "va.recorder" category.
    testsupport::LogCapture log;
    EXPECT_FALSE(EqualizeTrackLengths(runner, voice, shorter, false));
    EXPECT_EQ(testsupport::readFile(shorter), shorterBefore);
    EXPECT_TRUE(log.contains("no worker could append silence", "va.recorder"));
}

} // namespace

namespace {

// The peak cache beside a working WAV: built and saved on the first open, reused while the WAV is
// unchanged, built again once the WAV is newer; no worker means message 156 and no cache.
TEST_F(TrackLoaderTest, TrackDisplaysReuseTheirPeakCacheWhileTheWaveIsUnchanged)
{
    const QString wav = tone("display.wav", {"-b", "16"}, 1.0, 2);
    const QString peakFile = folder + "/display.vxp";
    const controls::PeakDisplayRequest request{wav, "Building Voice Track Peaks...", true, true, temp};
    controls::WaveDisplayFile display;

    ASSERT_EQ(controls::OpenPeakDisplay(display, request, runner, messages), 0);
    ASSERT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(progress.shown[0].caption, "Building Voice Track Peaks...");
    EXPECT_FALSE(progress.shown[0].cancelShown);
    // One peak entry per 32 frames, rounded up: (44100 + 31) / 32 = 1379.
    const qint64 entries = (44100 + 31) / 32;
    // For this stereo file: 6 + 2 × 1379 × 4 = 11038 bytes.
    EXPECT_EQ(QFileInfo(peakFile).size(), 6 + 2 * entries * 4);
    EXPECT_EQ(display.peakState(), controls::PeakState::Built);

    controls::WaveDisplayFile again;
    ASSERT_EQ(controls::OpenPeakDisplay(again, request, runner, messages), 0);
    // The cache is reused, so no new progress window appears.
    EXPECT_EQ(progress.shown.size(), 1u);
    EXPECT_EQ(again.peakState(), controls::PeakState::Built);

    // The third field is false here, and this open builds the peaks again under a second window.
    const controls::PeakDisplayRequest noCache{wav, "Building Voice Track Peaks...", false, true, temp};
    ASSERT_EQ(controls::OpenPeakDisplay(again, noCache, runner, messages), 0);
    EXPECT_EQ(progress.shown.size(), 2u);

    // A WAV newer than its cache is built again.
    QFile file(wav);
    // The file is opened because QFile::setFileTime works only on an open file; the WAV becomes 5
    // s newer than its cache.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(peakFile).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_EQ(controls::OpenPeakDisplay(again, request, runner, messages), 0);
    EXPECT_EQ(progress.shown.size(), 3u);

    runner.setThreadStarter(jobtest::failingStarter());
    ui.expectMessageBox(platform::IDOK, "Cannot create thread for waveform drawing");
    EXPECT_EQ(controls::OpenPeakDisplay(again, noCache, runner, messages), 156);
    // Without a worker the peaks are not built, and the display is left in some state other than
    // Built.
    EXPECT_NE(again.peakState(), controls::PeakState::Built);

    ui.expectMessageBox(platform::IDOK, "Error while opening wave file");
    // A missing WAV returns 101 and shows its own message.
    EXPECT_EQ(controls::OpenPeakDisplay(again, controls::PeakDisplayRequest{folder + "/none.wav", "x", true, true, temp}, runner,
                               messages),
              101);
}

} // namespace
