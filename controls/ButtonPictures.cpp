/*
 * Supplies picture-button images, taken from the desktop icon theme with our own vector drawing as
 * fallback. drawPicture draws every picture in one 16 x 16 logical box, and drawnPixmap and
 * buttonImage scale that box to the size asked for. showPicture swaps a button's caption for a
 * picture but keeps its mnemonic and its words.
 */
#include "controls/ButtonPictures.h"

#include <QAbstractButton>
#include <QColor>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace controls {

namespace {

// The picture in a 16 x 16 box of logical pixels.
void drawPicture(QPainter& painter, ButtonPicture picture, const QColor& ink)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 1.4 units wide with round caps and joins, and there is no brush, so shapes stay
    // outlined unless a case sets a brush.
    const QPen line(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    switch (picture) {
    case ButtonPicture::Open: {
        // A folder, its flap open.
        QPainterPath back;
        back.moveTo(1.5, 13.5);
        back.lineTo(1.5, 3.5);
        back.lineTo(6, 3.5);
        back.lineTo(7.5, 5);
        back.lineTo(13.5, 5);
        back.lineTo(13.5, 7);
        // The back's outline stops at y 7, and the flap's top edge at 7.5 sits over it.
        painter.drawPath(back);
        QPainterPath flap;
        // The flap starts at the back's bottom-left corner and is closed, so the two share that
        // corner.
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4, 7.5);
        flap.lineTo(15, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        painter.drawPath(flap);
        break;
    }
    case ButtonPicture::Record:
        // Record ignores ink: a fixed red fill and a darker rim make it look the same in every
        // palette.
        painter.setPen(QPen(QColor(150, 20, 20), 1));
        painter.setBrush(QColor(220, 40, 40));
        painter.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        break;
    case ButtonPicture::SongInformation: {
        // A page with a note on it.
        painter.drawRect(QRectF(2.5, 1.5, 11, 13));
        // The page rectangle is drawn before the brush changes, so it stays hollow while the note
        // head is filled.
        painter.setBrush(ink);
        painter.drawEllipse(QPointF(6.5, 11), 1.6, 1.3);
        painter.drawLine(QPointF(8, 11), QPointF(8, 4.5));
        painter.drawLine(QPointF(8, 4.5), QPointF(11, 5.5));
        break;
    }
    case ButtonPicture::CallTape:
        // A cassette.
        painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
        painter.drawEllipse(QPointF(5.5, 8), 1.6, 1.6);
        painter.drawEllipse(QPointF(10.5, 8), 1.6, 1.6);
        break;
    case ButtonPicture::Minimize:
        painter.drawLine(QPointF(4, 12), QPointF(12, 12));
        break;
    case ButtonPicture::Close:
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
}

QPixmap drawnPixmap(ButtonPicture picture, int size, qreal ratio, const QColor& ink)
{
    // The pixmap is size × ratio device pixels but reports size logical pixels. For size 24 and
    // ratio 2 it is 48 × 48, and the scale of 1.5 maps the 16-unit box onto 24.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new QPixmap's contents are undefined, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.scale(size / 16.0, size / 16.0);
    drawPicture(painter, picture, ink);
    return pixmap;
}

} // namespace

QString themeIconName(ButtonPicture picture)
{
    switch (picture) {
    case ButtonPicture::Open: return QStringLiteral("document-open");
    case ButtonPicture::Record: return QStringLiteral("media-record");
    case ButtonPicture::SongInformation: return QStringLiteral("document-properties");
    case ButtonPicture::CallTape: return QStringLiteral("media-tape");
    case ButtonPicture::Minimize: return QStringLiteral("window-minimize");
    case ButtonPicture::Close: return QStringLiteral("window-close");
    }
    // Reached only for a value outside the enum.
    return {};
}

QIcon drawnButtonIcon(ButtonPicture picture, const QColor& ink)
{
    QIcon icon;
    // Six pixmaps result, at 16, 24 and 32 in ratios 1 and 2, so QIcon can pick a sharp one for
    // each size and screen density.
    for (const int size : {16, 24, 32})
        for (const qreal ratio : {1.0, 2.0})
            icon.addPixmap(drawnPixmap(picture, size, ratio, ink));
    return icon;
}

QIcon buttonIcon(ButtonPicture picture, const QColor& ink)
{
    return QIcon::fromTheme(themeIconName(picture), drawnButtonIcon(picture, ink));
}

void showPicture(QAbstractButton& button, ButtonPicture picture, const QString& caption, const QString& words)
{
    // The ink is the button's ButtonText colour at the time of the call. A later palette change
    // does not redraw it.
    button.setIcon(buttonIcon(picture, button.palette().color(QPalette::ButtonText)));
    // The text is cleared so no letter shows. The shortcut comes from the caption's mnemonic, so
    // "&Open" gives Alt+O, and a caption without "&" gives an empty shortcut.
    button.setText(QString());
    button.setAccessibleName(words);
    button.setToolTip(words);
    button.setShortcut(QKeySequence::mnemonic(caption));
}

QImage buttonImage(ButtonPicture picture, PictureLook look, int size, qreal ratio, const QColor& ink)
{
    QImage image(QSize(size, size) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (look == PictureLook::Down)
        painter.fillRect(QRectF(0, 0, size, size), QColor(0, 0, 0, 70));
    const QIcon themed = QIcon::fromTheme(themeIconName(picture));
    // The picture fills three quarters of the square, centred. Size 32 gives a 24-pixel box at (4,
    // 4), and size 30 gives 22 at (4, 4) after integer division.
    const int inner = size * 3 / 4;
    const QRect box((size - inner) / 2, (size - inner) / 2, inner, inner);
    if (!themed.isNull()) {
        // The theme's own Disabled mode is asked for, so the theme decides how a disabled picture
        // is greyed.
        painter.drawPixmap(box, themed.pixmap(QSize(inner, inner), ratio,
                                               look == PictureLook::Disabled ? QIcon::Disabled : QIcon::Normal));
    } else {
        QColor pen = ink;
        if (look == PictureLook::Disabled)
            pen.setAlpha(110);
        // Translating before scaling places the 16-unit box at the inner box's corner at the inner
        // box's size.
        painter.translate(box.topLeft());
        painter.scale(inner / 16.0, inner / 16.0);
        drawPicture(painter, picture, pen);
    }
    return image;
}

} // namespace controls
