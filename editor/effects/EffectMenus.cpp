/*
 * Builds and frees the effects' items in the Effects menu and the popup, pairing them by position.
 * The Effects item's pointer is each effect's identity: it is stored in its module and passed to
 * the click callback. A popup item forwards to the Effects item at its own index.
 * AddEffectMenuItems must run before effectCaptioned or any click can find an effect, and
 * FreeEffectMenuItems clears the modules' entries before the items are deleted.
 */
#include "editor/effects/EffectMenus.h"

#include <QAction>
#include <QMenu>

#include <utility>

EffectMenus::EffectMenus(QMenu& effectsMenu, QMenu& popup, std::function<void(const void* entry)> click)
    : m_effectsMenu(effectsMenu)
    , m_popup(popup)
    , m_click(std::move(click))
{
}

void EffectMenus::AddEffectMenuItems(EffectModuleList& modules)
{
    for (const auto& module : modules.modules()) {
        const QString caption = GetPredefinedEffectMenuItemName(module->effectName);
        // The record cleaner's items are still made and kept, only hidden, so effectCaptioned can
        // still find its Effects item.
        const bool visible = !caption.contains(QLatin1String(kRecordCleanerWord));
        auto* item = new QAction(caption, &m_effectsMenu);
        item->setObjectName(QStringLiteral("EffectMenuItem%1").arg(module->id));
        item->setVisible(visible);
        m_effectsMenu.addAction(item);
        const void* entry = item;
        // The item is the connection's context, so the connection ends when the item is deleted.
        QObject::connect(item, &QAction::triggered, item, [this, entry] { m_click(entry); });
        auto* popupItem = new QAction(caption, &m_popup);
        popupItem->setObjectName(QStringLiteral("EffectPopupItem%1").arg(module->id));
        popupItem->setVisible(visible);
        m_popup.addAction(popupItem);
        QObject::connect(popupItem, &QAction::triggered, popupItem,
                         [this, popupItem] { SampleEffectsPopupMenuItemClick(popupItem); });
        module->menuEntry = entry;
        m_items.append(item);
        m_popupItems.append(popupItem);
    }
}

void EffectMenus::FreeEffectMenuItems(EffectModuleList& modules)
{
    for (const auto& module : modules.modules())
        module->menuEntry = nullptr;
    // Deleting a QAction also takes it out of every menu that holds it.
    qDeleteAll(m_items);
    m_items.clear();
    qDeleteAll(m_popupItems);
    m_popupItems.clear();
}

const void* EffectMenus::effectCaptioned(const QStringList& words) const
{
    QStringList captions;
    for (const QAction* item : m_items)
        captions.append(item->text());
    const int index = firstCaptionWith(words, captions);
    // The captions were gathered in m_items order, so the index found points at the matching item.
    return index >= 0 ? m_items[index] : nullptr;
}

void EffectMenus::SampleEffectsPopupMenuItemClick(const QAction* popupItem)
{
    const qsizetype index = m_popupItems.indexOf(popupItem);
    if (index >= 0 && index < m_items.size())
        m_click(m_items[index]);
}
