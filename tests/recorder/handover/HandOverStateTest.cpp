#include "recorder/handover/EditorCommand.h"
#include "recorder/handover/HandOverState.h"

#include <gtest/gtest.h>

namespace recorder {
namespace {

TEST(EditorCommand, ArgumentsAreTheFileNoSplashAndTheSwitch)
{
    const struct {
        QString file;
        TrackSwitch trackSwitch;
        QStringList expected;
    } cases[] = {
        {"/tmp/LOD1.tmp", TrackSwitch::Voice, {"/tmp/LOD1.tmp", "/NoSplash", "/VoiceTrack"}},
        {"/tmp/LOD2.tmp", TrackSwitch::Music, {"/tmp/LOD2.tmp", "/NoSplash", "/MusicTrack"}},
        // Launch Editor without a track: an empty file, which the editor passes over.
        {"", TrackSwitch::Normal, {"", "/NoSplash", "/NormalTrack"}},
        // Blanks and quotes stay inside the one argument.
        {"/home/a b/\"my\" mix.wav", TrackSwitch::Normal, {"/home/a b/\"my\" mix.wav", "/NoSplash", "/NormalTrack"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorArguments(c.file, c.trackSwitch), c.expected) << c.file.toStdString();
}

TEST(HandOverState, TheTableWalkedRowByRow)
{
    using S = HandOverState;
    using E = HandOverEvent;
    using F = HandOverEffect;
    const struct {
        S state;
        E event;
        HandOverStep expected;
    } rows[] = {
        {S::Idle, E::HandOver, {S::Watching, F::StartWatcher}},
        {S::Idle, E::HandOverToEditor, {S::Watching, F::StartWatcher}},
        // The editor has the track: a second hand-over is refused and nothing changes.
        {S::Watching, E::HandOverToEditor, {S::Watching, F::Refuse}},
        // The editor was closed without giving the track back: the old watcher makes way.
        {S::Watching, E::HandOver, {S::Watching, F::RestartWatcher}},
        {S::Stopping, E::HandOver, {S::Watching, F::RestartWatcher}},
        {S::Stopping, E::HandOverToEditor, {S::Watching, F::RestartWatcher}},
        {S::Watching, E::LaunchFailed, {S::Stopping, F::StopWatcher}},
        {S::Watching, E::EditorDone, {S::Stopping, F::StopWatcher}},
        // 0x4CE ends both tracks, also one that was never handed over or has ended already.
        {S::Idle, E::EditorDone, {S::Idle, F::None}},
        {S::Stopping, E::EditorDone, {S::Stopping, F::None}},
        {S::Idle, E::LaunchFailed, {S::Idle, F::None}},
        {S::Watching, E::WatcherEnded, {S::Idle, F::JoinWatcher}},
        {S::Stopping, E::WatcherEnded, {S::Idle, F::JoinWatcher}},
        {S::Idle, E::WatcherEnded, {S::Idle, F::None}},
        {S::Watching, E::TracksClosed, {S::Idle, F::StopAndJoin}},
        {S::Stopping, E::TracksClosed, {S::Idle, F::StopAndJoin}},
        {S::Idle, E::TracksClosed, {S::Idle, F::None}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(handOverStep(row.state, row.event), row.expected)
            << handOverStateName(row.state) << " event " << int(row.event);
}

} // namespace
} // namespace recorder
