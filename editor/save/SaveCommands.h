#pragma once
// File > Save, Save As and Revert on the current document, and closing a document with the
// question about its unsaved changes, without the windows: what each asks, the order of its steps
// and what the window shows after them. The recorder's tracks end here too: a track closed, or
// saved under another name, is finished in the editor and the recorder is told so it takes the
// track back.
//
// What the commands need of the main window and of the document's views comes through the two
// narrow interfaces below; DocumentSaver (DocumentSave.h) writes the files.

#include "editor/save/DocumentSave.h"

#include "editor/documents/Workspace.h"

#include <QString>

#include <functional>

namespace platform {
class Messages;
class Messaging;
class SettingsStore;
} // namespace platform

class JobRunner;

// The main window's side of the commands.
class SaveCommandsHost {
public:
    virtual ~SaveCommandsHost();
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual bool recording() const = 0;
    // Stops the playback when it runs; playingOrPaused tells whether the player refused.
    virtual void StopPlayback() = 0;
    virtual bool playingOrPaused() const = 0;
    // The current document's page, caption, fields and controls.
    virtual void showCurrentDocument() = 0;
    // The controls follow the current document's states.
    virtual void updateDocumentControls() = 0;
    // Tells what an open of the workspace reports.
    virtual void reportWorkspace(const WorkspaceResult& result) = 0;
    // The document goes by a new name: its button shows it.
    virtual void documentRenamed(const TDocumentRecord& document) = 0;
    virtual void addRecentFile(const QString& path) = 0;
};

// The document's views as the commands use them.
class SavedViews {
public:
    virtual ~SavedViews();
    // The document's working file may be read or replaced: its background copy has ended well
    // (waited for under the progress window) and it is not read-only.
    virtual bool readyForEditing(TDocumentRecord& document) = 0;
    // The display opens the working file again, which the revert replaced.
    virtual void reopenViews(TDocumentRecord& document) = 0;
    // The document was saved (under a new name when renamed): the views leave the old file, and the
    // saved file gets the display's peaks as its cache.
    virtual void documentSaved(TDocumentRecord& document, bool renamed) = 0;
    // Nothing is left to undo or redo: peaks kept for those states go.
    virtual void undoAndRedoEmptied(const TDocumentRecord& document) = 0;
    // The document is closing: its working, undo and redo files of this run go with their peak
    // caches and its views; the peaks of a document closed unchanged are kept for its file.
    virtual void releaseDocument(TDocumentRecord& document) = 0;
};

struct SaveCommandsServices {
    const platform::Messages& messages;
    platform::SettingsStore& settings;
    JobRunner& runner;
    // Where the first save dialog opens.
    std::function<QString()> musicFolder;
    // Where the recorder is told that its track is finished; null: nobody is told.
    platform::Messaging* messaging = nullptr;
    // The export windows and the song information dialog of the saves (see SaveServices).
    Mp3ExportFunction exportMp3 = {};
    std::function<bool(TDocumentRecord&)> exportWma = {};
    std::function<void(TDocumentRecord&)> askSongInfo = {};
};

class SaveCommands {
public:
    // The host, views and workspace outlive the commands.
    SaveCommands(SaveCommandsHost& host, SavedViews& views, Workspace& workspace, const SaveCommandsServices& services);

    // File > Save and Save As: nothing while busy, recording, or when the current document cannot
    // be read; a failure is told, a cancel is not.
    void FileSaveMenuClick(SaveMode mode);
    // File > Revert of a modified document: a WAV's document file is copied over its working file
    // again; a compressed one is decoded again, as at its first open. Either is read in full before
    // it replaces the working file, so a failure keeps the document and its edits.
    void FileRevertMenuClick();
    // Closes the document, asking about its unsaved changes, and shows the next one: 0, 129 when
    // the user kept it (a save that fails keeps it too, its failure told), or 0 for an index
    // outside the list.
    int CloseDocumentAt(int index);

    // The recorder's track is finished in the editor: the track is forgotten and the recorder told.
    void trackDone(TrackRole role);
    // Tells the recorder that the editor does not hold the track (any more), so it takes it back.
    void NotifyRecorderTrackDone(TrackRole role);

private:
    void showSaved(TDocumentRecord& document, const QString& oldFile, SaveMode mode);
    // Closes the document at a valid index, asking about its unsaved changes: 0, or 129 when the
    // user kept it.
    int CloseDocument(int index);

    SaveCommandsHost& m_host;
    SavedViews& m_views;
    Workspace& m_workspace;
    const platform::Messages& m_messages;
    platform::Messaging* m_messaging;
    DocumentSaver m_saver;
};
