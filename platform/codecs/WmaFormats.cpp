/*
 * Works out which WMA outputs the encoders can make from a WAV, and reads an existing WMA file's
 * settings. availableWmaEncoders lists those of kEncoders present in libavcodec; wmaFormatsFor
 * builds, for a PCM source, the bit rate and channel combinations at the source's rate that pass a
 * size limit and that the encoder actually opens with. Each such trial open goes through a
 * process-wide cache shared by all threads. readWmaEncoderSettings returns the encoder name and
 * format of a file's first audio stream when it is WMA version 1 or 2.
 */
#include "platform/codecs/WmaFormats.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QFile>

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace platform::codecs {

namespace {

// Source rates outside 8000..48000 Hz get no formats.
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 48000;
constexpr int kBitRates[] = {24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256, 320};

// The encoders offered, by the names the windows show, in the listed order.
constexpr struct {
    const char* name;
    const char* codec;
    AVCodecID id;
} kEncoders[] = {{"WMA Version 1", "wmav1", AV_CODEC_ID_WMAV1}, {"WMA Version 2", "wmav2", AV_CODEC_ID_WMAV2}};

// PCM, mono or stereo, 8/16/24/32 bits, with blockAlign matching; e.g. 24-bit stereo needs
// blockAlign 6.
bool isReadablePcm(const WaveFormatEx& f)
{
    const bool bitsOk = f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 24 || f.bitsPerSample == 32;
    return f.formatTag == WAVE_FORMAT_PCM && (f.channels == 1 || f.channels == 2) && bitsOk
        && f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kMinRate && f.samplesPerSec <= kMaxRate;
}

// Opens and frees a throwaway context with the sample format, layout and bit rate WmaWriter::open
// uses.
bool tryEncoder(const AVCodec* codec, const WmaFormat& format)
{
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        return false;
    context->sample_rate = int(format.sampleRate);
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, format.channels);
    context->bit_rate = int64_t(format.bitRate) * 1000;
    const bool opened = avcodec_open2(context, codec, nullptr) >= 0;
    avcodec_free_context(&context);
    return opened;
}

// Whether the encoder starts with the format; the answers are kept, since the windows ask again on
// every change of the encoder.
bool encoderOpens(const AVCodec* codec, const WmaFormat& format)
{
    // The lock is not held while an encoder is tried, so two threads may try one key; emplace
    // keeps the first answer.
    static std::mutex mutex;
    static std::map<std::tuple<const AVCodec*, uint32_t, int, int>, bool> answers;
    const auto key = std::tuple(codec, format.sampleRate, format.channels, format.bitRate);
    {
        std::lock_guard lock(mutex);
        if (const auto it = answers.find(key); it != answers.end())
            return it->second;
    }
    const bool opens = tryEncoder(codec, format);
    std::lock_guard lock(mutex);
    answers.emplace(key, opens);
    return opens;
}

} // namespace

QString WmaFormat::text() const
{
    // E.g. "128 kbit/s, 44100 Hz, stereo".
    return QStringLiteral("%1 kbit/s, %2 Hz, %3")
        .arg(bitRate)
        .arg(sampleRate)
        .arg(channels == 1 ? QStringLiteral("mono") : QStringLiteral("stereo"));
}

std::vector<WmaEncoderInfo> availableWmaEncoders()
{
    std::vector<WmaEncoderInfo> encoders;
    for (const auto& [name, codecName, id] : kEncoders)
        if (const AVCodec* codec = avcodec_find_encoder_by_name(codecName))
            encoders.push_back({QString::fromLatin1(name), codec});
    return encoders;
}

std::optional<WmaEncoderSettings> readWmaEncoderSettings(const QString& path)
{
    AVFormatContext* input = nullptr;
    // "file:" so that no part of the name is ever taken for another protocol.
    const QByteArray url = "file:" + QFile::encodeName(path);
    // Any failure to open or recognise the file gives nothing.
    if (avformat_open_input(&input, url.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<WmaEncoderSettings> settings;
    for (unsigned i = 0; i < input->nb_streams && !settings; ++i) {
        const AVCodecParameters* stream = input->streams[i]->codecpar;
        if (stream->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        for (const auto& [name, codecName, id] : kEncoders)
            if (stream->codec_id == id && stream->bit_rate > 0 && stream->sample_rate > 0
                && stream->ch_layout.nb_channels > 0)
                settings = WmaEncoderSettings{QString::fromLatin1(name),
                                              {int((stream->bit_rate + 500) / 1000), uint32_t(stream->sample_rate),
                                               stream->ch_layout.nb_channels}};
        // Only the first audio stream is looked at; another codec there gives nothing.
        break;
    }
    avformat_close_input(&input);
    return settings;
}

std::vector<WmaFormat> wmaFormatsFor(const AVCodec* codec, const WaveFormatEx& source)
{
    std::vector<WmaFormat> formats;
    if (!codec || !isReadablePcm(source))
        return formats;
    // Channel counts from mono up to the source's: a stereo source offers both, a mono one only
    // mono.
    for (int channels = 1; channels <= source.channels; ++channels) {
        // Below 4:1 against 16-bit PCM a lossy format only costs space.
        const int64_t limit = int64_t(source.samplesPerSec) * channels * 16 / 4;
        for (int kbps : kBitRates) {
            const WmaFormat format{kbps, source.samplesPerSec, channels};
            if (int64_t(kbps) * 1000 <= limit && encoderOpens(codec, format))
                formats.push_back(format);
        }
    }
    // Ascending bit rate, mono before stereo at equal rates.
    std::stable_sort(formats.begin(), formats.end(), [](const WmaFormat& a, const WmaFormat& b) {
        return a.bitRate != b.bitRate ? a.bitRate < b.bitRate : a.channels < b.channels;
    });
    return formats;
}

} // namespace platform::codecs
