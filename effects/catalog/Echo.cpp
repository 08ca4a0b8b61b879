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

struct Repeats {
    int64_t spacing; // frames from one repeat to the next
    int64_t count;
};

Repeats repeatsOf(const std::vector<double>& values, const GraphContext& context)
{
    const double rate = context.sampleRate;
    const int64_t spacing = std::max<int64_t>(1, std::llround(values[0] * rate / 1000));
    const double decay = values[1] / 100;
    int64_t count = std::max<int64_t>(1, int64_t(kLongestRingOn * rate) / spacing);
    if (decay < 1)
        count = std::min<int64_t>(count, int64_t(std::floor(std::log(kQuietest) / std::log(decay))) + 1);
    return {spacing, count};
}

// Echo stages in a row, each adding one copy of what reaches it: the first after one spacing at
// the decay, the next after two at its square, then four at the fourth power, and so on. Together
// they make every repeat up to the last stage's, each quieter by the decay, at the cost of a stage
// for each doubling of the repeats. They work in floating point, so that only the sum is clipped.
std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    const Repeats repeats = repeatsOf(values, context);
    const double decay = values[1] / 100;
    std::string chain = "aformat=sample_fmts=fltp";
    int64_t made = 0;
    for (int64_t span = 1; made < repeats.count; span *= 2) {
        made += span;
        // The filter counts its delay in whole frames, rounding down: half a frame more keeps it exact.
        const double delay = (double(span * repeats.spacing) + 0.5) * 1000 / context.sampleRate;
        const double level = made >= repeats.count ? values[2] / 100 : 1;
        chain += ",aecho=1:" + number(level) + ":" + number(delay) + ":" + number(std::pow(decay, double(span)));
    }
    return chain;
}

// The stages make repeats up to the next power of two; the ring-on ends after the last one wanted.
int64_t ringOn(const std::vector<double>& values, const GraphContext& context)
{
    const Repeats repeats = repeatsOf(values, context);
    return repeats.count * repeats.spacing;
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
        .ringOn = ringOn,
    };
    return effect;
}

} // namespace effects
