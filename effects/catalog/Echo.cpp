// Echo: the audio repeated after the delay, quieter with each repeat; the echo rings on after the
// selection's end.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return "aecho=0.8:" + number(values[2] / 100) + ":" + number(values[0]) + ":" + number(values[1] / 100);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Echo",
        "Repeats the audio after a delay, each repeat quieter than the one before.",
        "VXEchoFx.so",
        {{"DelayEdit", "&Delay:", ParameterKind::Number, 1, 2000, 300, 0, "ms"},
         {"DecayEdit", "De&cay:", ParameterKind::Number, 1, 100, 40, 0, "%"},
         {"LevelEdit", "Output &level:", ParameterKind::Number, 1, 100, 90, 0, "%"}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
