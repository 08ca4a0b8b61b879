#pragma once
// The program's notes of the temporary files it makes, so that what a crash leaves behind goes at
// its next start: the hidden file a save writes beside the user's file, and the working, clipboard
// and mix files in the temporary folder. A note is a symbolic link in the program's journal folder,
// named after the process that made the file (its id) and the file's path, and pointing at the
// file. It is made as soon as the file exists and dropped once the file is in place or deleted;
// notes of files that went otherwise (renamed over a working file, say) stay until the sweep.
//
// The sweep removes what the notes of ended processes point at, with the peak cache made of it,
// and drops those notes. It never touches a file noted by a running process (this one or another
// instance of the program), nor any file that no note names, nor a file whose name does not end in
// ".tmp": a user's file is never one of them.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

// The journal folder of this process, made when missing; empty (the default) notes nothing.
void setTempJournalFolder(const QString& folder);
QString tempJournalFolder();
// The program's own journal: "temporaries" in its local data folder (the application's name must
// be set first).
QString defaultTempJournalFolder();

// Notes a temporary file of this process; forgets it again.
void noteTempFile(const QString& path);
void forgetTempFile(const QString& path);

// Whether a process of that id runs (one of another user counts as running).
bool processRuns(int64_t pid);

struct TempSweep {
    QStringList removed; // the files removed, peak caches included
    int notesDropped = 0;
};
// Sweeps the journal folder as described above.
TempSweep sweepTempJournal(const QString& folder);

} // namespace platform
