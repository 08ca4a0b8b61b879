#include "platform/files/TempJournal.h"

#include "platform/base/Log.h"
#include "platform/files/FileIo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& journalMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& journalFolder()
{
    static QString folder;
    return folder;
}

// The part of a note's name that stands for the file's path.
QString pathMark(const QString& path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex().left(16));
}

QString notePath(const QString& folder, const QString& path)
{
    return folder + QLatin1Char('/') + QString::number(::getpid()) + QLatin1Char('-') + pathMark(path);
}

// Where a note points; empty for anything but a symbolic link.
QString linkTarget(const QByteArray& link)
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink(link.constData(), buffer, sizeof buffer);
    return size > 0 && size < ssize_t(sizeof buffer) ? QFile::decodeName(QByteArray(buffer, size)) : QString();
}

bool isRegularFile(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void setTempJournalFolder(const QString& folder)
{
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        qCWarning(lcPlatform).noquote() << "the journal of temporary files" << folder << "cannot be made";
    const std::lock_guard lock(journalMutex());
    journalFolder() = folder;
}

QString tempJournalFolder()
{
    const std::lock_guard lock(journalMutex());
    return journalFolder();
}

QString defaultTempJournalFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/temporaries");
}

void noteTempFile(const QString& path)
{
    const QString folder = tempJournalFolder();
    if (folder.isEmpty() || path.isEmpty())
        return;
    const QByteArray target = QFile::encodeName(QDir(path).absolutePath());
    const QByteArray note = QFile::encodeName(notePath(folder, path));
    if (::symlink(target.constData(), note.constData()) != 0 && errno != EEXIST)
        qCWarning(lcPlatform).noquote() << "the temporary file" << path << "cannot be noted:"
                                        << systemErrorText(errno);
}

void forgetTempFile(const QString& path)
{
    const QString folder = tempJournalFolder();
    if (folder.isEmpty() || path.isEmpty())
        return;
    ::unlink(QFile::encodeName(notePath(folder, path)).constData());
}

bool processRuns(int64_t pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

TempSweep sweepTempJournal(const QString& folder)
{
    TempSweep sweep;
    struct Note {
        QString path;
        QString mark;
        bool running = false;
    };
    QList<Note> notes;
    QSet<QString> heldMarks; // paths a running process has noted
    // Broken links are listed as system entries, links to folders as folders.
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        bool number = false;
        const int64_t pid = name.left(dash).toLongLong(&number);
        if (dash <= 0 || !number)
            continue;
        Note note{folder + QLatin1Char('/') + name, name.mid(dash + 1), pid == ::getpid() || processRuns(pid)};
        if (note.running)
            heldMarks.insert(note.mark);
        notes.append(note);
    }
    for (const Note& note : notes) {
        if (note.running)
            continue;
        const QByteArray link = QFile::encodeName(note.path);
        const QString target = linkTarget(link);
        // A path that a running process noted since is that process's file now.
        if (!target.endsWith(QLatin1String(".tmp")) || heldMarks.contains(note.mark)) {
            ::unlink(link.constData());
            ++sweep.notesDropped;
            continue;
        }
        const QString peaks = target.left(target.size() - 4) + QStringLiteral(".vxp");
        for (const QString& file : {target, peaks}) {
            const QByteArray bytes = QFile::encodeName(file);
            if (isRegularFile(bytes)) {
                if (::unlink(bytes.constData()) == 0)
                    sweep.removed << file;
                else
                    qCWarning(lcPlatform).noquote() << "the leftover" << file << "cannot be removed:"
                                                    << systemErrorText(errno);
            }
        }
        ::unlink(link.constData());
        ++sweep.notesDropped;
    }
    if (!sweep.removed.isEmpty())
        qCInfo(lcPlatform).noquote() << "removed what an ended run left behind:" << sweep.removed.join(QStringLiteral(", "));
    return sweep;
}

} // namespace platform
