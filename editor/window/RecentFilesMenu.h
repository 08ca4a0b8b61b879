#pragma once
// The recent files at the end of the File menu, after "E&xit": a separator and one item per stored
// path, newest first. Each item carries its path, so a click opens what the item shows whatever
// the store holds meanwhile.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace platform {
class SettingsStore;
}

class RecentFilesMenu : public QObject {
public:
    // The items go after the menu's present last item. store outlives the menu; open opens a path.
    RecentFilesMenu(QMenu& file, platform::SettingsStore& store, std::function<void(const QString&)> open);

    // The path opened or saved goes to the head of the list, which the menu shows again.
    void add(const QString& path);
    // Takes the items away and makes them again from the store.
    void RebuildRecentFilesMenu();

private:
    // Makes the items from the store: a separator and one item per stored path.
    void LoadRecentFilesMenu();

    QMenu& m_file;
    platform::SettingsStore& m_store;
    std::function<void(const QString&)> m_open;
    QList<QAction*> m_items;
};
