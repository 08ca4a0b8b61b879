/*
 * Keeps a journal folder of symbolic links, one for each temporary file, each pointing at its
 * file. A link is named after the process id and a mark derived from the path; a take's link also
 * carries "~" and a label. noteTempFile and noteTakeFile make links, and forgetTempFile removes
 * the plain link and any take link recorded for the path. sweepTempJournal reads a folder and
 * finds which noting processes still run. For those that ended, it reports labelled .wav takes,
 * removes unlabelled leftovers with their .vxp files and drops the links. The folder and the take
 * table sit behind one mutex.
 */
#include "platform/files/TempJournal.h"

#include "platform/base/Log.h"
#include "platform/files/FileIo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Function-local statics are initialised once, safely across threads, before their first use.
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

// The notes of this process's takes by path: their names hold a label, which forgetting the path
// does not give.
QHash<QString, QString>& takeNotes()
{
    // Only takes are tracked here, because a take link's name holds a label that cannot be rebuilt
    // from the path.
    static QHash<QString, QString> notes;
    return notes;
}

// The part of a note's name that stands for the file's path.
QString pathMark(const QString& path)
{
    // Sixteen hex characters from the SHA-1 of the encoded path, so the same path gives the same
    // mark in any process.
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha1).toHex().left(16));
}

QString notePath(const QString& folder, const QString& path)
{
    // For example, pid 4312 gives "<folder>/4312-<mark>".
    return folder + QLatin1Char('/') + QString::number(::getpid()) + QLatin1Char('-') + pathMark(path);
}

// A take's note: the plain note's name, "~" and the label.
constexpr QLatin1Char kTakeMark('~');

bool makeNote(const QString& note, const QString& path)
{
    // The target is made absolute so that a sweep from another working directory finds the file.
    const QByteArray target = QFile::encodeName(QDir(path).absolutePath());
    // EEXIST counts as success, so noting the same path twice in one process keeps the existing
    // link.
    if (::symlink(target.constData(), QFile::encodeName(note).constData()) == 0 || errno == EEXIST)
        return true;
    qCWarning(lcPlatform).noquote() << "the temporary file" << path << "cannot be noted:" << systemErrorText(errno);
    return false;
}

// Where a note points; empty for anything but a symbolic link.
QString linkTarget(const QByteArray& link)
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink(link.constData(), buffer, sizeof buffer);
    // A result that fills the buffer may be cut short, so it is treated as no target.
    return size > 0 && size < ssize_t(sizeof buffer) ? QFile::decodeName(QByteArray(buffer, size)) : QString();
}

bool isRegularFile(const QByteArray& path)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so only a real file counts.
    return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Removes a leftover and the peak cache made of it, noting what went.
void removeLeftover(const QString& target, TempSweep& sweep)
{
    // Replaces the last four characters, so "a.wav" becomes "a.vxp".
    const QString peaks = target.left(target.size() - 4) + QStringLiteral(".vxp");
    for (const QString& file : {target, peaks}) {
        const QByteArray bytes = QFile::encodeName(file);
        struct stat info {};
        // Missing files and anything but regular files are skipped.
        if (::lstat(bytes.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (::unlink(bytes.constData()) == 0) {
            sweep.removed << file;
            // Bytes are counted only for files actually unlinked.
            sweep.removedBytes += info.st_size;
        } else {
            qCWarning(lcPlatform).noquote() << "the leftover" << file << "cannot be removed:" << systemErrorText(errno);
        }
    }
}

} // namespace

void setTempJournalFolder(const QString& folder)
{
    // The folder is set even when it cannot be made, and it is made outside the lock.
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
    // An empty folder turns the journal off.
    if (folder.isEmpty() || path.isEmpty())
        return;
    makeNote(notePath(folder, path), path);
}

void noteTakeFile(const QString& path, const QString& label)
{
    const QString folder = tempJournalFolder();
    if (folder.isEmpty() || path.isEmpty())
        return;
    const QString note = notePath(folder, path) + kTakeMark + label;
    // The take is recorded only when its link was made.
    if (!makeNote(note, path))
        return;
    const std::lock_guard lock(journalMutex());
    takeNotes().insert(path, note);
}

void forgetTempFile(const QString& path)
{
    const QString folder = tempJournalFolder();
    if (folder.isEmpty() || path.isEmpty())
        return;
    ::unlink(QFile::encodeName(notePath(folder, path)).constData());
    QString take;
    {
        const std::lock_guard lock(journalMutex());
        take = takeNotes().take(path);
    }
    if (!take.isEmpty())
        ::unlink(QFile::encodeName(take).constData());
}

bool processRuns(int64_t pid)
{
    // A pid that does not fit pid_t is treated as ended.
    if (pid <= 0 || pid > INT32_MAX)
        return false;
    // Signal 0 only tests whether the process exists; EPERM means it exists under another user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows the last.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    // For example, "123 (a) b) Z 1" has its last ')' before " Z", so the state is 'Z'. A line too
    // short gives 'R'.
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : 'R';
    // Zombie and dead states count as ended.
    return state != 'Z' && state != 'X' && state != 'x';
}

TempSweep sweepTempJournal(const QString& folder, int64_t onlyPid)
{
    TempSweep sweep;
    struct Note {
        QString path;
        QString mark;
        int64_t pid = 0;
        bool take = false;
        QString label;
        bool running = false;
    };
    QList<Note> notes;
    QSet<QString> heldMarks; // paths a running process has noted
    QHash<int64_t, bool> runs;
    // Broken links are listed as system entries, links to folders as folders.
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        bool number = false;
        const int64_t pid = name.left(dash).toLongLong(&number);
        // Entries without a leading number before a dash are not notes.
        if (dash <= 0 || !number)
            continue;
        Note note;
        note.path = folder + QLatin1Char('/') + name;
        note.mark = name.mid(dash + 1);
        note.pid = pid;
        if (const qsizetype tilde = note.mark.indexOf(kTakeMark); tilde >= 0) {
            note.take = true;
            note.label = note.mark.mid(tilde + 1);
            note.mark.truncate(tilde);
        }
        if (!runs.contains(pid))
            runs.insert(pid, pid == ::getpid() || processRuns(pid));
        note.running = runs.value(pid);
        if (note.running)
            heldMarks.insert(note.mark);
        notes.append(note);
    }
    for (const Note& note : notes) {
        // The filter applies only after heldMarks was built from every note, so marks held by
        // other runs still protect their paths.
        if (onlyPid != 0 && note.pid != onlyPid)
            continue;
        if (note.running) {
            // Running pids other than this process are listed once each, for the caller to watch.
            if (note.pid != ::getpid() && !sweep.running.contains(note.pid))
                sweep.running.append(note.pid);
            continue;
        }
        const QByteArray link = QFile::encodeName(note.path);
        const QString target = linkTarget(link);
        const bool held = heldMarks.contains(note.mark);
        // A path that a running process noted since is that process's file now.
        if (note.take && !note.label.isEmpty() && !held && target.endsWith(QLatin1String(".wav"))
            && isRegularFile(QFile::encodeName(target))) {
            struct stat info {};
            ::lstat(link.constData(), &info);
            // The start time is the link's own modification time, read with lstat, which is the
            // time the note was made.
            const QDateTime begun = QDateTime::fromMSecsSinceEpoch(
                int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000);
            sweep.takes.append({target, note.label, note.pid, begun, note.path});
            // The take's link is kept here; the caller drops it later with dropTakeNote.
            continue;
        }
        const QLatin1String removable = note.take ? QLatin1String(".wav") : QLatin1String(".tmp");
        // Files held by a running process, labelled takes and targets with the wrong extension are
        // left alone; only their link goes.
        if (!held && (!note.take || note.label.isEmpty()) && target.endsWith(removable))
            removeLeftover(target, sweep);
        ::unlink(link.constData());
        ++sweep.notesDropped;
    }
    // Takes are listed oldest first.
    std::sort(sweep.takes.begin(), sweep.takes.end(),
              [](const LeftTake& a, const LeftTake& b) { return a.begun < b.begun; });
    if (!sweep.removed.isEmpty())
        qCInfo(lcPlatform).noquote() << "removed what an ended run left behind:" << sweep.removed.join(QStringLiteral(", "));
    for (const LeftTake& take : sweep.takes)
        qCInfo(lcPlatform).noquote() << "an ended run left the take" << take.path << "(" << take.label << ")";
    return sweep;
}

void dropTakeNote(const LeftTake& take)
{
    if (!take.note.isEmpty())
        ::unlink(QFile::encodeName(take.note).constData());
}

} // namespace platform
