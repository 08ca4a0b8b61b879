// Normalize: the selection's loudest sample brought to the level chosen, by one gain over all of it.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    // Silence stays silence.
    if (context.peak <= 0)
        return "anull";
    return "volume=" + number(std::pow(10.0, values[0] / 20.0) / context.peak);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Normalize",
        .description = "Raises or lowers the audio so that its loudest sample reaches the level chosen.",
        .engine = "VXNormalizeFx.so",
        .parameters = {{"LevelEdit", "Normalize &to:", ParameterKind::Number, -30, 0, -1, 1, "dB"}},
        .needsPeak = true,
        .graph = graph,
    };
    return effect;
}

} // namespace effects
