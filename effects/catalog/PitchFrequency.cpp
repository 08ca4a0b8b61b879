// Pitch / Frequency Changer: the pitch moved by semitones, the tempo kept.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return "rubberband=pitch=" + number(std::pow(2.0, values[0] / 12));
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Pitch / Frequency Changer",
        "Raises or lowers the pitch of the audio without changing its tempo.",
        "VXPitchFrequencyFx.so",
        {{"SemitonesEdit", "&Semitones:", ParameterKind::Number, -12, 12, 2, 1, ""}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
