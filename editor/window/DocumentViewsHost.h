#pragma once
// The open documents' views: the waveform area with one page per document (ruler, display,
// overview), the peaks they show (DocumentPeaks) and the background copies of the documents into
// their working files. It answers the workspace (WorkspaceHost: the views and copies of documents
// opened and made), the edit commands (EditHost: the positions they read, the views after an
// edit) and saving and closing (SavedViews). What it needs of the main window comes through
// DocumentViewsWindow.

#include "editor/window/DocumentPeaks.h"
#include "editor/window/DocumentViews.h"

#include "editor/documents/Workspace.h"
#include "editor/documents/WorkspaceCopies.h"
#include "editor/edits/EditCommands.h"
#include "editor/save/SaveCommands.h"

#include "common/CopyJob.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class JobRunner;
class QStackedWidget;
class ViewFields;

namespace controls {
class ColorScheme;
class TQzv32RectBtnEx;
} // namespace controls

namespace platform {
class Messages;
}

// The main window's side of the views.
class DocumentViewsWindow {
public:
    virtual ~DocumentViewsWindow();
    // The workspace's closing of a document, with its question: 0, 129 when the user kept it.
    virtual int CloseDocumentAt(int index) = 0;
    virtual void trackRefused(TrackRole role) = 0;
    virtual void addRecentFile(const QString& path) = 0;
    // The document's button on the window's button panel, hidden until the window lays it out.
    virtual controls::TQzv32RectBtnEx* createDocumentButton(const TDocumentRecord& document) = 0;
    // The document's caption and controls: its working copy became ready, or it is read-only now.
    virtual void showDocumentState(const TDocumentRecord& document) = 0;
    // An edit changed the panel and the status bar.
    virtual void controlsChanged(const TDocumentRecord& document) = 0;
};

struct DocumentViewsServices {
    const platform::Messages& messages;
    JobRunner& runner; // peak builds and the waits for copies under the progress window
    std::function<QString()> tempFolder;
    // What copies an opened WAV into its working file, on a worker thread.
    CopyFunction copy;
    // Gets the copies' "job ended" messages, which come back through handleJobEnded.
    QObject* callbackWindow = nullptr;
};

class DocumentViewsHost : public QObject, public WorkspaceHost, public EditHost, public SavedViews {
public:
    // The waveform area is made a child of parent; window, workspace, view and colours outlive
    // the host.
    DocumentViewsHost(QWidget& parent, DocumentViewsWindow& window, Workspace& workspace, ViewFields& view,
                      const controls::ColorScheme& colors, const DocumentViewsServices& services);

    // The pages of the documents, the empty display when none is shown.
    QStackedWidget* area() const { return m_area; }
    DocumentViews* of(const TDocumentRecord* document) const;
    DocumentViews* current() const { return of(m_workspace.documents().current()); }
    controls::TQzv32WaveDisplay* currentDisplay() const;
    ViewDisplay* currentView() const;
    std::vector<DocumentViews*> all() const;
    // Shows the page of views, or the empty display for none.
    void showPage(const DocumentViews* views);

    // The scheme's colours on the empty display and every document's display and overview.
    void applyColors();

    // The file the player reads: the working file once its copy has ended, else the document file.
    QString playableFile(TDocumentRecord& document);
    // A copy's "job ended" message: false for a job no longer kept.
    bool handleJobEnded(uint64_t jobId) { return m_copies.handleJobEnded(jobId); }
    // Stops the document's copy and removes its files of this run with their peak caches; a
    // working file whose copy would not stop stays.
    void removeFiles(TDocumentRecord& document);
    void dropPreparedPeaks() { m_peaks.dropPrepared(); }
    void showNoSampleText(const TDocumentRecord& document, const QString& text);

    // The current document's ruler and overview, as the view's rules follow the display.
    void setRuler(const RulerView& ruler);
    uint32_t overviewZoomLevel() const;
    int overviewWidth() const;
    void setOverviewFrame(const OverviewFrame& frame);

    // WorkspaceHost
    int CloseDocumentAt(int index) override { return m_window.CloseDocumentAt(index); }
    void trackRefused(TrackRole role) override { m_window.trackRefused(role); }
    int createViews(TDocumentRecord& document, const QString& shownFile) override;
    void discardViews(TDocumentRecord& document) override;
    int StartWorkspaceCopy(TDocumentRecord& document) override { return m_copies.start(document); }
    void releaseWorkspaceCopy(TDocumentRecord& document) override { m_copies.release(document); }
    void CancelWorkspaceCopy(TDocumentRecord& document) override { m_copies.cancel(document); }
    void addRecentFile(const QString& path) override { m_window.addRecentFile(path); }
    int copyIntoWorkingFile(const QString& source, const QString& workingFile) override;

    // EditHost
    EditView editView() const override;
    bool readyForEditing(TDocumentRecord& document) override;
    int refreshViews(TDocumentRecord& document, const EditRefresh& refresh) override;
    void prepareViews(const TDocumentRecord& document, const EditRefresh& refresh) override;
    QString askTargetFile() override;
    void controlsChanged(const TDocumentRecord& document, const ControlPanel&) override
    {
        m_window.controlsChanged(document);
    }

    // SavedViews
    void reopenViews(TDocumentRecord& document) override;
    void documentSaved(TDocumentRecord& document, bool renamed) override;
    void undoAndRedoEmptied(const TDocumentRecord& document) override;
    void releaseDocument(TDocumentRecord& document) override;

private:
    void colorViews(controls::TQzv32WaveDisplay& display, controls::TQzv32Overview* overview) const;
    void copyEnded(uint64_t id, int result);
    // The user moved or resized the overview's frame: the display follows from the event loop.
    void OverviewBaseFramePosSizeChange();

    DocumentViewsWindow& m_window;
    Workspace& m_workspace;
    JobRunner& m_runner;
    ViewFields& m_view;
    const controls::ColorScheme& m_colors;
    const platform::Messages& m_messages;
    DocumentPeaks m_peaks;
    WorkspaceCopies m_copies;
    QStackedWidget* m_area = nullptr;
    controls::TQzv32WaveDisplay* m_emptyDisplay = nullptr;
    std::map<int32_t, std::unique_ptr<DocumentViews>> m_views;
};
