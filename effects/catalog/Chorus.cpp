// Chorus: a delayed copy of the audio whose delay swings slowly, as if several voices sang.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return "chorus=0.7:0.9:" + number(values[0]) + ":" + number(values[1] / 100) + ":" + number(values[2]) + ":" +
           number(values[3]);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Chorus",
        "Adds a copy of the audio whose delay swings slowly, so that one voice sounds like several.",
        "VXChorusFx.so",
        {{"DelayEdit", "&Delay:", ParameterKind::Number, 20, 100, 55, 0, "ms"},
         {"DecayEdit", "De&cay:", ParameterKind::Number, 1, 100, 40, 0, "%"},
         {"SpeedEdit", "&Speed:", ParameterKind::Number, 0.1, 5, 0.25, 2, "Hz"},
         {"DepthEdit", "Dep&th:", ParameterKind::Number, 0.1, 10, 2, 1, "ms"}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
