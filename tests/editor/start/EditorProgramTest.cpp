// The ZuqEditor program itself, started twice offscreen: the first start opens its own command
// line when its window shows, a second start hands its file to it and ends with 0, and a second
// start without files ends at once. And what it keeps in the user's settings store between runs:
// its recent files and its preferences, also when the store holds values of the wrong types.
#include "platform/messaging/LocalMessaging.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/settings/FileSettingsStore.h"

#include "tests/platform/messaging/MessagingTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/driver/DriverClient.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using messagingtest::waitUntil;
using testsupport::ChildProcess;
using testsupport::DriverClient;

namespace {

const QString kEditor = QStringLiteral(VA_ZUQ_EDITOR);
const QString kCaption = QStringLiteral("Vexal Audio Zuq Editor");

class EditorProgramTest : public testing::Test {
protected:
    // The running editor's caption as another process reads it; empty while no editor answers.
    QString runningCaption()
    {
        const std::optional<platform::FoundWindow> found =
            messaging.findWindow(platform::kEditorMainWindowClass, kCaption, platform::CaptionMatch::BeginsWith);
        if (!found)
            return {};
        const std::optional<platform::WindowInfo> info = messaging.queryWindow(found->handle);
        return info ? info->caption : QString();
    }

    QString tone(const QString& name)
    {
        const QString path = folder + "/" + name;
        EXPECT_EQ(testsupport::runSox({"-n", "-r", "8000", "-c", "1", "-b", "16", path, "synth", "0.5", "sine", "440"})
                      .exitCode,
                  0);
        return path;
    }

    // Runs the editor on file until its window shows it, then ends it.
    void runOnce(const QString& file)
    {
        ChildProcess editor;
        ASSERT_TRUE(editor.start(kEditor, {file}));
        EXPECT_TRUE(waitUntil([&] { return runningCaption() == kCaption + ": " + QFileInfo(file).fileName(); }, 30000))
            << runningCaption().toStdString() << editor.err().toStdString();
        afterShown();
        editor.terminate();
        editor.wait();
        // The next start may claim the editor's name only once this one is gone.
        EXPECT_TRUE(waitUntil([&] { return runningCaption().isEmpty(); }, 10000));
    }

    // The settings as the editor left them.
    QString stored(const QString& name)
    {
        const platform::FileSettingsStore store(platform::FileSettingsStore::currentUserPath());
        return store.readString(kKey, name).value;
    }

    const QString kKey = QStringLiteral("\\Software\\Vexal Audio\\Zuq Editor\\Settings");
    std::function<void()> afterShown = [] { };
    QString folder = testsupport::testFolder();
    platform::LocalMessaging messaging;
};

TEST_F(EditorProgramTest, ASecondStartHandsItsFileToTheRunningEditorAndEnds)
{
    const QString first = tone("first.wav");
    const QString second = tone("second.wav");
    ChildProcess running;
    ASSERT_TRUE(running.start(kEditor, {first}));
    EXPECT_TRUE(waitUntil([&] { return runningCaption() == kCaption + ": first.wav"; }, 30000))
        << runningCaption().toStdString() << running.err().toStdString();

    ChildProcess handingOver;
    ASSERT_TRUE(handingOver.start(kEditor, {second, "/NoSplash"}));
    EXPECT_EQ(handingOver.wait(), 0) << handingOver.err().toStdString();
    EXPECT_TRUE(waitUntil([&] { return runningCaption() == kCaption + ": second.wav"; }, 30000))
        << runningCaption().toStdString() << running.err().toStdString();

    ChildProcess empty;
    ASSERT_TRUE(empty.start(kEditor, {}));
    EXPECT_EQ(empty.wait(), 0) << empty.err().toStdString();
    EXPECT_EQ(runningCaption(), kCaption + ": second.wav");

    running.terminate();
    running.wait();
}

// An editor killed with a document open and a selection copied leaves its working, undo, redo and
// clipboard files and their peaks in the temporary folder. The next start, made before the killed
// editor was waited for (so it may still be ending), removes every one of them and says so in its
// status bar; the user's file stays as it was.
TEST_F(EditorProgramTest, WhatAKilledEditorLeftGoesAtTheNextStart)
{
    const QString driverFolder = messagingtest::shortFolder();
    ASSERT_FALSE(driverFolder.isEmpty());
    testsupport::useProgramDriver(driverFolder);
    const QString song = tone("song.wav");
    const QByteArray original = testsupport::hashOf(song);
    const QDir temp(QDir::tempPath());
    const auto leftovers = [&] { return temp.entryList({"qel32*", "clip*"}, QDir::Files); };
    ChildProcess killed;
    ASSERT_TRUE(killed.start(kEditor, {song}));
    DriverClient editor(driverFolder, QStringLiteral("ZuqEditor"));
    ASSERT_TRUE(editor.connect()) << killed.err().toStdString();
    ASSERT_TRUE(waitUntil([&] { return runningCaption() == kCaption + ": song.wav"; }, 30000))
        << runningCaption().toStdString() << killed.err().toStdString();
    ASSERT_TRUE(editor.waitFor("click EditSelectAllMenu", "ok"));
    ASSERT_TRUE(editor.waitFor("click EditCopyMenu", "ok"));
    const auto clipboard = [&] { return temp.entryInfoList({"clip*.tmp"}, QDir::Files); };
    ASSERT_TRUE(waitUntil([&] { return !clipboard().isEmpty() && clipboard().constFirst().size() > 44; }, 30000))
        << leftovers().join(", ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return leftovers().size() >= 4; }, 30000)) << leftovers().join(", ").toStdString();
    killed.kill();
    ASSERT_GE(leftovers().size(), 4) << "a crash cleans nothing up";
    // The killed editor's driver left its socket behind.
    QFile::remove(driverFolder + "/driver-ZuqEditor");

    ChildProcess next;
    ASSERT_TRUE(next.start(kEditor, {}));
    DriverClient nextEditor(driverFolder, QStringLiteral("ZuqEditor"));
    ASSERT_TRUE(nextEditor.connect()) << next.err().toStdString();
    EXPECT_TRUE(nextEditor.waitUntil("text StatusBar",
                                     [](const QString& line) { return line.startsWith("Removed ") && line.contains("temporary files"); }))
        << nextEditor.ask("text StatusBar").toStdString();
    EXPECT_TRUE(waitUntil([&] { return leftovers().isEmpty(); }, 30000)) << leftovers().join(", ").toStdString();
    EXPECT_EQ(testsupport::hashOf(song), original);
    EXPECT_EQ(killed.wait(), -1);
    nextEditor.ask("quit");
    EXPECT_EQ(next.wait(), 0);
    qunsetenv("QT_QPA_GENERIC_PLUGINS");
    QDir(driverFolder).removeRecursively();
}

} // namespace

TEST_F(EditorProgramTest, RecentFilesAndPreferencesSurviveARestart)
{
    const QString temp = folder + "/work files/";
    ASSERT_TRUE(QDir().mkpath(temp));
    {
        platform::FileSettingsStore store(platform::FileSettingsStore::currentUserPath());
        ASSERT_TRUE(store.writeString(kKey, "Temp Path", temp));
        ASSERT_TRUE(store.writeBool(kKey, "Song Info Dialog", false));
    }
    const QString first = tone("first.wav");
    const QString second = tone("second.wav");
    // The editor keeps its working copy in the temporary folder of its preferences.
    bool workedInTemp = false;
    afterShown = [&] {
        workedInTemp = waitUntil([&] { return !QDir(temp).entryList(QDir::Files).isEmpty(); }, 10000);
    };
    runOnce(first);
    EXPECT_TRUE(workedInTemp);
    EXPECT_EQ(stored("MRU 0"), first);

    runOnce(second);
    EXPECT_EQ(stored("MRU 0"), second);
    EXPECT_EQ(stored("MRU 1"), first);
    EXPECT_EQ(stored("Temp Path"), temp);
    const platform::FileSettingsStore store(platform::FileSettingsStore::currentUserPath());
    EXPECT_EQ(store.readBool(kKey, "Song Info Dialog").value, false) << "the user's switch is not written over";
}

TEST_F(EditorProgramTest, ValuesOfTheWrongTypeDoNotStopTheStart)
{
    {
        platform::FileSettingsStore store(platform::FileSettingsStore::currentUserPath());
        ASSERT_TRUE(store.writeInteger(kKey, "Temp Path", 12));
        ASSERT_TRUE(store.writeString(kKey, "Always Test Levels", "often"));
        ASSERT_TRUE(store.writeInteger(kKey, "MRU 0", 3));
        ASSERT_TRUE(store.writeBinary(kKey, "MRU 1", QByteArray("\xff\xfe")));
        ASSERT_TRUE(store.writeString(kKey, "Last Input Device Selected", "mic"));
    }
    const QString file = tone("file.wav");
    runOnce(file);
    EXPECT_EQ(stored("MRU 0"), file);
}
