#include "effects/engine/EffectEngine.h"

#include "effects/EffectInterface.h"
#include "effects/description/Log.h"
#include "effects/engine/FilterGraph.h"
#include "effects/engine/SourceFile.h"

#include "platform/wave/WaveFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace effects {

namespace {

// The selection's peak is measured in blocks of this size.
constexpr int64_t kScanBlock = 1 << 20;

// The largest magnitude among the samples, and the full scale of their format.
int64_t largestSample(const uint8_t* bytes, int64_t count, int bits)
{
    int64_t largest = 0;
    switch (bits) {
    case 8:
        for (int64_t i = 0; i < count; ++i)
            largest = std::max<int64_t>(largest, std::abs(int(bytes[i]) - 128));
        break;
    case 16:
        for (int64_t i = 0; i + 1 < count; i += 2)
            largest = std::max<int64_t>(largest, std::abs(int(int16_t(bytes[i] | bytes[i + 1] << 8))));
        break;
    case 24:
        for (int64_t i = 0; i + 2 < count; i += 3) {
            const auto value = int32_t(uint32_t(bytes[i]) << 8 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 24);
            largest = std::max<int64_t>(largest, std::abs(int64_t(value >> 8)));
        }
        break;
    case 32:
        for (int64_t i = 0; i + 3 < count; i += 4) {
            const auto value = int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                                       uint32_t(bytes[i + 3]) << 24);
            largest = std::max<int64_t>(largest, std::abs(int64_t(value)));
        }
        break;
    default:
        break;
    }
    return largest;
}

double fullScale(int bits)
{
    return std::ldexp(1.0, bits - 1);
}

class Run {
public:
    // abort: the block's abort request, which the peak measurement watches.
    Run(const EffectDescription& effect, const PcmFormat& format, int32_t& abort)
        : m_effect(effect)
        , m_format(format)
        , m_abort(abort)
    {
    }

    int32_t prepare(const std::vector<double>& values, const QString& source, const QString& mixFile,
                    int64_t startByte, int64_t endByte);
    int32_t apply(const uint8_t* input, uint8_t* output, int32_t& outputCount, int32_t& inputCount);

private:
    int32_t measurePeak(double& peak);
    int32_t openMix(const QString& path);
    // Moves waiting output into output from written on; returns the new count written.
    int32_t drain(uint8_t* output, int32_t written, int32_t room);
    int32_t applyStream(const uint8_t* input, int32_t& inputCount);
    int32_t applyBackwards(int32_t& inputCount, int32_t room);
    int32_t pushMix(int64_t frames);

    const EffectDescription& m_effect;
    PcmFormat m_format;
    int32_t& m_abort;
    std::vector<double> m_values;
    std::string m_graphText;
    int64_t m_startByte = 0;
    int64_t m_endByte = 0;
    int64_t m_consumed = 0;
    FilterGraph m_graph;
    bool m_finished = false;
    std::vector<uint8_t> m_pending;
    size_t m_pendingAt = 0;
    SourceFile m_source;
    int64_t m_backwardsDone = 0; // bytes of the range run backwards so far
    SourceFile m_mix;
    int64_t m_mixRead = 0;
    std::vector<uint8_t> m_mixBuffer;
};

int32_t Run::measurePeak(double& peak)
{
    // A plain pass over the samples: FFmpeg's measuring filters (astats, volumedetect) work out far
    // more per sample, and took longer than the effect itself on an hour of audio.
    std::vector<uint8_t> block;
    const int64_t frameBytes = m_format.frameBytes();
    int64_t largest = 0;
    for (int64_t at = m_startByte; at < m_endByte;) {
        if (std::atomic_ref<int32_t>(m_abort).load() != 0)
            return EffectCode::Cancelled;
        const int64_t count = std::min(kScanBlock / frameBytes * frameBytes, m_endByte - at);
        block.resize(size_t(count));
        if (!m_source.read(at, count, block.data()))
            return EffectCode::ReadFailed;
        largest = std::max(largest, largestSample(block.data(), count, m_format.bits));
        at += count;
    }
    peak = double(largest) / fullScale(m_format.bits);
    return EffectCode::Ok;
}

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
    if (format.channels != m_format.channels || format.samplesPerSec != m_format.sampleRate ||
        format.bitsPerSample != m_format.bits) {
        qCWarning(lcEffects) << "the file to mix in" << path << "is of another format";
        return EffectCode::FormatsDiffer;
    }
    return EffectCode::Ok;
}

int32_t Run::prepare(const std::vector<double>& values, const QString& source, const QString& mixFile,
                     int64_t startByte, int64_t endByte)
{
    m_values = values;
    m_startByte = startByte;
    m_endByte = endByte;
    GraphContext context{m_format.sampleRate, m_format.channels, layoutName(m_format.channels),
                         (endByte - startByte) / m_format.frameBytes(), 0};

    const bool readsSource = m_effect.needsPeak || m_effect.mode == EngineMode::Backwards;
    if (readsSource) {
        if (source.isEmpty() || !QFileInfo(source).isFile())
            return EffectCode::FileNotFound;
        if (m_source.open(source) != WaveReadCode::Ok || m_source.dataBytes() < endByte)
            return EffectCode::ReadFailed;
    }
    if (m_effect.needsPeak)
        if (const int32_t code = measurePeak(context.peak))
            return code;
    if (m_effect.mixesFile)
        if (const int32_t code = openMix(mixFile))
            return code;

    m_graphText = m_effect.graph(m_values, context);
    if (m_effect.mode == EngineMode::Stream && !m_graph.open(m_graphText, m_format, m_effect.mixesFile ? 2 : 1))
        return EffectCode::ApplyFailed;
    return EffectCode::Ok;
}

int32_t Run::drain(uint8_t* output, int32_t written, int32_t room)
{
    const size_t waiting = m_pending.size() - m_pendingAt;
    const size_t count = std::min(waiting, size_t(room - written));
    if (count > 0) {
        std::memcpy(output + written, m_pending.data() + m_pendingAt, count);
        m_pendingAt += count;
    }
    if (m_pendingAt == m_pending.size()) {
        m_pending.clear();
        m_pendingAt = 0;
    }
    return written + int32_t(count);
}

int32_t Run::pushMix(int64_t frames)
{
    // Past its end the file mixed in is silence, so both inputs run to the end of the range.
    const int64_t frameBytes = m_format.frameBytes();
    const int64_t left = (m_mix.dataBytes() - m_mixRead) / frameBytes;
    const int64_t count = std::clamp<int64_t>(left, 0, frames);
    m_mixBuffer.assign(size_t(frames * frameBytes), m_format.bits == 8 ? 0x80 : 0);
    if (count > 0 && !m_mix.read(m_mixRead, count * frameBytes, m_mixBuffer.data()))
        return EffectCode::ReadFailed;
    m_mixRead += count * frameBytes;
    return m_graph.push(1, m_mixBuffer.data(), frames) ? EffectCode::Ok : EffectCode::ApplyFailed;
}

int32_t Run::applyStream(const uint8_t* input, int32_t& inputCount)
{
    const int64_t frameBytes = m_format.frameBytes();
    const int64_t left = (m_endByte - m_startByte) - m_consumed;
    const int64_t frames = std::min<int64_t>(inputCount, left) / frameBytes;
    inputCount = 0;
    if (frames > 0) {
        if (!m_effect.mixesFile) {
            if (!m_graph.push(0, input, frames))
                return EffectCode::ApplyFailed;
        } else {
            // Both inputs piece by piece, side by side, as the ffmpeg tool reads two files.
            const int64_t piece = std::max<int64_t>(1, FilterGraph::kPieceBytes / frameBytes);
            for (int64_t done = 0; done < frames; done += piece) {
                const int64_t count = std::min(piece, frames - done);
                if (!m_graph.push(0, input + done * frameBytes, count))
                    return EffectCode::ApplyFailed;
                if (const int32_t code = pushMix(count))
                    return code;
            }
        }
        inputCount = int32_t(frames * frameBytes);
        m_consumed += frames * frameBytes;
    }
    if (m_consumed == m_endByte - m_startByte && !m_finished) {
        m_finished = true;
        if (!m_graph.finish(0) || (m_effect.mixesFile && !m_graph.finish(1)))
            return EffectCode::ApplyFailed;
    }
    bool ended = false;
    if (!m_graph.pull(m_pending, ended))
        return EffectCode::ApplyFailed;
    return EffectCode::Ok;
}

int32_t Run::applyBackwards(int32_t& inputCount, int32_t room)
{
    // The blocks handed over are taken; the audio comes from the source file.
    const int64_t frameBytes = m_format.frameBytes();
    const int64_t left = (m_endByte - m_startByte) - m_consumed;
    inputCount = int32_t(std::min<int64_t>(inputCount, left) / frameBytes * frameBytes);
    m_consumed += inputCount;

    const int64_t remaining = (m_endByte - m_startByte) - m_backwardsDone;
    if (remaining == 0)
        return EffectCode::Ok;
    const int64_t count = std::min<int64_t>(room / frameBytes, remaining / frameBytes) * frameBytes;
    std::vector<uint8_t> block(static_cast<size_t>(count));
    if (!m_source.read(m_endByte - m_backwardsDone - count, count, block.data()))
        return EffectCode::ReadFailed;
    FilterGraph graph;
    bool ended = false;
    if (!graph.open(m_graphText, m_format) || !graph.push(0, block.data(), count / frameBytes) || !graph.finish(0) ||
        !graph.pull(m_pending, ended))
        return EffectCode::ApplyFailed;
    m_backwardsDone += count;
    return EffectCode::Ok;
}

int32_t Run::apply(const uint8_t* input, uint8_t* output, int32_t& outputCount, int32_t& inputCount)
{
    const int32_t room = outputCount;
    int32_t written = drain(output, 0, room);
    int32_t offered = inputCount;
    inputCount = 0;
    // New input only once what the last one made has gone out.
    if (m_pending.empty()) {
        inputCount = offered;
        const int32_t code = m_effect.mode == EngineMode::Backwards ? applyBackwards(inputCount, room - written)
                                                                     : applyStream(input, inputCount);
        if (code != EffectCode::Ok)
            return code;
        written = drain(output, written, room);
    }
    outputCount = written;
    return EffectCode::Ok;
}

bool validFormat(const WaveFormatEx& format)
{
    return format.formatTag == WAVE_FORMAT_PCM && format.channels >= 1 && format.channels <= 8 &&
           format.samplesPerSec > 0 &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16 || format.bitsPerSample == 24 ||
            format.bitsPerSample == 32) &&
           format.blockAlign == format.channels * format.bitsPerSample / 8;
}

Run* runOf(ParameterBlock& block)
{
    return static_cast<Run*>(block.run);
}

} // namespace

int32_t queryEffectInterface(const EffectDescription& effect, ParameterBlock&, int32_t& value)
{
    value = effect.needsPeak || effect.mode == EngineMode::Backwards ? 1 : 0;
    return EffectCode::Ok;
}

int32_t setEffectParams(const EffectDescription& effect, ParameterBlock& block, const void* waveFormat18,
                        const char* sourcePath, int64_t totalBytes, int64_t startByte, int64_t endByte,
                        int32_t blockSize)
{
    freeEffectBuffers(block);
    abortRequest(block).store(0);
    if (!waveFormat18)
        return EffectCode::InvalidParameter;
    const WaveFormatEx format = parseWaveFormat(waveFormat18, kWaveFormatSize);
    if (!validFormat(format) || blockSize <= 0 || startByte < 0 || endByte <= startByte || endByte > totalBytes ||
        startByte % format.blockAlign != 0 || endByte % format.blockAlign != 0 || blockSize < format.blockAlign) {
        qCWarning(lcEffects) << effect.name << "cannot work on format" << format.formatTag << format.channels
                             << format.bitsPerSample << "over" << startByte << endByte;
        return EffectCode::InvalidParameter;
    }
    const PcmFormat pcm{format.samplesPerSec, format.channels, format.bitsPerSample};
    try {
        auto run = std::make_unique<Run>(effect, pcm, block.abort);
        block.file[kFileTextSize - 1] = '\0';
        const int32_t code = run->prepare(settingsOf(block, effect), QFile::decodeName(sourcePath ? sourcePath : ""),
                                          QString::fromUtf8(block.file), startByte, endByte);
        if (code != EffectCode::Ok)
            return code;
        block.run = run.release();
    } catch (const std::bad_alloc&) {
        return EffectCode::NoMemory;
    }
    return EffectCode::Ok;
}

int32_t applyEffect(ParameterBlock& block, const void* input, void* output, int32_t& outputCount,
                    int32_t& inputCount)
{
    if (abortRequest(block).load() != 0)
        return EffectCode::Cancelled;
    Run* run = runOf(block);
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
    abortRequest(block).store(1);
    return EffectCode::Ok;
}

int32_t freeEffectBuffers(ParameterBlock& block)
{
    delete runOf(block);
    block.run = nullptr;
    return EffectCode::Ok;
}

} // namespace effects
