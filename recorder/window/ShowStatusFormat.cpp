/*
 * Turns a track's rate, bits, channels, zoom and length into the status bar's five format texts,
 * in that order; a clear request gives five empty strings instead.
 */
#include "recorder/window/ShowStatusFormat.h"

#include "common/Util.h"

namespace recorder {

StatusPanels statusFormatPanels(uint32_t lengthMs, uint32_t sampleRate, bool clear, int channels, int bits,
                                int zoomLevel)
{
    if (clear)
        return {};
    QString minutes, seconds, milliseconds;
    MsToMinSecMs(lengthMs, minutes, seconds, milliseconds);
    return {
        QString::number(sampleRate) + QStringLiteral(" Hz"),
        QString::number(bits) + QStringLiteral(" Bit"),
        channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo"),
        QStringLiteral("1:") + QString::number(zoomLevel),
        minutes + QLatin1Char(':') + seconds + QLatin1Char(':') + milliseconds,
    };
}

} // namespace recorder
