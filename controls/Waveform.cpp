/*
 * TQzv32WaveDisplay is a widget that shows a wave file, drawing on a WaveDisplayFile member that
 * holds the file name, format, peak cache and the shared view state (left, right, zoom, caret,
 * selection); the file-side methods forward to that member and drop the picture when it reports
 * NothingToDraw. DrawView plans a rendering, builds traces from the peaks or the samples, writes
 * the plan back into the view state, turns each channel's polyline into column spans, and renders
 * them into m_viewImage. paintEvent lays the lazily rendered selection image over m_viewImage for
 * the selected columns and then draws the caret. The caret, scroll, zoom and selection setters
 * change the view state, redraw and schedule a repaint. Mouse drags, with a repeating timer while
 * the pointer is outside, and the caret keys, with Shift extending, drive the selection through
 * the m_extending, m_anchored and m_mouseSelecting flags.
 */
#include "controls/Waveform.h"

#include "controls/Log.h"
#include "controls/WaveViewGeometry.h"
#include "platform/base/Colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

// The caret is drawn as two one-pixel columns (see paintEvent). caretPixel keeps both inside the
// client area.
constexpr int kCaretWidth = 2;
constexpr int kEmptyTextIndent = 5;
constexpr int kEmptyTextPointSize = 8;
// How often a drag repeats its scroll step while the pointer rests outside the view.
constexpr int kAutoScrollIntervalMs = 30;

// Up and Down get no CaretKey, but isClaimedKey still takes them.
std::optional<CaretKey> caretKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Home:
        return CaretKey::Home;
    case Qt::Key_End:
        return CaretKey::End;
    case Qt::Key_Left:
        return CaretKey::Left;
    case Qt::Key_Right:
        return CaretKey::Right;
    default:
        return std::nullopt;
    }
}

// The keys the control takes for itself, so that the form does not use them to move the focus.
bool isClaimedKey(int key)
{
    return caretKeyOf(key).has_value() || key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

// The selection colours start as copies of the waveform and background colours, so by default a
// selection shows with the two colours swapped.
TQzv32WaveDisplay::TQzv32WaveDisplay(QWidget* parent)
    : QWidget(parent)
    , m_axisColor(Qt::red)
    , m_backGroundColor(Qt::black)
    , m_waveFormColor(Qt::white)
    , m_selectionBackGroundColor(m_waveFormColor)
    , m_selectionWaveFormColor(m_backGroundColor)
    , m_caretColor(Qt::green)
    , m_noSamplePresentText(QStringLiteral("No sample present"))
{
    // paintEvent covers the whole widget itself: the border, then either the empty picture or the
    // image scaled to the client area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // The one-pixel margin leaves room for the plain border; setCtl3D changes it to 2 for the
    // sunken panel.
    setContentsMargins(1, 1, 1, 1);
    m_file.setViewWidth(clientWidth());
    // m_layoutSize is the client size of the last layout or rendering. clientResized compares
    // against it to tell a real resize and to find the old width.
    m_layoutSize = contentsRect().size();
    m_autoScroll.setInterval(kAutoScrollIntervalMs);
    // Re-running dragTo at the last pointer x keeps a drag scrolling while the pointer rests
    // outside the view.
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { dragTo(m_dragX); });
}

TQzv32WaveDisplay::~TQzv32WaveDisplay() = default;

QSize TQzv32WaveDisplay::sizeHint() const
{
    return QSize(500, 150);
}

int TQzv32WaveDisplay::clientWidth() const
{
    return std::max(contentsRect().width(), 0);
}

int TQzv32WaveDisplay::clientHeight() const
{
    return std::max(contentsRect().height(), 0);
}

int TQzv32WaveDisplay::clientX(const QMouseEvent* event) const
{
    // The widget x is floored and shifted by the contents origin, so clicks on the left border
    // give negative client positions.
    return int(std::floor(event->position().x())) - contentsRect().left();
}

bool TQzv32WaveDisplay::hasSamples() const
{
    return !m_file.WaveFileName().isEmpty() && m_file.TotalSamples() > 0;
}

// --- File side ---

int TQzv32WaveDisplay::OpenWaveFile(const QString& fileName)
{
    // An empty name leaves the current file and picture untouched.
    if (fileName.isEmpty())
        return WaveDisplayCode::Ok;
    // The empty picture until the owner has the cache and renders.
    m_viewImage = QImage();
    m_layoutSize = contentsRect().size();
    update();
    const int result = m_file.OpenWaveFile(fileName);
    if (result != WaveDisplayCode::Ok)
        return result;
    // These resets happen only after a successful open. On failure the cleared picture stays and
    // the earlier flags remain.
    m_caretShown = m_showCaret;
    m_selectionShown = false;
    m_extending = m_anchored = m_mouseSelecting = false;
    stopDragging();
    return result;
}

int TQzv32WaveDisplay::BuildPeaks(std::atomic<int32_t>& progress)
{
    return m_file.BuildPeaks(progress);
}

std::unique_ptr<PeakBuildJob> TQzv32WaveDisplay::beginPeakBuild(std::atomic<int32_t>& progress)
{
    return m_file.beginPeakBuild(progress);
}

int TQzv32WaveDisplay::finishPeakBuild(PeakBuildJob& job)
{
    return m_file.finishPeakBuild(job);
}

void TQzv32WaveDisplay::CancelPeakBuilding()
{
    m_file.CancelPeakBuilding();
}

void TQzv32WaveDisplay::CloseWave()
{
    // Closing resets every piece of view state this widget keeps: flags, images, traces and spans.
    // It also gives up the focus so no caret key reaches an empty view.
    m_file.CloseWave();
    m_caretShown = false;
    m_selectionShown = false;
    m_extending = m_anchored = m_mouseSelecting = false;
    stopDragging();
    m_viewImage = QImage();
    m_selectionImage = QImage();
    m_traces = WaveTraces{};
    m_spans.clear();
    if (hasFocus())
        clearFocus();
    update();
}

int TQzv32WaveDisplay::SavePeakFile(const QString& peakFileName)
{
    return m_file.SavePeakFile(peakFileName);
}

int TQzv32WaveDisplay::LoadPeakFile(const QString& peakFileName)
{
    const int result = m_file.LoadPeakFile(peakFileName);
    // NothingToDraw means the cache cannot feed a rendering, so the stale picture is dropped and
    // paintEvent shows the empty picture.
    if (result == WaveDisplayCode::NothingToDraw) {
        m_viewImage = QImage();
        update();
    }
    return result;
}

int TQzv32WaveDisplay::LoadPeakFileNoTimeCheck(const QString& peakFileName)
{
    const int result = m_file.LoadPeakFileNoTimeCheck(peakFileName);
    if (result == WaveDisplayCode::NothingToDraw) {
        m_viewImage = QImage();
        update();
    }
    return result;
}

WaveDisplayFile::PeakFileLoad TQzv32WaveDisplay::beginPeakFileLoad(const QString& peakFileName)
{
    return m_file.beginPeakFileLoad(peakFileName);
}

int TQzv32WaveDisplay::finishPeakFileLoad(WaveDisplayFile::PeakFileLoad& load)
{
    const int result = m_file.finishPeakFileLoad(load);
    if (result == WaveDisplayCode::NothingToDraw) {
        m_viewImage = QImage();
        update();
    }
    return result;
}

int TQzv32WaveDisplay::UsePeaks(std::shared_ptr<const PeakCache> peaks)
{
    const int result = m_file.UsePeaks(std::move(peaks));
    if (result == WaveDisplayCode::NothingToDraw) {
        m_viewImage = QImage();
        update();
    }
    return result;
}

void TQzv32WaveDisplay::SetTotalSamples(uint32_t count)
{
    m_file.SetTotalSamples(count);
}

int TQzv32WaveDisplay::DeletePeakRange(uint32_t a, uint32_t b, std::shared_ptr<const PeakCache> shortened)
{
    return m_file.DeletePeakRange(a, b, std::move(shortened));
}

int TQzv32WaveDisplay::GetFileWriteTime(const QString& fileName, int64_t& time)
{
    return m_file.GetFileWriteTime(fileName, time);
}

int TQzv32WaveDisplay::GetLastError(QString* message, int* osError, QString* osMessage) const
{
    return m_file.GetLastError(message, osError, osMessage);
}

uint32_t TQzv32WaveDisplay::MaxZoomLevel()
{
    return m_file.MaxZoomLevel();
}

uint32_t TQzv32WaveDisplay::MaxPosition() const
{
    // Without frames the maximum position is 0.
    return hasSamples() ? maxPositionFor(TotalSamples(), clientWidth(), ZoomLevel()) : 0;
}

// --- Rendering ---

int TQzv32WaveDisplay::DrawView(uint32_t zoom, uint32_t left)
{
    const int width = clientWidth();
    const int height = clientHeight();
    // These early returns report Ok without drawing: no file, an empty client area, or peaks still
    // being built. The last picture stays in place.
    if (m_file.WaveFileName().isEmpty() || width < 1 || height < 1 || m_file.peakState() == PeakState::Building)
        return WaveDisplayCode::Ok;
    const uint32_t total = m_file.TotalSamples();
    // A file with no frames has nothing to render; the caret is only hidden.
    if (total == 0) {
        m_caretShown = false;
        update();
        return WaveDisplayCode::Ok;
    }
    const PeakCache& cache = m_file.peakCache();
    // This check runs before the zoom decides the source, so even rendering from the samples needs
    // a cache with every channel. The code is recorded with the context "drawing".
    if (cache.isEmpty() || int(cache.channels.size()) < m_file.format().channels)
        return m_file.recordViewResult("drawing", WaveDisplayCode::NothingToDraw);

    // planView may correct the zoom and left. They reach the view state below only after the
    // traces succeed, so a failed rendering leaves the former state and image.
    const ViewPlan plan = planView(zoom, left, total, width);
    const int result = plan.fromPeaks
        ? DrawFromPeaks(cache, m_file.format(), plan, height, ScaleVertical, m_traces)
        : DrawFromSamples(m_file.WaveFileName(), m_file.format(), plan, height, ScaleVertical, m_traces);
    if (result != WaveDisplayCode::Ok)
        return m_file.recordViewResult("drawing", result);

    WaveViewState& view = m_file.view();
    view.LeftSamplePos = plan.left;
    view.ZoomLevel = plan.zoom;
    view.RightSamplePos = plan.right;
    m_layoutSize = QSize(width, height);
    // One ColumnSpans per channel is built from its polyline. renderImage uses these spans for
    // both the view image and the selection image.
    m_spans.assign(m_traces.channels.size(), ColumnSpans(width, height));
    for (size_t c = 0; c < m_traces.channels.size(); ++c)
        m_spans[c].addPolyline(m_traces.channels[c].data(), m_traces.channels[c].size());
    renderImage(m_viewImage, QSize(width, height), m_backGroundColor, m_waveFormColor);
    // The selection image is rebuilt from the new spans only when paintEvent next needs it.
    m_selectionImageStale = true;
    update();
    return m_file.recordViewResult("drawing", WaveDisplayCode::Ok);
}

void TQzv32WaveDisplay::renderImage(QImage& image, QSize size, const QColor& background, const QColor& waveform) const
{
    // An image of the right size and format is reused rather than reallocated.
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    if (HideWaveForm)
        image.fill(background);
    else
        paintSpans(image, background.rgb(), waveform.rgb(), m_spans);
    QPainter painter(&image);
    // The axes are painted after the waveform, so they lie on top of it.
    paintAxes(painter, size);
}

void TQzv32WaveDisplay::paintAxes(QPainter& painter, QSize size) const
{
    painter.setPen(QPen(m_axisColor, 0));
    const int channels = m_file.format().channels;
    for (int c = 0; c < channels; ++c) {
        // Each axis sits on its channel band's zero line, computed for the image's height.
        const int y = channelBand(c, channels, size.height()).centre;
        painter.drawLine(0, y, size.width() - 1, y);
    }
}

void TQzv32WaveDisplay::DrawEmptyPicture(QPainter& painter, bool withText) const
{
    // The rectangle starts at 0,0 because paintEvent has already translated the painter to the
    // client origin.
    painter.fillRect(QRect(0, 0, clientWidth(), clientHeight()), m_backGroundColor);
    if (!withText)
        return;
    QFont small = font();
    small.setPointSize(kEmptyTextPointSize);
    painter.setFont(small);
    painter.setPen(m_waveFormColor);
    painter.drawText(QRect(kEmptyTextIndent, kEmptyTextIndent, std::max(clientWidth() - kEmptyTextIndent, 0),
                           std::max(clientHeight() - kEmptyTextIndent, 0)),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_noSamplePresentText);
}

QColor TQzv32WaveDisplay::borderColor() const
{
    const QColor text = palette().color(QPalette::WindowText);
    // A text colour the palette sets explicitly is used as it is. Only the inherited default is
    // adjusted for contrast.
    if (palette().isBrushSet(palette().currentColorGroup(), QPalette::WindowText))
        return text;
    // The palette's own text colour is often the view's background (black on black).
    return platform::legibleColor(text, m_backGroundColor, platform::kEdgeContrast);
}

void TQzv32WaveDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = contentsRect();
    // The sunken panel pairs with the 2-pixel margin set in setCtl3D, and the plain rectangle
    // pairs with the 1-pixel margin.
    if (m_ctl3D)
        qDrawWinPanel(&painter, rect(), palette(), true);
    else
        qDrawPlainRect(&painter, rect(), borderColor(), 1);
    if (client.isEmpty())
        return;
    // From here on, drawing uses client coordinates and cannot spill onto the border.
    painter.setClipRect(client);
    painter.translate(client.topLeft());

    // With no frames, or with the waveform shown but no image yet, the empty picture is drawn,
    // with its text only when the waveform is not hidden. With the waveform hidden, only the
    // background and axes are drawn, and no selection.
    if (!hasSamples() || (!HideWaveForm && m_viewImage.isNull())) {
        DrawEmptyPicture(painter, !HideWaveForm);
    } else if (HideWaveForm) {
        DrawEmptyPicture(painter, false);
        paintAxes(painter, client.size());
    } else {
        const QRect target(0, 0, client.width(), client.height());
        // drawImage stretches the image when a resize has not been rendered yet.
        painter.drawImage(target, m_viewImage);
        const std::optional<SelectionColumns> selected = m_selectionShown && m_enableSelection
            ? selectionColumns(SelectionStartPos(), SelectionEndPos(), LeftSamplePos(), RightSamplePos(), ZoomLevel(),
                               client.width())
            : std::nullopt;
        // The selection is drawn by copying columns x1..x2 of the selection image over the view
        // image.
        if (selected && selected->x2 > selected->x1) {
            if (m_selectionImageStale) {
                renderImage(m_selectionImage, m_viewImage.size(), m_selectionBackGroundColor, m_selectionWaveFormColor);
                m_selectionImageStale = false;
            }
            // The images match the client size unless a resize has not been rendered yet.
            const double scale = double(m_selectionImage.width()) / client.width();
            // For example, an image 400 wide in a client area 500 wide gives a scale of 0.8, so
            // client columns 100..200 read image columns 80..160.
            const QRectF source(selected->x1 * scale, 0, (selected->x2 - selected->x1) * scale, m_selectionImage.height());
            painter.drawImage(QRectF(selected->x1, 0, selected->x2 - selected->x1, client.height()), m_selectionImage, source);
        }
    }

    if (const std::optional<int> x = caretPixel()) {
        painter.fillRect(QRect(*x, 0, 1, client.height()), m_caretColor);
        // The second column is darker, so the caret stays visible on a background of its own
        // colour.
        painter.fillRect(QRect(*x + 1, 0, 1, client.height()), m_caretColor.darker(150));
    }
}

std::optional<int> TQzv32WaveDisplay::caretPixel() const
{
    // The caret shows only when both flags are on and a file is open.
    if (!m_caretShown || !m_showCaret || m_file.WaveFileName().isEmpty())
        return std::nullopt;
    const uint32_t caret = CaretPositionBySamples();
    // Right is inclusive here, so a caret on the frame after the last visible one, such as the
    // file's end, is still drawn.
    if (hasSamples() && (caret < LeftSamplePos() || caret > RightSamplePos()))
        return std::nullopt;
    // A file with no frames draws the caret at column 0.
    const int64_t x = hasSamples() ? sampleToPixel(caret, ZoomLevel(), LeftSamplePos()) : 0;
    // Kept whole inside the client area, so that a caret at the end of the file shows.
    return int(std::clamp<int64_t>(x, 0, std::max(clientWidth() - kCaretWidth, 0)));
}

void TQzv32WaveDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    clientResized();
}

void TQzv32WaveDisplay::clientResized()
{
    m_file.setViewWidth(clientWidth());
    const QSize size = contentsRect().size();
    // An empty size never overwrites m_layoutSize, so the next real size is compared with the last
    // real one.
    if (size == m_layoutSize || !hasSamples() || size.isEmpty()) {
        if (!size.isEmpty())
            m_layoutSize = size;
        update();
        return;
    }
    // This reads the old width from m_layoutSize, so it must come before m_layoutSize is replaced
    // below.
    const std::optional<uint32_t> refit = zoomRefitForResize(LeftSamplePos(), RightSamplePos(), ZoomLevel(),
                                                             TotalSamples(), m_layoutSize.width(), size.width(),
                                                             m_refitCount);
    const bool heightChanged = size.height() != m_layoutSize.height();
    m_layoutSize = size;
    if (!refit) {
        // The same zoom from the same first frame, drawn for the new size.
        if (!m_viewImage.isNull())
            DrawView(ZoomLevel(), LeftSamplePos());
        update();
        return;
    }
    // Each refit flips the parity that zoomAfterResize uses to alternate +1 and -1 on the
    // quotient.
    ++m_refitCount;
    setZoomLevel(*refit);
    // After a height change the caret is scrolled back into view, which may move left again.
    if (heightChanged && isVisible())
        SetCaret(CaretPositionBySamples(), false, true);
    update();
}

// --- Caret, scrolling, selection ---

void TQzv32WaveDisplay::SetCaret(uint32_t sample, bool notify, bool scroll)
{
    WaveViewState& view = m_file.view();
    const uint32_t total = m_file.TotalSamples();
    // With no frames, the caret change is announced whatever notify says.
    if (total == 0) {
        view.CaretPositionBySamples = 0;
        update();
        emit OnCaretPositionChange();
        return;
    }
    sample = std::min(sample, total);
    view.CaretPositionBySamples = sample;
    // Setting the caret makes it visible again only when ShowCaret is on.
    if (m_showCaret)
        m_caretShown = true;
    // Out of view without scrolling, the caret is simply not drawn (see caretPixel), so that it
    // shows again as soon as a later rendering brings it into view.
    if (scroll && (sample < view.LeftSamplePos || sample > view.RightSamplePos))
        ScrollTo(leftForCaret(sample, clientWidth(), view.ZoomLevel, total));
    update();
    if (notify)
        emit OnCaretPositionChange();
}

void TQzv32WaveDisplay::ScrollTo(uint32_t left)
{
    // Left is stored before DrawView, which may clamp it through planView and overwrite it. If
    // DrawView returns early, the stored value stays.
    m_file.view().LeftSamplePos = left;
    DrawView(ZoomLevel(), left);
    // A non-empty selection is shown again after the scroll.
    if (SelectionStartPos() != SelectionEndPos())
        PaintSelection();
    update();
}

void TQzv32WaveDisplay::PaintSelection()
{
    // This only flags the selection and schedules a repaint; paintEvent works out and draws its
    // columns.
    m_selectionShown = true;
    update();
}

void TQzv32WaveDisplay::setZoomLevel(uint32_t zoom)
{
    const uint32_t total = m_file.TotalSamples();
    if (total == 0)
        return;
    zoom = std::max<uint32_t>(zoom, 1);
    WaveViewState& view = m_file.view();
    view.ZoomLevel = zoom;
    // The new left follows leftForCaret, so the caret stays on screen at the new zoom.
    view.LeftSamplePos = leftForCaret(view.CaretPositionBySamples, clientWidth(), zoom, total);
    SetCaret(view.CaretPositionBySamples, false, false);
    DrawView(zoom, view.LeftSamplePos);
    if (SelectionStartPos() != SelectionEndPos())
        PaintSelection();
    update();
}

void TQzv32WaveDisplay::setLeftSamplePos(uint32_t sample)
{
    // Scrolling to the current position does nothing.
    if (m_file.TotalSamples() == 0 || sample == LeftSamplePos())
        return;
    ScrollTo(sample);
    SetCaret(CaretPositionBySamples(), false, false);
}

void TQzv32WaveDisplay::setCaretPositionBySamples(uint32_t sample)
{
    if (m_file.TotalSamples() == 0)
        return;
    SetCaret(sample, false, true);
}

void TQzv32WaveDisplay::SetSelection(uint32_t start, uint32_t end)
{
    const uint32_t total = m_file.TotalSamples();
    // Setting the same selection again changes nothing, and nothing is emitted.
    if ((start == SelectionStartPos() && end == SelectionEndPos()) || total == 0)
        return;
    WaveViewState& view = m_file.view();
    view.SelectionStartPos = std::min(start, total);
    view.SelectionEndPos = std::min(end, total);
    PaintSelection();
    // A non-empty selection is anchored, so a following Shift+key extends it instead of collapsing
    // it onto the caret.
    if (view.SelectionStartPos != view.SelectionEndPos)
        m_anchored = true;
    // The caret moves to the selection's end and notifies the owner, but the view does not scroll.
    SetCaret(view.SelectionEndPos, true, false);
}

void TQzv32WaveDisplay::SelectAll()
{
    if (m_file.WaveFileName().isEmpty())
        return;
    WaveViewState& view = m_file.view();
    const uint32_t total = m_file.TotalSamples();
    if (total == 0) {
        view.SelectionStartPos = view.SelectionEndPos = 0;
        emit OnSelection(0, 0);
        return;
    }
    // Selecting all again while it is already anchored emits nothing.
    if (view.SelectionStartPos == 0 && view.SelectionEndPos == total && m_anchored)
        return;
    view.SelectionStartPos = 0;
    view.SelectionEndPos = total;
    PaintSelection();
    m_anchored = true;
    SetCaret(total, true, false);
    emit OnSelection(0, total);
}

void TQzv32WaveDisplay::ClearSelection()
{
    if (m_file.WaveFileName().isEmpty())
        return;
    WaveViewState& view = m_file.view();
    m_extending = m_anchored = false;
    // (0, 0) is emitted even when the file has no frames.
    view.SelectionStartPos = view.SelectionEndPos = 0;
    if (m_file.TotalSamples() > 0) {
        PaintSelection();
        SetCaret(view.CaretPositionBySamples, true, false);
    }
    emit OnSelection(0, 0);
}

void TQzv32WaveDisplay::ZoomToSelection()
{
    const uint32_t start = std::min(SelectionStartPos(), SelectionEndPos());
    const uint32_t end = std::max(SelectionStartPos(), SelectionEndPos());
    if (m_file.TotalSamples() == 0 || start == end)
        return;
    WaveViewState& view = m_file.view();
    view.LeftSamplePos = start;
    // For example, a selection of 1000..5000 in 100 columns gives left 1000 and zoom 4000 / 100 +
    // 1 = 41. DrawView may then cap both through planView.
    view.ZoomLevel = zoomForSpan(int64_t(end) - start, clientWidth());
    SetCaret(view.CaretPositionBySamples, false, false);
    DrawView(view.ZoomLevel, view.LeftSamplePos);
    PaintSelection();
    update();
}

// --- Properties ---

void TQzv32WaveDisplay::setAxisColor(const QColor& color)
{
    if (color != m_axisColor) {
        m_axisColor = color;
        update();
    }
}

void TQzv32WaveDisplay::setBackGroundColor(const QColor& color)
{
    if (color != m_backGroundColor) {
        m_backGroundColor = color;
        update();
    }
}

void TQzv32WaveDisplay::setWaveFormColor(const QColor& color)
{
    if (color != m_waveFormColor) {
        m_waveFormColor = color;
        update();
    }
}

void TQzv32WaveDisplay::setSelectionBackGroundColor(const QColor& color)
{
    m_selectionBackGroundColor = color;
}

void TQzv32WaveDisplay::setSelectionWaveFormColor(const QColor& color)
{
    m_selectionWaveFormColor = color;
}

void TQzv32WaveDisplay::setCaretColor(const QColor& color)
{
    if (color != m_caretColor) {
        m_caretColor = color;
        update();
    }
}

void TQzv32WaveDisplay::setShowCaret(bool show)
{
    if (show == m_showCaret)
        return;
    m_showCaret = show;
    // The caret becomes visible only when a file is open.
    m_caretShown = show && !m_file.WaveFileName().isEmpty();
    update();
}

void TQzv32WaveDisplay::setNoSamplePresentText(const QString& text)
{
    if (text != m_noSamplePresentText) {
        m_noSamplePresentText = text;
        update();
    }
}

void TQzv32WaveDisplay::setCtl3D(bool sunken)
{
    if (sunken == m_ctl3D)
        return;
    m_ctl3D = sunken;
    const int border = sunken ? 2 : 1;
    setContentsMargins(border, border, border, border);
    // Changing the margins changes the client size, so the view is laid out again.
    clientResized();
}

// --- Mouse ---

bool TQzv32WaveDisplay::mouseHandled() const
{
    // The mouse acts on the view only when MouseSupport is on and the file has frames.
    return m_enableMouseSupport && hasSamples();
}

void TQzv32WaveDisplay::mousePressEvent(QMouseEvent* event)
{
    // m_pressed is set even for an unhandled press, so the release can still emit OnClick.
    m_pressed = true;
    if (!mouseHandled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The caret and the old selection are hidden while the new one is dragged; the release shows
    // the caret again.
    m_caretShown = false;
    m_selectionShown = false;
    update();
    WaveViewState& view = m_file.view();
    // Right of the file's last frame counts as a click at its end, so the release places the caret
    // and tells the owner as for any other click.
    view.SelectionStartPos = clickedSample(clientX(event), view.ZoomLevel, view.LeftSamplePos, m_file.TotalSamples());
    m_extending = true;
    // m_mouseSelecting marks the drag for the move, the release and the key handlers. m_extending
    // makes keys during the drag extend the selection.
    m_mouseSelecting = true;
    m_file.recordViewResult("a mouse press", WaveDisplayCode::Ok);
}

void TQzv32WaveDisplay::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseHandled() || !m_mouseSelecting || !m_enableSelection) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragTo(clientX(event));
}

void TQzv32WaveDisplay::dragTo(int x)
{
    if (!mouseHandled() || !m_mouseSelecting || !m_enableSelection) {
        stopDragging();
        return;
    }
    WaveViewState& view = m_file.view();
    const uint32_t total = m_file.TotalSamples();
    const DragStep step = dragStep(x, clientWidth(), view.ZoomLevel, view.LeftSamplePos, view.RightSamplePos, total);
    uint32_t position = step.position;
    if (step.scrollTo) {
        ScrollTo(*step.scrollTo);
        // After a scroll, the edge is read from the view state that DrawView has just written,
        // which can differ from step.position computed before the rendering.
        position = std::min(x < 0 ? view.LeftSamplePos : view.RightSamplePos, total);
    }
    view.SelectionEndPos = position;
    // An empty selection is reported as (0, 0), yet SelectionEndPos keeps the pointer's frame.
    if (position == view.SelectionStartPos) {
        emit OnSelection(0, 0);
    } else {
        PaintSelection();
        emit OnSelection(std::min(view.SelectionStartPos, position), std::max(view.SelectionStartPos, position));
    }
    m_dragX = x;
    // The timer starts once when the pointer leaves the view and stops as soon as it is back
    // inside.
    if (step.outside && !m_autoScroll.isActive())
        m_autoScroll.start();
    else if (!step.outside)
        m_autoScroll.stop();
    m_file.recordViewResult("a mouse drag", WaveDisplayCode::Ok);
}

void TQzv32WaveDisplay::stopDragging()
{
    m_autoScroll.stop();
}

void TQzv32WaveDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a left-button release inside the widget, border included, after a press. It is
    // decided before m_pressed is reset.
    const bool clicked = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    stopDragging();
    if (mouseHandled() && m_mouseSelecting) {
        WaveViewState& view = m_file.view();
        m_extending = false;
        m_mouseSelecting = false;
        // Where the drag left the selection when the pointer is let go outside the view.
        const int x = std::min(clientX(event), clientWidth());
        view.SelectionEndPos = clickedSample(x, view.ZoomLevel, view.LeftSamplePos, m_file.TotalSamples());
        SetCaret(view.SelectionEndPos, true, false);
        if (m_showCaret)
            m_caretShown = true;
        m_anchored = true;
        // A press and release on the same frame is a plain click: the selection is cleared and
        // only the caret moves.
        if (view.SelectionEndPos == view.SelectionStartPos) {
            view.SelectionStartPos = view.SelectionEndPos = 0;
            m_selectionShown = false;
            m_anchored = false;
            emit OnSelection(0, 0);
        } else {
            emit OnSelection(std::min(view.SelectionStartPos, view.SelectionEndPos),
                             std::max(view.SelectionStartPos, view.SelectionEndPos));
        }
        update();
        m_file.recordViewResult("a mouse release", WaveDisplayCode::Ok);
    } else {
        QWidget::mouseReleaseEvent(event);
    }
    // OnClick is emitted whether or not the mouse was handled as a selection.
    if (clicked)
        emit OnClick();
}

// --- Keys ---

bool TQzv32WaveDisplay::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && m_enableKeyboardSupport && !m_file.WaveFileName().isEmpty()) {
        if (isClaimedKey(static_cast<QKeyEvent*>(event)->key())) {
            // Accepting the ShortcutOverride makes Qt deliver these keys to keyPressEvent instead
            // of treating them as shortcuts.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TQzv32WaveDisplay::keyPressEvent(QKeyEvent* event)
{
    if (!m_enableKeyboardSupport || m_file.WaveFileName().isEmpty() || !isClaimedKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    const std::optional<CaretKey> key = caretKeyOf(event->key());
    if (!key)
        return; // Up and Down are taken and do nothing
    WaveViewState& view = m_file.view();
    if (!m_extending && !m_anchored)
        view.SelectionStartPos = view.SelectionEndPos = view.CaretPositionBySamples;
    if (event->modifiers() & Qt::ShiftModifier)
        m_extending = true;
    else if (!m_mouseSelecting)
        m_extending = false;
    // For example, at zoom 10 with Ctrl, Right moves the reference 100 frames: the selection's end
    // when extending, otherwise the caret.
    const uint32_t reference = m_extending ? view.SelectionEndPos : view.CaretPositionBySamples;
    const uint32_t target = caretKeyTarget(*key, reference, view.ZoomLevel, event->modifiers() & Qt::ControlModifier,
                                           m_file.TotalSamples());
    // The caret follows the target and the view scrolls to keep it visible.
    SetCaret(target, true, true);
    if (m_extending) {
        view.SelectionEndPos = target;
        PaintSelection();
        emit OnSelection(view.SelectionStartPos, view.SelectionEndPos);
    } else if (view.SelectionStartPos != 0 || view.SelectionEndPos != 0) {
        view.SelectionStartPos = view.SelectionEndPos = 0;
        m_selectionShown = false;
        emit OnSelection(0, 0);
        m_anchored = false;
    }
    update();
    m_file.recordViewResult("a key press", WaveDisplayCode::Ok);
}

void TQzv32WaveDisplay::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_enableKeyboardSupport || m_file.WaveFileName().isEmpty() || !caretKeyOf(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Held keys repeat as press and release pairs; only the real release ends the extension.
    if (event->isAutoRepeat())
        return;
    // Releasing a key after a keyboard extension anchors the selection and scrolls the caret to
    // its end.
    if (!m_mouseSelecting && m_extending) {
        m_anchored = true;
        SetCaret(SelectionEndPos(), true, true);
    }
    update();
}

} // namespace controls
