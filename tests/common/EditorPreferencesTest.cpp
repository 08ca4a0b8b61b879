// The editor's stored preferences: defaults of a fresh system, value-by-value fallback with its
// result code, the rip folder and its default, the editor's own texts and caption, and saving.
#include "common/EditorPreferences.h"

#include "common/EditorMessages.h"
#include "common/ErrCodes.h"
#include "common/JobRecord.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/VirtualBackend.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

#include <unistd.h>

using testsupport::ScriptedInteraction;

namespace {

// A folder that exists but takes no file: one without write permission, or for root, who writes
// anywhere the mode bits forbid, a folder of the kernel's file system.
QString unwritableFolder()
{
    if (::geteuid() == 0)
        return QStringLiteral("/sys/");
    const QString folder = testsupport::testFolder() + "/read-only/";
    QDir().mkpath(folder);
    // Read and execute for the owner only, so a non-root user cannot create a file in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    return folder;
}

const QString kKey = QString::fromLatin1(kEditorSettingsKey);

QString systemTemp()
{
    // Ends in "/" because the preferences give back folders with a trailing slash; the rip folder
    // stored without one is read back with one.
    return QDir::tempPath() + "/";
}

QString musicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation) + "/";
}

// Members are initialised in declaration order, which this order follows: engine is built from
// backend, and messages from ui. make() is called only after a test has filled store and backend.
class EditorPreferencesTest : public testing::Test {
protected:
    EditorPreferences& make()
    {
        // Each call replaces the previous preferences object, which the unique_ptr owns.
        preferences = std::make_unique<EditorPreferences>(store, engine, messages, PlayerErrorToMessageId);
        return *preferences;
    }

    platform::audio::VirtualBackend backend;
    platform::audio::AudioEngine engine{backend};
    ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore store;
    std::unique_ptr<EditorPreferences> preferences;
};

} // namespace

TEST_F(EditorPreferencesTest, FreshSystem)
{
    // Removed so the check below shows that load makes a missing music folder.
    QDir(musicFolder()).removeRecursively();
    EditorPreferences& p = make();
    // Code 186 marks that some values could not be read, yet load goes on with defaults for them.
    EXPECT_EQ(p.load(), 186) << "values were missing";
    EXPECT_TRUE(p.GetShowSongInfoDialog());
    EXPECT_TRUE(p.GetCheckForUpdate());
    EXPECT_FALSE(p.GetAlwaysTestLevels());
    EXPECT_EQ(p.GetRipFolder(), musicFolder());
    EXPECT_TRUE(QFileInfo(musicFolder()).isDir()) << "made when missing";
    EXPECT_EQ(EditorPreferences::GetDefaultRipFolder(), musicFolder());
    EXPECT_EQ(p.GetTempPath(), systemTemp());
    EXPECT_EQ(engine.tempPath(), systemTemp());
    // No input device index was stored, so -1 is kept, while the output index resolves to 0.
    EXPECT_EQ(p.inputDevices().storedIndex(), -1);
    EXPECT_EQ(p.GetOutputDeviceIndex(), 0);
    // With default folders that exist, no message box is shown.
    EXPECT_TRUE(ui.prompts().empty());

    EXPECT_EQ(p.save(), 0);
    EXPECT_EQ(store.readString(kKey, "Rip To Music Library Path").value, musicFolder());
    EXPECT_EQ(store.readInteger(kKey, "Song Info Dialog").value, 1);
    EXPECT_EQ(store.readInteger(kKey, "Check For Update").value, 1);
    EXPECT_EQ(store.readString(kKey, "Temp Path").value, systemTemp());

    EditorPreferences again(store, engine, messages, PlayerErrorToMessageId);
    // The save above wrote every value, so a second load finds them all and returns 0.
    EXPECT_EQ(again.load(), 0) << "everything is there the second time";
}

TEST_F(EditorPreferencesTest, EachUnreadableValueGivesItsDefault)
{
    const QString rip = testsupport::testFolder();
    store.writeString(kKey, "Temp Path", systemTemp());
    store.writeString(kKey, "Rip To Music Library Path", rip);
    store.writeBool(kKey, "Always Test Levels", true);
    // A string where a switch belongs spoils only that value, but the whole load reports 186.
    store.writeString(kKey, "Song Info Dialog", "abc");
    store.writeBool(kKey, "Check For Update", false);
    store.writeInteger(kKey, "Last Input Device Selected", 0);
    store.writeInteger(kKey, "Last Output Device Selected", 0);

    EditorPreferences& p = make();
    EXPECT_EQ(p.load(), 186);
    EXPECT_TRUE(p.GetShowSongInfoDialog()) << "a value of another type leaves the switch on";
    EXPECT_FALSE(p.GetCheckForUpdate());
    EXPECT_TRUE(p.GetAlwaysTestLevels());
    EXPECT_EQ(p.GetRipFolder(), rip + "/");
    EXPECT_EQ(p.GetInputDeviceIndex(), 0);

    store.writeBool(kKey, "Song Info Dialog", false);
    EditorPreferences complete(store, engine, messages, PlayerErrorToMessageId);
    // Once the one bad value is replaced, load returns 0.
    EXPECT_EQ(complete.load(), 0);
    EXPECT_FALSE(complete.GetShowSongInfoDialog());
}

TEST_F(EditorPreferencesTest, FoldersThatAreGone)
{
    const QString base = testsupport::testFolder();
    store.writeString(kKey, "Temp Path", base + "/gone-temp/");
    store.writeString(kKey, "Rip To Music Library Path", base + "/gone-rip/");
    // Only one box is expected, for the temporary folder. A missing rip folder falls back to the
    // music folder without a message.
    ui.expectMessageBox(platform::IDOK, "Invalid Temporary file location");

    EditorPreferences& p = make();
    p.load();
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].text, "Error: Invalid Temporary file location. ZuqEditor will store temp files at '"
                                        + systemTemp() + "'. To change Temporary file location go to File->Preferences.");
    EXPECT_EQ(ui.prompts()[0].caption, "Vexal Audio Zuq Editor");
    EXPECT_EQ(p.GetTempPath(), systemTemp());
    EXPECT_EQ(p.GetRipFolder(), musicFolder());

    EXPECT_EQ(p.save(), 0);
    // save writes back the stored folder, not the fallback in use.
    EXPECT_EQ(store.readString(kKey, "Temp Path").value, base + "/gone-temp/") << "kept for its drive's return";
    EXPECT_EQ(store.readString(kKey, "Rip To Music Library Path").value, base + "/gone-rip/");

    // A rip folder that goes away while the editor runs.
    const QString rip = base + "/rip/";
    QDir().mkpath(rip);
    store.writeString(kKey, "Rip To Music Library Path", rip);
    // Expected again because the stored temporary folder is still gone at this load.
    ui.expectMessageBox(platform::IDOK, "Invalid Temporary file location");
    EditorPreferences running(store, engine, messages, PlayerErrorToMessageId);
    running.load();
    EXPECT_EQ(running.GetRipFolder(), rip);
    QDir(rip).removeRecursively();
    // GetRipFolder checks the folder on each call and falls back once it disappears.
    EXPECT_EQ(running.GetRipFolder(), musicFolder());
}

TEST_F(EditorPreferencesTest, ValuesOfTheWrongTypeGiveTheirDefaults)
{
    store.writeInteger(kKey, "Temp Path", 5);
    store.writeInteger(kKey, "Rip To Music Library Path", 7);
    store.writeString(kKey, "Always Test Levels", "yes");
    store.writeBinary(kKey, "Song Info Dialog", QByteArray("\x00"));
    store.writeString(kKey, "Check For Update", "");
    store.writeString(kKey, "Last Input Device Selected", "first");
    store.writeBinary(kKey, "Last Output Device Selected", QByteArray(300, 'x'));

    EditorPreferences& p = make();
    EXPECT_EQ(p.load(), 186);
    // Values of the wrong type fall back without a message, unlike a folder of the right type that
    // is missing.
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_EQ(p.GetTempPath(), systemTemp());
    EXPECT_EQ(p.GetRipFolder(), musicFolder());
    EXPECT_FALSE(p.GetAlwaysTestLevels());
    EXPECT_TRUE(p.GetShowSongInfoDialog());
    EXPECT_TRUE(p.GetCheckForUpdate());
    EXPECT_EQ(p.inputDevices().storedIndex(), -1);
    EXPECT_EQ(p.outputDevices().storedIndex(), -1);
}

TEST_F(EditorPreferencesTest, ATemporaryFolderThatTakesNoFileIsNotUsed)
{
    const QString readOnly = unwritableFolder();
    store.writeString(kKey, "Temp Path", readOnly);
    ui.expectMessageBox(platform::IDOK, "Invalid Temporary file location");
    EditorPreferences& p = make();
    p.load();
    EXPECT_EQ(p.GetTempPath(), systemTemp());
    EXPECT_EQ(engine.tempPath(), systemTemp());

    // Nor is it taken by the window's OK.
    ui.expectMessageBox(platform::IDOK, "Invalid temporary file location specified");
    EditorPreferencesChoice choice;
    choice.tempFolder = readOnly;
    choice.ripFolder = p.GetRipFolder();
    EXPECT_FALSE(p.accept(choice));
    // allConsumed confirms every expected box was shown.
    EXPECT_TRUE(ui.allConsumed());
}

// The window's OK: each folder the user typed must be usable, else nothing is taken and the window
// stays open; what is taken is in the store at once.
TEST_F(EditorPreferencesTest, OkTakesTheChoiceOnlyWithFoldersThatExist)
{
    const QString base = testsupport::testFolder();
    const QString temp = base + "/temp/";
    const QString rip = base + "/rip/";
    QDir().mkpath(temp);
    QDir().mkpath(rip);
    EditorPreferences& p = make();
    p.load();
    const QString ripBefore = p.GetRipFolder();

    struct Case {
        const char* name;
        QString temp;
        QString rip;
        bool accepted;
        QString told; // a message containing this, or none
    };
    const std::vector<Case> cases = {
        {"the temporary folder is gone", base + "/gone/", ripBefore, false, "Invalid temporary file location"},
        {"the temporary folder is empty", "", ripBefore, false, "Invalid temporary file location"},
        {"the rip folder changed to one that is gone", systemTemp(), base + "/no-rip/", false,
         "Invalid temporary file location"},
        {"nothing changed", systemTemp(), ripBefore, true, {}},
        {"both folders changed", temp, rip, true, "Please restart the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.told.isEmpty())
            ui.expectMessageBox(platform::IDOK, c.told);
        EditorPreferencesChoice choice;
        choice.tempFolder = c.temp;
        choice.ripFolder = c.rip;
        choice.alwaysTestLevels = true;
        choice.showSongInfoDialog = false;
        choice.inputPosition = 0;
        choice.outputPosition = 0;
        EXPECT_EQ(p.accept(choice), c.accepted);
        EXPECT_TRUE(ui.allConsumed());
        // Song Info Dialog is written only by an accepted OK, then deleted so the next case starts
        // without it.
        EXPECT_EQ(store.readBool(kKey, "Song Info Dialog").ok(), c.accepted) << "saved on OK, not before";
        store.deleteValue(kKey, "Song Info Dialog");
    }
    // These are the last accepted case's folders.
    EXPECT_EQ(store.readString(kKey, "Temp Path").value, temp);
    EXPECT_EQ(store.readString(kKey, "Rip To Music Library Path").value, rip);
    EXPECT_EQ(store.readBool(kKey, "Always Test Levels").value, true);
    EXPECT_EQ(store.readInteger(kKey, "Last Input Device Selected").value, 0);
    EXPECT_EQ(p.GetRipFolder(), rip);
    EXPECT_EQ(engine.tempPath(), systemTemp()) << "a new temporary folder waits for the next start";
}

TEST_F(EditorPreferencesTest, TheSongInfoSwitchIsReadAsStored)
{
    EditorPreferences& p = make();
    p.load();
    EXPECT_TRUE(p.GetShowSongInfoDialog());
    // The song-information dialog's "Do not show" box writes the store.
    store.writeBool(kKey, "Song Info Dialog", false);
    // The value is read from the store on each call, so a write by another window shows at once.
    EXPECT_FALSE(p.GetShowSongInfoDialog());
}

TEST_F(EditorPreferencesTest, SongInfoSwitchIsSaved)
{
    EditorPreferences& p = make();
    p.load();
    p.SetShowSongInfoDialog(false);
    EXPECT_FALSE(p.GetShowSongInfoDialog());
    EXPECT_EQ(p.save(), 0);
    EXPECT_EQ(store.readInteger(kKey, "Song Info Dialog").value, 0);

    // Unreadable at load, the user's later choice is still written.
    store.setFailReads(true);
    EditorPreferences failing(store, engine, messages, PlayerErrorToMessageId);
    EXPECT_EQ(failing.load(), 186);
    store.setFailReads(false);
    failing.SetShowSongInfoDialog(true);
    EXPECT_EQ(failing.save(), 0);
    EXPECT_EQ(store.readInteger(kKey, "Song Info Dialog").value, 1);
    EXPECT_EQ(store.readString(kKey, "Temp Path").value, systemTemp()) << "the values not read stay as stored";
}

TEST_F(EditorPreferencesTest, NoDevicesAndUnopenableKeyUseTheEditorsTexts)
{
    backend.setInputDevices({});
    backend.setOutputDevices({});
    store.setFailKeyCreation(true);
    ui.expectMessageBox(platform::IDOK, "Cannot open registry key");
    ui.expectMessageBox(platform::IDOK, "No recording device found");
    ui.expectMessageBox(platform::IDOK, "No playback device found");

    EditorPreferences& p = make();
    // A key that cannot be opened gives 185, and the three boxes follow in this order.
    EXPECT_EQ(p.load(), 185);
    ASSERT_EQ(ui.prompts().size(), 3u);
    EXPECT_EQ(ui.prompts()[2].text,
              "Error: No playback device found. Please install a sound blaster compatible sound card and try again.");
    for (const auto& prompt : ui.prompts())
        EXPECT_EQ(prompt.caption, "Vexal Audio Zuq Editor");
}

TEST(EditorMessages, TableLoadsWithTheQuotedTexts)
{
    platform::StringTable table;
    // The table from kEditorStringTablePath must hold the same ids as the built-in
    // editorStringTable.
    ASSERT_TRUE(table.load(QString::fromLatin1(kEditorStringTablePath))) << table.errorString().toStdString();
    EXPECT_EQ(table.ids(), editorStringTable().ids());
    EXPECT_EQ(table.text(180),
              "Error : Invalid temporary file location specified. Please specify another location or press Default.");
    EXPECT_EQ(table.text(421), "Please restart the program in order to set the temporary files path.");
    EXPECT_EQ(table.text(441), "Error: Invalid Temporary file location. %s will store temp files at '%s'. To change "
                               "Temporary file location go to File->Preferences.");
    EXPECT_EQ(table.text(194),
              "Error: No playback device found. Please install a sound blaster compatible sound card and try again.");
    // The editor's own words, which differ from the recorder's by a colon.
    EXPECT_EQ(table.text(187), "Error: Cannot write data in registry. The system might be low on resources. Please "
                               "close other applications and try again.");
    // Only checked to be non-empty.
    for (const int id : {183, 185, 186, 192})
        EXPECT_FALSE(table.text(id).isEmpty()) << id;
    // These four ids must read the same in the recorder's table.
    for (const int id : {180, 194, 421, 441})
        EXPECT_EQ(recorderStringTable().text(id), table.text(id)) << "the recorder shows the same words: " << id;
}

TEST(EditorMessages, EveryCodeOfTheJobsHasItsText)
{
    // A job's failure reaches the user as the editor's message for its code, never as a blank box.
    const std::pair<int, const char*> codes[] = {
        {JobCode::NoMemory, "Error : Could not allocate enough memory."},
        {JobCode::NoCopyThread, "Error: Cannot create thread for copy file."},
        {JobCode::NoPeakThread, "Error: Cannot create thread for waveform drawing."},
        {JobCode::NoWorkspaceThread, "Error: Cannot create thread for making edit file."},
        {JobCode::NoEffectThread, "Error: Cannot create thread for effects processing file."},
        {149, "Error : Could not open wave file. Probably the file is in use"},
        {150, "Error : Could not create wave file."},
    };
    for (const auto& [code, start] : codes)
        EXPECT_TRUE(editorStringTable().text(code).startsWith(QLatin1String(start))) << code;
}
