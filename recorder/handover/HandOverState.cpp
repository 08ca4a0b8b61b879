#include "recorder/handover/HandOverState.h"

namespace recorder {

HandOverStep handOverStep(HandOverState state, HandOverEvent event)
{
    using S = HandOverState;
    using E = HandOverEffect;
    switch (event) {
    case HandOverEvent::HandOver:
        // An editor that was closed without giving the track back leaves a watcher behind: it
        // makes way for the new one, so one track never has two.
        return {S::Watching, state == S::Idle ? E::StartWatcher : E::RestartWatcher};
    case HandOverEvent::HandOverToEditor:
        if (state == S::Watching)
            return {S::Watching, E::Refuse};
        return {S::Watching, state == S::Idle ? E::StartWatcher : E::RestartWatcher};
    case HandOverEvent::LaunchFailed:
    case HandOverEvent::EditorDone:
        if (state == S::Watching)
            return {S::Stopping, E::StopWatcher};
        return {state, E::None};
    case HandOverEvent::WatcherEnded:
        if (state == S::Idle)
            return {S::Idle, E::None};
        return {S::Idle, E::JoinWatcher};
    case HandOverEvent::TracksClosed:
        if (state == S::Idle)
            return {S::Idle, E::None};
        return {S::Idle, E::StopAndJoin};
    }
    return {state, E::None};
}

std::string_view handOverStateName(HandOverState state)
{
    switch (state) {
    case HandOverState::Idle:
        return "Idle";
    case HandOverState::Watching:
        return "Watching";
    case HandOverState::Stopping:
        return "Stopping";
    }
    return "?";
}

} // namespace recorder
