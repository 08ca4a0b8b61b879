// Reverb: the audio with the early reflections of a room, six echoes at spreading delays that die
// away; it rings on after the selection's end.
#include "effects/description/EffectDescription.h"

#include <cmath>
#include <string>
#include <vector>

namespace effects {

namespace {

// The reflections' delays in thousandths of the room size, and their levels in hundredths.
constexpr int kDelays[6] = {1000, 1370, 1710, 2130, 2610, 3170};
constexpr int kLevels[6] = {70, 60, 50, 40, 30, 20};

std::string graph(const std::vector<double>& values, const GraphContext&)
{
    std::string delays;
    std::string decays;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            delays += '|';
            decays += '|';
        }
        delays += number(std::round(values[0] * kDelays[i] / 1000));
        decays += number(std::round(values[1] * kLevels[i]) / 10000);
    }
    return "aecho=0.8:0.9:" + delays + ":" + decays;
}

} // namespace

const EffectDescription& effectDescription()
{
    static const EffectDescription effect{
        .name = "Reverb",
        .description = "Places the audio in a room, with reflections that die away.",
        .engine = "VXReverbFx.so",
        .parameters = {{"RoomEdit", "&Room size:", ParameterKind::Number, 10, 200, 60, 0, "ms"},
                       {"AmountEdit", "&Reverberation:", ParameterKind::Number, 1, 100, 50, 0, "%"}},
        .graph = graph,
        .length = Length::RingsOn,
    };
    return effect;
}

} // namespace effects
