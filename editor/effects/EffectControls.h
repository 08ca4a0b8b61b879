#pragma once
// The main window's effects: the modules loaded from the program folder at start, their items in
// the Effects menu and the effects popup, the five quick buttons and "More...", and the Record
// Cleaner of the Tools menu. Each runs EffectCommands under the window's busy flag. The menu items
// go before the modules when the window goes.

#include "editor/effects/EffectCommands.h"
#include "editor/effects/EffectMenus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QBoxLayout;
class QMenu;
class QObject;
class QWidget;

namespace controls {
class TCoolButton;
}

struct EffectServices {
    // The folder the modules are loaded from: the program folder.
    QString folder;
    JobRunner& runner;
    const platform::Messages& messages;
    // The window's busy flag: an effect does not start while it is set, and holds it while it runs.
    std::function<bool()> busy;
    std::function<void(bool)> setBusy;
    // After each effect run (peaks made ahead for it are dropped).
    std::function<void()> ran;
    // After a quick button: the keys go back to the document's display.
    std::function<void()> returnFocus;
};

class EffectControls {
public:
    // The quick buttons go into row as children of parent; the items into effectsMenu and a popup
    // of the window.
    EffectControls(EffectCommandsHost& host, EditHost& edits, EditCommands& commands, ControlPanel& panel,
                   QMenu& effectsMenu, QWidget& parent, QBoxLayout& row, const EffectServices& services);
    ~EffectControls();
    EffectControls(const EffectControls&) = delete;
    EffectControls& operator=(const EffectControls&) = delete;

    // The items and buttons that the control states switch with the Effects menu and the popup.
    QList<QObject*> effectControls() const;
    QList<QObject*> popupControls() const;

    // The effect of the Effects menu item entry, under the busy flag.
    void SampleEffectMenuItemClick(const void* entry);
    // Tools > Record Cleaner: the effect whose Effects item names the cleaner; nothing without one.
    void RecordCleanerMenuClick();
    // The quick buttons: each runs the first Effects item whose caption holds its word ("Qualize",
    // "Fade", "Normalize", "Echo", "Mix" or "Mi&x"); none does nothing.
    void EffectsButton1Click();
    void EffectsButton2Click();
    void EffectsButton3Click();
    void EffectsButton4Click();
    void EffectsButton5Click();
    void MoreEffectsButtonClick();

private:
    // A quick button's effect, then the keys go back to the document's display.
    void runQuickEffect(const QStringList& words);

    EffectServices m_services;
    EffectCommands m_commands;
    QMenu* m_popup = nullptr;
    EffectMenus m_menus;
    std::array<controls::TCoolButton*, kQuickEffectButtons> m_buttons{};
    controls::TCoolButton* m_moreButton = nullptr;
};
