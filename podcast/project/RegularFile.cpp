/*
 * Reads local files only when they are regular files. A size comes from stat without opening the
 * file. A read opens without blocking, checks the opened descriptor's type and size, and then
 * reads in chunks under the limit. Descriptor closes the file on every return.
 */
#include "podcast/project/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace podcast {

namespace {

constexpr size_t kReadChunk = 16 * 1024;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::optional<qint64> regularFileSize(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    struct stat status{};
    // stat follows a symbolic link, so the size is that of its target; a folder or a device gives
    // nothing.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return qint64(status.st_size);
}

RegularFileRead readRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString* why)
{
    const auto fail = [why](RegularFileRead result, const QString& reason) {
        if (why)
            *why = reason;
        return result;
    };
    if (path.isEmpty())
        return fail(RegularFileRead::Missing, QStringLiteral("no file name"));
    // Without O_NONBLOCK, opening a FIFO waits until someone writes to it.
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) {
        const int error = errno;
        // Only a missing entry counts as Missing; any other open error, such as denied permission,
        // is Unreadable.
        return fail(error == ENOENT ? RegularFileRead::Missing : RegularFileRead::Unreadable, systemError(error));
    }
    struct stat status{};
    // fstat examines the descriptor just opened, so the type checked is that of the file actually
    // being read, even if the name is changed meanwhile.
    if (::fstat(file.fd, &status) != 0)
        return fail(RegularFileRead::Unreadable, systemError(errno));
    if (!S_ISREG(status.st_mode))
        return fail(RegularFileRead::NotRegular, QStringLiteral("not a regular file"));
    // This check comes before any read: with a limit of 100, a file of 150 bytes is refused
    // without reading a byte.
    if (status.st_size > limit)
        return fail(RegularFileRead::TooLarge, QStringLiteral("larger than %1 bytes").arg(limit));
    QByteArray read;
    // The size the file had when it was opened; it may still grow or shrink while it is read.
    read.reserve(qsizetype(status.st_size));
    char chunk[kReadChunk];
    for (;;) {
        const ssize_t count = ::read(file.fd, chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fail(RegularFileRead::Unreadable, systemError(errno));
        }
        if (count == 0)
            break;
        // The limit is checked again for each chunk, because the file may have grown after fstat.
        if (read.size() + count > limit)
            return fail(RegularFileRead::TooLarge, QStringLiteral("larger than %1 bytes").arg(limit));
        read.append(chunk, qsizetype(count));
    }
    // bytes is assigned only here, so any failure leaves the caller's buffer as it was.
    bytes = read;
    return RegularFileRead::Ok;
}

} // namespace podcast
