/*
 * Saves a track's working WAV under a file the user names and marks the record saved. SaveTrack
 * asks for the target and picks the conversion from its extension through kindOfExtension. It
 * hands the work to ConvertWaveToTarget, which copies a WAV on a worker or calls the injected MP3
 * or WMA exporter. Only after a conversion returned 0 does the record take the target's path, the
 * saved state and kind, and lastName become the target. Then the song information is asked for and
 * written as the file's tag.
 */
#include "recorder/tracks/TrackSave.h"

#include "recorder/Log.h"

#include "common/AudioFileTag.h"
#include "common/JobRunner.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QFileInfo>

namespace recorder {

namespace {

// Exact, case-sensitive match: callers lower the suffix first, so 'Show.MP3' maps to Mp3; any
// other suffix gives None.
TrackSourceKind kindOfExtension(const QString& suffix)
{
    if (suffix == QLatin1String("mp3"))
        return TrackSourceKind::Mp3;
    if (suffix == QLatin1String("wma"))
        return TrackSourceKind::Wma;
    if (suffix == QLatin1String("wav"))
        return TrackSourceKind::Wave;
    return TrackSourceKind::None;
}

} // namespace

// A voice record decides even when its rate is 0; the music record counts only without a voice
// one, and neither gives 0.
int mp3RateOfTracks(const TrackRecord* voice, const TrackRecord* music)
{
    if (voice)
        return voice->mp3BitRate;
    return music ? music->mp3BitRate : 0;
}

int ConvertWaveToTarget(const TrackSaveServices& services, const QString& sourceWav, const QString& target)
{
    // A missing working WAV fails before any copy or exporter runs.
    if (!QFileInfo(sourceWav).isFile())
        return SaveCode::SourceMissing;
    switch (kindOfExtension(QFileInfo(target).suffix().toLower())) {
    case TrackSourceKind::Wave:
        return CopyFileOnWorker(services.runner, sourceWav, target, QStringLiteral("Saving wave file..."),
                                services.copy);
    case TrackSourceKind::Mp3:
        // An exporter that was not injected falls out of the switch to the logged
        // CannotConvertFormat.
        if (!services.exportMp3)
            break;
        return services.exportMp3(sourceWav, target, services.mp3BitRate);
    case TrackSourceKind::Wma:
        if (!services.exportWma)
            break;
        return services.exportWma(sourceWav, target, services.wmaSettings);
    case TrackSourceKind::None:
        return SaveCode::BadExtension;
    }
    qCWarning(lcRecorder) << "no exporter for" << target;
    return SaveCode::CannotConvertFormat;
}

QString proposedSaveName(const QString& lastName)
{
    const QString name = QFileInfo(lastName).fileName();
    // Name up to its first dot: '/music/show.final.mp3' gives 'show'; with no dot indexOf is -1
    // and left returns the whole name.
    return name.left(name.indexOf(QLatin1Char('.')));
}

bool SaveTrack(const TrackSaveServices& services, TrackSide side, TrackRecord& track, QString& lastName)
{
    // Only a changed track is saved; any other state returns false without the dialog.
    if (track.state != kTrackChanged)
        return false;
    const platform::Messages& messages = services.messages;
    const bool voice = side == TrackSide::Voice;
    platform::FileDialogRequest request;
    request.title = voice ? QStringLiteral("Save Voice Track As") : QStringLiteral("Save Music Track As");
    request.filter = QStringLiteral("MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav");
    request.defaultExtension = QStringLiteral("mp3");
    request.overwritePrompt = true;
    // The dialog starts on the last saved name without its extensions.
    request.fileName = proposedSaveName(lastName);
    const platform::FileDialogResult chosen = messages.interaction().saveFile(request);
    if (!chosen.accepted || chosen.files.isEmpty())
        return false;
    const QString target = chosen.files.constFirst();
    const TrackSourceKind kind = kindOfExtension(QFileInfo(target).suffix().toLower());
    // The filter offers MP3 and WAV, but a typed .wma name passes this check and goes to the WMA
    // exporter.
    if (kind == TrackSourceKind::None) {
        messages.ShowErrorMessage(SaveCode::CannotConvertFormat);
        return false;
    }

    const int code = ConvertWaveToTarget(services, track.workingPath, target);
    // A cancelled conversion returns false and leaves the record unsaved.
    if (code == SaveCode::Cancelled) {
        // Nothing partial is ever left under the name, so the music side has nothing to report.
        if (voice)
            messages.ShowMessageBox(QStringLiteral("Save operation is aborted."), {},
                                    platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    if (code != 0) {
        qCWarning(lcRecorder) << "saving" << track.workingPath << "as" << target << "failed with code" << code;
        if (voice)
            messages.ShowMessageBox(QStringLiteral("Cannot save file to disk."), {},
                                    platform::MB_OK | platform::MB_ICONWARNING);
        else
            messages.ShowMessageBox(QStringLiteral("Cannot save file."), {}, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // The record changes only after a successful write, so every failure above leaves it as it
    // was.
    track.savedPath = target;
    track.state = kTrackSaved;
    track.savedKind = kind;
    lastName = target;
    // A WMA file carries no tag of ours, so there is nothing to ask for.
    if (kind != TrackSourceKind::Wma && services.askSongInformation) {
        // The dialog edits a copy, so cancelling it leaves the record's tag unchanged; true is
        // returned whatever WriteAudioFileTag does.
        TID3InfoRecord info = track.songInfo;
        if (services.askSongInformation(info)) {
            track.songInfo = info;
            WriteAudioFileTag(target, info, messages);
        }
    }
    return true;
}

} // namespace recorder
