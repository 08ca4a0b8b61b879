/*
 * Runs each track through the hand-over table: step asks handOverStep for the next state and an
 * effect, then starts, stops or joins that track's watcher thread and launches the editor.
 * Watchers post through m_poster to event on the GUI thread, where watcherMessage sorts their news
 * into edits, locks and ends. Each track's locking flag feeds locked, which showLock passes to the
 * host.
 */
#include "recorder/handover/EditorHandOver.h"

#include "recorder/Log.h"

#include <QFileInfo>

namespace recorder {

EditorHandOver::EditorHandOver(HandOverServices services, HandOverHost& host)
    : m_services(std::move(services))
    , m_host(host)
{
    // Lets the watcher threads ask the same question as the GUI thread when the caller gave them
    // no probe of their own.
    if (!m_services.watcher.editorRunning)
        m_services.watcher.editorRunning = m_services.editorRunning;
    m_poster.setReceiver(this);
}

EditorHandOver::~EditorHandOver()
{
    // The watchers post through m_poster: they end before it goes.
    for (Track& each : m_tracks)
        if (each.watcher) {
            each.watcher->requestStop();
            each.watcher->join();
        }
}

bool EditorHandOver::locked() const
{
    return m_tracks[0].locking || m_tracks[1].locking;
}

void EditorHandOver::handOver(TrackSide side, const QString& workingWav)
{
    const bool editorThere = m_services.editorRunning && m_services.editorRunning();
    // Whether the editor already runs picks the event. The table then decides, from the track's
    // state, whether to hand the track over or refuse.
    step(side, editorThere ? HandOverEvent::HandOverToEditor : HandOverEvent::HandOver, workingWav);
}

void EditorHandOver::editorMessage(uint32_t message, intptr_t wParam)
{
    if (message == kEditorTrackDoneMessage) {
        // 1 is the voice track; any other value the music track.
        step(wParam == 1 ? TrackSide::Voice : TrackSide::Music, HandOverEvent::EditorDone);
    } else if (message == kEditorBusyMessage) {
        step(TrackSide::Voice, HandOverEvent::EditorDone);
        step(TrackSide::Music, HandOverEvent::EditorDone);
    }
}

void EditorHandOver::closeTracks()
{
    trackGone(TrackSide::Voice);
    trackGone(TrackSide::Music);
}

void EditorHandOver::trackGone(TrackSide side)
{
    step(side, HandOverEvent::TracksClosed);
}

void EditorHandOver::rewritten(TrackSide side)
{
    Track& t = track(side);
    // Only a track that is away from Idle gets a new baseline, and a failure is only logged.
    if (t.state != HandOverState::Idle && !t.watch.takeBaseline())
        qCInfo(lcRecorder) << "the rewritten track" << t.watch.path << "has no stamp to watch from";
}

void EditorHandOver::step(TrackSide side, HandOverEvent event, const QString& workingWav)
{
    Track& t = track(side);
    const HandOverStep next = handOverStep(t.state, event);
    qCDebug(lcRecorder) << "hand-over of the" << (side == TrackSide::Voice ? "voice" : "music") << "track:"
                        << handOverStateName(t.state).data() << "->" << handOverStateName(next.next).data();
    switch (next.effect) {
    case HandOverEffect::None:
        t.state = next.next;
        return;
    case HandOverEffect::Refuse:
        m_host.alreadyInEditor(side);
        return;
    case HandOverEffect::RestartWatcher:
        // The old watcher is stopped and joined before a new one takes the same TTrackWatch.
        endWatcher(side);
        [[fallthrough]];
    case HandOverEffect::StartWatcher:
        // The new state is set before the watcher starts. A failed start puts the track back to
        // Idle and shows the lock again, since endWatcher may have cleared it on a restart.
        t.state = next.next;
        if (!startWatcher(side, workingWav)) {
            t.state = HandOverState::Idle;
            showLock();
            return;
        }
        // A missing launcher counts as a failed launch, which goes back through the table as its
        // own event.
        if (!m_services.launch || !m_services.launch(workingWav, side == TrackSide::Voice ? TrackSwitch::Voice
                                                                                           : TrackSwitch::Music))
            step(side, HandOverEvent::LaunchFailed);
        return;
    case HandOverEffect::StopWatcher:
        t.state = next.next;
        // This only asks the thread to stop, without waiting for it; joining is left to a later
        // step.
        if (t.watcher)
            t.watcher->requestStop();
        return;
    case HandOverEffect::JoinWatcher:
    case HandOverEffect::StopAndJoin:
        t.state = next.next;
        endWatcher(side);
        showLock();
        return;
    }
}

bool EditorHandOver::startWatcher(TrackSide side, const QString& workingWav)
{
    Track& t = track(side);
    t.watch.path = workingWav;
    t.watch.folder = QFileInfo(workingWav).absolutePath();
    t.watch.stop.store(0);
    // The editor opens the file a moment from now: the stamp it had before is what an edit changes.
    bool stamped = false;
    // Up to three tries are made. With no stamp the hand-over is abandoned before any thread
    // starts.
    for (int attempt = 0; attempt < 3 && !stamped; ++attempt)
        stamped = t.watch.takeBaseline();
    if (!stamped) {
        qCWarning(lcRecorder) << "the track" << workingWav << "cannot be handed to the editor: its file is not there";
        return false;
    }
    // A new hand-over ends any pause of notification still in force.
    m_notify.store(true);
    // The watcher holds a pointer into m_tracks and a reference to m_notify, both members of this
    // object.
    t.watcher = std::make_unique<EditedFileWatcherThread>(
        &t.watch, m_notify,
        [this](uint32_t message, intptr_t wParam, intptr_t lParam) { m_poster.post(message, wParam, lParam); },
        m_services.watcher);
    if (!t.watcher->start()) {
        t.watcher.reset();
        return false;
    }
    return true;
}

void EditorHandOver::endWatcher(TrackSide side)
{
    Track& t = track(side);
    if (!t.watcher)
        return;
    t.watcher->requestStop();
    const int code = t.watcher->join();
    t.watcher.reset();
    t.locking = false;
    // EditorGone lets the host unlock the window. Done passes silently, and any other exit code is
    // logged.
    if (code == WatcherExit::EditorGone)
        m_host.editorGone(side);
    else if (code != WatcherExit::Done)
        qCWarning(lcRecorder) << "the watcher of" << t.watch.path << "ended with" << code;
}

void EditorHandOver::showLock()
{
    const bool now = locked();
    // The host hears only when the combined lock changes, starting from unlocked.
    if (now == m_shownLocked)
        return;
    m_shownLocked = now;
    m_host.lockControls(now);
}

bool EditorHandOver::event(QEvent* event)
{
    if (event->type() != platform::PostedMessage::eventType())
        return QObject::event(event);
    const auto* message = static_cast<const platform::PostedMessage*>(event);
    watcherMessage(message->message(), message->wParam(), message->lParam());
    return true;
}

void EditorHandOver::watcherMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    if (message == kTrackChangedMessage) {
        // A change seen just before the watcher was told to stop is still the editor's save.
        if (track(sideOfKind(wParam)).state != HandOverState::Idle)
            m_host.trackEdited(sideOfKind(wParam));
        return;
    }
    if (message != kTrackLockMessage)
        return;
    const TrackSide side = sideOfKind(lParam);
    Track& t = track(side);
    // A wParam of 0 is a lock, and any other value is taken as the watcher's end.
    if (wParam == 0) {
        // A lock from a watcher that has ended since is stale.
        if (t.watcher && !t.watcher->ended())
            t.locking = true;
        showLock();
        return;
    }
    // The ended message of a watcher that was replaced or joined already finds nothing to join.
    if (t.watcher && t.watcher->ended())
        step(side, HandOverEvent::WatcherEnded);
}

} // namespace recorder
