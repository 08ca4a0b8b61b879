#pragma once
// The parameter block of our effect modules, which the editor allocates zero-filled, keeps between
// runs and hands to the dialog and to every engine call. The dialog writes the settings; the engine
// keeps its run (the filter graphs and their buffers) behind `run`; the GUI thread's abort request
// goes to `abort`, which the worker reads while it processes.

#include "effects/description/EffectDescription.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace effects {

inline constexpr uint32_t kParameterLayout = 0x56584631; // "VXF1": the settings are filled in
inline constexpr int kMaxEffectValues = 16;
inline constexpr int kFileTextSize = 4096;

struct ParameterBlock {
    uint32_t layout;
    int32_t abort; // reached only through abortRequest()
    double values[kMaxEffectValues];
    char file[kFileTextSize]; // UTF-8, zero-terminated
    void* run;
};

inline std::atomic_ref<int32_t> abortRequest(ParameterBlock& block)
{
    return std::atomic_ref<int32_t>(block.abort);
}

// The settings the block holds for the effect: its own once filled in, else the initial values.
std::vector<double> settingsOf(const ParameterBlock& block, const EffectDescription& effect);

} // namespace effects
