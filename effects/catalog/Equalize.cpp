// Equalize: a ten-band graphic equalizer, one peaking filter per band that is not left flat.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

constexpr int kBands[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};

std::string graph(const std::vector<double>& values, const GraphContext& context)
{
    std::string chain;
    for (int band = 0; band < 10; ++band) {
        // A band at or above half the sample rate cannot be filtered at that rate.
        if (values[size_t(band)] == 0 || 2 * int64_t(kBands[band]) >= int64_t(context.sampleRate))
            continue;
        if (!chain.empty())
            chain += ',';
        chain += "equalizer=f=" + std::to_string(kBands[band]) + ":t=o:w=1:g=" + number(values[size_t(band)]);
    }
    return chain.empty() ? "anull" : chain;
}

EffectParameter band(const char* name, const char* label)
{
    return {name, label, ParameterKind::Number, -12, 12, 0, 1, "dB"};
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Equalize",
        .description = "Raises or lowers ten frequency bands of the audio, one octave wide each.",
        .engine = "VXEqualizeFx.so",
        .parameters = {band("Band1Edit", "&31 Hz:"), band("Band2Edit", "&62 Hz:"), band("Band3Edit", "&125 Hz:"),
                       band("Band4Edit", "&250 Hz:"), band("Band5Edit", "&500 Hz:"), band("Band6Edit", "&1 kHz:"),
                       band("Band7Edit", "&2 kHz:"), band("Band8Edit", "&4 kHz:"), band("Band9Edit", "&8 kHz:"),
                       band("Band10Edit", "1&6 kHz:")},
        .graph = graph,
    };
    return effect;
}

} // namespace effects
