// The record cleaner, which Tools > Record Cleaner runs: clicks and crackle taken out, and the
// steady noise underneath lowered by the amount chosen.
#include "effects/description/EffectDescription.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// The denoiser takes its noise floor as a setting and lowers by the amount asked only what lies
// under it: its floor is set this far above the steady noise the engine measured, within the range
// it takes.
constexpr double kFloorAbove = 6;
constexpr double kLowestFloor = -80;
constexpr double kHighestFloor = -20;

// The noise reduction as the denoiser takes it: hundredths of a dB, from 0.01 up; 0 is none.
double reduction(const std::vector<double>& values)
{
    return std::min(std::round(values[1] * 100) / 100, 97.0);
}

std::string denoiser(const std::vector<double>& values, const GraphContext& context)
{
    if (reduction(values) <= 0)
        return "anull";
    const double noise = context.noise > 0 ? 20 * std::log10(context.noise) + kFloorAbove : kLowestFloor;
    const double floor = std::clamp(std::round(noise * 10) / 10, kLowestFloor, kHighestFloor);
    return "afftdn=nr=" + number(reduction(values)) + ":nf=" + number(floor);
}

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    if (values[0] == 0)
        return denoiser(values, context);
    return reduction(values) > 0 ? "adeclick," + denoiser(values, context) : "adeclick";
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Glimdra Record Cleaner",
        .description = "Takes clicks and crackle out of the audio and lowers the steady noise underneath by the "
                       "amount chosen.",
        .engine = "VXRecordCleanerFx.so",
        .parameters = {{"ClicksList", "Remove &clicks:", ParameterKind::Choice, 0, 0, 1, 0, "", {"No", "Yes"}},
                       {"NoiseEdit", "&Noise reduction:", ParameterKind::Number, 0, 40, 12, 0, "dB"}},
        .needsNoise = true,
        .graph = graph,
        // The click removal works in place, and would take the measuring clicks out.
        .delayProbe = denoiser,
    };
    return effect;
}

} // namespace effects
