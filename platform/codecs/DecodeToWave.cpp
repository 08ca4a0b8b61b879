/*
 * Converts one or more audio sources into a single PCM WAV. decodeAllToWave wraps run, turns an
 * allocation failure anywhere inside it into OutOfMemory, and logs each failure. run opens and
 * checks every source first, then compares the estimated output size with the folder's free space.
 * It then writes each source's blocks through a WaveWriter into a PendingFile and commits only
 * after every source has been read to its end and the writer has closed. The request supplies the
 * format, codec filter, cancel check and progress callback; the environment supplies free space, a
 * per-block hook and durability.
 */
#include "platform/codecs/DecodeToWave.h"

#include "platform/wave/WaveWrite.h"
#include "platform/base/Log.h"
#include "platform/files/PendingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <sys/stat.h>

namespace platform::codecs {

namespace {

// Samples a decoder may drop at the start and the end of a stream (an MP3 encoder's delay and
// padding come to about two frames of 1,152 samples), with room to spare.
constexpr int64_t kDecoderSlackFrames = 4 * 1152;

// The first bytes of the WAV we write, before the samples.
constexpr int64_t kWaveHeaderBytes = 46;

// Only nonzero codes from startWaveFile reach this; every code other than 160 counts as a header
// failure.
DecodeStatus statusOfHeaderCode(int code)
{
    // 160: the file itself could not be made; the others: its header.
    return code == 160 ? DecodeStatus::CannotCreate : DecodeStatus::HeaderFailed;
}

// The larger of the fixed allowance and a tenth of a second. At 44,100 Hz: max(4,608, 4,410) =
// 4,608 frames; at 96,000 Hz: max(4,608, 9,600) = 9,600.
int64_t slackFrames(uint32_t samplesPerSec)
{
    return std::max<int64_t>(kDecoderSlackFrames, samplesPerSec / 10);
}

// One source after another into one WAV, in the format the first one gives.
DecodeOutcome run(const QStringList& sources, const QString& target, const DecodeRequest& request,
                  const DecodeEnvironment& environment)
{
    DecodeOutcome outcome;
    // A failed outcome always reports zero frames, so a partial count never leaks out; the format,
    // once set, is kept.
    auto fail = [&](DecodeStatus status) {
        outcome.status = status;
        outcome.frames = 0;
        return outcome;
    };
    if (target.isEmpty() || sources.isEmpty())
        return fail(DecodeStatus::CannotCreate);
    // Every source is compared with the target before anything is opened or created, so the output
    // can never replace one of its own sources.
    for (const QString& source : sources)
        if (sameFile(source, target))
            return fail(DecodeStatus::SameFile);

    // All sources are opened and configured before the output exists, so a bad later source fails
    // the whole conversion without creating a file.
    std::vector<std::unique_ptr<AudioDecoder>> decoders;
    double seconds = 0;
    for (const QString& source : sources) {
        auto decoder = std::make_unique<AudioDecoder>();
        DecodeStatus status = decoder->open(source);
        if (status != DecodeStatus::Ok)
            return fail(status);
        PcmTarget wanted = request.target;
        // Later sources take the first decoder's resolved format, not the request's target, so all
        // of them share one rate, width and channel count.
        if (!decoders.empty()) {
            const WaveFormatEx& first = decoders.front()->outputFormat();
            wanted = {first.samplesPerSec, first.bitsPerSample, first.channels};
        }
        status = decoder->setTarget(wanted);
        if (status != DecodeStatus::Ok)
            return fail(status);
        const AudioFileInfo& info = decoder->info();
        // With a non-empty codec list, any other codec is reported as NotAudio even though it
        // would decode.
        if (!request.codecs.isEmpty() && !request.codecs.contains(info.codec))
            return fail(DecodeStatus::NotAudio);
        if (info.cutShort)
            return fail(DecodeStatus::Corrupt);
        // Sources with an unknown duration add nothing, so the space check covers only what the
        // files declare; with no duration at all, it is skipped.
        if (info.durationUs > 0)
            seconds += double(info.durationUs) / 1e6;
        decoders.push_back(std::move(decoder));
    }
    const WaveFormatEx format = decoders.front()->outputFormat();
    outcome.format = format;

    const QString folder = QFileInfo(target).absolutePath();
    if (seconds > 0) {
        // A hostile header may state any duration: the estimate is made in floating point and capped.
        const double bytes = seconds * format.samplesPerSec * format.blockAlign;
        // Example: 60 s at 44,100 Hz, 16-bit stereo (blockAlign 4) gives 60 × 44,100 × 4 =
        // 10,584,000 bytes, plus the 46-byte header.
        const int64_t needed = bytes > 1e18 ? int64_t(1e18) : kWaveHeaderBytes + int64_t(bytes);
        const int64_t free = environment.freeSpace ? environment.freeSpace(folder) : freeSpaceOf(folder);
        // A negative free value means the file system gave no answer; the conversion then goes
        // ahead.
        if (free >= 0 && free < needed) {
            qCWarning(lcPlatform) << "converting" << sources << "needs about" << needed << "bytes in" << folder
                                  << "but only" << free << "are free";
            return fail(DecodeStatus::NoSpace);
        }
    }

    // Writing goes to the pending file's own path; the target is untouched until commit().
    PendingFile pending(target);
    if (!pending.isValid())
        return fail(DecodeStatus::CannotCreate);
    auto writer = std::make_unique<WaveWriter>();
    const int header = startWaveFile(pending.path(), format, *writer);
    if (header != 0)
        return fail(statusOfHeaderCode(header));

    std::vector<uint8_t> block;
    int shown = 0;
    const int count = int(decoders.size());
    for (int index = 0; index < count; ++index) {
        AudioDecoder& decoder = *decoders[size_t(index)];
        for (;;) {
            // Cancel is checked before each block, so it takes effect at the latest after one
            // block.
            if (request.cancelled && request.cancelled())
                return fail(DecodeStatus::Cancelled);
            const DecodeStatus status = decoder.read(block);
            if (status != DecodeStatus::Ok)
                return fail(status);
            if (block.empty())
                break;
            WaveWriteError error = WaveWriteError::None;
            if (!WriteWaveData(writer, block.data(), int64_t(block.size()), &error))
                return fail(error == WaveWriteError::TooLarge ? DecodeStatus::TooLarge : DecodeStatus::WriteFailed);
            outcome.frames += int64_t(block.size()) / format.blockAlign;
            if (request.progress) {
                // 100 is kept for the moment the file is in place.
                const int percent = (index * 100 + decoder.inputPercent()) / count;
                shown = std::max(shown, std::min(percent, 99));
                request.progress(shown);
            }
            if (environment.blockWritten)
                environment.blockWritten();
        }
        const AudioFileInfo& info = decoder.info();
        // A source that gave no frames at all is Corrupt, even if read() never failed.
        if (decoder.decodedSourceFrames() == 0)
            return fail(DecodeStatus::Corrupt);
        // Example at 44,100 Hz: a header declaring 100,000 frames with 96,000 decoded is a gap of
        // 4,000, within the 4,608 slack, so it passes; 94,000 decoded fails.
        if (info.declaredFrames >= 0
            && info.declaredFrames - decoder.decodedSourceFrames() > slackFrames(info.samplesPerSec)) {
            qCWarning(lcPlatform) << sources[index] << "declares" << info.declaredFrames << "frames but holds only"
                                  << decoder.decodedSourceFrames();
            return fail(DecodeStatus::Corrupt);
        }
    }
    // A cancel that arrives after the last block still leaves the target unchanged, because it is
    // checked before the file is closed and committed.
    if (request.cancelled && request.cancelled())
        return fail(DecodeStatus::Cancelled);
    if (!CloseWaveFile(writer))
        return fail(DecodeStatus::WriteFailed);
    if (!pending.commit(environment.durability))
        return fail(DecodeStatus::CommitFailed);
    if (request.progress)
        request.progress(100);
    return outcome;
}

} // namespace

int64_t freeSpaceOf(const QString& folder)
{
    const QStorageInfo storage(folder);
    // Returns -1 when the storage is invalid or not ready; run treats that as enough space.
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat first;
    struct stat second;
    // When both names exist, device and inode are compared, so links and different spellings of
    // one file match. Otherwise the absolute paths are compared as text.
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

DecodeOutcome decodeToWave(const QString& source, const QString& target, const DecodeRequest& request,
                           const DecodeEnvironment& environment)
{
    return decodeAllToWave({source}, target, request, environment);
}

DecodeOutcome decodeAllToWave(const QStringList& sources, const QString& target, const DecodeRequest& request,
                              const DecodeEnvironment& environment)
{
    DecodeOutcome outcome;
    // bad_alloc from anywhere in run, including decoder creation and block growth, ends here; the
    // outcome is reset so it carries no format or frames.
    try {
        outcome = run(sources, target, request, environment);
    } catch (const std::bad_alloc&) {
        outcome = {};
        outcome.status = DecodeStatus::OutOfMemory;
    }
    // A cancel is logged for information only; every other failure is logged as a warning with its
    // description.
    if (outcome.status == DecodeStatus::Cancelled)
        qCInfo(lcPlatform) << "converting" << sources << "was cancelled";
    else if (outcome.status != DecodeStatus::Ok)
        qCWarning(lcPlatform).nospace() << "converting " << sources << " into " << target
                                        << " failed: " << describe(outcome.status);
    return outcome;
}

} // namespace platform::codecs
