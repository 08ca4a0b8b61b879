// Chorus: a delayed copy of the audio whose delay swings slowly around the delay chosen, as if
// several voices sang; the copy rings on after the selection's end.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// FFmpeg's chorus filter swings its copy between no delay and the depth, whatever delay it is
// given: the copy is delayed by the rest before it. The audio keeps 0.63 of its level and the copy
// gets 0.9 of the decay, which leaves room for both.
std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    const double depth = values[3];
    const int64_t before = std::llround((values[0] - depth / 2) * context.sampleRate / 1000);
    return "asplit[dry][wet];[wet]adelay=delays=" + std::to_string(before) + "S:all=1,chorus=0:1:" + number(depth) +
           ":" + number(values[1] / 100) + ":" + number(values[2]) + ":" + number(depth) +
           "[copy];[dry][copy]amix=inputs=2:duration=longest:normalize=0:weights='0.63 0.9'";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Chorus",
        .description = "Adds a copy of the audio whose delay swings slowly around the delay chosen, by the depth, "
                       "so that one voice sounds like several.",
        .engine = "VXChorusFx.so",
        .parameters = {{"DelayEdit", "&Delay:", ParameterKind::Number, 20, 100, 55, 0, "ms"},
                       {"DecayEdit", "De&cay:", ParameterKind::Number, 1, 100, 40, 0, "%"},
                       {"SpeedEdit", "&Speed:", ParameterKind::Number, 0.1, 5, 0.25, 2, "Hz"},
                       {"DepthEdit", "Dep&th:", ParameterKind::Number, 0.1, 10, 2, 1, "ms"}},
        .graph = graph,
        .length = Length::RingsOn,
    };
    return effect;
}

} // namespace effects
