// Notch Filter: one narrow band taken out (a hum, a whistle).
#include "effects/description/EffectDescription.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    // The notch stays under half the sample rate.
    const double frequency = std::min(values[0], double(context.sampleRate / 2 - 1));
    return "bandreject=f=" + number(frequency) + ":t=q:w=" + number(values[1]);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Notch Filter",
        .description = "Takes one narrow band of frequencies out of the audio, such as the hum of the mains.",
        .engine = "VXNotchFilterFx.so",
        .parameters = {{"FrequencyEdit", "&Frequency:", ParameterKind::Number, 20, 20000, 60, 0, "Hz"},
                       {"QualityEdit", "&Q:", ParameterKind::Number, 0.1, 100, 10, 1, ""}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
