/*
 * Carries a chosen file into the voice or music slot and keeps the two slots in one recording
 * format and one length. Each load first fills a local TrackRecord, and only a load that succeeded
 * drops the slot's old track (working WAV, peak cache, display) and takes its place. The first
 * track present sets m_recordingFormat. Later tracks are converted to it by unifyFormat through
 * the host, and showTracks pads the shorter working WAV so both have the same data size before the
 * displays are reloaded. Every display and control change goes through TrackHost.
 */
#include "recorder/tracks/TrackRoads.h"

#include "recorder/Log.h"

#include "common/ErrCodes.h"
#include "common/Util.h"
#include "controls/PeakCache.h"
#include "platform/files/FileRemoval.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace recorder {

namespace {

TrackSide otherSide(TrackSide side) { return side == TrackSide::Voice ? TrackSide::Music : TrackSide::Voice; }

QString trackName(TrackSide side)
{
    return side == TrackSide::Voice ? QStringLiteral("Voice Track") : QStringLiteral("Music Track");
}

// Open dialog request shared by the import roads and File > Open; only files that exist can be
// chosen.
platform::FileDialogRequest openRequest(const QString& title, const QString& filter)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    request.fileMustExist = true;
    request.overwritePrompt = true;
    return request;
}

// Two tracks compare equal only when rate, depth and channel count all match, which is what
// decides whether a track must be converted.
WaveFormatEx formatOf(const platform::audio::AudioFileInfo& info)
{
    return makePcmFormat(info.samplesPerSec, info.bitsPerSample, uint16_t(info.channels));
}

} // namespace

TrackRoads::TrackRoads(TrackLoadServices& services, BusyFlag& busy, TrackHost& host)
    : m_services(services), m_busy(busy), m_host(host)
{
}

void TrackRoads::dropTrack(TrackSide side)
{
    std::optional<TrackRecord>& track = slot(side);
    if (!track)
        return;
    // Without a tempFolder service the peak cache name is formed with an empty folder.
    const QString tempFolder = m_services.tempFolder ? m_services.tempFolder() : QString();
    // Both paths are read from the record before it is reset, which must come last.
    platform::removeFileInBackground(GetPeakFileName(track->workingPath, tempFolder));
    platform::removeFileInBackground(track->workingPath);
    m_host.closeTrackDisplay(side);
    track.reset();
}

void TrackRoads::unloadTrack(TrackSide side)
{
    const std::optional<TrackRecord>& track = slot(side);
    if (!track)
        return;
    // A track never saved has no saved file, so no peak cache named after one.
    if (!track->savedPath.isEmpty()) {
        const QString peaks = GetPeakFileName(track->savedPath, m_services.tempFolder ? m_services.tempFolder() : QString());
        // Only a file that checks as a peak cache is removed, so a user's file under the cache's
        // name survives.
        if (controls::isPeakFile(peaks))
            QFile::remove(peaks);
    }
    dropTrack(side);
}

bool TrackRoads::retakeTrack(TrackSide side)
{
    std::optional<TrackRecord>& track = slot(side);
    if (!track)
        return false;
    platform::audio::AudioFileInfo info;
    // The track is dropped before the mapped error is shown, so no display stays on a WAV the
    // player cannot read.
    if (const int code = m_services.fileInfo(track->workingPath, info)) {
        dropTrack(side);
        ShowMappedError(m_services.messages, code, PlayerErrorToMessageId);
        return false;
    }
    track->fileInfo = info;
    track->waveFormat = formatOf(info);
    track->state = kTrackChanged;
    // Sample rate 0 means no recording format yet, so any format is kept; e.g. a 44100 Hz track
    // edited to 22050 Hz against a 44100 Hz recording format goes on to conversion.
    if (m_recordingFormat.samplesPerSec == 0 || track->waveFormat == m_recordingFormat)
        return true;
    // The editor keeps saving under the name it was given: the converted WAV takes that name.
    const QString name = track->workingPath;
    // unifyFormat moves track->workingPath to the converted WAV through the host's setWorkingPath;
    // on failure the track is already dropped and the reason shown.
    if (!unifyFormat(side))
        return false;
    const QString converted = track->workingPath;
    const QString tempFolder = m_services.tempFolder ? m_services.tempFolder() : QString();
    // The cache named after the converted path would belong to no track once that file takes the
    // old name.
    QFile::remove(GetPeakFileName(converted, tempFolder));
    // On a failed rename the track stays usable on the converted file, so true is still returned.
    if (::rename(QFile::encodeName(converted).constData(), QFile::encodeName(name).constData()) != 0) {
        qCWarning(lcRecorder) << "the converted track" << converted << "cannot take the name" << name;
        // The track stays on the converted WAV; the editor's later saves are no longer taken back.
        return true;
    }
    track->workingPath = name;
    return true;
}

void TrackRoads::forgetClosedTracks()
{
    // The closed tracks' format is kept before the sample rate is cleared to 0, so the next track
    // loaded sets a new recording format.
    m_previousFormat = m_recordingFormat;
    m_recordingFormat = WaveFormatEx();
    m_mixed = MixedFile();
}

bool TrackRoads::askSaveBeforeReplacing(TrackSide side)
{
    const std::optional<TrackRecord>& current = slot(side);
    // An absent track, or one not changed since its save, is replaced without asking.
    if (!current || current->state != kTrackChanged)
        return true;
    const int answer = m_services.messages.ShowMessageBox(
        QStringLiteral("Do you want to save the already recorded %1?").arg(trackName(side)),
        QStringLiteral("Vexal Audio"), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    if (answer == platform::IDCANCEL)
        return false;
    // No lets the replace go ahead; Yes goes on only when the host's save succeeded and the record
    // is still present and marked saved.
    return answer != platform::IDYES || (m_host.saveTrack(side) && slot(side) && slot(side)->state == kTrackSaved);
}

void TrackRoads::importTrack(TrackSide side)
{
    if (!askSaveBeforeReplacing(side))
        return;
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(
        openRequest(QStringLiteral("Select File For %1").arg(trackName(side)),
                    QStringLiteral("MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav|WMA Files (*.WMA)|*.wma")));
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    // Only the first chosen file is loaded.
    loadIntoTrack(side, chosen.files.constFirst());
}

void TrackRoads::importRecordedCall(TrackSide side, const QString& file)
{
    // With no file the message is shown and the track is left alone, without the save question.
    if (file.isEmpty()) {
        m_services.messages.ShowMessageBox(QStringLiteral("Could not load the Recorded File."),
                                           QString::fromLatin1(kRecorderCaption),
                                           platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    if (askSaveBeforeReplacing(side))
        loadIntoTrack(side, file);
}

bool TrackRoads::loadIntoTrack(TrackSide side, const QString& path, const LoadOptions& options)
{
    TrackRecord loaded;
    // The load fills a local record, so on failure the slot's track, files and display stay as
    // they were; the loader has already shown its message.
    const int code = side == TrackSide::Voice ? LoadVoiceFile(path, m_services, m_busy, loaded, options)
                                              : LoadMusicFile(path, m_services, m_busy, loaded, options);
    if (code != 0)
        return false;
    // The old track's working WAV and peak cache are deleted only now, after the new file loaded.
    dropTrack(side);
    slot(side) = loaded;

    // The first track to arrive fixes the recording format; later ones are converted to it.
    if (m_recordingFormat.samplesPerSec == 0)
        m_recordingFormat = loaded.waveFormat;
    else if (!unifyFormat(side)) {
        // unifyFormat has dropped the new track, so the control state is worked out again from
        // what is left.
        showPresentTracks();
        return false;
    }
    showTracks(side);
    return true;
}

void TrackRoads::showPresentTracks()
{
    // E.g. voice alone gives VoiceWithoutMusic and no track gives NoTrack.
    m_host.setControlState(m_voice && m_music ? ControlState::BothTracks
                           : m_voice          ? ControlState::VoiceWithoutMusic
                           : m_music          ? ControlState::MusicWithoutVoice
                                              : ControlState::NoTrack);
}

void TrackRoads::loadTrackFile(TrackSide side, const QString& path)
{
    LoadOptions options;
    options.state = kTrackSaved;
    if (!loadIntoTrack(side, path, options))
        return;
    // Set after the display steps, so the track counts as saved and leaving it asks nothing.
    slot(side)->state = kTrackSaved;
}

void TrackRoads::LoadVoiceAndMusicTracks(const QString& voicePath, const QString& musicPath)
{
    LoadOptions options;
    options.state = kTrackSaved;
    TrackRecord voice;
    TrackRecord music;
    const bool voiceLoaded = LoadVoiceFile(voicePath, m_services, m_busy, voice, options) == 0;
    // The music file is tried only when the voice file loaded; after a failed voice load both
    // slots keep what they held.
    const bool musicLoaded = voiceLoaded && LoadMusicFile(musicPath, m_services, m_busy, music, options) == 0;
    if (voiceLoaded) {
        // Each slot is replaced only for a file that loaded.
        dropTrack(TrackSide::Voice);
        m_voice = voice;
    }
    if (musicLoaded) {
        dropTrack(TrackSide::Music);
        m_music = music;
    }
    // Without a recording format the music track's format wins, so with both loaded only the voice
    // track can need converting.
    if (m_recordingFormat.samplesPerSec == 0 && (m_music || m_voice))
        m_recordingFormat = m_music ? m_music->waveFormat : m_voice->waveFormat;
    // unifyFormat drops a track it cannot convert, after showing why.
    for (TrackSide side : {TrackSide::Voice, TrackSide::Music}) {
        // unifyFormat dereferences the slot, so empty slots are skipped.
        if (slot(side))
            unifyFormat(side);
    }
    // showTracks on the voice side also pads and reloads the music side when it is present.
    if (m_voice)
        showTracks(TrackSide::Voice);
    else if (m_music)
        showTracks(TrackSide::Music);
    else
        showPresentTracks();
    // The kept tracks of a saved mix: leaving them asks nothing.
    for (TrackSide side : {TrackSide::Voice, TrackSide::Music}) {
        // showTracks marks the other track changed after padding; this sets both back to saved.
        if (slot(side))
            slot(side)->state = kTrackSaved;
    }
}

bool TrackRoads::unifyFormat(TrackSide side)
{
    // Precondition: the side's slot holds a track.
    TrackRecord& track = *slot(side);
    if (track.waveFormat == m_recordingFormat)
        return true;
    const platform::Messages& messages = m_services.messages;
    // The conversion window shows its own failure and moves the record to the converted WAV, which
    // is why workingPath is read again below.
    if (m_host.convertTrackFormat(side, track.workingPath, m_recordingFormat) != 0) {
        dropTrack(side);
        return false;
    }
    platform::audio::AudioFileInfo info;
    if (const int code = m_services.fileInfo(track.workingPath, info)) {
        dropTrack(side);
        ShowMappedError(messages, code, PlayerErrorToMessageId);
        return false;
    }
    // A conversion that left the old format would give two tracks that cannot be padded or mixed.
    if (formatOf(info) != m_recordingFormat) {
        dropTrack(side);
        messages.ShowErrorMessage(LoadCode::FormatNotConverted);
        return false;
    }
    track.fileInfo = info;
    track.waveFormat = formatOf(info);
    return true;
}

void TrackRoads::showTracks(TrackSide side)
{
    const TrackSide other = otherSide(side);
    // With both tracks present the working WAVs are padded to one data size; e.g. voice 1,000,000
    // bytes and music 1,500,000 bytes appends 500,000 bytes of silence to the voice WAV.
    if (std::optional<TrackRecord>& otherTrack = slot(other)) {
        QString padded;
        // Silence is written as 128 when the recording format is 8-bit. With equal sizes the voice
        // WAV is named as padded, so the host hears of Voice.
        if (EqualizeTrackLengths(m_services.runner, m_voice->workingPath, m_music->workingPath,
                                 m_recordingFormat.bitsPerSample == 8, &padded))
            m_host.padded(padded == m_voice->workingPath ? TrackSide::Voice : TrackSide::Music);
        for (TrackSide each : {TrackSide::Voice, TrackSide::Music}) {
            platform::audio::AudioFileInfo info;
            // Padding changed the frame counts; a file that cannot be read keeps its old
            // information.
            if (m_services.fileInfo(slot(each)->workingPath, info) == 0)
                slot(each)->fileInfo = info;
        }
        m_host.reloadTrack(other);
        m_host.setCaretToStart(other);
        // The other track's file may just have been padded, so it counts as changed.
        otherTrack->state = kTrackChanged;
    }
    m_host.reloadTrack(side);
    m_host.setControlState(m_voice && m_music             ? ControlState::BothTracks
                           : side == TrackSide::Voice ? ControlState::VoiceWithoutMusic
                                                      : ControlState::MusicWithoutVoice);
    // The layout uses the side's frame count after padding, so it matches the other display.
    m_host.showTrackLayout(side, slot(side)->fileInfo.frames);
}

void TrackRoads::FileOpenMenuClick()
{
    const platform::Messages& messages = m_services.messages;
    const QStringList filters{QStringLiteral("Wave Files (*.wav)|*.wav"), QStringLiteral("MP3 Files (*.mp3)|*.mp3"),
                              QStringLiteral("WMA Files (*.WMA)|*.wma"),
                              QStringLiteral("All Supported Media Types |*.mp3;*.wav;*.wma")};
    // The four filters are joined into one '|'-separated string for the dialog.
    const platform::FileDialogResult chosen =
        messages.interaction().openFile(openRequest(QString(), filters.join(QLatin1Char('|'))));
    if (!chosen.accepted || chosen.files.isEmpty())
        return;
    const QString& path = chosen.files.constFirst();
    // Loading over a voice track the user chose to keep would orphan its working file.
    if (QFileInfo(path).isFile() && m_voice && !m_host.closeTracks())
        return;

    LoadOptions options;
    options.state = kTrackSaved;
    // A failed MP3 or WMA conversion is not reported again by the loader on this road.
    options.reportConversionFailure = false;
    options.copyCaption = QStringLiteral("Opening file...");
    TrackRecord loaded;
    // Loaded into a local record, so the voice slot is untouched on failure.
    if (LoadVoiceFile(path, m_services, m_busy, loaded, options) != 0)
        return;
    if (m_host.openVoiceDisplay(loaded.workingPath, QStringLiteral("Building Voice Track Peaks...")) != 0) {
        // The record is not in the slot yet, so dropTrack cannot clean up: the working WAV and its
        // peak cache are removed here.
        const QString tempFolder = m_services.tempFolder ? m_services.tempFolder() : QString();
        QFile::remove(GetPeakFileName(loaded.workingPath, tempFolder));
        QFile::remove(loaded.workingPath);
        return;
    }
    // The record takes the voice slot only once its display opened; the music slot and the
    // recording format are not touched here.
    m_voice = loaded;
    const QFileInfo file(path);
    // For the upload road; e.g. 'show.mp3' gives the extension '.mp3' and the file's size.
    m_mixed = {path, QLatin1Char('.') + file.suffix(), GetFileSizeByName(path)};
    m_host.showOpenedFile(file.fileName());
}

} // namespace recorder
