// File > Open and New and the opening of a command line's files without the window: OpenCommands
// over a real workspace, its window's side a set of recording callbacks. Each road of the open ends
// in what the user is told, the calls the window gets and the podcast item it takes away.
#include "editor/window/OpenCommands.h"

#include "common/EditorMessages.h"
#include "platform/ui/Messages.h"
#include "tests/editor/ViewFakes.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <optional>
#include <vector>

using namespace wavefixtures;
using testsupport::writeFile;
using Prompt = testsupport::ScriptedInteraction::Kind;

namespace {

// The views and copies of the documents opened answer at once.
struct QuietWorkspaceHost : WorkspaceHost {
    int CloseDocumentAt(int) override { return 0; }
    void trackRefused(TrackRole) override { }
    int createViews(TDocumentRecord&, const QString&) override { return 0; }
    void discardViews(TDocumentRecord&) override { }
    int StartWorkspaceCopy(TDocumentRecord&) override { return 0; }
    void releaseWorkspaceCopy(TDocumentRecord&) override { }
    void CancelWorkspaceCopy(TDocumentRecord&) override { }
    void addRecentFile(const QString&) override { }
};

// Cannot decode MP3 on this machine: the component is missing.
struct NoMp3Decoder : SourceDecoder {
    int64_t bitsPerSecond(const QString&, SourceKind) override { return 128'000; }
    int convert(const QString&, SourceKind, const QString&) override { return kMp3NotConvertible; }
};

class OpenCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(temp));
        writeFile(folder + "/song.wav", pcmWave(makePcmFormat(8000, 16, 1), sampleBytes(1600)));
        writeFile(folder + "/no format.wav", riff("WAVE", chunk("data", sampleBytes(16))));
        writeFile(folder + "/song.mp3", QByteArray(4096, '\xff'));
    }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    OpenCommandsWiring wiring()
    {
        return {[this] { return busy; },
                [this](bool on) {
                    busy = on;
                    calls << (on ? "busy" : "idle");
                },
                [this] { return format; },
                [this] { calls << "show current"; },
                [this] { calls << "offer paste"; },
                [this](const QString& path) { calls << "web page: " + path; }};
    }

    QString folder = testsupport::testFolder();
    QString temp = folder + "/temp";
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    QuietWorkspaceHost host;
    NoMp3Decoder decoder;
    int64_t freeBytes = 1LL << 40;
    Workspace workspace{host, decoder, [this] { return temp; }, ReadWaveHeader,
                        [this](const QString&) { return freeBytes; }};
    viewfakes::QuietViewHost viewHost;
    ViewFields view{viewHost, false, makePcmFormat(44100, 16, 2)};
    ControlPanel panel;
    bool busy = false;
    std::optional<WaveFormatEx> format = makePcmFormat(8000, 16, 1);
    QStringList calls;
    OpenCommands commands{workspace, view, panel, messages, wiring()};
};

// Every road of File > Open: what the user is asked and told, the window's calls in order, whether
// a document is open afterwards, and "Upload Podcast" taken away by any file chosen.
TEST_F(OpenCommandsTest, OpenRoads)
{
    struct Case {
        const char* name;
        bool busy;
        std::optional<QString> chosen; // none: the dialog is cancelled
        int64_t freeBytes;
        QString told;                  // a message containing this
        std::optional<int> mp3Answer;  // the question about the MP3 component
        QStringList calls;
        bool opened;
    };
    const int64_t room = 1LL << 40;
    const std::vector<Case> cases = {
        {"busy: no dialog", true, {}, room, {}, {}, {}, false},
        {"the dialog cancelled", false, {}, room, {}, {}, {"busy", "idle"}, false},
        {"a WAV", false, "song.wav", room, {}, {}, {"busy", "show current", "offer paste", "idle"}, true},
        {"a file that is not there", false, "gone.wav", room, "does not exist", {}, {"busy", "show current", "idle"},
         false},
        {"no room in the temporary folder", false, "song.wav", 0, "not enough free space", {},
         {"busy", "show current", "idle"}, false},
        {"a WAV without its format", false, "no format.wav", room, "Cannot read fmt chunk", {},
         {"busy", "show current", "idle"}, false},
        {"an MP3 without the component, not downloaded", false, "song.mp3", room, {}, platform::IDNO,
         {"busy", "show current", "idle"}, false},
        {"an MP3 without the component, downloaded", false, "song.mp3", room, {}, platform::IDYES,
         {"busy", "web page: products/SupportedComponent.html", "show current", "idle"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        busy = c.busy;
        freeBytes = c.freeBytes;
        calls.clear();
        panel = ControlPanel{};
        if (!c.busy) {
            platform::FileDialogResult result;
            result.accepted = c.chosen.has_value();
            if (c.chosen)
                result.files = {folder + "/" + *c.chosen};
            interaction.expectOpenFile(result, "Open");
        }
        if (!c.told.isEmpty())
            interaction.expectMessageBox(platform::IDOK, c.told);
        if (c.mp3Answer)
            interaction.expectMessageBox(*c.mp3Answer, "suitable component");

        commands.fileOpen();
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(workspace.documents().count(), c.opened ? 1 : 0);
        EXPECT_EQ(panel.enabled(Control::UploadPodcast), !c.chosen.has_value());
        if (!c.busy) {
            const auto& prompt = *std::find_if(interaction.prompts().rbegin(), interaction.prompts().rend(),
                                               [](const auto& p) { return p.kind == Prompt::OpenFile; });
            EXPECT_TRUE(prompt.request.fileMustExist);
        }
        while (!workspace.documents().isEmpty())
            workspace.documents().takeAt(0);
    }
}

// A recent file opens as File > Open's choice does; one that is gone is told, and nothing opens
// while the window is busy (as it is while recording).
TEST_F(OpenCommandsTest, RecentFilesOpenAsFromTheOpenDialog)
{
    commands.OpenRecentFile(folder + "/song.wav");
    EXPECT_EQ(calls, (QStringList{"busy", "show current", "offer paste", "idle"}));
    ASSERT_EQ(workspace.documents().count(), 1);
    EXPECT_EQ(workspace.documents().current()->documentFile, folder + "/song.wav");

    calls.clear();
    interaction.expectMessageBox(platform::IDOK, "gone.wav does not exist");
    commands.OpenRecentFile(folder + "/gone.wav");
    EXPECT_EQ(calls, (QStringList{"busy", "show current", "idle"}));
    EXPECT_EQ(workspace.documents().current()->documentFile, folder + "/song.wav");

    calls.clear();
    busy = true;
    commands.OpenRecentFile(folder + "/song.wav");
    EXPECT_TRUE(calls.isEmpty());
}

// A command line's MP3 that cannot be decoded asks nothing (the hand-over asks about the component
// itself) and gives its code back; the other failures are told as from the menu.
TEST_F(OpenCommandsTest, TheCommandLineLeavesTheMissingComponentToItsCaller)
{
    EXPECT_EQ(commands.openFile(folder + "/song.mp3", TrackRole::Normal), kMp3NotConvertible);
    EXPECT_EQ(calls, QStringList{"show current"});

    calls.clear();
    interaction.expectMessageBox(platform::IDOK, "does not exist");
    EXPECT_EQ(commands.openFile(folder + "/gone.wav", TrackRole::Music), kFileMissing);
    EXPECT_EQ(calls, QStringList{"show current"});

    calls.clear();
    EXPECT_EQ(commands.openFile(folder + "/song.wav", TrackRole::Voice), 0);
    EXPECT_EQ(calls, (QStringList{"show current", "offer paste"}));
    EXPECT_EQ(workspace.documents().current()->displayName, QStringLiteral("Voice Track"));
}

// File > New makes an untitled empty document in the format chosen; Cancel makes none, and while
// the window is busy the format is not even asked.
TEST_F(OpenCommandsTest, NewDocumentsTakeTheFormatChosen)
{
    format.reset();
    EXPECT_EQ(commands.NewDocument(), std::nullopt);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(workspace.documents().isEmpty());

    format = makePcmFormat(22050, 8, 2);
    busy = true;
    commands.fileNew();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(workspace.documents().isEmpty());

    busy = false;
    commands.fileNew();
    EXPECT_EQ(calls, (QStringList{"busy", "show current", "idle"}));
    ASSERT_EQ(workspace.documents().count(), 1);
    const TDocumentRecord& made = *workspace.documents().current();
    EXPECT_EQ(made.saveState, SaveState::Untitled);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(made.waveFormat, *format);
}

} // namespace
