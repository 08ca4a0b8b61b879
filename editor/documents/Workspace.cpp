/*
 * Opens files into documents and makes new ones in a fixed order: close the last document through
 * the host, check temporary space, reserve working, undo and redo names in a ReservedFiles, fill
 * the working file (copy, decode or empty WAV), append the record to the DocumentList, make its
 * views, make it current and read its WAV information. Each failure undoes the earlier steps in
 * reverse: cancelling a running copy, discarding views, dropping the record and restoring the
 * previous current document. On every return before release, the ReservedFiles destructor removes
 * the reserved files. Results carry a code, how it is to be reported and, on success, the
 * document's index.
 */
#include "editor/documents/Workspace.h"

#include "editor/documents/DocumentTags.h"
#include "editor/Util.h"

#include "platform/wave/WaveRead.h"
#include "platform/wave/WaveUtil.h"

#include <QFile>
#include <QFileInfo>

WorkspaceHost::~WorkspaceHost() = default;

int WorkspaceHost::copyIntoWorkingFile(const QString& source, const QString& workingFile)
{
    // QFile::copy does not overwrite an existing target, so any file already at workingFile is
    // removed first; a failed copy maps to kCannotCreateWorkingCopy.
    QFile::remove(workingFile);
    return QFile::copy(source, workingFile) ? 0 : kCannotCreateWorkingCopy;
}
SourceDecoder::~SourceDecoder() = default;

int ReadWaveHeader(const QString& file, FileInformation& info)
{
    TWaveReader reader;
    // The header is read and the file closed at once; only the format and the data chunk's size
    // are kept.
    const int code = OpenWaveForRead(file, reader, platform::RiffFile::Mode::Read, false);
    if (code != WaveReadCode::Ok)
        return code;
    const WaveFormatEx& format = reader.format;
    const uint32_t dataSize = reader.dataSize;
    CloseWaveForRead(reader.handle);
    // A rate of 0 would divide by zero in the length below, so it is reported as unreadable.
    if (format.samplesPerSec == 0)
        return WaveReadCode::CannotRead;
    const uint64_t frames = dataSize / format.blockAlign;
    info.bitsPerSample = format.bitsPerSample;
    info.channels = format.channels;
    info.samplesPerSec = format.samplesPerSec;
    // Frames times 1000 is worked out in 64 bits. Example: dataSize 176400 with blockAlign 4 gives
    // 44100 frames, which at 44100 samples per second is 1000 ms; an empty data chunk gives 0 ms.
    info.lengthMs = uint32_t(frames * 1000 / format.samplesPerSec);
    return 0;
}

namespace {

// A failure the window must still tell: the message of code, with argument filling its %s.
WorkspaceResult message(int code, QString argument = {})
{
    return {code, WorkspaceResult::Report::Message, std::move(argument)};
}

// A result that needs no message: success, a cancel, or a failure the host or the decoder already
// showed.
WorkspaceResult silent(int code)
{
    return {code, WorkspaceResult::Report::None, {}};
}

} // namespace

Workspace::Workspace(WorkspaceHost& host, SourceDecoder& decoder, std::function<QString()> tempFolder,
                     FileInfoReader readInfo, FreeBytesProbe freeBytes)
    : m_host(host)
    , m_decoder(decoder)
    , m_tempFolder(std::move(tempFolder))
    , m_readInfo(std::move(readInfo))
    , m_freeBytes(std::move(freeBytes))
{
}

// With no documents there is nothing to close; otherwise the host closes the last one, which may
// ask the user and returns kCancelled when they keep it.
int Workspace::closeLast()
{
    if (m_documents.isEmpty())
        return 0;
    return m_host.CloseDocumentAt(m_documents.lastIndex());
}

// Indexes shift when the record is taken out, so the previously current document is found again by
// pointer rather than by its old index; when nothing matches, kNoDocument is restored. The taken
// record is destroyed on return, after the current one is restored.
void Workspace::dropDocument(TDocumentRecord& document, int previousCurrent)
{
    const int index = m_documents.indexOfId(document.id);
    const TDocumentRecord* const previous = m_documents.at(previousCurrent);
    const std::unique_ptr<TDocumentRecord> dropped = m_documents.takeAt(index);
    int restored = DocumentList::kNoDocument;
    for (int i = 0; i < m_documents.count(); ++i)
        if (m_documents.at(i) == previous)
            restored = i;
    m_documents.restoreCurrent(restored);
}

WorkspaceResult Workspace::NewDocument(const WaveFormatEx& format)
{
    // A refusal or failure of the close stops here, before any file is reserved.
    if (const int code = closeLast())
        return silent(code);

    auto made = std::make_unique<TDocumentRecord>();
    ReservedFiles names(m_tempFolder());
    if (const int code = reserveWorkspaceNames(names, *made))
        return message(code);
    // The working file itself becomes the empty WAV in the given format; the undo and redo names
    // stay as reserved.
    const int created =
        CreateEmptyWaveFile(made->workingFile, format.samplesPerSec, format.bitsPerSample, format.channels);
    if (created != 0)
        return message(created);

    made->documentFile = m_documents.nextUntitledName();
    made->saveState = SaveState::Untitled;
    made->workspaceState = WorkspaceState::Ready;
    made->sourceKind = SourceKind::Wave;
    made->info = {format.bitsPerSample, format.channels, 0, format.samplesPerSec};
    made->rebuildWaveFormat();
    nameDocument(*made, TrackRole::Normal, m_tracks);

    // The current index is taken before the append, so that a failed createViews can put it back
    // through dropDocument.
    const int previousCurrent = m_documents.currentIndex();
    TDocumentRecord& document = m_documents.append(std::move(made));
    if (const int code = m_host.createViews(document, document.workingFile)) {
        dropDocument(document, previousCurrent);
        return silent(code);
    }
    const int index = m_documents.lastIndex();
    // A document is made current only once its views exist.
    m_documents.setCurrent(index);
    m_documents.countUntitled();
    // Release comes after the last step that can fail; on each earlier return, names' destructor
    // deletes the working, undo and redo files together with any peak cache of them.
    names.release();
    return {0, WorkspaceResult::Report::None, {}, index};
}

WorkspaceResult Workspace::OpenFileIntoWorkspace(const QString& path, TrackRole role)
{
    // An empty path is a silent no-op: code 0 and no index.
    if (path.isEmpty())
        return silent(0);
    if (!QFileInfo::exists(path))
        return message(kFileMissing, path);

    // A file already open is only selected, and nothing is closed. The result holds its index, or
    // kNoDocument with the selection's code as a message when selecting fails.
    if (const int open = m_documents.indexOfFile(path); open != DocumentList::kNoDocument) {
        const int code = SelectDocument(open);
        WorkspaceResult result = code ? message(code) : silent(0);
        result.index = code ? DocumentList::kNoDocument : open;
        return result;
    }

    // The close comes after the already-open check, so reopening an open file never closes another
    // document.
    if (const int code = closeLast()) {
        // The recorder waits for the track it handed over: give back exactly that one.
        if (code == kCancelled && role != TrackRole::Normal) {
            (role == TrackRole::Music ? m_tracks.musicTrackFile : m_tracks.voiceTrackFile).clear();
            m_host.trackRefused(role);
        }
        return silent(code);
    }

    const SourceKind kind = sourceKindOf(path);
    const QString tempFolder = m_tempFolder();
    // A WAV has no bit rate to read; for MP3 and WMA the decoder's rate sizes the space check and
    // is stored with the document.
    int64_t sourceRate = 0;
    if (kind != SourceKind::Wave)
        sourceRate = m_decoder.bitsPerSecond(path, kind);
    const int64_t needed = workspaceBytesNeeded(kind, QFileInfo(path).size(), sourceRate);
    // Space is checked on the temporary folder before any name is reserved, and an unknown free
    // size passes. Example: a WAV needs its own size, while a compressed file needs its size
    // scaled by the CD rate over its own rate.
    if (const int code = checkTempSpace(needed, m_freeBytes(tempFolder)))
        return {code, WorkspaceResult::Report::NoTempSpace, {}};

    auto made = std::make_unique<TDocumentRecord>();
    ReservedFiles names(tempFolder);
    if (const int code = reserveWorkspaceNames(names, *made))
        return message(code);
    // Compressed sources are decoded before the record joins the list, so a failed decode has only
    // the reserved names to undo. A missing MP3 component is reported with the path; other decoder
    // failures were already told.
    if (kind != SourceKind::Wave) {
        if (const int code = m_decoder.convert(path, kind, made->workingFile))
            return code == kMp3NotConvertible ? message(code, path) : silent(code);
    }

    made->documentFile = path;
    made->saveState = SaveState::Unchanged;
    made->sourceKind = kind;
    // MP3 rates are kept in kbit/s, e.g. 128000 gives 128; WMA rates stay in bits per second.
    made->sourceBitRate = int32_t(kind == SourceKind::Mp3 ? sourceRate / 1000 : sourceRate);
    nameDocument(*made, role, m_tracks);
    loadDocumentTags(*made);

    // A WAV is shown (and played) from its document file while the copy runs; a decoded source
    // exists only as its working file. The copy starts first, so it runs beside the peak build.
    const QString shownFile = kind == SourceKind::Wave ? made->documentFile : made->workingFile;
    const int previousCurrent = m_documents.currentIndex();
    TDocumentRecord& document = m_documents.append(std::move(made));
    const int index = m_documents.lastIndex();
    // The WAV copy starts after the append and before createViews, so the copy and the peak build
    // overlap; a failed start drops the record again.
    if (kind == SourceKind::Wave) {
        document.workspaceState = WorkspaceState::Copying;
        if (const int code = m_host.StartWorkspaceCopy(document)) {
            dropDocument(document, previousCurrent);
            return message(code);
        }
    } else {
        document.workspaceState = WorkspaceState::Ready;
    }

    // On a view failure, a running copy is cancelled before the record is dropped and the reserved
    // working file deleted, because the copy's worker writes into that file.
    if (const int code = m_host.createViews(document, shownFile)) {
        if (document.copyJobId != 0)
            m_host.CancelWorkspaceCopy(document);
        dropDocument(document, previousCurrent);
        return silent(code);
    }
    m_documents.setCurrent(index);

    // Information is read from the shown file; for a WAV that is the document file, since the
    // working file may still be copying.
    if (const int code = m_readInfo(shownFile, document.info)) {
        if (document.copyJobId != 0)
            m_host.CancelWorkspaceCopy(document);
        m_host.discardViews(document);
        dropDocument(document, previousCurrent);
        return {code, WorkspaceResult::Report::FileInformation, path};
    }
    document.rebuildWaveFormat();
    names.release();

    // Files with a .tmp suffix, compared without case, are not added to the recent files.
    if (QFileInfo(path).suffix().compare(QLatin1String("tmp"), Qt::CaseInsensitive) != 0)
        m_host.addRecentFile(path);
    // Last: the copy's end, handled now if it came meanwhile, may tell the user of a failure.
    if (document.copyJobId != 0)
        m_host.releaseWorkspaceCopy(document);
    return {0, WorkspaceResult::Report::None, {}, index};
}

WorkspaceResult Workspace::OpenWaveAsUnsaved(const QString& path, const QString& displayName)
{
    // Only an existing regular file is accepted; a directory or a missing path reports
    // kFileMissing before anything is closed.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return message(kFileMissing, path);
    return makeUnsaved(displayName, path, [this, &path](const QString& workingFile) {
        return m_host.copyIntoWorkingFile(path, workingFile);
    });
}

WorkspaceResult Workspace::importAsUnsaved(const QString& source, const QString& displayName)
{
    return makeUnsaved(displayName, source, [this, &source](const QString& workingFile) {
        return m_decoder.convert(source, SourceKind::Wma, workingFile);
    });
}

WorkspaceResult Workspace::makeUnsaved(const QString& displayName, const QString& shownPath,
                                       const std::function<int(const QString& workingFile)>& fill)
{
    if (const int code = closeLast())
        return silent(code);

    auto made = std::make_unique<TDocumentRecord>();
    ReservedFiles names(m_tempFolder());
    if (const int code = reserveWorkspaceNames(names, *made))
        return message(code);
    // fill writes the working file before the record joins the list; its failure was already told,
    // so the result is silent.
    if (const int code = fill(made->workingFile))
        return silent(code);
    made->documentFile = displayName.isEmpty() ? m_documents.nextUntitledName() : displayName;
    made->saveState = SaveState::Untitled;
    made->workspaceState = WorkspaceState::Ready;
    made->sourceKind = SourceKind::Wave;
    nameDocument(*made, TrackRole::Normal, m_tracks);
    editor::TID3v2 tag;
    // A missing or unreadable "id3 " chunk leaves id3v2 at its default.
    if (ReadId3ChunkFromWave(made->workingFile, tag) == 0)
        made->id3v2 = tag;

    const int previousCurrent = m_documents.currentIndex();
    TDocumentRecord& document = m_documents.append(std::move(made));
    if (const int code = m_host.createViews(document, document.workingFile)) {
        dropDocument(document, previousCurrent);
        return silent(code);
    }
    const int index = m_documents.lastIndex();
    m_documents.setCurrent(index);
    // Information comes from the working file, which fill has already completed; a failure is
    // reported with shownPath, not with the working file's temporary name.
    if (const int code = m_readInfo(document.workingFile, document.info)) {
        m_host.discardViews(document);
        dropDocument(document, previousCurrent);
        return {code, WorkspaceResult::Report::FileInformation, shownPath};
    }
    document.rebuildWaveFormat();
    m_documents.countUntitled();
    names.release();
    return {0, WorkspaceResult::Report::None, {}, index};
}

WorkspaceResult Workspace::openFileFromMenu(const QString& path)
{
    // For an empty, missing or already-open path, OpenFileIntoWorkspace reports or selects without
    // closing, so the remembered tracks are kept.
    if (path.isEmpty() || !QFileInfo::exists(path) || m_documents.indexOfFile(path) != DocumentList::kNoDocument)
        return OpenFileIntoWorkspace(path);
    if (const int code = closeLast())
        return silent(code);
    // The tracks are forgotten only once the close has succeeded, so a kept document stays the
    // track it was.
    m_tracks = {};
    return OpenFileIntoWorkspace(path);
}

WorkspaceResult Workspace::decodeAgain(TDocumentRecord& document)
{
    const QString& path = document.documentFile;
    if (!QFileInfo::exists(path))
        return message(kFileMissing, path);
    // Decoded beside the working file, so that it takes the working file's place by a rename.
    const QString folder = QFileInfo(document.workingFile).absolutePath();
    const int64_t sourceRate = m_decoder.bitsPerSecond(path, document.sourceKind);
    const int64_t needed = workspaceBytesNeeded(document.sourceKind, QFileInfo(path).size(), sourceRate);
    if (const int code = checkTempSpace(needed, m_freeBytes(folder)))
        return {code, WorkspaceResult::Report::NoTempSpace, {}};
    ReservedFiles names(folder);
    // A single name is reserved for the decoded output; on any failure below, names' destructor
    // deletes it and the document keeps its working file.
    const QString decoded = names.reserve();
    if (decoded.isEmpty())
        return message(kNoTempName);
    if (const int code = m_decoder.convert(path, document.sourceKind, decoded))
        return code == kMp3NotConvertible ? message(code, path) : silent(code);
    FileInformation info;
    if (const int code = m_readInfo(decoded, info))
        return {code, WorkspaceResult::Report::FileInformation, path};
    // The document changes only after the move over the working file succeeds; a failed move is
    // reported as kNoTempName.
    if (!editor::MoveFileOver(decoded, document.workingFile))
        return message(kNoTempName);
    names.release();
    document.info = info;
    document.rebuildWaveFormat();
    document.sourceBitRate = int32_t(document.sourceKind == SourceKind::Mp3 ? sourceRate / 1000 : sourceRate);
    document.saveState = SaveState::Unchanged;
    // The index is looked up by id, since the caller holds the record rather than its index.
    return {0, WorkspaceResult::Report::None, {}, m_documents.indexOfId(document.id)};
}

int Workspace::SelectDocument(int index)
{
    return m_documents.setCurrent(index);
}

int Workspace::workspaceCopyEnded(uint64_t jobId, int result, int* code)
{
    // A job that no document holds yields no record here, and kNoDocument is returned.
    const int index = m_documents.indexOfCopyJob(jobId);
    TDocumentRecord* document = m_documents.at(index);
    if (!document)
        return DocumentList::kNoDocument;
    document->copyJobId = 0;
    // With copyJobId cleared, a later cancel treats the document as having no copy.
    document->workspaceState = result == 0 ? WorkspaceState::Ready : WorkspaceState::ReadOnly;
    if (code)
        *code = result;
    return index;
}
