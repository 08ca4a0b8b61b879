#pragma once
// The recorder's side of a track's stay in the editor, for both tracks: handing a track over
// (baseline, watcher, the editor's launch), the watchers' news (lock, changed, ended), the editor's
// word that it has finished (0x4CD with 1 voice or 2 music, 0x4CE for both), and the notify flag
// that keeps the window's own rewrites of the tracks from being reported as edits. Each track
// follows the table of HandOverState.h. The record and play controls are locked while a watcher
// that locked them runs, and unlocked when none does.
//
// GUI thread only; the watchers post to it through its own poster.

#include "recorder/handover/EditorCommand.h"
#include "recorder/handover/HandOverState.h"
#include "recorder/handover/TrackWatch.h"
#include "recorder/tracks/TrackLoader.h"

#include "platform/base/PostedMessage.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

namespace recorder {

inline constexpr uint32_t kEditorTrackDoneMessage = 0x4CD;
inline constexpr uint32_t kEditorBusyMessage = 0x4CE;

// What the hand-over does to the window.
class HandOverHost {
public:
    virtual ~HandOverHost() = default;
    // The record and play controls and the Playback menu's track items off (true) or back as the
    // control states have them.
    virtual void lockControls(bool locked) = 0;
    // The editor has saved the track's working WAV (0x402).
    virtual void trackEdited(TrackSide side) = 0;
    // A hand-over of a track that the editor has already.
    virtual void alreadyInEditor(TrackSide side) = 0;
    // The editor ended, or never came, while it had the track: the window is unlocked.
    virtual void editorGone(TrackSide side) = 0;
};

struct HandOverServices {
    // Whether an editor window is there; called on the GUI thread and on the watchers' threads.
    std::function<bool()> editorRunning;
    // Starts the editor on the file (the wait window): false when it could not be started (the
    // user was told).
    std::function<bool(const QString& file, TrackSwitch trackSwitch)> launch;
    WatcherOptions watcher; // its editorRunning is filled from the one above when empty
};

class EditorHandOver : public QObject {
public:
    EditorHandOver(HandOverServices services, HandOverHost& host);
    ~EditorHandOver() override;

    // Hands the track's working WAV to the editor. Nothing when the editor has it already (the
    // host is told) or its stamp cannot be read.
    void handOver(TrackSide side, const QString& workingWav);
    // The editor's messages to the recording window.
    void editorMessage(uint32_t message, intptr_t wParam);
    // The tracks are thrown away: every watcher ends now.
    void closeTracks();
    // One track is thrown away: its watcher ends now.
    void trackGone(TrackSide side);

    // The window rewrites the tracks itself (padding, reloading, converting): no edit is reported
    // until resumeNotify.
    void pauseNotify() { m_notify.store(false); }
    void resumeNotify() { m_notify.store(true); }
    // The window has rewritten the side's WAV: its new stamp is the baseline, so it is not reported.
    void rewritten(TrackSide side);

    HandOverState state(TrackSide side) const { return m_tracks[index(side)].state; }
    bool locked() const;

protected:
    bool event(QEvent* event) override;

private:
    struct Track {
        explicit Track(intptr_t kind)
            : watch(kind)
        {
        }
        TTrackWatch watch;
        HandOverState state = HandOverState::Idle;
        std::unique_ptr<EditedFileWatcherThread> watcher;
        bool locking = false; // its watcher has locked the controls
    };

    static size_t index(TrackSide side) { return side == TrackSide::Voice ? 0 : 1; }
    static TrackSide sideOfKind(intptr_t kind) { return kind == kWatchVoiceTrack ? TrackSide::Voice : TrackSide::Music; }
    Track& track(TrackSide side) { return m_tracks[index(side)]; }
    void step(TrackSide side, HandOverEvent event, const QString& workingWav = {});
    bool startWatcher(TrackSide side, const QString& workingWav);
    void endWatcher(TrackSide side);
    void showLock();
    void watcherMessage(uint32_t message, intptr_t wParam, intptr_t lParam);

    HandOverServices m_services;
    HandOverHost& m_host;
    std::array<Track, 2> m_tracks{Track(kWatchVoiceTrack), Track(kWatchMusicTrack)};
    std::atomic<bool> m_notify{true};
    platform::MessagePoster m_poster;
    bool m_shownLocked = false;
};

} // namespace recorder
