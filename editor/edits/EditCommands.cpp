#include "editor/edits/EditCommands.h"

#include "editor/ErrCodes.h"
#include "editor/documents/WorkspaceFiles.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/base/Rounding.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

bool hasData(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).size() > 0;
}

// The selection's ends in ascending order.
std::pair<int64_t, int64_t> orderedSelection(const EditView& view)
{
    return std::minmax(view.selectionStart, view.selectionEnd);
}

// The selection in ascending order, or the whole file when it is empty.
std::pair<int64_t, int64_t> selectionOrAll(const EditView& view)
{
    if (view.selectionStart == view.selectionEnd)
        return {0, view.totalSamples};
    return orderedSelection(view);
}

// The refresh with the view as it was before the command.
EditRefresh keepingView(EditRefresh refresh, const EditView& view)
{
    refresh.zoom = view.zoom;
    refresh.atMaxZoom = refresh.showWhole || view.atMaxZoom;
    refresh.left = view.left;
    return refresh;
}

// Sets the progress window's keep-open flag for its lifetime.
class KeepOpen {
public:
    explicit KeepOpen(JobProgressHost& host)
        : m_host(host)
    {
        m_host.setKeepOpen(true);
    }
    ~KeepOpen() { m_host.setKeepOpen(false); }
    KeepOpen(const KeepOpen&) = delete;
    KeepOpen& operator=(const KeepOpen&) = delete;

private:
    JobProgressHost& m_host;
};

} // namespace

EditHost::~EditHost() = default;

bool HasUndoData(const TDocumentRecord& document)
{
    return hasData(document.undoFile);
}

bool HasRedoData(const TDocumentRecord& document)
{
    return hasData(document.redoFile);
}

EditCommands::EditCommands(EditHost& host, EditLibrary& library, JobRunner& runner,
                           const platform::Messages& messages, ControlPanel& panel,
                           std::function<int(const QString&, FileInformation&)> readInfo, EditFileSteps files)
    : m_host(host)
    , m_library(library)
    , m_runner(runner)
    , m_messages(messages)
    , m_panel(panel)
    , m_readInfo(std::move(readInfo))
    , m_files(std::move(files))
{
}

void EditCommands::showError(int id) const
{
    m_messages.ShowErrorMessage(id);
}

int EditCommands::runProcess(const QString& caption, const JobRunner::ProcessStart& start)
{
    const int code = m_runner.runLibraryProcess(JobKind::EditProcess, m_library, start, caption, true, m_messages,
                                                editor::PlayerErrorToMessageId);
    // The runner leaves a cancel untold; here the user learns that the edit was not made.
    if (code == kCancelledCode)
        showError(kCancelledCode);
    return code;
}

int EditCommands::reloadInformation(TDocumentRecord& document)
{
    FileInformation info;
    if (const int code = m_readInfo(document.workingFile, info); code != 0) {
        qCWarning(lcCommon) << "the working file" << document.workingFile << "cannot be read after an edit:" << code;
        showError(editor::WaveReadErrorToMessageId(code));
        return code;
    }
    document.info = info;
    document.rebuildWaveFormat();
    return 0;
}

void EditCommands::followFiles(const TDocumentRecord& document)
{
    m_panel.setEnabled(Control::Undo, HasUndoData(document));
    m_panel.setEnabled(Control::Redo, HasRedoData(document));
}

void EditCommands::updateControls(TDocumentRecord& document)
{
    m_host.controlsChanged(document, m_panel);
}

std::optional<std::pair<int64_t, int64_t>> EditCommands::selectedRange(TDocumentRecord& document)
{
    if (!m_host.readyForEditing(document))
        return std::nullopt;
    const EditView view = m_host.editView();
    if (view.selectionStart == view.selectionEnd)
        return std::nullopt;
    return orderedSelection(view);
}

// --- The runners ---

int EditCommands::RunCutProcess(const QString& file, int64_t start, int64_t end, const QString& target,
                                const QString& output)
{
    return runProcess(QStringLiteral("Cut..."), [&](uint32_t* cell) {
        return target.isEmpty() ? m_library.cut(file, start, end, cell, output)
                                : m_library.cutInFile(file, start, end, cell, target, output);
    });
}

int EditCommands::RunCopyProcess(const QString& file, int64_t start, int64_t end, const QString& target)
{
    return runProcess(QStringLiteral("Copy..."), [&](uint32_t* cell) {
        return target.isEmpty() ? m_library.copy(file, start, end, cell)
                                : m_library.copyInFile(file, start, end, cell, target);
    });
}

int EditCommands::RunPasteProcess(const QString& file, int64_t position, const QString& source,
                                  const QString& output, const QString& caption)
{
    return runProcess(caption,
                      [&](uint32_t* cell) { return m_library.paste(file, position, cell, source, output); });
}

int EditCommands::RunClearProcess(const QString& file, int64_t start, int64_t end, const QString& output,
                                  const QString& caption)
{
    return runProcess(caption, [&](uint32_t* cell) { return m_library.clear(file, start, end, cell, output); });
}

int EditCommands::RunCropProcess(const QString& file, int64_t start, int64_t end, const QString& output)
{
    return runProcess(QStringLiteral("Crop..."),
                      [&](uint32_t* cell) { return m_library.crop(file, start, end, cell, output); });
}

int EditCommands::RunMuteProcess(const QString& file, int64_t start, int64_t end, int channels,
                                 const QString& output)
{
    return runProcess(QStringLiteral("Mute..."),
                      [&](uint32_t* cell) { return m_library.mute(file, start, end, cell, channels, output); });
}

int EditCommands::RunTrimSilenceProcess(const QString& file, int64_t start, int64_t end, uint16_t threshold,
                                        const QString& output)
{
    return runProcess(QStringLiteral("Trim Silence..."), [&](uint32_t* cell) {
        return m_library.trimSilence(file, start, end, cell, threshold, output);
    });
}

int EditCommands::RunInsertSilenceProcess(const QString& file, int64_t position, const QString& output,
                                          int64_t durationMs)
{
    return runProcess(QStringLiteral("Inserting Silence..."), [&](uint32_t* cell) {
        return m_library.insertSilence(file, position, cell, durationMs, output);
    });
}

// --- The commit ---

int EditCommands::MoveWorkingToUndo(TDocumentRecord& document)
{
    // The state the undo file held goes, freed on a worker, so that the window does not wait for the
    // file system to free a large file.
    FileSetAside earlierUndo(document.undoFile);
    if (m_files.move(document.workingFile, document.undoFile))
        return 0;
    earlierUndo.restore();
    return EditCode::CannotMakeUndo;
}

bool EditCommands::DeleteRedoFile(const TDocumentRecord& document)
{
    if (m_files.remove(document.redoFile))
        return true;
    qCWarning(lcCommon) << "the redo file" << document.redoFile << "of" << document.displayName
                        << "could not be deleted";
    return false;
}

int EditCommands::commit(TDocumentRecord& document, const std::function<int(const QString& output)>& edit,
                         const EditRefresh& refresh)
{
    // The output is reserved in the working file's folder, so the moves below are renames; the
    // reservation deletes it again on every road that does not make it the working file.
    const EditRefresh shown = keepingView(refresh, m_host.editView());
    ReservedFiles names(QFileInfo(document.workingFile).absolutePath());
    const QString output = names.reserve();
    if (output.isEmpty()) {
        qCWarning(lcCommon) << "no name for an edit's output:" << names.error();
        showError(kNoTempName);
        return kNoTempName;
    }
    m_host.prepareViews(document, shown);
    if (const int code = edit(output); code != 0)
        return code;

    if (const int code = MoveWorkingToUndo(document)) {
        // The new audio is dropped rather than kept without its undo step: the document stays as
        // it was, and the undo file still holds the state before it.
        showError(code);
        return code;
    }
    if (!m_files.move(output, document.workingFile)) {
        // The old audio goes back; the state the undo file held before is gone with it, so undo
        // is no longer offered rather than offering a wrong state.
        if (!m_files.move(document.undoFile, document.workingFile))
            qCCritical(lcCommon) << "the audio of" << document.displayName << "was left in" << document.undoFile;
        followFiles(document);
        showError(EditCode::CannotComplete);
        return EditCode::CannotComplete;
    }

    // A redo file that stays is still offered: redo then goes to the state undone last, which is
    // no loss; offering nothing while the file is there would leave the panel wrong.
    DeleteRedoFile(document);
    if (document.saveState == SaveState::Unchanged)
        document.saveState = SaveState::Modified;
    // The display follows the new working file even when its information cannot be read, so that
    // the next command's positions are those of the audio it edits.
    const int infoCode = reloadInformation(document);
    const int viewCode = m_host.refreshViews(document, shown);

    m_panel.setEnabled(Control::Save, true);
    m_panel.setEnabled(Control::Revert, document.saveState != SaveState::Untitled);
    followFiles(document);
    return infoCode != 0 ? infoCode : viewCode;
}

// --- The commands ---

int EditCommands::CutSelection(TDocumentRecord& document, bool toFile)
{
    const auto range = selectedRange(document);
    if (!range)
        return 0;
    const auto start = range->first;
    const auto end = range->second;
    QString target;
    if (toFile) {
        target = m_host.askTargetFile();
        if (target.isEmpty())
            return 0;
    }
    const EditRefresh refresh{EditRefresh::Peaks::RemoveRange, start, end, start};
    const int code = commit(
        document,
        [&](const QString& output) { return RunCutProcess(document.workingFile, start, end, target, output); },
        refresh);
    if (code == 0) {
        // The to-file form leaves the clipboard as it was.
        if (!toFile)
            m_panel.setEnabled(Control::Paste, true);
        if (document.isEmpty())
            m_panel.setEnabled(Control::Export, false);
    }
    updateControls(document);
    return code;
}

int EditCommands::CopySelection(TDocumentRecord& document, bool toFile)
{
    const auto range = selectedRange(document);
    if (!range)
        return 0;
    const auto start = range->first;
    const auto end = range->second;
    QString target;
    if (toFile) {
        target = m_host.askTargetFile();
        if (target.isEmpty())
            return 0;
    }
    const int code = RunCopyProcess(document.workingFile, start, end, target);
    if (code != 0)
        m_panel.setEnabled(Control::Paste, false);
    else if (!toFile)
        m_panel.setEnabled(Control::Paste, true);
    updateControls(document);
    return code;
}

int EditCommands::PasteAtCaret(TDocumentRecord& document, const QString& source)
{
    if (!m_host.readyForEditing(document))
        return 0;
    const EditView view = m_host.editView();
    const bool selection = view.selectionStart != view.selectionEnd;
    const auto bounds = orderedSelection(view);
    const auto start = bounds.first;
    const auto end = bounds.second;
    const int64_t position = selection ? end : view.caret;
    const EditRefresh refresh{EditRefresh::Peaks::Rebuild, 0, 0, position};
    const int code = commit(
        document,
        [&](const QString& output) {
            // A file pasted is a recording inserted into the document.
            const QString caption = source.isEmpty() ? QStringLiteral("Paste...") : QStringLiteral("Preparing...");
            const int pasted = RunPasteProcess(document.workingFile, position, source, output, caption);
            if (pasted != 0 || !selection)
                return pasted;
            // The pasted audio replaces the selection: cleared from the new file before it becomes
            // the working file, so a failure here leaves the document as it was. The selection
            // lies before the insert position, so its frames are where they were.
            return RunClearProcess(output, start, end, QString(), QStringLiteral("Preparing..."));
        },
        refresh);
    if (code == 0) {
        UpdateDocumentControls(m_panel, {&document, true, HasUndoData(document), HasRedoData(document),
                                         m_library.canPaste() == 1, false});
    }
    updateControls(document);
    return code;
}

int EditCommands::ClearSelectedAudio(TDocumentRecord& document)
{
    const auto range = selectedRange(document);
    if (!range)
        return 0;
    const auto start = range->first;
    const auto end = range->second;
    const int code = commit(
        document,
        [&](const QString& output) {
            return RunClearProcess(document.workingFile, start, end, output, QStringLiteral("Clear..."));
        },
        {EditRefresh::Peaks::RemoveRange, start, end, start});
    if (code == 0 && document.isEmpty())
        m_panel.setEnabled(Control::Export, false);
    updateControls(document);
    return code;
}

int EditCommands::CropToSelection(TDocumentRecord& document)
{
    const auto range = selectedRange(document);
    if (!range)
        return 0;
    const auto start = range->first;
    const auto end = range->second;
    const int code = commit(
        document, [&](const QString& output) { return RunCropProcess(document.workingFile, start, end, output); },
        {EditRefresh::Peaks::Rebuild, 0, 0, start});
    updateControls(document);
    return code;
}

int EditCommands::MuteRange(TDocumentRecord& document, int channels)
{
    if (!m_host.readyForEditing(document))
        return 0;
    const EditView view = m_host.editView();
    if (view.totalSamples == 0)
        return 0;
    const auto bounds = selectionOrAll(view);
    const auto start = bounds.first;
    const auto end = bounds.second;
    const int code = commit(
        document,
        [&](const QString& output) { return RunMuteProcess(document.workingFile, start, end, channels, output); },
        {EditRefresh::Peaks::Rebuild, 0, 0, view.caret});
    updateControls(document);
    return code;
}

int EditCommands::TrimSilenceRange(TDocumentRecord& document, double thresholdPercent)
{
    if (!m_host.readyForEditing(document))
        return 0;
    const EditView view = m_host.editView();
    if (view.totalSamples == 0)
        return 0;
    const auto bounds = selectionOrAll(view);
    const auto start = bounds.first;
    const auto end = bounds.second;
    const auto threshold =
        uint16_t(std::clamp<int64_t>(platform::roundHalfEven(thresholdPercent * 100), 0, UINT16_MAX));
    const int code = commit(
        document,
        [&](const QString& output) {
            return RunTrimSilenceProcess(document.workingFile, start, end, threshold, output);
        },
        {EditRefresh::Peaks::Rebuild, 0, 0, view.caret});
    updateControls(document);
    return code;
}

// Edit > Insert Silence: silence at the caret, or in place of the selection.
int EditCommands::InsertSilenceAtCaret(TDocumentRecord& document, int64_t durationMs,
                                       std::pair<int64_t, int64_t>* silence)
{
    if (!m_host.readyForEditing(document))
        return 0;
    const EditView view = m_host.editView();
    const bool selection = view.selectionStart != view.selectionEnd;
    const auto bounds = std::minmax(view.selectionStart, view.selectionEnd);
    const auto start = bounds.first;
    const auto end = bounds.second;
    // Silence goes in after the selection, which is then removed, so that it takes the
    // selection's place.
    const int64_t position = selection ? end : view.caret;
    const int64_t first = selection ? start : position;
    // As many frames as the engine makes of the duration.
    const int64_t frames = platform::divRoundHalfEven(durationMs * int64_t(document.waveFormat.samplesPerSec), 1000);
    const EditRefresh refresh{EditRefresh::Peaks::Rebuild, 0, 0, first};
    const int code = commit(
        document,
        [&](const QString& output) {
            const int inserted = RunInsertSilenceProcess(document.workingFile, position, output, durationMs);
            if (inserted != 0 || !selection)
                return inserted;
            // The selection lies before the silence, so its frames are where they were; a failure
            // here leaves the document as it was.
            return RunClearProcess(output, start, end, QString(), QStringLiteral("Preparing..."));
        },
        refresh);
    if (code == 0) {
        if (silence)
            *silence = {first, first + frames};
        UpdateDocumentControls(m_panel, {&document, true, HasUndoData(document), HasRedoData(document),
                                         m_library.canPaste() == 1, false});
    }
    updateControls(document);
    return code;
}

// Edit > Change Format: the working file converted into another format, as one step of undo.
int EditCommands::ApplyFormatChange(TDocumentRecord& document, const Conversion& convert)
{
    if (!m_host.readyForEditing(document))
        return 0;
    EditRefresh refresh{EditRefresh::Peaks::Rebuild, 0, 0, 0};
    refresh.showWhole = true;
    const int code = commit(
        document, [&](const QString& output) { return convert(document.workingFile, output); }, refresh);
    if (code == 0)
        UpdateDocumentControls(m_panel, {&document, true, HasUndoData(document), HasRedoData(document),
                                         m_library.canPaste() == 1, false});
    updateControls(document);
    return code;
}

int EditCommands::applyEffect(TDocumentRecord& document, const std::function<int(const QString& output)>& run,
                              const EditRefresh& refresh)
{
    const int code = commit(document, run, refresh);
    updateControls(document);
    return code;
}

int EditCommands::UndoLastEdit(TDocumentRecord& document)
{
    return rotate(document, true);
}

int EditCommands::RedoLastEdit(TDocumentRecord& document)
{
    return rotate(document, false);
}

int EditCommands::rotate(TDocumentRecord& document, bool undoing)
{
    // Undo: working -> redo, undo -> working. Redo: working -> undo, redo -> working.
    const QString& from = undoing ? document.undoFile : document.redoFile;
    const QString& keep = undoing ? document.redoFile : document.undoFile;
    // An empty or missing file is no state to go back to.
    if (!hasData(from))
        return 0;
    const EditView view = m_host.editView();
    // The display's peak build that follows must not be closed half-way: the files have already
    // moved.
    const KeepOpen keepOpen(m_runner.progressHost());

    // The state the file held goes, freed on a worker.
    FileSetAside earlier(keep);
    if (!m_files.move(document.workingFile, keep)) {
        earlier.restore();
        showError(EditCode::CannotMakeRedo);
        return EditCode::CannotMakeRedo;
    }
    if (!m_files.move(from, document.workingFile)) {
        if (!m_files.move(keep, document.workingFile))
            qCCritical(lcCommon) << "the audio of" << document.displayName << "was left in" << keep;
        followFiles(document);
        updateControls(document);
        const int code = undoing ? EditCode::CannotUndo : EditCode::CannotMakeRedo;
        showError(code);
        return code;
    }
    // The information first, as after an edit: the views and the status bar show the length and
    // format of the state now in the working file.
    const int code = reloadInformation(document);
    const EditRefresh reopen = keepingView({EditRefresh::Peaks::Reopen, 0, 0, view.caret}, view);
    if (const int viewCode = m_host.refreshViews(document, reopen); viewCode != 0) {
        rollBack(document, from, keep, undoing, reopen);
        return viewCode;
    }
    UpdateDocumentControls(m_panel, {&document, true, HasUndoData(document), HasRedoData(document),
                                     m_library.canPaste() == 1, false});
    m_panel.setEnabled(Control::Undo, !undoing);
    m_panel.setEnabled(Control::Redo, undoing);
    updateControls(document);
    return code;
}

void EditCommands::rollBack(TDocumentRecord& document, const QString& from, const QString& keep, bool undoing,
                            const EditRefresh& reopen)
{
    EditRefresh restore = reopen;
    restore.peaks = EditRefresh::Peaks::Restore;
    if (!m_files.move(document.workingFile, from)) {
        showError(undoing ? EditCode::CannotUndo : EditCode::CannotMakeRedo);
        // The working file keeps the other state, whose information is read already, but which
        // the view was not made for.
        restore.atMaxZoom = true;
    } else if (!m_files.move(keep, document.workingFile)) {
        showError(EditCode::CannotMakeRedo);
        qCCritical(lcCommon) << "the audio of" << document.displayName << "was left in" << keep;
        restore.atMaxZoom = true;
    } else {
        reloadInformation(document);
    }
    // The display opened the other state: it shows what the working file holds now.
    m_host.refreshViews(document, restore);
    followFiles(document);
    updateControls(document);
}
