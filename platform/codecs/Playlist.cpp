#include "platform/codecs/Playlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

namespace platform::codecs {

namespace {

bool isRegularFile(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool isPlaylistSource(const QString& source)
{
    return source.startsWith(QLatin1Char('@'));
}

Playlist readPlaylist(const QString& path)
{
    Playlist list;
    const auto fail = [&list](Playlist::Status status, const QString& problem = {}) {
        list.status = status;
        list.files.clear();
        list.problem = problem;
        return list;
    };
    QFile file(path);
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
    const QString self = QFileInfo(path).canonicalFilePath();
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (list.files.size() >= kMaxPlaylistEntries)
            return fail(Playlist::Status::TooMany);
        const QString entry = QDir::cleanPath(folder.absoluteFilePath(line));
        if (!isRegularFile(entry) || !QFileInfo(entry).isReadable())
            return fail(Playlist::Status::EntryMissing, line);
        if (QFileInfo(entry).canonicalFilePath() == self
            || QFileInfo(entry).suffix().compare(QLatin1String("plst"), Qt::CaseInsensitive) == 0
            || isPlaylistSource(line))
            return fail(Playlist::Status::EntryRefused, line);
        list.files << entry;
    }
    if (list.files.isEmpty())
        return fail(Playlist::Status::Empty);
    return list;
}

} // namespace platform::codecs
