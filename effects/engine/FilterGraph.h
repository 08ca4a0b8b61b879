#pragma once
// One FFmpeg filter graph over interleaved PCM: buffer sources named "in" (and "mix" for a second
// input), the effect's filters, and a sink that gives the samples back in the input's own sample
// format, rate and channels, converted where the filters work in another (as the ffmpeg tool does
// when it writes a WAV of that format). Samples go in and out as the bytes of a WAV's data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace effects {

// The PCM of a WAV file: 8-bit unsigned, 16, 24 or 32-bit signed, interleaved, little-endian.
struct PcmFormat {
    uint32_t sampleRate = 0;
    int channels = 0;
    int bits = 0;
    int frameBytes() const { return channels * bits / 8; }
};

// One sample of the format at bytes, as a share of full scale (-1 to 1).
double sampleValue(const uint8_t* bytes, int bits);
// Writes value (a share of full scale, clipped) as one sample of the format at bytes.
void setSample(uint8_t* bytes, int bits, double value);
// The byte of silence of the format (8-bit samples are unsigned).
inline uint8_t silenceByte(int bits)
{
    return bits == 8 ? 0x80 : 0;
}

// FFmpeg's name of the usual layout of that many channels.
std::string layoutName(int channels);

class FilterGraph {
public:
    // The engine hands the graph pieces of this many bytes (whole frames of them), as the ffmpeg
    // tool reads a WAV.
    static constexpr int kPieceBytes = 4096;

    FilterGraph() = default;
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Builds the graph; inputs is 1 (the chain reads [in]) or 2 ([in] and [mix]). False when the
    // description or the format is refused (the reason goes to the log).
    bool open(const std::string& description, const PcmFormat& format, int inputs = 1);

    // Hands frames of the input's PCM to the graph as one frame of FFmpeg's (the engine hands over
    // pieces of kPieceBytes, reading back what they made after each). False on a failure of the
    // graph.
    bool push(int input, const uint8_t* bytes, int64_t frames);
    // No more input.
    bool finish(int input);
    // Appends what the graph has made to output, until it has nothing more for now or output holds
    // limit bytes or more; ended turns true once it has given out everything after finish().
    bool pull(std::vector<uint8_t>& output, bool& ended, size_t limit = SIZE_MAX);

private:
    PcmFormat m_format;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_sources[2] = {nullptr, nullptr};
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_frame = nullptr;
    int64_t m_pts[2] = {0, 0};
};

} // namespace effects
