/*
 * Reads a playlist file into an ordered list of absolute paths and refuses the whole list at the
 * first bad line. The checks go by file status from stat, which follows links, so what an entry
 * actually reaches decides, not only its name.
 */
#include "platform/codecs/Playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

#include <sys/stat.h>

namespace platform::codecs {

namespace {

// What path leads to, links followed; nothing when it cannot be reached.
std::optional<struct stat> statusOf(const QString& path)
{
    struct stat info{};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool isRegularFile(const QString& path)
{
    const std::optional<struct stat> info = statusOf(path);
    return info && S_ISREG(info->st_mode);
}

bool isPlaylistName(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("plst"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool isPlaylistSource(const QString& source)
{
    return source.startsWith(QLatin1Char('@'));
}

Playlist readPlaylist(const QString& path)
{
    Playlist list;
    // Every failure returns with the file list emptied, so a caller never sees a partial list next
    // to a failing status.
    const auto fail = [&list](Playlist::Status status, const QString& problem = {}) {
        list.status = status;
        list.files.clear();
        list.problem = problem;
        return list;
    };
    QFile file(path);
    // The regular-file check comes first, so the size limit is only read from a regular file, and
    // before any byte is loaded.
    if (!isRegularFile(path) || file.size() > kMaxPlaylistBytes || !file.open(QIODevice::ReadOnly))
        return fail(Playlist::Status::CannotRead);
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return fail(Playlist::Status::CannotRead);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fail(Playlist::Status::CannotRead);

    const QDir folder = QFileInfo(path).absoluteDir();
    const std::optional<struct stat> self = statusOf(path);
    // Splitting on '\n' and trimming also drops a trailing '\r', so files with CRLF line ends read
    // the same.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // This is checked before an entry is added, so exactly 1000 entries pass and the 1001st
        // gives TooMany.
        if (list.files.size() >= kMaxPlaylistEntries)
            return fail(Playlist::Status::TooMany);
        // absoluteFilePath leaves an absolute line as it is and joins any other line to the
        // playlist's folder; cleanPath then folds "." and ".." parts.
        const QString entry = QDir::cleanPath(folder.absoluteFilePath(line));
        const std::optional<struct stat> target = statusOf(entry);
        if (!target || !S_ISREG(target->st_mode) || !QFileInfo(entry).isReadable())
            return fail(Playlist::Status::EntryMissing, line);
        // What the entry leads to decides, not its own name: a link named .wav may lead to a
        // playlist, and any name, link or not, to this very file.
        const bool itself = self && target->st_dev == self->st_dev && target->st_ino == self->st_ino;
        // The name is checked both as written and as its canonical path, so a link to a .plst file
        // is refused as well. A line starting with '@' is refused too.
        if (itself || isPlaylistName(entry) || isPlaylistName(QFileInfo(entry).canonicalFilePath())
            || isPlaylistSource(line))
            return fail(Playlist::Status::EntryRefused, line);
        list.files << entry;
    }
    if (list.files.isEmpty())
        return fail(Playlist::Status::Empty);
    return list;
}

} // namespace platform::codecs
