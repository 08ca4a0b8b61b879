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
    return "afade=t=in:ss=0:ns=" + std::to_string(context.rangeFrames) + ":curve=" + kCurves[int(values[0])];
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "FadeIn",
        "Fades the audio from silence to full level over the selection.",
        "VXFadeInFx.so",
        {{"CurveList", "&Curve:", ParameterKind::Choice, 0, 0, 0, 0, "",
          {"Linear", "Logarithmic", "Exponential", "Quarter sine"}}},
        EngineMode::Stream, false, false, graph, "Fade In"};
    return effect;
}

} // namespace effects
