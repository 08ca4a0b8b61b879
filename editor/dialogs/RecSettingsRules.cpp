/*
 * Builds the recording-format lists from a flat list of supported formats. Rate texts come from
 * all entries, bit texts from those at the selected rate, and channel texts from those matching
 * both. Lists are searched and compared by their display text, so rateText, bitsText and
 * channelsText must agree with leadingNumber and with the Mono test in accept. Selecting a rate
 * rebuilds bits and then channels, and selecting bits rebuilds channels; the results change only
 * in accept.
 */
#include "editor/dialogs/RecSettingsRules.h"

#include <utility>

namespace {

// The candidate rates in ascending order, which is also the order of the rate list.
const int32_t kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};

QString rateText(int32_t rate)
{
    return QString::number(rate) + QStringLiteral(" Hz");
}

QString bitsText(int bits)
{
    return QString::number(bits) + QStringLiteral(" Bit");
}

QString channelsText(int channels)
{
    return channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo");
}

// The number before the unit ("44100 Hz" -> 44100); fallback for an empty text.
int leadingNumber(const QString& text, int fallback)
{
    if (text.isEmpty())
        return fallback;
    // Takes the first space-separated field: "16 Bit" gives 16.
    return text.section(QLatin1Char(' '), 0, 0).toInt();
}

// Appends text unless it repeats the entry added just before.
void addOnce(QStringList& list, const QString& text)
{
    // Comparing only the last entry removes every repeat, because supportedRecordFormats puts
    // equal rates next to each other, and equal bits within a rate.
    if (list.isEmpty() || list.back() != text)
        list << text;
}

int indexOr(const QStringList& list, const QString& text, int fallback)
{
    const int index = list.indexOf(text);
    return index >= 0 ? index : fallback;
}

} // namespace

QList<SupportedFormat> supportedRecordFormats(const RecordFormatQuery& query)
{
    QList<SupportedFormat> supported;
    // With a query that accepts everything, this gives 12 rates × 2 bit depths × 2 channel counts
    // = 48 entries.
    for (const int32_t rate : kRates)
        for (const uint8_t bits : {uint8_t(8), uint8_t(16)})
            for (const uint8_t channels : {uint8_t(1), uint8_t(2)})
                if (query(makePcmFormat(uint32_t(rate), bits, channels)))
                    supported.append({rate, bits, channels});
    return supported;
}

RecSettingsRules::RecSettingsRules(QList<SupportedFormat> supported)
    : m_supported(std::move(supported))
{
    fill(kDefaultRate, kDefaultBits, kDefaultChannels);
}

void RecSettingsRules::offer(QList<SupportedFormat> supported)
{
    m_supported = std::move(supported);
    // The accepted results, not the indices on screen, are the format to select again.
    fill(m_rate, m_bitsResult, m_channelsResult);
}

void RecSettingsRules::fill(int32_t rate, uint8_t bits, uint8_t channels)
{
    m_rates.clear();
    for (const SupportedFormat& format : m_supported)
        addOnce(m_rates, rateText(format.rate));
    const auto firstOf = [](const QStringList& list, const QString& wanted, const QString& fallback) {
        const int index = list.indexOf(wanted);
        return index >= 0 ? index : list.indexOf(fallback);
    };
    // Selecting the first rate builds the bits and channels lists, so the lookups below have lists
    // to search. The first entries stand when neither the wanted value nor the default is offered,
    // and an empty rate list gives -1.
    selectRate(m_rates.isEmpty() ? -1 : 0);
    // Example: if 22050 is wanted but not offered and 44100 is, firstOf falls back to "44100 Hz".
    // selectRate then rebuilds the bits list, keeping the current bits entry where it is present.
    if (const int index = firstOf(m_rates, rateText(rate), rateText(kDefaultRate)); index >= 0)
        selectRate(index);
    if (const int index = firstOf(m_bits, bitsText(bits), bitsText(kDefaultBits)); index >= 0)
        selectBits(index);
    if (const int index = firstOf(m_channels, channelsText(channels), channelsText(kDefaultChannels)); index >= 0)
        selectChannels(index);
    // The selection becomes the results at once, so format() is valid before any OK.
    accept();
}

QString RecSettingsRules::at(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

void RecSettingsRules::selectRate(int index)
{
    // An index outside the list leaves no rate selected (-1), which empties the bits and channels
    // lists built below.
    m_rateIndex = at(m_rates, index).isEmpty() ? -1 : index;
    // The bits and channels texts selected now are passed as the ones to keep, so "16 Bit" stays
    // chosen across every rate that offers it.
    fillBits(at(m_bits, m_bitsIndex));
    fillChannels(at(m_channels, m_channelsIndex));
}

void RecSettingsRules::selectBits(int index)
{
    m_bitsIndex = at(m_bits, index).isEmpty() ? -1 : index;
    fillChannels(at(m_channels, m_channelsIndex));
}

void RecSettingsRules::selectChannels(int index)
{
    m_channelsIndex = at(m_channels, index).isEmpty() ? -1 : index;
}

void RecSettingsRules::fillBits(const QString& keep)
{
    const QString rate = at(m_rates, m_rateIndex);
    m_bits.clear();
    for (const SupportedFormat& format : m_supported)
        if (rateText(format.rate) == rate)
            addOnce(m_bits, bitsText(format.bits));
    // The kept text's new position, else the first entry, else -1 for an empty list.
    m_bitsIndex = indexOr(m_bits, keep, m_bits.isEmpty() ? -1 : 0);
}

void RecSettingsRules::fillChannels(const QString& keep)
{
    const QString rate = at(m_rates, m_rateIndex);
    const QString bits = at(m_bits, m_bitsIndex);
    m_channels.clear();
    for (const SupportedFormat& format : m_supported)
        if (rateText(format.rate) == rate && bitsText(format.bits) == bits)
            addOnce(m_channels, channelsText(format.channels));
    m_channelsIndex = indexOr(m_channels, keep, m_channels.isEmpty() ? -1 : 0);
}

void RecSettingsRules::accept()
{
    m_rate = leadingNumber(at(m_rates, m_rateIndex), kDefaultRate);
    m_bitsResult = uint8_t(leadingNumber(at(m_bits, m_bitsIndex), kDefaultBits));
    // Any text other than Mono, including an empty one, counts as stereo: 2.
    m_channelsResult = at(m_channels, m_channelsIndex) == channelsText(1) ? 1 : 2;
}
