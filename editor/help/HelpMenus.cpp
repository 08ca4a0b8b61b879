#include "editor/help/HelpMenus.h"

#include "editor/help/AboutBox.h"
#include "editor/help/WebLinks.h"

#include "platform/ui/HelpOpener.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace editor {

namespace {

struct LinkItem {
    const char* name;
    const char* caption;
    const char* path;
};

// The Internet menu's pages of the maker's site.
constexpr LinkItem kInternetItems[] = {
    {"InternetVexalAudioHomeMenu", "&Home...", WebPage::Home},
    {"InternetVexalAudioProductsMenu", "&Products...", WebPage::Products},
    {"InternetVexalAudioFreeDownloadsMenu", "Free &Downloads...", WebPage::FreeDownloads},
    {"InternetVexalAudioSupportMenu", "&Support...", WebPage::Support},
    {"InternetVexalAudioTutorialsMenu", "&Tutorials...", WebPage::Tutorials},
    {"InternetVexalAudioDiscussionsMenu", "D&iscussions...", WebPage::Discussions},
};

QAction* item(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

HelpMenus::HelpMenus(QMenuBar& bar, QWidget& window, platform::HelpOpener* help, const WebLinks* links)
    : QObject(&window)
    , m_window(window)
    , m_links(links)
{
    const auto link = [this](QMenu* menu, const char* name, const char* caption, const char* path, bool withCode) {
        QAction* action = item(menu, name, QString::fromLatin1(caption));
        action->setEnabled(m_links != nullptr);
        connect(action, &QAction::triggered, this, [this, path, withCode] {
            if (withCode)
                m_links->open(QString::fromLatin1(path));
            else
                m_links->openPlain(QString::fromLatin1(path));
        });
    };

    QMenu* internet = bar.addMenu(QStringLiteral("&Internet"));
    internet->setObjectName(QStringLiteral("InternetMenu"));
    QMenu* maker = internet->addMenu(QStringLiteral("&Vexal Audio"));
    maker->setObjectName(QStringLiteral("InternetVexalAudioMenu"));
    for (const LinkItem& entry : kInternetItems)
        link(maker, entry.name, entry.caption, entry.path, true);
    link(internet, "InternetDownloadNewEffectsMenu", "Download New &Effects...", WebPage::NewEffects, true);

    QMenu* helpMenu = bar.addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction* contents = item(helpMenu, "HelpContents1", QStringLiteral("Help &Contents"));
    QAction* index = item(helpMenu, "HelpHelpIndexMenu", QStringLiteral("Help &Index"));
    contents->setEnabled(help != nullptr);
    index->setEnabled(help != nullptr);
    connect(contents, &QAction::triggered, this,
            [help] { help->showDefaultTopic(QString::fromLatin1(kEditorHelpFile)); });
    connect(index, &QAction::triggered, this, [help] { help->showIndex(QString::fromLatin1(kEditorHelpFile)); });
    helpMenu->addSeparator();
    link(helpMenu, "HelpOnlineTutorialsMenu", "&Online Tutorials...", WebPage::Tutorials, true);
    link(helpMenu, "HelpSupportMenu", "Contact &Support...", WebPage::Support, false);
    helpMenu->addSeparator();
    connect(item(helpMenu, "HelpAboutMenu", QStringLiteral("About Zuq Editor...")), &QAction::triggered, this,
            &HelpMenus::HelpAboutMenuClick);
}

void HelpMenus::HelpAboutMenuClick()
{
    TAboutBox about(m_links, &m_window);
    about.exec();
}

} // namespace editor
