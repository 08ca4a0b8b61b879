/*
 * Shows a position within a WAV, either in frames or as minutes, seconds and milliseconds, and
 * reads back what the user typed in the same layout. The constructor fixes the unit, the optional
 * format and the total length, and sizes the frame and minute fields from that total; text() and
 * inputMask() both use those widths. Reading goes in layers: typedValue parses the box's unit,
 * typedFrame turns milliseconds into frames through the format, and frameOf bounds the result by
 * the total.
 */
#include "common/PositionBox.h"

#include "common/Util.h"
#include "platform/wave/WaveUtil.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

int digitCount(uint64_t value)
{
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// The value of a field of decimal digits, blanks ignored; none for any other character or for more
// digits than a position can have.
std::optional<uint64_t> fieldValue(const QString& field)
{
    uint64_t value = 0;
    int digits = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char(' '))
            continue;
        // At most twelve digits keeps value * 10 far from 64-bit overflow. An empty or all-blank
        // field reads as 0.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || ++digits > 12)
            return std::nullopt;
        value = value * 10 + uint64_t(c.unicode() - '0');
    }
    return value;
}

} // namespace

// At least 8 frame digits and 3 minute digits, more when the total needs them: 123,456,789 frames
// gives 9 frame digits.
PositionBox::PositionBox(int unit, const std::optional<WaveFormatEx>& format, uint32_t totalFrames)
    : m_unit(unit)
    , m_format(format)
    , m_totalFrames(totalFrames)
    , m_frameDigits(std::max(8, digitCount(totalFrames)))
{
    const WaveFormatEx* f = m_format ? &*m_format : nullptr;
    const int64_t totalMs = ConvertPosition(totalFrames, kPositionFrames, kPositionMilliseconds, f);
    m_minuteDigits = std::max(3, digitCount(uint64_t(totalMs) / 60000));
}

QString PositionBox::text(uint32_t position, int positionUnit) const
{
    // A position already in the box's unit is shown as given; any other is converted through the
    // format.
    const WaveFormatEx* f = m_format ? &*m_format : nullptr;
    // A WAV's positions fit 32 bits in either unit, and so does the conversion of any of them.
    const uint32_t shown = positionUnit == m_unit ? position : uint32_t(ConvertPosition(position, positionUnit, m_unit, f));
    if (m_unit == kPositionFrames)
        return PadWithZeros(QString::number(shown), m_frameDigits);
    QString minutes, seconds, milliseconds;
    MsToMinSecMs(shown, minutes, seconds, milliseconds);
    // Only the minutes are padded here, to the width of inputMask's first field.
    return QStringLiteral("%1:%2:%3").arg(PadWithZeros(minutes, m_minuteDigits), seconds, milliseconds);
}

std::optional<uint64_t> PositionBox::typedValue(const QString& text) const
{
    if (m_unit == kPositionFrames)
        return fieldValue(text);
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() != 3)
        return std::nullopt;
    const auto minutes = fieldValue(fields[0]);
    const auto seconds = fieldValue(fields[1]);
    const auto milliseconds = fieldValue(fields[2]);
    // Seconds above 59 and milliseconds above 999 are refused; minutes are bounded only by the
    // 32-bit check below.
    if (!minutes || !seconds || !milliseconds || *seconds > 59 || *milliseconds > 999)
        return std::nullopt;
    const int64_t ms = MinSecMsToMs(int64_t(*minutes), int64_t(*seconds), int64_t(*milliseconds));
    if (ms > std::numeric_limits<uint32_t>::max())
        return std::nullopt;
    return uint64_t(ms);
}

std::optional<uint64_t> PositionBox::typedFrame(const QString& text) const
{
    const auto value = typedValue(text);
    if (!value || m_unit == kPositionFrames)
        return value;
    // Without a format, milliseconds cannot be turned into frames.
    if (!m_format)
        return std::nullopt;
    return uint64_t(ConvertPosition(uint32_t(*value), kPositionMilliseconds, kPositionFrames, &*m_format));
}

std::optional<uint32_t> PositionBox::frameOf(const QString& text) const
{
    const auto frame = typedFrame(text);
    // The total itself is accepted, so the end of the WAV can be typed.
    if (!frame || *frame > m_totalFrames)
        return std::nullopt;
    return uint32_t(*frame);
}

QString PositionBox::inputMask() const
{
    // A Qt input mask reads '9' as an optional digit, so a field may keep blanks, which fieldValue
    // skips.
    if (m_unit == kPositionFrames)
        return QString(m_frameDigits, QLatin1Char('9'));
    return QString(m_minuteDigits, QLatin1Char('9')) + QStringLiteral(":99:999");
}
