/*
 * Unlinks a file at once and hands a descriptor held across the unlink to one worker thread, which
 * closes it off the caller's thread. The Closer's queue, its count of closes in progress and its
 * stop flag share one mutex. waitForAll blocks until both the queue and the count are empty, and
 * the destructor lets the worker drain the queue before joining it.
 */
#include "platform/files/FileRemoval.h"

#include "platform/files/TempJournal.h"

#include <QFile>

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// One worker for the whole process, started at the first hand-over and joined at exit once it has
// closed everything it was given.
class Closer {
public:
    ~Closer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }

    void close(int fd)
    {
        {
            std::lock_guard lock(m_mutex);
            // When no thread can be started, the descriptor is closed here on the caller's thread,
            // so it is never lost.
            if (!m_worker.joinable() && !start()) {
                ::close(fd);
                return;
            }
            m_pending.push_back(fd);
        }
        m_wake.notify_all();
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_pending.empty() && m_closing == 0; });
    }

private:
    // Under the mutex.
    bool start()
    {
        try {
            m_worker = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            // Only an empty queue ends the loop, so a stop request still lets every queued
            // descriptor be closed first.
            if (m_pending.empty())
                return;
            const int fd = m_pending.front();
            m_pending.pop_front();
            ++m_closing;
            // The lock is released while close blocks, so new handovers are not held up. m_closing
            // keeps waitForAll from seeing an idle state during that close.
            lock.unlock();
            ::close(fd);
            lock.lock();
            --m_closing;
            if (m_pending.empty() && m_closing == 0)
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<int> m_pending;
    int m_closing = 0;
    bool m_stopping = false;
    std::thread m_worker;
};

Closer& closer()
{
    static Closer instance;
    return instance;
}

} // namespace

bool removeFileInBackground(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // O_PATH holds the inode without reading rights; O_NOFOLLOW keeps a symbolic link what it is, as
    // unlink does.
    const int fd = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // The descriptor is opened before the unlink, while the name still exists. A failed open still
    // tries the unlink, and its result alone decides the return value.
    const bool removed = ::unlink(name.constData()) == 0;
    // The journal note is dropped only when the name is really gone.
    if (removed)
        forgetTempFile(path);
    if (fd >= 0)
        closer().close(fd);
    return removed;
}

void waitForBackgroundRemovals()
{
    closer().waitForAll();
}

} // namespace platform
