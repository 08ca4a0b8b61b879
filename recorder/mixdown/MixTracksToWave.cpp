/*
 * Mixes two PCM working tracks block by block and hands each mixed block to a sink, which either
 * writes a WAV or feeds another consumer. MixTracks opens both tracks and checks that they are 8-
 * or 16-bit mono or stereo PCM in one shared format. It trims the mix to whole frames of the
 * shorter track, then calls the sink's begin, one write per block, and end. Progress and the stop
 * request pass through MixProgress's atomics with relaxed ordering. MixTracksToWave wraps the loop
 * with a local sink that creates, writes and closes the target WAV.
 */
#include "recorder/mixdown/MixTracksToWave.h"

#include "recorder/Log.h"

#include "platform/wave/WaveRead.h"
#include "platform/wave/WaveWrite.h"
#include "platform/audio/MixData.h"

#include <QFileInfo>

#include <algorithm>
#include <new>
#include <vector>

namespace recorder {

namespace {

bool mixable(const WaveFormatEx& format)
{
    // Tying blockAlign to channels and bits makes the frame 1, 2 or 4 bytes, which MixTracks uses
    // both to round the mix length and to turn byte offsets into frame numbers.
    return format.formatTag == WAVE_FORMAT_PCM && (format.bitsPerSample == 8 || format.bitsPerSample == 16)
        && (format.channels == 1 || format.channels == 2) && format.samplesPerSec > 0
        && format.blockAlign == format.channels * format.bitsPerSample / 8;
}

bool sameFormat(const WaveFormatEx& a, const WaveFormatEx& b)
{
    // Tag and block alignment are not compared here because mixable has already tied block
    // alignment to channels and bits.
    return a.channels == b.channels && a.samplesPerSec == b.samplesPerSec && a.bitsPerSample == b.bitsPerSample;
}

// Reads exactly count bytes; a short read is a damaged track.
bool readFully(platform::RiffFile& file, uint8_t* buffer, int64_t count)
{
    // A read may return fewer bytes than asked, so the loop keeps reading; zero or a negative
    // count ends it as a failure.
    while (count > 0) {
        const int64_t n = file.read(buffer, count);
        if (n <= 0)
            return false;
        buffer += n;
        count -= n;
    }
    return true;
}

platform::audio::MixGains mixGains(const TrackGains& gains)
{
    // The mix uses the Mixed route of the engine gains; the four values fill MixGains in order:
    // first track left and right, then second track left and right.
    const EngineGains engine = engineGains(gains, GainRoute::Mixed);
    return {engine.volume->firstLeft, engine.volume->firstRight, engine.volume->secondLeft,
            engine.volume->secondRight};
}

} // namespace

TrackGains MixFader::gainsAt(int64_t frame) const
{
    // Without automation a null pointer is passed, so the value comes from the fixed fader
    // position alone.
    return trackGains(faderValueAt(automation ? &*automation : nullptr, fader, frame), voiceTrim, musicTrim);
}

int MixTracks(const MixRequest& request, MixProgress& progress, MixSink& sink)
{
    // Checked before opening, so a missing file gets its own code instead of the open failure.
    if (!QFileInfo(request.voiceWav).isFile() || !QFileInfo(request.musicWav).isFile())
        return MixCode::TrackMissing;

    TWaveReader voice, music;
    if (OpenWaveForRead(request.voiceWav, voice, platform::RiffFile::Mode::Read, false) != WaveReadCode::Ok
        || OpenWaveForRead(request.musicWav, music, platform::RiffFile::Mode::Read, false) != WaveReadCode::Ok
        || !mixable(voice.format) || !mixable(music.format)) {
        qCWarning(lcRecorder) << "cannot open" << request.voiceWav << "or" << request.musicWav << "for mixing";
        return MixCode::CannotOpen;
    }
    if (!sameFormat(voice.format, music.format)) {
        qCWarning(lcRecorder) << "the tracks" << request.voiceWav << "and" << request.musicWav
                              << "have different formats and are not mixed";
        return MixCode::CannotMix;
    }

    const WaveFormatEx& format = voice.format;
    const int64_t frameBytes = format.blockAlign;
    // Rounded down to whole frames of the shorter track: with 4-byte frames, 1000 and 998 data
    // bytes give 998 / 4 * 4 = 996 bytes to mix.
    const int64_t total = std::min<int64_t>(voice.dataSize, music.dataSize) / frameBytes * frameBytes;
    progress.total.store(total, std::memory_order_relaxed);

    std::vector<uint8_t> first, second;
    try {
        first.resize(std::size_t(kMixBlockBytes));
        second.resize(std::size_t(kMixBlockBytes));
    } catch (const std::bad_alloc&) {
        return MixCode::NoMemory;
    }

    // When begin fails, end is never called and nothing has been written.
    if (const int code = sink.begin(format, total))
        return code;
    int result = MixCode::Ok;
    int saturated = 0;
    for (int64_t done = 0; done < total;) {
        if (progress.stop.load(std::memory_order_relaxed)) {
            result = MixCode::Cancelled;
            break;
        }
        // kMixBlockBytes (65280) is a multiple of 1, 2 and 4, so every block holds whole frames
        // and done stays frame aligned; only the last block can be shorter.
        const int64_t count = std::min(kMixBlockBytes, total - done);
        if (!readFully(*voice.handle, first.data(), count) || !readFully(*music.handle, second.data(), count)) {
            qCWarning(lcRecorder) << "a track ended early while mixing" << request.voiceWav << request.musicWav;
            result = MixCode::ReadFailed;
            break;
        }
        // The music block is mixed into the voice buffer, which is then written. Gains come from
        // the block's first frame: the second 16-bit stereo block starts at byte 65280, which is
        // frame 16320. saturated accumulates across blocks.
        platform::audio::mixData(first.data(), count, second.data(), count, format.channels, format.bitsPerSample,
                                 request.preventSaturation, &saturated, mixGains(request.fader.gainsAt(done / frameBytes)));
        if (const int code = sink.write(first.data(), count)) {
            result = code;
            break;
        }
        done += count;
        progress.done.store(done, std::memory_order_relaxed);
        if (request.afterBlock)
            request.afterBlock(done);
    }
    // Set even after a stop or failure, reporting clipping in the blocks mixed so far.
    progress.saturated.store(saturated != 0, std::memory_order_relaxed);
    // end runs on every path after a successful begin, so the sink can close or join; its code
    // counts only when the loop itself succeeded.
    const int ended = sink.end(result == MixCode::Ok);
    return result == MixCode::Ok ? ended : result;
}

int MixTracksToWave(const MixRequest& request, MixProgress& progress)
{
    // Repeats MixTracks' check so that a missing track is reported as 479 before a missing target
    // name is reported as 480.
    if (!QFileInfo(request.voiceWav).isFile() || !QFileInfo(request.musicWav).isFile())
        return MixCode::TrackMissing;
    if (request.targetWav.isEmpty())
        return MixCode::NoTarget;
    // The WAV written block by block; a failed write has closed the file already.
    class WaveSink : public MixSink {
    public:
        explicit WaveSink(const QString& path)
            : m_path(path)
        {
        }
        int begin(const WaveFormatEx& format, int64_t) override
        {
            // The target takes the voice track's rate, bits and channels; the total size is
            // ignored because the writer is fed block by block.
            m_target = CreateWaveFile(m_path, format.samplesPerSec, format.bitsPerSample, format.channels);
            if (m_target)
                return MixCode::Ok;
            qCWarning(lcRecorder) << "cannot create the mix" << m_path;
            return MixCode::CannotCreate;
        }
        int write(const uint8_t* data, int64_t count) override
        {
            if (WriteWaveData(m_target, data, count))
                return MixCode::Ok;
            qCWarning(lcRecorder) << "cannot write the mix" << m_path;
            m_failed = true;
            return MixCode::WriteFailed;
        }
        int end(bool) override
        {
            // After a failed write the loop already holds WriteFailed, so end returns Ok and that
            // code stays the result.
            if (m_failed || CloseWaveFile(m_target))
                return MixCode::Ok;
            qCWarning(lcRecorder) << "cannot finish the mix" << m_path;
            return MixCode::WriteFailed;
        }

    private:
        QString m_path;
        WaveWriterHandle m_target{};
        bool m_failed = false;
    } sink(request.targetWav);
    return MixTracks(request, progress, sink);
}

} // namespace recorder
