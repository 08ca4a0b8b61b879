// Files dropped on the editor's main window from a file manager, and its maximise and restore: real
// drag-and-drop events with file URLs on the real window.
#include "editor/window/MainForm.h"

#include "editor/documents/SourceImport.h"
#include "editor/start/CommandLine.h"

#include "common/EditorMessages.h"
#include "common/JobRunner.h"
#include "controls/ProgressBar.h"
#include "platform/audio/EditProcesses.h"
#include "platform/base/ProgramFolder.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/UrlOpener.h"
#include "tests/editor/EditorWindowRig.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QTest>

namespace {

class MainWindowDropTest : public testing::Test, protected editortest::EditorWindowRig {
protected:
    void SetUp() override
    {
        // Both folders must exist before the window is built and before any drop tries to copy
        // into the program folder.
        ASSERT_TRUE(QDir().mkpath(temp));
        ASSERT_TRUE(QDir().mkpath(programFolder));
        // The window gets the rig's services. Its temp-folder provider returns temp, and its
        // format chooser always answers 8 kHz, 16-bit mono, whatever widget asks.
        window = std::make_unique<TMainForm>(EditorWindowServices{
            messages, settings, runner, library,
            decoderFactory(),
            [this] { return temp; }, [](QWidget*) { return makePcmFormat(8000, 16, 1); }});
        progressWindow.setMainWindow(window.get());
        window->show();
        // Drag events are sent only after the window is exposed, so they reach a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window is destroyed before the scripted prompts are checked, so any prompt it raises
        // while closing is counted too.
        window.reset();
        EXPECT_TRUE(interaction.allConsumed());
    }

    // The files dragged over the window and dropped on it, as a file manager sends them.
    void drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = window->rect().center();
        // The drop is accepted only if the drag-enter was accepted, so both are sent and checked
        // in order, as a file manager does.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
        ASSERT_TRUE(dropped.isAccepted());
        // Gives queued handling of the drop time to start before the test goes on.
        QTest::qWait(50);
    }

    QString wave(const QString& name, int frames)
    {
        const QString path = folder + "/" + name;
        // 16-bit mono uses two bytes per frame, so 800 frames are 1600 bytes, a tenth of a second
        // at 8000 Hz.
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 1),
                                                           wavefixtures::sampleBytes(frames * 2)));
        return path;
    }

    // Declared before folderOverride so the path is already built when the override is constructed
    // from it.
    QString programFolder = folder + "/bin";
    platform::ProgramFolderOverride folderOverride{programFolder};
    std::unique_ptr<TMainForm> window;
};

TEST_F(MainWindowDropTest, OfSeveralDroppedAudioFilesOnlyTheFirstIsOpened)
{
    const QString first = wave("first.wav", 800);
    drop({first, wave("second.wav", 400), wave("third.wav", 300)});
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->workspace().documents().count() == 1; }, 5000));
    // The extra wait catches a second or third file that would be opened later than the first.
    QTest::qWait(100);
    EXPECT_EQ(window->workspace().documents().count(), 1);
    EXPECT_EQ(window->workspace().documents().current()->documentFile, first);
}

TEST_F(MainWindowDropTest, TheEncoderLibraryDroppedInAnyCaseIsInstalledInTheProgramFolder)
{
    // The name is in upper case, while the installed copy is checked under its lower-case name.
    const QString library = folder + "/LIBLAME_ENC.SO";
    testsupport::writeFile(library, QByteArray(2048, 'E'));
    interaction.expectMessageBox(platform::IDOK, "Lame Encoder file copied successfully.");
    drop({library});
    ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed(); }, 5000));
    // The copy must match the 2048 dropped bytes exactly.
    EXPECT_EQ(testsupport::readFile(programFolder + "/liblame_enc.so"), QByteArray(2048, 'E'));
    EXPECT_EQ(interaction.prompts().back().caption, "Vexal Audio Zuq Editor");
    // The library is installed, not opened as a document.
    EXPECT_EQ(window->workspace().documents().count(), 0);
}

TEST_F(MainWindowDropTest, AZipThatIsNoArchiveIsSaid)
{
    const QString notes = folder + "/notes.zip";
    // The name ends in .zip but the content is plain text, which must produce the expected error
    // message.
    testsupport::writeFile(notes, "plain text");
    interaction.expectMessageBox(platform::IDOK, "Error: Dropped file is not a valid zip archive.");
    drop({notes});
    ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed(); }, 5000));
    // Nothing may be installed when the archive is rejected.
    EXPECT_FALSE(QFile::exists(programFolder + "/liblame_enc.so"));
}

TEST_F(MainWindowDropTest, MaximisingAndRestoringSwapFullScreenAndMinimumSize)
{
    auto* fullScreen = window->findChild<QAction*>("ViewFillScreenMenu");
    auto* minimumSize = window->findChild<QAction*>("ViewMinimumSizeMenu");
    // Maximising turns the fill-screen action off and the minimum-size action on; restoring
    // reverses both. Each change is awaited because window-state changes arrive asynchronously.
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fullScreen->isEnabled(); }, 2000));
    EXPECT_TRUE(minimumSize->isEnabled());
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fullScreen->isEnabled(); }, 2000));
    EXPECT_FALSE(minimumSize->isEnabled());
}

} // namespace
