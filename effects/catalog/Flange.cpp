// Flange: the audio mixed with a copy whose very short delay sweeps up and down.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// Hands the four settings straight to FFmpeg's flanger filter; no sample rate is needed, since the
// delay and depth go in milliseconds and the speed in Hz.
std::string graph(const std::vector<double>& values, const GraphContext&)
{
    // values follow the parameter list: delay, depth, regeneration, speed; the regeneration goes
    // as the percent chosen. With the defaults the text is
    // "flanger=delay=0:depth=2:regen=0:speed=0.5", so the copy sweeps from no delay up to the 2 ms
    // depth.
    return "flanger=delay=" + number(values[0]) + ":depth=" + number(values[1]) + ":regen=" + number(values[2]) +
           ":speed=" + number(values[3]);
}

} // namespace

const EffectDescription& effectDescription()
{
    // Built once, on the first call; the delay runs from 0 to 30 ms and the speed from 0.1 to 10
    // Hz.
    static const EffectDescription effect{
        .name = "Flange",
        .description = "Mixes the audio with a copy whose short delay sweeps up and down.",
        .engine = "VXFlangeFx.so",
        .parameters = {{"DelayEdit", "&Delay:", ParameterKind::Number, 0, 30, 0, 1, "ms"},
                       {"DepthEdit", "Dep&th:", ParameterKind::Number, 0, 10, 2, 1, "ms"},
                       {"RegenerationEdit", "&Regeneration:", ParameterKind::Number, -95, 95, 0, 0, "%"},
                       {"SpeedEdit", "&Speed:", ParameterKind::Number, 0.1, 10, 0.5, 1, "Hz"}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
