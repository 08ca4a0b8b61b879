#include "editor/window/DocumentPeaks.h"

#include "editor/documents/WorkspaceFiles.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "common/Util.h"
#include "controls/Overview.h"
#include "controls/PeakDisplay.h"
#include "controls/Waveform.h"
#include "platform/files/FileTime.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <system_error>
#include <utility>

using namespace controls;

namespace {

const QString kPeaksCaption = QStringLiteral("Building Peaks...");

// Closing a display's file takes its keyboard focus away (a display without a file takes no keys).
// One file of a document taking another's place in the display (after an edit, an undo, a save)
// leaves the keys where they were: with the display, once it shows the new file.
class DisplayKeepsKeys {
public:
    explicit DisplayKeepsKeys(TQzv32WaveDisplay& display)
        : m_display(display)
        , m_hadFocus(display.hasFocus())
    {
    }
    ~DisplayKeepsKeys()
    {
        if (m_hadFocus && !m_display.WaveFileName().isEmpty())
            m_display.setFocus();
    }
    DisplayKeepsKeys(const DisplayKeepsKeys&) = delete;
    DisplayKeepsKeys& operator=(const DisplayKeepsKeys&) = delete;

private:
    TQzv32WaveDisplay& m_display;
    bool m_hadFocus;
};

} // namespace

DocumentPeaks::DocumentPeaks(JobRunner& runner, const platform::Messages& messages,
                             std::function<QString()> tempFolder)
    : m_runner(runner)
    , m_messages(messages)
    , m_tempFolder(std::move(tempFolder))
{
    m_saves.setMaxThreadCount(1);
}

int DocumentPeaks::open(DocumentViews& views, const QString& file, bool usePeakCache, bool cancelShown)
{
    PeakDisplayRequest request;
    request.wavFile = file;
    request.caption = kPeaksCaption;
    request.usePeakCache = usePeakCache;
    request.tempFolder = m_tempFolder();
    request.cancelShown = cancelShown;
    TQzv32WaveDisplay& display = *views.display;
    const DisplayKeepsKeys keys(display);
    views.shownFits.clear();
    display.CloseWave();
    if (const int code = OpenPeakDisplay(display, request, m_runner, m_messages))
        return code;
    if (const int code = display.DrawView(display.MaxZoomLevel(), 0)) {
        ShowMappedError(m_messages, code, WaveDisplayErrorToMessageId);
        return code;
    }
    views.shownFits = {platform::FileStamp::ofPath(file)};
    openOverview(views, file);
    return 0;
}

void DocumentPeaks::openOverview(DocumentViews& views, const QString& file)
{
    // The overview draws the display's peaks; they are never changed in place, only replaced.
    TQzv32Overview& overview = *views.overview;
    overview.CloseWave();
    if (overview.OpenWaveFile(file) == 0 && overview.UsePeaks(views.display->sharedPeaks()) == 0)
        overview.DrawView(overview.MaxZoomLevel(), 0);
}

std::optional<int> DocumentPeaks::showKept(DocumentViews& views, const QString& workingFile)
{
    const platform::FileStamp working = platform::FileStamp::ofPath(workingFile);
    const auto found =
        std::find_if(views.kept.begin(), views.kept.end(), [&](const PeaksOfFiles& kept) { return kept.fits(working); });
    if (found == views.kept.end())
        return std::nullopt;
    std::shared_ptr<const PeakCache> peaks = found->peaks;
    views.kept.erase(found);
    TQzv32WaveDisplay& display = *views.display;
    const DisplayKeepsKeys keys(display);
    views.shownFits.clear();
    display.CloseWave();
    // A file that cannot be opened is left to the build, which tells why.
    if (display.OpenWaveFile(workingFile) != 0 || display.UsePeaks(std::move(peaks)) != 0)
        return std::nullopt;
    if (const int code = display.DrawView(display.MaxZoomLevel(), 0)) {
        ShowMappedError(m_messages, code, WaveDisplayErrorToMessageId);
        return code;
    }
    // The cache beside the working file held the state it replaced.
    saveInBackground(views, workingFile, false);
    views.shownFits = {working};
    openOverview(views, workingFile);
    return 0;
}

void DocumentPeaks::saveInBackground(const DocumentViews& views, const QString& file, bool stampTime)
{
    const TQzv32WaveDisplay& display = *views.display;
    std::optional<int64_t> time;
    if (stampTime) {
        time = platform::fileWriteTimeNs(file);
        if (!time)
            qCWarning(lcCommon) << "the time of" << file << "cannot be read for its peak cache";
    }
    m_saves.start([peaks = display.sharedPeaks(), channels = display.format().channels,
                   peakFile = GetPeakFileName(file, m_tempFolder()), file, time] {
        static const PeakCache none;
        if (const int code = writePeakFile(peakFile, peaks ? *peaks : none, channels)) {
            qCWarning(lcCommon) << "saving the peak file" << peakFile << "failed with code" << code;
            return;
        }
        if (time && !platform::setFileWriteTimeNs(peakFile, *time))
            qCWarning(lcCommon) << "the peak cache" << peakFile << "could not take the time of" << file;
    });
}

void DocumentPeaks::keepShown(DocumentViews& views)
{
    const TQzv32WaveDisplay& display = *views.display;
    if (!views.shownFits.empty() && display.peakState() == PeakState::Built && display.sharedPeaks())
        views.kept.push_back({views.shownFits, display.sharedPeaks()});
    views.shownFits.clear();
}

void DocumentPeaks::dropStale(DocumentViews& views, const TDocumentRecord& document)
{
    const platform::FileStamp undo = platform::FileStamp::ofPath(document.undoFile);
    const platform::FileStamp redo = platform::FileStamp::ofPath(document.redoFile);
    std::erase_if(views.kept, [&](const PeaksOfFiles& kept) { return !kept.fits(undo) && !kept.fits(redo); });
}

int DocumentPeaks::removeRange(DocumentViews& views, const QString& workingFile, const EditRefresh& refresh,
                               std::shared_ptr<const PeakCache> ahead)
{
    TQzv32WaveDisplay& display = *views.display;
    if (const int code = display.DeletePeakRange(uint32_t(refresh.removedStart), uint32_t(refresh.removedEnd),
                                                 std::move(ahead))) {
        ShowMappedError(m_messages, code, WaveDisplayErrorToMessageId);
        return code;
    }
    // A display still on the user's file goes over to the working file, which holds that audio
    // less the range.
    if (display.WaveFileName() != workingFile) {
        const DisplayKeepsKeys keys(display);
        std::shared_ptr<const PeakCache> peaks = display.sharedPeaks();
        display.CloseWave();
        if (display.OpenWaveFile(workingFile) != 0 || display.UsePeaks(std::move(peaks)) != 0)
            return open(views, workingFile, false);
    }
    // The saved peaks count as current for the working file: their time is the file's own.
    saveInBackground(views, workingFile, true);
    views.shownFits = {platform::FileStamp::ofPath(workingFile)};
    openOverview(views, workingFile);
    return 0;
}

void DocumentPeaks::prepare(const DocumentViews* views, const TDocumentRecord& document, const EditRefresh& refresh)
{
    m_ahead.reset();
    if (!views || refresh.peaks != EditRefresh::Peaks::RemoveRange)
        return;
    const TQzv32WaveDisplay& display = *views->display;
    std::shared_ptr<const PeakCache> peaks = display.sharedPeaks();
    if (display.peakState() != PeakState::Built || !peaks)
        return;
    // The worker reads only the cache, which is never changed in place, and plain values.
    auto shorten = [peaks, channels = int(display.format().channels), total = display.TotalSamples(),
                    a = uint32_t(refresh.removedStart), b = uint32_t(refresh.removedEnd)] {
        return WaveDisplayFile::ShortenedPeaks(*peaks, channels, total, a, b);
    };
    try {
        m_ahead = PeaksAhead{&document, peaks, display.TotalSamples(), refresh,
                             std::async(std::launch::async, std::move(shorten))};
    } catch (const std::system_error&) {
        // No worker: the refresh shortens the peaks itself.
    }
}

std::shared_ptr<const PeakCache> DocumentPeaks::takeAhead(const TDocumentRecord& document, const EditRefresh& refresh,
                                                          const TQzv32WaveDisplay& display)
{
    std::optional<PeaksAhead> ahead = std::exchange(m_ahead, std::nullopt);
    if (!ahead || ahead->document != &document || ahead->from != display.sharedPeaks() ||
        ahead->totalSamples != display.TotalSamples() || ahead->refresh.removedStart != refresh.removedStart ||
        ahead->refresh.removedEnd != refresh.removedEnd)
        return nullptr;
    try {
        return ahead->shortened.get();
    } catch (const std::bad_alloc&) {
        // The refresh tries again itself and reports what it meets.
        return nullptr;
    }
}

int DocumentPeaks::showEdited(DocumentViews& views, const TDocumentRecord& document, const EditRefresh& refresh)
{
    TQzv32WaveDisplay& display = *views.display;
    std::shared_ptr<const PeakCache> ahead = takeAhead(document, refresh, display);
    const bool ofUndoFile = std::any_of(views.shownFits.begin(), views.shownFits.end(),
                                        [undo = platform::FileStamp::ofPath(document.undoFile)](
                                            const platform::FileStamp& shown) { return sameAudio(shown, undo); });
    const bool inPlace = refresh.peaks == EditRefresh::Peaks::RemoveRange && display.peakState() == PeakState::Built &&
                         (display.WaveFileName() == document.workingFile || ofUndoFile);
    keepShown(views);
    int code = 0;
    if (inPlace)
        code = removeRange(views, document.workingFile, refresh, std::move(ahead));
    else if (const std::optional<int> kept = showKept(views, document.workingFile))
        code = *kept;
    else
        code = open(views, document.workingFile, false, refresh.peaks != EditRefresh::Peaks::Restore);
    dropStale(views, document);
    return code;
}

void DocumentPeaks::copyEnded(DocumentViews& views, const TDocumentRecord& document)
{
    if (views.display->WaveFileName() == document.documentFile && views.shownFits.size() == 1 &&
        sameAudio(views.shownFits.front(), platform::FileStamp::ofPath(document.documentFile)))
        views.shownFits.push_back(platform::FileStamp::ofPath(document.workingFile));
}

int DocumentPeaks::saved(DocumentViews& views, const TDocumentRecord& document, bool renamed)
{
    TQzv32WaveDisplay& display = *views.display;
    if (renamed && display.WaveFileName() != document.workingFile) {
        if (const int code = open(views, document.workingFile, true))
            return code;
    }
    // Peaks still being built, or none, would be taken for the file's own by its next open.
    if (document.sourceKind == SourceKind::Wave && display.peakState() == PeakState::Built && display.sharedPeaks())
        saveInBackground(views, document.documentFile, true);
    return 0;
}

void DocumentPeaks::keepCache(const TDocumentRecord& document)
{
    const QString tempFolder = m_tempFolder();
    // A cache still being written would land after the rename.
    m_saves.waitForDone();
    const QString working = GetPeakFileName(document.workingFile, tempFolder);
    if (QFileInfo(working).size() <= 0)
        return;
    const QString kept = GetPeakFileName(document.documentFile, tempFolder);
    const std::optional<int64_t> time = platform::fileWriteTimeNs(document.documentFile);
    if (kept.isEmpty() || !time || (QFile::exists(kept) && !QFile::remove(kept)) || !QFile::rename(working, kept) ||
        !platform::setFileWriteTimeNs(kept, *time))
        qCInfo(lcCommon) << "the peaks of" << document.documentFile << "are not kept; its next open builds them";
}

void DocumentPeaks::removeWithCaches(const QStringList& files)
{
    const QString tempFolder = m_tempFolder();
    // A cache still being written would come back after its removal.
    m_saves.waitForDone();
    for (const QString& file : files) {
        if (file.isEmpty())
            continue;
        // An hour's working file takes the file system a good part of a second to free: that is
        // done on a worker, the name is free at once.
        discardFile(file);
        // The peak cache goes with its file. GetPeakFileName names it where the display put it
        // (beside the file, or in the temporary folder when that could not be written), making an
        // empty one when there was none, which goes as well.
        QFile::remove(GetPeakFileName(file, tempFolder));
    }
}
