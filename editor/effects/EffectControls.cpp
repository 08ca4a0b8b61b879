/*
 * Builds the effect commands, loads the effect plugins from the services' folder and fills the
 * Effects menu and a popup menu from them. It also adds five quick-effect buttons and a More
 * button to the given row. Every menu item and quick button ends in SampleEffectMenuItemClick,
 * which uses the services' busy flag so that only one effect runs at a time. The destructor frees
 * the menu items before unloading the plugins they came from.
 */
#include "editor/effects/EffectControls.h"

#include "common/Log.h"
#include "controls/CoolButton.h"

#include <QBoxLayout>
#include <QMenu>

#include <utility>

using controls::TCoolButton;

EffectControls::EffectControls(EffectCommandsHost& host, EditHost& edits, EditCommands& commands,
                               ControlPanel& panel, QMenu& effectsMenu, QWidget& parent, QBoxLayout& row,
                               const EffectServices& services)
    : m_services(services)
    , m_commands(host, edits, commands, services.runner, services.messages, panel)
    , m_popup(new QMenu(&parent))
    , m_menus(effectsMenu, *m_popup, [this](const void* entry) { SampleEffectMenuItemClick(entry); })
{
    m_popup->setObjectName(QStringLiteral("EffectsPopupMenu"));
    // Plugins are loaded before the menu items are built from the module list.
    m_commands.modules().LoadEffectPlugins(m_services.folder);
    m_menus.AddEffectMenuItems(m_commands.modules());
    qCInfo(lcCommon) << m_commands.modules().modules().size() << "effect modules loaded from" << m_services.folder;

    const auto button = [&](const QString& name, const QString& caption) {
        auto* made = new TCoolButton(controls::ControlVariant::Editor, &parent);
        made->setObjectName(name);
        made->setCaption(caption);
        made->setTransparent(true);
        made->setMinimumSize(64, 26);
        row.addWidget(made);
        return made;
    };
    // The position in this array sets the button number, so EffectsButton1 is EQ and calls
    // EffectsButton1Click.
    const std::array<std::pair<const char*, void (EffectControls::*)()>, kQuickEffectButtons> quick{{
        {"EQ", &EffectControls::EffectsButton1Click},
        {"Fade", &EffectControls::EffectsButton2Click},
        {"Normalize", &EffectControls::EffectsButton3Click},
        {"Echo", &EffectControls::EffectsButton4Click},
        {"Mix", &EffectControls::EffectsButton5Click},
    }};
    for (size_t i = 0; i < quick.size(); ++i) {
        const auto click = quick[i].second;
        m_buttons[i] = button(QStringLiteral("EffectsButton%1").arg(i + 1), QString::fromLatin1(quick[i].first));
        // The button is the context object, so the connection ends when the button is deleted.
        QObject::connect(m_buttons[i], &TCoolButton::OnClick, m_buttons[i], [this, click] { (this->*click)(); });
    }
    m_moreButton = button(QStringLiteral("MoreEffectsButton"), QStringLiteral("More..."));
    QObject::connect(m_moreButton, &TCoolButton::OnClick, m_moreButton, [this] { MoreEffectsButtonClick(); });
}

EffectControls::~EffectControls()
{
    // Menu items go first, while the modules they refer to are still loaded.
    m_menus.FreeEffectMenuItems(m_commands.modules());
    m_commands.modules().UnloadEffectPlugins();
}

QList<QObject*> EffectControls::effectControls() const
{
    QList<QObject*> controls;
    // The record cleaner's hidden items are reached through the Tools menu, which is switched on
    // its own.
    for (QAction* item : m_menus.effectItems())
        if (item->isVisible())
            controls.append(item);
    // Buttons are listed whether visible or not, unlike the menu items.
    for (TCoolButton* button : m_buttons)
        controls.append(button);
    return controls;
}

QList<QObject*> EffectControls::popupControls() const
{
    QList<QObject*> controls;
    for (QAction* item : m_menus.popupItems())
        if (item->isVisible())
            controls.append(item);
    controls.append(m_moreButton);
    return controls;
}

void EffectControls::SampleEffectMenuItemClick(const void* entry)
{
    // A null entry (no matching caption) and a click while another effect runs are both ignored.
    if (!entry || m_services.busy())
        return;
    m_services.setBusy(true);
    m_commands.CommonMenuClick(entry);
    // ran() is called whatever the command returned.
    m_services.ran();
    m_services.setBusy(false);
}

void EffectControls::RecordCleanerMenuClick()
{
    if (const void* entry = m_menus.effectCaptioned({QString::fromLatin1(kRecordCleanerWord)}))
        SampleEffectMenuItemClick(entry);
    else
        qCInfo(lcCommon) << "no record cleaner among the effects";
}

void EffectControls::EffectsButton1Click()
{
    // The menu entry is found by a word in its caption, not by the button's caption.
    runQuickEffect({QStringLiteral("Qualize")});
}

void EffectControls::EffectsButton2Click()
{
    runQuickEffect({QStringLiteral("Fade")});
}

void EffectControls::EffectsButton3Click()
{
    runQuickEffect({QStringLiteral("Normalize")});
}

void EffectControls::EffectsButton4Click()
{
    runQuickEffect({QStringLiteral("Echo")});
}

void EffectControls::EffectsButton5Click()
{
    // The second word is the same caption with its mnemonic ampersand.
    runQuickEffect({QStringLiteral("Mix"), QStringLiteral("Mi&x")});
}

void EffectControls::runQuickEffect(const QStringList& words)
{
    SampleEffectMenuItemClick(m_menus.effectCaptioned(words));
    // Focus is handed back even when no matching effect was found.
    m_services.returnFocus();
}

void EffectControls::MoreEffectsButtonClick()
{
    // The popup opens at the button's bottom-left corner, in global coordinates.
    m_popup->popup(m_moreButton->mapToGlobal(QPoint(0, m_moreButton->height())));
}
