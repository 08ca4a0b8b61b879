// Fade In: the audio goes from silence to full level over the whole selection.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

constexpr const char* kCurves[] = {"tri", "log", "exp", "qsin"};

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    // The curve runs from the first frame to the last, both included; one frame is all of both.
    if (context.rangeFrames < 2)
        return "volume=0";
    return "afade=t=in:ss=0:ns=" + std::to_string(context.rangeFrames - 1) + ":curve=" + kCurves[int(values[0])];
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "FadeIn",
        .description = "Fades the audio from silence to full level over the selection.",
        .engine = "VXFadeInFx.so",
        .parameters = {{"CurveList", "&Curve:", ParameterKind::Choice, 0, 0, 0, 0, "",
                        {"Linear", "Logarithmic", "Exponential", "Quarter sine"}}},
        .graph = graph,
        .title = "Fade In",
    };
    return effect;
}

} // namespace effects
