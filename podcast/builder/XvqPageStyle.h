#pragma once
// The builder window's common look: the page row's tabs drawn from the two tab pictures, the
// pages' background picture, and the band over the pages with the page's heading in white and our
// logo, which leads to the maker's product page. The pictures are skin art (controls/SkinImages),
// taken for the screen's pixel ratio each time they are painted; a missing picture leaves plain
// colours in its place.
#include <QColor>
#include <QStackedWidget>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <functional>

class QLabel;

namespace podcast {

// The colour of the builder's bands: the side column and the heading band.
QColor xvqBandColour();

// How one tab is drawn: the chosen tab stretches "TabPicture1" and centres its caption in white on
// one line; the others stretch "TabPicture" and set their caption in black at the bottom. `fill`
// stands in for a missing picture.
struct XvqTabLook {
    QString picture;
    QColor text;
    Qt::Alignment alignment;
    QColor fill;
};
XvqTabLook xvqTabLook(bool chosen);

// The page row. Its clicks only ask for a page: the window decides which page is shown.
class XvqTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit XvqTabBar(QWidget* parent);
    std::function<void(int)> onRequest;

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The pages, on the background picture stretched over the whole stack; the pages themselves
// paint no background of their own, so their labels stand on it.
class XvqPageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit XvqPageStack(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Our logo: a click (or Return or Space while it has the focus) asks for the maker's product page.
class XvqLogo : public QWidget {
    Q_OBJECT
public:
    explicit XvqLogo(QWidget* parent);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The band over the pages: the shown page's heading in white at the left, the logo at the right.
class XvqPageBand : public QWidget {
    Q_OBJECT
public:
    explicit XvqPageBand(QWidget* parent);
    void setHeading(const QString& heading);
    XvqLogo* logo() const { return m_logo; }

signals:
    // The pointer came onto the band (the side column's questions lose their underlines).
    void entered();

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    QLabel* m_heading = nullptr;
    XvqLogo* m_logo = nullptr;
};

} // namespace podcast
