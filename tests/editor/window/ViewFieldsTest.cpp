// The view of the current document: the zoom and scroll arithmetic, the ruler, overview frame and
// status bar following the display, and the position fields in both forms with their editing, on a
// fake display and a fake window.
#include "editor/window/ViewFields.h"

#include "platform/wave/WaveUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace {

// The unit codes handed to ShowCaretPosition, ShowSelectionField and ReadPositionField, so the
// tables can say which unit a value is in.
constexpr int ms = kPositionMilliseconds;
constexpr int frames = kPositionFrames;
// The top of the 32-bit range, for the zoom cases that must not wrap when a level is doubled.
constexpr uint32_t kMax32 = std::numeric_limits<uint32_t>::max();
// The document's format in every fixture unless a case passes another; at 48 kHz, one millisecond
// is 48 frames.
const WaveFormatEx k48 = makePcmFormat(48000, 16, 2);
// The format the fields are built with. With no document open, the ruler is expected to carry this
// format.
const WaveFormatEx k44 = makePcmFormat(44100, 8, 1);
// Used wherever a total must need nine digits, to check that the sample fields widen to nine and
// that three hours still fit the time mask as 180:00:000.
constexpr uint32_t kThreeHours48 = 48000u * 3 * 3600; // 518,400,000: nine digits

// A display with the view arithmetic of the real one, recording what it was asked to do.
class FakeDisplay : public ViewDisplay {
public:
    // Total is the file's length in frames and width the client width in pixels. The default of
    // 1,000 pixels makes one pixel per frame at zoom 1, which keeps the expected numbers easy to
    // follow.
    explicit FakeDisplay(uint32_t total, int width = 1000)
        : total(total)
        , width(width)
    {
    }

    uint32_t zoomLevel() const override { return zoom; }
    // The zoom (frames per pixel) at which the whole file fits, plus one. For example, 480,000
    // frames over 1,000 pixels gives 481, the maximum the zoom tests expect. A width of 0 returns
    // 1 instead of dividing.
    uint32_t maxZoomLevel() override { return width > 0 ? total / uint32_t(width) + 1 : 1; }
    uint32_t leftSample() const override { return left; }
    // Left plus the view's span is summed in 64 bits and capped at the total, so a wide view far
    // into a long file neither wraps nor ends past the file.
    uint32_t rightSample() const override { return uint32_t(std::min<uint64_t>(left + span(), total)); }
    // The largest left sample at which a full view still ends at the file's end, and 0 when the
    // view is wider than the file. At zoom 100 the span is 100,000 frames, so for 480,000 frames
    // this gives 380,000, the last screen in the scroll test.
    uint32_t maxPosition() const override { return total - uint32_t(std::min<uint64_t>(total, span())); }
    uint32_t totalSamples() const override { return total; }
    uint32_t caret() const override { return caretAt; }
    uint32_t selectionStart() const override { return start; }
    uint32_t selectionEnd() const override { return end; }
    int clientWidth() const override { return width; }
    // Zoom and left are applied only when drawCode is 0, so a test can set a nonzero code to stand
    // for a failed rendering. The code is returned unchanged either way.
    int drawView(uint32_t z, uint32_t l) override
    {
        if (drawCode == 0) {
            zoom = z;
            left = l;
        }
        return drawCode;
    }
    void setZoomLevel(uint32_t z) override { zoom = z; }
    // Each call is counted in scrolls, so a test can show that no scroll was asked for at all, not
    // just that left stayed put.
    void setLeftSample(uint32_t l) override
    {
        left = l;
        ++scrolls;
    }
    // The caret never goes past the last frame, as on the real display.
    void setCaret(uint32_t sample) override { caretAt = std::min(sample, total); }
    // Each call is counted in selectionsSet, so the editing tests can tell a selection set again
    // from one left alone. clearSelection and selectAll are not counted.
    void setSelection(uint32_t a, uint32_t b) override
    {
        start = a;
        end = b;
        ++selectionsSet;
    }
    void clearSelection() override { start = end = 0; }
    void selectAll() override
    {
        start = 0;
        end = total;
    }
    // The selection's length per pixel plus one. For example, 1,000 to 21,000 over 1,000 pixels
    // gives 20,000 / 1,000 + 1 = 21.
    void zoomToSelection() override { zoom = std::max<uint32_t>((end - start) / uint32_t(width) + 1, 1); }

    // Width times zoom in 64 bits, so that large zooms do not overflow. At the default zoom of 32
    // and 1,000 pixels, the span is 32,000 frames.
    uint64_t span() const { return uint64_t(width) * zoom; }

    uint32_t total;
    int width;
    // Every fixture starts at 1:32, which the zoom-out case from 32 to 64 relies on.
    uint32_t zoom = 32;
    uint32_t left = 0;
    uint32_t caretAt = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    int drawCode = 0;
    int scrolls = 0;
    int selectionsSet = 0;
};

// Rulers, frames and control states are kept as full histories so that tests can count the calls.
// Field texts and panels keep only the latest text for each key.
class FakeHost : public ViewHost {
public:
    void setRuler(const RulerView& ruler) override { rulers.push_back(ruler); }
    uint32_t overviewZoomLevel() override { return overviewZoom; }
    int overviewWidth() const override { return overviewPixels; }
    void setOverviewFrame(const OverviewFrame& frame) override { frames.push_back(frame); }
    void setFieldText(PositionField field, const QString& text) override { texts[field] = text.toStdString(); }
    void setFieldMasks(const QString& inputMask, const QString& emptyText) override
    {
        mask = inputMask.toStdString();
        empty = emptyText.toStdString();
    }
    void setStatusPanel(int panel, const QString& text) override { panels[panel] = text.toStdString(); }
    void setControlState(ControlState state) override { states.push_back(state); }
    void setSelectItems(bool all, bool none) override
    {
        selectAllOn = all;
        selectNoneOn = none;
    }

    // Read through operator[], so a field never set reads as an empty string and no exception is
    // thrown.
    std::string text(PositionField field) { return texts[field]; }

    // With 1,000 frames per overview pixel and 500 pixels, the frame is left / 1,000 and span /
    // 1,000. For example, left 380,000 with a view of 100,000 frames gives the frame {380, 100}.
    uint32_t overviewZoom = 1000;
    int overviewPixels = 500;
    std::vector<RulerView> rulers;
    std::vector<OverviewFrame> frames;
    std::map<PositionField, std::string> texts;
    std::string mask;
    std::string empty;
    std::map<int, std::string> panels;
    std::vector<ControlState> states;
    // Optional, so that "never set" can be told apart from false.
    std::optional<bool> selectAllOn;
    std::optional<bool> selectNoneOn;
};

// A view with one document open on a fake display.
struct ViewFixture {
    // The fields are always built with k44 and the time form unless samples is set. The document's
    // own format is passed separately, and a length of 0 ms is the default.
    ViewFixture(uint32_t total, bool samples, const WaveFormatEx& format = k48, uint32_t lengthMs = 0)
        : display(total)
        , fields(host, samples, k44)
    {
        document.display = &display;
        document.format = format;
        document.lengthMs = lengthMs;
        document.displayName = QStringLiteral("Take 1.wav");
        fields.setDocument(&document);
    }

    // The declaration order matters: host is constructed before fields, which takes a reference to
    // it in its initializer.
    FakeDisplay display;
    FakeHost host;
    ViewDocument document;
    ViewFields fields;
};

// Zoom in halves the level but never goes below 1, so levels 0 to 3 all give 1 and 33 gives 16.
// Zoom out doubles the level and caps it at the maximum: 6 doubled is 12, capped to 10. 0x80000000
// doubled needs 33 bits, so it is expected to land on the cap and not wrap to 0.
TEST(ViewArithmetic, ZoomSteps)
{
    const struct {
        uint32_t level;
        uint32_t in;
    } ins[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {33, 16}, {kMax32, kMax32 / 2}};
    for (const auto& c : ins)
        EXPECT_EQ(zoomInLevel(c.level), c.in) << c.level;

    const struct {
        uint32_t level;
        uint32_t max;
        uint32_t out;
    } outs[] = {
        {1, 10, 2},
        {4, 10, 8},
        {5, 10, 10}, // the double reaches the maximum
        {6, 10, 10},
        {10, 10, 10},
        {0x80000000u, kMax32, kMax32}, // the double passes 32 bits
        {0x7FFFFFFFu, kMax32, 0xFFFFFFFEu},
    };
    for (const auto& c : outs)
        EXPECT_EQ(zoomOutLevel(c.level, c.max), c.out) << c.level << " " << c.max;
}

// The left target is left minus half a view (zoom × width / 2), floored at 0. For example, 1,000 −
// 4 × 100 / 2 = 800. In the 32-bit case, half a view is 8,000,000,000, which must still floor at
// 0. A width of 0 leaves left unchanged.
TEST(ViewArithmetic, ScrollByHalfAView)
{
    const struct {
        uint32_t left;
        uint32_t zoom;
        int width;
        uint32_t target;
    } lefts[] = {
        {1000, 4, 100, 800},
        {200, 4, 100, 0},
        {100, 4, 100, 0}, // floored at 0
        {0, 4, 100, 0},
        {4000000000u, 100000, 1000, 3950000000u},
        {5, 4000000, 4000, 0}, // half a view beyond 32 bits
        {500, 4, 0, 500},
    };
    for (const auto& c : lefts)
        EXPECT_EQ(scrollLeftTarget(c.left, c.zoom, c.width), c.target) << c.left;

    // The right target is left plus half a view, capped at the last screen. For example, 900 + 200
    // = 1,100 is capped to 1,000. In the last case, 4,200,000,000 + 4,000,000,000 passes 32 bits
    // but still caps at 4,290,000,000. There is no target when the file fits the view (maxPosition
    // 0) or the zoom is 0.
    const struct {
        uint32_t left;
        uint32_t zoom;
        int width;
        uint32_t maxPosition;
        std::optional<uint32_t> target;
    } rights[] = {
        {0, 4, 100, 1000, 200u},
        {900, 4, 100, 1000, 1000u}, // capped at the last screen
        {0, 4, 100, 0, std::nullopt}, // the file fits the view
        {0, 0, 100, 1000, std::nullopt},
        {4200000000u, 4000000, 2000, 4290000000u, 4290000000u}, // the sum passes 32 bits
    };
    for (const auto& c : rights)
        EXPECT_EQ(scrollRightTarget(c.left, c.zoom, c.width, c.maxPosition), c.target) << c.left;
}

// The frame's left edge is left / zoom and its width is (right − left) / zoom. When right is
// before left, the width is 0, and the width never passes the overview's pixels. In the last case
// the zoom is 1,036,801: 518,368,000 / 1,036,801 = 499, and 32,000 / 1,036,801 = 0, so the frame
// stays inside the 500 pixels.
TEST(ViewArithmetic, OverviewFrameAroundTheView)
{
    const struct {
        uint32_t left;
        uint32_t right;
        uint32_t zoom;
        int width;
        OverviewFrame frame;
    } cases[] = {
        {0, 32000, 1000, 500, {0, 32}},
        {64000, 96500, 1000, 500, {64, 32}},
        {0, 4000000, 1000, 500, {0, 500}}, // at most the overview's width
        {10, 20, 0, 500, {10, 10}},        // a zoom of 0 counts as 1
        {20, 10, 4, 500, {5, 0}},
        {kThreeHours48 - 32000, kThreeHours48, kThreeHours48 / 500 + 1, 500, {499, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overviewFrameFor(c.left, c.right, c.zoom, c.width), c.frame) << c.left;
}

TEST(ViewCommands, ZoomMovesTheRulerTheFrameAndTheZoomPanel)
{
    const struct {
        // A pointer to a member function, so that each button's handler runs on its own fresh
        // fixture.
        void (ViewFields::*command)();
        uint32_t before;
        uint32_t after;
    } cases[] = {
        {&ViewFields::ZoomInButtonClick, 5, 2},
        {&ViewFields::ZoomInButtonClick, 3, 1},
        {&ViewFields::ZoomOutButtonClick, 32, 64},
        {&ViewFields::ZoomOutButtonClick, 400, 481}, // 480,000 frames in 1,000 pixels: the maximum is 481
        {&ViewFields::ZoomToExtentsButtonClick, 1, 481},
    };
    for (const auto& c : cases) {
        ViewFixture v(480000, true);
        v.display.zoom = c.before;
        // Opening the document may already have recorded a ruler and a frame. Clearing them lets
        // the size checks count only the command's own updates.
        v.host.rulers.clear();
        v.host.frames.clear();
        (v.fields.*c.command)();
        EXPECT_EQ(v.display.zoom, c.after);
        ASSERT_EQ(v.host.rulers.size(), 1u);
        EXPECT_EQ(v.host.rulers.back().zoom, c.after);
        EXPECT_TRUE(v.host.rulers.back().dataAvailable);
        ASSERT_EQ(v.host.frames.size(), 1u);
        // The expected frame width is the view's span, capped at the file, over the overview's
        // 1,000 frames per pixel. At zoom 481 the span of 481,000 is capped to 480,000, which
        // gives 480 pixels.
        EXPECT_EQ(v.host.frames.back().width, std::min<int64_t>(int64_t(c.after) * 1000, 480000) / 1000);
        // Status panel 4 shows the zoom as "1:" followed by the level.
        EXPECT_EQ(v.host.panels[4], "1:" + std::to_string(c.after));
    }
}

TEST(ViewCommands, ZoomToSelectionAsksTheDisplay)
{
    ViewFixture v(480000, true);
    v.display.start = 1000;
    v.display.end = 21000;
    v.fields.ZoomToSelectionButtonClick();
    // 20,000 frames selected over 1,000 pixels, plus one, gives 21.
    EXPECT_EQ(v.display.zoom, 21u);
    EXPECT_EQ(v.host.panels[4], "1:21");
}

TEST(ViewCommands, ScrollButtons)
{
    ViewFixture v(480000, true);
    // Half a view is 50,000 frames, so scrolling right from 0 lands on 50,000. From 370,000, the
    // sum of 420,000 is capped at the last screen, 380,000.
    v.display.zoom = 100; // a view of 100,000 frames
    v.fields.WaveformRightScrollButtonClick();
    EXPECT_EQ(v.display.left, 50000u);
    v.display.left = 370000;
    v.fields.WaveformRightScrollButtonClick();
    EXPECT_EQ(v.display.left, 380000u); // the last screen
    EXPECT_EQ(v.host.rulers.back().left, 380000u);
    EXPECT_EQ(v.host.frames.back(), (OverviewFrame{380, 100}));
    v.display.left = 30000;
    v.fields.WaveformLeftScrollButtonClick();
    EXPECT_EQ(v.display.left, 0u);

    // At 500 frames, zoom 1 and 1,000 pixels, the view is wider than the file, so maxPosition is 0
    // and no scroll is asked of the display.
    ViewFixture shortFile(500, true);
    shortFile.display.zoom = 1;
    shortFile.fields.WaveformRightScrollButtonClick();
    EXPECT_EQ(shortFile.display.scrolls, 0);
}

TEST(ViewCommands, NothingHappensWithoutADocument)
{
    FakeHost host;
    ViewFields fields(host, false, k44);
    fields.setDocument(nullptr);
    host.frames.clear();
    fields.ZoomInButtonClick();
    fields.ZoomOutButtonClick();
    fields.ZoomToExtentsButtonClick();
    fields.WaveformLeftScrollButtonClick();
    fields.WaveformRightScrollButtonClick();
    // Every handler is called once with no document open. None may draw a frame, and the edited
    // caret text is not kept.
    fields.WaveformBaseCaretPositionChange();
    fields.beginCaretEdit();
    fields.endCaretEdit(QStringLiteral("001:00:000"));
    EXPECT_TRUE(host.frames.empty());
    // With no document, the caret shows zero in the time form the fields were built with.
    EXPECT_EQ(host.text(PositionField::Caret), "000:00:000");
    ASSERT_EQ(host.rulers.size(), 1u);
    EXPECT_FALSE(host.rulers.back().dataAvailable);
    EXPECT_EQ(host.rulers.back().format, k44);
    for (int i = 0; i < kEditorStatusPanelCount; ++i)
        EXPECT_EQ(host.panels[i], "") << i;
}

TEST(ViewCommands, TheRulerIsSetOnlyWhenItChanges)
{
    ViewFixture v(480000, true);
    // The ruler is compared with the one already set, so unchanged calls add nothing.
    const size_t before = v.host.rulers.size();
    v.fields.UpdateRuler();
    v.fields.WaveformBaseCaretPositionChange();
    EXPECT_EQ(v.host.rulers.size(), before);
    // A zoom of 0 reads as 1, which differs from the default of 32, so exactly one new ruler is
    // expected.
    v.display.zoom = 0;
    v.fields.UpdateRuler();
    ASSERT_EQ(v.host.rulers.size(), before + 1);
    EXPECT_EQ(v.host.rulers.back().zoom, 1u); // a zoom of 0 counts as 1
}

TEST(ViewCommands, SetZoomFollowsOnlyASuccessfulRendering)
{
    ViewFixture v(480000, true);
    // SetZoom passes the display's return code through. On 0, the ruler follows the new zoom and
    // left.
    EXPECT_EQ(v.fields.SetZoom(v.display, 64, 1000), 0);
    EXPECT_EQ(v.host.rulers.back().zoom, 64u);
    EXPECT_EQ(v.host.rulers.back().left, 1000u);
    const size_t before = v.host.rulers.size();
    // A nonzero code stands for a failed rendering: the code comes back and the ruler stays as it
    // was.
    v.display.drawCode = 112;
    EXPECT_EQ(v.fields.SetZoom(v.display, 8, 0), 112);
    EXPECT_EQ(v.host.rulers.size(), before);
}

// The sample form pads to at least eight digits, or nine when the total needs them, and its mask
// widens to match. The time form is minutes:seconds:milliseconds. For example, 1,500 ms at 48 kHz
// is 72,000 frames, and 47,999 frames is 999.98 ms, which shows as 999.
TEST(ViewFields, FieldTextsInBothForms)
{
    const struct {
        bool samples;
        uint32_t total;
        uint32_t value;
        int unit;
        const char* text;
        const char* mask;
    } cases[] = {
        {true, 480000, 48000, frames, "00048000", "99999999"},
        {true, 480000, 1500, ms, "00072000", "99999999"},
        {false, 480000, 48000, frames, "000:01:000", "999:99:999"},
        {false, 480000, 61005, ms, "001:01:005", "999:99:999"},
        {false, 480000, 47999, frames, "000:00:999", "999:99:999"}, // frames to ms truncates
        {true, kThreeHours48, kThreeHours48, frames, "518400000", "999999999"},
        {true, kThreeHours48, 0, frames, "000000000", "999999999"},
        {false, kThreeHours48, kThreeHours48, frames, "180:00:000", "999:99:999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ViewFixture v(c.total, c.samples);
        v.fields.ShowCaretPosition(c.value, c.unit);
        v.fields.ShowSelectionField(c.value, c.unit, PositionField::SelectionEnd);
        EXPECT_EQ(v.host.text(PositionField::Caret), c.text);
        EXPECT_EQ(v.host.text(PositionField::SelectionEnd), c.text);
        EXPECT_EQ(v.host.mask, c.mask);
    }
}

// A typed value is clamped to the file's end. In the 441,000-frame case at 48 kHz, one millisecond
// is 48 frames, and 179:59:999 is 10,799,999 ms × 48 = 518,399,952 frames. "000:60:000" and "1:2"
// are refused, so the caret stays at 4,800, which is 000:00:100.
TEST(ViewFields, EditingTheCaretField)
{
    // The caret starts at 4,800 (100 ms) inside a selection from 2,400 to 7,200.
    const struct {
        bool samples;
        uint32_t total;
        std::optional<const char*> typed; // none: Esc
        uint32_t caret;
        const char* shown;
        bool accepted; // the text was a position: the overview frame follows
        bool moved;
    } cases[] = {
        {true, 480000, "00048000", 48000, "00048000", true, true},
        {true, 480000, "    1234", 1234, "00001234", true, true},
        {true, 480000, "00480000", 480000, "00480000", true, true},
        {true, 480000, "00480001", 480000, "00480000", true, true}, // past the end: the end
        {true, 480000, "99999999", 480000, "00480000", true, true},
        {true, 480000, "00004800", 4800, "00004800", true, false}, // where it was: no move
        {true, 480000, "12x", 4800, "00004800", false, false},     // no number: as it was
        {true, 480000, std::nullopt, 4800, "00004800", false, false},
        {false, 480000, "000:01:000", 48000, "000:01:000", true, true},
        {false, 480000, "000:10:001", 480000, "000:10:000", true, true},
        {false, 480000, "000:60:000", 4800, "000:00:100", false, false},
        {false, 480000, "1:2", 4800, "000:00:100", false, false},
        // a typed millisecond lands on a whole frame, and the field shows where it landed
        {false, 441000, "000:00:001", 48, "000:00:001", true, true},
        {true, kThreeHours48, "518399999", 518399999, "518399999", true, true},
        {true, kThreeHours48, "600000000", kThreeHours48, "518400000", true, true},
        {false, kThreeHours48, "179:59:999", 518399952, "179:59:999", true, true},
        {false, kThreeHours48, "999:00:000", kThreeHours48, "180:00:000", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.value_or("Esc"));
        ViewFixture v(c.total, c.samples);
        v.display.caretAt = 4800;
        v.display.start = 2400;
        v.display.end = 7200;
        // The fields learn the caret before the edit starts. Frames and states are then cleared so
        // that only the edit's effects are counted.
        v.fields.WaveformBaseCaretPositionChange();
        v.host.frames.clear();
        v.host.states.clear();
        v.fields.beginCaretEdit();
        EXPECT_TRUE(v.fields.caretEditing());
        v.fields.endCaretEdit(c.typed ? std::optional(QString::fromLatin1(*c.typed)) : std::nullopt);
        EXPECT_FALSE(v.fields.caretEditing());
        EXPECT_EQ(v.display.caretAt, c.caret);
        EXPECT_EQ(v.host.text(PositionField::Caret), c.shown);
        // Reading the field gives the caret as finally shown, so after a refused text it reads
        // 4,800 again.
        EXPECT_EQ(v.fields.ReadPositionField(frames), c.caret);
        EXPECT_EQ(v.host.frames.size(), c.accepted ? 1u : 0u);
        // a move clears the selection and both selection fields, and the selection's commands go off
        EXPECT_EQ(v.display.end, c.moved ? 0u : 7200u);
        EXPECT_EQ(v.host.states, c.moved ? std::vector{ControlState::SelectionEmpty} : std::vector<ControlState>{});
        // Emptied selection fields show the empty text the host last received with the masks.
        if (c.moved) {
            EXPECT_EQ(v.host.text(PositionField::SelectionStart), v.host.empty);
            EXPECT_EQ(v.host.text(PositionField::SelectionEnd), v.host.empty);
        }
    }
}

// The caret at the end and a position typed past it: lowered to the end, that is no move, so the
// selection stays.
TEST(ViewFields, APositionPastTheEndIsNoMoveForACaretAtTheEnd)
{
    for (const bool samples : {true, false}) {
        ViewFixture v(480000, samples);
        v.display.caretAt = 480000;
        v.display.start = 2400;
        v.display.end = 7200;
        v.fields.WaveformBaseCaretPositionChange();
        v.fields.beginCaretEdit();
        // Both texts are past the 480,000-frame end: 999,999 frames, and 20 minutes against a
        // 10-second file.
        v.fields.endCaretEdit(samples ? QStringLiteral("00999999") : QStringLiteral("020:00:000"));
        EXPECT_EQ(v.display.caretAt, 480000u);
        EXPECT_EQ(v.display.end, 7200u);
        EXPECT_EQ(v.host.text(PositionField::Caret), samples ? "00480000" : "000:10:000");
    }
}

TEST(ViewFields, ReadingTheCaretFieldInMilliseconds)
{
    ViewFixture v(480000, true);
    v.fields.beginCaretEdit();
    // 72,000 frames read in milliseconds is 1,500. The time text 000:01:500 read in frames is
    // 1,500 × 48 = 72,000.
    v.fields.endCaretEdit(QStringLiteral("00072000"));
    EXPECT_EQ(v.fields.ReadPositionField(ms), 1500u);
    ViewFixture t(480000, false);
    t.fields.beginCaretEdit();
    t.fields.endCaretEdit(QStringLiteral("000:01:500"));
    EXPECT_EQ(t.fields.ReadPositionField(ms), 1500u);
    EXPECT_EQ(t.fields.ReadPositionField(frames), 72000u);
}

TEST(ViewFields, EditingTheSelectionFields)
{
    const struct {
        bool samples;
        PositionField which;
        const char* typed;
        uint32_t start; // the display's selection afterwards
        uint32_t end;
        const char* startText;
        const char* endText;
        std::optional<ControlState> state;
        int selectionsSet;
    } cases[] = {
        {true, PositionField::SelectionEnd, "00002000", 960, 2000, "00000960", "00002000", ControlState::SelectionNotEmpty, 1},
        // typed with the end before the start: stored from the smaller to the larger
        {true, PositionField::SelectionEnd, "00000500", 500, 960, "00000960", "00000500", ControlState::SelectionNotEmpty, 1},
        {true, PositionField::SelectionEnd, "00000960", 960, 960, "00000960", "00000960", ControlState::SelectionEmpty, 1},
        // past the end: the end, shown in the field
        {true, PositionField::SelectionEnd, "09999999", 960, 480000, "00000960", "00480000", ControlState::SelectionNotEmpty, 1},
        // the selection the display has already is not set again
        {true, PositionField::SelectionStart, "00000960", 960, 2976, "00000960", "00002976", ControlState::SelectionNotEmpty, 0},
        {true, PositionField::SelectionStart, "-1", 960, 2976, "00000960", "00002976", std::nullopt, 0},
        {false, PositionField::SelectionStart, "000:00:500", 2976, 24000, "000:00:500", "000:00:062", ControlState::SelectionNotEmpty, 1},
        {false, PositionField::SelectionEnd, "001:00:000", 960, 480000, "000:00:020", "000:10:000", ControlState::SelectionNotEmpty, 1},
        {false, PositionField::SelectionEnd, "000:00:1000", 960, 2976, "000:00:020", "000:00:062", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // 960 and 2,976 frames are whole milliseconds (20 and 62) at 48 kHz
        ViewFixture v(480000, c.samples);
        // The fields are told of the selection from 960 to 2,976. The fake display, which does not
        // hear of it, is set by hand, and states are cleared so that only the edit's state is
        // compared.
        v.fields.WaveformBaseSelection(960, 2976);
        v.display.start = 960;
        v.display.end = 2976;
        v.host.states.clear();
        // The selection fields keep the text as typed, even when the display stores the ends
        // swapped. In the time case, 000:00:500 is 24,000 frames, past the end at 2,976, so the
        // display holds 2,976 to 24,000. "-1" and "000:00:1000" are refused, leaving the selection
        // and the states untouched.
        v.fields.endSelectionEdit(c.which, QString::fromLatin1(c.typed));
        EXPECT_EQ(v.display.start, c.start);
        EXPECT_EQ(v.display.end, c.end);
        EXPECT_EQ(v.display.selectionsSet, c.selectionsSet);
        EXPECT_EQ(v.host.text(PositionField::SelectionStart), c.startText);
        EXPECT_EQ(v.host.text(PositionField::SelectionEnd), c.endText);
        EXPECT_EQ(v.host.states.empty() ? std::nullopt : std::optional(v.host.states.back()), c.state);
    }

    // Esc on a selection field sets nothing and reports no state.
    ViewFixture esc(480000, true);
    esc.fields.WaveformBaseSelection(1000, 3000);
    esc.host.states.clear();
    esc.fields.endSelectionEdit(PositionField::SelectionStart, std::nullopt);
    EXPECT_EQ(esc.display.selectionsSet, 0);
    EXPECT_TRUE(esc.host.states.empty());
}

TEST(ViewFields, TheDisplaysSelectionAndSelectMenus)
{
    ViewFixture v(480000, true);
    // An empty selection (start equal to end) reports SelectionEmpty, and a non-empty one reports
    // SelectionNotEmpty.
    v.fields.WaveformBaseSelection(20, 20);
    EXPECT_EQ(v.host.states.back(), ControlState::SelectionEmpty);
    v.fields.WaveformBaseSelection(20, 4000);
    EXPECT_EQ(v.host.states.back(), ControlState::SelectionNotEmpty);
    EXPECT_EQ(v.host.text(PositionField::SelectionStart), "00000020");
    EXPECT_EQ(v.host.text(PositionField::SelectionEnd), "00004000");

    // Select All covers the whole file, which turns the Select All item off and Select None on.
    v.fields.EditSelectAllMenuClick();
    EXPECT_EQ(v.display.end, 480000u);
    EXPECT_EQ(v.host.selectAllOn, false);
    EXPECT_EQ(v.host.selectNoneOn, true);
    v.display.caretAt = 5000;
    v.fields.WaveformBaseCaretPositionChange();
    v.fields.WaveformBaseSelection(0, 480000);
    // Select None is expected to move the caret to 0 and clear the selection.
    v.fields.EditSelectNoneMenuClick();
    EXPECT_EQ(v.display.caretAt, 0u);
    EXPECT_EQ(v.display.end, 0u);
    // The display does not tell of this clear: the fields and the commands follow all the same.
    EXPECT_EQ(v.host.states.back(), ControlState::SelectionEmpty);
    EXPECT_EQ(v.host.text(PositionField::SelectionStart), v.host.empty);
    EXPECT_EQ(v.host.text(PositionField::SelectionEnd), v.host.empty);
    EXPECT_EQ(v.host.text(PositionField::Caret), "00000000");
    EXPECT_EQ(v.host.selectAllOn, true);
    EXPECT_EQ(v.host.selectNoneOn, false);
}

TEST(ViewFields, SwitchingTheFormRewritesEverythingAtOnce)
{
    // The document is three hours long at 48 kHz, 10,800,000 ms. The caret is at 61 seconds, and
    // the selection is given end first, so both forms must show the smaller end as the start.
    ViewFixture v(kThreeHours48, false, k48, 10800000);
    v.display.caretAt = 48000 * 61;
    v.display.start = kThreeHours48;
    v.display.end = 48000;
    v.fields.setPositionForm(true);
    EXPECT_TRUE(v.fields.samples());
    EXPECT_EQ(v.host.mask, "999999999");
    EXPECT_EQ(v.host.text(PositionField::Caret), "002928000");
    EXPECT_EQ(v.host.text(PositionField::SelectionStart), "000048000"); // the smaller end
    EXPECT_EQ(v.host.text(PositionField::SelectionEnd), "518400000");
    EXPECT_TRUE(v.host.rulers.back().samples);
    // Panel 5 shows the file's length in the current form.
    EXPECT_EQ(v.host.panels[5], "518400000");

    v.fields.setPositionForm(false);
    EXPECT_EQ(v.host.mask, "999:99:999");
    EXPECT_EQ(v.host.empty, "000:00:000");
    EXPECT_EQ(v.host.text(PositionField::Caret), "001:01:000");
    EXPECT_EQ(v.host.text(PositionField::SelectionStart), "000:01:000");
    EXPECT_EQ(v.host.text(PositionField::SelectionEnd), "180:00:000");
    EXPECT_FALSE(v.host.rulers.back().samples);
    EXPECT_EQ(v.host.panels[5], "180:00:000");

    FakeHost host;
    // With no document, switching to samples still sets the eight-digit mask, a zero caret and a
    // sample ruler.
    ViewFields none(host, false, k44);
    none.setPositionForm(true);
    EXPECT_EQ(host.mask, "99999999");
    EXPECT_EQ(host.text(PositionField::Caret), "00000000");
    EXPECT_TRUE(host.rulers.back().samples);
}

// The six panels are the name, rate, bit depth, channels, zoom and length. For example, 441,000
// frames at 44,100 Hz is 10 seconds, which shows as 000:10:000 or as 441000. With no document,
// every panel is empty.
TEST(ViewFields, StatusPanels)
{
    FakeDisplay mono(441000);
    mono.zoom = 4;
    FakeDisplay stereo(kThreeHours48);
    stereo.zoom = 518401;
    // The fields are, in order: display, format, length in milliseconds and name, the same fields
    // the fixture fills in.
    const ViewDocument monoDocument{&mono, k44, 10000, QStringLiteral("Untitled1.wav")};
    const ViewDocument stereoDocument{&stereo, k48, 10800000, QStringLiteral("Show.wav")};
    const struct {
        const ViewDocument* document;
        bool samples;
        EditorStatusPanels panels;
    } cases[] = {
        {&monoDocument, false, {"Untitled1.wav", "44100 Hz", "8 Bit", "Mono", "1:4", "000:10:000"}},
        {&monoDocument, true, {"Untitled1.wav", "44100 Hz", "8 Bit", "Mono", "1:4", "441000"}},
        {&stereoDocument, true, {"Show.wav", "48000 Hz", "16 Bit", "Stereo", "1:518401", "518400000"}},
        {&stereoDocument, false, {"Show.wav", "48000 Hz", "16 Bit", "Stereo", "1:518401", "180:00:000"}},
        {nullptr, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorStatusPanels(c.document, c.samples), c.panels);
}

} // namespace
