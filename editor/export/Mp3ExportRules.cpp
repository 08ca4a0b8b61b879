#include "editor/export/Mp3ExportRules.h"

#include "editor/ErrCodes.h"

#include "platform/codecs/Kestrune.h"
#include "platform/wave/WaveUtil.h"

namespace {
constexpr int kConversionFailed = 360;
}

bool lameTakesBitRate(const WaveFormatEx& format, int bitRate)
{
    const uint32_t rate = format.samplesPerSec;
    if (bitRate <= 20 || (rate >= 44100 && bitRate <= 24) || (rate >= 8000 && rate <= 22050 && bitRate > 160))
        return false;
    return platform::codecs::LAMEIsBitRateSupportedForThisFormat(uint32_t(bitRate), format) == 0;
}

bool IsLameBitrateSupported(const QString& wav, int bitRate)
{
    WaveFormatEx format;
    if (ReadWaveFormat(wav, nullptr, &format) != 0 || format.formatTag != 1)
        return false;
    return lameTakesBitRate(format, bitRate);
}

int mp3ExportFailureMessageId(int code)
{
    if (code == 0)
        return 0;
    const int id = editor::LameErrorToMessageId(code);
    return id ? id : kConversionFailed;
}
