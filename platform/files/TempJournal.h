#pragma once
// The program's notes of the temporary files it makes, so that what a crash leaves behind goes at
// its next start: the hidden file a save writes beside the user's file, the working, clipboard and
// mix files in the temporary folder, and the takes being recorded. A note is a symbolic link in the
// program's journal folder, named after the process that made the file (its id) and the file's
// path, and pointing at the file. It is made before the file exists (createTempFile makes it for
// every name it gives) and dropped once the file is in place or deleted; notes of files that went
// otherwise (renamed over a working file, say) stay until the sweep.
//
// The sweep removes what the notes of ended processes point at, with the peak cache made of it,
// and drops those notes. It never touches a file noted by a running process (this one or another
// instance of the program), nor any file that no note names, nor a file whose name does not end in
// ".tmp" (".wav" for a take): a user's file is never one of them. A take that holds a user's
// recording is not removed but handed back to the caller, whose note stays until the caller has
// kept the take somewhere (dropTakeNote).

#include <QDateTime>
#include <QList>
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

// Notes a temporary file of this process before it is made; forgets it again. Forgetting a file
// that was never noted does nothing.
void noteTempFile(const QString& path);
void forgetTempFile(const QString& path);
// Notes a take (a ".wav" the engine records into) before it is made. label says what it holds, in
// letters ("Voice"); a take without one is scratch (the pads' own music file) and goes like any
// temporary file.
void noteTakeFile(const QString& path, const QString& label);

// Whether a process of that id runs (one of another user counts as running; one that has ended and
// waits for its parent to notice, a zombie, does not).
bool processRuns(int64_t pid);

// A take an ended process left: its recording, kept in the file until the caller drops its note.
struct LeftTake {
    QString path;
    QString label;
    int64_t pid = 0;
    QDateTime begun; // when the take was noted, in local time
    QString note;
};

struct TempSweep {
    QStringList removed; // the files removed, peak caches included
    int64_t removedBytes = 0;
    int notesDropped = 0;
    QList<LeftTake> takes; // in the order they were begun
    // Processes other than this one whose notes stay because they still run.
    QList<int64_t> running;
};
// Sweeps the journal folder as described above: the notes of every process, or of the one given.
TempSweep sweepTempJournal(const QString& folder, int64_t onlyPid = 0);

// The take is kept (or loaded) elsewhere: its note goes, the file stays.
void dropTakeNote(const LeftTake& take);

} // namespace platform
