/*
 * Runs an effect over a range of the editor's audio through FFmpeg filter graphs, keeping its
 * state behind the parameter block's run pointer. setEffectParams checks the format and range,
 * then builds and prepares a Run: measurements from the source file when needed, the file to mix
 * in, the graph text, and for streaming effects the delay and length shaping of a GraphStream.
 * Each applyEffect call goes to Run::apply, which first hands out output still waiting in
 * m_pending and takes new input only once none is left. Backwards effects ignore the bytes handed
 * in and run a fresh graph over each block read from the source file, from the end of the range
 * towards its start.
 */
#include "effects/engine/EffectEngine.h"

#include "effects/EffectInterface.h"
#include "effects/description/Log.h"
#include "effects/engine/FilterGraph.h"
#include "effects/engine/GraphDelay.h"
#include "effects/engine/GraphStream.h"
#include "effects/engine/SelectionLevels.h"
#include "effects/engine/SourceFile.h"

#include "platform/wave/WaveFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace effects {

namespace {

// The silence handed to a graph that delays the audio before the range, so that a graph which gives
// its output early loses none of it.
constexpr double kLead = 0.1;
// The silence handed to a graph after the range to bring out what it holds back is at most this
// much longer than its delay.
constexpr double kMostPadding = 10;

// One prepared run, owned by the block from setEffectParams until freeEffectBuffers, whose
// counters carry progress from one apply call to the next.
class Run {
public:
    // abort: the block's abort request, which the measurements before the run watch.
    Run(const EffectDescription& effect, const PcmFormat& format, int32_t& abort)
        : m_effect(effect)
        , m_format(format)
        , m_abort(abort)
        , m_stream(format)
    {
    }

    // Must succeed before apply is called, since it opens the files and the stream that apply
    // uses.
    int32_t prepare(const std::vector<double>& values, const QString& source, const QString& mixFile,
                    int64_t startByte, int64_t endByte);
    // outputCount comes in as the room in output and goes out as the bytes written; inputCount
    // comes in as the bytes offered and goes out as the bytes taken.
    int32_t apply(const uint8_t* input, uint8_t* output, int32_t& outputCount, int32_t& inputCount);

private:
    int32_t openMix(const QString& path);
    int32_t measure(const QString& source, GraphContext& context);
    int32_t setLength(const GraphContext& context);
    // Moves waiting output into output from written on; returns the new count written.
    int32_t drain(uint8_t* output, int32_t written, int32_t room);
    int32_t applyStream(const uint8_t* input, int32_t& inputCount, int32_t room);
    int32_t feedRange(const uint8_t* input, int64_t frames);
    int32_t endRange(int32_t room);
    int32_t applyBackwards(int32_t& inputCount, int32_t room);

    const EffectDescription& m_effect;
    PcmFormat m_format;
    int32_t& m_abort;
    std::vector<double> m_values;
    std::string m_graphText;
    int64_t m_startByte = 0;
    int64_t m_endByte = 0;
    // Bytes of the range taken from the editor's input blocks so far.
    int64_t m_consumed = 0;
    GraphStream m_stream;
    int64_t m_lead = 0;      // frames of silence still to hand over before the range
    int64_t m_padding = 0;   // frames of silence handed over after it
    // Upper limit for m_padding: the probe's delay, in absolute value, plus kMostPadding seconds
    // of frames.
    int64_t m_mostPadding = 0;
    bool m_ended = false;    // everything of the range has come out
    // Output already made but not yet handed to the editor; m_pendingAt is the first byte still to
    // hand out.
    std::vector<uint8_t> m_pending;
    size_t m_pendingAt = 0;
    SourceFile m_source;
    int64_t m_backwardsDone = 0; // bytes of the range run backwards so far
    SourceFile m_mix;
    // Bytes of the mix file's data already fed, so that each piece continues where the last one
    // stopped.
    int64_t m_mixRead = 0;
    std::vector<uint8_t> m_mixBuffer;
};

int32_t Run::openMix(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcEffects) << "the file to mix in" << path << "is not there";
        return EffectCode::FileNotFound;
    }
    if (m_mix.open(path) != WaveReadCode::Ok) {
        qCWarning(lcEffects) << "the file to mix in" << path << "is no WAV file that can be read";
        return EffectCode::ReadFailed;
    }
    const WaveFormatEx& format = m_mix.format();
    // Channels, rate and bits must match exactly, because the mix frames are fed beside the range
    // frames byte for byte.
    if (format.channels != m_format.channels || format.samplesPerSec != m_format.sampleRate ||
        format.bitsPerSample != m_format.bits) {
        qCWarning(lcEffects) << "the file to mix in" << path << "is of another format";
        return EffectCode::FormatsDiffer;
    }
    return EffectCode::Ok;
}

int32_t Run::measure(const QString& source, GraphContext& context)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return EffectCode::FileNotFound;
    // The source must reach at least endByte, because the measurements and backwards reads take
    // bytes up to there.
    if (m_source.open(source) != WaveReadCode::Ok || m_source.dataBytes() < m_endByte)
        return EffectCode::ReadFailed;
    const SelectionRange range{m_source, m_format, m_startByte, m_endByte, m_abort};
    // The peak is measured before the noise, and the first nonzero code is returned; both watch
    // m_abort through the range.
    if (m_effect.needsPeak)
        if (const int32_t code = measurePeak(range, context.peak))
            return code;
    if (m_effect.needsNoise)
        if (const int32_t code = measureNoise(range, context.noise))
            return code;
    return EffectCode::Ok;
}

int32_t Run::setLength(const GraphContext& context)
{
    const int64_t frames = context.rangeFrames;
    const double ratio = m_effect.length == Length::Scaled ? m_effect.ratio(m_values, context) : 1.0;
    int64_t skip = 0;
    if (m_effect.delayProbe) {
        // Example: at 44100 Hz the lead is ceil(4410.0), which gives 4410 frames of silence.
        m_lead = int64_t(std::ceil(kLead * m_format.sampleRate));
        int64_t delay = 0;
        if (!measureDelay(m_effect.delayProbe(m_values, context), m_format, ratio, m_lead, delay))
            return EffectCode::ApplyFailed;
        // The silence ahead comes out scaled by the ratio, so that part and the measured delay are
        // both skipped: with ratio 0.5 and a delay of 300, that is 2205 + 300 = 2505 frames.
        skip = std::llround(double(m_lead) * ratio) + delay;
        // A negative skip means output that starts before the silence ahead, which cannot be
        // dropped.
        if (skip < 0) {
            qCWarning(lcEffects) << m_effect.name << "gives its output" << -skip << "frames before the silence ahead";
            return EffectCode::ApplyFailed;
        }
        m_mostPadding = std::abs(delay);
    }
    // Example: with a delay of 300 at 44100 Hz, padding may reach 300 + 441000 frames before
    // endRange gives up.
    m_mostPadding += int64_t(kMostPadding * m_format.sampleRate);
    // Example: 44100 frames at a ratio of 1.5 keep 66150 frames.
    int64_t keep = std::llround(double(frames) * ratio);
    if (m_effect.length == Length::RingsOn)
        keep = m_effect.ringOn ? frames + m_effect.ringOn(m_values, context) : -1;
    m_stream.shape(skip, keep);
    return EffectCode::Ok;
}

int32_t Run::prepare(const std::vector<double>& values, const QString& source, const QString& mixFile,
                     int64_t startByte, int64_t endByte)
{
    m_values = values;
    m_startByte = startByte;
    m_endByte = endByte;
    // rangeFrames is exact, because setEffectParams only accepts frame-aligned bounds.
    GraphContext context{m_format.sampleRate, m_format.channels, layoutName(m_format.channels),
                         (endByte - startByte) / m_format.frameBytes()};

    // The source file is opened only when a measurement or a backwards read will use it.
    if (m_effect.needsPeak || m_effect.needsNoise || m_effect.mode == EngineMode::Backwards)
        if (const int32_t code = measure(source, context))
            return code;
    if (m_effect.mixesFile)
        if (const int32_t code = openMix(mixFile))
            return code;

    // The graph is built only after measure, so that context.peak and context.noise are filled in.
    m_graphText = m_effect.graph(m_values, context);
    // A Backwards run needs no stream and no delay or length shaping, since each block gets its
    // own graph in applyBackwards.
    if (m_effect.mode == EngineMode::Backwards)
        return EffectCode::Ok;
    if (const int32_t code = setLength(context))
        return code;
    // When mixing, the stream opens two inputs, matching the [in] and [mix] of the graph.
    if (!m_stream.open(m_graphText, m_effect.mixesFile ? 2 : 1))
        return EffectCode::ApplyFailed;
    return EffectCode::Ok;
}

int32_t Run::drain(uint8_t* output, int32_t written, int32_t room)
{
    const size_t waiting = m_pending.size() - m_pendingAt;
    // room - written is the space still free in output.
    const size_t count = std::min(waiting, size_t(room - written));
    if (count > 0) {
        std::memcpy(output + written, m_pending.data() + m_pendingAt, count);
        m_pendingAt += count;
    }
    // Once everything has been handed out, the buffer is reset; an empty m_pending is what lets
    // apply take new input.
    if (m_pendingAt == m_pending.size()) {
        m_pending.clear();
        m_pendingAt = 0;
    }
    return written + int32_t(count);
}

int32_t Run::feedRange(const uint8_t* input, int64_t frames)
{
    const int64_t frameBytes = m_format.frameBytes();
    // The silence ahead is fed only once, before the first frames of the range; a null input
    // stands for silence.
    if (m_lead > 0) {
        if (!m_stream.feed(nullptr, m_lead, m_pending))
            return EffectCode::ApplyFailed;
        m_lead = 0;
    }
    if (!m_effect.mixesFile)
        return m_stream.feed(input, frames, m_pending) ? EffectCode::Ok : EffectCode::ApplyFailed;
    // The file mixed in goes in beside the range piece by piece; past its end it is silence.
    m_mixBuffer.resize(size_t(m_stream.pieceFrames() * frameBytes));
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min(m_stream.pieceFrames(), frames - done);
        // Example: with 1000 frames left in the mix file and pieces of 4096, 1000 frames come from
        // the file and 3096 stay silent; after the file's end, none come from it.
        const int64_t fromFile = std::clamp<int64_t>((m_mix.dataBytes() - m_mixRead) / frameBytes, 0, count);
        // The buffer is refilled with silence for every piece so that bytes from the previous
        // piece never appear after the file's end; 8-bit PCM is unsigned, so its silence byte
        // differs from the other sizes.
        std::fill(m_mixBuffer.begin(), m_mixBuffer.end(), silenceByte(m_format.bits));
        if (fromFile > 0 && !m_mix.read(m_mixRead, fromFile * frameBytes, m_mixBuffer.data()))
            return EffectCode::ReadFailed;
        m_mixRead += fromFile * frameBytes;
        if (!m_stream.feedPiece(input + done * frameBytes, m_mixBuffer.data(), count, m_pending))
            return EffectCode::ApplyFailed;
        done += count;
    }
    return EffectCode::Ok;
}

int32_t Run::endRange(int32_t room)
{
    if (m_effect.length == Length::RingsOn) {
        // The tail rings on until the graph has given out everything, one block at a time.
        if (!m_stream.finish() || !m_stream.drain(m_pending, size_t(room)))
            return EffectCode::ApplyFailed;
        m_ended = m_stream.ended() || m_stream.full();
        return EffectCode::Ok;
    }
    // Silence after the range brings out what the graph still holds of it; nothing of the silence
    // is kept.
    while (!m_stream.full()) {
        // A graph that never reaches its kept length fails here instead of taking padding for
        // ever.
        if (m_padding > m_mostPadding) {
            qCWarning(lcEffects) << m_effect.name << "gave out" << m_stream.keptFrames() << "frames for a range of"
                                 << (m_endByte - m_startByte) / m_format.frameBytes();
            return EffectCode::ApplyFailed;
        }
        // One piece of silence per pass, with its output added to m_pending, which may hold more
        // than fits in output and is handed out over later calls.
        if (!m_stream.feed(nullptr, m_stream.pieceFrames(), m_pending))
            return EffectCode::ApplyFailed;
        m_padding += m_stream.pieceFrames();
    }
    m_ended = true;
    return EffectCode::Ok;
}

int32_t Run::applyStream(const uint8_t* input, int32_t& inputCount, int32_t room)
{
    const int64_t frameBytes = m_format.frameBytes();
    const int64_t left = (m_endByte - m_startByte) - m_consumed;
    // Only whole frames within the range are taken; a partial frame or bytes past endByte are left
    // with the editor.
    const int64_t frames = std::min<int64_t>(inputCount, left) / frameBytes;
    inputCount = 0;
    if (frames > 0) {
        if (const int32_t code = feedRange(input, frames))
            return code;
        inputCount = int32_t(frames * frameBytes);
        m_consumed += frames * frameBytes;
    }
    // The tail is brought out only after earlier output has gone, so when the last input arrives
    // with output still waiting, endRange runs on a later call.
    if (m_consumed == m_endByte - m_startByte && !m_ended && m_pending.empty())
        return endRange(room);
    return EffectCode::Ok;
}

int32_t Run::applyBackwards(int32_t& inputCount, int32_t room)
{
    // The blocks handed over are taken; the audio comes from the source file.
    const int64_t frameBytes = m_format.frameBytes();
    const int64_t left = (m_endByte - m_startByte) - m_consumed;
    // Input is taken in whole frames up to the range's length and then dropped, so that the
    // editor's reads advance.
    inputCount = int32_t(std::min<int64_t>(inputCount, left) / frameBytes * frameBytes);
    m_consumed += inputCount;

    const int64_t remaining = (m_endByte - m_startByte) - m_backwardsDone;
    if (remaining == 0)
        return EffectCode::Ok;
    // Example: with room 8192, 4-byte frames and 6000 bytes remaining, count = min(2048, 1500) × 4
    // = 6000.
    const int64_t count = std::min<int64_t>(room / frameBytes, remaining / frameBytes) * frameBytes;
    std::vector<uint8_t> block(static_cast<size_t>(count));
    // The first block ends at m_endByte, and each later one ends where the previous one began.
    if (!m_source.read(m_endByte - m_backwardsDone - count, count, block.data()))
        return EffectCode::ReadFailed;
    FilterGraph graph;
    bool ended = false;
    // A fresh graph per block: the whole block is pushed, the input is finished, and all output is
    // pulled into m_pending.
    if (!graph.open(m_graphText, m_format) || !graph.push(0, block.data(), count / frameBytes) || !graph.finish(0) ||
        !graph.pull(m_pending, ended))
        return EffectCode::ApplyFailed;
    m_backwardsDone += count;
    return EffectCode::Ok;
}

int32_t Run::apply(const uint8_t* input, uint8_t* output, int32_t& outputCount, int32_t& inputCount)
{
    const int32_t room = outputCount;
    // Output left over from the last call goes out before anything new is made.
    int32_t written = drain(output, 0, room);
    int32_t offered = inputCount;
    inputCount = 0;
    // New input only once what the last one made has gone out.
    if (m_pending.empty()) {
        inputCount = offered;
        // Only the Backwards branch is limited to what is still free in output; the stream branch
        // passes the full room on to endRange.
        const int32_t code = m_effect.mode == EngineMode::Backwards ? applyBackwards(inputCount, room - written)
                                                                     : applyStream(input, inputCount, room);
        if (code != EffectCode::Ok)
            return code;
        written = drain(output, written, room);
    }
    outputCount = written;
    return EffectCode::Ok;
}

bool validFormat(const WaveFormatEx& format)
{
    // PCM only, with 1 to 8 channels, 8/16/24/32 bits, and blockAlign equal to a frame's bytes:
    // stereo 16-bit needs 2 × 16 / 8 = 4.
    return format.formatTag == WAVE_FORMAT_PCM && format.channels >= 1 && format.channels <= 8 &&
           format.samplesPerSec > 0 &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16 || format.bitsPerSample == 24 ||
            format.bitsPerSample == 32) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

Run* runOf(ParameterBlock& block)
{
    // Null when no run has been prepared, or after freeEffectBuffers.
    return static_cast<Run*>(block.run);
}

} // namespace

int32_t queryEffectInterface(const EffectDescription& effect, ParameterBlock&, int32_t& value)
{
    // Reports 1 exactly when prepare will open the source file: for a peak or noise measurement,
    // or for a backwards run.
    value = effect.needsPeak || effect.needsNoise || effect.mode == EngineMode::Backwards ? 1 : 0;
    return EffectCode::Ok;
}

int32_t setEffectParams(const EffectDescription& effect, ParameterBlock& block, const void* waveFormat18,
                        const char* sourcePath, int64_t totalBytes, int64_t startByte, int64_t endByte,
                        int32_t blockSize)
{
    // The earlier run is deleted and the abort flag cleared before any check, so a refused call
    // leaves no run behind.
    freeEffectBuffers(block);
    abortRequest(block).store(0);
    if (!waveFormat18)
        return EffectCode::InvalidParameter;
    const WaveFormatEx format = parseWaveFormat(waveFormat18, kWaveFormatSize);
    // The range must be non-empty, inside totalBytes and frame-aligned at both ends, and a block
    // must hold at least one frame.
    if (!validFormat(format) || blockSize <= 0 || startByte < 0 || endByte <= startByte || endByte > totalBytes ||
        startByte % format.blockAlign != 0 || endByte % format.blockAlign != 0 || blockSize < format.blockAlign) {
        qCWarning(lcEffects) << effect.name << "cannot work on format" << format.formatTag << format.channels
                             << format.bitsPerSample << "over" << startByte << endByte;
        return EffectCode::InvalidParameter;
    }
    const PcmFormat pcm{format.samplesPerSec, format.channels, format.bitsPerSample};
    try {
        // The Run keeps a reference to block.abort, which the measurements in prepare watch.
        auto run = std::make_unique<Run>(effect, pcm, block.abort);
        // Terminating the last byte keeps fromUtf8 inside the file text even when the block holds
        // an unterminated one.
        block.file[kFileTextSize - 1] = '\0';
        // The source path is decoded from the local file-name encoding; a null path becomes empty,
        // which measure refuses with FileNotFound.
        const int32_t code = run->prepare(settingsOf(block, effect), QFile::decodeName(sourcePath ? sourcePath : ""),
                                          QString::fromUtf8(block.file), startByte, endByte);
        if (code != EffectCode::Ok)
            return code;
        // The block takes the run only on success; on a failure code or bad_alloc, the unique_ptr
        // deletes it.
        block.run = run.release();
    } catch (const std::bad_alloc&) {
        return EffectCode::NoMemory;
    }
    return EffectCode::Ok;
}

int32_t applyEffect(ParameterBlock& block, const void* input, void* output, int32_t& outputCount,
                    int32_t& inputCount)
{
    // Once abort is set, every call returns Cancelled until setEffectParams clears the flag.
    if (abortRequest(block).load() != 0)
        return EffectCode::Cancelled;
    Run* run = runOf(block);
    // input may be null only when inputCount is 0.
    if (!run || !output || outputCount < 0 || inputCount < 0 || (inputCount > 0 && !input))
        return EffectCode::InvalidParameter;
    try {
        return run->apply(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), outputCount, inputCount);
    } catch (const std::bad_alloc&) {
        return EffectCode::NoMemory;
    }
}

int32_t abortEffectProcessing(ParameterBlock& block)
{
    // Only sets the flag, which applyEffect reads on its next call and the measurements watch
    // while they run.
    abortRequest(block).store(1);
    return EffectCode::Ok;
}

int32_t freeEffectBuffers(ParameterBlock& block)
{
    // Deleting null does nothing, so this may be called when no run exists; clearing run then
    // prevents a second delete.
    delete runOf(block);
    block.run = nullptr;
    return EffectCode::Ok;
}

} // namespace effects
