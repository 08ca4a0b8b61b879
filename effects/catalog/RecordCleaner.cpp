// The record cleaner, which Tools > Record Cleaner runs: clicks and crackle taken out, and the
// steady noise underneath lowered.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    std::string chain;
    if (values[0] != 0)
        chain = "adeclick";
    if (values[1] > 0) {
        if (!chain.empty())
            chain += ',';
        chain += "afftdn=nr=";
        chain += number(values[1]);
    }
    return chain.empty() ? "anull" : chain;
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Glimdra Record Cleaner",
        "Takes clicks and crackle out of the audio and lowers the steady noise underneath.",
        "VXRecordCleanerFx.so",
        {{"ClicksList", "Remove &clicks:", ParameterKind::Choice, 0, 0, 1, 0, "", {"No", "Yes"}},
         {"NoiseEdit", "&Noise reduction:", ParameterKind::Number, 0, 40, 12, 0, "dB"}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
