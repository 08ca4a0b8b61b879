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

    // The maker's pages, each with the affiliate code but the support page; enabled only with links.
    void InternetVexalAudioHomeMenuClick();
    void InternetVexalAudioProductsMenuClick();
    void InternetVexalAudioFreeDownloadsMenuClick();
    void InternetVexalAudioSupportMenuClick();
    void InternetVexalAudioTutorialsMenuClick();
    void InternetVexalAudioDiscussionsMenuClick();
    void InternetDownloadNewEffectsMenuClick();
    void HelpOnlineTutorialsMenuClick();
    void HelpSupportMenuClick();
    // The help's contents and index; enabled only with a help opener.
    void HelpContents1Click();
    void HelpHelpIndexMenuClick();
    void HelpAboutMenuClick();

private:
    QWidget& m_window;
    platform::HelpOpener* m_help;
    const WebLinks* m_links;
};

} // namespace editor
