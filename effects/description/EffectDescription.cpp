/*
 * Holds the helpers that effect descriptions share: turning a double into graph text, building the
 * stretcher chain (with resampling around it at low rates), and reading a parameter block back as
 * values clamped to each parameter's range or list.
 */
#include "effects/description/EffectDescription.h"
#include "effects/description/ParameterBlock.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace effects {

std::string number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char text[64];
    // With no format given, to_chars writes the shortest text that reads back exactly, e.g. 0.75
    // gives "0.75".
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string stretcherGraph(double tempo, double pitch, uint32_t sampleRate)
{
    const std::string stretcher = "rubberband=tempo=" + number(tempo) + ":pitch=" + number(pitch) +
                                  ":transients=mixed:pitchq=quality";
    if (sampleRate >= 22050)
        return stretcher;
    // Under 22.05 kHz its analysis frames cannot shrink with the rate, and so last too long.
    const uint32_t workRate = 44100 % sampleRate == 0 ? 44100 : 48000;
    return "aresample=" + std::to_string(workRate) + "," + stretcher + ",aresample=" + std::to_string(sampleRate);
}

std::vector<double> settingsOf(const ParameterBlock& block, const EffectDescription& effect)
{
    std::vector<double> values;
    const bool filled = block.layout == kParameterLayout;
    for (size_t i = 0; i < effect.parameters.size() && i < size_t(kMaxEffectValues); ++i) {
        const EffectParameter& parameter = effect.parameters[i];
        double value = filled ? block.values[i] : parameter.initial;
        if (!std::isfinite(value))
            value = parameter.initial;
        if (parameter.kind == ParameterKind::Number)
            value = std::clamp(value, parameter.minimum, parameter.maximum);
        else if (parameter.kind == ParameterKind::Choice)
            value = std::clamp(std::round(value), 0.0, double(std::max<size_t>(parameter.choices.size(), 1) - 1));
        values.push_back(value);
    }
    return values;
}

} // namespace effects
