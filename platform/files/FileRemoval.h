#pragma once
// Removing the programs' own large files (working copies, takes, the silence of a padding) without
// waiting for the kernel to free them: unlinking an hour of audio that sits in the page cache keeps
// the caller for tens of milliseconds, which the GUI thread cannot spare. The name goes at once, as
// with a plain remove; the file is held open across its unlink and closed on a worker thread, where
// that last close frees its pages and blocks. A crash before the close loses nothing: the kernel
// frees an unlinked file when its last holder ends.

#include <QString>

namespace platform {

// Removes the file's name now and leaves the freeing of its data to the worker; a note of it in the
// journal of temporary files goes too. True when the name was removed; false, as QFile::remove, for
// a missing file or one that cannot be unlinked.
bool removeFileInBackground(const QString& path);

// Waits until every file handed over so far has been closed (and so freed, unless another link or
// holder keeps it).
void waitForBackgroundRemovals();

} // namespace platform
