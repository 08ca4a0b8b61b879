#include "effects/engine/SelectionLevels.h"

#include "effects/EffectInterface.h"

extern "C" {
#include <libavutil/tx.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace effects {

namespace {

// The peak is measured in blocks of this size.
constexpr int64_t kScanBlock = 1 << 20;

// The noise is measured on at most this many frames of the analysis, spread evenly over the
// selection, in bands of this many bins each.
constexpr int64_t kNoiseFrames = 256;
constexpr int kBandBins = 16;
// Each band's level is the one that this share of the frames stay under: the frames where the audio
// leaves only the noise. For a steady noise that level lies under the noise's mean by the factor
// below (measured on white noise), which is taken back.
constexpr double kQuietShare = 0.1;
constexpr double kQuietBias = 0.62;

bool aborted(int32_t& abort)
{
    return std::atomic_ref<int32_t>(abort).load() != 0;
}

// The largest magnitude among the samples in their own units.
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

// The analysis frame: the power of two nearest to 50 ms.
int analysisFrames(uint32_t sampleRate)
{
    const double wanted = sampleRate / 20.0;
    int frames = 64;
    while (frames * 2 <= wanted * std::numbers::sqrt2)
        frames *= 2;
    return frames;
}

class Transform {
public:
    explicit Transform(int size)
    {
        const float scale = 1.0f;
        if (av_tx_init(&m_context, &m_function, AV_TX_FLOAT_RDFT, 0, size, &scale, AV_TX_UNALIGNED) < 0)
            m_context = nullptr;
    }
    ~Transform() { av_tx_uninit(&m_context); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    bool ready() const { return m_context != nullptr; }
    void run(std::vector<float>& in, std::vector<AVComplexFloat>& out)
    {
        m_function(m_context, out.data(), in.data(), sizeof(float));
    }

private:
    AVTXContext* m_context = nullptr;
    av_tx_fn m_function = nullptr;
};

} // namespace

int32_t measurePeak(const SelectionRange& range, double& peak)
{
    // A plain pass over the samples: FFmpeg's measuring filters (astats, volumedetect) work out far
    // more per sample, and took longer than the effect itself on an hour of audio.
    std::vector<uint8_t> block;
    const int64_t frameBytes = range.format.frameBytes();
    int64_t largest = 0;
    for (int64_t at = range.startByte; at < range.endByte;) {
        if (aborted(range.abort))
            return EffectCode::Cancelled;
        const int64_t count = std::min(kScanBlock / frameBytes * frameBytes, range.endByte - at);
        block.resize(size_t(count));
        if (!range.source.read(at, count, block.data()))
            return EffectCode::ReadFailed;
        largest = std::max(largest, largestSample(block.data(), count, range.format.bits));
        at += count;
    }
    peak = double(largest) / std::ldexp(1.0, range.format.bits - 1);
    return EffectCode::Ok;
}

int32_t measureNoise(const SelectionRange& range, double& noise)
{
    noise = 0;
    const PcmFormat& format = range.format;
    const int size = analysisFrames(format.sampleRate);
    const int64_t frameBytes = format.frameBytes();
    const int64_t available = (range.endByte - range.startByte) / frameBytes / size;
    if (available == 0)
        return EffectCode::Ok;
    const int64_t frames = std::min(available, kNoiseFrames);
    const int bands = (size / 2 - 1) / kBandBins;

    Transform transform(size);
    if (!transform.ready())
        return EffectCode::ApplyFailed;
    std::vector<float> window(static_cast<size_t>(size));
    double windowPower = 0;
    for (int i = 0; i < size; ++i) {
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size));
        windowPower += double(window[size_t(i)]) * window[size_t(i)];
    }
    std::vector<uint8_t> bytes(size_t(size * frameBytes));
    std::vector<float> in(static_cast<size_t>(size));
    std::vector<AVComplexFloat> out(size_t(size / 2 + 1));
    // levels[band * frames + frame]: the band's mean power per bin in that frame.
    std::vector<double> levels(size_t(bands * frames));
    for (int64_t frame = 0; frame < frames; ++frame) {
        if (aborted(range.abort))
            return EffectCode::Cancelled;
        const int64_t first = frame * available / frames;
        if (!range.source.read(range.startByte + first * size * frameBytes, size * frameBytes, bytes.data()))
            return EffectCode::ReadFailed;
        for (int channel = 0; channel < format.channels; ++channel) {
            for (int i = 0; i < size; ++i)
                in[size_t(i)] = float(sampleValue(bytes.data() + i * frameBytes + channel * (format.bits / 8),
                                                  format.bits)) *
                                window[size_t(i)];
            transform.run(in, out);
            for (int band = 0; band < bands; ++band) {
                double power = 0;
                for (int bin = 1 + band * kBandBins; bin < 1 + (band + 1) * kBandBins; ++bin)
                    power += double(out[size_t(bin)].re) * out[size_t(bin)].re +
                             double(out[size_t(bin)].im) * out[size_t(bin)].im;
                levels[size_t(band * frames + frame)] += power / kBandBins / format.channels;
            }
        }
    }
    std::vector<double> quiet(static_cast<size_t>(bands));
    const auto index = int64_t(kQuietShare * double(frames - 1));
    for (int band = 0; band < bands; ++band) {
        const auto begin = levels.begin() + band * frames;
        std::nth_element(begin, begin + index, begin + frames);
        quiet[size_t(band)] = *(begin + index) / kQuietBias;
    }
    std::nth_element(quiet.begin(), quiet.begin() + bands / 2, quiet.end());
    noise = std::sqrt(quiet[size_t(bands / 2)] / windowPower);
    return EffectCode::Ok;
}

} // namespace effects
