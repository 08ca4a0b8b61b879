// Echo: the audio repeated after the delay again and again, each repeat quieter than the one before
// by the decay, until the repeats die away; the echo rings on after the selection's end.
#include "effects/description/EffectDescription.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// The repeats go on while they are louder than -60 dB, but ring on for at most this long.
constexpr double kQuietest = 0.001;
constexpr double kLongestRingOn = 30;

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    const double rate = context.sampleRate;
    const int64_t spacing = std::max<int64_t>(1, std::llround(values[0] * rate / 1000));
    const double decay = values[1] / 100;
    int64_t repeats = std::max<int64_t>(1, int64_t(kLongestRingOn * rate) / spacing);
    if (decay < 1)
        repeats = std::min<int64_t>(repeats, int64_t(std::floor(std::log(kQuietest) / std::log(decay))) + 1);
    // The filter counts each delay in whole frames, rounding down: half a frame more keeps it exact.
    std::string delays;
    std::string decays;
    for (int64_t repeat = 1; repeat <= repeats; ++repeat) {
        if (repeat > 1) {
            delays += '|';
            decays += '|';
        }
        delays += number((double(repeat * spacing) + 0.5) * 1000 / rate);
        decays += number(std::pow(decay, double(repeat)));
    }
    return "aecho=1:" + number(values[2] / 100) + ":" + delays + ":" + decays;
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Echo",
        .description = "Repeats the audio after a delay, again and again, each repeat quieter than the one "
                       "before by the decay until it dies away. The output level sets the audio and its echo.",
        .engine = "VXEchoFx.so",
        .parameters = {{"DelayEdit", "&Delay:", ParameterKind::Number, 1, 2000, 300, 0, "ms"},
                       {"DecayEdit", "De&cay:", ParameterKind::Number, 1, 100, 40, 0, "%"},
                       {"LevelEdit", "Output &level:", ParameterKind::Number, 1, 100, 90, 0, "%"}},
        .graph = graph,
        .length = Length::RingsOn,
    };
    return effect;
}

} // namespace effects
