/*
 * Keeps the File menu's tail of recent-file actions in step with the stored list. Each change
 * rebuilds it: the actions this object added are removed and deleted, then made again from
 * LoadRecentFiles and appended at the menu's end. m_items holds exactly those actions, the
 * separator included, so the other menu items are left in place.
 */
#include "editor/window/RecentFilesMenu.h"

#include "editor/window/RecentFiles.h"

#include "common/Log.h"

#include <QAction>
#include <QMenu>

#include <utility>

RecentFilesMenu::RecentFilesMenu(QMenu& file, platform::SettingsStore& store, std::function<void(const QString&)> open)
    : QObject(&file)
    , m_file(file)
    , m_store(store)
    , m_open(std::move(open))
{
    RebuildRecentFilesMenu();
}

void RecentFilesMenu::add(const QString& path)
{
    if (const int code = AddRecentFile(m_store, path))
        qCWarning(lcCommon) << "the recent files could not be kept:" << code;
    // Rebuilds even after a failed write, so the menu shows whatever the store now holds.
    RebuildRecentFilesMenu();
}

void RecentFilesMenu::RebuildRecentFilesMenu()
{
    for (QAction* item : std::as_const(m_items)) {
        m_file.removeAction(item);
        delete item;
    }
    m_items.clear();
    LoadRecentFilesMenu();
}

void RecentFilesMenu::LoadRecentFilesMenu()
{
    const RecentFilesRead read = LoadRecentFiles(m_store);
    if (read.code != 0)
        qCWarning(lcCommon) << "the recent files could not all be read:" << read.code;
    // An empty list adds nothing, not even the separator.
    if (read.entries.isEmpty())
        return;
    QAction* separator = m_file.addSeparator();
    separator->setObjectName(QStringLiteral("RecentFilesSeparator"));
    m_items.append(separator);
    for (const RecentFileEntry& entry : read.entries) {
        auto* item = new QAction(recentFileCaption(entry), &m_file);
        item->setObjectName(QStringLiteral("RecentFileMenu%1").arg(entry.number));
        item->setToolTip(entry.path);
        const QString path = entry.path;
        // The lambda captures a copy of the path, so a later rebuild or store change cannot alter
        // what this item opens.
        connect(item, &QAction::triggered, this, [this, path] { m_open(path); });
        m_file.addAction(item);
        m_items.append(item);
    }
}
