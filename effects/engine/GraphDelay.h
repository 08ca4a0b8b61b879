#pragma once
// How far a filter graph moves the audio, measured on the format: clicks handed through it after a
// lead of silence, each looked for where the graph put it. Filters that analyse the audio in frames
// (a pitch shifter, a denoiser) give their output later or, having dropped their first frame, earlier
// than their input, by an amount that no setting states.

#include "effects/engine/FilterGraph.h"

#include <cstdint>
#include <string>

namespace effects {

// A click handed to the graph at input frame q (counted from the start of its input, the lead
// included) comes out at output frame llround(q * ratio) + delay. Clicks of a shifter come out a
// little early or late by where they fall in its analysis frames: delay is the middle between the
// earliest and the latest. False when the graph fails or gives back too few of the clicks.
bool measureDelay(const std::string& description, const PcmFormat& format, double ratio, int64_t lead,
                  int64_t& delay);

} // namespace effects
