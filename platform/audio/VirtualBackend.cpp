/*
 * Simulates a sound server in memory. Each open stream is an Output or Input record that is shared
 * through a shared_ptr by the backend's stream list and by the handle returned to the caller.
 * advance() runs the clock one period at a time under the single mutex: it generates input frames,
 * asks outputs to fill their queues, and moves frames from queue to audible. Every callback (fill,
 * drained, captured, failed) runs while that mutex is held, so a callback must not call a locking
 * method of this backend or of a handle, or it blocks on the mutex its own thread already holds.
 */
#include "platform/audio/VirtualBackend.h"

#include "platform/base/Rounding.h"
#include "platform/audio/PcmWave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace platform::audio {

// Per-output state; it stays in m_outputStreams after the handle closes, so inspection by index
// keeps working.
struct VirtualBackend::Output {
    QString device;
    StreamFormat format;
    OutputStream::Callbacks callbacks;
    bool open = true;
    bool failed = false;
    bool paused = false;
    bool ended = false;   // fill() gave fewer frames than asked
    bool drained = false; // drained() was called
    std::vector<uint8_t> queue; // handed over, not audible yet
    // Scratch space that fill() writes into, sized to the frames asked for; only the frames it
    // reports are copied on to queue.
    std::vector<uint8_t> buffer;
    // Frames moved from queue to audible, counted since open; flush() does not lower it.
    int64_t audible = 0;
    // Every audible byte in order, appended only while m_keep is on.
    QByteArray audio;
};

struct VirtualBackend::Input {
    QString device;
    StreamFormat format;
    InputStream::Callbacks callbacks;
    bool open = true;
    bool failed = false;
    int64_t openedAt = 0; // the clock when it was opened
    // Copied from m_inputLatency at open, so later setInputLatency() calls leave open streams
    // unchanged.
    int64_t latency = 0;
    // Frames captured so far; it sets the sine phase, the offset into the WAV samples and the
    // loopback read position.
    int64_t position = 0;
    std::vector<uint8_t> buffer;
    QByteArray audio;
};

// The caller's view of one Output; each method takes the backend's mutex, so the backend has to
// exist whenever a handle method or destructor runs.
class VirtualBackend::OutputHandle : public OutputStream {
public:
    OutputHandle(VirtualBackend& backend, std::shared_ptr<Output> state)
        : m_backend(backend)
        , m_state(std::move(state))
    {
    }
    ~OutputHandle() override { close(); }

    int64_t audibleFrames() override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        return m_state->audible;
    }
    void setPaused(bool paused) override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        m_state->paused = paused;
    }
    // The dropped frames are gone; fill() is asked again at the next period.
    void flush() override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        // Only queued, not yet audible frames are dropped; audible is kept, and clearing ended
        // lets runOutput call fill() again.
        m_state->queue.clear();
        m_state->ended = false;
        m_state->drained = false;
    }
    void close() override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        // Only marks the stream closed; advance() then skips it and failStreams() ignores it.
        m_state->open = false;
    }

private:
    VirtualBackend& m_backend;
    std::shared_ptr<Output> m_state;
};

class VirtualBackend::InputHandle : public InputStream {
public:
    InputHandle(VirtualBackend& backend, std::shared_ptr<Input> state)
        : m_backend(backend)
        , m_state(std::move(state))
    {
    }
    ~InputHandle() override { close(); }

    int64_t latencyFrames() override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        return m_state->latency;
    }
    void close() override
    {
        const std::lock_guard lock(m_backend.m_mutex);
        m_state->open = false;
    }

private:
    VirtualBackend& m_backend;
    std::shared_ptr<Input> m_state;
};

namespace {

// 1 or 2 channels of 8 or 16 bits at a positive rate; anything else is refused with FormatRefused.
bool streamable(const StreamFormat& format)
{
    return format.rate > 0 && (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16);
}

} // namespace

VirtualBackend::VirtualBackend()
    : m_outputs{{QStringLiteral("virtual-out"), QStringLiteral("Virtual Output")}}
    , m_inputs{{QStringLiteral("virtual-in"), QStringLiteral("Virtual Input")}}
    , m_defaultOutput(QStringLiteral("virtual-out"))
    , m_defaultInput(QStringLiteral("virtual-in"))
{
}

VirtualBackend::~VirtualBackend() = default;

std::vector<AudioDevice> VirtualBackend::outputDevices()
{
    const std::lock_guard lock(m_mutex);
    return m_outputs;
}

std::vector<AudioDevice> VirtualBackend::inputDevices()
{
    const std::lock_guard lock(m_mutex);
    return m_inputs;
}

QString VirtualBackend::defaultOutputDevice()
{
    const std::lock_guard lock(m_mutex);
    return m_defaultOutput;
}

QString VirtualBackend::defaultInputDevice()
{
    const std::lock_guard lock(m_mutex);
    return m_defaultInput;
}

// An empty wanted name uses the fallback, and a name missing from the list gives an empty result:
// with wanted "" and default "virtual-out" still listed the result is "virtual-out", but after
// removeDevice("virtual-out") it is empty and the open fails with NoDevice.
QString VirtualBackend::resolve(const std::vector<AudioDevice>& devices, const QString& wanted,
                                const QString& fallback) const
{
    const QString name = wanted.isEmpty() ? fallback : wanted;
    const bool present =
        std::any_of(devices.begin(), devices.end(), [&](const AudioDevice& d) { return d.name == name; });
    return present ? name : QString();
}

std::unique_ptr<OutputStream> VirtualBackend::openOutput(const QString& device, const StreamFormat& format,
                                                         OutputStream::Callbacks callbacks, StreamError* error)
{
    const std::lock_guard lock(m_mutex);
    // A simulated open failure wins over NoDevice, which wins over FormatRefused.
    StreamError failure = m_outputFailure;
    const QString resolved = resolve(m_outputs, device, m_defaultOutput);
    if (failure == StreamError::None && resolved.isEmpty())
        failure = StreamError::NoDevice;
    if (failure == StreamError::None && !streamable(format))
        failure = StreamError::FormatRefused;
    // Written on success too (None), so callers can read it either way; a null pointer skips it.
    if (error)
        *error = failure;
    if (failure != StreamError::None)
        return nullptr;
    auto state = std::make_shared<Output>();
    state->device = resolved;
    state->format = format;
    state->callbacks = std::move(callbacks);
    m_outputStreams.push_back(state);
    return std::make_unique<OutputHandle>(*this, std::move(state));
}

std::unique_ptr<InputStream> VirtualBackend::openInput(const QString& device, const StreamFormat& format,
                                                       InputStream::Callbacks callbacks, StreamError* error)
{
    const std::lock_guard lock(m_mutex);
    StreamError failure = m_inputFailure;
    const QString resolved = resolve(m_inputs, device, m_defaultInput);
    if (failure == StreamError::None && resolved.isEmpty())
        failure = StreamError::NoDevice;
    // A WAV or loopback input only produces samples in one format, so any other format is refused
    // while that signal is selected.
    if (failure == StreamError::None
        && (!streamable(format) || (m_signal == Signal::Wave && !(format == m_waveFormat))
            || (m_signal == Signal::Loopback && !(format == m_heardFormat))))
        failure = StreamError::FormatRefused;
    if (error)
        *error = failure;
    if (failure != StreamError::None)
        return nullptr;
    auto state = std::make_shared<Input>();
    state->device = resolved;
    state->format = format;
    state->callbacks = std::move(callbacks);
    // Loopback uses this clock frame with position to find which heard frames the input captures.
    state->openedAt = m_clock;
    state->latency = m_inputLatency;
    m_inputStreams.push_back(state);
    return std::make_unique<InputHandle>(*this, std::move(state));
}

void VirtualBackend::setOutputDevices(const std::vector<AudioDevice>& devices)
{
    const std::lock_guard lock(m_mutex);
    m_outputs = devices;
}

void VirtualBackend::setInputDevices(const std::vector<AudioDevice>& devices)
{
    const std::lock_guard lock(m_mutex);
    m_inputs = devices;
}

void VirtualBackend::setDefaultOutputDevice(const QString& name)
{
    const std::lock_guard lock(m_mutex);
    m_defaultOutput = name;
}

void VirtualBackend::setDefaultInputDevice(const QString& name)
{
    const std::lock_guard lock(m_mutex);
    m_defaultInput = name;
}

void VirtualBackend::removeDevice(const QString& name)
{
    {
        const std::lock_guard lock(m_mutex);
        auto named = [&](const AudioDevice& device) { return device.name == name; };
        std::erase_if(m_outputs, named);
        std::erase_if(m_inputs, named);
    }
    // The lock is released first because failStreams takes the same non-recursive mutex.
    failStreams(name, StreamError::DeviceLost);
}

void VirtualBackend::failStreams(const QString& name, StreamError error)
{
    // Each stream fails at most once: the failed flag stops a second callback, and closed streams
    // are passed over.
    const std::lock_guard lock(m_mutex);
    for (const auto& output : m_outputStreams) {
        if (output->open && !output->failed && output->device == name) {
            output->failed = true;
            if (output->callbacks.failed)
                output->callbacks.failed(error);
        }
    }
    for (const auto& input : m_inputStreams) {
        if (input->open && !input->failed && input->device == name) {
            input->failed = true;
            if (input->callbacks.failed)
                input->callbacks.failed(error);
        }
    }
}

void VirtualBackend::setPeriod(int64_t frames)
{
    const std::lock_guard lock(m_mutex);
    // At least one frame, so the loop in advance() always progresses; setPeriod(0) gives a period
    // of 1.
    m_period = std::max<int64_t>(frames, 1);
}

void VirtualBackend::setLatency(int64_t frames)
{
    const std::lock_guard lock(m_mutex);
    m_latency = std::max<int64_t>(frames, 0);
}

void VirtualBackend::setInputLatency(int64_t frames)
{
    const std::lock_guard lock(m_mutex);
    m_inputLatency = std::max<int64_t>(frames, 0);
}

void VirtualBackend::setOutputOpenFailure(StreamError error)
{
    const std::lock_guard lock(m_mutex);
    m_outputFailure = error;
}

void VirtualBackend::setInputOpenFailure(StreamError error)
{
    const std::lock_guard lock(m_mutex);
    m_inputFailure = error;
}

void VirtualBackend::setInputSine(double frequency, double level)
{
    const std::lock_guard lock(m_mutex);
    m_signal = Signal::Sine;
    m_frequency = frequency;
    m_level = level;
}

void VirtualBackend::setInputSilence()
{
    const std::lock_guard lock(m_mutex);
    m_signal = Signal::Silence;
}

void VirtualBackend::setInputLoopback(const StreamFormat& format)
{
    const std::lock_guard lock(m_mutex);
    m_signal = Signal::Loopback;
    m_heardFormat = format;
    // m_heard index 0 becomes the current clock frame; what outputs made audible earlier is
    // dropped.
    m_heard.clear();
    m_heardFrom = m_clock;
}

bool VirtualBackend::setInputWave(const QString& path)
{
    // The file is read without the lock; any failure returns false and leaves the current signal
    // and samples as they were.
    PcmWave wave;
    if (openPcmWave(path, wave) != 0 || checkStreamable(wave.format) != 0)
        return false;
    QByteArray samples(wave.frames * wave.format.blockAlign, Qt::Uninitialized);
    if (wave.file->seek(wave.dataOffset) != wave.dataOffset
        || wave.file->read(samples.data(), samples.size()) != samples.size())
        return false;
    const std::lock_guard lock(m_mutex);
    m_signal = Signal::Wave;
    m_waveFormat = wave.streamFormat();
    m_waveSamples = samples;
    return true;
}

void VirtualBackend::setKeepAudio(bool keep)
{
    const std::lock_guard lock(m_mutex);
    m_keep = keep;
}

void VirtualBackend::generate(Input& input, int64_t frames)
{
    const StreamFormat& format = input.format;
    const int frameBytes = format.frameBytes();
    input.buffer.resize(std::size_t(frames * frameBytes));
    uint8_t* out = input.buffer.data();
    const uint8_t silence = format.bits == 8 ? 128 : 0;
    switch (m_signal) {
    case Signal::Silence:
        std::fill(input.buffer.begin(), input.buffer.end(), silence);
        break;
    case Signal::Sine:
        for (int64_t i = 0; i < frames; ++i) {
            // The phase comes from the stream's own position, so each input starts at phase 0 and
            // continues across periods without a jump.
            const double phase = 2 * std::numbers::pi * m_frequency * double(input.position + i) / format.rate;
            const double value = m_level * std::sin(phase);
            for (int c = 0; c < format.channels; ++c) {
                if (format.bits == 16) {
                    // At level 1.0 the peak becomes 32767 in 16 bits, and 128 + 127 = 255 in 8
                    // bits, around the 8-bit midpoint 128.
                    const auto sample = int16_t(roundHalfEven(value * 32767));
                    std::memcpy(out + (i * format.channels + c) * 2, &sample, 2);
                } else {
                    out[i * format.channels + c] = uint8_t(128 + roundHalfEven(value * 127));
                }
            }
        }
        break;
    case Signal::Wave: {
        const int64_t at = input.position * frameBytes;
        // Example: 1000 bytes of samples, 4-byte frames, position 200, 100 frames asked: at is
        // 800, so 200 bytes are copied and 200 bytes of silence follow; at position 300 at is
        // 1200, have clamps to 0 and the min keeps the source pointer at the end.
        const int64_t have = std::clamp<int64_t>(m_waveSamples.size() - at, 0, frames * frameBytes);
        std::memcpy(out, m_waveSamples.constData() + std::min<int64_t>(at, m_waveSamples.size()), std::size_t(have));
        std::fill(input.buffer.begin() + have, input.buffer.end(), silence);
        break;
    }
    case Signal::Loopback:
        loopback(input, out, frames);
        break;
    }
    // captured() sees the frames before position moves on, and runs under the backend mutex.
    input.callbacks.captured(out, frames);
    if (m_keep)
        input.audio.append(reinterpret_cast<const char*>(out), frames * frameBytes);
    input.position += frames;
}

void VirtualBackend::loopback(const Input& input, uint8_t* out, int64_t frames) const
{
    const int channels = input.format.channels;
    // The heard index of this period's first frame, moved back by the latency: opened at clock 0
    // with m_heardFrom 0, latency 256 and position 0, first is -256, so the first 256 frames read
    // as silence.
    const int64_t first = input.openedAt + input.position - input.latency - m_heardFrom;
    for (int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int64_t at = (first + i) * channels + c;
            // Indexes before m_heardFrom or past what has been heard give 0.
            const int32_t sum = at >= 0 && at < int64_t(m_heard.size()) ? m_heard[std::size_t(at)] : 0;
            // Outputs are summed in 32 bits and clipped only here, so two full-scale outputs give
            // 32767, not a wrapped value.
            const auto sample = int16_t(std::clamp<int32_t>(sum, -32768, 32767));
            std::memcpy(out + (i * channels + c) * 2, &sample, 2);
        }
    }
}

// Adds the frames an output makes audible now to what the loopback microphone hears.
void VirtualBackend::hear(const Output& output, int64_t frames)
{
    if (m_signal != Signal::Loopback || !(output.format == m_heardFormat))
        return;
    const int channels = m_heardFormat.channels;
    // The current clock frame relative to m_heardFrom; advance() has already grown m_heard to
    // cover this period before outputs run.
    const int64_t first = (m_clock - m_heardFrom) * channels;
    for (int64_t i = 0; i < frames * channels; ++i) {
        int16_t sample;
        // Reads from the front of the queue: exactly the frames runOutput is about to make
        // audible.
        std::memcpy(&sample, output.queue.data() + i * 2, 2);
        m_heard[std::size_t(first + i)] += sample;
    }
}

void VirtualBackend::runOutput(Output& output, int64_t frames)
{
    const int frameBytes = output.format.frameBytes();
    if (!output.ended) {
        const int64_t queued = int64_t(output.queue.size()) / frameBytes;
        // The queue is topped up to latency plus one period: with latency 512, period 1024 and an
        // empty queue, 1536 frames are asked for, 1024 become audible and 512 wait; the next
        // period asks for 1024.
        const int64_t want = m_latency + frames - queued;
        if (want > 0) {
            output.buffer.resize(std::size_t(want * frameBytes));
            const int64_t got = std::clamp<int64_t>(output.callbacks.fill(output.buffer.data(), want), 0, want);
            output.queue.insert(output.queue.end(), output.buffer.begin(), output.buffer.begin() + got * frameBytes);
            // A short fill marks the end: fill() is not called again until flush(), and the queue
            // drains.
            output.ended = got < want;
        }
    }
    // Fewer frames than the period become audible when the queue runs short; the rest of the
    // period is not counted.
    const int64_t play = std::min<int64_t>(frames, int64_t(output.queue.size()) / frameBytes);
    hear(output, play);
    if (m_keep)
        output.audio.append(reinterpret_cast<const char*>(output.queue.data()), play * frameBytes);
    output.queue.erase(output.queue.begin(), output.queue.begin() + play * frameBytes);
    output.audible += play;
    // drained() fires once, when the ended stream's last queued frame has become audible.
    if (output.ended && output.queue.empty() && !output.drained) {
        output.drained = true;
        if (output.callbacks.drained)
            output.callbacks.drained();
    }
}

void VirtualBackend::advance(int64_t frames)
{
    for (int64_t left = frames; left > 0;) {
        // The lock is taken per period, so other threads can open, close or inspect streams
        // between periods of one advance().
        const std::lock_guard lock(m_mutex);
        const int64_t n = std::min(m_period, left);
        const bool looped = m_signal == Signal::Loopback;
        auto runInputs = [&] {
            for (const auto& input : m_inputStreams) {
                if (input->open && !input->failed)
                    generate(*input, n);
            }
        };
        if (!looped)
            runInputs();
        else
            m_heard.resize(std::size_t((m_clock + n - m_heardFrom) * m_heardFormat.channels), 0);
        for (const auto& output : m_outputStreams) {
            if (output->open && !output->failed && !output->paused)
                runOutput(*output, n);
        }
        // With loopback, inputs run after outputs so they can capture what was made audible in
        // this same period.
        if (looped)
            runInputs();
        // The clock moves after all streams ran, so every stream saw the period's starting clock.
        m_clock += n;
        left -= n;
    }
}

int VirtualBackend::outputStreamCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_outputStreams.size());
}

QByteArray VirtualBackend::outputAudio(int stream) const
{
    const std::lock_guard lock(m_mutex);
    // std::vector::at throws std::out_of_range for an index outside the streams opened so far.
    return m_outputStreams.at(std::size_t(stream))->audio;
}

int64_t VirtualBackend::outputAudibleFrames(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_outputStreams.at(std::size_t(stream))->audible;
}

QString VirtualBackend::outputDevice(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_outputStreams.at(std::size_t(stream))->device;
}

StreamFormat VirtualBackend::outputFormat(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_outputStreams.at(std::size_t(stream))->format;
}

bool VirtualBackend::outputOpen(int stream) const
{
    const std::lock_guard lock(m_mutex);
    const auto& output = m_outputStreams.at(std::size_t(stream));
    // A failed stream counts as not open, even though its handle was never closed.
    return output->open && !output->failed;
}

bool VirtualBackend::outputPaused(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_outputStreams.at(std::size_t(stream))->paused;
}

int VirtualBackend::inputStreamCount() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_inputStreams.size());
}

QByteArray VirtualBackend::inputAudio(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_inputStreams.at(std::size_t(stream))->audio;
}

QString VirtualBackend::inputDevice(int stream) const
{
    const std::lock_guard lock(m_mutex);
    return m_inputStreams.at(std::size_t(stream))->device;
}

bool VirtualBackend::inputOpen(int stream) const
{
    const std::lock_guard lock(m_mutex);
    const auto& input = m_inputStreams.at(std::size_t(stream));
    return input->open && !input->failed;
}

} // namespace platform::audio
