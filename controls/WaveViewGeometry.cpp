/*
 * Does the waveform view's arithmetic in 64-bit intermediates and narrows each result back to
 * uint32_t only at the end, through a clamp or an explicit min. A zoom of 0 is read as 1, and a
 * width of 0 or less becomes 1 wherever it divides and 0 wherever it multiplies. The functions
 * keep no state. planView combines maxZoomFor, viewSpan and rightSampleFor into one consistent
 * plan, and dragStep builds on dragScrollStep and rightSampleFor.
 */
#include "controls/WaveViewGeometry.h"

#include "platform/base/Rounding.h"

#include <algorithm>
#include <limits>

namespace controls {

namespace {

constexpr uint32_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Negative differences such as total - span become 0, and anything past 2^32 - 1 becomes the
// maximum.
uint32_t clampToU32(int64_t value)
{
    return uint32_t(std::clamp<int64_t>(value, 0, kMaxU32));
}

uint32_t atLeastOne(uint32_t zoom)
{
    return zoom == 0 ? 1 : zoom;
}

// width x zoom frames, the span of a full view; 64-bit, as it can pass 2^32.
int64_t viewSpan(int width, uint32_t zoom)
{
    return int64_t(std::max(width, 0)) * int64_t(zoom);
}

} // namespace

uint32_t maxZoomFor(uint32_t total, int width)
{
    // For example, 1000 frames in 100 columns give 10 + 1 = 11. A width of 0 counts as 1, so the
    // result is total + 1, clamped for the largest totals.
    return clampToU32(int64_t(total) / std::max(width, 1) + 1);
}

int64_t pixelToSample(int64_t x, uint32_t zoom, uint32_t left)
{
    return x * int64_t(atLeastOne(zoom)) + int64_t(left);
}

int64_t sampleToPixel(int64_t sample, uint32_t zoom, uint32_t left)
{
    const int64_t z = atLeastOne(zoom);
    const int64_t l = left;
    // The two branches mirror each other around left. With left 100 and zoom 10, frame 85 gives
    // -((15) / 10) = -1 and frame 125 gives 2.
    return sample >= l ? (sample - l) / z : -((l - sample) / z);
}

uint32_t clickedSample(int x, uint32_t zoom, uint32_t left, uint32_t total)
{
    // A negative x counts as 0, so a click left of the view yields left. The clamp to total maps
    // clicks past the file's end to total.
    return uint32_t(std::clamp<int64_t>(pixelToSample(std::max(x, 0), zoom, left), 0, total));
}

uint32_t rightSampleFor(uint32_t left, int width, uint32_t zoom, uint32_t total)
{
    return uint32_t(std::min<int64_t>(int64_t(left) + viewSpan(width, zoom), total));
}

uint32_t maxPositionFor(uint32_t total, int width, uint32_t zoom)
{
    // A span longer than the file gives 0. For example, total 1000, width 100 and zoom 20 give a
    // span of 2000, so the result is 1000 - 1000 = 0.
    return uint32_t(int64_t(total) - std::min<int64_t>(total, viewSpan(width, zoom)));
}

uint32_t leftForCaret(uint32_t caret, int width, uint32_t zoom, uint32_t total)
{
    const int64_t span = viewSpan(width, zoom);
    // With a span of 1000 and a total of 5000, caret 500 gives 0, caret 4500 gives 4000, and caret
    // 2000 gives 2000.
    if (caret < span)
        return 0;
    if (int64_t(caret) + span > int64_t(total))
        return clampToU32(int64_t(total) - span);
    return caret;
}

uint32_t zoomForSpan(int64_t span, int width)
{
    return clampToU32(std::max<int64_t>(span, 0) / std::max(width, 1) + 1);
}

uint32_t zoomAfterResize(uint32_t left, uint32_t right, int width, int refits)
{
    const int64_t quotient = std::max<int64_t>(int64_t(right) - int64_t(left), 0) / std::max(width, 1);
    // The parity of refits alternates the rounding. A span of 1000 over a width of 100 gives a
    // quotient of 10, so the zoom is 11 after an even count and 9 after an odd one. The max with 1
    // catches a quotient of 0 on an odd count.
    const int64_t zoom = refits % 2 == 0 ? quotient + 1 : quotient - 1;
    return clampToU32(std::max<int64_t>(zoom, 1));
}

std::optional<uint32_t> zoomRefitForResize(uint32_t left, uint32_t right, uint32_t zoom, uint32_t total, int oldWidth,
                                           int newWidth, int refits)
{
    if (newWidth == oldWidth || int64_t(left) + viewSpan(newWidth, atLeastOne(zoom)) <= int64_t(total))
        return std::nullopt;
    return zoomAfterResize(left, right, newWidth, refits);
}

ViewPlan planView(uint32_t zoom, uint32_t left, uint32_t total, int width)
{
    ViewPlan plan;
    plan.width = std::max(width, 0);
    // Capping at maxZoomFor makes showing the whole file the widest view possible.
    plan.zoom = std::min(atLeastOne(zoom), maxZoomFor(total, width));
    const int64_t span = std::min<int64_t>(viewSpan(plan.width, plan.zoom), total);
    plan.left = left;
    // Left is pulled back so the span fits. With total 1000, span 500 and left 800, left becomes
    // 500. A file shorter than the view gives left 0.
    if (left > total || int64_t(left) + span > int64_t(total))
        plan.left = uint32_t(int64_t(total) - span);
    plan.fromPeaks = plan.zoom >= kPeakZoomThreshold;
    plan.columns = plan.width;
    plan.right = rightSampleFor(plan.left, plan.width, plan.zoom, total);
    return plan;
}

ChannelBand channelBand(int channel, int channels, int height)
{
    // Rows left over by the integer division stay below the last band. A height of 101 with 2
    // channels gives bands of 50 rows, centres 25 and 75, and half 25.
    const int bandHeight = std::max(height, 0) / std::max(channels, 1);
    return ChannelBand{channel * bandHeight + bandHeight / 2, bandHeight / 2};
}

int valueOffset(int value, int half, int bits)
{
    const int fullScale = bits == 8 ? 128 : 32767;
    const int v = bits == 8 ? value - 128 : value;
    // For 8-bit data with half 50, byte 255 gives v = 127 and 50 x 127 / 128 = 49.6, which rounds
    // to 50. For 16-bit data, -32768 lands just beyond -half, and the clamp below keeps it inside
    // the band.
    const int64_t offset = platform::divRoundHalfEven(int64_t(half) * v, fullScale);
    return int(std::clamp<int64_t>(offset, -half, half));
}

void scaleColumn(int& minOffset, int& maxOffset, int scale)
{
    // A column that touches the zero line is left unscaled.
    if (minOffset == 0 || maxOffset == 0)
        return;
    // Far beyond any screen, and far from overflowing once added to a pixel position.
    constexpr int kMaxScale = 1 << 20;
    scale = std::clamp(scale, -kMaxScale, kMaxScale);
    minOffset -= scale;
    maxOffset += scale;
    // With min -3, max 5 and scale -4, min becomes 1 and is clamped to 0, while max becomes 1.
    if (scale < 0) {
        minOffset = std::min(minOffset, 0);
        maxOffset = std::max(maxOffset, 0);
    }
}

std::optional<SelectionColumns> selectionColumns(uint32_t start, uint32_t end, uint32_t left, uint32_t right,
                                                 uint32_t zoom, int width)
{
    const uint32_t s = std::min(start, end);
    const uint32_t e = std::max(start, end);
    // The swap above accepts a selection made in either direction. Nothing is returned when the
    // selection is empty or lies wholly right or left of the view.
    if (s == e || right < s || e < left)
        return std::nullopt;
    const int64_t x1 = std::max<int64_t>(sampleToPixel(std::max(s, left), zoom, left), 0);
    const int64_t x2 = std::min<int64_t>(sampleToPixel(std::min(e, right), zoom, left), std::max(width, 0));
    // Here x1 is clamped to column 0 and x2 to the width. For example, with left 1000, right 2000,
    // zoom 10 and a selection of 500..1500, the result is x1 0 and x2 50.
    return SelectionColumns{int(std::min<int64_t>(x1, x2)), int(x2)};
}

uint32_t caretKeyTarget(CaretKey key, uint32_t reference, uint32_t zoom, bool ctrl, uint32_t total)
{
    const int64_t step = int64_t(zoom) * (ctrl ? 10 : 1);
    switch (key) {
    case CaretKey::Home:
        return 0;
    case CaretKey::End:
        return total;
    case CaretKey::Left:
        // Stopping at 0 avoids unsigned wrap-around. With zoom 100 and Ctrl the step is 1000, so
        // reference 600 gives 0.
        return step > reference ? 0 : uint32_t(reference - step);
    case CaretKey::Right:
        return uint32_t(std::min<int64_t>(int64_t(reference) + step, total));
    }
    // Reached only for a value outside the four named keys.
    return reference;
}

uint32_t dragScrollStep(int width, uint32_t zoom)
{
    // A width of 100 at zoom 32 gives 320 frames. A width of 0 gives 1.
    return clampToU32(std::max<int64_t>(viewSpan(width, zoom) / 10, 1));
}

DragStep dragStep(int x, int width, uint32_t zoom, uint32_t left, uint32_t right, uint32_t total)
{
    DragStep step;
    const int64_t span = viewSpan(width, zoom);
    if (x < 0) {
        step.outside = true;
        if (left > 0)
            step.scrollTo = uint32_t(std::max<int64_t>(int64_t(left) - dragScrollStep(width, zoom), 0));
        step.position = step.scrollTo.value_or(left);
    } else if (x > width) {
        step.outside = true;
        if (right < total) {
            const int64_t wanted = int64_t(left) + dragScrollStep(width, zoom);
            // The scroll is capped so the view still ends at the file's end. With total 10000,
            // width 100 and zoom 10 (span 1000, step 100) and left 8950, the wanted left 9050
            // becomes 9000, and the position becomes the new right edge, 10000.
            step.scrollTo = uint32_t(wanted + span > int64_t(total) ? std::max<int64_t>(int64_t(total) - span, 0) : wanted);
            step.position = rightSampleFor(*step.scrollTo, width, zoom, total);
        } else {
            step.position = right;
        }
    } else {
        step.position = clampToU32(pixelToSample(x, zoom, left));
    }
    // Every branch's position is kept within the file.
    step.position = std::min(step.position, total);
    return step;
}

} // namespace controls
