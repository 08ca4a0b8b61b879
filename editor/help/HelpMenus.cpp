/*
 * Builds the Internet and Help menus on the main window's menu bar and sends each item's trigger
 * to a handler here, which opens a web page through WebLinks, a help topic through the help
 * opener, or the about window. Items that need links or help are disabled when that pointer is
 * null, and their handlers use the pointer without checking it again. The object is a child of the
 * window, so it lives as long as the window whose menus connect to it.
 */
#include "editor/help/HelpMenus.h"

#include "editor/help/abunit.h"
#include "editor/help/WebLinks.h"

#include "platform/ui/HelpOpener.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace editor {

namespace {

// The Internet menu's pages of the maker's site.
struct LinkItem {
    // The action's object name, which stays the same whatever the caption says.
    const char* name;
    // The menu text; the character after "&" is the item's access key.
    const char* caption;
    // The member that the item's triggered signal calls.
    void (HelpMenus::*handler)();
};

// The constructor appends these in this order, so the order here is the order in the submenu.
constexpr LinkItem kInternetItems[] = {
    {"InternetVexalAudioHomeMenu", "&Home...", &HelpMenus::InternetVexalAudioHomeMenuClick},
    {"InternetVexalAudioProductsMenu", "&Products...", &HelpMenus::InternetVexalAudioProductsMenuClick},
    {"InternetVexalAudioFreeDownloadsMenu", "Free &Downloads...", &HelpMenus::InternetVexalAudioFreeDownloadsMenuClick},
    {"InternetVexalAudioSupportMenu", "&Support...", &HelpMenus::InternetVexalAudioSupportMenuClick},
    {"InternetVexalAudioTutorialsMenu", "&Tutorials...", &HelpMenus::InternetVexalAudioTutorialsMenuClick},
    {"InternetVexalAudioDiscussionsMenu", "D&iscussions...", &HelpMenus::InternetVexalAudioDiscussionsMenuClick},
};

// The menu creates and owns the action; the Latin-1 name becomes its object name, and the action
// is returned so the caller can enable it and connect it.
QAction* item(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Making the window the QObject parent ties this object's lifetime, and with it every connection
// below, to the window's.
HelpMenus::HelpMenus(QMenuBar& bar, QWidget& window, platform::HelpOpener* help, const WebLinks* links)
    : QObject(&window)
    , m_window(window)
    , m_help(help)
    , m_links(links)
{
    // Every web item goes through this lambda, so each one is enabled only when links is given;
    // its handler calls m_links without a check.
    const auto link = [this](QMenu* menu, const char* name, const char* caption, void (HelpMenus::*handler)()) {
        QAction* action = item(menu, name, QString::fromLatin1(caption));
        action->setEnabled(m_links != nullptr);
        connect(action, &QAction::triggered, this, handler);
    };

    QMenu* internet = bar.addMenu(QStringLiteral("&Internet"));
    internet->setObjectName(QStringLiteral("InternetMenu"));
    // The maker's pages go into a submenu; the new-effects item is then added straight under
    // Internet, after the submenu.
    QMenu* maker = internet->addMenu(QStringLiteral("&Vexal Audio"));
    maker->setObjectName(QStringLiteral("InternetVexalAudioMenu"));
    for (const LinkItem& entry : kInternetItems)
        link(maker, entry.name, entry.caption, entry.handler);
    link(internet, "InternetDownloadNewEffectsMenu", "Download New &Effects...",
         &HelpMenus::InternetDownloadNewEffectsMenuClick);

    QMenu* helpMenu = bar.addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction* contents = item(helpMenu, "HelpContents1", QStringLiteral("Help &Contents"));
    QAction* index = item(helpMenu, "HelpHelpIndexMenu", QStringLiteral("Help &Index"));
    // The contents and index handlers call m_help unchecked, so both items depend on a help
    // opener.
    contents->setEnabled(help != nullptr);
    index->setEnabled(help != nullptr);
    connect(contents, &QAction::triggered, this, &HelpMenus::HelpContents1Click);
    connect(index, &QAction::triggered, this, &HelpMenus::HelpHelpIndexMenuClick);
    helpMenu->addSeparator();
    link(helpMenu, "HelpOnlineTutorialsMenu", "&Online Tutorials...", &HelpMenus::HelpOnlineTutorialsMenuClick);
    link(helpMenu, "HelpSupportMenu", "Contact &Support...", &HelpMenus::HelpSupportMenuClick);
    helpMenu->addSeparator();
    // The about item is always enabled, because TAboutBox accepts null links.
    connect(item(helpMenu, "HelpAboutMenu", QStringLiteral("About Zuq Editor...")), &QAction::triggered, this,
            &HelpMenus::HelpAboutMenuClick);
}

void HelpMenus::InternetVexalAudioHomeMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::Home));
}

void HelpMenus::InternetVexalAudioProductsMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::Products));
}

void HelpMenus::InternetVexalAudioFreeDownloadsMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::FreeDownloads));
}

void HelpMenus::InternetVexalAudioSupportMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::Support));
}

void HelpMenus::InternetVexalAudioTutorialsMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::Tutorials));
}

void HelpMenus::InternetVexalAudioDiscussionsMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::Discussions));
}

void HelpMenus::InternetDownloadNewEffectsMenuClick()
{
    m_links->open(QString::fromLatin1(WebPage::NewEffects));
}

void HelpMenus::HelpOnlineTutorialsMenuClick()
{
    // The same page as the submenu's Tutorials item, with the affiliate code.
    m_links->open(QString::fromLatin1(WebPage::Tutorials));
}

// The support page is opened as it is, without the affiliate code.
void HelpMenus::HelpSupportMenuClick()
{
    m_links->openPlain(QString::fromLatin1(WebPage::Support));
}

void HelpMenus::HelpContents1Click()
{
    // The help file is named, not given as a path; the opener is left to find it.
    m_help->showDefaultTopic(QString::fromLatin1(kEditorHelpFile));
}

void HelpMenus::HelpHelpIndexMenuClick()
{
    m_help->showIndex(QString::fromLatin1(kEditorHelpFile));
}

void HelpMenus::HelpAboutMenuClick()
{
    // The about box is modal: exec() returns when it closes, and the box is destroyed when this
    // handler returns. With m_window as its parent, it opens over the main window.
    TAboutBox about(m_links, &m_window);
    about.exec();
}

} // namespace editor
