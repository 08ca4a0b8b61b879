/*
 * Turns the takes a sweep hands back into kept recordings. Each take's peak file is removed and a
 * take without audio is deleted. The rest are renamed through keepTake, their notes are dropped,
 * and they are grouped by pid and sorted by their newest take. Two text builders then describe the
 * result to the user.
 */
#include "recorder/takes/TakeRecovery.h"

#include "recorder/Log.h"
#include "recorder/takes/TakeRecording.h"

#include "common/ErrCodes.h"
#include "platform/files/FileRemoval.h"
#include "platform/wave/WaveUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>

namespace recorder {

namespace {

// "No whole frame of data": a take the run had only begun.
constexpr int kNoFrames = 164;

bool holdsAudio(const QString& take)
{
    uint32_t frames = 0;
    // Code 0 with no frames, or code 164, removes the take, while any other failing code keeps it.
    const int code = ReadWaveFormat(take, &frames, nullptr);
    // A take whose header cannot be read otherwise is kept: what it holds is the user's to judge.
    return code == 0 ? frames > 0 : code != kNoFrames;
}

QString when(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

} // namespace

// Voice comes first, then music, then the others, and an empty voice or music is left out.
QStringList RecoveredRecording::files() const
{
    QStringList all;
    for (const QString& file : {voice, music})
        if (!file.isEmpty())
            all << file;
    return all + others;
}

QList<RecoveredRecording> keepLeftTakes(const QList<platform::LeftTake>& takes)
{
    // The sweep gives the takes oldest first: the last of a run and a track is its newest.
    std::map<int64_t, RecoveredRecording> runs;
    for (const platform::LeftTake& take : takes) {
        // The peak file beside the take, for example "dir/LODx.vxp" for "dir/LODx.wav", is removed
        // whether or not the take is kept.
        const QString peaks = QFileInfo(take.path).dir().filePath(QFileInfo(take.path).completeBaseName()
                                                                  + QStringLiteral(".vxp"));
        platform::removeFileInBackground(peaks);
        if (!holdsAudio(take.path)) {
            qCInfo(lcRecorder) << "the take" << take.path << "an ended run left holds no audio: it goes";
            platform::removeFileInBackground(take.path);
            platform::dropTakeNote(take);
            continue;
        }
        // The note is dropped even when the take could not be renamed, and only a vanished take is
        // left out of the runs.
        const QString kept = keepTake(take.path, take.label, take.begun);
        platform::dropTakeNote(take);
        if (kept.isEmpty())
            continue;
        // Takes with the same pid belong to one run, and std::map keeps one entry per pid.
        RecoveredRecording& run = runs[take.pid];
        QString& track = take.label == QLatin1String(kVoiceTake)   ? run.voice
                         : take.label == QLatin1String(kMusicTake) ? run.music
                                                                   : run.others.emplaceBack();
        // Takes come oldest first, so an earlier take of the same track moves to others and the
        // newer one takes its place. A fresh entry of others is empty and moves nothing.
        if (!track.isEmpty())
            run.others << track;
        track = kept;
        run.begun = std::max(run.begun, take.begun);
    }
    QList<RecoveredRecording> recordings;
    for (auto& [pid, run] : runs)
        recordings << run;
    // Sorting by newest take puts the newest recording last.
    std::sort(recordings.begin(), recordings.end(),
              [](const RecoveredRecording& a, const RecoveredRecording& b) { return a.begun < b.begun; });
    return recordings;
}

QString recoveredRecordingQuestion(const RecoveredRecording& recording)
{
    QStringList names;
    // Paths use the platform's separators and go one per line into the question.
    for (const QString& file : recording.files())
        names << QDir::toNativeSeparators(file);
    return QStringLiteral("%1 ended unexpectedly during a recording begun %2. What was recorded is kept in:\n%3\n\n"
                          "Do you want to load it into the recording window now?")
        .arg(QString::fromLatin1(kRecorderCaption), when(recording.begun), names.join(QLatin1Char('\n')));
}

QString keptRecordingsLine(const QList<RecoveredRecording>& recordings)
{
    // Each folder once, then the names of the files kept in it.
    QStringList folders;
    QHash<QString, QStringList> names;
    for (const RecoveredRecording& recording : recordings) {
        for (const QString& file : recording.files()) {
            const QFileInfo info(file);
            const QString folder = QDir::toNativeSeparators(info.absolutePath());
            // The list keeps the order in which folders first appear, which the hash alone would
            // not. For example, "a/x.wav", "a/y.wav" and "b/z.wav" give "a (x.wav, y.wav); b
            // (z.wav)".
            if (!names.contains(folder))
                folders << folder;
            names[folder] << info.fileName();
        }
    }
    if (folders.isEmpty())
        return {};
    QStringList places;
    for (const QString& folder : folders)
        places << QStringLiteral("%1 (%2)").arg(folder, names.value(folder).join(QStringLiteral(", ")));
    return QStringLiteral("The recording of a run that ended unexpectedly is kept in %1.")
        .arg(places.join(QStringLiteral("; ")));
}

} // namespace recorder
