/*
 * Draws the editor's pictures in code at the requested device pixel ratio. The background is a
 * vertical gradient with faint horizontal grooves and a wave trace along its bottom; the edition
 * picture has a fixed size, with two traces and two centred captions. Both use phraseTrace for the
 * wave and canvas for a pixmap sized in device pixels. BackgroundPanel caches one background
 * pixmap, drops it on resize and redraws it on the next paint.
 */
#include "editor/help/EditorArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A quiet trace of a spoken phrase: bursts of a few hundred cycles with pauses between them.
QPainterPath phraseTrace(const QRectF& band, int bursts)
{
    QPainterPath path;
    const qreal centre = band.center().y();
    path.moveTo(band.left(), centre);
    // There is one step per device-independent pixel of width. The divisor is held at 1 or more,
    // so a zero-width band gives a single point rather than a division by zero.
    const int steps = int(band.width());
    for (int x = 0; x <= steps; ++x) {
        const qreal t = qreal(x) / qreal(std::max(steps, 1));
        // The squared sine makes the bursts humps that fall to zero between them; for example, 5
        // bursts give zeros at t = 0, 0.2, 0.4 and so on. The second factor scales their heights
        // between 0.1 and 1.
        const qreal envelope = std::pow(std::sin(t * M_PI * bursts), 2.0) * (0.55 + 0.45 * std::sin(t * 7.3));
        const qreal y = centre + std::sin(x * 0.9) * std::sin(x * 0.23) * envelope * band.height() / 2;
        path.lineTo(band.left() + x, y);
    }
    return path;
}

QPixmap canvas(const QSize& size, qreal ratio)
{
    // The pixmap is sized in device pixels, for example 100 x 50 at ratio 2 gives 200 x 100, and
    // the ratio lets painters keep working in device-independent units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap editorBackground(const QSize& size, qreal devicePixelRatio)
{
    // An empty size is widened to 1 x 1 for the pixmap only; the gradient and the lines still use
    // the size given.
    QPixmap pixmap = canvas(size.expandedTo(QSize(1, 1)), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    // Light enough for the window's dark captions to stay legible.
    shade.setColorAt(0.0, QColor(0xf1, 0xf4, 0xf8));
    shade.setColorAt(0.6, QColor(0xe3, 0xe9, 0xf0));
    shade.setColorAt(1.0, QColor(0xd3, 0xdc, 0xe6));
    painter.fillRect(area, shade);
    // Fine grooves, as on a brushed panel.
    painter.setPen(QPen(QColor(0x20, 0x30, 0x48, 7), 1));
    for (int y = 2; y < size.height(); y += 4)
        painter.drawLine(QPointF(0, y + 0.5), QPointF(size.width(), y + 0.5));
    // A faint trace along the bottom edge.
    painter.setPen(QPen(QColor(0x2a, 0x6f, 0xc9, 26), 1.2));
    painter.drawPath(phraseTrace(QRectF(0, size.height() * 0.78, size.width(), size.height() * 0.2), 5));
    return pixmap;
}

QPixmap editionPicture(qreal devicePixelRatio)
{
    const QSize size = kEditionPictureSize;
    QPixmap pixmap = canvas(size, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(0xf4, 0xf8, 0xfd));
    sky.setColorAt(1.0, QColor(0xc9, 0xdc, 0xf2));
    painter.fillRect(area, sky);
    painter.setPen(QPen(QColor(0x2a, 0x6f, 0xc9, 150), 1.4));
    painter.drawPath(phraseTrace(QRectF(20, 20, size.width() - 40, 90), 4));
    painter.setPen(QPen(QColor(0x2a, 0x6f, 0xc9, 70), 1.0));
    painter.drawPath(phraseTrace(QRectF(20, 35, size.width() - 40, 60), 6));
    QFont title = painter.font();
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(0x1d, 0x2b, 0x40));
    painter.drawText(QRectF(0, 118, size.width(), 44), Qt::AlignCenter, QStringLiteral("Zuq Editor"));
    QFont maker = painter.font();
    maker.setPixelSize(14);
    maker.setBold(false);
    painter.setFont(maker);
    painter.setPen(QColor(0x3d, 0x4f, 0x66));
    painter.drawText(QRectF(0, 160, size.width(), 22), Qt::AlignCenter, QStringLiteral("Vexal Audio"));
    return pixmap;
}

BackgroundPanel::BackgroundPanel(QWidget* parent)
    : QWidget(parent)
{
}

void BackgroundPanel::resizeEvent(QResizeEvent* event)
{
    m_picture = QPixmap();
    QWidget::resizeEvent(event);
}

void BackgroundPanel::paintEvent(QPaintEvent*)
{
    // The cache is also redrawn when the ratio changes, as when the window moves to a screen with
    // another scale.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != devicePixelRatioF())
        m_picture = editorBackground(size(), devicePixelRatioF());
    QPainter(this).drawPixmap(rect(), m_picture);
}
