// Tempo/Speed Changer: the audio faster or slower, its pitch kept (tempo) or following (speed).
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

double factor(const std::vector<double>& values)
{
    return (100 + values[1]) / 100;
}

// The speed change plays the audio at this rate and resamples it back to its own.
int64_t playedRate(const std::vector<double>& values, const GraphContext& context)
{
    return std::llround(context.sampleRate * factor(values));
}

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    if (values[0] == 0)
        return stretcherGraph(factor(values), 1, context.sampleRate);
    return "asetrate=" + std::to_string(playedRate(values, context)) + ",aresample=" + std::to_string(context.sampleRate);
}

double ratio(const std::vector<double>& values, const GraphContext& context)
{
    if (values[0] == 0)
        return 1 / factor(values);
    return double(context.sampleRate) / double(playedRate(values, context));
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Tempo/Speed Changer",
        .description = "Makes the audio faster or slower, keeping its pitch (tempo) or with it (speed).",
        .engine = "VXTempoSpeedFx.so",
        .parameters = {{"ModeList", "&Change:", ParameterKind::Choice, 0, 0, 0, 0, "",
                        {"Tempo (the pitch stays)", "Speed (the pitch follows)"}},
                       {"ChangeEdit", "&By:", ParameterKind::Number, -50, 100, 10, 1, "%"}},
        .graph = graph,
        .length = Length::Scaled,
        .ratio = ratio,
        .delayProbe = graph,
    };
    return effect;
}

} // namespace effects
