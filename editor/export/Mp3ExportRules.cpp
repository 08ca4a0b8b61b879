#include "editor/export/Mp3ExportRules.h"

#include "editor/ErrCodes.h"

#include "platform/codecs/Kestrune.h"
#include "platform/wave/WaveUtil.h"

#include <compare>
#include <map>
#include <mutex>

namespace {
constexpr int kConversionFailed = 360;

// A format and rate the encoder library was asked about.
struct RateQuestion {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    int bitRate;

    auto operator<=>(const RateQuestion&) const = default;
};

// The library's answers, kept for the process: each question opens an encoder stream, which takes
// milliseconds, and the export window asks about every rate it lists each time it is prepared.
class RateAnswers {
public:
    bool takes(const WaveFormatEx& format, int bitRate)
    {
        const RateQuestion question{format.formatTag,  format.channels,      format.samplesPerSec,
                                    format.blockAlign, format.bitsPerSample, bitRate};
        {
            const std::lock_guard lock(m_mutex);
            if (const auto found = m_answers.find(question); found != m_answers.end())
                return found->second;
        }
        const int code = platform::codecs::LAMEIsBitRateSupportedForThisFormat(uint32_t(bitRate), format);
        // Only the library's own verdict is kept: a library still missing or short of memory is
        // asked again next time.
        if (code == platform::codecs::KestruneCode::NoEncoder || code == platform::codecs::KestruneCode::NoMemory)
            return false;
        const std::lock_guard lock(m_mutex);
        m_answers.emplace(question, code == platform::codecs::KestruneCode::Ok);
        return code == platform::codecs::KestruneCode::Ok;
    }

private:
    std::mutex m_mutex;
    std::map<RateQuestion, bool> m_answers;
};

RateAnswers& rateAnswers()
{
    static RateAnswers answers;
    return answers;
}

} // namespace

bool lameTakesBitRate(const WaveFormatEx& format, int bitRate)
{
    const uint32_t rate = format.samplesPerSec;
    if (bitRate <= 20 || (rate >= 44100 && bitRate <= 24) || (rate >= 8000 && rate <= 22050 && bitRate > 160))
        return false;
    return rateAnswers().takes(format, bitRate);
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
