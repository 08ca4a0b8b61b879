/*
 * Converts between slider steps and sample frames and derives one track's slider steps and ruler
 * zooms, in 64-bit integer arithmetic that rounds halves to even.
 */
#include "recorder/window/ApplyTrackLayout.h"

#include "platform/base/Rounding.h"

#include <algorithm>

namespace recorder {

using platform::divRoundHalfEven;

int64_t SliderScale::frameAt(int64_t step) const
{
    return scaled() ? divRoundHalfEven(step * m_totalFrames, kSliderMax) : step;
}

int64_t SliderScale::stepAt(int64_t frame) const
{
    // Example with 100,000 frames: frame 50,000 gives 16,383.5, which rounds to the even step
    // 16,384.
    return scaled() ? divRoundHalfEven(frame * kSliderMax, m_totalFrames) : frame;
}

TrackLayout trackLayout(int64_t totalFrames, int viewRulerWidth, int fullRulerWidth)
{
    TrackLayout layout;
    const int range = layout.sliderMax - layout.sliderMin;
    // For the full range of 32,767 this gives a page of 655 steps and a line of 328.
    layout.pageSize = int(divRoundHalfEven(range, 50));
    layout.lineSize = int(divRoundHalfEven(range, 100));
    layout.scale = SliderScale(totalFrames);
    layout.viewRulerZoom = divRoundHalfEven(totalFrames, std::max(1, viewRulerWidth));
    layout.fullRulerZoom = divRoundHalfEven(totalFrames, std::max(1, fullRulerWidth));
    return layout;
}

} // namespace recorder
