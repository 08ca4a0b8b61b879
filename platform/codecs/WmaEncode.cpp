// The WMA conversion: the WAV's samples read block by block, converted to the encoder's sample
// layout (and to mono when the format asks for it), encoded and written into an ASF file beside the
// target, which replaces the target only when complete.
#include "platform/codecs/WmaFormats.h"

#include "platform/wave/WaveRead.h"
#include "platform/files/PendingFile.h"
#include "platform/codecs/Ostrefa.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <vector>

namespace platform::codecs {

namespace {

// Frames read per block; it also sizes m_converted and the FIFO's first capacity (twice this).
constexpr int kBlockFrames = 8192;
// Returned by encodeWaveToWma in place of a WmaCode value when the cancel word is set.
constexpr int kCancelled = -1;

// These deleters let each unique_ptr below free its libav object with that object's own free call.
struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// Closes the file (when open) and frees the muxer.
struct MuxerFree {
    void operator()(AVFormatContext* m) const
    {
        // finish already closes pb and leaves it null, so after a finished file only the muxer is
        // freed here.
        if (m->pb)
            avio_closep(&m->pb);
        avformat_free_context(m);
    }
};

// Samples flow from a source block through m_convert into m_converted, then into m_fifo, which
// hands out whole encoder frames whose packets go to the ASF muxer; open must return Ok before
// write, and finish ends the file.
class WmaWriter {
public:
    WmaWriter() = default;
    ~WmaWriter();
    WmaWriter(const WmaWriter&) = delete;
    WmaWriter& operator=(const WmaWriter&) = delete;

    int open(const AVCodec* codec, const WmaFormat& format, const WaveFormatEx& source, const QString& path);
    // Converts frames of source samples and encodes every whole encoder frame.
    int write(const uint8_t* samples, int frames);
    // Encodes what is left (padded with silence to a whole frame) and finishes the file.
    int finish();

private:
    int encodeFromFifo(int frames);
    int send(const AVFrame* frame);

    std::unique_ptr<AVCodecContext, CodecContextFree> m_encoder;
    std::unique_ptr<SwrContext, SwrFree> m_convert;
    std::unique_ptr<AVFormatContext, MuxerFree> m_muxer;
    // Holds converted samples until at least one whole encoder frame (frame_size samples) is
    // there.
    std::unique_ptr<AVAudioFifo, FifoFree> m_fifo;
    std::unique_ptr<AVFrame, FrameFree> m_frame;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    AVStream* m_stream = nullptr;
    // Scratch for 24-bit source samples widened to 32 bits; reused by each write.
    std::vector<int32_t> m_widened;
    // One buffer of kBlockFrames frames per output channel in the encoder's sample format, owned
    // by this object.
    uint8_t** m_converted = nullptr;
    int m_bytesPerSample = 0;
    int m_sourceChannels = 0;
    // Counted in samples, since the encoder's time_base is one over the sample rate.
    int64_t m_nextPts = 0;
};

WmaWriter::~WmaWriter()
{
    // av_samples_alloc_array_and_samples puts all planes in one allocation reached through
    // m_converted[0], so that goes first, then the pointer array.
    if (m_converted)
        av_freep(&m_converted[0]);
    av_freep(&m_converted);
}

// 3-byte samples reach the converter already widened by write, so 3 and 4 both give S32; 8-bit WAV
// samples are unsigned.
AVSampleFormat inputFormatOf(int bytesPerSample)
{
    return bytesPerSample == 1 ? AV_SAMPLE_FMT_U8 : bytesPerSample == 2 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
}

// Sets up encoder, converter, FIFO and muxer in that order; CannotLoad for an allocation or setup
// failure, FormatNotSupported when the encoder refuses the format, FileInUse when the file cannot
// be opened, WriteError when the header cannot be written.
int WmaWriter::open(const AVCodec* codec, const WmaFormat& format, const WaveFormatEx& source, const QString& path)
{
    m_bytesPerSample = source.bitsPerSample / 8;
    m_sourceChannels = source.channels;
    m_encoder.reset(avcodec_alloc_context3(codec));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_encoder || !m_frame || !m_packet)
        return WmaCode::CannotLoad;
    m_encoder->sample_rate = int(format.sampleRate);
    // The first sample format the encoder lists, or planar float when it lists none.
    m_encoder->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&m_encoder->ch_layout, format.channels);
    // format.bitRate is in kbit/s: 128 becomes 128000.
    m_encoder->bit_rate = int64_t(format.bitRate) * 1000;
    m_encoder->time_base = AVRational{1, int(format.sampleRate)};
    if (avcodec_open2(m_encoder.get(), codec, nullptr) < 0)
        return WmaCode::FormatNotSupported;

    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, source.channels);
    SwrContext* convert = nullptr;
    // Converts the source's layout and sample format into the encoder's; a mono format with a
    // stereo source is mixed down here.
    if (swr_alloc_set_opts2(&convert, &m_encoder->ch_layout, m_encoder->sample_fmt, m_encoder->sample_rate, &inputLayout,
                            inputFormatOf(m_bytesPerSample), int(source.samplesPerSec), 0, nullptr)
        < 0)
        return WmaCode::CannotLoad;
    m_convert.reset(convert);
    m_fifo.reset(av_audio_fifo_alloc(m_encoder->sample_fmt, format.channels, 2 * kBlockFrames));
    if (swr_init(m_convert.get()) < 0 || !m_fifo
        || av_samples_alloc_array_and_samples(&m_converted, nullptr, format.channels, kBlockFrames,
                                              m_encoder->sample_fmt, 0)
               < 0)
        return WmaCode::CannotLoad;

    AVFormatContext* muxer = nullptr;
    if (avformat_alloc_output_context2(&muxer, nullptr, "asf", nullptr) < 0 || !muxer)
        return WmaCode::CannotLoad;
    m_muxer.reset(muxer);
    m_stream = avformat_new_stream(muxer, nullptr);
    if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_encoder.get()) < 0)
        return WmaCode::CannotLoad;
    // The muxer may pick its own time base in write_header; send rescales every packet to it.
    m_stream->time_base = m_encoder->time_base;
    // "file:" so that no part of the name is ever taken for another protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    if (avio_open(&muxer->pb, url.constData(), AVIO_FLAG_WRITE) < 0)
        return WmaCode::FileInUse;
    if (avformat_write_header(muxer, nullptr) < 0)
        return WmaCode::WriteError;
    return WmaCode::Ok;
}

int WmaWriter::write(const uint8_t* samples, int frames)
{
    const uint8_t* input = samples;
    // A 24-bit little-endian sample goes into the top three bytes, so its sign bit becomes the
    // int32 sign bit.
    if (m_bytesPerSample == 3) {
        // 24-bit samples go to the converter as 32-bit ones.
        const size_t count = size_t(frames) * size_t(m_sourceChannels);
        m_widened.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* s = samples + 3 * i;
            // Bytes 01 02 80 become 0x80020100.
            m_widened[i] = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24);
        }
        input = reinterpret_cast<const uint8_t*>(m_widened.data());
    }
    const uint8_t* planes[1] = {input};
    // Output is capped at kBlockFrames, the room in m_converted; a failed conversion or a short
    // FIFO write is CannotLoad.
    const int converted = swr_convert(m_convert.get(), m_converted, kBlockFrames, planes, frames);
    if (converted < 0 || av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_converted), converted) < converted)
        return WmaCode::CannotLoad;
    // Only whole frames are encoded here; a remainder waits in the FIFO for the next write or for
    // finish.
    while (av_audio_fifo_size(m_fifo.get()) >= m_encoder->frame_size)
        if (const int rc = encodeFromFifo(m_encoder->frame_size); rc != WmaCode::Ok)
            return rc;
    return WmaCode::Ok;
}

// frames is at most frame_size; fewer only for the last frame, from finish.
int WmaWriter::encodeFromFifo(int frames)
{
    AVFrame* frame = m_frame.get();
    av_frame_unref(frame);
    frame->nb_samples = m_encoder->frame_size;
    frame->format = m_encoder->sample_fmt;
    frame->sample_rate = m_encoder->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &m_encoder->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        return WmaCode::CannotLoad;
    // The tail past frames is silenced first; the FIFO read then fills the head.
    if (frames < m_encoder->frame_size)
        av_samples_set_silence(frame->extended_data, frames, m_encoder->frame_size - frames,
                               frame->ch_layout.nb_channels, m_encoder->sample_fmt);
    if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), frames) < frames)
        return WmaCode::CannotLoad;
    frame->pts = m_nextPts;
    // pts advances by a whole frame even for the padded last one.
    m_nextPts += m_encoder->frame_size;
    return send(frame);
}

// Sends one frame, or nullptr to flush the encoder, then writes every packet the encoder has
// ready.
int WmaWriter::send(const AVFrame* frame)
{
    if (avcodec_send_frame(m_encoder.get(), frame) < 0)
        return WmaCode::WriteError;
    for (;;) {
        const int rc = avcodec_receive_packet(m_encoder.get(), m_packet.get());
        // EAGAIN means the encoder needs more input; EOF comes after the flush has drained it.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return WmaCode::Ok;
        if (rc < 0)
            return WmaCode::WriteError;
        av_packet_rescale_ts(m_packet.get(), m_encoder->time_base, m_stream->time_base);
        m_packet->stream_index = m_stream->index;
        if (av_interleaved_write_frame(m_muxer.get(), m_packet.get()) < 0)
            return WmaCode::WriteError;
    }
}

int WmaWriter::finish()
{
    if (const int left = av_audio_fifo_size(m_fifo.get()); left > 0)
        if (const int rc = encodeFromFifo(left); rc != WmaCode::Ok)
            return rc;
    if (const int rc = send(nullptr); rc != WmaCode::Ok)
        return rc;
    // Closing pb here lets a failed close become WriteError before the caller commits.
    if (av_write_trailer(m_muxer.get()) < 0 || avio_closep(&m_muxer->pb) < 0)
        return WmaCode::WriteError;
    return WmaCode::Ok;
}

// When the WAV reader fails, an existing readable file counts as an unusable format (NoFormat),
// anything else as FileInUse.
int openSource(const QString& source, TWaveReader& reader)
{
    const int rc = OpenWaveForRead(source, reader, RiffFile::Mode::Read, false);
    if (rc == WaveReadCode::Ok)
        return WmaCode::Ok;
    const QFileInfo info(source);
    return info.isFile() && info.isReadable() ? WmaCode::NoFormat : WmaCode::FileInUse;
}

} // namespace

int encodeWaveToWma(const QString& source, const QString& target, const AVCodec* codec, int formatIndex,
                    const WmaJobWords& words)
{
    TWaveReader reader;
    if (const int rc = openSource(source, reader); rc != WmaCode::Ok)
        return rc;
    // formatIndex indexes this list, rebuilt from the codec and the source's format.
    const std::vector<WmaFormat> formats = wmaFormatsFor(codec, reader.format);
    if (formats.empty())
        return WmaCode::NoFormat;
    if (formatIndex < 0 || formatIndex >= int(formats.size()))
        return WmaCode::FormatNotSupported;

    PendingFile pending(target);
    if (!pending.isValid())
        return WmaCode::FileInUse;
    WmaWriter writer;
    if (const int rc = writer.open(codec, formats[size_t(formatIndex)], reader.format, pending.path()); rc != WmaCode::Ok)
        return rc;

    const int blockAlign = reader.format.blockAlign;
    // 16-bit stereo (blockAlign 4) gives a 32768-byte block.
    std::vector<uint8_t> block(size_t(kBlockFrames) * size_t(blockAlign));
    const int64_t total = reader.dataSize;
    // With 100000 data bytes and 32768-byte blocks, reads are 32768, 32768, 32768 and 1696 bytes,
    // and progress goes 32, 64, 97, 99.
    for (int64_t done = 0; done < total;) {
        // Cancel is checked before each block and again before finish.
        if (words.cancel->load() != 0)
            return kCancelled;
        const int64_t want = std::min<int64_t>(int64_t(block.size()), total - done);
        const int64_t got = reader.handle->read(block.data(), want);
        // A short read, such as a data chunk longer than the file, ends the job as WriteError.
        if (got != want)
            return WmaCode::WriteError;
        // Whole frames only: bytes past the last whole frame of a read are dropped.
        if (const int rc = writer.write(block.data(), int(got / blockAlign)); rc != WmaCode::Ok)
            return rc;
        done += got;
        // At most 99 while encoding; the value after finish and commit is not set here.
        words.progress->store(int32_t(done * 99 / total));
    }
    if (words.cancel->load() != 0)
        return kCancelled;
    if (const int rc = writer.finish(); rc != WmaCode::Ok)
        return rc;
    // The finished file takes the target's place only here.
    return pending.commit() ? WmaCode::Ok : WmaCode::WriteError;
}

} // namespace platform::codecs
