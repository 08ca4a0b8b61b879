// The editor's Save As Podcast and Upload Podcast: the document saved first when it must be, then
// the recorder started beside the editor with the document's file.
#include "editor/save/PodcastCommands.h"

#include "common/EditorMessages.h"
#include "platform/base/ProgramFolder.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One recorded launch of a program with its arguments, compared as a whole so a test can check the
// exact sequence of starts.
struct Started {
    QString program;
    QStringList arguments;
    friend bool operator==(const Started&, const Started&) = default;
};

class PodcastCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/bin"));
        // Puts the recorder's program into the overridden program folder so that it can be
        // located; only its existence matters, not its content.
        testsupport::writeFile(folder + "/bin/WexoRavadur", "#!/bin/sh\n");
        testsupport::writeFile(saved, "RIFF");
        document.documentFile = saved;
        // The document starts saved, with a file on disk, so by default neither command needs a
        // save first.
        document.saveState = SaveState::Unchanged;
    }
    // Every message box a test scripted must have been shown and answered.
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    PodcastCommands commands()
    {
        // The host's three hooks: the current document, the save, and the program start. The save
        // counts each call and marks the document saved only when saveWorks is set; otherwise the
        // state stays unsaved, as after a cancelled save.
        return PodcastCommands(messages, {[this] { return current; },
                                          [this] {
                                              ++saves;
                                              if (saveWorks) {
                                                  document.documentFile = saved;
                                                  document.saveState = SaveState::Unchanged;
                                              }
                                          },
                                          [this](const QString& program, const QStringList& arguments) {
                                              started.push_back({program, arguments});
                                              // Every attempt is recorded, even when startWorks
                                              // makes it report failure.
                                              return startWorks;
                                          }});
    }

    QString folder = testsupport::testFolder();
    platform::ProgramFolderOverride programFolder{folder + "/bin"};
    QString saved = folder + "/episode.wav";
    testsupport::ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    TDocumentRecord document;
    // Set to nullptr to mean no document is open.
    TDocumentRecord* current = &document;
    int saves = 0;
    bool saveWorks = true;
    bool startWorks = true;
    std::vector<Started> started;
};

TEST_F(PodcastCommandsTest, TheSavedFileGoesToTheRecorderWithTheUploadSwitchForUpload)
{
    commands().saveAsPodcast();
    commands().uploadPodcast();
    // Both documents are already saved, so neither command saves; upload differs only by the extra
    // "/UploadPodcast" argument.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(started, (std::vector<Started>{{folder + "/bin/WexoRavadur", {saved}},
                                             {folder + "/bin/WexoRavadur", {saved, "/UploadPodcast"}}}));
}

TEST_F(PodcastCommandsTest, ChangesAreSavedFirstAndACancelledSaveKeepsThePodcastBack)
{
    const struct {
        const char* what;
        SaveState state;
        QString file;
        bool saveWorks;
        int starts;
    } cases[] = {
        {"changed since saved", SaveState::Modified, "", true, 1},
        {"new, never saved", SaveState::Untitled, "Untitled1.wav", true, 1},
        {"the save cancelled", SaveState::Modified, "", false, 0},
        {"the file gone since", SaveState::Unchanged, "/nowhere/episode.wav", false, 0},
    };
    for (const auto& c : cases) {
        started.clear();
        saves = 0;
        document.saveState = c.state;
        // An empty file in a case means the existing saved file.
        document.documentFile = c.file.isEmpty() ? saved : c.file;
        saveWorks = c.saveWorks;
        commands().saveAsPodcast();
        // Every case saves exactly once; the last case shows that an unchanged document whose file
        // is gone is saved too.
        EXPECT_EQ(saves, 1) << c.what;
        EXPECT_EQ(int(started.size()), c.starts) << c.what;
    }
}

TEST_F(PodcastCommandsTest, NoDocumentDoesNothingAndAMissingOrFailingRecorderIsSaid)
{
    current = nullptr;
    commands().uploadPodcast();
    EXPECT_TRUE(started.empty());
    current = &document;

    startWorks = false;
    // The failed start is still recorded, which makes the one entry in started at the end.
    ui.expectMessageBox(platform::IDOK, "Wexo Ravadur could not be started from");
    commands().saveAsPodcast();

    QFile::remove(folder + "/bin/WexoRavadur");
    ui.expectMessageBox(platform::IDOK, "Could not locate Wexo Ravadur on your machine.");
    commands().saveAsPodcast();
    // With the program removed, nothing is started, so the count stays at the single failed
    // attempt.
    EXPECT_EQ(started.size(), 1u);
}

} // namespace
