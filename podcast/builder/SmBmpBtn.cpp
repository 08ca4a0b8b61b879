/*
 * Implements the picture button. Each setter stores a mode or an image and asks for a repaint.
 * paintEvent draws whichever image shownPicture picks from the enabled flag, the pressed state and
 * the checked state. Toggle mode is QAbstractButton's checkable mode, so Paused is simply the
 * checked state.
 */
#include "podcast/builder/SmBmpBtn.h"

#include <QPainter>

namespace podcast {

TSimpleBmpButton::TSimpleBmpButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("SimpleBmpButton"));
    resize(20, 20);
    // Clicking the button does not take the keyboard focus from the page.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &TSimpleBmpButton::OnClick);
    // A toggle flips its checked state by itself, and setPaused changes it too; this repaint makes
    // the down picture follow either change.
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void TSimpleBmpButton::setPauseButton(bool toggle)
{
    // Setting the mode the button already has keeps Paused as it is; only a real change of mode
    // clears it.
    if (toggle == isCheckable())
        return;
    setChecked(false);
    setCheckable(toggle);
    update();
}

void TSimpleBmpButton::setPaused(bool paused)
{
    // A button that is not a toggle ignores this and stays unpaused.
    setChecked(paused);
}

void TSimpleBmpButton::setPictureEnabled(bool enabled)
{
    m_enabled = enabled;
    update();
}

void TSimpleBmpButton::setUpImage(const QImage& image)
{
    m_upImage = image;
    update();
}

void TSimpleBmpButton::setDownImage(const QImage& image)
{
    m_downImage = image;
    update();
}

void TSimpleBmpButton::setDisImage(const QImage& image)
{
    m_disImage = image;
    update();
}

TSimpleBmpButton::Picture TSimpleBmpButton::shownPicture() const
{
    if (!m_enabled)
        return Picture::Disabled;
    // Disabled is checked first, so a button with Enabled off keeps its disabled picture even
    // while pressed or paused.
    return isDown() || isChecked() ? Picture::Down : Picture::Up;
}

void TSimpleBmpButton::paintEvent(QPaintEvent*)
{
    const QImage* image = &m_upImage;
    switch (shownPicture()) {
    case Picture::Disabled:
        image = &m_disImage;
        break;
    case Picture::Down:
        image = &m_downImage;
        break;
    case Picture::Up:
        break;
    }
    // A picture that was never given draws nothing, not even the up picture as a fallback.
    if (image->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *image);
}

} // namespace podcast
