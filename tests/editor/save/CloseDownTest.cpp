/*
 * Checks FormClose against a fake host that logs each call in order. A case's expected log is a
 * fixed start, the closes from the last document to the first, then the stop, save, release and
 * idle steps when the window closes. A close answered with kCancelled stops there, shows the
 * window and goes idle without saving; any other close result lets the next close go on.
 */
#include "editor/save/CloseDown.h"

#include "editor/documents/Workspace.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>

namespace {

// CloseDocumentAt answers from closeAnswers by index (0 when the index is not listed), and
// saveSettings returns settingsAnswer.
struct FakeHost : CloseDownHost {
    int documents = 0;
    std::map<int, int> closeAnswers; // by index; 0 when not listed
    int settingsAnswer = 0;
    bool busy = false;
    QStringList calls;

    void setBusy(bool b) override
    {
        busy = b;
        calls << (b ? QStringLiteral("busy") : QStringLiteral("idle"));
    }
    void StopPlayback() override { calls << QStringLiteral("stop playback"); }
    void stopRecording() override { calls << QStringLiteral("stop recording"); }
    void stopLevelTest() override { calls << QStringLiteral("stop level test"); }
    int documentCount() const override { return documents; }
    int CloseDocumentAt(int index) override
    {
        calls << QStringLiteral("close %1").arg(index);
        const auto found = closeAnswers.find(index);
        return found == closeAnswers.end() ? 0 : found->second;
    }
    void showMainWindow() override { calls << QStringLiteral("show"); }
    int saveSettings() override
    {
        calls << QStringLiteral("save");
        return settingsAnswer;
    }
    void showError(int id) override { calls << QStringLiteral("error %1").arg(id); }
    void releaseDevices() override { calls << QStringLiteral("release"); }
};

TEST(EditorCloseDown, DocumentsCloseLastFirstAndAKeptOneKeepsTheWindow)
{
    const QStringList start{"busy", "stop playback", "stop recording"};
    const QStringList finish{"stop level test", "save", "release", "idle"};
    struct Case {
        const char* name;
        int documents;
        std::map<int, int> closeAnswers;
        int settingsAnswer;
        bool closes;
        QStringList middle;
    };
    const std::vector<Case> cases = {
        {"no documents", 0, {}, 0, true, {}},
        {"three documents", 3, {}, 0, true, {"close 2", "close 1", "close 0"}},
        {"a failed close goes on", 2, {{1, 181}}, 0, true, {"close 1", "close 0"}},
        {"the user keeps the middle one", 3, {{1, kCancelled}}, 0, false, {"close 2", "close 1", "show", "idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.documents = c.documents;
        host.closeAnswers = c.closeAnswers;
        EXPECT_EQ(FormClose(host), c.closes);
        // Example for "three documents": busy, stop playback, stop recording, close 2, close 1,
        // close 0, stop level test, save, release, idle.
        EXPECT_EQ(host.calls, start + c.middle + (c.closes ? finish : QStringList{}));
        // Busy is checked as cleared whether the window closed or was kept.
        EXPECT_FALSE(host.busy);
    }
}

// A nonzero settingsAnswer is passed to showError after the save, the devices are still released,
// and FormClose still returns true.
TEST(EditorCloseDown, SettingsThatCannotBeSavedAreToldAndTheDevicesStillGo)
{
    FakeHost host;
    host.settingsAnswer = 158;
    EXPECT_TRUE(FormClose(host));
    EXPECT_EQ(host.calls,
              (QStringList{"busy", "stop playback", "stop recording", "stop level test", "save", "error 158", "release",
                           "idle"}));
}

} // namespace
