#pragma once
// The recent-files list of the File menu: up to ten paths in the editor's settings, "MRU 0" the
// newest to "MRU 9". An empty value is skipped; the store's failures come back as the result codes
// of the settings family (185 the key cannot be made, 186 a value cannot be read, 187 one cannot be
// written) and are logged: the list is a convenience that never stops an open or a save.

#include <QList>
#include <QString>

namespace platform {
class SettingsStore;
}

inline constexpr int kRecentFileCount = 10;
// The longest path a menu caption shows before its folders are shortened.
inline constexpr int kRecentFileCaptionLength = 100;

struct RecentFileEntry {
    int number = 0; // the value's number: "MRU <number>"
    QString path;

    friend bool operator==(const RecentFileEntry&, const RecentFileEntry&) = default;
};

struct RecentFilesRead {
    int code = 0; // 0, or 186 when a value could not be read (the list ends before it)
    QList<RecentFileEntry> entries;
};

// The stored list, newest first. A store without the key holds no recent files (0).
RecentFilesRead LoadRecentFiles(const platform::SettingsStore& store);

// Puts path at the head of the list: the entries equal to it (compared case-sensitively, as the
// file system does) and the empty ones go, and what passes ten entries falls off. 0, 185, 186 (the
// old list could not be read: nothing is written over it) or 187.
int AddRecentFile(platform::SettingsStore& store, const QString& path);

// The menu item's caption: "&" + (number + 1) + " " + the path shortened to 100 characters.
QString recentFileCaption(const RecentFileEntry& entry);
