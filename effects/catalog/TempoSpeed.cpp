// Tempo/Speed Changer: the audio faster or slower, its pitch kept (tempo) or following (speed).
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    const double factor = (100 + values[1]) / 100;
    if (values[0] == 0)
        return "atempo=" + number(factor);
    const auto rate = int64_t(std::llround(context.sampleRate * factor));
    return "asetrate=" + std::to_string(rate) + ",aresample=" + std::to_string(context.sampleRate);
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        "Tempo/Speed Changer",
        "Makes the audio faster or slower, keeping its pitch (tempo) or with it (speed).",
        "VXTempoSpeedFx.so",
        {{"ModeList", "&Change:", ParameterKind::Choice, 0, 0, 0, 0, "",
          {"Tempo (the pitch stays)", "Speed (the pitch follows)"}},
         {"ChangeEdit", "&By:", ParameterKind::Number, -50, 100, 10, 1, "%"}},
        EngineMode::Stream, false, false, graph};
    return effect;
}

} // namespace effects
