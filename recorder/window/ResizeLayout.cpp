/*
 * Computes the new rectangles of the size-following controls from their current ones and the
 * client width, without touching any widget. The track displays close up against the view ruler,
 * and the space bar takes the ruler's top. The fader frame is sized from the displays' and bar's
 * heights, and the Mix button and label follow it. The wide controls stretch to the right margin.
 */
#include "recorder/window/ResizeLayout.h"

#include <algorithm>

namespace recorder {

namespace {

// Clamps a negative width to zero, for a window narrower than the right margin.
QRect withWidth(QRect rect, int width)
{
    rect.setWidth(std::max(0, width));
    return rect;
}

} // namespace

ResizeLayout resizeLayout(const ResizeInput& in)
{
    ResizeLayout out;
    out.voiceDisplay = in.voiceDisplay;
    out.voiceDisplay.setBottom(in.viewRuler.top() - 1);

    out.musicDisplay = in.musicDisplay;
    out.musicDisplay.setTop(in.viewRuler.bottom() + 1); // the bottom stays where it was

    out.spaceBar = in.spaceBar;
    out.spaceBar.moveTop(in.viewRuler.top());

    // Displays 200 and 200 high with a 20-high bar give a frame 420 - 300 = 120 high, and a fader
    // inside it 116 high.
    const int tracksHeight = out.voiceDisplay.height() + out.musicDisplay.height() + out.spaceBar.height();
    out.faderFrame = QRect(in.faderFrame.left(), in.voiceDisplay.top() + kFaderFrameOffset, in.faderFrame.width(),
                           std::max(0, tracksHeight - kFaderFrameShortening));
    out.fader = out.faderFrame.adjusted(kFaderMargin, kFaderMargin, -kFaderMargin, -kFaderMargin);

    out.mixButton = in.mixButton;
    out.mixButton.moveTop(out.faderFrame.bottom() + 1 + kMixButtonGap);
    out.mixLabel = in.mixLabel;
    out.mixLabel.moveBottom(out.fader.top() - 1 - kMixLabelGap);

    const int width = in.clientWidth - kRightMargin;
    out.positionSlider = withWidth(in.positionSlider, width);
    out.fullRuler = withWidth(in.fullRuler, width);
    out.statusBar = withWidth(in.statusBar, width);

    out.padPanel = in.padPanel;
    // Centres the panel on the music display: a 100-wide panel over a 400-wide display that starts
    // at 0 goes to x 150.
    out.padPanel.moveLeft(out.musicDisplay.left() + (out.musicDisplay.width() - in.padPanel.width()) / 2);
    return out;
}

} // namespace recorder
