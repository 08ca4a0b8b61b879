/*
 * readAt and writeAt loop over pread and pwrite until the whole count has moved, restarting after
 * EINTR, and never move the descriptor's own offset. writeRefusal and liesWithin answer questions
 * about folders from what the system reports.
 */
#include "platform/files/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

int64_t readAt(int fd, void* buffer, int64_t count, int64_t offset)
{
    auto* p = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, p + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file: the shorter count is returned, not an error.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool writeAt(int fd, const void* buffer, int64_t count, int64_t offset)
{
    const auto* p = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd, p + done, size_t(count - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A device that takes zero bytes of a non-empty request would loop forever, so the call is
        // ended here with an errno the caller can report.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString writeRefusal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // access leaves its reason in errno, which the switch below reads. A folder that is missing or
    // writable gives an empty text.
    if (!QFileInfo(folder).isDir() || ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0)
        return {};
    const QString shown = QDir::toNativeSeparators(folder);
    switch (errno) {
    case EROFS:
        return QStringLiteral("Error : The folder %1 is on a read-only disk: nothing can be saved in it. Please "
                              "choose another folder.")
            .arg(shown);
    case EACCES:
    case EPERM:
        return QStringLiteral("Error : You do not have permission to save files in the folder %1. Please choose "
                              "another folder.")
            .arg(shown);
    default:
        return {};
    }
}

bool liesWithin(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // canonicalFilePath resolves links and ".." and is empty for a path that does not exist, hence
    // the emptiness checks. Only path's folder is resolved, so the file itself need not exist yet.
    const QString real = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // The added '/' keeps /a/bc from counting as inside /a/b.
    return !real.isEmpty() && !parent.isEmpty() && (parent == real || parent.startsWith(real + QLatin1Char('/')));
}

} // namespace platform
