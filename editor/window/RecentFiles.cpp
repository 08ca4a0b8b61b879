/*
 * Reads and rewrites the recent-files list, kept as numbered text values under the editor's
 * settings key. LoadRecentFiles walks the value numbers in order, keeps the non-empty texts, and
 * stops early when the key is missing or a read fails. AddRecentFile starts from that read, so a
 * list that cannot be read is never written over. The rewrite packs the new list into the lowest
 * numbers and deletes any higher values still left. recentFileCaption turns one entry into its
 * menu text.
 */
#include "editor/window/RecentFiles.h"

#include "editor/Util.h"

#include "common/EditorPreferences.h"
#include "common/Log.h"
#include "platform/settings/SettingsStore.h"

namespace {

constexpr int kCannotOpen = 185;
constexpr int kCannotRead = 186;
constexpr int kCannotWrite = 187;

QString key()
{
    return QString::fromLatin1(kEditorSettingsKey);
}

QString valueName(int number)
{
    return QStringLiteral("MRU %1").arg(number);
}

} // namespace

RecentFilesRead LoadRecentFiles(const platform::SettingsStore& store)
{
    RecentFilesRead read;
    for (int number = 0; number < kRecentFileCount; ++number) {
        const platform::SettingsRead<QString> value = store.readString(key(), valueName(number));
        switch (value.status) {
        case platform::SettingsReadStatus::Ok:
            if (!value.value.isEmpty())
                read.entries.append({number, value.value});
            break;
        case platform::SettingsReadStatus::NoKey:
            // With no key there is no list yet: the result keeps the entries read so far, and its
            // code is 0.
            return read;
        case platform::SettingsReadStatus::NoValue:
            break;
        case platform::SettingsReadStatus::WrongType:
            qCWarning(lcCommon) << "the recent file" << valueName(number) << "is not a text; it is left out";
            break;
        case platform::SettingsReadStatus::Failed:
            qCWarning(lcCommon) << "the recent files cannot be read from" << valueName(number) << "on";
            read.code = kCannotRead;
            return read;
        }
    }
    return read;
}

int AddRecentFile(platform::SettingsStore& store, const QString& path)
{
    const RecentFilesRead old = LoadRecentFiles(store);
    if (old.code != 0)
        return old.code;
    // Builds the new list: path first, then the old entries without copies of path, cut at
    // kRecentFileCount. For example, old a, b, c and path b give b, a, c.
    QStringList paths{path};
    for (const RecentFileEntry& entry : old.entries)
        if (entry.path != path && paths.size() < kRecentFileCount)
            paths.append(entry.path);
    if (!store.keyExists(key()) && !store.createKey(key())) {
        qCWarning(lcCommon) << "the recent files' key cannot be made";
        return kCannotOpen;
    }
    int code = 0;
    for (int number = 0; number < kRecentFileCount; ++number) {
        // A value numbered past the new list is deleted if it exists, so a shorter list leaves no
        // stale entry behind. A failure is logged and the loop goes on, so the remaining values
        // are still written, and 187 is returned.
        const bool written = number < paths.size() ? store.writeValue(key(), valueName(number), paths[number])
                                                   : !store.valueExists(key(), valueName(number)) ||
                                                         store.deleteValue(key(), valueName(number));
        if (!written) {
            qCWarning(lcCommon) << "the recent file" << valueName(number) << "cannot be written";
            code = kCannotWrite;
        }
    }
    return code;
}

QString recentFileCaption(const RecentFileEntry& entry)
{
    // An ampersand of the path is doubled, so the menu shows it rather than taking it as a key.
    return QStringLiteral("&%1 ").arg(entry.number + 1) +
           editor::ShortenPath(entry.path, kRecentFileCaptionLength).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
