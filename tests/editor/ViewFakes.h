#pragma once
// Fakes of what the view's rules write to and read from, for the tests of the window's parts that
// run without widgets: a display of a fixed number of frames with a caret and a selection, and a
// host of the fields, ruler and overview that takes everything and shows nothing.

#include "editor/window/ViewFields.h"

#include <cstdint>

namespace viewfakes {

class FakeDisplay : public ViewDisplay {
public:
    explicit FakeDisplay(uint32_t frames)
        : m_frames(frames)
    {
    }

    uint32_t zoomLevel() const override { return 1; }
    uint32_t maxZoomLevel() override { return 1; }
    uint32_t leftSample() const override { return 0; }
    uint32_t rightSample() const override { return m_frames; }
    uint32_t maxPosition() const override { return 0; }
    uint32_t totalSamples() const override { return m_frames; }
    uint32_t caret() const override { return m_caret; }
    uint32_t selectionStart() const override { return m_start; }
    uint32_t selectionEnd() const override { return m_end; }
    int clientWidth() const override { return 100; }
    int drawView(uint32_t, uint32_t) override { return 0; }
    void setZoomLevel(uint32_t) override { }
    void setLeftSample(uint32_t) override { }
    void setCaret(uint32_t sample) override { m_caret = sample; }
    void setSelection(uint32_t start, uint32_t end) override
    {
        m_start = start;
        m_end = end;
    }
    void clearSelection() override { m_start = m_end = 0; }
    void selectAll() override { setSelection(0, m_frames); }
    void zoomToSelection() override { }

private:
    uint32_t m_frames;
    uint32_t m_caret = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
};

class QuietViewHost : public ViewHost {
public:
    void setRuler(const RulerView&) override { }
    uint32_t overviewZoomLevel() override { return 1; }
    int overviewWidth() const override { return 100; }
    void setOverviewFrame(const OverviewFrame&) override { }
    void setFieldText(PositionField, const QString&) override { }
    void setFieldMasks(const QString&, const QString&) override { }
    void setStatusPanel(int, const QString&) override { }
    void setControlState(ControlState) override { }
    void setSelectItems(bool, bool) override { }
};

} // namespace viewfakes
