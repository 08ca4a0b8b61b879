#include "editor/effects/EffectMenus.h"

#include <QAction>
#include <QMenu>

#include <utility>

EffectMenus::EffectMenus(QMenu& effectsMenu, QMenu& popup, std::function<void(const void* entry)> run)
    : m_effectsMenu(effectsMenu)
    , m_popup(popup)
    , m_run(std::move(run))
{
}

void EffectMenus::AddEffectMenuItems(EffectModuleList& modules)
{
    for (const auto& module : modules.modules()) {
        const QString caption = GetPredefinedEffectMenuItemName(module->effectName);
        const bool visible = !caption.contains(QLatin1String(kRecordCleanerWord));
        auto* item = new QAction(caption, &m_effectsMenu);
        item->setObjectName(QStringLiteral("EffectMenuItem%1").arg(module->id));
        item->setVisible(visible);
        m_effectsMenu.addAction(item);
        // Both items name the effect by the Effects item's identity, so two effects that share a
        // caption stay apart.
        const void* entry = item;
        QObject::connect(item, &QAction::triggered, item, [this, entry] { m_run(entry); });
        auto* popupItem = new QAction(caption, &m_popup);
        popupItem->setObjectName(QStringLiteral("EffectPopupItem%1").arg(module->id));
        popupItem->setVisible(visible);
        m_popup.addAction(popupItem);
        QObject::connect(popupItem, &QAction::triggered, popupItem, [this, entry] { m_run(entry); });
        module->menuEntry = entry;
        m_items.append(item);
        m_popupItems.append(popupItem);
    }
}

void EffectMenus::FreeEffectMenuItems(EffectModuleList& modules)
{
    for (const auto& module : modules.modules())
        module->menuEntry = nullptr;
    qDeleteAll(m_items);
    m_items.clear();
    qDeleteAll(m_popupItems);
    m_popupItems.clear();
}

const void* EffectMenus::quickEffect(int button) const
{
    QStringList captions;
    for (const QAction* item : m_items)
        captions.append(item->text());
    const int index = quickEffectItem(button, captions);
    return index >= 0 ? m_items[index] : nullptr;
}

const void* EffectMenus::effectCaptioned(const QString& word) const
{
    for (const QAction* item : m_items)
        if (item->text().contains(word, Qt::CaseSensitive))
            return item;
    return nullptr;
}
