// Amplify: one gain over the audio.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// Builds the filter text from the one value, the gain in dB; the context goes unused because the
// gain depends on neither the rate nor the length.
std::string graph(const std::vector<double>& values, const GraphContext&)
{
    // With the default of 6 this gives "volume=6dB", which the volume filter reads as decibels
    // rather than a factor.
    return "volume=" + number(values[0]) + "dB";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Amplify",
        .description = "Makes the audio louder or quieter by the gain chosen.",
        .engine = "VXAmplifyFx.so",
        .parameters = {{"GainEdit", "&Gain:", ParameterKind::Number, -30, 30, 6, 1, "dB"}},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
