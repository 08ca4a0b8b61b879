// The recent-files list in the settings store: what adding a path leaves in "MRU 0" to "MRU 9",
// how a damaged or unreadable store is read, and the menu captions.
#include "editor/window/RecentFiles.h"

#include "common/EditorPreferences.h"
#include "platform/settings/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The key under which every "MRU n" value is read and written, in both the helpers below and the
// code under test.
const QString kKey = QString::fromLatin1(kEditorSettingsKey);

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString mru(int number)
{
    return QStringLiteral("MRU %1").arg(number);
}

// The key is made even when the map is empty, so "an empty store" has the key with no values,
// unlike the "no key" case further down.
void store(platform::SettingsStore& settings, const std::map<int, platform::SettingsValue>& values)
{
    settings.createKey(kKey);
    for (const auto& [number, value] : values)
        settings.writeValue(kKey, mru(number), value);
}

QStringList stored(const platform::SettingsStore& settings)
{
    QStringList paths;
    for (int number = 0; number < kRecentFileCount; ++number) {
        const auto read = settings.readString(kKey, mru(number));
        paths << (read.ok() ? read.value : QStringLiteral("<none>"));
    }
    while (!paths.isEmpty() && paths.back() == "<none>")
        paths.removeLast();
    return paths;
}

// Both ends are inclusive: numbered(0, 2) gives "/music/0.wav", "/music/1.wav" and "/music/2.wav".
QStringList numbered(int first, int last)
{
    QStringList paths;
    for (int i = first; i <= last; ++i)
        paths << QStringLiteral("/music/%1.wav").arg(i);
    return paths;
}

} // namespace

TEST(RecentFiles, AddingAPathPutsItFirst)
{
    struct Case {
        const char* name;
        std::map<int, platform::SettingsValue> before;
        QString added;
        QStringList after;
    };
    const QStringList ten = numbered(0, 9);
    // Slots 0 to 9 hold "/music/0.wav" to "/music/9.wav", so the store is full at ten entries.
    std::map<int, platform::SettingsValue> full;
    for (int i = 0; i < 10; ++i)
        full[i] = ten[i];
    const std::vector<Case> cases = {
        {"an empty store", {}, "/a.wav", {"/a.wav"}},
        {"a new path", {{0, text("/b.wav")}, {1, text("/c.wav")}}, "/a.wav", {"/a.wav", "/b.wav", "/c.wav"}},
        {"the fourth moves to the head", full, ten[3],
         QStringList{ten[3]} + numbered(0, 2) + numbered(4, 9)},
        {"an eleventh drops the oldest", full, "/new.wav", QStringList{"/new.wav"} + numbered(0, 8)},
        {"gaps and empty values close up",
         {{0, text("")}, {2, text("/b.wav")}, {5, text("/c.wav")}, {9, text("/d.wav")}},
         "/a.wav",
         {"/a.wav", "/b.wav", "/c.wav", "/d.wav"}},
        {"a value of another type is dropped", {{0, qint32(7)}, {1, text("/b.wav")}}, "/a.wav", {"/a.wav", "/b.wav"}},
        {"a name differing in case is another file", {{0, text("/Music/A.wav")}}, "/music/a.wav",
         {"/music/a.wav", "/Music/A.wav"}},
        {"non-Latin names are kept whole", {{0, text("/музыка/песня.wav")}}, "/音楽/歌.wav",
         {"/音楽/歌.wav", "/музыка/песня.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemorySettingsStore settings;
        store(settings, c.before);
        // Zero is the success code, as opposed to the failure codes in the next test.
        EXPECT_EQ(AddRecentFile(settings, c.added), 0);
        EXPECT_EQ(stored(settings), c.after);
        // Loading must see the same number of entries that was written, so what the store holds
        // and what the menu reads agree.
        EXPECT_EQ(LoadRecentFiles(settings).entries.size(), c.after.size());
    }
}

TEST(RecentFiles, TheStoresFailuresComeBackAsCodes)
{
    {
        SCOPED_TRACE("no key: no recent files yet");
        platform::MemorySettingsStore settings;
        const RecentFilesRead read = LoadRecentFiles(settings);
        EXPECT_EQ(read.code, 0);
        EXPECT_TRUE(read.entries.isEmpty());
    }
    {
        SCOPED_TRACE("an unreadable store: nothing is written over it");
        platform::MemorySettingsStore settings;
        store(settings, {{0, text("/b.wav")}});
        // While reads fail, adding gives the read code back before writing anything; once reads
        // work again, the old list is found unchanged.
        settings.setFailReads(true);
        EXPECT_EQ(LoadRecentFiles(settings).code, 186);
        EXPECT_EQ(AddRecentFile(settings, "/a.wav"), 186);
        settings.setFailReads(false);
        EXPECT_EQ(stored(settings), QStringList{"/b.wav"});
    }
    {
        SCOPED_TRACE("the key cannot be made");
        platform::MemorySettingsStore settings;
        settings.setFailKeyCreation(true);
        // Key creation fails before any value is touched.
        EXPECT_EQ(AddRecentFile(settings, "/a.wav"), 185);
    }
    {
        SCOPED_TRACE("the values cannot be written");
        platform::MemorySettingsStore settings;
        store(settings, {{0, text("/b.wav")}});
        settings.setFailWrites(true);
        EXPECT_EQ(AddRecentFile(settings, "/a.wav"), 187);
    }
}

TEST(RecentFiles, CaptionsNumberTheValuesAndShortenLongPaths)
{
    // The caption's number is the value's index plus one, after an ampersand, so slot 9 shows as
    // "&10".
    EXPECT_EQ(recentFileCaption({0, text("/music/a.wav")}), "&1 /music/a.wav");
    EXPECT_EQ(recentFileCaption({9, text("/music/a.wav")}), "&10 /music/a.wav");
    // An ampersand of the path is shown, not taken as the item's key.
    EXPECT_EQ(recentFileCaption({1, text("/music/R&B.wav")}), "&2 /music/R&&B.wav");
    // The path is 1 + 20 × 7 + 8 = 149 characters, long enough that it must be shortened.
    const QString deep = "/" + QString("folder/").repeated(20) + "take.wav";
    const QString caption = recentFileCaption({2, deep});
    EXPECT_TRUE(caption.startsWith("&3 /..."));
    EXPECT_TRUE(caption.endsWith("/take.wav"));
    // The three characters of the "&3 " prefix are left out, so only the shortened path is held to
    // the length limit.
    EXPECT_LE(caption.size() - 3, kRecentFileCaptionLength);
}
