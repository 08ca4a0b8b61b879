/*
 * Walks a folder tree on a worker thread and produces EffectEntry records, which the GUI thread
 * collects in batches through take(). The worker appends under m_mutex in add(), and take() moves
 * entries out while advancing m_taken. The vector is cleared once everything has been taken, and
 * add() trims the taken front once it reaches kCompactAfter. Each entry's index is its position in
 * add order, via m_nextIndex, and a folder's entry is added before the walk descends into it.
 * m_ended is set only after the walk returns.
 */
#include "recorder/effects/EffectTreeScan.h"

#include "recorder/Log.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

namespace {

// Entries handed over at a time keep the lock short.
constexpr std::size_t kCompactAfter = 4096;

struct Listed {
    QByteArray name;
    bool folder = false;
};

} // namespace

bool isEffectFile(const QString& name)
{
    for (const char* extension : {".mp3", ".wav", ".wma"}) {
        if (name.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString spinnerText(int64_t entries)
{
    static const char* const steps[] = {"|", "/", "---"};
    // One step per 20 entries: for example, 45 entries gives 45 / 20 = 2, which selects "---".
    return QString::fromLatin1(steps[(entries / 20) % 3]);
}

EffectTreeScan::EffectTreeScan(QString root)
    : m_root(std::move(root))
{
}

EffectTreeScan::~EffectTreeScan()
{
    // Aborting before the join makes the worker stop at its next entry instead of finishing the
    // whole tree.
    m_abort = true;
    if (m_worker.joinable())
        m_worker.join();
}

void EffectTreeScan::start()
{
    if (!m_worker.joinable())
        m_worker = std::thread([this] { run(); });
}

std::vector<EffectEntry> EffectTreeScan::take(std::size_t max)
{
    const std::lock_guard lock(m_mutex);
    // The count left to hand over is the pending entries after m_taken.
    const std::size_t count = std::min(max, m_pending.size() - m_taken);
    std::vector<EffectEntry> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(std::move(m_pending[m_taken + i]));
    m_taken += count;
    if (m_taken == m_pending.size()) {
        m_pending.clear();
        m_taken = 0;
    }
    return out;
}

bool EffectTreeScan::done()
{
    // m_ended is set only after the last add(), so once it reads true no more entries can arrive.
    if (!m_ended)
        return false;
    const std::lock_guard lock(m_mutex);
    return m_taken == m_pending.size();
}

void EffectTreeScan::run()
{
    walk(QFile::encodeName(m_root), -1);
    m_ended = true;
}

void EffectTreeScan::add(EffectEntry entry)
{
    const std::lock_guard lock(m_mutex);
    // The taken front is erased only in chunks of kCompactAfter, which keeps the cost of erasing
    // spread out.
    if (m_taken >= kCompactAfter) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_taken));
        m_taken = 0;
    }
    m_pending.push_back(std::move(entry));
    ++m_found;
}

void EffectTreeScan::walk(const QByteArray& path, int index)
{
    // The folder is opened once and identified by what it is, not by its name, so that a link back
    // to a folder above it ends the walk there.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        ++m_unreadable;
        qCWarning(lcRecorder) << "sound effects: cannot read the folder" << QFile::decodeName(path) << ":"
                              << std::strerror(error);
        return;
    }
    struct stat self {};
    // A (device, inode) pair already in m_walked means this folder was reached before through a
    // link. Its entry already exists in the parent, but its contents are not listed again.
    if (::fstat(fd, &self) != 0 || !m_walked.insert({uint64_t(self.st_dev), uint64_t(self.st_ino)}).second) {
        ::closedir(dir);
        return;
    }
    std::vector<Listed> listed;
    while (!m_abort) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        // This skips ".", ".." and every hidden name.
        if (entry->d_name[0] == '.')
            continue;
        bool folder = entry->d_type == DT_DIR;
        // Some file systems report DT_UNKNOWN. fstatat with flag 0 follows links, so a link to a
        // folder counts as a folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // What a link points to decides; a link that leads nowhere is neither.
            struct stat target {};
            if (::fstatat(fd, entry->d_name, &target, 0) != 0)
                continue;
            folder = S_ISDIR(target.st_mode);
        }
        // All names are collected and the folder is closed before recursing, so open descriptors
        // do not pile up with depth.
        listed.push_back({QByteArray(entry->d_name), folder});
    }
    ::closedir(dir);

    // Avoids a doubled "/" when the root already ends in one.
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    for (const Listed& item : listed) {
        if (m_abort)
            return;
        if (!item.folder)
            continue;
        const QByteArray full = prefix + item.name;
        // The index is taken before add(), so it matches this entry's position, and its children
        // name it as their parent.
        const int folderIndex = m_nextIndex++;
        add({index, QFile::decodeName(item.name), QFile::decodeName(full), true});
        walk(full, folderIndex);
    }
    for (const Listed& item : listed) {
        if (m_abort)
            return;
        if (item.folder)
            continue;
        const QString name = QFile::decodeName(item.name);
        if (!isEffectFile(name))
            continue;
        // Files use up an index too, so indices stay aligned with add order.
        ++m_nextIndex;
        add({index, name, QFile::decodeName(prefix + item.name), false});
    }
}

} // namespace recorder
