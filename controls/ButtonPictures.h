#pragma once
// The pictures of the picture buttons of both programs, in one place: each is the desktop icon
// theme's icon of its name and, when the theme has none, our own drawing of the same thing. A
// button that shows a picture is named in words (its accessible name and tooltip) and keeps its
// caption's accelerator as its shortcut: a bare letter is never shown in place of a picture.

#include <QIcon>
#include <QImage>
#include <QString>

class QAbstractButton;
class QColor;

namespace controls {

enum class ButtonPicture {
    Open,            // open a file
    Record,          // record
    SongInformation, // the song information of a file
    CallTape,        // import a recorded call
    Minimize,        // a frameless window's own title buttons
    Close,
};

// The icon theme's name for the picture (freedesktop naming).
QString themeIconName(ButtonPicture picture);
// Our own drawing of the picture, in ink, at the sizes buttons use.
QIcon drawnButtonIcon(ButtonPicture picture, const QColor& ink);
// The theme's icon, else our drawing.
QIcon buttonIcon(ButtonPicture picture, const QColor& ink);

// Shows the picture on the button in place of its caption: the caption's accelerator ("&O") stays
// its shortcut (Alt+O), and the words for what it does become its accessible name and tooltip.
void showPicture(QAbstractButton& button, ButtonPicture picture, const QString& caption, const QString& words);

// One of the three pictures of a button drawn by hand (up, down, disabled), size logical pixels
// square at the pixel ratio: the picture over a darker square while down, paler when disabled.
enum class PictureLook { Up, Down, Disabled };
QImage buttonImage(ButtonPicture picture, PictureLook look, int size, qreal ratio, const QColor& ink);

} // namespace controls
