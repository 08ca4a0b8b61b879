#include "editor/documents/WorkspaceFiles.h"

#include "editor/Util.h"

#include "common/Util.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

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
    const QString path = platform::createTempFile(m_folder, QString::fromLatin1(kEditorTempPrefix), &m_error);
    if (!path.isEmpty()) {
        // Working, undo and redo files, and an edit's output: what a crash leaves of them goes at
        // the next start.
        platform::noteTempFile(path);
        m_paths.append(path);
    }
    return path;
}

namespace {

// One thread of its own deletes the files handed to it, in order; the program's end waits for it.
class Discarder {
public:
    // The journal is set up first, so that it outlives this thread's last deletes at the end.
    Discarder() { platform::tempJournalFolder(); }
    ~Discarder()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // False when no thread could be started: the caller deletes the file itself.
    bool hand(const QString& path)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { work(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        m_files.push_back(path);
        m_changed.notify_all();
        return true;
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_files.empty() && !m_deleting; });
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || !m_files.empty(); });
            if (m_files.empty())
                return;
            const QString path = m_files.front();
            m_files.pop_front();
            m_deleting = true;
            lock.unlock();
            QFile::remove(path);
            platform::forgetTempFile(path);
            lock.lock();
            m_deleting = false;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_files;
    bool m_deleting = false;
    bool m_stopping = false;
    std::thread m_thread;
};

Discarder& discarder()
{
    static Discarder instance;
    return instance;
}

} // namespace

void waitForDiscardedFiles()
{
    discarder().waitUntilIdle();
}

bool discardFile(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return true;
    if (file.size() == 0)
        return QFile::remove(path) || !QFile::exists(path);
    const QString trash = platform::createTempFile(file.absolutePath(), QString::fromLatin1(kEditorTempPrefix));
    if (trash.isEmpty() || std::rename(QFile::encodeName(path).constData(), QFile::encodeName(trash).constData()) != 0) {
        if (!trash.isEmpty())
            QFile::remove(trash);
        return QFile::remove(path) || !QFile::exists(path);
    }
    // Noted until the worker has deleted it, so that a crash before then leaves nothing for good.
    platform::noteTempFile(trash);
    if (!discarder().hand(trash)) {
        QFile::remove(trash);
        platform::forgetTempFile(trash);
    }
    return true;
}

FileSetAside::FileSetAside(const QString& path)
    : m_path(path)
{
    if (path.isEmpty() || QFileInfo(path).size() <= 0)
        return;
    const QString aside = platform::createTempFile(QFileInfo(path).absolutePath(), QString::fromLatin1(kEditorTempPrefix));
    if (aside.isEmpty())
        return;
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        m_aside = aside;
    else
        QFile::remove(aside);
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
    if (back)
        m_aside.clear();
    return back;
}

int reserveWorkspaceNames(ReservedFiles& names, TDocumentRecord& document)
{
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
    return SourceKind::Wave;
}

int64_t workspaceBytesNeeded(SourceKind kind, int64_t fileSize, int64_t sourceBitsPerSecond)
{
    if (fileSize <= 0)
        return 0;
    if (kind == SourceKind::Wave || kind == SourceKind::None)
        return fileSize;
    const int64_t rate = sourceBitsPerSecond > 0 ? sourceBitsPerSecond : kAssumedSourceBitsPerSecond;
    // 128-bit product: a size times the CD rate passes 64 bits for sizes over about 6 TB.
    const __int128 bytes = static_cast<__int128>(fileSize) * kCdBitsPerSecond / rate;
    return bytes > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max() : int64_t(bytes);
}

int64_t freeBytesOnDrive(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

int checkTempSpace(int64_t needed, int64_t freeBytes)
{
    if (freeBytes < 0 || freeBytes >= needed)
        return 0;
    return kNoTempSpace;
}
