// Reverse: the audio played backwards, read from the source file from its end.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>&, const GraphContext&)
{
    return "areverse";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Reverse",
        .description = "Turns the audio around, so that it plays backwards.",
        .engine = "VXReverseFx.so",
        .parameters = {},
        .mode = EngineMode::Backwards,
        .graph = graph,
    };
    return effect;
}

} // namespace effects
