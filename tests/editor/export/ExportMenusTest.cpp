// The main window's export, import and song information commands offscreen, driven through their
// menu items and button: a WMA imported as a new untitled document, a WAV opened unsaved from the
// command line (the user's file is copied, never taken as the working file), a playlist from the
// command line, and the song information before Save As and from its button.
#include "editor/window/MainForm.h"

#include "editor/documents/DocumentTags.h"
#include "editor/documents/SourceImport.h"
#include "editor/start/CommandLine.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "controls/CoolButton.h"
#include "controls/ProgressBar.h"
#include "platform/base/ProgramFolder.h"
#include "platform/audio/EditProcesses.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/UrlOpener.h"
#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/recorder/SaveWindowsSupport.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using savewindows::whenModal;
using testsupport::ScriptedInteraction;

namespace {

bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

void trigger(QWidget& window, const QString& name)
{
    auto* action = window.findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name.toStdString();
    ASSERT_TRUE(action->isEnabled()) << name.toStdString();
    action->trigger();
}

class ExportMenusTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(temp)); }
    void TearDown() override { EXPECT_TRUE(ui.allConsumed()); }

    std::unique_ptr<TMainForm> makeWindow(const QStringList& commandLine = {})
    {
        EditorWindowServices services{messages,
                                      settings,
                                      runner,
                                      library,
                                      [this](QWidget* parent) -> std::unique_ptr<SourceDecoder> {
                                          SourceImportServices import;
                                          import.tempFolder = [this] { return temp; };
                                          return std::make_unique<SourceImport>(messages, urls, std::move(import),
                                                                                parent);
                                      },
                                      [this] { return temp; },
                                      [](QWidget*) { return makePcmFormat(8000, 16, 1); }};
        services.musicFolder = [this] { return folder; };
        services.urls = &urls;
        services.songInfoPreference = {[this] { return showSongInfo; }, [this](bool on) { showSongInfo = on; }};
        auto window = std::make_unique<TMainForm>(services);
        progressWindow.setMainWindow(window.get());
        window->setStartCommandLine(readCommandLine(commandLine));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_BIN)};
    QString folder = testsupport::testFolder();
    QString temp = folder + "/temp/";
    ScriptedInteraction ui;
    platform::Messages messages = makeEditorMessages(ui);
    platform::MemorySettingsStore settings;
    platform::audio::EditProcesses engine{[] { return false; }, [this] { return temp; }};
    EngineEditLibrary<platform::audio::EditProcesses> library{engine};
    controls::TProgressBarForm progressWindow{controls::ControlVariant::Editor};
    JobRunner runner{progressWindow};
    savewindows::RecordedUrls urls;
    bool showSongInfo = true;
};

// File > Load From > From WMA: the WMA chosen becomes a new untitled document named after it,
// whose working file holds its decoded audio; the WMA itself is left as it was. The song
// information is offered once a document is open.
TEST_F(ExportMenusTest, ImportFromWmaMakesAnUntitledDocument)
{
    auto window = makeWindow();
    auto* songInfo = window->findChild<controls::TCoolButton*>("songInfoButton");
    ASSERT_NE(songInfo, nullptr);
    EXPECT_FALSE(songInfo->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>("songInfoMenu")->isEnabled());
    const QString wma =
        codecfixtures::ffmpegTone(folder + "/talk.wma", 2.0, 44100, 2, {"-c:a", "wmav2", "-b:a", "64k"});
    const QByteArray before = testsupport::hashOf(wma);
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {wma};
    ui.expectOpenFile(chosen);
    trigger(*window, "FileImportFromWMAMenu");
    const TDocumentRecord* document = window->workspace().documents().current();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->documentFile, QStringLiteral("talk.wav"));
    EXPECT_EQ(document->saveState, SaveState::Untitled);
    EXPECT_TRUE(document->workingFile.startsWith(temp));
    EXPECT_NEAR(double(wavefixtures::soxWaveInfo(document->workingFile, false).frames), 2.0 * 44100, 2048);
    EXPECT_EQ(testsupport::hashOf(wma), before);
    EXPECT_TRUE(songInfo->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>("FileExportToWmaMenu")->isEnabled());
    savewindows::saveScreenshot(*window, QStringLiteral("editor-main-window-imported-wma"));
}

// "/Unsaved" opens a WAV as an untitled document over a copy: closing it leaves the user's file.
TEST_F(ExportMenusTest, UnsavedOpensACopy)
{
    const QString wav = wavefixtures::soxWave(folder + "/mine.wav", 16, 1, 8000);
    const QByteArray before = testsupport::hashOf(wav);
    auto window = makeWindow({wav, "/Unsaved"});
    ASSERT_TRUE(eventually([&] { return window->workspace().documents().current() != nullptr; }));
    const TDocumentRecord* document = window->workspace().documents().current();
    EXPECT_EQ(document->saveState, SaveState::Untitled);
    EXPECT_NE(document->workingFile, wav);
    EXPECT_EQ(testsupport::hashOf(document->workingFile), before);
    ui.expectMessageBox(platform::IDNO, "has changed");
    trigger(*window, "FileCloseMenu");
    EXPECT_TRUE(window->workspace().documents().isEmpty());
    EXPECT_EQ(testsupport::hashOf(wav), before);
}

// A playlist of the command line: one untitled document of all its files; one that names a file
// that is gone is refused in words.
TEST_F(ExportMenusTest, PlaylistsFromTheCommandLine)
{
    codecfixtures::ffmpegTone(folder + "/a.wma", 1.0, 22050, 1, {"-c:a", "wmav2", "-b:a", "32k"});
    codecfixtures::soxTone(folder + "/b.wav", 0.5, 22050, 1, {"-b", "16"});
    testsupport::writeFile(folder + "/show.plst", "a.wma\nb.wav\n");
    testsupport::writeFile(folder + "/broken.plst", "a.wma\nmissing.wav\n");
    ui.expectMessageBox(platform::IDOK, "The playlist broken.plst names \"missing.wav\"");
    auto window = makeWindow({folder + "/broken.plst"});
    ASSERT_TRUE(eventually([&] { return ui.allConsumed(); }));
    EXPECT_TRUE(window->workspace().documents().isEmpty());

    window.reset();
    window = makeWindow({folder + "/show.plst"});
    ASSERT_TRUE(eventually([&] { return window->workspace().documents().current() != nullptr; }));
    const TDocumentRecord* document = window->workspace().documents().current();
    EXPECT_EQ(document->saveState, SaveState::Untitled);
    EXPECT_NEAR(double(wavefixtures::soxWaveInfo(document->workingFile, false).frames), 1.5 * 22050, 2048);
}

// Save As asks for the song information first while the user wants it, and the WAV saved carries
// it; the dialog's button asks the same at any time.
TEST_F(ExportMenusTest, SongInformationBeforeSaveAsAndFromItsButton)
{
    auto window = makeWindow();
    const QString wav = wavefixtures::soxWave(folder + "/in.wav", 16, 1, 8000);
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {wav};
    ui.expectOpenFile(chosen);
    trigger(*window, "FileOpenMenu");
    TDocumentRecord* document = window->workspace().documents().current();
    ASSERT_TRUE(eventually([&] { return document->isWorkspaceReady(); }));

    whenModal("SongInfoForm", [](QWidget& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("titleEdit"), "Saved With It");
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    platform::FileDialogResult target;
    target.accepted = true;
    target.files = {folder + "/out"};
    target.filterIndex = 1;
    ui.expectSaveFile(target);
    trigger(*window, "FileSaveAsMenu");
    ASSERT_TRUE(eventually([&] { return document->documentFile == folder + "/out.wav"; }));
    editor::TID3v2 tag;
    ASSERT_EQ(ReadId3ChunkFromWave(folder + "/out.wav", tag), 0);
    EXPECT_EQ(tag.Title(), QStringLiteral("Saved With It"));

    // The button: the saved file gets the change at once.
    whenModal("SongInfoForm", [](QWidget& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>("artistEdit"), "Ana");
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    });
    auto* button = window->findChild<controls::TCoolButton*>("songInfoButton");
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] {
        return ReadId3ChunkFromWave(folder + "/out.wav", tag) == 0 && tag.Artist() == QStringLiteral("Ana");
    }));
}

} // namespace
