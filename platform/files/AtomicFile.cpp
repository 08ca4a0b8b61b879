/*
 * Writes the whole of bytes into the file that PendingFile makes for path, creating the folder
 * first, then asks that file to commit. Each failure returns false and leaves a reason in
 * errorText when one is given.
 */
#include "platform/files/AtomicFile.h"

#include "platform/files/FileIo.h"
#include "platform/files/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* errorText)
{
    auto fail = [errorText](const QString& text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    // The new content's file is noted in the journal before it exists, as every temporary file is.
    PendingFile file(path);
    if (!file.isValid())
        return fail(file.errorText());
    const Descriptor fd(::open(QFile::encodeName(file.path()).constData(), O_WRONLY | O_CLOEXEC));
    // writeAt retries short and interrupted writes, so a full disk shows up here as the ENOSPC
    // text.
    if (!fd.isOpen() || !writeAt(fd.get(), bytes.constData(), bytes.size(), 0))
        return fail(QStringLiteral("cannot write %1: %2").arg(file.path(), systemErrorText(errno)));
    if (!file.commit())
        return fail(file.errorText());
    return true;
}

} // namespace platform
