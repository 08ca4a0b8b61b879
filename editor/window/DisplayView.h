#pragma once
// A document's waveform display as the view's rules see it. Where the rules show a new caret or
// selection themselves, the display's own signals are held back meanwhile.

#include "editor/window/ViewFields.h"

#include "controls/Waveform.h"

#include <QSignalBlocker>

class DisplayView : public ViewDisplay {
public:
    explicit DisplayView(controls::TQzv32WaveDisplay& display)
        : m_display(display)
    {
    }

    uint32_t zoomLevel() const override { return m_display.ZoomLevel(); }
    uint32_t maxZoomLevel() override { return m_display.MaxZoomLevel(); }
    uint32_t leftSample() const override { return m_display.LeftSamplePos(); }
    uint32_t rightSample() const override { return m_display.RightSamplePos(); }
    uint32_t maxPosition() const override { return m_display.MaxPosition(); }
    uint32_t totalSamples() const override { return m_display.TotalSamples(); }
    uint32_t caret() const override { return m_display.CaretPositionBySamples(); }
    uint32_t selectionStart() const override { return m_display.SelectionStartPos(); }
    uint32_t selectionEnd() const override { return m_display.SelectionEndPos(); }
    int clientWidth() const override { return m_display.contentsRect().width(); }
    int drawView(uint32_t zoom, uint32_t left) override { return m_display.DrawView(zoom, left); }
    void setZoomLevel(uint32_t zoom) override { m_display.setZoomLevel(zoom); }
    void setLeftSample(uint32_t left) override { m_display.setLeftSamplePos(left); }
    void setCaret(uint32_t sample) override
    {
        const QSignalBlocker quiet(&m_display);
        m_display.setCaretPositionBySamples(sample);
    }
    void setSelection(uint32_t start, uint32_t end) override
    {
        const QSignalBlocker quiet(&m_display);
        m_display.SetSelection(start, end);
    }
    void clearSelection() override
    {
        const QSignalBlocker quiet(&m_display);
        m_display.ClearSelection();
    }
    // The display tells of the whole selection itself, which switches the selection's commands on.
    void selectAll() override { m_display.SelectAll(); }
    void zoomToSelection() override
    {
        const QSignalBlocker quiet(&m_display);
        m_display.ZoomToSelection();
    }

private:
    controls::TQzv32WaveDisplay& m_display;
};
