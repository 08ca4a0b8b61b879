// Fade Out: the audio goes from full level to silence over the whole selection.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

constexpr const char* kCurves[] = {"tri", "log", "exp", "qsin"};

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    return "afade=t=out:ss=0:ns=" + std::to_string(context.rangeFrames) + ":curve=" + kCurves[int(values[0])];
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "FadeOut",
        "Fades the audio from full level to silence over the selection.",
        "VXFadeOutFx.so",
        {{"CurveList", "&Curve:", ParameterKind::Choice, 0, 0, 0, 0, "",
          {"Linear", "Logarithmic", "Exponential", "Quarter sine"}}},
        EngineMode::Stream, false, false, graph, "Fade Out"};
    return effect;
}

} // namespace effects
