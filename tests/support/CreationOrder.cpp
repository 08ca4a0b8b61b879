/*
 * Turns the kernel's creation events for a set of folders back into full paths, through one
 * non-blocking inotify descriptor. The constructor maps each watch descriptor to its folder, and
 * made() drains whatever events are queued, returning as soon as none are left.
 */
#include "tests/support/CreationOrder.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>

namespace testsupport {

CreationOrder::CreationOrder(const QStringList& folders)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    for (const QString& folder : folders) {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
        if (wd > 0) {
            // Pads the list so the folder lands at index wd - 1; a first descriptor of 3 grows it
            // to three entries.
            while (m_folders.size() < wd)
                m_folders.append(QString());
            m_folders[wd - 1] = folder;
        }
    }
}

CreationOrder::~CreationOrder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList CreationOrder::made()
{
    QStringList paths;
    alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
        if (size <= 0)
            return paths;
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->wd > 0 && event->wd <= m_folders.size() && event->len > 0)
                paths << m_folders[event->wd - 1] + QLatin1Char('/') + QFile::decodeName(event->name);
            // Each record is a header followed by len name bytes, so the next one starts that far
            // on.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace testsupport
