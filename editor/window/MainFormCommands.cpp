// TMainForm's commands of the File and Edit menus that it runs itself; the others belong to the
// parts the window makes (MainForm.h).
#include "editor/window/MainForm.h"

void TMainForm::offerPaste()
{
    if (!m_workspace.documents().current())
        return;
    m_panel.setEnabled(Control::Paste, m_services.editLibrary.canPaste() == 1);
    applyPanel();
}

void TMainForm::FileCloseMenuClick()
{
    // A recording keeps the window busy; closing ends it first, the take going into its document.
    if (busy() && !recording())
        return;
    stopRecording();
    // The podcast of the document is not offered again until a document is opened.
    m_panel.setEnabled(Control::UploadPodcast, false);
    m_panel.setEnabled(Control::SaveAsPodcast, false);
    applyPanel();
    if (m_workspace.documents().currentIndex() == DocumentList::kNoDocument)
        return;
    setBusy(true);
    CloseDocumentAt(m_workspace.documents().currentIndex());
    setBusy(false);
}

void TMainForm::openRecentFile(const QString& path)
{
    if (busy())
        return;
    m_transport->StopPlayback();
    m_open.OpenRecentFile(path);
}

void TMainForm::runEdit(const EditRun& run)
{
    TDocumentRecord* document = m_workspace.documents().current();
    if (!document || busy())
        return;
    setBusy(true);
    run(*document);
    // Peaks made ahead for an edit that failed are of no use.
    m_documentViews.dropPreparedPeaks();
    setBusy(false);
}

// --- The Edit menu ---

void TMainForm::EditUndoMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.UndoLastEdit(document); });
}

void TMainForm::EditRedoMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.RedoLastEdit(document); });
}

void TMainForm::EditCutMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.CutSelection(document); });
}

void TMainForm::EditCopyMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.CopySelection(document); });
}

void TMainForm::EditPasteMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.PasteAtCaret(document); });
}

void TMainForm::EditClearMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.ClearSelectedAudio(document); });
}

void TMainForm::EditCropMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.CropToSelection(document); });
}

void TMainForm::EditCutSelectionToFileMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.CutSelection(document, true); });
}

void TMainForm::EditCopySelectionToFileMenuClick()
{
    runEdit([this](TDocumentRecord& document) { return m_edit.CopySelection(document, true); });
}
