// Mix: another WAV file of the same format mixed into the selection from its start; the file is
// cut at the selection's end.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// The two inputs side by side as one stream of twice the channels, each channel of the result its
// own channel plus the file's, weighted. The engine hands the file over padded with silence to the
// range's length.
std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    std::string graph = "[in][mix]amerge=inputs=2,pan=" + context.layout;
    for (int channel = 0; channel < context.channels; ++channel)
        graph += "|c" + std::to_string(channel) + "=c" + std::to_string(channel) + "+" + number(values[1] / 100) +
                 "*c" + std::to_string(context.channels + channel);
    return graph;
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Mix",
        .description = "Mixes another wave file of the same format into the audio, from the start of the selection.",
        .engine = "VXMixFx.so",
        .parameters = {{"MixFileEdit", "&File:", ParameterKind::File},
                       {"MixLevelEdit", "&Level of the file:", ParameterKind::Number, 0, 100, 50, 0, "%"}},
        .mixesFile = true,
        .graph = graph,
    };
    return effect;
}

} // namespace effects
