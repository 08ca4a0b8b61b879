#pragma once
// Levels of the selection that some effects are set by, measured in the source file before the run:
// its peak, and the level of its steady noise. Both watch the run's abort request.

#include "effects/engine/FilterGraph.h"
#include "effects/engine/SourceFile.h"

#include <cstdint>

namespace effects {

struct SelectionRange {
    SourceFile& source;
    PcmFormat format;
    int64_t startByte = 0;
    int64_t endByte = 0;
    int32_t& abort; // the block's abort request
};

// The largest magnitude among the samples, as a share of full scale. An effect code.
int32_t measurePeak(const SelectionRange& range, double& peak);

// The level of the selection's steady noise (a hiss, a hum under the audio): in each band of the
// spectrum the level it keeps even where the audio is quietest, then the middle of the bands, as
// the RMS share of full scale of a white noise that loud in every band. 0 when the selection is
// shorter than one analysis frame. An effect code.
int32_t measureNoise(const SelectionRange& range, double& noise);

} // namespace effects
