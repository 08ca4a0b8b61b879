#pragma once
// The editor's own pictures, drawn by the program for the screen's pixel ratio: the main window's
// background, which the window stretches over its whole client area, and the edition picture of
// the about window.

#include <QPixmap>
#include <QWidget>

// The background picture in the size given (device-independent pixels).
QPixmap editorBackground(const QSize& size, qreal devicePixelRatio);

// The about window's edition picture, 460 x 300.
inline constexpr QSize kEditionPictureSize(460, 300);
QPixmap editionPicture(qreal devicePixelRatio);

// A panel that paints the background picture over itself; the main window's controls lie on it.
class BackgroundPanel : public QWidget {
public:
    explicit BackgroundPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap m_picture; // drawn once per size
};
