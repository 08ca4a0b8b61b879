/*
 * Creates a new empty file under a random name in a folder. The name is noted in the
 * temporary-file journal before the file exists and forgotten again if creation fails, so a crash
 * never leaves an unnoted file of this process.
 */
#include "platform/files/TempName.h"

#include "platform/files/FileIo.h"
#include "platform/base/Log.h"
#include "platform/files/TempJournal.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString createTempFile(const QString& folder, const QString& prefix, QString* error)
{
    const QString base = QDir(folder).absolutePath() + QLatin1Char('/') + prefix;
    int lastErrno = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The unique part is 24 random bits, written as up to six upper-case hex digits without
        // padding: 0x3BC9 with prefix "mix" gives "mix3BC9.tmp".
        const quint32 unique = QRandomGenerator::global()->generate() & 0xFFFFFF;
        const QString path = base + QString::number(unique, 16).toUpper() + QStringLiteral(".tmp");
        const QByteArray name = QFile::encodeName(path);
        // A name in use is passed over before it is noted: a note of another's file could have the
        // next start remove it.
        struct stat info {};
        // lstat is used so that a dangling link also counts as a name in use.
        if (::lstat(name.constData(), &info) == 0) {
            lastErrno = EEXIST;
            continue;
        }
        noteTempFile(path);
        // O_EXCL refuses, with EEXIST, a name created since the check (or one that is a link), and
        // that tries a new name; any other error ends the loop at once.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        lastErrno = errno;
        forgetTempFile(path);
        if (lastErrno != EEXIST)
            break;
    }
    const QString why = QStringLiteral("cannot create a temporary file in %1: %2")
                            .arg(folder, systemErrorText(lastErrno));
    qCWarning(lcPlatform).noquote() << why;
    if (error)
        *error = why;
    return {};
}

} // namespace platform
