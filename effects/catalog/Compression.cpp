// Compression And Limiting: the loud parts pressed down above the threshold, then every peak held
// under the limit.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// The limiter looks 5 ms ahead, and so gives its output that much later: it takes the delay off
// itself (latency=1).
std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return "acompressor=threshold=" + number(values[0]) + "dB:ratio=" + number(values[1]) +
           ":attack=" + number(values[2]) + ":release=" + number(values[3]) + ":makeup=" + number(values[4]) +
           "dB,alimiter=limit=" + number(values[5]) + "dB:level=0:latency=1";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Compression And Limiting",
        .description = "Evens out the loudness of the audio and keeps its peaks under a limit.",
        .engine = "VXCompressionFx.so",
        .parameters = {{"ThresholdEdit", "&Threshold:", ParameterKind::Number, -60, 0, -18, 1, "dB"},
                       {"RatioEdit", "&Ratio:", ParameterKind::Number, 1, 20, 4, 1, ": 1"},
                       {"AttackEdit", "&Attack:", ParameterKind::Number, 0.01, 2000, 20, 2, "ms"},
                       {"ReleaseEdit", "R&elease:", ParameterKind::Number, 0.01, 9000, 250, 2, "ms"},
                       {"MakeupEdit", "&Make-up gain:", ParameterKind::Number, 0, 36, 0, 1, "dB"},
                       {"LimitEdit", "&Limit:", ParameterKind::Number, -24, 0, -1, 1, "dB"}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
