/*
 * Applies the view's rules for the current document through ViewHost and ViewDisplay. setDocument
 * copies the document only when it has a display, so every path that finds m_document set also
 * finds a display. m_texts mirrors the text of each position field: the show methods write it, the
 * edit methods put the typed text into it, and fieldValue parses it without asking the widgets.
 * Zoom and scroll commands change the display, then bring the ruler and the overview frame along
 * with it.
 */
#include "editor/window/ViewFields.h"

#include "platform/wave/WaveUtil.h"

#include <algorithm>
#include <limits>

uint32_t zoomInLevel(uint32_t level)
{
    // 8 gives 4 and 5 gives 2; 3, 2, 1 and 0 all give 1, so the level never drops below 1.
    return level > 3 ? level / 2 : 1;
}

uint32_t zoomOutLevel(uint32_t level, uint32_t maxLevel)
{
    // The double is taken in 64 bits so it cannot wrap. With maxLevel 1000, level 400 gives 800
    // and level 512 gives 1000.
    const uint64_t doubled = uint64_t(level) * 2;
    return doubled < maxLevel ? uint32_t(doubled) : maxLevel;
}

namespace {

uint64_t halfView(uint32_t zoom, int width)
{
    // A negative width counts as 0. With zoom 100 and width 801 the half view is 40050 frames.
    return uint64_t(zoom) * uint64_t(std::max(width, 0)) / 2;
}

} // namespace

uint32_t scrollLeftTarget(uint32_t left, uint32_t zoom, int width)
{
    const uint64_t step = halfView(zoom, width);
    // With left 30000, zoom 100 and width 800, the step is 40000, which is at least left, so the
    // target is 0.
    return step >= left ? 0 : uint32_t(left - step);
}

std::optional<uint32_t> scrollRightTarget(uint32_t left, uint32_t zoom, int width, uint32_t maxPosition)
{
    // The sum is taken in 64 bits and clamped to maxPosition, so the result fits in 32 bits.
    const uint32_t target = uint32_t(std::min<uint64_t>(left + halfView(zoom, width), maxPosition));
    if (target == 0)
        return std::nullopt;
    return target;
}

OverviewFrame overviewFrameFor(uint32_t left, uint32_t right, uint32_t overviewZoom, int overviewWidth)
{
    const int64_t zoom = std::max<uint32_t>(overviewZoom, 1);
    const int64_t span = right > left ? int64_t(right - left) : 0;
    // With left 1000, right 5000, zoom 100 and overview width 30, the frame is left 10 and width
    // min(40, 30) = 30. A range with right at or below left gives width 0.
    return {int64_t(left) / zoom, std::min<int64_t>(span / zoom, std::max(overviewWidth, 0))};
}

ViewDisplay::~ViewDisplay() = default;
ViewHost::~ViewHost() = default;

ViewFields::ViewFields(ViewHost& host, bool samples, const WaveFormatEx& recordingFormat)
    : m_host(host)
    , m_samples(samples)
    , m_recordingFormat(recordingFormat)
{
}

ViewDisplay* ViewFields::display() const
{
    return m_document ? m_document->display : nullptr;
}

const WaveFormatEx& ViewFields::conversionFormat() const
{
    // With no document open, positions are converted in the recording format.
    return m_document ? m_document->format : m_recordingFormat;
}

uint32_t ViewFields::totalSamples() const
{
    return display() ? display()->totalSamples() : 0;
}

PositionBox ViewFields::box() const
{
    // The box bounds its text by the display's total samples, which is 0 without a document.
    return PositionBox(m_samples ? kPositionFrames : kPositionMilliseconds, conversionFormat(), totalSamples());
}

void ViewFields::setDocument(const ViewDocument* document)
{
    // The old document is dropped first, so a null document, or one without a display, leaves
    // none.
    m_document.reset();
    if (document && document->display)
        m_document = *document;
    // The masks are applied before the positions are shown, because applyMasks blanks all three
    // fields.
    applyMasks();
    if (display()) {
        showDisplayPositions();
        MoveOverviewFrame();
    }
    // The ruler and the status bar are updated even without a document, so they go back to empty.
    UpdateRuler();
    UpdateStatusBar();
}

void ViewFields::showDisplayPositions()
{
    // The caller must check that a display exists.
    const ViewDisplay& d = *display();
    ShowCaretPosition(d.caret(), kPositionFrames);
    ShowSelectionField(std::min(d.selectionStart(), d.selectionEnd()), kPositionFrames, PositionField::SelectionStart);
    ShowSelectionField(std::max(d.selectionStart(), d.selectionEnd()), kPositionFrames, PositionField::SelectionEnd);
}

void ViewFields::applyMasks()
{
    const PositionBox b = box();
    // The text a field shows for position 0 is also the mask's empty text.
    const QString empty = b.text(0, kPositionFrames);
    m_host.setFieldMasks(b.inputMask(), empty);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        m_texts[i] = empty;
        m_host.setFieldText(PositionField(i), empty);
    }
}

void ViewFields::followZoom()
{
    UpdateRuler();
    MoveOverviewFrame();
    // Only the zoom panel changes; it uses the same text as panel 4 of editorStatusPanels.
    m_host.setStatusPanel(4, QStringLiteral("1:") + QString::number(display()->zoomLevel()));
}

void ViewFields::ZoomInButtonClick()
{
    if (ViewDisplay* d = display()) {
        d->setZoomLevel(zoomInLevel(d->zoomLevel()));
        followZoom();
    }
}

void ViewFields::ZoomOutButtonClick()
{
    if (ViewDisplay* d = display()) {
        d->setZoomLevel(zoomOutLevel(d->zoomLevel(), d->maxZoomLevel()));
        followZoom();
    }
}

void ViewFields::ZoomToExtentsButtonClick()
{
    if (ViewDisplay* d = display()) {
        d->setZoomLevel(d->maxZoomLevel());
        followZoom();
    }
}

void ViewFields::ZoomToSelectionButtonClick()
{
    if (ViewDisplay* d = display()) {
        d->zoomToSelection();
        followZoom();
    }
}

void ViewFields::WaveformLeftScrollButtonClick()
{
    if (ViewDisplay* d = display()) {
        d->setLeftSample(scrollLeftTarget(d->leftSample(), d->zoomLevel(), d->clientWidth()));
        UpdateRuler();
        MoveOverviewFrame();
    }
}

void ViewFields::WaveformRightScrollButtonClick()
{
    if (ViewDisplay* d = display()) {
        // When there is no target, the left sample stays the same, but the ruler and the overview
        // are still refreshed.
        if (const auto target = scrollRightTarget(d->leftSample(), d->zoomLevel(), d->clientWidth(), d->maxPosition()))
            d->setLeftSample(*target);
        UpdateRuler();
        MoveOverviewFrame();
    }
}

int ViewFields::SetZoom(ViewDisplay& display, uint32_t level, uint32_t left)
{
    const int code = display.drawView(level, left);
    // On failure the ruler is left as it was. The overview frame is not moved here.
    if (code == 0)
        UpdateRuler();
    return code;
}

void ViewFields::UpdateRuler()
{
    RulerView ruler;
    ruler.samples = m_samples;
    ruler.format = conversionFormat();
    // Without a display the ruler keeps its defaults: zoom 1, left 0, no data.
    if (ViewDisplay* d = display()) {
        ruler.zoom = std::max<uint32_t>(d->zoomLevel(), 1);
        ruler.left = d->leftSample();
        ruler.dataAvailable = d->totalSamples() > 0;
    }
    // m_ruler starts empty, so the first call always reaches the host; after that, only changes
    // do.
    if (m_ruler != ruler) {
        m_ruler = ruler;
        m_host.setRuler(ruler);
    }
}

void ViewFields::MoveOverviewFrame()
{
    if (ViewDisplay* d = display())
        m_host.setOverviewFrame(
            overviewFrameFor(d->leftSample(), d->rightSample(), m_host.overviewZoomLevel(), m_host.overviewWidth()));
}

void ViewFields::UpdateStatusBar()
{
    // Writes all six panels; with no document each one gets empty text.
    const EditorStatusPanels panels = editorStatusPanels(m_document ? &*m_document : nullptr, m_samples);
    for (int i = 0; i < kEditorStatusPanelCount; ++i)
        m_host.setStatusPanel(i, panels[size_t(i)]);
}

void ViewFields::showField(PositionField field, uint32_t value, int unit)
{
    // The text is kept so that a later fieldValue parses exactly what the field shows.
    m_texts[size_t(field)] = box().text(value, unit);
    m_host.setFieldText(field, m_texts[size_t(field)]);
}

void ViewFields::ShowCaretPosition(uint32_t value, int unit)
{
    showField(PositionField::Caret, value, unit);
}

void ViewFields::ShowSelectionField(uint32_t value, int unit, PositionField which)
{
    showField(which, value, unit);
}

std::optional<ViewFields::FieldValue> ViewFields::fieldValue(PositionField field, int unit) const
{
    const PositionBox b = box();
    const QString& text = m_texts[size_t(field)];
    const auto typed = b.typedValue(text);
    if (!typed)
        return std::nullopt;
    const WaveFormatEx& format = conversionFormat();
    const auto convert = [&](uint32_t value, int from) {
        // Converts only when the units differ.
        return from == unit ? value : uint32_t(ConvertPosition(value, from, unit, &format));
    };
    if (m_document) {
        const auto frame = b.typedFrame(text);
        const uint32_t total = totalSamples();
        // Only a position parsed as a frame is clamped. With 44100 total frames, a typed 50000
        // gives {44100, true} in unit frames.
        if (frame && *frame > total)
            return FieldValue{convert(total, kPositionFrames), true};
    }
    // Milliseconds are 32 bits (typedValue); only sample numbers typed without a document are more.
    const auto value = uint32_t(std::min<uint64_t>(*typed, std::numeric_limits<uint32_t>::max()));
    return FieldValue{convert(value, m_samples ? kPositionFrames : kPositionMilliseconds), false};
}

std::optional<uint32_t> ViewFields::ReadPositionField(int unit) const
{
    const auto value = fieldValue(PositionField::Caret, unit);
    if (!value)
        return std::nullopt;
    return value->value;
}

std::optional<uint32_t> ViewFields::ReadSelectionField(int unit, PositionField which)
{
    const auto value = fieldValue(which, unit);
    if (!value)
        return std::nullopt;
    if (value->lowered)
        ShowSelectionField(totalSamples(), kPositionFrames, which);
    return value->value;
}

void ViewFields::MoveCaret(uint32_t sample)
{
    ViewDisplay* d = display();
    if (!d)
        return;
    // The selection is cleared before the caret moves, so both selection fields show 0 and the
    // selection's commands go off.
    clearSelection(*d);
    d->setCaret(sample);
    // The field shows the caret as it landed: a typed millisecond is a whole frame now.
    ShowCaretPosition(d->caret(), kPositionFrames);
    UpdateRuler();
}

void ViewFields::setSelection(uint32_t a, uint32_t b)
{
    ViewDisplay* d = display();
    const uint32_t low = std::min(a, b);
    const uint32_t high = std::max(a, b);
    if (!d)
        return;
    // The display is not called when it already holds this selection; the control state is set
    // either way.
    if (d->selectionStart() != low || d->selectionEnd() != high)
        d->setSelection(low, high);
    m_host.setControlState(low == high ? ControlState::SelectionEmpty : ControlState::SelectionNotEmpty);
}

void ViewFields::clearSelection(ViewDisplay& d)
{
    d.clearSelection();
    ShowSelectionField(0, kPositionFrames, PositionField::SelectionStart);
    ShowSelectionField(0, kPositionFrames, PositionField::SelectionEnd);
    m_host.setControlState(ControlState::SelectionEmpty);
}

void ViewFields::beginCaretEdit()
{
    m_caretEditing = true;
    // Keeps the caret from before the edit, so endCaretEdit can tell whether the typed position
    // moved it.
    m_caretBeforeEdit = display() ? display()->caret() : 0;
}

void ViewFields::endCaretEdit(const std::optional<QString>& typed)
{
    // An end with no edit started is ignored.
    if (!m_caretEditing)
        return;
    m_caretEditing = false;
    if (!typed)
        return;
    const QString before = m_texts[size_t(PositionField::Caret)];
    // The typed text goes into m_texts so that fieldValue parses it; if it is no position, the
    // text from before is put back.
    m_texts[size_t(PositionField::Caret)] = *typed;
    m_host.setFieldText(PositionField::Caret, *typed);
    const auto value = fieldValue(PositionField::Caret, kPositionFrames);
    if (!value || !display()) {
        m_texts[size_t(PositionField::Caret)] = before;
        m_host.setFieldText(PositionField::Caret, before);
        return;
    }
    if (value->lowered)
        ShowCaretPosition(value->value, kPositionFrames);
    // The caret moves only if the value changed, because MoveCaret clears the selection; typing
    // the same position keeps the selection.
    if (value->value != m_caretBeforeEdit)
        MoveCaret(value->value);
    MoveOverviewFrame();
}

void ViewFields::endSelectionEdit(PositionField which, const std::optional<QString>& typed)
{
    if (!typed || which == PositionField::Caret)
        return;
    const QString before = m_texts[size_t(which)];
    m_texts[size_t(which)] = *typed;
    m_host.setFieldText(which, *typed);
    // Both fields are parsed before either one is applied. If one fails, only the field being
    // edited gets its old text back.
    const auto start = fieldValue(PositionField::SelectionStart, kPositionFrames);
    const auto end = fieldValue(PositionField::SelectionEnd, kPositionFrames);
    if (!start || !end || !display()) {
        m_texts[size_t(which)] = before;
        m_host.setFieldText(which, before);
        return;
    }
    // Both fields parsed above, so these reads give values. A value past the end is lowered, and
    // its field is rewritten.
    const uint32_t a = *ReadSelectionField(kPositionFrames, PositionField::SelectionStart);
    const uint32_t b = *ReadSelectionField(kPositionFrames, PositionField::SelectionEnd);
    setSelection(a, b);
}

void ViewFields::WaveformBaseSelection(uint32_t start, uint32_t end)
{
    // The display already holds this selection, so only the fields and the control state follow
    // it.
    ShowSelectionField(start, kPositionFrames, PositionField::SelectionStart);
    ShowSelectionField(end, kPositionFrames, PositionField::SelectionEnd);
    m_host.setControlState(start == end ? ControlState::SelectionEmpty : ControlState::SelectionNotEmpty);
}

void ViewFields::WaveformBaseCaretPositionChange()
{
    if (ViewDisplay* d = display()) {
        ShowCaretPosition(d->caret(), kPositionFrames);
        UpdateRuler();
        MoveOverviewFrame();
    }
}

void ViewFields::EditSelectAllMenuClick()
{
    if (ViewDisplay* d = display())
        d->selectAll();
    m_host.setSelectItems(false, true);
}

void ViewFields::EditSelectNoneMenuClick()
{
    if (ViewDisplay* d = display()) {
        d->setCaret(0);
        clearSelection(*d);
        // The caret is moved to 0 and the field shows 0.
        ShowCaretPosition(0, kPositionFrames);
    }
    m_host.setSelectItems(true, false);
}

void ViewFields::setPositionForm(bool samples)
{
    m_samples = samples;
    // applyMasks blanks the fields, so the display's positions are shown again afterwards in the
    // new form.
    applyMasks();
    UpdateRuler();
    if (display()) {
        showDisplayPositions();
        UpdateStatusBar();
    }
}

EditorStatusPanels editorStatusPanels(const ViewDocument* document, bool samples)
{
    if (!document || !document->display)
        return {};
    const WaveFormatEx& f = document->format;
    const uint32_t total = document->display->totalSamples();
    return {
        document->displayName,
        QString::number(f.samplesPerSec) + QStringLiteral(" Hz"),
        QString::number(f.bitsPerSample) + QStringLiteral(" Bit"),
        f.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"),
        QStringLiteral("1:") + QString::number(document->display->zoomLevel()),
        samples ? QString::number(total)
                : PositionBox(kPositionMilliseconds, f, total).text(document->lengthMs, kPositionMilliseconds),
    };
}
