// Sound Warmer: the lows raised and the highs softened a little, for a fuller, rounder sound.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return "bass=g=" + number(values[0]) + ":f=250,treble=g=" + number(-values[0] / 2) + ":f=6000";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Sound Warmer",
        .description = "Raises the low frequencies and softens the high ones, for a fuller, rounder sound.",
        .engine = "VXSoundWarmerFx.so",
        .parameters = {{"WarmthEdit", "&Warmth:", ParameterKind::Number, 0, 12, 4, 1, "dB"}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
