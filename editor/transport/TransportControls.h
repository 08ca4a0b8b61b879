#pragma once
// The main window's transport carried out: play, pause, stop and the seek buttons on the current
// document, the 50 ms timer that moves the caret and the position field and feeds the level
// meters and clip lamps while something plays, records or tests the levels, and the engine's
// message that a playback ended. Transport.h decides which command is taken in which state; this
// class makes the engine calls and shows their results, through the narrow interfaces below, so it
// runs without widgets.
//
// The recording and the level test (RecordingControls) take the transport's state over while
// they run; the transport asks them through its host to stop, and to test the levels when the
// user always wants that.

#include "editor/transport/Transport.h"

#include "editor/documents/DocumentRecord.h"
#include "editor/window/ControlStates.h"

#include <QString>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>

class QObject;
class ViewDisplay;
class ViewFields;

namespace platform {
class Messages;
class PostedMessage;
namespace audio {
class AudioEngine;
}
} // namespace platform

// The two level meters with their clip lamps.
class LevelView {
public:
    virtual ~LevelView();
    // Both meters at the levels (0..100); with decay their peak marks fall back a step as well.
    virtual void showLevels(int left, int right, bool decay) = 0;
    virtual void showClipLamps(bool left, bool right) = 0;
};

// The main window's side of the transport.
class TransportHost {
public:
    virtual ~TransportHost();
    virtual TDocumentRecord* currentDocument() const = 0;
    // The current document's display; null without one.
    virtual ViewDisplay* currentView() const = 0;
    // The file the player reads: the working file once it holds the document's audio, else the
    // document file.
    virtual QString playableFile(TDocumentRecord& document) = 0;
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
    // Applies a state of the control table and shows the panel.
    virtual void applyControlState(ControlState state) = 0;
    virtual void setButtonDown(Control control, bool down) = 0;
    // The recording's side: the record button, and each stop ends what runs and does nothing
    // otherwise.
    virtual void startStopRecording() = 0;
    virtual void stopRecording() = 0;
    virtual void stopLevelTest() = 0;
    // The level test, when the user always wants it, after the transport stopped.
    virtual void testLevelsWhenAlwaysWanted() = 0;
    // One tick of the timer while recording: the position field and the "Recording" label.
    virtual void showRecordingProgress() = 0;
    // The position and selection fields leave their edit mode without taking what was typed.
    virtual void leaveFieldEditMode() = 0;
};

struct TransportServices {
    // Plays the documents; null: the transport does nothing.
    platform::audio::AudioEngine* engine = nullptr;
    // Where the engine posts its end messages, which come back through handle().
    QObject* callbackWindow = nullptr;
    const platform::Messages& messages;
};

class TransportControls {
public:
    // The host, meters, view, panel and services outlive the transport.
    TransportControls(TransportHost& host, LevelView& levels, ViewFields& view, ControlPanel& panel,
                      const TransportServices& services);

    TransportState state() const { return m_state; }
    // A paused playback seeks as a running one does: it resumes from where the seek put it.
    bool playingOrPaused() const { return m_state == TransportState::Playing || m_state == TransportState::Paused; }
    bool polling() const { return m_playRecTimer.isActive(); }

    // The buttons. Play plays the selection, or from the caret (from the start when the caret is at
    // the end), or resumes a paused playback.
    void PlayButtonClick();
    void PlayFromStartButtonClick();
    void PauseButtonClick();
    // Stops the playback, or the recording.
    void StopButtonClick();
    void RewindButtonClick();
    void FastForwardButtonClick();
    void SkipToStartButtonClick();
    void SkipToEndButtonClick();
    // Stops the playback when it runs; an engine that refuses is told and keeps playing.
    void StopPlayback();
    // A key released in the main window clicks the transport button it stands for, as a click
    // would: a button that is off or hidden does nothing. False for a key that clicks none.
    bool FormKeyUp(const TransportKey& key);

    // The engine's message that the range has been played; false for any other message.
    bool handle(const platform::PostedMessage& message);

    // The recording and the level test: they set the state, run the timer meanwhile and put the
    // meters out when they end.
    void setState(TransportState state) { m_state = state; }
    void startPolling() { m_playRecTimer.start(); }
    void stopPolling() { m_playRecTimer.stop(); }
    // Both meters at 0 and the clip lamps out.
    void metersOff();

private:
    // Plays [start, end) of the current document (end 0: to its end), or resumes a paused one.
    void PlayRange(int64_t start, int64_t end);
    void playbackEnded();
    // The caret, the position field and the overview frame at frame while playing or seeking.
    void showPosition(int64_t frame);
    // Moves a running or paused playback to target, telling a failure: false then.
    bool moveTo(int64_t target);
    // The end of the range playing, not past the file.
    int64_t playedEnd(int64_t total) const { return m_playEnd > 0 ? std::min(m_playEnd, total) : total; }
    // Every 50 ms while something plays, records or tests the levels: the position, the meters
    // and the clip lamps.
    void PlayRecTimerTimer();
    // The clip lamps go out once no level has been above 95 for a while.
    void ClippingTimerTimer();
    void showLamps();

    TransportHost& m_host;
    LevelView& m_levels;
    ViewFields& m_view;
    ControlPanel& m_panel;
    platform::audio::AudioEngine* m_engine;
    QObject* m_callbackWindow;
    const platform::Messages& m_messages;

    TransportState m_state = TransportState::Stopped;
    bool m_stoppedByUser = false;
    int64_t m_playEnd = 0; // the end of the range playing; the end of the file when 0
    // "Save As Podcast" and "Upload Podcast" as they were before the playback, which takes them
    // away; its stop gives them back.
    std::array<bool, 2> m_podcastItemsBeforePlayback{};
    QTimer m_playRecTimer;
    QTimer m_clippingTimer;
    ClipLamps m_lamps;
};
