/*
 * Keeps the state of one open WAV file for the waveform display and moves it through Closed,
 * Opened, Building, Built and CancelRequested as files are opened, peaks are built, loaded, taken
 * over or shortened, and the file is closed. Peak builds and peak-file loads are split into a
 * begin step and a finish step on the GUI thread, around a run step that may go to a worker. Each
 * finish step checks the result against the file still open before installing the cache. The cache
 * is held as a shared read-only pointer, and most operations leave their code in m_lastError
 * through record().
 */
#include "controls/WaveDisplayFile.h"

#include "common/Util.h"
#include "controls/Log.h"
#include "controls/WaveDisplayHeader.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace controls {

namespace {
// The zoom a freshly opened file starts at, in frames per pixel column.
constexpr uint32_t kOpenedZoomLevel = 32;
}

const PeakCache& WaveDisplayFile::peakCache() const
{
    // A shared empty cache lets callers always get a reference, even before any peaks exist or
    // after a failed load has reset m_cache.
    static const PeakCache none;
    return m_cache ? *m_cache : none;
}

void WaveDisplayFile::setViewWidth(int width)
{
    // Keeping the width at least 1 lets MaxZoomLevel divide by it without a check.
    m_viewWidth = std::max(1, width);
}

int WaveDisplayFile::record(const char* operation, const QString& subject, int code)
{
    // Every result, success included, replaces the last code; a cancel is logged as information,
    // not as a failure.
    m_lastError = code;
    if (code == WaveDisplayCode::Cancelled)
        qCInfo(lcControls) << operation << "cancelled:" << subject;
    else if (code != WaveDisplayCode::Ok)
        qCWarning(lcControls) << operation << subject << "failed with code" << code;
    return code;
}

void WaveDisplayFile::resetPositions()
{
    m_view = WaveViewState{};
}

int WaveDisplayFile::OpenWaveFile(const QString& fileName)
{
    if (fileName.isEmpty())
        return WaveDisplayCode::Ok;
    // The header goes into a local first, so a failing file leaves the format, length, name and
    // cache of the file open before untouched; only the last code changes.
    WaveDisplayHeader header;
    const int result = readWaveDisplayHeader(fileName, header);
    if (result != WaveDisplayCode::Ok)
        return record("opening", fileName, result);
    m_format = header.format;
    m_totalSamples = header.totalSamples;
    resetPositions();
    // Set after resetPositions(), which puts the zoom back to 1.
    m_view.ZoomLevel = kOpenedZoomLevel;
    m_fileName = fileName;
    m_cache.reset();
    m_peakState.store(int32_t(PeakState::Opened));
    m_lastError = WaveDisplayCode::Ok;
    return WaveDisplayCode::Ok;
}

int WaveDisplayFile::BuildPeaks(std::atomic<int32_t>& progress)
{
    const std::unique_ptr<PeakBuildJob> job = beginPeakBuild(progress);
    job->run();
    return finishPeakBuild(*job);
}

std::unique_ptr<PeakBuildJob> WaveDisplayFile::beginPeakBuild(std::atomic<int32_t>& progress)
{
    // Without a file the state stays as it is, but the job is still made, so finishPeakBuild
    // reports NoFileToBuild.
    if (!m_fileName.isEmpty())
        m_peakState.store(int32_t(PeakState::Building));
    return std::make_unique<PeakBuildJob>(m_fileName, m_peakState, progress);
}

int WaveDisplayFile::finishPeakBuild(PeakBuildJob& job)
{
    const int result = job.result;
    if (result == WaveDisplayCode::NoFileToBuild)
        return record("building the peaks of", job.fileName(), result);
    // The header is taken only when the worker read one, so a job that failed earlier keeps the
    // format and length from OpenWaveFile.
    if (job.headerRead) {
        m_format = job.header.format;
        m_totalSamples = job.header.totalSamples;
    }
    // Installed before the result is looked at, so a failed or cancelled build leaves the job's
    // cache in place of the old one.
    m_cache = std::make_shared<const PeakCache>(std::move(job.cache));
    if (result == WaveDisplayCode::Ok) {
        // A file with no frames has nothing to scroll over, so the positions go back to their
        // defaults.
        if (m_totalSamples == 0)
            resetPositions();
        m_peakState.store(int32_t(PeakState::Built));
    } else if (result != WaveDisplayCode::Cancelled) {
        // Left at Building the view would stay blank for good; a later load must be drawable.
        m_peakState.store(int32_t(PeakState::Opened));
    }
    return record("building the peaks of", job.fileName(), result);
}

void WaveDisplayFile::CancelPeakBuilding()
{
    // Only the shared state word is written; finishPeakBuild later leaves the state at
    // CancelRequested.
    m_peakState.store(int32_t(PeakState::CancelRequested));
}

void WaveDisplayFile::CloseWave()
{
    resetPositions();
    m_totalSamples = 0;
    m_fileName.clear();
    m_format = WaveFormatEx{};
    m_peakState.store(int32_t(PeakState::Closed));
    m_lastError = WaveDisplayCode::Ok;
}

int WaveDisplayFile::SavePeakFile(const QString& peakFileName)
{
    // Failures are logged here but, unlike the other operations, not stored as the last code.
    int result = WaveDisplayCode::Ok;
    if (m_fileName.isEmpty())
        result = WaveDisplayCode::NoWaveOpen;
    else if (peakFileName.isEmpty())
        result = WaveDisplayCode::EmptyPeakFileName;
    else
        result = writePeakFile(peakFileName, peakCache(), m_format.channels);
    if (result != WaveDisplayCode::Ok)
        qCWarning(lcControls) << "saving the peak file" << peakFileName << "failed with code" << result;
    return result;
}

int WaveDisplayFile::LoadPeakFile(const QString& peakFileName)
{
    return loadPeakFile(peakFileName, true);
}

int WaveDisplayFile::LoadPeakFileNoTimeCheck(const QString& peakFileName)
{
    return loadPeakFile(peakFileName, false);
}

int WaveDisplayFile::loadPeakFile(const QString& peakFileName, bool checkTime)
{
    PeakFileLoad load = preparePeakFileLoad(peakFileName, checkTime);
    load.run();
    return finishPeakFileLoad(load);
}

WaveDisplayFile::PeakFileLoad WaveDisplayFile::beginPeakFileLoad(const QString& peakFileName)
{
    return preparePeakFileLoad(peakFileName, true);
}

WaveDisplayFile::PeakFileLoad WaveDisplayFile::preparePeakFileLoad(const QString& peakFileName, bool checkTime)
{
    PeakFileLoad load;
    load.waveFile = m_fileName;
    load.peakFile = peakFileName;
    // Returns a copy of load with the code set; run() then skips the read and finishPeakFileLoad
    // empties the cache.
    const auto fail = [&](int code) {
        load.result = code;
        return load;
    };
    if (m_fileName.isEmpty())
        return fail(WaveDisplayCode::NoWaveOpen);
    if (peakFileName.isEmpty())
        return fail(WaveDisplayCode::EmptyPeakFileName);
    if (checkTime) {
        int64_t waveTime = 0;
        int64_t peakTime = 0;
        const int waveResult = GetFileWriteTime(m_fileName, waveTime);
        if (waveResult != WaveDisplayCode::Ok)
            return fail(waveResult);
        // A peak file that cannot be opened skips the comparison and fails below with 119.
        const int peakResult = GetFileWriteTime(peakFileName, peakTime);
        if (peakResult == WaveDisplayCode::FileTimeUnreadable)
            return fail(peakResult);
        // Equal times count as fresh; only a WAV written after the peak file makes it stale.
        if (peakResult == WaveDisplayCode::Ok && waveTime > peakTime)
            return fail(WaveDisplayCode::PeakFileStale);
    }
    load.expected = peakEntriesFor(m_totalSamples);
    if (load.expected == 0)
        return fail(WaveDisplayCode::NothingToDraw);
    // Recorded with the file name so finishPeakFileLoad can tell whether the same file is still
    // open.
    load.channels = m_format.channels;
    return load;
}

void WaveDisplayFile::PeakFileLoad::run()
{
    if (result == WaveDisplayCode::Ok)
        result = readPeakFile(peakFile, expected, channels, cache);
}

int WaveDisplayFile::finishPeakFileLoad(PeakFileLoad& load)
{
    // The file was closed or another opened while the cache was read: it is not this file's.
    if (load.result == WaveDisplayCode::Ok
        && (m_fileName != load.waveFile || peakEntriesFor(m_totalSamples) != load.expected
            || m_format.channels != load.channels))
        load.result = m_fileName.isEmpty() ? int(WaveDisplayCode::NoWaveOpen) : int(WaveDisplayCode::PeakFileStale);
    // Any failure, including one found before the read, empties the cache, so no earlier peaks
    // stay installed.
    if (load.result != WaveDisplayCode::Ok) {
        m_cache.reset();
        return record("loading the peak file", load.peakFile, load.result);
    }
    m_cache = std::make_shared<const PeakCache>(std::move(load.cache));
    // A loaded cache is complete, whatever a failed build before left in the state.
    m_peakState.store(int32_t(PeakState::Built));
    return record("loading the peak file", load.peakFile, WaveDisplayCode::Ok);
}

int WaveDisplayFile::UsePeaks(std::shared_ptr<const PeakCache> peaks)
{
    const auto fail = [&](int code) {
        m_cache.reset();
        return record("taking over the peaks of", m_fileName, code);
    };
    if (m_fileName.isEmpty())
        return fail(WaveDisplayCode::NoWaveOpen);
    const uint32_t expected = peakEntriesFor(m_totalSamples);
    if (expected == 0)
        return fail(WaveDisplayCode::NothingToDraw);
    // A cache with more channels than the file passes; no cache, fewer channels or another entry
    // count is refused.
    if (!peaks || peaks->entriesPerChannel() != expected || peaks->channels.size() < m_format.channels)
        return fail(WaveDisplayCode::PeakFileStale);
    m_cache = std::move(peaks);
    m_peakState.store(int32_t(PeakState::Built));
    return record("taking over the peaks of", m_fileName, WaveDisplayCode::Ok);
}

void WaveDisplayFile::SetTotalSamples(uint32_t count)
{
    m_totalSamples = count;
}

int WaveDisplayFile::DeletePeakRange(uint32_t a, uint32_t b, std::shared_ptr<const PeakCache> shortened)
{
    if (a > b)
        std::swap(a, b);
    m_lastError = WaveDisplayCode::Ok;
    const uint32_t totalBefore = m_totalSamples;
    // A range that reaches past the end removes only the frames there are.
    m_totalSamples -= std::min(b, totalBefore) - std::min(a, totalBefore);
    // Deleting everything drops the cache and the positions, as for an empty file.
    if (m_totalSamples == 0) {
        m_cache.reset();
        resetPositions();
        return WaveDisplayCode::Ok;
    }
    // Nothing to shorten in an empty cache: zero entries would be drawn and saved as real peaks.
    if (peakCache().isEmpty())
        return WaveDisplayCode::Ok;
    // A cache made ahead on a worker is taken only when its size fits what is left now; otherwise
    // the present cache is shortened here.
    const bool fits = shortened && shortened->entriesPerChannel() == peakEntriesFor(m_totalSamples) &&
                      shortened->channels.size() == m_format.channels;
    if (!fits) {
        try {
            shortened = ShortenedPeaks(*m_cache, m_format.channels, totalBefore, a, b);
        } catch (const std::bad_alloc&) {
            return record("deleting a peak range of", m_fileName, WaveDisplayCode::OutOfMemory);
        }
    }
    m_cache = std::move(shortened);
    return WaveDisplayCode::Ok;
}

std::shared_ptr<const PeakCache> WaveDisplayFile::ShortenedPeaks(const PeakCache& peaks, int channels,
                                                                 uint32_t totalSamples, uint32_t a, uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    // Ends past the length are pulled back to it, so left cannot wrap below zero.
    a = std::min(a, totalSamples);
    b = std::min(b, totalSamples);
    const uint32_t left = totalSamples - (b - a);
    if (left == 0 || peaks.isEmpty())
        return nullptr;
    // Blocks wholly inside a to b; the samples left in a partly covered block keep its old values
    // until the next full build.
    const int64_t firstRemoved = peakEntriesFor(a);
    // Example: b at three and a half blocks gives b / kFramesPerPeak = 3, so block 2 is the last
    // removed and block 3, partly covered, stays.
    const int64_t lastRemoved = int64_t(b / kFramesPerPeak) - 1;
    // Every entry is set below.
    auto shortened = std::make_shared<PeakCache>(PeakCache::unset(channels, peakEntriesFor(left)));
    for (size_t c = 0; c < shortened->channels.size(); ++c) {
        PeakChannel& kept = shortened->channels[c];
        auto filled = kept.begin();
        if (c < peaks.channels.size()) {
            // The blocks before the range, then those after it, as far as the new length takes.
            const PeakChannel& old = peaks.channels[c];
            const int64_t size = int64_t(old.size());
            const int64_t before = std::clamp<int64_t>(firstRemoved, 0, size);
            // Taking at least before means a range inside one block copies no block twice: with
            // firstRemoved 5 and lastRemoved 3, after is 5 and all old blocks are kept in order.
            const int64_t after = std::clamp<int64_t>(std::max(lastRemoved + 1, before), 0, size);
            const auto copy = [&](int64_t from, int64_t to) {
                // Stops at the new length, which may be shorter than the old blocks left over.
                const int64_t count = std::min<int64_t>(to - from, kept.end() - filled);
                filled = std::copy_n(old.begin() + from, count, filled);
            };
            copy(0, before);
            copy(after, size);
        }
        // Channels the old cache lacked, and entries it could not fill, become zero entries.
        std::fill(filled, kept.end(), PeakEntry{});
    }
    return shortened;
}

int WaveDisplayFile::GetFileWriteTime(const QString& fileName, int64_t& time)
{
    // Not logged here: the callers decide whether a missing file is a failure.
    switch (readFileWriteTime(fileName, time)) {
    case FileWriteTimeRead::Ok:
        // Each branch stores and returns the code.
        return m_lastError = WaveDisplayCode::Ok;
    case FileWriteTimeRead::CannotOpen:
        return m_lastError = WaveDisplayCode::CannotOpenWave;
    case FileWriteTimeRead::CannotQuery:
        break;
    }
    // Also reached for any value the switch does not name.
    return m_lastError = WaveDisplayCode::FileTimeUnreadable;
}

uint32_t WaveDisplayFile::MaxZoomLevel()
{
    // Example: 44100 frames in a 500-pixel view gives 44100 / 500 + 1 = 89 frames per column at
    // the widest.
    uint32_t total = m_totalSamples;
    if (total == 0) {
        if (m_fileName.isEmpty())
            return 1;
        WaveDisplayHeader header;
        m_lastError = readWaveDisplayHeader(m_fileName, header);
        if (m_lastError != WaveDisplayCode::Ok)
            return 1;
        // The length read here is used only for this result; m_totalSamples stays 0.
        total = header.totalSamples;
    }
    const uint64_t level = uint64_t(total) / uint64_t(m_viewWidth) + 1;
    // The clamp matters only for the largest frame count with a width of 1, where adding 1 would
    // leave the 32-bit range.
    return uint32_t(std::min<uint64_t>(level, std::numeric_limits<uint32_t>::max()));
}

int WaveDisplayFile::recordViewResult(const char* operation, int code)
{
    return record(operation, m_fileName, code);
}

int WaveDisplayFile::GetLastError(QString* message, int* osError, QString* osMessage) const
{
    // The message and OS error outputs are always empty and 0; only the code carries information.
    if (message)
        message->clear();
    if (osError)
        *osError = 0;
    if (osMessage)
        osMessage->clear();
    return m_lastError;
}

} // namespace controls
