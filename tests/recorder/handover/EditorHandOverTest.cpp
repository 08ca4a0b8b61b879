// Both tracks' hand-overs together: the launch, the lock while a watcher runs, the editor's saves
// reported, and the editor's word (0x4CD, 0x4CE) that it has finished, on real files.
#include "recorder/handover/EditorHandOver.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <vector>

namespace recorder {
namespace {

using namespace std::chrono_literals;

// Keeps every host callback in call order, so a test can compare the exact sequence of lock
// changes and per-track reports; it holds no other state.
class RecordingHost : public HandOverHost {
public:
    void lockControls(bool on) override { locks.push_back(on); }
    void trackEdited(TrackSide side) override { edited.push_back(side); }
    void alreadyInEditor(TrackSide side) override { refused.push_back(side); }
    void editorGone(TrackSide side) override { gone.push_back(side); }

    // One entry per lockControls call: {true, false} means locked once and freed once, so a
    // repeated lock or unlock would show up as an extra entry.
    std::vector<bool> locks;
    std::vector<TrackSide> edited;
    std::vector<TrackSide> refused;
    std::vector<TrackSide> gone;
};

// What the launch service was asked to start, one entry per call.
struct Launch {
    QString file;
    TrackSwitch trackSwitch;
};

class EditorHandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two working files named like the recorder's LOD*.tmp files, 100 bytes each, so that a
        // save of 200 bytes changes both their size and their content.
        folder = testsupport::testFolder() + "/temp";
        ASSERT_TRUE(QDir().mkpath(folder));
        voice = folder + "/LOD1.tmp";
        music = folder + "/LOD2.tmp";
        testsupport::writeFile(voice, QByteArray(100, 'v'));
        testsupport::writeFile(music, QByteArray(100, 'm'));
        HandOverServices services;
        // Read through an atomic, so a test can flip it while a watcher is running and so play the
        // editor's closing.
        services.editorRunning = [this] { return editorRunning.load(); };
        services.launch = [this](const QString& file, TrackSwitch trackSwitch) {
            // The launch is recorded before it answers; editorRunning takes launchWorks, so a
            // failed launch leaves no editor running.
            launches.push_back({file, trackSwitch});
            // The editor's window is up once it has started.
            editorRunning.store(launchWorks);
            return launchWorks;
        };
        // The watcher's period. The tests' plain waits of 150, 250, 300 and 400 ms are more than
        // one slice, so a watcher has looked at least once before the check that follows.
        services.watcher.slice = 100ms;
        handOver = std::make_unique<EditorHandOver>(std::move(services), host);
    }

    // Polls done while serving events for up to 5 s and returns false if it never holds, so an
    // ASSERT fails instead of hanging.
    bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 5000); }

    void save(const QString& path, char fill)
    {
        // Truncates and writes 200 bytes, twice the original length.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(200, fill));
    }

    QString folder, voice, music;
    std::atomic<bool> editorRunning{false};
    bool launchWorks = true;
    std::vector<Launch> launches;
    RecordingHost host;
    std::unique_ptr<EditorHandOver> handOver;
};

TEST_F(EditorHandOverTest, ATrackGoesToTheEditorComesBackEditedAndIsFreedWhenTheEditorIsDone)
{
    handOver->handOver(TrackSide::Voice, voice);
    // The launch happens within handOver itself, so it is counted at once; the lock comes later
    // and needs settle.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].file, voice);
    EXPECT_EQ(launches[0].trackSwitch, TrackSwitch::Voice);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    EXPECT_EQ(host.locks, std::vector<bool>{true});
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Watching);

    save(voice, 'e');
    ASSERT_TRUE(settle([this] { return host.edited.size() == 1; }));
    EXPECT_EQ(host.edited[0], TrackSide::Voice);

    // 0x4CD with 1: the voice track.
    handOver->editorMessage(kEditorTrackDoneMessage, 1);
    ASSERT_TRUE(settle([this] { return !handOver->locked(); }));
    // One lock and one unlock, in that order.
    EXPECT_EQ(host.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Idle);
    // gone stays empty: the editor said it had finished rather than vanishing.
    EXPECT_TRUE(host.gone.empty());
}

TEST_F(EditorHandOverTest, TheControlsStayLockedUntilTheEditorIsDoneWithBothTracks)
{
    handOver->handOver(TrackSide::Music, music);
    // The editor runs now, but the voice track is not in it yet: this hand-over goes ahead.
    handOver->handOver(TrackSide::Voice, voice);
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].trackSwitch, TrackSwitch::Music);
    // Both hand-overs share one lock on the controls.
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));

    handOver->editorMessage(kEditorTrackDoneMessage, 1);
    ASSERT_TRUE(settle([this] { return handOver->state(TrackSide::Voice) == HandOverState::Idle; }));
    // Longer than one slice, so an unlock caused by the voice track's end would show by now; the
    // music track still holds the lock.
    QTest::qWait(150);
    EXPECT_TRUE(handOver->locked());
    // Any value but 1 is the music track.
    handOver->editorMessage(kEditorTrackDoneMessage, 7);
    ASSERT_TRUE(settle([this] { return !handOver->locked(); }));
    // Two hand-overs still give only one true and one false, because the lock is shared and not
    // per track.
    EXPECT_EQ(host.locks, (std::vector<bool>{true, false}));
}

TEST_F(EditorHandOverTest, ABusySecondEditorEndsBothHandOvers)
{
    handOver->handOver(TrackSide::Music, music);
    handOver->handOver(TrackSide::Voice, voice);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    // The busy message ends both tracks whatever its wParam; here it is 0.
    handOver->editorMessage(kEditorBusyMessage, 0);
    ASSERT_TRUE(settle([this] { return !handOver->locked(); }));
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Idle);
    EXPECT_EQ(handOver->state(TrackSide::Music), HandOverState::Idle);
}

TEST_F(EditorHandOverTest, ATrackTheEditorHasAlreadyIsNotHandedOverAgain)
{
    handOver->handOver(TrackSide::Voice, voice);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    // The track is still being watched while the editor runs, so this call is refused without a
    // launch.
    handOver->handOver(TrackSide::Voice, voice);
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_EQ(host.refused, std::vector<TrackSide>{TrackSide::Voice});
    // The editor was closed without saying so: the next hand-over starts afresh, with one watcher.
    editorRunning.store(false);
    handOver->handOver(TrackSide::Voice, voice);
    EXPECT_EQ(launches.size(), 2u);
    // The editor saves once it is up, after the new watcher has looked at the file.
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    save(voice, 'x');
    ASSERT_TRUE(settle([this] { return host.edited.size() == 1; }));
    // Three slices: time enough for a watcher left over from the first hand-over to report the
    // same save again.
    QTest::qWait(300);
    EXPECT_EQ(host.edited.size(), 1u) << "two watchers reported one save";
}

TEST_F(EditorHandOverTest, AFailedLaunchFreesTheControlsAgain)
{
    // The launch service answers false and editorRunning stays false.
    launchWorks = false;
    handOver->handOver(TrackSide::Music, music);
    ASSERT_TRUE(settle([this] { return handOver->state(TrackSide::Music) == HandOverState::Idle; }));
    EXPECT_FALSE(handOver->locked());
    // A lock that arrived after the stop is not kept.
    QTest::qWait(150);
    EXPECT_FALSE(handOver->locked());
}

TEST_F(EditorHandOverTest, TheWindowsOwnRewritesAreNotReportedAsEdits)
{
    handOver->handOver(TrackSide::Voice, voice);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    // The order matters: the rewrite happens between pause and resume, and rewritten marks the
    // change as the window's own, so the watcher reports no edit.
    handOver->pauseNotify();
    save(voice, 'p');
    handOver->rewritten(TrackSide::Voice);
    handOver->resumeNotify();
    // Four slices, time enough for a watcher to report a change it missed.
    QTest::qWait(400);
    EXPECT_TRUE(host.edited.empty());
}

TEST_F(EditorHandOverTest, AnEditorThatEndsWithoutReturningTheTrackUnlocksTheWindow)
{
    handOver->handOver(TrackSide::Voice, voice);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    QTest::qWait(250); // the watcher has seen the editor
    editorRunning.store(false); // killed
    // Once the watcher finds no editor, it reports gone and unlocks.
    ASSERT_TRUE(settle([this] { return !handOver->locked(); }));
    EXPECT_EQ(host.gone, std::vector<TrackSide>{TrackSide::Voice});
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Idle);
}

TEST_F(EditorHandOverTest, ClosingTheTracksEndsEveryWatchAtOnce)
{
    handOver->handOver(TrackSide::Voice, voice);
    handOver->handOver(TrackSide::Music, music);
    ASSERT_TRUE(settle([this] { return handOver->locked(); }));
    // closeTracks ends the watchers before it returns, so the checks below need no settle.
    handOver->closeTracks();
    EXPECT_FALSE(handOver->locked());
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Idle);
    EXPECT_EQ(handOver->state(TrackSide::Music), HandOverState::Idle);
}

TEST_F(EditorHandOverTest, AMissingWorkingFileIsNotHandedOver)
{
    // There is no file at this path: no launch, no lock, and the track stays idle.
    handOver->handOver(TrackSide::Voice, folder + "/gone.tmp");
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(handOver->state(TrackSide::Voice), HandOverState::Idle);
}

} // namespace
} // namespace recorder
