// Voice Changer: a voice made deeper, higher, robotic or as if on the telephone.
#include "effects/description/EffectDescription.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

enum Voice { Deeper, Higher, Robot, Telephone };

// The robot speaks on one note: every frame of the analysis is given out with its phases set
// alike, so that the frames, a quarter of one apart, make a buzz of that pitch (344 Hz) whatever
// the sample rate.
constexpr double kRobotFrame = 512 / 44100.0;

std::string robotFrames(const GraphContext& context, const char* real, const char* imag)
{
    const int64_t frame = std::max<int64_t>(16, std::llround(kRobotFrame * context.sampleRate / 4) * 4);
    return std::string("afftfilt=real='") + real + "':imag='" + imag + "':win_size=" + std::to_string(frame) +
           ":overlap=0.75";
}

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    switch (int(values[0])) {
    case Deeper: return stretcherGraph(1, 0.75, context.sampleRate);
    case Higher: return stretcherGraph(1, 1.33, context.sampleRate);
    case Robot: return robotFrames(context, "hypot(re,im)*sin(0)", "hypot(re,im)*cos(0)");
    default: return "highpass=f=300,lowpass=f=3400";
    }
}

// A click comes out of the robot as nothing: its delay is that of its frames with the spectrum
// left as it is.
std::string delayProbe(const std::vector<double>& values, const GraphContext& context)
{
    return int(values[0]) == Robot ? robotFrames(context, "re", "im") : graph(values, context);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Voice Changer",
        .description = "Changes the character of a voice.",
        .engine = "VXVoiceChangerFx.so",
        .parameters = {{"VoiceList", "&Voice:", ParameterKind::Choice, 0, 0, 0, 0, "",
                        {"Deeper", "Higher", "Robot", "Telephone"}}},
        .graph = graph,
        .delayProbe = delayProbe,
    };
    return effect;
}

} // namespace effects
