// The recording window's roads to the editor with a stand-in editor: a window of the editor's class
// on the programs' messaging, "started" when the window starts the editor's program. The tracks,
// their working files and the watchers are real.
#include "tests/recorder/WindowOnVirtualSound.h"
#include "tests/recorder/SaveWindowsSupport.h"

#include "recorder/calls/ConversationInfo.h"
#include "recorder/handover/EditorLaunchStatus.h"

#include "common/EditorMessages.h"
#include "controls/Waveform.h"
#include "platform/base/ProgramFolder.h"
#include "platform/messaging/LocalMessaging.h"
#include "platform/messaging/FakeMessaging.h"
#include "platform/messaging/ProgramWindows.h"
#include "tests/support/WaveFixtures.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

namespace {

using namespace recorder;
using namespace std::chrono_literals;

// One entry per call to the window's startProgram service.
struct Started {
    QString program;
    QStringList arguments;
};

// The editor as another process would be: its window served on a thread of its own, so that the
// recording window's lookups and the editor's posts go over the sockets as between two programs.
class EditorStandIn {
public:
    // The thread starts first and the context moves onto it; only then is the messaging made, on
    // that thread, so its sockets belong to the editor's thread.
    explicit EditorStandIn(const platform::LocalMessagingOptions& options)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onThread([this, options] { m_messaging = std::make_unique<platform::LocalMessaging>(options); });
    }
    // The registration goes before the messaging it was made with, both on the thread that made
    // them; only then does the thread stop.
    ~EditorStandIn()
    {
        onThread([this] {
            m_registration.reset();
            m_messaging.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }
    // The editor's main window appears.
    void showWindow()
    {
        onThread([this] {
            // Registers once, so a second showWindow does nothing.
            if (!m_registration)
                m_registration = m_messaging->registerWindow(platform::kEditorMainWindowClass, m_window);
        });
    }
    // Posts to the recording window it finds; false when it finds none.
    bool post(uint32_t message, intptr_t wParam)
    {
        bool posted = false;
        onThread([&] {
            // The recording window is found by its class and by a caption that contains the
            // program's name.
            const auto recorder = m_messaging->findWindow(
                platform::kRecordingWindowClass, QStringLiteral("Wexo Ravadur"), platform::CaptionMatch::Contains);
            // posted stays false when no window is found or the post fails.
            posted = recorder && m_messaging->postMessage(recorder->handle, message, wParam, 0);
        });
        return posted;
    }

private:
    // Runs body on the editor's thread while this thread's event loop keeps serving the recorder.
    void onThread(std::function<void()> body)
    {
        std::atomic<bool> done{false};
        // Queued to m_context's thread; the wait below keeps this thread's event loop running, so
        // the recorder's side can answer the editor's lookups meanwhile. It gives up after 10 s.
        QMetaObject::invokeMethod(&m_context, [&] {
            body();
            done.store(true);
        });
        QTest::qWaitFor([&] { return done.load(); }, 10000);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<platform::LocalMessaging> m_messaging;
    // The window registered under the editor's class, with the editor's caption, once showWindow
    // runs.
    platform::FakeWindow m_window{QString::fromLatin1(kEditorCaption)};
    std::unique_ptr<platform::WindowRegistration> m_registration;
};

class RecordingWindowEditorTest : public windowtest::WindowOnVirtualSound {
protected:
    void adjustServices(RecordingWindowServices& services) override
    {
        // A program folder of the test's own holds an empty script named ZuqEditor, so the window
        // finds the editor's program; the script never runs, because startProgram is replaced
        // below.
        programFolder = testsupport::testFolder() + "/bin";
        QDir().mkpath(programFolder);
        folderOverride = std::make_unique<platform::ProgramFolderOverride>(programFolder);
        testsupport::writeFile(programFolder + "/ZuqEditor", "#!/bin/sh\n");
        platform::LocalMessagingOptions options;
        // The test process's own runtime folder: socket names there stay short enough.
        options.replyTimeout = 1000ms;
        // Both sides get the same options; a reply that takes longer than one second counts as
        // failed.
        recorderSide = std::make_unique<platform::LocalMessaging>(options);
        editor = std::make_unique<EditorStandIn>(options);
        services.messaging = recorderSide.get();
        // Records each start; the editor's window appears only when the start works and
        // editorComes is set, and the answer is startWorks.
        services.startProgram = [this](const QString& program, const QStringList& arguments) {
            started.push_back({program, arguments});
            if (editorComes && startWorks)
                editor->showWindow();
            return startWorks;
        };
        // The launch wait's limit, which TheLaunchWindowWaitsWithItsDotsUntilTheEditorIsThere
        // checks (at least 550 ms), and the watchers' period of 100 ms.
        services.editorLaunchLimit = 600ms;
        services.editorWatch.slice = 100ms;
    }

    // A mono 8 kHz WAV of frames frames.
    QString wave(const QString& name, int frames, int seed)
    {
        const QString path = folder + "/" + name;
        // 16-bit mono makes 2 bytes per frame: 800 frames are 1600 bytes, a tenth of a second at 8
        // kHz.
        testsupport::writeFile(path, wavefixtures::pcmWave(makePcmFormat(8000, 16, 1),
                                                           wavefixtures::sampleBytes(frames * 2, seed)));
        return path;
    }

    // The editor saves the working WAV as it does: written beside it, then renamed onto its name.
    void editorSaves(const QString& workingWav, const QByteArray& bytes)
    {
        // Once the rename is done, the watcher sees the whole new file under the working name and
        // never a half-written one; ::rename gives 0 on success.
        testsupport::writeFile(workingWav + ".part", bytes);
        ASSERT_EQ(::rename(QFile::encodeName(workingWav + ".part").constData(),
                           QFile::encodeName(workingWav).constData()),
                  0);
    }

    // What the editor posts to the recording window it finds.
    void editorPosts(uint32_t message, intptr_t wParam) { ASSERT_TRUE(editor->post(message, wParam)); }

    bool enabled(Control control) const
    {
        // Menu items are QActions and the rest are widgets, so each kind is asked in its own way.
        QObject* object = named(control);
        if (auto* action = qobject_cast<QAction*>(object))
            return action->isEnabled();
        return static_cast<QWidget*>(object)->isEnabled();
    }
    bool playAndRecordOn() const
    {
        // All six must be enabled; the off check below needs all nine disabled, the record buttons
        // and the mixed-track menu item among them.
        for (const Control control : {Control::PreRecordedPlayBtn, Control::RecordingPlayBtn, Control::MixedPlayBtn,
                                      Control::StartStopRecordingButton, Control::PlaybackVoiceTrackMenu,
                                      Control::PlaybackMusicTrackMenu})
            if (!enabled(control))
                return false;
        return true;
    }
    bool playAndRecordOff() const
    {
        for (const Control control : {Control::PreRecordedPlayBtn, Control::RecordingPlayBtn, Control::MixedPlayBtn,
                                      Control::StartStopRecordingButton, Control::VoiceRecordButton,
                                      Control::MusicRecordButton, Control::PlaybackVoiceTrackMenu,
                                      Control::PlaybackMixedTrackMenu, Control::PlaybackMusicTrackMenu})
            if (enabled(control))
                return false;
        return true;
    }
    uint32_t framesShown(TrackSide side) const
    {
        // Voice is shown in PreRecordedWaveDisplay and music in RecordingWaveDisplay.
        return named<controls::TQzv32WaveDisplay>(side == TrackSide::Voice ? Control::PreRecordedWaveDisplay
                                                                           : Control::RecordingWaveDisplay)
            ->TotalSamples();
    }

    QString programFolder;
    std::unique_ptr<platform::ProgramFolderOverride> folderOverride;
    std::unique_ptr<platform::LocalMessaging> recorderSide;
    std::unique_ptr<EditorStandIn> editor;
    // False: the start works but no editor window ever appears.
    bool editorComes = true;
    // False: the start fails and no window appears.
    bool startWorks = true;
    std::vector<Started> started;
};

TEST_F(RecordingWindowEditorTest, AnEditedVoiceTrackComesBackLongerAndTheMusicTrackIsPaddedToIt)
{
    // 800 frames each, so the 1200-frame edit below is 400 frames longer.
    importTrack(TrackSide::Voice, wave("voice.wav", 800, 1));
    importTrack(TrackSide::Music, wave("music.wav", 800, 2));
    ASSERT_TRUE(playAndRecordOn());
    const QString voiceWav = window->trackRoads().track(TrackSide::Voice)->workingPath;
    const QString musicWav = window->trackRoads().track(TrackSide::Music)->workingPath;

    click(Control::EditVoiceTrackCoolButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, programFolder + "/ZuqEditor");
    // The working file first, then /NoSplash and the track's switch.
    EXPECT_EQ(started[0].arguments, (QStringList{voiceWav, "/NoSplash", "/VoiceTrack"}));
    // The lock arrives after the click returns, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOff(); }, 5000));

    // The editor makes the voice track 1200 frames long and saves it.
    const QByteArray edited =
        wavefixtures::pcmWave(makePcmFormat(8000, 16, 1), wavefixtures::sampleBytes(1200 * 2, 7));
    // Queued before the save, so the box is answered with OK when the edit is reported.
    interaction.expectMessageBox(platform::IDOK, "Your Voice Track has been changed.");
    editorSaves(voiceWav, edited);
    // Waits for both the answered box and the music track padded to 1200 frames.
    ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed() && framesShown(TrackSide::Music) == 1200; },
                                5000));
    EXPECT_EQ(interaction.prompts().back().caption, "File edited.");
    EXPECT_EQ(framesShown(TrackSide::Voice), 1200u);
    EXPECT_EQ(testsupport::hashOf(voiceWav), QCryptographicHash::hash(edited, QCryptographicHash::Sha256));
    const wavefixtures::WaveInfo padded = wavefixtures::soxWaveInfo(musicWav);
    EXPECT_EQ(padded.frames, 1200);
    // The first 800 frames (1600 bytes) stay as they were; the 400 padded frames are 800 zero
    // bytes.
    EXPECT_EQ(padded.samples.mid(800 * 2), QByteArray(400 * 2, '\0'));
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->state, kTrackChanged);
    // Still with the editor: still locked, and the padding was not taken for an edit.
    QTest::qWait(400);
    EXPECT_TRUE(playAndRecordOff());
    EXPECT_TRUE(interaction.allConsumed());

    // Posted over the sockets from the editor's thread, as the editor would post it.
    editorPosts(kEditorTrackDoneMessage, platform::kTrackDoneVoice);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOn(); }, 5000));
    EXPECT_EQ(window->editorHandOver().state(TrackSide::Voice), HandOverState::Idle);
}

TEST_F(RecordingWindowEditorTest, ASaveInAnotherFormatOrABrokenOneIsSaidAndTheWindowUnlocks)
{
    struct Case {
        const char* what;
        QByteArray saved;
        // An error follows the notice of the change, and the track is dropped.
        bool broken;
    };
    // 1600 stereo frames at 16 kHz, 4 bytes a frame, last a tenth of a second, as 800 frames at 8
    // kHz do; so the converted track should come to about 800 frames, and the tolerance of 2
    // allows for rounding.
    const std::vector<Case> cases = {
        {"16 kHz stereo", wavefixtures::pcmWave(makePcmFormat(16000, 16, 2), wavefixtures::sampleBytes(1600 * 4, 5)),
         false},
        {"cut inside its header", wavefixtures::pcmWave(makePcmFormat(8000, 16, 1), wavefixtures::sampleBytes(800, 5)).left(30),
         true},
    };
    // Both cases run in one window; the track is dropped at the end of each, so the next case
    // imports afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        importTrack(TrackSide::Voice, wave("voice.wav", 800, 1));
        const QString voiceWav = window->trackRoads().track(TrackSide::Voice)->workingPath;
        click(Control::EditVoiceTrackCoolButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOff(); }, 5000));

        interaction.expectMessageBox(platform::IDOK, "Your Voice Track has been changed.");
        if (c.broken)
            interaction.expectMessageBox(platform::IDOK);
        editorSaves(voiceWav, c.saved);
        ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed(); }, 5000));
        if (c.broken) {
            EXPECT_FALSE(window->trackRoads().track(TrackSide::Voice));
        } else {
            // Brought back to the recording's format under the name the editor saves to.
            ASSERT_TRUE(window->trackRoads().track(TrackSide::Voice));
            EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, voiceWav);
            const wavefixtures::WaveInfo info = wavefixtures::soxWaveInfo(voiceWav);
            EXPECT_EQ(info.rate, 8000);
            EXPECT_EQ(info.channels, 1);
            EXPECT_NEAR(double(info.frames), 800, 2);
            EXPECT_NEAR(double(framesShown(TrackSide::Voice)), 800, 2);
        }
        editorPosts(kEditorTrackDoneMessage, platform::kTrackDoneVoice);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return window->editorHandOver().state(TrackSide::Voice) == HandOverState::Idle; }, 5000));
        // A little more than two watch slices, for a late lock to show before the check.
        QTest::qWait(200);
        EXPECT_TRUE(enabled(Control::StartStopRecordingButton));
        EXPECT_TRUE(interaction.allConsumed());
        window->trackRoads().dropTrack(TrackSide::Voice);
    }
}

TEST_F(RecordingWindowEditorTest, AWorkingFileDeletedWhileTheEditorHasItClosesTheTrackWithAMessage)
{
    importTrack(TrackSide::Voice, wave("voice.wav", 800, 1));
    const QString voiceWav = window->trackRoads().track(TrackSide::Voice)->workingPath;
    click(Control::EditVoiceTrackCoolButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOff(); }, 5000));
    // Deleted while it is watched; the message about it is awaited only once the editor says it
    // has finished.
    ASSERT_TRUE(QFile::remove(voiceWav));
    QTest::qWait(300);
    interaction.expectMessageBox(platform::IDOK, "The working file of the Voice Track");
    editorPosts(kEditorTrackDoneMessage, platform::kTrackDoneVoice);
    ASSERT_TRUE(QTest::qWaitFor([this] { return interaction.allConsumed(); }, 5000));
    EXPECT_EQ(window->editorHandOver().state(TrackSide::Voice), HandOverState::Idle);
    EXPECT_FALSE(window->trackRoads().track(TrackSide::Voice).has_value());
    // The voice display no longer names a file.
    EXPECT_TRUE(named<controls::TQzv32WaveDisplay>(Control::PreRecordedWaveDisplay)->WaveFileName().isEmpty());
    EXPECT_TRUE(enabled(Control::StartStopRecordingButton));
}

TEST_F(RecordingWindowEditorTest, TheEditorMissingFromTheProgramFolderIsSaidAndNothingLocks)
{
    // Without the script the window finds no editor program: a message, no start, and the music
    // track's controls stay enabled.
    QFile::remove(programFolder + "/ZuqEditor");
    importTrack(TrackSide::Music, wave("music.wav", 400, 2));
    interaction.expectMessageBox(platform::IDOK, "Could not locate editor on your machine.");
    click(Control::EditMusicTrackCoolButton);
    EXPECT_TRUE(started.empty());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return window->editorHandOver().state(TrackSide::Music) == HandOverState::Idle; }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(enabled(Control::RecordingPlayBtn));
}

TEST_F(RecordingWindowEditorTest, AProgramThatDoesNotStartIsSaidAndTheWindowUnlocks)
{
    // The start fails, so the launch ends at once with a message.
    startWorks = false;
    importTrack(TrackSide::Voice, wave("voice.wav", 400, 1));
    interaction.expectMessageBox(platform::IDOK, "Zuq Editor could not be started");
    click(Control::EditVoiceTrackCoolButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return window->editorHandOver().state(TrackSide::Voice) == HandOverState::Idle; }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(enabled(Control::PreRecordedPlayBtn));
}

TEST_F(RecordingWindowEditorTest, LaunchEditorWithoutATrackStartsItEmptyAndWatchesNothing)
{
    // An empty file argument; neither track is handed over, so nothing is watched.
    clickMenuItem(Control::FileLaunchEditorMenu);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (QStringList{"", "/NoSplash", "/NormalTrack"}));
    EXPECT_EQ(window->editorHandOver().state(TrackSide::Voice), HandOverState::Idle);
    EXPECT_EQ(window->editorHandOver().state(TrackSide::Music), HandOverState::Idle);
}

TEST_F(RecordingWindowEditorTest, OpenFileInEditorHandsTheChosenFileOverAsANormalFile)
{
    const QString file = wave("interview.wav", 400, 3);
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.files = {file};
    // The open-file dialog is answered with the WAV above and checked by its caption.
    interaction.expectOpenFile(chosen, "Select File to Open in Editor");
    clickMenuItem(Control::OpenInEditor);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (QStringList{file, "/NoSplash", "/NormalTrack"}));
    // Filter entries are description and pattern pairs, separated by bars.
    EXPECT_EQ(interaction.prompts().back().request.filter, "Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3");
}

TEST_F(RecordingWindowEditorTest, ASecondHandOverOfATrackTheEditorHasIsRefusedWithAMessage)
{
    importTrack(TrackSide::Voice, wave("voice.wav", 400, 1));
    click(Control::EditVoiceTrackCoolButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOff(); }, 5000));
    interaction.expectMessageBox(platform::IDOK, "The Voice Track is open in Zuq Editor already.");
    // The menu item takes the same road as the button and is refused; no second start.
    clickMenuItem(Control::EditVoiceTrackMenu);
    EXPECT_EQ(started.size(), 1u);
    // 0x4CE: a second editor could not take its files; both hand-overs end.
    editorPosts(kEditorBusyMessage, 0);
    // The busy message ended the voice hand-over, so its play button comes back.
    ASSERT_TRUE(QTest::qWaitFor([this] { return enabled(Control::PreRecordedPlayBtn); }, 5000));
}

// A recorded call would replace the working file under the editor: while the editor has the track
// the import is refused before the call log opens, and the track stays as it is; once the editor has
// finished, the call goes in.
TEST_F(RecordingWindowEditorTest, ACallIsNotImportedIntoATrackTheEditorHas)
{
    importTrack(TrackSide::Voice, wave("voice.wav", 400, 1));
    const QString voiceWav = window->trackRoads().track(TrackSide::Voice)->workingPath;
    const QByteArray before = testsupport::readFile(voiceWav);
    const QString call = wave("call.wav", 1000, 9);
    QDir().mkpath(QFileInfo(callLogPath()).path());
    // One call-log line, fields separated by semicolons; its file is the 1000-frame call, which
    // sets it apart from the 400-frame voice track.
    testsupport::writeFile(callLogPath(), QString("Ann;Bob;12/01/2026 10:00:00;00:00:01;%1;\n").arg(call).toUtf8());
    click(Control::EditVoiceTrackCoolButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playAndRecordOff(); }, 5000));

    bool callLogShown = false;
    // Runs only if the call log opens: picks the first call and imports it, and notes that the log
    // was shown.
    const auto importFirstCall = [&callLogShown](QWidget& dialog) {
        callLogShown = true;
        dialog.findChild<QTableWidget*>("CallLogStringGrid")->selectRow(0);
        QTest::mouseClick(dialog.findChild<QPushButton*>("ImportButton"), Qt::LeftButton);
    };
    savewindows::whenModal("VoIPTaperForm", importFirstCall);
    // The refusal comes before the call log would open, so callLogShown must stay false.
    interaction.expectMessageBox(platform::IDOK, "The Voice Track is open in Zuq Editor.");
    clickMenuItem("InVoiceTrack");
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_FALSE(callLogShown);
    ASSERT_TRUE(window->trackRoads().track(TrackSide::Voice));
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->workingPath, voiceWav);
    EXPECT_EQ(testsupport::readFile(voiceWav), before);
    EXPECT_EQ(window->editorHandOver().state(TrackSide::Voice), HandOverState::Watching);

    editorPosts(kEditorTrackDoneMessage, platform::kTrackDoneVoice);
    ASSERT_TRUE(QTest::qWaitFor([this] { return enabled(Control::PreRecordedPlayBtn); }, 5000));
    // Now the import goes ahead and first asks about keeping the current voice track; the answer
    // is No.
    interaction.expectMessageBox(platform::IDNO, "Do you want to save the already recorded Voice Track?");
    clickMenuItem("InVoiceTrack");
    EXPECT_TRUE(callLogShown);
    EXPECT_TRUE(interaction.allConsumed());
    ASSERT_TRUE(window->trackRoads().track(TrackSide::Voice));
    // 1000 frames: the track is now the call.
    EXPECT_EQ(window->trackRoads().track(TrackSide::Voice)->fileInfo.frames, 1000);
}

TEST_F(RecordingWindowEditorTest, TheLaunchWindowWaitsWithItsDotsUntilTheEditorIsThere)
{
    // No editor window will appear, so the wait runs to its 600 ms limit.
    editorComes = false;
    TEditorLaunchStatusForm* shown = nullptr;
    QString dots;
    savewindows::whenModal("EditorLaunchStatusForm", [&](QWidget& dialog) {
        shown = static_cast<TEditorLaunchStatusForm*>(&dialog);
        EXPECT_EQ(dialog.windowTitle(), "Wexo Ravadur");
        EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "Launching Zuq Editor. Please Wait...");
        // Lets the dots grow while the form is up; after 120 ms Label2 should hold six dots.
        QTest::qWait(120);
        dots = dialog.findChild<QLabel*>("Label2")->text();
        savewindows::saveScreenshot(dialog, "EditorLaunchStatusForm-waiting");
    });
    // Taken before the click, so the whole wait is measured.
    const auto before = std::chrono::steady_clock::now();
    clickMenuItem(Control::FileLaunchEditorMenu);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(dots.size(), 6);
    EXPECT_TRUE(dots.startsWith('.'));
    // No editor window came: the wait ends at its limit.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 550ms);
}

} // namespace

namespace {

// No thread can wait for the editor's window: message 235 says so, the editor is started all the
// same, and the wait window stays until its limit has passed.
TEST_F(RecordingWindowEditorTest, WithoutAThreadToWaitOnTheLaunchSaysSoAndStartsTheEditor)
{
    // The launch services are built here directly, apart from the window's own.
    EditorLaunchServices launch;
    launch.editorRunning = [] { return false; };
    launch.start = [this](const QString& program, const QStringList& arguments) {
        started.push_back({program, arguments});
        return true;
    };
    launch.limit = 300ms;
    launch.messages = &messages;
    // Throws as std::thread does when no thread can be made; the form then shows the low-resources
    // message and still starts the editor.
    launch.startThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    bool shown = false;
    savewindows::whenModal("EditorLaunchStatusForm", [&](QWidget&) { shown = true; });
    interaction.expectMessageBox(platform::IDOK,
                                 "Error: The system might be low on resources. Please close other applications and "
                                 "try again.");
    TEditorLaunchStatusForm wait(std::move(launch), window.get());
    // The file argument is two quote marks, passed on as given.
    EXPECT_TRUE(wait.LaunchEditor(programFolder + "/ZuqEditor", {"\"\"", "/NoSplash", "/NormalTrack"}));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_TRUE(shown);
    EXPECT_EQ(started.size(), 1u);
    // editorRunning never answers true, so no editor was found.
    EXPECT_FALSE(wait.editorFound());
}

} // namespace
