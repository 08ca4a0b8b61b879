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
    static const EffectDescription effect{"Reverse", "Turns the audio around, so that it plays backwards.",
                                          "VXReverseFx.so", {}, EngineMode::Backwards, false, false, graph};
    return effect;
}

} // namespace effects
