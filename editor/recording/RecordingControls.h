#pragma once
// The main window's recording and level test, without widgets. A recording into an empty document
// is written into its working file; into a document with audio it is written into a take file of
// its own and inserted at the caret when it stops, as a paste of that file with its undo step, so
// the document's audio is never at stake while the take is written. The level test shows the
// input's levels in the recording format while nothing plays or records. The recording format
// button picks the format both use.
//
// The recording takes the transport's state, timer and meters over while it runs
// (TransportControls); what it needs of the main window comes through RecordingHost, and the
// document's views are answered by the window's EditHost.

#include "editor/documents/DocumentRecord.h"
#include "editor/window/ControlStates.h"

#include "platform/wave/WaveFormat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class EditCommands;
class EditHost;
class QObject;
class TransportControls;
class ViewDisplay;
class ViewFields;

namespace platform {
class Messages;
class PostedMessage;
namespace audio {
class AudioEngine;
}
} // namespace platform

// The main window's side of the recording.
class RecordingHost {
public:
    virtual ~RecordingHost();
    virtual TDocumentRecord* currentDocument() const = 0;
    // The current document's display; null without one.
    virtual ViewDisplay* currentView() const = 0;
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
    // The recording-format dialog: the format chosen, none on Cancel.
    virtual std::optional<WaveFormatEx> chooseRecordingFormat() = 0;
    // A new document as File > New makes it (the format asked first) and shown: none when the user
    // cancelled, else the workspace's code (its failure already told).
    virtual std::optional<int> NewDocument() = 0;
    // The text the document's display and overview show while they have no samples.
    virtual void showNoSampleText(const TDocumentRecord& document, const QString& text) = 0;
    // The "Recording" label with its text; none hides it.
    virtual void showRecordingLabel(const std::optional<QString>& text) = 0;
    virtual void setButtonDown(Control control, bool down) = 0;
    // The position and selection fields leave their edit mode without taking what was typed.
    virtual void leaveFieldEditMode() = 0;
    // Applies a state of the control table and shows the panel.
    virtual void applyControlState(ControlState state) = 0;
    // The controls follow the current document's states.
    virtual void updateDocumentControls() = 0;
    // The window's caption names the document.
    virtual void showCaption(const TDocumentRecord* document) = 0;
};

struct RecordingServices {
    // Records; null: the recording and the level test do nothing.
    platform::audio::AudioEngine* engine = nullptr;
    // Where the engine posts its end messages, which come back through handle().
    QObject* callbackWindow = nullptr;
    const platform::Messages& messages;
    // The format the user chose last in the recording-format dialog, which the level test uses.
    std::function<WaveFormatEx()> recordingFormat;
    // The preference "Always Test Levels"; null: off.
    std::function<bool()> alwaysTestLevels;
};

class RecordingControls {
public:
    // All given outlive the recording. views: the document's views as the edits see them (whether
    // a document may be written, and its views after the take).
    RecordingControls(RecordingHost& host, EditHost& views, TransportControls& transport, EditCommands& edit,
                      ViewFields& view, ControlPanel& panel, const RecordingServices& services);

    bool recording() const;

    // The record button: starts a recording (making a document first when none is open) or stops
    // the one that runs. Nothing while the transport plays.
    void StartStopRecordingButtonClick();
    // Ends the recording when one runs; the take goes into its document.
    void stopRecording();
    // The recording-format button: the format asked; an untitled empty document takes it.
    void RecSettingsButtonClick();

    void startLevelTest();
    void stopLevelTest();
    // The level test, when the user always wants it: on showing the window and after the
    // transport stopped.
    void testLevelsWhenAlwaysWanted();

    // One tick of the transport's timer while recording: the position field and the blinking
    // label.
    void showProgress();

    // The engine's message that the recording ended by itself; false for any other message.
    bool handle(const platform::PostedMessage& message);

private:
    void start();
    // Ends the recording, also one the engine ended by itself: the take so far goes into the
    // document.
    void stop();
    // Puts the take of an insert recording into the document at the caret it started at.
    void insertTake(TDocumentRecord& document, ViewDisplay& display);
    // The recording went into the working file: the document shows it.
    void showRecorded(TDocumentRecord& document);

    RecordingHost& m_host;
    EditHost& m_views;
    TransportControls& m_transport;
    EditCommands& m_edit;
    ViewFields& m_view;
    ControlPanel& m_panel;
    RecordingServices m_services;

    // An insert recording: the take goes into its own file, which is pasted into the document at
    // the caret when the recording stops.
    struct InsertTake {
        QString file;
        int64_t position = 0;
    };
    std::optional<InsertTake> m_insertTake;
    int m_blink = 0;
    bool m_labelLit = false;
};
