/*
 * Paints the builder's page row, page stack, logo and heading band from skin pictures, and falls
 * back to flat colours when a picture is missing. The tab bar draws every visible tab itself,
 * taking each tab's picture, caption colour and placement from xvqTabLook, then closes the row
 * with a band-coloured line along its bottom. Its input handlers take over clicks, the wheel and
 * keys, so a left press only calls onRequest and the window, not the bar, changes the current tab.
 * The logo turns a left release inside it, or Return, Enter or Space, into clicked, and the band
 * reports the pointer's arrival as entered.
 */
#include "podcast/builder/XvqPageStyle.h"

#include "controls/SkinImages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace podcast {

namespace {

// The tab pictures are drawn for this height; captions keep this far from the tab's sides and,
// on the tabs not chosen, from its bottom.
constexpr int kTabHeight = 26;
constexpr int kTabTextMargin = 6;
constexpr int kTabBottomMargin = 4;
// The line under the row, in the band colour, joins the chosen tab to the heading band.
constexpr int kTabBaseLine = 2;

} // namespace

QColor xvqBandColour()
{
    return QColor(115, 130, 149);
}

XvqTabLook xvqTabLook(bool chosen)
{
    if (chosen)
        return {QStringLiteral("TabPicture1"), Qt::white, Qt::AlignCenter, xvqBandColour()};
    // The captions of unchosen tabs are bottom-aligned, which paintEvent turns into a
    // kTabBottomMargin gap above the tab's lower edge.
    return {QStringLiteral("TabPicture"), Qt::black, Qt::AlignHCenter | Qt::AlignBottom, QColor(0xE8, 0xEC, 0xF0)};
}

XvqTabBar::XvqTabBar(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("XvqPageControl"));
    setFocusPolicy(Qt::NoFocus);
    // Tabs keep their own widths instead of stretching across the bar, and the style's base frame
    // is off because paintEvent draws its own line.
    setExpanding(false);
    setDrawBase(false);
    // Every page's tab in sight: captions are shortened rather than scrolled away.
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

QSize XvqTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    // Each tab is at least 28 pixels high: 26 for the picture plus 2 for the base line, which
    // paintEvent trims from the box again. A font that asks for more height keeps it.
    size.setHeight(std::max(size.height(), kTabHeight + kTabBaseLine));
    return size;
}

// Draws every tab itself, without the style's tab shapes, and skips hidden tabs.
void XvqTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = devicePixelRatioF();
    for (int index = 0; index < count(); ++index) {
        if (!isTabVisible(index))
            continue;
        // The box leaves out the bottom kTabBaseLine rows, because the band line is drawn there
        // after the loop.
        const QRect box = tabRect(index).adjusted(0, 0, 0, -kTabBaseLine);
        const XvqTabLook look = xvqTabLook(index == currentIndex());
        const QImage picture = controls::skinImage(look.picture, ratio);
        if (picture.isNull())
            painter.fillRect(box, look.fill);
        else
            painter.drawImage(QRectF(box), picture);
        // Only bottom-aligned captions, those of the unchosen tabs, keep a gap from the bottom.
        // The chosen tab's centred caption uses the full height.
        const int bottom = (look.alignment & Qt::AlignBottom) ? kTabBottomMargin : 0;
        const QRect textBox = box.adjusted(kTabTextMargin, 0, -kTabTextMargin, -bottom);
        // Captions are trimmed first, so padded ones such as "  FTP Info   " are placed by their
        // words alone. They are then elided when wider than the box less 6 pixels on each side.
        const QString caption = fontMetrics().elidedText(tabText(index).trimmed(), Qt::ElideRight, textBox.width());
        painter.setPen(look.text);
        painter.drawText(textBox, int(look.alignment) | Qt::TextSingleLine, caption);
    }
    // The line is drawn after the tabs and across the whole bar, so it also runs under any empty
    // space right of the last tab.
    painter.fillRect(QRect(0, height() - kTabBaseLine, width(), kTabBaseLine), xvqBandColour());
}

void XvqTabBar::mousePressEvent(QMouseEvent* event)
{
    // QTabBar's own press handling is never called, so the bar never switches tabs by itself. A
    // press outside every tab gives -1 and is dropped, and with no onRequest set a click does
    // nothing.
    const int index = tabAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0 && onRequest)
        onRequest(index);
    event->accept();
}

void XvqTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The release is accepted without reaching QTabBar, matching the press it never saw.
    event->accept();
}

void XvqTabBar::wheelEvent(QWheelEvent* event)
{
    // Wheel and key events are ignored without QTabBar's handling, so they cannot change the tab
    // and pass on to the parent.
    event->ignore();
}

void XvqTabBar::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

XvqPageStack::XvqPageStack(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("XvqPages"));
}

void XvqPageStack::paintEvent(QPaintEvent* event)
{
    // The background picture is stretched over the whole stack before the base class paints. With
    // no picture, only the base painting happens.
    const QImage background = controls::skinImage(QStringLiteral("XvqPageBackground"), devicePixelRatioF());
    if (!background.isNull()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), background);
    }
    QStackedWidget::paintEvent(event);
}

XvqLogo::XvqLogo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LogoImage"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tr("Vexal Audio on the web"));
    setAccessibleName(toolTip());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize XvqLogo::sizeHint() const
{
    const QImage logo = controls::skinImage(QStringLiteral("XvqLogo"));
    // The size is the picture's logical size; a missing picture gives a zero size, so the logo
    // takes no room.
    return logo.isNull() ? QSize(0, 0) : controls::logicalSize(logo);
}

void XvqLogo::paintEvent(QPaintEvent*)
{
    const QImage logo = controls::skinImage(QStringLiteral("XvqLogo"), devicePixelRatioF());
    if (logo.isNull())
        return;
    QPainter painter(this);
    const QSize size = controls::logicalSize(logo);
    // The logo is centred in whatever room the layout gives it, and the focus frame shows keyboard
    // focus, which comes from Tab only.
    painter.drawImage(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), logo);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void XvqLogo::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts on release and only if the pointer is still inside, so pressing and dragging
    // off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

void XvqLogo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        event->accept();
        return;
    }
    // Other keys go to QWidget, which passes them on to the parent.
    QWidget::keyPressEvent(event);
}

XvqPageBand::XvqPageBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageBand"));
    setAutoFillBackground(true);
    QPalette band = palette();
    // With auto-fill, the palette's Window colour paints the whole band, and WindowText gives the
    // heading its white.
    band.setColor(QPalette::Window, xvqBandColour());
    band.setColor(QPalette::WindowText, Qt::white);
    setPalette(band);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("PageHeading"));
    m_heading->setTextFormat(Qt::PlainText);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    // The heading is 1.3 times the inherited size: a 9-point font becomes 11.7 points.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    m_heading->setFont(headingFont);
    m_logo = new XvqLogo(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 8, 4);
    // The heading takes all the room the logo leaves, so a longer heading shows whole at once
    // rather than after the layout has caught up with its text.
    layout->addWidget(m_heading, 1);
    layout->addWidget(m_logo);
}

void XvqPageBand::setHeading(const QString& heading)
{
    m_heading->setText(heading);
}

void XvqPageBand::enterEvent(QEnterEvent* event)
{
    emit entered();
    QWidget::enterEvent(event);
}

} // namespace podcast
