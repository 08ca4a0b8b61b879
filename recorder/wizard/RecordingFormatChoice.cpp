/*
 * Builds the format lists behind the quality page without widgets. offeredFormats filters a fixed
 * grid of rates, bit depths and channel counts, and the rate, bit and channel text lists narrow
 * that result step by step. Each list keeps the order in which a value first appears. choiceIndex
 * maps a wanted text back to a box index, and chosenFormat turns the three box texts into a PCM
 * format.
 */
#include "recorder/wizard/RecordingFormatChoice.h"

#include <array>

namespace recorder {

namespace {

constexpr std::array<uint32_t, 12> kRates{8000, 11025, 12000, 16000, 22050, 24000,
                                          32000, 44100, 48000, 64000, 88200, 96000};

QString channelText(int channels)
{
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

// Keeps only the first occurrence, so "44100 Hz" appears once even though four offered formats
// share that rate.
void addOnce(QStringList& texts, const QString& text)
{
    if (!texts.contains(text))
        texts << text;
}

} // namespace

std::vector<OfferedFormat> offeredFormats(const std::function<bool(const OfferedFormat&)>& accepts)
{
    std::vector<OfferedFormat> offered;
    // The loops run rate first, then bits, then channels, so the offered list stays grouped by
    // rate. For example, 8000 Hz gives 8/1, 8/2, 16/1 and 16/2 before 11025 Hz starts.
    for (uint32_t rate : kRates)
        for (int bits : {8, 16})
            for (int channels : {1, 2})
                if (const OfferedFormat format{rate, bits, channels}; accepts(format))
                    offered.push_back(format);
    return offered;
}

QStringList rateTexts(const std::vector<OfferedFormat>& offered)
{
    QStringList texts;
    for (const OfferedFormat& f : offered)
        addOnce(texts, QStringLiteral("%1 Hz").arg(f.rate));
    return texts;
}

QStringList bitTexts(const std::vector<OfferedFormat>& offered, uint32_t rate)
{
    QStringList texts;
    for (const OfferedFormat& f : offered)
        if (f.rate == rate)
            addOnce(texts, QStringLiteral("%1 Bit").arg(f.bits));
    return texts;
}

QStringList channelTexts(const std::vector<OfferedFormat>& offered, uint32_t rate, int bits)
{
    QStringList texts;
    for (const OfferedFormat& f : offered)
        if (f.rate == rate && f.bits == bits)
            addOnce(texts, channelText(f.channels));
    return texts;
}

// For example, {"8 Bit","16 Bit"} with "16 Bit" gives 1; with "24 Bit" and a fallback of 5 it
// gives 0. An empty list also gives 0.
int choiceIndex(const QStringList& texts, const QString& text, int fallback)
{
    if (const qsizetype at = texts.indexOf(text); at >= 0)
        return int(at);
    return fallback >= 0 && fallback < texts.size() ? fallback : 0;
}

OfferedFormat qualityFormat(Quality quality)
{
    switch (quality) {
    case Quality::Fm:
        return {22050, 16, 2};
    case Quality::AmRadio:
        return {11025, 16, 1};
    case Quality::Cd:
    // Custom falls through to the CD values, so the boxes start at 44100 Hz, 16 bits and stereo.
    case Quality::Custom:
        break;
    }
    return {44100, 16, 2};
}

WaveFormatEx chosenFormat(const QString& rate, const QString& bits, const QString& channels)
{
    QString rateText = rate;
    QString bitText = bits;
    rateText.remove(QStringLiteral(" Hz"));
    bitText.remove(QStringLiteral(" Bit"));
    // "22050 Hz" gives 22050 here. An empty box text gives 44100 and an empty bit text gives 16,
    // so an empty combo box still yields a usable format.
    const uint32_t samplesPerSec = rateText.isEmpty() ? 44100 : rateText.toUInt();
    const int bitsPerSample = bitText.isEmpty() ? 16 : bitText.toInt();
    return makePcmFormat(samplesPerSec, uint16_t(bitsPerSample), channels == QStringLiteral("Mono") ? 1 : 2);
}

} // namespace recorder
