// Bass Boost: the low frequencies raised by a shelving filter.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    // values[0] is the boost in dB and values[1] the corner frequency in Hz, in the order of the
    // parameter list; the defaults give "bass=g=6:f=100".
    return "bass=g=" + number(values[0]) + ":f=" + number(values[1]);
}

} // namespace

const EffectDescription& effectDescription()
{
    // Built once, on the first call, and returned by reference after; the boost runs from 0 to 20
    // dB and the frequency from 20 to 500 Hz.
    static const EffectDescription effect{
        .name = "Bass Boost",
        .description = "Raises the low frequencies of the audio.",
        .engine = "VXBassBoostFx.so",
        .parameters = {{"GainEdit", "&Boost:", ParameterKind::Number, 0, 20, 6, 1, "dB"},
                       {"FrequencyEdit", "&Frequency:", ParameterKind::Number, 20, 500, 100, 0, "Hz"}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
