#pragma once
// One FFmpeg filter graph over interleaved PCM: buffer sources named "in" (and "mix" for a second
// input), the effect's filters, and a sink that gives the samples back in the input's own sample
// format, rate and channels, converted where the filters work in another (as the ffmpeg tool does
// when it writes a WAV of that format). Samples go in and out as the bytes of a WAV's data.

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

// FFmpeg's name of the usual layout of that many channels.
std::string layoutName(int channels);

class FilterGraph {
public:
    // The ffmpeg tool reads a WAV in pieces of this many bytes (whole frames of them); handing the
    // graph the same pieces makes its output the tool's.
    static constexpr int kPieceBytes = 4096;

    FilterGraph() = default;
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Builds the graph; inputs is 1 (the chain reads [in]) or 2 ([in] and [mix]). False when the
    // description or the format is refused (the reason goes to the log).
    bool open(const std::string& description, const PcmFormat& format, int inputs = 1);

    // Hands frames of the input's PCM to the graph, in pieces of the size the ffmpeg tool reads a
    // WAV in. False on a failure of the graph.
    bool push(int input, const uint8_t* bytes, int64_t frames);
    // No more input.
    bool finish(int input);
    // Appends what the graph has made to output; ended turns true once it has given out
    // everything after the last finish().
    bool pull(std::vector<uint8_t>& output, bool& ended);

private:
    bool pushPiece(int input, const uint8_t* bytes, int frames);

    PcmFormat m_format;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_sources[2] = {nullptr, nullptr};
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_frame = nullptr;
    int64_t m_pts[2] = {0, 0};
};

} // namespace effects
