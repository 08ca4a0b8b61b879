#pragma once
// Whole-buffer file I/O at an offset, retrying interrupted and short transfers, descriptors that
// close themselves, and the text of a system error: one way to do each for every layer.

#include <QString>

#include <cstdint>

#include <unistd.h>

namespace platform {

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Reads count bytes at offset: the number read (fewer only at the end of the file), or -1 with
// errno set.
int64_t readAt(int fd, void* buffer, int64_t count, int64_t offset);

// Writes all count bytes at offset: true, or false with errno set (ENOSPC when the device took
// nothing).
bool writeAt(int fd, const void* buffer, int64_t count, int64_t offset);

// The system's text for an errno value.
QString systemErrorText(int error);

// Why no file can be made in the folder of path, for the user: the folder is on a read-only file
// system, or the user may not write in it; empty when neither holds (the failure had another
// cause, such as a full disk). Asked after a write failed, so the user hears the real reason.
QString writeRefusal(const QString& path);

// Whether path lies in folder or below it, compared as the folders really are, so that a link or a
// ".." in either name does not make a user's file look like one of ours, or the other way round.
bool liesWithin(const QString& path, const QString& folder);

} // namespace platform
