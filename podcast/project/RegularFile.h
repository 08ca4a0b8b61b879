#pragma once
// Local files the builder reads: only regular files. A name may point at a FIFO, a device or a
// folder (a project can name anything as an episode's audio); opening one of those for reading can
// wait for ever, so such a file is refused before it is opened, and a size is learnt without opening
// the file at all.
#include <QByteArray>
#include <QString>

#include <optional>

namespace podcast {

// The size of the regular file at path (symbolic links followed), from its directory entry; nothing
// for a missing file and for anything that is not a regular file.
std::optional<qint64> regularFileSize(const QString& path);

enum class RegularFileRead { Ok, Missing, NotRegular, TooLarge, Unreadable };

// The bytes of the regular file at path when it holds at most limit bytes. The buffer grows with
// what is read, so a small file costs little whatever the limit. why (optional) gets the reason of
// a failure.
RegularFileRead readRegularFile(const QString& path, qint64 limit, QByteArray& bytes, QString* why = nullptr);

} // namespace podcast
