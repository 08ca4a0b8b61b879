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
        "Normalize",
        "Raises or lowers the audio so that its loudest sample reaches the level chosen.",
        "VXNormalizeFx.so",
        {{"LevelEdit", "Normalize &to:", ParameterKind::Number, -30, 0, -1, 1, "dB"}},
        EngineMode::Stream, true, false, graph};
    return effect;
}

} // namespace effects
