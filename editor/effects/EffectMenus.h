#pragma once
// The effects' items in the Effects menu and in the effects popup that "More..." opens: one item
// of each per registered effect, captioned from the predefined table, the record cleaner's hidden.
// An item of either menu runs its own effect.

#include "editor/effects/EffectModules.h"

#include <QList>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

class EffectMenus {
public:
    // click: the Effects items' click, given the identity of the item.
    EffectMenus(QMenu& effectsMenu, QMenu& popup, std::function<void(const void* entry)> click);
    EffectMenus(const EffectMenus&) = delete;
    EffectMenus& operator=(const EffectMenus&) = delete;

    // One item per module in list order, in both menus; each module's menu entry becomes its
    // Effects item.
    void AddEffectMenuItems(EffectModuleList& modules);
    // Removes and frees every item of both menus; the modules' entries are cleared.
    void FreeEffectMenuItems(EffectModuleList& modules);

    const QList<QAction*>& effectItems() const { return m_items; }
    const QList<QAction*>& popupItems() const { return m_popupItems; }
    // The identity of the first Effects item whose caption contains one of the words, or null.
    const void* effectCaptioned(const QStringList& words) const;

private:
    // A popup item runs the Effects item at its place, not the first of its caption, so that two
    // effects that share a caption stay apart.
    void SampleEffectsPopupMenuItemClick(const QAction* popupItem);

    QMenu& m_effectsMenu;
    QMenu& m_popup;
    std::function<void(const void*)> m_click;
    QList<QAction*> m_items;
    QList<QAction*> m_popupItems;
};
