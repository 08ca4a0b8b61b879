/*
 * Builds test fixtures and reference data by running outside tools. sox, lame and ffmpeg make tone
 * files, and ffmpeg and ffprobe give raw reference decodes and stream descriptions. A Python
 * script compares a WAV of ours with a raw reference, and its JSON answer is unpacked into a
 * Comparison. Each tool call goes through testsupport::runTool and checks the exit code, so a
 * failure gives an empty string or a default value rather than stopping the caller. Gate pauses a
 * conversion at a hook: the hook's first call marks the gate as reached and spins until release(),
 * waitReached() polls for that mark, and close() re-arms the gate for the next conversion.
 */
#include "tests/platform/codecs/CodecFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace codecfixtures {

using testsupport::runTool;
using testsupport::ToolResult;

ToolResult runFfmpeg(const QStringList& arguments)
{
    // -nostdin keeps ffmpeg from reading the test's standard input, -v error limits stderr to real
    // errors so it stays readable in failure messages, and -y overwrites an output left by an
    // earlier run; the program path comes from the VA_FFMPEG build macro.
    return runTool(QStringLiteral(VA_FFMPEG), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
}

QString lameTone(const QString& path, double seconds, int rate, int channels, int kbps)
{
    // lame is fed a 16-bit sox WAV written next to the target, and that intermediate file is
    // removed after lame has run, whether or not lame succeeded.
    const QString wav = path + ".src.wav";
    const ToolResult made = testsupport::runSox({"-n", "-r", QString::number(rate), "-c", QString::number(channels),
                                                 "-b", "16", wav, "synth", QString::number(seconds), "sine", "440",
                                                 "vol", "0.5"});
    if (made.exitCode != 0)
        return {};
    const ToolResult encoded = runTool("lame", {"--quiet", "--cbr", "-b", QString::number(kbps), wav, path});
    QFile::remove(wav);
    return encoded.exitCode == 0 ? path : QString();
}

QString ffmpegTone(const QString& path, double seconds, int rate, int channels, const QStringList& encoder)
{
    // The duration is fixed to three decimals, so 2.5 s reaches both filter graphs as "2.500".
    const QString duration = QString::number(seconds, 'f', 3);
    const QString tone = QStringLiteral("sine=frequency=997:sample_rate=%1:duration=%2").arg(rate).arg(duration);
    // The fixed seed makes the pink noise the same on every run, so a fixture made twice has the
    // same bytes.
    const QString noise = QStringLiteral("anoisesrc=color=pink:amplitude=0.05:sample_rate=%1:duration=%2:seed=7")
                              .arg(rate)
                              .arg(duration);
    // The tone and the noise are two lavfi inputs mixed with normalize=0, so amix adds them
    // instead of scaling each down. -ac and -ar set the output layout, and the caller's encoder
    // options come just before the output path, so they apply to that output.
    const ToolResult result = runFfmpeg(QStringList{"-f", "lavfi", "-i", tone, "-f", "lavfi", "-i", noise,
                                                    "-filter_complex", "amix=inputs=2:normalize=0", "-ac",
                                                    QString::number(channels), "-ar", QString::number(rate)}
                                        + encoder + QStringList{path});
    // A failing EXPECT is recorded against the calling test, but the function still returns,
    // giving the caller an empty path to check.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return result.exitCode == 0 ? path : QString();
}

QString soxTone(const QString& path, double seconds, int rate, int channels, const QStringList& options)
{
    // The caller's options go between the channel count and the path, which makes them output-file
    // options for sox; the signal is two sines, 440 Hz and 1250 Hz, at volume 0.7 from sox's null
    // input.
    const ToolResult result = testsupport::runSox(QStringList{"-n", "-r", QString::number(rate), "-c",
                                                              QString::number(channels)}
                                                  + options
                                                  + QStringList{path, "synth", QString::number(seconds), "sine",
                                                                "440", "sine", "1250", "vol", "0.7"});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    return result.exitCode == 0 ? path : QString();
}

QByteArray ffmpegDecode(const QString& path, int bits, int rate, int channels)
{
    // ffmpeg mixes a mono source into stereo 3 dB lower; our stereo has the mono channel in both.
    const bool doubled = channels == 2 && ffprobe(path).value("stream").toObject().value("channels").toInt() == 1;
    QStringList arguments{"-i", path};
    // A zero rate or channel count adds no option, so ffmpeg keeps the source's value.
    if (rate)
        arguments << "-ar" << QString::number(rate);
    if (channels)
        arguments << "-ac" << QString::number(doubled ? 1 : channels);
    // "-" sends the raw samples to stdout, which runTool returns in result.out.
    arguments << "-f" << (bits == 8 ? "u8" : "s16le") << "-";
    const ToolResult result = runFfmpeg(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    if (!doubled)
        return result.out;
    const int width = bits == 8 ? 1 : 2;
    QByteArray stereo;
    stereo.reserve(result.out.size() * 2);
    // Each sample is appended twice. For 16-bit audio the bytes [a b] become [a b a b], one stereo
    // frame with equal channels. The bound i + width <= size drops a trailing partial sample.
    for (qsizetype i = 0; i + width <= result.out.size(); i += width)
        stereo.append(result.out.mid(i, width)).append(result.out.mid(i, width));
    return stereo;
}

QJsonObject ffprobe(const QString& path)
{
    const ToolResult result = runTool(QStringLiteral(VA_FFPROBE),
                                      {"-v", "error", "-select_streams", "a:0", "-show_format", "-show_streams",
                                       "-of", "json", path});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(result.out).object();
    const QJsonArray streams = all.value("streams").toArray();
    // "stream" is a null value when the file has no audio stream, because -select_streams a:0 then
    // yields an empty array.
    return QJsonObject{{"format", all.value("format")},
                       {"stream", streams.isEmpty() ? QJsonValue() : streams.first()}};
}

Comparison compareWithReference(const QString& wav, const QByteArray& reference)
{
    // The script reads the reference from a file, so it is written next to the WAV and removed
    // once the script ends.
    const QString raw = wav + ".reference.raw";
    testsupport::writeFile(raw, reference);
    const ToolResult result = testsupport::runPythonScript("decode_compare.py", {wav, raw});
    QFile::remove(raw);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(result.out).object();
    Comparison comparison;
    // When the script printed no JSON object, the Comparison keeps its defaults: frames -1,
    // referenceFrames -1 and maxDiff -1.
    if (json.isEmpty())
        return comparison;
    comparison.channels = json.value("channels").toInt();
    comparison.bits = json.value("bits").toInt();
    comparison.rate = json.value("rate").toInt();
    comparison.frames = json.value("frames").toInteger();
    comparison.referenceFrames = json.value("reference_frames").toInteger();
    comparison.maxDiff = json.value("max_diff").toInt();
    comparison.differing = json.value("differing").toInteger();
    return comparison;
}

QStringList folderEntries(const QString& folder)
{
    // Hidden files and folders are listed too, so a dot-named leftover shows up. Sorting by name
    // lets tests compare against a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void truncateCopy(const QString& from, const QString& to, int64_t keep)
{
    // QByteArray::left returns the whole array when keep is at least its size, so an oversized
    // keep copies the file unchanged.
    testsupport::writeFile(to, testsupport::readFile(from).left(keep));
}

std::function<void()> Gate::hook()
{
    // The hook captures this, so the Gate must outlive every conversion that may still call it.
    return [this] {
        // exchange returns the previous value, so only the first call after construction or
        // close() blocks; later calls pass straight through.
        if (m_reached.exchange(true))
            return;
        // Polls every millisecond until release() sets m_open.
        while (!m_open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
}

bool Gate::waitReached()
{
    // The deadline bounds the wait, so a conversion that never reaches the hook makes the test
    // fail rather than hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!m_reached.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Gate::release()
{
    m_open.store(true);
}

void Gate::close()
{
    // Clearing m_reached makes the next hook call block again. Clearing m_open while a hook is
    // still spinning would keep that hook spinning, so close() belongs after the previous
    // conversion has ended.
    m_open.store(false);
    m_reached.store(false);
}

} // namespace codecfixtures
