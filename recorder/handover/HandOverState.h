#pragma once
// The hand-over of one track to the editor as a state table: a track is idle, watched (the editor
// has it and its watcher runs) or stopping (the hand-over ended and its watcher is on its way out).

#include <string_view>

namespace recorder {

enum class HandOverState { Idle, Watching, Stopping };

enum class HandOverEvent {
    HandOver,          // the user hands the track to the editor; no editor window is there
    HandOverToEditor,  // the same while an editor window is there
    LaunchFailed,      // the editor could not be started
    EditorDone,        // the editor has finished with the track (0x4CD, 0x4CE)
    WatcherEnded,      // the track's watcher thread has ended
    TracksClosed,      // the track is thrown away (File > Close, the window closes)
};

enum class HandOverEffect {
    None,
    StartWatcher,   // take the baseline, start a watcher, launch the editor
    RestartWatcher, // stop and join the old watcher, then as StartWatcher
    Refuse,         // the editor has the track already: say so, change nothing
    StopWatcher,    // ask the watcher to end; it reports WatcherEnded
    JoinWatcher,    // join the ended watcher; unlock when no other runs
    StopAndJoin,    // stop and join at once (the track goes)
};

struct HandOverStep {
    HandOverState next;
    HandOverEffect effect;
    friend bool operator==(const HandOverStep&, const HandOverStep&) = default;
};

HandOverStep handOverStep(HandOverState state, HandOverEvent event);

std::string_view handOverStateName(HandOverState state);

} // namespace recorder
