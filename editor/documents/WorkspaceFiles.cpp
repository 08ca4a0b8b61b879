/*
 * Manages a document's temporary files. ReservedFiles creates journaled temporary files in one
 * folder and deletes them, with their peak caches, when it is destroyed. FileSetAside renames a
 * file to a temporary name beside it, then either moves it back by restore or discards it on
 * destruction. The free functions reserve a document's three names, tell the source kind from the
 * suffix, estimate the bytes an open needs and compare that with the drive's free space.
 */
#include "editor/documents/WorkspaceFiles.h"

#include "editor/Util.h"

#include "common/Util.h"
#include "platform/files/FileRemoval.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cstdio>
#include <limits>

ReservedFiles::ReservedFiles(QString folder)
    : m_folder(std::move(folder))
{
}

ReservedFiles::~ReservedFiles()
{
    // A display may have shown a name's file before the open failed: its peak cache goes too.
    for (const QString& path : m_paths) {
        QFile::remove(path);
        QFile::remove(GetPeakFileName(path, m_folder));
        platform::forgetTempFile(path);
    }
}

QString ReservedFiles::reserve()
{
    // Working, undo and redo files, and an edit's output: noted in the journal as they are made, so
    // what a crash leaves of them goes at the next start.
    const QString path = platform::createTempFile(m_folder, QString::fromLatin1(kEditorTempPrefix), &m_error);
    if (!path.isEmpty())
        m_paths.append(path);
    return path;
}

void waitForDiscardedFiles()
{
    platform::waitForBackgroundRemovals();
}

bool discardFile(const QString& path)
{
    if (path.isEmpty())
        return true;
    // True when the removal was handed to the background remover or the file is already gone; an
    // empty path counts as discarded.
    return platform::removeFileInBackground(path) || !QFile::exists(path);
}

FileSetAside::FileSetAside(const QString& path)
    : m_path(path)
{
    // An empty path, or a missing or empty file, is not set aside: m_aside stays empty, and
    // restore then succeeds at once.
    if (path.isEmpty() || QFileInfo(path).size() <= 0)
        return;
    // The aside name is made in the same folder, so a plain rename moves the file.
    const QString aside = platform::createTempFile(QFileInfo(path).absolutePath(), QString::fromLatin1(kEditorTempPrefix));
    if (aside.isEmpty())
        return;
    // If the rename fails, the temporary file just made is discarded and the original stays in
    // place.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        m_aside = aside;
    else
        discardFile(aside);
}

FileSetAside::~FileSetAside()
{
    if (!m_aside.isEmpty())
        discardFile(m_aside);
}

bool FileSetAside::restore()
{
    if (m_aside.isEmpty())
        return true;
    const bool back = editor::MoveFileOver(m_aside, m_path);
    if (back) {
        // Back under its own name the file is no longer temporary, so the journal forgets the
        // aside name and the destructor leaves it alone.
        platform::forgetTempFile(m_aside);
        m_aside.clear();
    }
    return back;
}

int reserveWorkspaceNames(ReservedFiles& names, TDocumentRecord& document)
{
    // Working, undo and redo names are made in that order. The first failure returns kNoTempName,
    // and the names already made stay in names for its destructor to delete.
    for (QString* name : {&document.workingFile, &document.undoFile, &document.redoFile}) {
        *name = names.reserve();
        if (name->isEmpty())
            return kNoTempName;
    }
    return 0;
}

SourceKind sourceKindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0)
        return SourceKind::Mp3;
    if (suffix.compare(QLatin1String("wma"), Qt::CaseInsensitive) == 0)
        return SourceKind::Wma;
    // Any other suffix, or none, is treated as a WAV.
    return SourceKind::Wave;
}

int64_t workspaceBytesNeeded(SourceKind kind, int64_t fileSize, int64_t sourceBitsPerSecond)
{
    // Example: a 10 MB WAV needs 10 MB; an MP3 whose rate reads as 0 is scaled by kCdBitsPerSecond
    // over kAssumedSourceBitsPerSecond; a size of 0 or less needs nothing.
    if (fileSize <= 0)
        return 0;
    if (kind == SourceKind::Wave || kind == SourceKind::None)
        return fileSize;
    const int64_t rate = sourceBitsPerSecond > 0 ? sourceBitsPerSecond : kAssumedSourceBitsPerSecond;
    // 128-bit product: a size times the CD rate passes 64 bits for sizes over about 6 TB.
    const __int128 bytes = static_cast<__int128>(fileSize) * kCdBitsPerSecond / rate;
    // Results past int64 are clamped, so the space check then fails unless the free space is
    // unknown.
    return bytes > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : int64_t(bytes);
}

int64_t freeBytesOnDrive(const QString& folder)
{
    const QStorageInfo storage(folder);
    // -1 marks a drive whose free space cannot be read; checkTempSpace lets that pass.
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

int checkTempSpace(int64_t needed, int64_t freeBytes)
{
    // Unknown free space (negative) passes, as does exactly enough space.
    if (freeBytes < 0 || freeBytes >= needed)
        return 0;
    return kNoTempSpace;
}
