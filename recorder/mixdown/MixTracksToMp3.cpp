#include "recorder/mixdown/MixTracksToMp3.h"

#include "recorder/Log.h"
#include "recorder/mixdown/MixBlockQueue.h"

#include "common/Lame_dll.h"

#include <cstring>
#include <system_error>
#include <thread>

namespace recorder {

namespace {

// The encoder's end of the queue: the PCM the encoder asks for, taken from the blocks as they come.
class QueuedPcm {
public:
    explicit QueuedPcm(MixBlockQueue& queue)
        : m_queue(queue)
    {
    }
    bool read(uint8_t* buffer, int64_t count)
    {
        while (count > 0) {
            if (m_offset == m_block.size()) {
                if (!m_queue.pop(m_block))
                    return false;
                m_offset = 0;
                continue;
            }
            const auto n = std::min<std::size_t>(std::size_t(count), m_block.size() - m_offset);
            std::memcpy(buffer, m_block.data() + m_offset, n);
            m_offset += n;
            buffer += n;
            count -= int64_t(n);
        }
        return true;
    }

private:
    MixBlockQueue& m_queue;
    std::vector<uint8_t> m_block;
    std::size_t m_offset = 0;
};

// The mixer's end: each block queued for the encoder, which starts on its own thread with the
// mix's format and is joined when the mix ends, however it ends.
class EncoderSink : public MixSink {
public:
    EncoderSink(const QString& mp3, int bitRate)
        : m_mp3(mp3)
        , m_bitRate(bitRate)
    {
    }
    // A mix that ended without end() has stopped: so does the encoder.
    ~EncoderSink() override
    {
        if (m_encoder.joinable()) {
            m_queue.abort();
            m_encoder.join();
        }
    }
    EncoderSink(const EncoderSink&) = delete;
    EncoderSink& operator=(const EncoderSink&) = delete;

    int begin(const WaveFormatEx& format, int64_t totalBytes) override
    {
        const Mp3PcmFormat pcm{format.samplesPerSec, format.channels, format.bitsPerSample};
        try {
            m_encoder = std::thread([this, pcm, totalBytes] {
                QueuedPcm source(m_queue);
                m_code = EncodePcmToMp3(
                    pcm, totalBytes, [&source](uint8_t* buffer, int64_t count) { return source.read(buffer, count); },
                    m_mp3, m_bitRate);
                // A failed encoder stops the mixer at its next block.
                if (m_code != LameCode::Ok)
                    m_queue.abort();
            });
        } catch (const std::system_error& error) {
            qCWarning(lcRecorder) << "no thread could be started for the MP3 encoder:" << error.what();
            return MixCode::CannotMix;
        }
        return MixCode::Ok;
    }
    int write(const uint8_t* data, int64_t count) override
    {
        m_block.assign(data, data + count);
        if (m_queue.push(m_block))
            return MixCode::Ok;
        m_encoderFailed = true;
        return MixCode::CannotMix;
    }
    int end(bool complete) override
    {
        if (complete) {
            m_queue.finish();
        } else {
            m_mixerStopped = !m_encoderFailed;
            m_queue.abort();
        }
        if (m_encoder.joinable())
            m_encoder.join();
        return m_code == LameCode::Ok ? MixCode::Ok : MixCode::CannotMix;
    }

    // The encoder's code once it has been joined; a mix that stopped first makes it an abort.
    int encodeCode() const { return m_mixerStopped ? LameCode::Aborted : m_code; }

private:
    QString m_mp3;
    int m_bitRate;
    MixBlockQueue m_queue{kMp3QueueBlocks};
    std::vector<uint8_t> m_block;
    std::thread m_encoder;
    int m_code = LameCode::Aborted;
    bool m_encoderFailed = false; // the queue refused a block: the encoder had ended
    bool m_mixerStopped = false;  // the mix stopped or failed on its own
};

} // namespace

Mp3MixResult MixTracksToMp3(const MixRequest& request, const QString& mp3, int bitRate, MixProgress& progress)
{
    EncoderSink sink(mp3, bitRate);
    Mp3MixResult result;
    result.mix = MixTracks(request, progress, sink);
    result.encode = sink.encodeCode();
    if (result.encode != LameCode::Ok && result.encode != LameCode::Aborted)
        qCWarning(lcRecorder) << "encoding the mix as" << mp3 << "failed with code" << result.encode;
    return result;
}

} // namespace recorder
