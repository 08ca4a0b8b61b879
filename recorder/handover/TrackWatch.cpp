/*
 * Reads file stamps and runs the watcher thread of one track. `run` watches the track's folder
 * through inotify and compares the file's stamp with the baseline held in the shared
 * `TTrackWatch`. It sets a new baseline and posts a change only when the stamp differs. An eventfd
 * lets `requestStop` cut short the `poll` the loop waits in. The thread started by `start` stores
 * its exit code and the ended flag before it posts the end message, so a window reacting to that
 * message already sees `ended()` true.
 */
#include "recorder/handover/TrackWatch.h"

#include "recorder/Log.h"

#include <QFile>
#include <QFileInfo>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace recorder {

namespace {

// `IN_ONLYDIR` makes `inotify_add_watch` fail when the folder path is not a folder.
constexpr uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR;

// What the notifications read in one go said of the watched file.
struct Notice {
    bool fileTouched = false; // written and closed, or renamed onto its name
    bool watchLost = false;   // the folder's watch was removed (the folder went, or was unmounted)
};

// Drains the non-blocking descriptor until `read` returns nothing, so one `poll` wake-up covers
// every queued event.
Notice readNotice(int fd, const QByteArray& fileName)
{
    Notice notice;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // Each record is the header followed by `event.len` name bytes. The header is copied out
        // of the buffer rather than read in place, and `at` steps over the header and the name
        // together.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += ssize_t(sizeof(inotify_event)) + event.len;
            if (event.mask & IN_Q_OVERFLOW)
                notice.fileTouched = true; // events were lost: look at the file
            if (event.mask & (IN_IGNORED | IN_UNMOUNT))
                notice.watchLost = true;
            // The name is NUL-padded to `len`, so comparing it with the `QByteArray` stops at the
            // first NUL.
            if (event.len > 0 && (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && fileName == name)
                notice.fileTouched = true;
        }
    }
    return notice;
}

} // namespace

std::optional<FileStamp> readFileStamp(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Seconds and nanoseconds become one count: 2 s and 500 ns give 2000000500.
    return FileStamp{int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, int64_t(info.st_size),
                     uint64_t(info.st_ino)};
}

FileStamp TTrackWatch::baseline() const
{
    const std::lock_guard lock(m_mutex);
    return m_baseline;
}

void TTrackWatch::setBaseline(const FileStamp& stamp)
{
    const std::lock_guard lock(m_mutex);
    m_baseline = stamp;
}

bool TTrackWatch::takeBaseline()
{
    const std::optional<FileStamp> stamp = readFileStamp(path);
    if (!stamp)
        return false;
    setBaseline(*stamp);
    return true;
}

// If the eventfd cannot be made, `m_wakeFd` stays negative. `wake` then does nothing and `run`
// polls inotify alone, so a stop is seen within one slice.
EditedFileWatcherThread::EditedFileWatcherThread(TTrackWatch* record, const std::atomic<bool>& notify, WatchPost post,
                                                 WatcherOptions options)
    : m_record(record)
    , m_notify(notify)
    , m_post(std::move(post))
    , m_options(std::move(options))
    , m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

// The thread's lambda uses `this`, so it is stopped and joined before the members go.
EditedFileWatcherThread::~EditedFileWatcherThread()
{
    requestStop();
    join();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool EditedFileWatcherThread::start()
{
    // A second `start` while the thread is joinable is refused.
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread([this] {
            const int code = run();
            m_exitCode.store(code);
            m_ended.store(true);
            // This is posted for every exit code, even `NoNotification`; `lParam` is 0 when there
            // is no record.
            m_post(kTrackLockMessage, 1, m_record ? m_record->kind() : 0);
        });
    } catch (const std::system_error& error) {
        qCWarning(lcRecorder) << "no thread for the watcher of an edited track:" << error.what();
        return false;
    }
    return true;
}

void EditedFileWatcherThread::requestStop()
{
    // The stop word is set before the wake-up, so the woken `poll` finds it set.
    if (m_record)
        m_record->stop.store(-1);
    wake();
}

void EditedFileWatcherThread::wake()
{
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        if (::write(m_wakeFd, &one, sizeof one) != ssize_t(sizeof one))
            qCDebug(lcRecorder) << "the watcher's wake-up was not written:" << std::strerror(errno);
    }
}

// Without a started thread this returns the initial `Done`.
int EditedFileWatcherThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_exitCode.load();
}

int EditedFileWatcherThread::run()
{
    if (!m_record)
        return WatcherExit::NoRecord;
    const QByteArray folder = QFile::encodeName(m_record->folder);
    const QByteArray fileName = QFile::encodeName(QFileInfo(m_record->path).fileName());
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched, not the file, so a new file renamed onto the name (a new inode) is
    // still seen.
    if (fd < 0 || ::inotify_add_watch(fd, folder.constData(), kWatchedEvents) < 0) {
        qCWarning(lcRecorder) << "cannot watch the folder" << m_record->folder << "for edits:" << std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return WatcherExit::NoNotification;
    }
    const auto lookAtFile = [this] {
        // A missing file is passed over: it may come back under its name.
        const std::optional<FileStamp> stamp = readFileStamp(m_record->path);
        if (stamp && *stamp != m_record->baseline()) {
            m_record->setBaseline(*stamp);
            if (m_notify.load())
                m_post(kTrackChangedMessage, m_record->kind(), m_record->kind());
        }
    };
    // A save made before the folder was watched has sent no notification. The lock follows the
    // look, so that whoever waits for it knows the baseline is settled.
    lookAtFile();
    m_post(kTrackLockMessage, 0, m_record->kind());

    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    Clock::time_point lastAsked = began;
    bool editorSeen = false;
    int code = WatcherExit::Done;
    while (m_record->stop.load() == 0) {
        pollfd waits[2] = {{fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // `poll` waits at most one slice. When the wake descriptor exists, it is watched as well.
        const int ready = ::poll(waits, m_wakeFd >= 0 ? 2 : 1, int(m_options.slice.count()));
        if (m_record->stop.load() != 0)
            break;
        // An interrupted `poll` (`EINTR`) goes on like a timeout.
        if (ready < 0 && errno != EINTR) {
            qCWarning(lcRecorder) << "the watch of" << m_record->path << "broke down:" << std::strerror(errno);
            code = WatcherExit::RearmFailed;
            break;
        }
        if (ready > 0 && (waits[0].revents & POLLIN)) {
            const Notice notice = readNotice(fd, fileName);
            // A lost watch is added again; if that fails, the watch ends.
            if (notice.watchLost && ::inotify_add_watch(fd, folder.constData(), kWatchedEvents) < 0) {
                qCWarning(lcRecorder) << "the folder" << m_record->folder << "can no longer be watched";
                code = WatcherExit::RearmFailed;
                break;
            }
            if (notice.fileTouched)
                lookAtFile();
        }
        const Clock::time_point now = Clock::now();
        // The editor is asked at most once per slice. With a 1000 ms slice and a 30000 ms limit,
        // an editor never seen ends the watch after about 30 asks. Once the editor has been seen,
        // the first `false` ends it.
        if (m_options.editorRunning && now - lastAsked >= m_options.slice) {
            lastAsked = now;
            if (m_options.editorRunning()) {
                editorSeen = true;
            } else if (editorSeen || now - began >= m_options.editorStartLimit) {
                qCInfo(lcRecorder) << "the editor is gone while it had" << m_record->path;
                code = WatcherExit::EditorGone;
                break;
            }
        }
    }
    ::close(fd);
    return code;
}

} // namespace recorder
