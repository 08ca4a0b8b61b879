#pragma once
// The peaks of the documents' displays: opening a file into a display and its overview (from the
// peak cache when it is current, else built under the progress window), the peaks an edit leaves
// (the removed range cut out in place, or peaks kept for an undo or redo state shown again, or a
// build), the caches written beside the files on a thread of their own, and a document's caches
// kept or removed with its files.

#include "editor/window/DocumentViews.h"

#include "editor/edits/EditCommands.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class JobRunner;

namespace platform {
class Messages;
}

class DocumentPeaks {
public:
    // tempFolder gives the preferences' temporary folder, where caches go that cannot lie beside
    // their files.
    DocumentPeaks(JobRunner& runner, const platform::Messages& messages, std::function<QString()> tempFolder);

    // Opens file in the document's display and overview; the peak cache is tried first unless the
    // file has just been changed under the same name. Without cancelShown the build cannot be
    // cancelled. 0, or the code of a failure already shown.
    int BuildDisplayPeaks(DocumentViews& views, const QString& file, bool usePeakCache, bool cancelShown = true);

    // Called before an edit that ends in showEdited with this refresh: the display's present peaks
    // less the range the edit removes are made on a worker while the edit runs, so that the GUI
    // thread does not spend the time to lay out a new cache of that size.
    void prepare(const DocumentViews* views, const TDocumentRecord& document, const EditRefresh& refresh);
    // Peaks made ahead for an edit that failed are of no use.
    void dropPrepared() { m_ahead.reset(); }

    // The display shows the document's new working file: the peaks lose the removed range in place
    // when they are of the state before the edit (the undo file now); otherwise the working file's
    // audio is shown with peaks kept for it, or built from it. 0, or the code of a failure already
    // shown.
    int showEdited(DocumentViews& views, const TDocumentRecord& document, const EditRefresh& refresh);

    // Drops the kept peaks of files that are no longer the document's undo or redo state.
    void dropStale(DocumentViews& views, const TDocumentRecord& document);

    // The document's workspace copy ended well: peaks shown from its document file fit the working
    // copy of it as well.
    void copyEnded(DocumentViews& views, const TDocumentRecord& document);

    // The document was saved. Under a new name, a display still on the old document file goes over
    // to the working file (its cache, or peaks built from it), so that nothing holds the old file.
    // A WAV document file then gets the display's peaks as its cache, stamped with its time, so the
    // next open of the file reuses them. 0, or the code of a failure already shown.
    int saved(DocumentViews& views, const TDocumentRecord& document, bool renamed);

    // The cache of the working file of a document closed unchanged becomes its document file's
    // cache, stamped with the file's time, so that the next open of the file reuses it.
    void keepCache(const TDocumentRecord& document);

    // Removes the files with their peak caches, once the caches being written have landed; a large
    // file is freed on a worker (waitForDiscardedFiles() waits for it).
    void removeWithCaches(const QStringList& files);

private:
    // The overview shows the whole file from the display's peaks.
    void SetUpOverview(DocumentViews& views, const QString& file);
    // Shows the working file from peaks kept for its audio: none when there are none (the caller
    // builds them), else 0 or the display's code, shown.
    std::optional<int> showKept(DocumentViews& views, const QString& workingFile);
    // Keeps the display's peaks for the files they fit.
    void keepShown(DocumentViews& views);
    // Writes the display's peaks as the cache of file on a thread of their own, one cache after
    // the other in the order given; with stampTime the cache takes the file's time, so that it
    // counts as current for it. A failure is logged: without the cache the next open builds.
    void saveInBackground(const DocumentViews& views, const QString& file, bool stampTime);
    // The range the edit removed leaves the display's peaks, which are saved as the cache of the
    // working file it now shows: 0, or the display's code, shown. `ahead`: the display's present
    // peaks less the range, made ahead, or none.
    int removeRange(DocumentViews& views, const QString& workingFile, const EditRefresh& refresh,
                    std::shared_ptr<const controls::PeakCache> ahead);

    struct PeaksAhead {
        const TDocumentRecord* document = nullptr;
        std::shared_ptr<const controls::PeakCache> from;
        uint32_t totalSamples = 0; // the display's before the edit
        EditRefresh refresh;
        std::future<std::shared_ptr<const controls::PeakCache>> shortened;
    };
    // The peaks made ahead for this document, edit and the display's present peaks; none else.
    std::shared_ptr<const controls::PeakCache> takeAhead(const TDocumentRecord& document, const EditRefresh& refresh,
                                                         const controls::TQzv32WaveDisplay& display);

    JobRunner& m_runner;
    const platform::Messages& m_messages;
    std::function<QString()> m_tempFolder;
    // One thread: the caches are written in the order made, so the last one written for a file is
    // the last one made. Its destruction waits for the writes.
    QThreadPool m_saves;
    std::optional<PeaksAhead> m_ahead;
};
