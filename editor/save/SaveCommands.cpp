#include "editor/save/SaveCommands.h"

#include "editor/start/InstanceStart.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/messaging/Messaging.h"
#include "platform/messaging/ProgramWindows.h"
#include "platform/ui/Messages.h"

#include <QFileInfo>

#include <optional>

namespace {

constexpr int kUserAborted = 129; // "Warning: User has aborted the process."
constexpr int kSaveChanges = 427;

} // namespace

SaveCommandsHost::~SaveCommandsHost() = default;
SavedViews::~SavedViews() = default;

SaveCommands::SaveCommands(SaveCommandsHost& host, SavedViews& views, Workspace& workspace,
                           const SaveCommandsServices& services)
    : m_host(host)
    , m_views(views)
    , m_workspace(workspace)
    , m_messages(services.messages)
    , m_messaging(services.messaging)
    , m_saver({services.messages, services.settings, services.runner, services.musicFolder,
               [&views](TDocumentRecord& document) { return views.readyForEditing(document); },
               CopyScratchFileWithProgress, services.exportMp3, services.exportWma, services.askSongInfo})
{
}

void SaveCommands::FileSaveMenuClick(SaveMode mode)
{
    TDocumentRecord* document = m_workspace.documents().current();
    if (!document || m_host.busy() || m_host.recording() || !m_views.readyForEditing(*document))
        return;
    m_host.setBusy(true);
    const QString oldFile = document->documentFile;
    const int code = m_saver.save(*document, mode);
    if (code == 0)
        showSaved(*document, oldFile, mode);
    else if (code != kCancelled)
        m_messages.ShowErrorMessage(code);
    m_host.setBusy(false);
}

void SaveCommands::showSaved(TDocumentRecord& document, const QString& oldFile, SaveMode mode)
{
    // A track saved under another name is no longer the recorder's: its editing has ended.
    if (mode == SaveMode::SaveAs && document.displayName == QLatin1String(kMusicTrackName))
        trackDone(TrackRole::Music);
    else if (mode == SaveMode::SaveAs && document.displayName == QLatin1String(kVoiceTrackName))
        trackDone(TrackRole::Voice);
    const bool renamed = !sameDocumentFile(oldFile, document.documentFile);
    if (renamed) {
        document.displayName = QFileInfo(document.documentFile).fileName();
        document.shownAs = TrackRole::Normal;
        m_host.documentRenamed(document);
        if (!document.documentFile.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive))
            m_host.addRecentFile(document.documentFile);
    }
    m_views.documentSaved(document, renamed);
    // The saved state is the one to go back to: nothing is left to undo or redo.
    DeleteUndoAndRedoFiles(document);
    m_views.undoAndRedoEmptied(document);
    m_host.showCurrentDocument();
}

void SaveCommands::FileRevertMenuClick()
{
    TDocumentRecord* document = m_workspace.documents().current();
    if (!document || m_host.busy() || m_host.recording() || document->saveState != SaveState::Modified)
        return;
    // The player reads the working file, which the revert replaces.
    m_host.StopPlayback();
    if (m_host.playingOrPaused())
        return;
    m_host.setBusy(true);
    int code = 0;
    if (document->sourceKind != SourceKind::Wave) {
        // A compressed file is decoded again as at its first open, into a file of its own: the
        // document and its edits stay until that has succeeded.
        const WorkspaceResult decoded = m_workspace.decodeAgain(*document);
        code = decoded.code;
        if (code != 0)
            m_host.reportWorkspace(decoded);
        else
            DeleteUndoAndRedoFiles(*document);
    } else {
        code = m_saver.revert(*document);
        if (code == kCancelled)
            m_messages.ShowErrorMessage(kUserAborted);
        else if (code != 0)
            m_messages.ShowErrorMessage(code);
    }
    if (code == 0) {
        m_views.undoAndRedoEmptied(*document);
        m_views.reopenViews(*document);
        m_host.updateDocumentControls();
    }
    m_host.setBusy(false);
}

int SaveCommands::CloseDocumentAt(int index)
{
    DocumentList& documents = m_workspace.documents();
    if (!documents.at(index))
        return 0;
    if (const int code = CloseDocument(index))
        return code;
    if (documents.currentIndex() == DocumentList::kNoDocument && !documents.isEmpty())
        documents.setCurrent(documents.lastIndex());
    m_host.showCurrentDocument();
    return 0;
}

int SaveCommands::CloseDocument(int index)
{
    DocumentList& documents = m_workspace.documents();
    TDocumentRecord* document = documents.at(index);
    // The playback reads the document's files, which go with it.
    if (index == documents.currentIndex())
        m_host.StopPlayback();
    const bool changed = document->saveState == SaveState::Modified ||
                         (document->saveState == SaveState::Untitled && !document->isEmpty());
    if (changed) {
        const QString question = m_messages.messageText(kSaveChanges, {document->displayName});
        const int answer = m_messages.interaction().messageBox(question, m_messages.caption(),
                                                               platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
        if (answer != platform::IDYES && answer != platform::IDNO)
            return kCancelled;
        if (answer == platform::IDYES) {
            // A save that fails keeps the document open, edits and all, like a cancelled one: a
            // close-down stops there rather than throw the edits away.
            const int code = m_saver.save(*document, SaveMode::Save);
            if (code != 0 && code != kCancelled)
                m_messages.ShowErrorMessage(code);
            if (code != 0)
                return kCancelled;
        }
    }
    // A track that is closed is finished in the editor: the recorder takes it back, and the next
    // one handed over is named as a track again.
    const RememberedTracks& tracks = m_workspace.tracks();
    if (!tracks.musicTrackFile.isEmpty() && tracks.musicTrackFile == document->documentFile)
        trackDone(TrackRole::Music);
    if (!tracks.voiceTrackFile.isEmpty() && tracks.voiceTrackFile == document->documentFile)
        trackDone(TrackRole::Voice);
    m_views.releaseDocument(*document);
    documents.takeAt(index);
    return 0;
}

void SaveCommands::trackDone(TrackRole role)
{
    RememberedTracks& tracks = m_workspace.tracks();
    (role == TrackRole::Music ? tracks.musicTrackFile : tracks.voiceTrackFile).clear();
    NotifyRecorderTrackDone(role);
}

void SaveCommands::NotifyRecorderTrackDone(TrackRole role)
{
    const std::optional<platform::FoundWindow> recorder =
        m_messaging ? FindRecorderWindow(*m_messaging) : std::nullopt;
    const intptr_t track = role == TrackRole::Music ? platform::kTrackDoneMusic : platform::kTrackDoneVoice;
    if (!recorder || !m_messaging->postMessage(recorder->handle, platform::kRecorderTrackDoneMessage, track, 0))
        qCInfo(lcCommon) << "no recording window to give its track back to";
}
