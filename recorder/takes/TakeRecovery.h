#pragma once
// The takes a run of the recorder left when it ended unexpectedly (killed, or the system went
// down), which the start-up sweep of the journal hands back. Each that holds audio is kept at once
// as a file of its own, "Recording <date> <time> Voice.wav" (or Music) in its folder, so that
// nothing depends on the user's answer; then the newest recording is offered as the tracks of the
// recording window. A take that holds no audio goes.

#include "platform/files/TempJournal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace recorder {

// What one ended run had recorded, kept.
struct RecoveredRecording {
    QDateTime begun;    // when its newest take began
    QString voice;      // the kept voice and music tracks; empty when the run left none
    QString music;
    QStringList others; // older takes of the run (a take being inserted, say), kept beside
    // Every file kept of it.
    QStringList files() const;
};

// Keeps the takes as above and drops their notes: one recording for each run, oldest first.
QList<RecoveredRecording> keepLeftTakes(const QList<platform::LeftTake>& takes);

// The question that offers the recording back as the tracks of the recording window.
QString recoveredRecordingQuestion(const RecoveredRecording& recording);
// One line that tells where the recordings are kept (each file named); empty for none.
QString keptRecordingsLine(const QList<RecoveredRecording>& recordings);

} // namespace recorder
