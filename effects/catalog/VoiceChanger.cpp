// Voice Changer: a voice made deeper, higher, robotic or as if on the telephone.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

constexpr const char* kVoices[] = {
    "rubberband=pitch=0.75",
    "rubberband=pitch=1.33",
    "afftfilt=real='hypot(re,im)*sin(0)':imag='hypot(re,im)*cos(0)':win_size=512:overlap=0.75",
    "highpass=f=300,lowpass=f=3400",
};

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    return kVoices[int(values[0])];
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Voice Changer",
        "Changes the character of a voice.",
        "VXVoiceChangerFx.so",
        {{"VoiceList", "&Voice:", ParameterKind::Choice, 0, 0, 0, 0, "", {"Deeper", "Higher", "Robot", "Telephone"}}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
