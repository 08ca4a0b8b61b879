/*
 * Claims unique take files through the temporary journal, renames takes the user must keep, and
 * drives the Voice & Music and overdub takes through the engine and the music-track library. A
 * take's flags are set only by a successful start() and cleared by stop(), and position() reads 0
 * outside that span. A finished take reaches its track through the job runner's polled paste.
 */
#include "recorder/takes/TakeRecording.h"

#include "recorder/Log.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/files/FileRemoval.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace recorder {

QString takeFileName(const QString& folder, const QString& holds)
{
    // The take's file is created here, empty and exclusively, so no other file of the folder can
    // have its name; the engine writes the take over it.
    constexpr int kAttempts = 100;
    // Each attempt makes a fresh temporary name. Only a derived name that another file already
    // holds leads to another attempt.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString temporary = platform::createTempFile(folder, QStringLiteral("LOD"));
        if (temporary.isEmpty())
            return {};
        // The last three characters are replaced whatever they are, so "LODx.abc" becomes
        // "LODx.wav".
        const QString take = temporary.left(temporary.size() - 3) + QStringLiteral("wav");
        // A name in use is passed over before it is noted: the note of another's file would give
        // that file to the next start.
        const bool free = !QFileInfo(take).exists() && !QFileInfo(take).isSymLink();
        // The note is written before the file is created, so the take file never exists without
        // its note.
        if (free)
            platform::noteTakeFile(take, holds);
        QFile file(take);
        // NewOnly fails when the file appeared after the check above, so the name is claimed only
        // by a file this call made.
        const bool created = free && file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        platform::removeFileInBackground(temporary);
        if (created)
            return take;
        // An attempt that did not make the file takes its note back.
        if (free)
            platform::forgetTempFile(take);
        // No file under the name means the open itself failed, which a new name would not cure. An
        // existing file means another took the name, so the loop tries again.
        if (!QFileInfo::exists(take)) {
            qCWarning(lcRecorder) << "cannot create the take file" << take << ":" << file.errorString();
            return {};
        }
    }
    qCWarning(lcRecorder) << "no free take file name in" << folder << "after" << kAttempts << "attempts";
    return {};
}

QString keepTake(const QString& take, const QString& what, const QDateTime& recorded)
{
    if (!QFileInfo::exists(take)) {
        qCWarning(lcRecorder) << "the take" << take << "is gone: nothing of it can be kept";
        return {};
    }
    const QFileInfo file(take);
    // QFile::rename does not overwrite, so a second take of the same kind in the same second fails
    // below and keeps its old name.
    const QString kept = file.dir().filePath(
        QStringLiteral("Recording %1 %2.wav").arg(recorded.toString(QStringLiteral("yyyy-MM-dd hh.mm.ss")), what));
    if (!QFile::rename(take, kept)) {
        qCWarning(lcRecorder) << "the take" << take << "keeps its name: it cannot be renamed" << kept;
        return take;
    }
    // The user's file now: no sweep may take it.
    platform::forgetTempFile(take);
    return kept;
}

uint16_t VoiceAndMusicTake::start(const QString& voiceWav, const QString& musicWav, const WaveFormatEx& format,
                                  int outputDevice)
{
    // The record source is not used by the engine: every input is its own single source.
    if (const uint16_t code =
            m_engine.AudioStartRecord(voiceWav, format.samplesPerSec, format.bitsPerSample, format.channels, 0))
        return code;
    // Prepared while the voice records, the music take runs on the voice capture's clock.
    if (const uint16_t code = m_music.PrepareMusicTrack(musicWav, format, outputDevice)) {
        // A failed music start stops the voice again, and the flags stay as they were.
        m_engine.AudioStopRecord();
        return code;
    }
    m_running = true;
    m_paused = false;
    return 0;
}

uint16_t VoiceAndMusicTake::pause()
{
    // The engine pauses first. When it refuses, the music take is not touched and paused() keeps
    // its value.
    if (const uint16_t code = m_engine.PauseRecording())
        return code;
    m_music.PauseMusicRecording();
    m_paused = true;
    return 0;
}

uint16_t VoiceAndMusicTake::resume()
{
    if (const uint16_t code = m_engine.ResumeRecording())
        return code;
    m_music.ResumeMusicRecording();
    m_paused = false;
    return 0;
}

uint16_t VoiceAndMusicTake::stop(bool musicEnded)
{
    // Both are stopped before either code is looked at. For example, voice 0 and music 5 give 5,
    // or 0 when musicEnded is set, while voice 3 gives 3 either way.
    const uint16_t voice = m_engine.AudioStopRecord();
    const uint16_t music = m_music.StopMusicTrackRecording();
    m_running = false;
    m_paused = false;
    return voice || musicEnded ? voice : music;
}

int64_t VoiceAndMusicTake::position() const
{
    // The voice capture's frame count stands for both files, since the music take runs on its
    // clock.
    return m_running ? m_engine.AudioGetRecordPosition(1) : 0;
}

uint16_t OverdubTake::start(OverdubSide side, const QString& takeWav, const WaveFormatEx& format,
                            const QString& playWav, int64_t playStart, int outputDevice)
{
    // A take without playback keeps placedAt at 0, and the overdub calls below write the frame
    // into it.
    m_placedAt = 0;
    // The playback starts first: the take is lined up with the frame of it heard when recording
    // begins.
    if (!playWav.isEmpty()) {
        if (const uint16_t code = m_engine.AudioPlayWave(playWav, playStart, 1, 0, 0, 0))
            return code;
    }
    uint16_t code = 0;
    if (side == OverdubSide::Voice) {
        code = playWav.isEmpty()
                   ? m_engine.AudioStartRecord(takeWav, format.samplesPerSec, format.bitsPerSample, format.channels, 0)
                   : m_engine.AudioStartOverdubRecord(takeWav, format.samplesPerSec, format.bitsPerSample,
                                                      format.channels, 0, 1, &m_placedAt);
    } else {
        code = playWav.isEmpty() ? m_music.PrepareMusicTrack(takeWav, format, outputDevice)
                                 : m_music.PrepareMusicTrackOverdub(takeWav, format, outputDevice, 1, &m_placedAt);
    }
    // A failed take stops the playback it started, and side and running stay as before.
    if (code) {
        if (!playWav.isEmpty())
            m_engine.AudioStop();
        return code;
    }
    m_side = side;
    m_running = true;
    return 0;
}

uint16_t OverdubTake::stop(bool takeEnded)
{
    const uint16_t code = m_side == OverdubSide::Voice ? m_engine.AudioStopRecord() : m_music.StopMusicTrackRecording();
    // The playback is stopped whether or not one was playing.
    m_engine.AudioStop();
    m_running = false;
    // A take that ended by itself reports 0 even when its stop call failed.
    return takeEnded ? 0 : code;
}

int64_t OverdubTake::position() const
{
    if (!m_running)
        return 0;
    return m_side == OverdubSide::Voice ? m_engine.AudioGetRecordPosition(1) : m_music.MusicGetRecordPosition(1);
}

int insertTake(JobRunner& runner, platform::audio::AudioEngine& engine, const platform::Messages& messages,
               const TakeInsert& insert, int64_t position)
{
    // The runner polls the paste through these calls on the engine. The lambda starts the paste
    // and leaves its handle in the cell the runner supplies.
    EditProcessCalls<platform::audio::AudioEngine> calls(engine);
    return runner.runLibraryProcess(
        JobKind::EditProcess, calls,
        [&](uint32_t* cell) {
            return int(engine.AudioPasteEx(insert.track, position, 1, cell, 0, insert.take, insert.result));
        },
        QStringLiteral("Inserting Recording"), false, messages, PlayerErrorToMessageId);
}

} // namespace recorder
