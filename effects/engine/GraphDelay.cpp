/*
 * Measures how far a filter graph moves audio. It feeds the graph silence with sixteen clicks
 * after a lead, reads the output back through a GraphStream, and looks for each click near the
 * place the ratio maps it to. A fixed-seed generator spaces the clicks, so every measurement uses
 * the same pattern for a given rate and ratio. The delay is the middle between the earliest and
 * latest offsets of the clicks found, and at least half of the clicks must be found.
 */
#include "effects/engine/GraphDelay.h"

#include "effects/description/Log.h"
#include "effects/engine/GraphStream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace effects {

namespace {

constexpr int kClicks = 16;
constexpr double kClickLevel = 0.5;
// The clicks lie 150 to 200 ms apart (in the output), and each is looked for within 70 ms of where
// it went in: no filter we run moves the audio further.
constexpr double kSpacing = 0.15;
constexpr double kSpacingSpread = 0.05;
constexpr double kSearch = 0.07;
// A click that comes back weaker than this share of full scale was taken out, not moved.
constexpr double kFound = 0.02;

} // namespace

bool measureDelay(const std::string& description, const PcmFormat& format, double ratio, int64_t lead,
                  int64_t& delay)
{
    GraphStream stream(format);
    if (!stream.open(description))
        return false;
    const double rate = format.sampleRate;
    // When the effect shortens the audio (ratio below 1), the input spacing is stretched by
    // 1/ratio so that the clicks still lie 150 to 200 ms apart in the output: ratio 0.5 gives
    // stretch 2.
    const double stretch = 1 / std::min(1.0, ratio);
    std::vector<int64_t> clicks;
    uint32_t seed = 12345;
    int64_t at = lead;
    for (int i = 0; i < kClicks; ++i) {
        // seed >> 8 keeps 24 bits, so the fraction lies in [0, 1); at 48000 Hz with stretch 1, the
        // clicks lie 7200 to 9600 frames apart.
        seed = seed * 1664525u + 1013904223u;
        at += int64_t(rate * stretch * (kSpacing + kSpacingSpread * double(seed >> 8) / double(1u << 24)));
        clicks.push_back(at);
    }
    const int64_t inputFrames = clicks.back() + int64_t(rate * stretch * kSpacing);
    const auto search = int64_t(rate * kSearch);
    // The output is read until it reaches the last search window; silence keeps being fed after
    // the input runs out.
    const int64_t wanted = std::llround(double(inputFrames) * ratio) + search;

    const int frameBytes = format.frameBytes();
    const int sampleBytes = format.bits / 8;
    std::vector<uint8_t> output;
    std::vector<uint8_t> piece(size_t(stream.pieceFrames() * frameBytes));
    size_t next = 0;
    for (int64_t done = 0; done < inputFrames || int64_t(output.size() / frameBytes) < wanted;) {
        // Gives up once 10 s of silence past the input has gone in without the output reaching
        // wanted.
        if (done > inputFrames + int64_t(10 * rate)) {
            qCWarning(lcEffects) << "effect: the graph" << description.c_str() << "gives back too little to measure";
            return false;
        }
        const int64_t count = stream.pieceFrames();
        for (int64_t frame = 0; frame < count; ++frame) {
            // The clicks ascend, so one index walks them; a click frame carries kClickLevel on
            // every channel.
            const bool click = next < clicks.size() && clicks[next] == done + frame;
            next += click ? 1 : 0;
            for (int channel = 0; channel < format.channels; ++channel)
                setSample(piece.data() + frame * frameBytes + channel * sampleBytes, format.bits,
                          click ? kClickLevel : 0.0);
        }
        if (!stream.feedPiece(piece.data(), nullptr, count, output))
            return false;
        done += count;
    }

    const int64_t made = int64_t(output.size() / frameBytes);
    int64_t earliest = INT64_MAX;
    int64_t latest = INT64_MIN;
    int found = 0;
    for (const int64_t click : clicks) {
        const int64_t expected = std::llround(double(click) * ratio);
        int64_t where = -1;
        double loudest = kFound;
        // Searches [expected - search, expected + search), cut to the output made, on the first
        // channel only; a sample must exceed kFound to count.
        for (int64_t frame = std::max<int64_t>(0, expected - search); frame < std::min(made, expected + search);
             ++frame) {
            const double value = std::fabs(sampleValue(output.data() + frame * frameBytes, format.bits));
            if (value > loudest) {
                loudest = value;
                where = frame;
            }
        }
        if (where < 0)
            continue;
        ++found;
        earliest = std::min(earliest, where - expected);
        latest = std::max(latest, where - expected);
    }
    if (found < kClicks / 2) {
        qCWarning(lcEffects) << "effect: the graph" << description.c_str() << "gave back" << found << "of" << kClicks
                             << "clicks";
        return false;
    }
    // Offsets of -100 and 300 give a delay of 100; integer division truncates toward zero.
    delay = (earliest + latest) / 2;
    return true;
}

} // namespace effects
