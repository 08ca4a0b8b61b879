/*
 * Records a take of the pads: each output fill, or each captured block when the take follows
 * capture, mixes the live pads into silence, writes the mix to the wave file through TakeWriter,
 * and then passes it to attenuate before it is heard. Pads are added, replaced, stopped and
 * reclaimed under m_padMutex, the same lock render takes. An overdub take starts out holding:
 * render only counts frames until the first pad arrives, and then the held count minus the output
 * latency becomes the file's leading silence. start hands the take over only once the file and the
 * stream are both open. stop closes the stream before it finishes the file.
 */
#include "platform/audio/MusicTake.h"

#include "platform/base/Log.h"
#include "platform/audio/MixData.h"
#include "platform/audio/PcmWave.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/audio/StreamErrorName.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {

namespace {

// Frames per render pass; it sizes both scratch buffers, so no pass may be longer.
constexpr int64_t kPassFrames = 4096;

} // namespace

// Only overdub takes begin holding. m_monitor holds one second of audio, rate times frameBytes
// bytes.
MusicTake::MusicTake(MusicTakeSetup setup)
    : m_setup(std::move(setup))
    , m_holding(m_setup.overdub)
    , m_padScratch(std::size_t(kPassFrames * m_setup.format.frameBytes()))
    , m_renderScratch(std::size_t(kPassFrames * m_setup.format.frameBytes()))
    , m_monitor(std::size_t(m_setup.format.rate) * m_setup.format.frameBytes())
{
}

MusicTake::~MusicTake()
{
    // A take destroyed without stop still closes its stream and finishes its file.
    stop();
}

uint16_t MusicTake::start(MusicTakeSetup setup, std::unique_ptr<MusicTake>& take)
{
    // The take is built before the stream so the callbacks can capture its address; made owns it
    // until success, so an early return destroys it, and its stop finishes any file already
    // created.
    std::unique_ptr<MusicTake> made(new MusicTake(std::move(setup)));
    MusicTake* self = made.get();
    const MusicTakeSetup& s = made->m_setup;
    WaveWriterHandle file = CreateWaveFile(s.path, s.format.rate, s.format.bits, s.format.channels);
    if (!file)
        return PlayerCode::CannotOpenRecordFile;
    made->m_writer = std::make_unique<TakeWriter>(std::move(file), s.format, s.backend->realTime(),
                                                  [self] { self->endedByItself(PlayerCode::DiskWriteError); });
    OutputStream::Callbacks callbacks;
    callbacks.fill = [self](void* buffer, int64_t frames) { return self->fillOutput(buffer, frames); };
    callbacks.drained = [] {};
    // When the take follows capture, the output is only a monitor and losing it leaves recording
    // running; otherwise the output drives the recording, and its loss ends the take.
    callbacks.failed = [self](StreamError error) {
        if (self->followsCapture()) {
            qCWarning(lcPlatform) << "the pads' output stopped:" << streamErrorName(error)
                                  << "- the music take goes on unheard";
            return;
        }
        qCWarning(lcPlatform) << "the pads' output stopped:" << streamErrorName(error) << "- the music take ends";
        self->endedByItself(error == StreamError::DeviceLost ? PlayerCode::MusicOutputRemoved
                                                             : PlayerCode::CannotOpenOutput);
    };
    StreamError error = StreamError::None;
    made->m_stream = s.backend->openOutput(s.device, s.format, std::move(callbacks), &error);
    if (!made->m_stream) {
        qCWarning(lcPlatform) << "cannot open the pads' output"
                              << (s.device.isEmpty() ? QStringLiteral("(default)") : s.device) << "-"
                              << streamErrorName(error);
        // Only FormatRefused is reported as a format problem; every other open failure is
        // CannotOpenOutput.
        return error == StreamError::FormatRefused ? PlayerCode::FormatNotSupported : PlayerCode::CannotOpenOutput;
    }
    take = std::move(made);
    return PlayerCode::Ok;
}

void MusicTake::endedByItself(uint16_t code)
{
    uint16_t none = PlayerCode::Ok;
    // The compare-exchange from Ok lets only the first end code stick and calls takeEnded once,
    // whichever callback fails first.
    if (m_endCode.compare_exchange_strong(none, code, std::memory_order_acq_rel))
        m_setup.takeEnded(code);
}

void MusicTake::setPaused(bool paused)
{
    // Pausing acts on the output only when the output drives the take; a capture-following take's
    // monitor output is left running.
    if (!followsCapture() && m_stream)
        m_stream->setPaused(paused);
}

bool MusicTake::render(uint8_t* out, int64_t frames)
{
    const StreamFormat& format = m_setup.format;
    const int frameBytes = format.frameBytes();
    // Starts from silence, 128 for unsigned 8-bit samples and 0 otherwise, so a pass with no live
    // pads is silent.
    std::memset(out, format.bits == 8 ? 128 : 0, std::size_t(frames * frameBytes));
    const std::lock_guard lock(m_padMutex);
    // addPad ends holding before it adds a pad, so while holding m_pads is empty and only the held
    // count grows; false tells the caller these frames are not for the file.
    if (m_holding) {
        m_held += frames;
        return false;
    }
    for (const auto& pad : m_pads) {
        if (pad->ended)
            continue;
        const int64_t got = pad->source->read(m_padScratch.data(), frames);
        // A pad whose reader fell behind keeps its timing: the frames it missed are passed over.
        if (got < frames && !pad->source->atEnd())
            pad->source->skip(frames - got);
        // Only the frames read are mixed; the rest of a short pass keeps the silence written
        // above.
        if (got > 0)
            mixFrames(out, m_padScratch.data(), got, format.channels, format.bits, MixGains{}, false);
        if (pad->source->atEnd()) {
            // An ended pad stays in m_pads, skipped by later passes, until reclaimEndedPads or
            // stop removes it; padEnded is called from inside render, under m_padMutex.
            pad->ended = true;
            m_setup.padEnded(pad->index, pad->generation);
        }
    }
    return true;
}

// What the output renders ahead of what is heard.
int64_t MusicTake::outputLatency()
{
    const int64_t rendered = m_rendered.load(std::memory_order_acquire);
    // 48000 frames rendered with 46000 audible gives 2000; the result is clamped at 0, and is 0
    // without a stream.
    return m_stream ? std::max<int64_t>(0, rendered - m_stream->audibleFrames()) : 0;
}

void MusicTake::endHolding()
{
    if (!m_setup.overdub)
        return;
    const int64_t latency = outputLatency(); // the backend's lock: not under ours
    const std::lock_guard lock(m_padMutex);
    // Only the first call acts; later pads and stop find holding already ended.
    if (!m_holding)
        return;
    m_holding = false;
    // 10000 held frames with 2000 of output latency start the file with 8000 frames of silence.
    m_writer->setLeadingSilence(std::max<int64_t>(0, m_held - latency));
}

int64_t MusicTake::frames()
{
    if (m_setup.overdub) {
        const int64_t latency = outputLatency();
        const std::lock_guard lock(m_padMutex);
        // While holding, this reports the same held-minus-latency the file will start with, so the
        // count does not jump when holding ends.
        if (m_holding)
            return std::max<int64_t>(0, m_held - latency);
    }
    return m_writer->frames();
}

void MusicTake::attenuate(uint8_t* data, int64_t frames)
{
    const float gain = m_attenuation.load(std::memory_order_relaxed);
    const MixGains gains{gain, gain, gain, gain};
    mixFrames(data, nullptr, frames, m_setup.format.channels, m_setup.format.bits, gains, false);
}

int64_t MusicTake::fillOutput(void* buffer, int64_t frames)
{
    const StreamFormat& format = m_setup.format;
    const int frameBytes = format.frameBytes();
    auto* out = static_cast<uint8_t*>(buffer);
    if (followsCapture()) {
        const int64_t available = int64_t(m_monitor.readAvailable()) / frameBytes;
        // At 48000 Hz, more than 24000 queued frames are cut back to the newest 4800, which bounds
        // the monitor's delay to a tenth of a second.
        if (available > int64_t(format.rate) / 2)
            m_monitor.skip(std::size_t((available - format.rate / 10) * frameBytes));
        const int64_t got = int64_t(m_monitor.read(out, std::size_t(frames * frameBytes))) / frameBytes;
        // A short read is padded with silence; the callback always reports the whole request
        // filled.
        std::memset(out + got * frameBytes, format.bits == 8 ? 128 : 0, std::size_t((frames - got) * frameBytes));
        return frames;
    }
    for (int64_t done = 0; done < frames;) {
        // Passes are capped at kPassFrames because render reads each pad into m_padScratch, which
        // holds only that many frames.
        const int64_t n = std::min(kPassFrames, frames - done);
        uint8_t* part = out + done * frameBytes;
        if (render(part, n))
            m_writer->push(part, n);
        // The file gets the mix before attenuation, so the attenuation changes only what is heard.
        attenuate(part, n);
        // Every frame given to the output is counted, held or not, for outputLatency.
        m_rendered.fetch_add(n, std::memory_order_acq_rel);
        done += n;
    }
    return frames;
}

void MusicTake::follow(int64_t framesSoFar)
{
    // Sets the file's leading silence directly, without the latency subtraction done by
    // endHolding.
    m_writer->setLeadingSilence(framesSoFar);
}

void MusicTake::captured(int64_t frames)
{
    const int frameBytes = m_setup.format.frameBytes();
    uint8_t* part = m_renderScratch.data();
    while (frames > 0) {
        const int64_t n = std::min(kPassFrames, frames);
        // Unlike fillOutput, the result of render is ignored, so held passes still push their
        // silence to the writer.
        render(part, n);
        m_writer->push(part, n);
        attenuate(part, n);
        // The output catches up by itself (see fillOutput); what does not fit is not heard.
        const std::size_t room = m_monitor.writeAvailable() / frameBytes * frameBytes;
        m_monitor.write(part, std::min(room, std::size_t(n * frameBytes)));
        frames -= n;
    }
}

uint16_t MusicTake::addPad(const QString& path, int index, bool loop, uint32_t generation)
{
    PcmWave wave;
    if (const uint16_t code = openPcmWave(path, wave))
        return code;
    // The wave must match the take's format exactly, since render mixes its samples without
    // converting them.
    if (checkStreamable(wave.format) != PlayerCode::Ok || !(wave.streamFormat() == m_setup.format))
        return PlayerCode::FormatNotSupported;
    if (wave.frames == 0)
        return PlayerCode::NoDataToPlay;
    auto pad = std::make_unique<Pad>();
    pad->index = index;
    pad->generation = generation;
    const int64_t frames = wave.frames;
    pad->source = std::make_unique<WaveSource>(std::move(wave), 0, frames, loop, *m_setup.prefetcher,
                                               m_setup.backend->realTime());
    // Holding ends before the pad joins m_pads, so render never sees a pad while holding.
    endHolding();
    // Replaced pads are moved out here and destroyed when the function returns, after the lock is
    // released, so their teardown does not hold up render.
    std::vector<std::unique_ptr<Pad>> replaced;
    {
        const std::lock_guard lock(m_padMutex);
        for (auto it = m_pads.begin(); it != m_pads.end();) {
            // Every pad with this index is replaced, whether ended or not.
            if ((*it)->index == index) {
                replaced.push_back(std::move(*it));
                it = m_pads.erase(it);
            } else {
                ++it;
            }
        }
        m_pads.push_back(std::move(pad));
    }
    return PlayerCode::Ok;
}

bool MusicTake::stopPad(int index)
{
    std::unique_ptr<Pad> stopped;
    {
        const std::lock_guard lock(m_padMutex);
        const auto it = std::find_if(m_pads.begin(), m_pads.end(),
                                     [&](const auto& pad) { return pad->index == index && !pad->ended; });
        if (it == m_pads.end())
            return false;
        stopped = std::move(*it);
        m_pads.erase(it);
    }
    return true;
}

std::vector<MusicTake::StoppedPad> MusicTake::takePads(bool onlyCurrent)
{
    std::vector<std::unique_ptr<Pad>> taken;
    {
        const std::lock_guard lock(m_padMutex);
        // Walking from the back makes onlyCurrent take the most recently added live pad; the
        // result lists pads newest first, and ended pads stay.
        for (auto it = m_pads.end(); it != m_pads.begin();) {
            --it;
            if ((*it)->ended)
                continue;
            taken.push_back(std::move(*it));
            it = m_pads.erase(it);
            if (onlyCurrent)
                break;
        }
    }
    std::vector<StoppedPad> stopped;
    for (const auto& pad : taken)
        stopped.push_back({pad->index, pad->generation});
    return stopped;
}

std::vector<MusicTake::StoppedPad> MusicTake::stopCurrentPad()
{
    return takePads(true);
}

std::vector<MusicTake::StoppedPad> MusicTake::stopAllPads()
{
    return takePads(false);
}

void MusicTake::reclaimEndedPads()
{
    std::vector<std::unique_ptr<Pad>> ended;
    // ended is declared before the lock, so it outlives it and the pads are destroyed after the
    // lock is released.
    const std::lock_guard lock(m_padMutex);
    for (auto it = m_pads.begin(); it != m_pads.end();) {
        if ((*it)->ended) {
            ended.push_back(std::move(*it));
            it = m_pads.erase(it);
        } else {
            ++it;
        }
    }
}

uint16_t MusicTake::stop()
{
    endHolding();
    // The stream is closed first so that no fill renders or pushes while the writer finishes.
    if (m_stream) {
        m_stream->close();
        m_stream.reset();
    }
    const uint16_t written = m_writer ? m_writer->finish() : PlayerCode::Ok;
    const uint16_t ended = m_endCode.load(std::memory_order_acquire);
    // A self-reported end takes precedence over the writer's own result.
    const uint16_t code = ended != PlayerCode::Ok ? ended : written;
    std::vector<std::unique_ptr<Pad>> pads;
    {
        const std::lock_guard lock(m_padMutex);
        pads = std::move(m_pads);
        // A moved-from vector is only valid but unspecified, so it is cleared to leave m_pads
        // empty.
        m_pads.clear();
    }
    return code;
}

} // namespace platform::audio

