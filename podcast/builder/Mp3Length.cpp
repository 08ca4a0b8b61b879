#include "podcast/builder/Mp3Length.h"

#include "platform/base/Rounding.h"

#include <QFile>

#include <array>

namespace podcast {

namespace {

// Where the first frame is looked for, after the ID3v2 tag.
constexpr qint64 kWindowBytes = 64 * 1024;
// Frames whose bit rates decide between one rate and their mean.
constexpr int kSampledFrames = 32;

struct Frame {
    int version = 0;     // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int layer = 0;       // 1, 2 or 3
    int kbps = 0;
    int sampleRate = 0;
    int samples = 0;     // per frame
    int bytes = 0;       // the whole frame
    bool mono = false;
};

std::optional<Frame> frameAt(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return std::nullopt;
    const auto b = [&](qsizetype i) { return uchar(data[at + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
        return std::nullopt;
    const int versionBits = (b(1) >> 3) & 3;
    const int layerBits = (b(1) >> 1) & 3;
    const int rateIndex = b(2) >> 4;
    const int sampleIndex = (b(2) >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3)
        return std::nullopt;
    static constexpr std::array<std::array<int, 15>, 5> kbpsTable{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 layer 1
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 layer 2
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 layer 3
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2 layer 1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2 layers 2, 3
    }};
    static constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};
    Frame frame;
    frame.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    frame.layer = 4 - layerBits;
    const size_t row = frame.version == 1 ? size_t(frame.layer - 1) : frame.layer == 1 ? 3 : 4;
    frame.kbps = kbpsTable[row][size_t(rateIndex)];
    frame.sampleRate = mpeg1Rates[size_t(sampleIndex)] / (frame.version == 1 ? 1 : frame.version == 2 ? 2 : 4);
    frame.samples = frame.layer == 1 ? 384 : frame.layer == 2 || frame.version == 1 ? 1152 : 576;
    const int padding = (b(2) >> 1) & 1;
    frame.bytes = frame.layer == 1 ? (12 * frame.kbps * 1000 / frame.sampleRate + padding) * 4
                                   : frame.samples / 8 * frame.kbps * 1000 / frame.sampleRate + padding;
    frame.mono = (b(3) >> 6) == 3;
    return frame;
}

// The first frame that two more frames of the same kind follow (a lone sync word in a tag or in
// junk is no frame).
qsizetype firstFrame(const QByteArray& data)
{
    for (qsizetype at = 0; at + 4 <= data.size(); ++at) {
        const std::optional<Frame> first = frameAt(data, at);
        if (!first)
            continue;
        qsizetype next = at + first->bytes;
        bool chained = true;
        for (int more = 0; more < 2 && chained; ++more) {
            const std::optional<Frame> frame = frameAt(data, next);
            // A window cut inside the chain: what it holds agrees so far.
            if (next + 4 > data.size())
                break;
            chained = frame && frame->version == first->version && frame->layer == first->layer
                   && frame->sampleRate == first->sampleRate;
            if (chained)
                next += frame->bytes;
        }
        if (chained)
            return at;
    }
    return -1;
}

quint32 bigEndian32(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    return quint32(uchar(data[at])) << 24 | quint32(uchar(data[at + 1])) << 16 | quint32(uchar(data[at + 2])) << 8
         | quint32(uchar(data[at + 3]));
}

qint64 millisecondsOf(qint64 samples, int sampleRate)
{
    return platform::divRoundHalfEven(std::max<qint64>(samples, 0) * 1000, sampleRate);
}

// The length a Xing or Info header states, less a LAME tag's delay and padding.
std::optional<qint64> xingLength(const QByteArray& data, qsizetype at, const Frame& frame)
{
    const int sideInfo = frame.version == 1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    qsizetype tag = at + 4 + sideInfo;
    const QByteArray id = data.mid(tag, 4);
    if (id != "Xing" && id != "Info")
        return std::nullopt;
    const quint32 flags = bigEndian32(data, tag + 4);
    if (!(flags & 1u))
        return std::nullopt;
    const qint64 frames = bigEndian32(data, tag + 8);
    qsizetype next = tag + 12;
    if (flags & 2u)
        next += 4;
    if (flags & 4u)
        next += 100;
    if (flags & 8u)
        next += 4;
    qint64 samples = frames * frame.samples;
    const QByteArray encoder = data.mid(next, 4);
    if ((encoder == "LAME" || encoder == "Lavf" || encoder == "Lavc") && next + 24 <= data.size()) {
        const qsizetype delays = next + 21;
        const int delay = (uchar(data[delays]) << 4) | (uchar(data[delays + 1]) >> 4);
        const int padding = ((uchar(data[delays + 1]) & 0x0F) << 8) | uchar(data[delays + 2]);
        samples -= delay + padding;
    }
    return millisecondsOf(samples, frame.sampleRate);
}

// The length a VBRI header states.
std::optional<qint64> vbriLength(const QByteArray& data, qsizetype at, const Frame& frame)
{
    const qsizetype tag = at + 4 + 32;
    if (data.mid(tag, 4) != "VBRI" || tag + 18 > data.size())
        return std::nullopt;
    return millisecondsOf(qint64(bigEndian32(data, tag + 14)) * frame.samples, frame.sampleRate);
}

// Without a header: the audio's bytes at the bit rate of the first frames, or at their mean rate.
qint64 lengthByBitRate(const QByteArray& data, qsizetype at, const Frame& first, qint64 audioBytes)
{
    qint64 frameBytes = 0;
    qint64 frameSamples = 0;
    bool oneRate = true;
    qsizetype next = at;
    for (int count = 0; count < kSampledFrames; ++count) {
        const std::optional<Frame> frame = frameAt(data, next);
        if (!frame)
            break;
        oneRate = oneRate && frame->kbps == first.kbps;
        frameBytes += frame->bytes;
        frameSamples += frame->samples;
        next += frame->bytes;
    }
    if (oneRate || frameBytes == 0)
        return platform::divRoundHalfEven(audioBytes * 8, first.kbps);
    return platform::divRoundHalfEven(audioBytes * frameSamples * 1000, frameBytes * first.sampleRate);
}

} // namespace

std::optional<qint64> Mp3LengthFromHeaders(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    qint64 start = 0;
    const QByteArray head = file.read(10);
    // An ID3v2 tag: its size in four 7-bit bytes, and a footer of 10 bytes when its flags say so.
    if (head.size() == 10 && head.startsWith("ID3")) {
        qint64 tagBytes = 0;
        for (int i = 6; i < 10; ++i)
            tagBytes = tagBytes << 7 | (uchar(head[i]) & 0x7F);
        start = 10 + tagBytes + ((uchar(head[5]) & 0x10) ? 10 : 0);
    }
    if (start >= size || !file.seek(start))
        return std::nullopt;
    const QByteArray data = file.read(kWindowBytes);
    const qsizetype at = firstFrame(data);
    if (at < 0)
        return std::nullopt;
    const Frame frame = *frameAt(data, at);
    if (const std::optional<qint64> length = xingLength(data, at, frame))
        return length;
    if (const std::optional<qint64> length = vbriLength(data, at, frame))
        return length;
    qint64 audioBytes = size - start - at;
    // An ID3v1 tag at the end is no audio.
    if (size >= 128 && file.seek(size - 128) && file.read(3) == "TAG")
        audioBytes -= 128;
    return lengthByBitRate(data, at, frame, std::max<qint64>(audioBytes, 0));
}

} // namespace podcast
