/*
 * Implements the engine's edit calls. Each start call checks the handle cell and that playback is
 * stopped, opens the source WAV as input 0 and turns the selection into a frame range, then
 * describes every file to write as a list of pieces. launch checks the sizes and starts a
 * PolledProcess running runEditJob, storing its handle in *cell; the caller then polls, cancels
 * and closes the process through that handle. Cut and Copy without a target file share one
 * clipboard file, created in the temporary folder on first use and removed with this object.
 */
#include "platform/audio/EditProcesses.h"

#include "platform/base/Log.h"
#include "platform/base/Rounding.h"
#include "platform/files/TempJournal.h"
#include "platform/files/TempName.h"
#include "platform/audio/EditJob.h"
#include "platform/audio/PcmWave.h"
#include "platform/audio/PlayerCodes.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace platform::audio {

namespace {

using Kind = EditPiece::Kind;

constexpr int kUnitMilliseconds = 0;
constexpr int kUnitFrames = 1;

// A position in frames, or -1 when it is negative, its unit unknown, or it cannot be converted.
int64_t toFrames(int64_t value, int unit, uint32_t rate)
{
    // Every failure gives -1, so callers test only for a negative result.
    if (value < 0 || (unit != kUnitMilliseconds && unit != kUnitFrames))
        return -1;
    if (unit == kUnitFrames)
        return value;
    // Refuses a value whose product with the rate would overflow int64_t. Example: 1001 ms at
    // 44100 Hz gives 44144100 / 1000 = 44144.1, which rounds to 44144 frames.
    if (value > std::numeric_limits<int64_t>::max() / rate)
        return -1;
    return platform::divRoundHalfEven(value * int64_t(rate), 1000);
}

EditPiece copyOf(int input, int64_t first, int64_t frames)
{
    EditPiece piece;
    piece.input = input;
    piece.first = first;
    piece.frames = frames;
    return piece;
}

// The pieces that keep what lies outside [start, end) of input 0, around the given middle.
std::vector<EditPiece> around(int64_t start, int64_t end, int64_t frames, std::vector<EditPiece> middle = {})
{
    // Example: a 1000-frame file with start 200 and end 300 gives a copy of [0, 200), the middle
    // pieces, then a copy of [300, 1000). Pieces of zero frames, such as the first when start is
    // 0, are kept.
    std::vector<EditPiece> pieces{copyOf(0, 0, start)};
    pieces.insert(pieces.end(), middle.begin(), middle.end());
    pieces.push_back(copyOf(0, end, frames - end));
    return pieces;
}

// Whether two names lead to the same file, through links too.
bool samePath(const QString& a, const QString& b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    // Canonical paths resolve links but need both files to exist; an output not yet created falls
    // back to comparing absolute paths, which do not follow links.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

} // namespace

struct EditProcesses::Range {
    int64_t start = 0;
    int64_t end = 0;
    int64_t frames = 0; // of the file
};

// playing and tempFolder are asked on each call, not once: playback on every start, the temporary
// folder on each launch and on the clipboard's first use.
EditProcesses::EditProcesses(std::function<bool()> playing, std::function<QString()> tempFolder,
                             EditEnvironment environment)
    : m_playing(std::move(playing))
    , m_tempFolder(std::move(tempFolder))
    , m_environment(std::move(environment))
{
}

EditProcesses::~EditProcesses() = default;

EditProcesses::ClipboardFile::~ClipboardFile()
{
    // The temporary journal forgets the file only when it was actually removed.
    if (!path.isEmpty() && QFile::remove(path))
        platform::forgetTempFile(path);
}

uint16_t EditProcesses::openRange(uint32_t* cell, const QString& file, int64_t start, int64_t end, int unit,
                                  uint16_t emptyCode, EditJob& job, Range& range)
{
    // Runs first, so *cell is 0 before any later failure.
    if (const uint16_t code = prepareStart(cell))
        return code;
    EditInput input;
    if (const uint16_t code = openEditInput(file, input))
        return code;
    // min and max accept a selection given end first.
    const int64_t from = toFrames(std::min(start, end), unit, input.format.samplesPerSec);
    const int64_t to = toFrames(std::max(start, end), unit, input.format.samplesPerSec);
    // A negative from covers a negative position, an unknown unit and an overflow alike.
    if (from < 0 || to > input.frames)
        return PlayerCode::PositionBeyondSize;
    // emptyCode Ok lets an empty selection through, as paste, mute, trim and insert need.
    if (from == to && emptyCode != PlayerCode::Ok)
        return emptyCode;
    range = {from, to, input.frames};
    // The source becomes input 0, which every piece built from range refers to.
    job.inputs.push_back(std::move(input));
    return PlayerCode::Ok;
}

uint16_t EditProcesses::clipboard(QString& path)
{
    // Created once and reused by every later cut, copy and paste; no temporary folder yields
    // BadTempLocation.
    if (m_clipboard.path.isEmpty()) {
        const QString folder = m_tempFolder();
        QString error;
        m_clipboard.path = folder.isEmpty() ? QString() : platform::createTempFile(folder, QStringLiteral("clip"), &error);
        if (m_clipboard.path.isEmpty()) {
            qCWarning(lcPlatform).noquote() << "no clipboard file for the edits:"
                                            << (folder.isEmpty() ? QStringLiteral("no temporary folder") : error);
            return PlayerCode::BadTempLocation;
        }
    }
    path = m_clipboard.path;
    return PlayerCode::Ok;
}

uint16_t EditProcesses::launch(EditJob& job, uint32_t* cell)
{
    for (const EditTarget& output : job.outputs) {
        if (output.path.isEmpty())
            return PlayerCode::DiskWriteError;
        // Every output is checked before anything starts, so one output too large for a WAV fails
        // the whole call.
        const int64_t bytes = plannedFrames(output) * job.inputs.front().format.blockAlign;
        if (!fitsInWave(bytes)) {
            qCWarning(lcPlatform) << "an edit would write" << bytes << "bytes of samples into" << output.path
                                  << ", past the 4 GiB limit of a WAV";
            return PlayerCode::TooLarge;
        }
    }
    // The environment and working folder are filled in here, so callers build only inputs and
    // outputs.
    job.environment = m_environment;
    job.workingFolder = m_tempFolder();
    try {
        // The job moves into a shared_ptr the process function holds, so it lives as long as that
        // function; the caller's job is left moved-from.
        auto shared = std::make_shared<EditJob>(std::move(job));
        auto process = std::make_unique<platform::PolledProcess>(
            [shared](platform::PolledProcess::Control& control) { return runEditJob(*shared, control); });
        *cell = m_processes.add(std::move(process));
    } catch (const std::bad_alloc&) {
        return PlayerCode::OutOfMemory;
    }
    return PlayerCode::Ok;
}

uint16_t EditProcesses::prepareStart(uint32_t* cell) const
{
    // A null cell fails with InvalidHandle; otherwise *cell is zeroed so a failed start leaves no
    // old handle behind.
    if (!cell)
        return PlayerCode::InvalidHandle;
    *cell = 0;
    return m_playing() ? PlayerCode::PlaybackRunning : PlayerCode::Ok;
}

uint16_t EditProcesses::AudioPasteEx(const QString& target, int64_t position, int unit, uint32_t* cell, int,
                                     const QString& source, const QString& result)
{
    EditJob job;
    Range range;
    // The position is both ends of the range and emptyCode is Ok, so any position from 0 to the
    // file's end is accepted.
    if (const uint16_t code = openRange(cell, target, position, position, unit, PlayerCode::Ok, job, range))
        return code;
    QString clip = source;
    if (clip.isEmpty()) {
        // With no source given, the clipboard must hold a PCM WAV of at least one frame.
        if (!AudioEditCanPaste())
            return PlayerCode::NothingToPaste;
        clip = m_clipboard.path;
    }
    EditInput pasted;
    const uint16_t code = openEditInput(clip, pasted);
    // A clip that cannot be opened is reported as missing rather than as a plain open error.
    if (code == PlayerCode::CannotOpenFile)
        return PlayerCode::ClipFileMissing;
    if (code != PlayerCode::Ok)
        return code;
    if (!(pasted.format == job.inputs.front().format))
        return PlayerCode::ClipFormatDiffers;
    // The clip becomes input 1, pushed after the target so that index matches.
    const EditPiece inserted = copyOf(1, 0, pasted.frames);
    job.inputs.push_back(std::move(pasted));
    const QString output = result.isEmpty() ? target : result;
    // The output may be the target itself, since outputs stay under a temporary name until commit,
    // but not the clip being read.
    if (samePath(output, clip))
        return PlayerCode::FileInUse;
    // Start equal to end inserts the clip at the position without dropping any frames.
    job.outputs.push_back({output, around(range.start, range.start, range.frames, {inserted})});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioCut(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int reserved,
                                 const QString& result)
{
    // Checked before the clipboard is created, so a null cell or running playback never makes a
    // new clipboard file.
    if (const uint16_t code = prepareStart(cell))
        return code;
    QString clip;
    if (const uint16_t code = clipboard(clip))
        return code;
    return AudioCutInFile(file, start, end, unit, cell, reserved, clip, result);
}

uint16_t EditProcesses::AudioCutInFile(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int,
                                       const QString& target, const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::NoCutSelection, job, range))
        return code;
    const QString rest = result.isEmpty() ? file : result;
    // Two outputs are committed in order, the cut frames to target and then the rest; target must
    // differ from both the source and the rest's file, or one result would replace the other or
    // the source.
    if (samePath(target, file) || samePath(target, rest))
        return PlayerCode::FileInUse;
    job.outputs.push_back({target, {copyOf(0, range.start, range.end - range.start)}});
    job.outputs.push_back({rest, around(range.start, range.end, range.frames)});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioCopy(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int reserved)
{
    if (const uint16_t code = prepareStart(cell))
        return code;
    QString clip;
    if (const uint16_t code = clipboard(clip))
        return code;
    return AudioCopyInFile(file, start, end, unit, cell, reserved, clip);
}

uint16_t EditProcesses::AudioCopyInFile(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int,
                                        const QString& target)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::NoCopySelection, job, range))
        return code;
    if (samePath(target, file))
        return PlayerCode::FileInUse;
    job.outputs.push_back({target, {copyOf(0, range.start, range.end - range.start)}});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioClear(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int,
                                   const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::NoClearSelection, job, range))
        return code;
    // Clear keeps everything outside the range.
    job.outputs.push_back({result.isEmpty() ? file : result, around(range.start, range.end, range.frames)});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioCrop(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int,
                                  const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::NoCropSelection, job, range))
        return code;
    // Crop keeps only the range.
    job.outputs.push_back({result.isEmpty() ? file : result, {copyOf(0, range.start, range.end - range.start)}});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioEditMute(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell, int,
                                      int channels, const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::Ok, job, range))
        return code;
    EditPiece muted = copyOf(0, range.start, range.end - range.start);
    muted.kind = Kind::Mute;
    // Any channel value other than 1 or 2 mutes both channels.
    muted.channels = channels == 1 || channels == 2 ? channels : 3;
    job.outputs.push_back({result.isEmpty() ? file : result, around(range.start, range.end, range.frames, {muted})});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioEditTrimSilence(const QString& file, int64_t start, int64_t end, int unit, uint32_t* cell,
                                             int, uint16_t threshold, const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, start, end, unit, PlayerCode::Ok, job, range))
        return code;
    EditPiece trimmed = copyOf(0, range.start, range.end - range.start);
    trimmed.kind = Kind::TrimmedCopy;
    trimmed.threshold = threshold;
    job.outputs.push_back({result.isEmpty() ? file : result, around(range.start, range.end, range.frames, {trimmed})});
    return launch(job, cell);
}

uint16_t EditProcesses::AudioInsertSilence(const QString& file, int64_t position, int unit, uint32_t* cell, int,
                                           int64_t durationMs, const QString& result)
{
    EditJob job;
    Range range;
    if (const uint16_t code = openRange(cell, file, position, position, unit, PlayerCode::Ok, job, range))
        return code;
    const uint32_t rate = job.inputs.front().format.samplesPerSec;
    // Checked after openRange, so a bad cell, playback or position is reported first.
    if (durationMs < 0)
        return PlayerCode::PositionBeyondSize;
    // Guards durationMs x rate against overflow and, since the frames come out about a thousandth
    // of that, frames x blockAlign when launch sizes the output. Example: 500 ms at 44100 Hz gives
    // 22050 frames.
    if (durationMs > std::numeric_limits<int64_t>::max() / rate / job.inputs.front().format.blockAlign)
        return PlayerCode::TooLarge;
    EditPiece silence;
    silence.kind = Kind::Silence;
    silence.frames = platform::divRoundHalfEven(durationMs * int64_t(rate), 1000);
    job.outputs.push_back(
        {result.isEmpty() ? file : result, around(range.start, range.start, range.frames, {silence})});
    return launch(job, cell);
}

int EditProcesses::AudioEditProcessIsOver(uint32_t handle) const
{
    const platform::PolledProcess* process = m_processes.find(handle);
    // An unknown or closed handle reads as over, with progress 0 and reason InvalidHandle below.
    return !process || process->isOver() ? 1 : 0;
}

int EditProcesses::AudioEditGetProcessProgress(uint32_t handle) const
{
    const platform::PolledProcess* process = m_processes.find(handle);
    return process ? process->progress() : 0;
}

int EditProcesses::AudioEditGetReasonForProcessExit(uint32_t handle) const
{
    const platform::PolledProcess* process = m_processes.find(handle);
    return process ? process->exitReason() : PlayerCode::InvalidHandle;
}

uint16_t EditProcesses::AudioEditCancelPressed(uint32_t handle)
{
    platform::PolledProcess* process = m_processes.find(handle);
    if (!process)
        return PlayerCode::InvalidHandle;
    // Only asks; the process stops at its next look between two steps and then exits with
    // kProcessCancelled.
    process->cancel();
    return PlayerCode::Ok;
}

uint16_t EditProcesses::AudioEditCloseHandle(uint32_t* cell)
{
    if (!cell)
        return PlayerCode::InvalidHandle;
    // Zeroes the caller's cell before removing; a cell already 0 is a no-op returning Ok.
    const uint32_t handle = std::exchange(*cell, 0);
    if (handle == 0)
        return PlayerCode::Ok;
    return m_processes.remove(handle) ? PlayerCode::Ok : PlayerCode::InvalidHandle;
}

int EditProcesses::AudioEditCanPaste() const
{
    if (m_clipboard.path.isEmpty())
        return 0;
    PcmWave wave;
    // Pasting needs a PCM WAV of at least one frame in the clipboard file.
    return openPcmWave(m_clipboard.path, wave) == PlayerCode::Ok && wave.frames > 0 ? 1 : 0;
}

uint16_t EditProcesses::AudioEditSetUndoRedo(int)
{
    // Accepts and ignores its argument.
    return PlayerCode::Ok;
}

} // namespace platform::audio
