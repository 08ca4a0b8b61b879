#pragma once
// The main window's Internet and Help menus: the help's contents and index in the help viewer, the
// maker's web pages (with the affiliate code), the support page and the about window.

#include <QObject>

class QMenuBar;
class QWidget;

namespace platform {
class HelpOpener;
}

namespace editor {

class WebLinks;

// The editor's help file, whose pages lie in the program folder.
inline constexpr char kEditorHelpFile[] = "ZuqEditor.chm";

class HelpMenus : public QObject {
public:
    // Appends the two menus to bar; window owns the about window while it shows. help and links
    // may be null: their items are then disabled.
    HelpMenus(QMenuBar& bar, QWidget& window, platform::HelpOpener* help, const WebLinks* links);

private:
    void HelpAboutMenuClick();

    QWidget& m_window;
    const WebLinks* m_links;
};

} // namespace editor
