// Pitch / Frequency Changer: the pitch moved by semitones, the tempo kept.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    // A semitone is a twelfth of an octave, so the pitch factor is 2^(n/12): the default 2 gives
    // about 1.122, and 12 gives 2. The tempo factor stays 1, so the length is kept.
    return stretcherGraph(1, std::pow(2.0, values[0] / 12), context.sampleRate);
}

} // namespace

const EffectDescription& effectDescription()
{
    // The same graph serves as delayProbe, so the probe runs through the very filters the run
    // uses.
    static const EffectDescription effect{
        .name = "Pitch / Frequency Changer",
        .description = "Raises or lowers the pitch of the audio without changing its tempo.",
        .engine = "VXPitchFrequencyFx.so",
        .parameters = {{"SemitonesEdit", "&Semitones:", ParameterKind::Number, -12, 12, 2, 1, ""}},
        .graph = graph,
        .delayProbe = graph,
    };
    return effect;
}

} // namespace effects
