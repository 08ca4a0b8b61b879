/*
 * Builds one page of ruler, display and overview for each open document, stacks the pages in one
 * waveform area, and keys them by document id; an empty template display stands in when no
 * document is current. Peaks go through DocumentPeaks: an edit calls prepareViews before it runs
 * and refreshViews after, which shows the edited file and then restores zoom, selection or caret
 * through the view fields. Workspace copies report their end through copyEnded. Releasing a
 * document keeps its cache if it was unchanged, then removes its files and caches, then deletes
 * its widgets. Moves of the overview's frame become a zoom and left sample, applied on a later
 * queued call.
 */
#include "editor/window/DocumentViewsHost.h"

#include "editor/window/MainFormRules.h"
#include "editor/window/ViewFields.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "controls/ColorScheme.h"
#include "controls/OViewFrame.h"
#include "controls/Overview.h"
#include "controls/RectBtnEx.h"
#include "controls/Scale.h"
#include "controls/Waveform.h"
#include "platform/base/Colors.h"
#include "platform/files/TempJournal.h"
#include "platform/ui/Messages.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace controls;

DocumentViewsWindow::~DocumentViewsWindow() = default;

DocumentViewsHost::DocumentViewsHost(QWidget& parent, DocumentViewsWindow& window, Workspace& workspace,
                                     ViewFields& view, const ColorScheme& colors,
                                     const DocumentViewsServices& services)
    : m_window(window)
    , m_workspace(workspace)
    , m_runner(services.runner)
    , m_view(view)
    , m_colors(colors)
    , m_messages(services.messages)
    , m_peaks(services.runner, services.messages, services.tempFolder)
    , m_copies(
          services.callbackWindow, services.runner.progressHost(),
          [this](uint64_t id, int result) { copyEnded(id, result); }, services.copy)
{
    // The template display is the area's first widget, and showPage falls back to it when there is
    // no document.
    m_area = new QStackedWidget(&parent);
    m_area->setObjectName(QStringLiteral("WaveformArea"));
    m_emptyDisplay = new TQzv32WaveDisplay(m_area);
    m_emptyDisplay->setObjectName(QStringLiteral("TemplateWaveform"));
    m_area->addWidget(m_emptyDisplay);
}

// Null for a null document, and for one whose views were never created or are already discarded;
// the lookup is by id, not by the record's address.
DocumentViews* DocumentViewsHost::of(const TDocumentRecord* document) const
{
    if (!document)
        return nullptr;
    const auto found = m_views.find(document->id);
    return found == m_views.end() ? nullptr : found->second.get();
}

TQzv32WaveDisplay* DocumentViewsHost::currentDisplay() const
{
    DocumentViews* views = current();
    return views ? views->display : nullptr;
}

ViewDisplay* DocumentViewsHost::currentView() const
{
    DocumentViews* views = current();
    return views ? views->view.get() : nullptr;
}

// The pointers stay owned by m_views and are only valid until discardViews erases their entry.
std::vector<DocumentViews*> DocumentViewsHost::all() const
{
    std::vector<DocumentViews*> views;
    for (const auto& [id, each] : m_views)
        views.push_back(each.get());
    return views;
}

void DocumentViewsHost::showPage(const DocumentViews* views)
{
    m_area->setCurrentWidget(views ? views->page : static_cast<QWidget*>(m_emptyDisplay));
}

// --- Colours ---

void DocumentViewsHost::colorViews(TQzv32WaveDisplay& display, TQzv32Overview* overview) const
{
    // Each scheme element's colour is looked up and converted to the platform colour type before
    // it is set.
    const auto color = [this](int element) { return platform::colorFromRef(m_colors.GetSchemeColor(element)); };
    display.setBackGroundColor(color(EditorColor::WaveformBackground));
    display.setWaveFormColor(color(EditorColor::Waveform));
    display.setAxisColor(color(EditorColor::Axis));
    display.setCaretColor(color(EditorColor::Cursor));
    display.setSelectionBackGroundColor(color(EditorColor::SelectionBackground));
    display.setSelectionWaveFormColor(color(EditorColor::SelectionWaveform));
    // The template display has no overview, so applyColors passes null for it.
    if (overview) {
        overview->setBackGroundColor(color(EditorColor::OverviewBackground));
        overview->setWaveFormColor(color(EditorColor::OverviewWaveform));
    }
}

void DocumentViewsHost::applyColors()
{
    colorViews(*m_emptyDisplay, nullptr);
    // The pictures are drawn with the colours: each view draws again where it is.
    const auto redraw = [](TQzv32WaveDisplay& display) {
        // A view without samples has nothing drawn; the others draw again at their own zoom and
        // left sample, so only the colours change.
        if (display.TotalSamples() > 0)
            display.DrawView(display.ZoomLevel(), display.LeftSamplePos());
    };
    for (const auto& [id, views] : m_views) {
        colorViews(*views->display, views->overview);
        redraw(*views->display);
        redraw(*views->overview);
    }
}

// --- The workspace's documents ---

int DocumentViewsHost::createViews(TDocumentRecord& document, const QString& shownFile)
{
    auto views = std::make_unique<DocumentViews>();
    // The page is parented to the area, and ruler, display and overview to the page, so deleting
    // the page deletes them all.
    views->page = new QWidget(m_area);
    auto* column = new QVBoxLayout(views->page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    views->ruler = new TQzv32Scale(views->page);
    views->ruler->setObjectName(QStringLiteral("Scale"));
    views->display = new TQzv32WaveDisplay(views->page);
    views->display->setObjectName(QStringLiteral("Waveform"));
    views->display->setShowCaret(true);
    views->overview = new TQzv32Overview(views->page);
    views->overview->setObjectName(QStringLiteral("Overview"));
    // The overview keeps a fixed strip of 48 pixels, and the display, with stretch 1, takes the
    // height that is left.
    views->overview->setFixedHeight(48);
    column->addWidget(views->ruler);
    column->addWidget(views->display, 1);
    column->addWidget(views->overview);
    m_area->addWidget(views->page);
    // The rules reach this display through the DisplayView, which blocks the display's signals
    // while it sets the caret or selection.
    views->view = std::make_unique<DisplayView>(*views->display);
    colorViews(*views->display, views->overview);
    views->button = m_window.createDocumentButton(document);

    // The peak cache may be used here. On failure, the button and page (with its widgets) are
    // deleted, the views never enter m_views, and the code returned has already been shown.
    if (const int code = m_peaks.BuildDisplayPeaks(*views, shownFile, true)) {
        delete views->button;
        delete views->page;
        return code;
    }
    // These signals are connected only after the build, so anything the display emits while it
    // opens reaches no handler.
    connect(views->display, &TQzv32WaveDisplay::OnSelection, this,
            [this](quint32 start, quint32 end) { m_view.WaveformBaseSelection(start, end); });
    connect(views->display, &TQzv32WaveDisplay::OnCaretPositionChange, this,
            [this] { m_view.WaveformBaseCaretPositionChange(); });
    connect(views->overview, &TQzv32Overview::OnFramePosSizeChange, this,
            &DocumentViewsHost::OverviewBaseFramePosSizeChange);
    // Registered last, so of() never finds views that are only half made.
    m_views[document.id] = std::move(views);
    return 0;
}

int DocumentViewsHost::copyIntoWorkingFile(const QString& source, const QString& workingFile)
{
    // The copy runs on a worker under a progress caption. A cancel comes back without a message;
    // any other failure shows the working-copy error.
    const int code = CopyFileOnWorker(m_runner, source, workingFile, QStringLiteral("Preparing file for editing..."),
                                      CopyScratchFileWithProgress);
    if (code != 0 && code != kCancelled)
        m_messages.ShowErrorMessage(kCannotCreateWorkingCopy);
    return code;
}

void DocumentViewsHost::discardViews(TDocumentRecord& document)
{
    const auto found = m_views.find(document.id);
    if (found == m_views.end())
        return;
    delete found->second->button;
    delete found->second->page;
    m_views.erase(found);
}

void DocumentViewsHost::copyEnded(uint64_t id, int result)
{
    int code = 0;
    // The workspace resolves the copy id to a document index and may set a code of its own;
    // kNoDocument means there is no document to update.
    const int index = m_workspace.workspaceCopyEnded(id, result, &code);
    if (index == DocumentList::kNoDocument)
        return;
    if (code != 0) {
        // On a code, both the failure and the read-only message are shown.
        m_messages.ShowErrorMessage(code);
        m_messages.ShowErrorMessage(kReadOnlyMessageId);
    }
    const TDocumentRecord* document = m_workspace.documents().at(index);
    DocumentViews* views = of(document);
    // The shown peaks are marked as fitting the working file as well only when the copy succeeded
    // and the workspace found no problem.
    if (result == 0 && code == 0 && views)
        m_peaks.copyEnded(*views, *document);
    // The window's document state is refreshed only when this document is the current one.
    if (index == m_workspace.documents().currentIndex())
        m_window.showDocumentState(*document);
}

QString DocumentViewsHost::playableFile(TDocumentRecord& document)
{
    // Unlike readyForEditing, this passes false. The working file is played only when it is ready;
    // otherwise the document file is played.
    return m_copies.EnsureFileReadyForEditing(document, false) == EditReadiness::Ready ? document.workingFile
                                                                                        : document.documentFile;
}

void DocumentViewsHost::removeFiles(TDocumentRecord& document)
{
    const bool copying = document.copyJobId != 0;
    const bool copyStopped = copying && m_copies.cancel(document);
    // A copy that is running and could not be cancelled leaves the working file's name out as an
    // empty string, which removeWithCaches skips; the undo and redo files are always removed.
    const QString working = copying && !copyStopped ? QString() : document.workingFile;
    m_peaks.removeWithCaches({working, document.undoFile, document.redoFile});
    // Each name is also forgotten as a temporary file.
    for (const QString& file : {working, document.undoFile, document.redoFile})
        platform::forgetTempFile(file);
}

void DocumentViewsHost::showNoSampleText(const TDocumentRecord& document, const QString& text)
{
    if (DocumentViews* views = of(&document)) {
        // The display and the overview show the same text.
        views->display->setNoSamplePresentText(text);
        views->overview->setNoSamplePresentText(text);
    }
}

// --- The view's ruler and overview ---

void DocumentViewsHost::setRuler(const RulerView& ruler)
{
    // Only the current document's ruler takes the zoom, left sample, wave format, units (samples
    // or time) and data flag.
    DocumentViews* views = current();
    if (!views)
        return;
    views->ruler->setZoomLevel(ruler.zoom);
    views->ruler->setLeftSamplePos(ruler.left);
    views->ruler->SetWaveFormat(ruler.format);
    views->ruler->setFormat(ruler.samples ? TFormat::Samples : TFormat::Time);
    views->ruler->setIsDataAvailable(ruler.dataAvailable);
}

uint32_t DocumentViewsHost::overviewZoomLevel() const
{
    DocumentViews* views = current();
    // With no current document, the overview's zoom level reads as 1 and its width as 0.
    return views ? views->overview->MaxZoomLevel() : 1;
}

int DocumentViewsHost::overviewWidth() const
{
    DocumentViews* views = current();
    return views ? views->overview->width() : 0;
}

void DocumentViewsHost::setOverviewFrame(const OverviewFrame& frame)
{
    DocumentViews* views = current();
    if (!views || !views->overview->frame())
        return;
    // The frame is moved with its signals blocked, so this placement raises none of the frame's
    // signals.
    const QSignalBlocker quiet(views->overview->frame());
    views->overview->frame()->setFrameLeftAndWidth(int(frame.left), int(frame.width));
}

void DocumentViewsHost::OverviewBaseFramePosSizeChange()
{
    DocumentViews* views = current();
    // An empty display has no place to map the frame onto.
    if (!views || views->display->TotalSamples() == 0)
        return;
    const QWidget* frame = views->overview->frame();
    // The frame's x and width at the overview's zoom are mapped onto a zoom and left sample for
    // the display's client width, given its present place. When no place comes back, nothing is
    // applied.
    const std::optional<DisplayPlace> place = displayForOverviewFrame(
        frame->x(), frame->width(), views->overview->ZoomLevel(), views->view->clientWidth(),
        {views->display->ZoomLevel(), views->display->LeftSamplePos()});
    if (!place)
        return;
    // The current document's id is taken now and checked on the queued call, so the move is
    // dropped if another document has become current.
    const int32_t id = m_workspace.documents().current()->id;
    // The zoom is applied from the event loop, after this handler has returned. A failed SetZoom
    // shows its mapped error, and the status bar is updated either way.
    QMetaObject::invokeMethod(
        this,
        [this, id, place = *place] {
            DocumentViews* shown = current();
            if (!shown || m_workspace.documents().current()->id != id)
                return;
            if (const int code = m_view.SetZoom(*shown->view, place.zoom, place.left))
                ShowMappedError(m_messages, code, WaveDisplayErrorToMessageId);
            m_view.UpdateStatusBar();
        },
        Qt::QueuedConnection);
}

// --- EditHost ---

EditView DocumentViewsHost::editView() const
{
    // With no current display, every field keeps EditView's defaults.
    EditView view;
    if (TQzv32WaveDisplay* display = currentDisplay()) {
        view.selectionStart = display->SelectionStartPos();
        view.selectionEnd = display->SelectionEndPos();
        view.caret = display->CaretPositionBySamples();
        view.totalSamples = display->TotalSamples();
        view.zoom = display->ZoomLevel();
        // atMaxZoom lets a refresh return to the new file's own maximum zoom level rather than to
        // a fixed number.
        view.atMaxZoom = display->ZoomLevel() >= display->MaxZoomLevel();
        view.left = display->LeftSamplePos();
    }
    return view;
}

bool DocumentViewsHost::readyForEditing(TDocumentRecord& document)
{
    switch (m_copies.EnsureFileReadyForEditing(document, true)) {
    case EditReadiness::Ready:
        return true;
    case EditReadiness::Cancelled:
        // The document stays open, read-only from now on.
        m_window.showDocumentState(document);
        return false;
    case EditReadiness::NotReady:
        return false;
    }
    // Reached only for a value outside the three listed cases.
    return false;
}

void DocumentViewsHost::prepareViews(const TDocumentRecord& document, const EditRefresh& refresh)
{
    // of() may give null; prepare then only clears peaks made ahead for an earlier edit.
    m_peaks.prepare(of(&document), document, refresh);
}

int DocumentViewsHost::refreshViews(TDocumentRecord& document, const EditRefresh& refresh)
{
    DocumentViews* views = of(&document);
    if (!views) {
        // Without views, the peaks made ahead are still dropped, so a later edit cannot take them.
        m_peaks.dropPrepared();
        return 0;
    }
    // A failure here has already been shown; zoom, selection and caret are left as they are.
    if (const int code = m_peaks.showEdited(*views, document, refresh))
        return code;
    TQzv32WaveDisplay& display = *views->display;
    const ViewDocument shown{views->view.get(), document.waveFormat, document.info.lengthMs, document.displayName};
    m_view.setDocument(&shown);
    // A view that was at its maximum zoom level goes to the new file's maximum; otherwise the
    // saved zoom is asked for.
    const uint32_t zoom = refresh.atMaxZoom ? display.MaxZoomLevel() : refresh.zoom;
    if (const int code = m_view.SetZoom(*views->view, zoom, refresh.left)) {
        ShowMappedError(m_messages, code, WaveDisplayErrorToMessageId);
        return code;
    }
    const int64_t total = display.TotalSamples();
    if (refresh.keepSelection && refresh.keepSelection->start != refresh.keepSelection->end) {
        const EditRefresh::Selection& kept = *refresh.keepSelection;
        // The end keeps its distance from the file's end, and the start keeps its offset from the
        // beginning. With 2000..5000 in 10000 samples, now 12000, end = 5000 + 12000 - 10000 =
        // 7000, and start stays 2000. The clamps keep both values within 0..total and the start no
        // later than the end.
        const auto end = uint32_t(std::clamp<int64_t>(kept.end + total - kept.lengthBefore, 0, total));
        const auto start = uint32_t(std::clamp<int64_t>(kept.start, 0, end));
        m_view.MoveCaret(end);
        m_view.setSelection(start, end);
        // The rules get the new selection as the display's OnSelection would report it.
        m_view.WaveformBaseSelection(start, end);
    } else {
        // Without a selection the whole file was changed: the caret stays where it was.
        m_view.MoveCaret(uint32_t(std::min<int64_t>(refresh.caret, total)));
    }
    // These run after the zoom and caret are final, so the ruler, overview frame and status bar
    // read the new place.
    m_view.UpdateRuler();
    m_view.MoveOverviewFrame();
    m_view.UpdateStatusBar();
    return 0;
}

QString DocumentViewsHost::askTargetFile()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save Selection As");
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    request.filter = QStringLiteral("Wave Files (*.wav)|*.wav");
    request.defaultExtension = QStringLiteral("wav");
    request.overwritePrompt = true;
    const platform::FileDialogResult chosen = m_messages.interaction().saveFile(request);
    // An empty name means the dialog was cancelled or returned no file.
    return chosen.accepted && !chosen.files.isEmpty() ? chosen.files.front() : QString();
}

// --- SavedViews ---

void DocumentViewsHost::reopenViews(TDocumentRecord& document)
{
    EditRefresh refresh;
    refresh.peaks = EditRefresh::Peaks::Reopen;
    // Only the peaks mode is set, and the other fields keep EditRefresh's defaults. The returned
    // code is dropped because refreshViews has already shown any failure.
    refreshViews(document, refresh);
}

void DocumentViewsHost::documentSaved(TDocumentRecord& document, bool renamed)
{
    // A document without views has no display or cache to update.
    if (DocumentViews* views = of(&document))
        m_peaks.saved(*views, document, renamed);
}

void DocumentViewsHost::undoAndRedoEmptied(const TDocumentRecord& document)
{
    if (DocumentViews* views = of(&document))
        m_peaks.dropStale(*views, document);
}

void DocumentViewsHost::releaseDocument(TDocumentRecord& document)
{
    // Only an unchanged document with a ready workspace copy hands its working cache to the
    // document file. This must run before removeFiles, which deletes the working file's cache.
    if (document.saveState == SaveState::Unchanged && document.isWorkspaceReady())
        m_peaks.keepCache(document);
    removeFiles(document);
    discardViews(document);
}
