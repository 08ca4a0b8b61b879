#pragma once
// A WMA playlist (".plst"): a text file naming the audio files to play one after another, one a
// line; blank lines and lines starting with "#" are skipped, a name that is not absolute is taken
// from the playlist's folder. The WMA library imports a playlist given as "@" + its path as one
// WAV of all its files.
//
// The file is hostile input: it must be a small UTF-8 text file, and every entry a regular file
// (not a folder, a device or a pipe) that is neither the playlist itself nor another playlist,
// judged by what the entry leads to (links followed), not by its name alone.

#include <QString>
#include <QStringList>

namespace platform::codecs {

inline constexpr qint64 kMaxPlaylistBytes = 1024 * 1024;
inline constexpr int kMaxPlaylistEntries = 1000;

struct Playlist {
    enum class Status {
        Ok,
        CannotRead,   // missing, not a regular file, unreadable, too large, or not text
        Empty,        // no entry
        TooMany,      // more than kMaxPlaylistEntries entries
        EntryMissing, // an entry that is no regular file we may read (problem names it)
        EntryRefused, // an entry naming the playlist itself or another playlist (problem names it)
    };
    Status status = Status::Ok;
    QStringList files;   // absolute, cleaned paths in playlist order
    QString problem;     // the entry that made the status, as written in the file
};

Playlist readPlaylist(const QString& path);

// Whether a source of the WMA library names a playlist ("@" + path).
bool isPlaylistSource(const QString& source);

} // namespace platform::codecs
