/*
 * Holds the widget-free decisions of the MP3 dialog. It probes every candidate rate with both
 * encoders to build the offered lists, and picks the first rate shown and whether to warn. It
 * remembers the encoder used last in a file-scope string that lives for the whole process, and it
 * turns LAME failures into the recorder's messages.
 */
#include "common/WavToMp3Rules.h"

#include "common/Lame_dll.h"
#include "platform/files/FileIo.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {
// Read and written only through mp3CodecUsedThisRun and setMp3CodecUsedThisRun. It starts empty in
// each run, so saveModeCodec falls back to LAME until a conversion sets it.
QString g_codecUsedThisRun;
// "The selected codec cannot convert this file."
constexpr int kCodecCannotMessage = 230;
} // namespace

// Rates are probed in kMp3CandidateRates order, so both lists stay ascending. When lameAvailable
// is false, lameAccepts is never called. LAME is appended first, so codecNames[0] is LAME whenever
// LAME is listed.
Mp3CodecChoices buildMp3CodecChoices(bool lameAvailable, const std::function<bool(int kbps)>& lameAccepts,
                                     const std::function<bool(int kbps)>& codecAccepts)
{
    Mp3CodecChoices choices;
    for (const int rate : kMp3CandidateRates) {
        if (lameAvailable && lameAccepts(rate))
            choices.lameRates.append(rate);
        if (codecAccepts(rate))
            choices.codecRates.append(rate);
    }
    if (lameAvailable)
        choices.codecNames.append(QString::fromLatin1(kLameCodecName));
    // The system codec is named only when it accepted at least one rate, while LAME is named even
    // with an empty rate list.
    if (!choices.codecRates.isEmpty())
        choices.codecNames.append(QString::fromLatin1(kSystemCodecName));
    return choices;
}

bool isLameCodec(const QString& codec)
{
    // Matching ignores case. Any other name, the empty one included, selects the system codec's
    // list in ratesOfCodec.
    return codec.compare(QLatin1String(kLameCodecName), Qt::CaseInsensitive) == 0;
}

const QList<int>& ratesOfCodec(const Mp3CodecChoices& choices, const QString& codec)
{
    return isLameCodec(codec) ? choices.lameRates : choices.codecRates;
}

int shownRateIndex(const QList<int>& rates)
{
    // For example, the full candidate list gives index 10 (128). The list {20, 24, 32} lacks 128
    // and gives 2, its last. An empty list gives size - 1, which is -1.
    const qsizetype preferred = rates.indexOf(kPreferredMp3Rate);
    return int(preferred >= 0 ? preferred : rates.size() - 1);
}

bool showsQualityWarning(const Mp3CodecChoices& choices)
{
    // With both encoders or none offered there is no warning. With only the system codec at rates
    // {20…56} there is one, because its last and highest rate is 56. A lone LAME entry with no
    // rates gives no warning.
    if (choices.codecNames.size() != 1)
        return false;
    const QList<int>& rates = ratesOfCodec(choices, choices.codecNames.constFirst());
    return !rates.isEmpty() && rates.constLast() <= 56;
}

QString saveModeCodec(const QString& usedThisRun, bool lamePresent)
{
    if (!usedThisRun.isEmpty())
        return usedThisRun;
    return lamePresent ? QString::fromLatin1(kLameCodecName) : QString();
}

QString mp3CodecUsedThisRun()
{
    return g_codecUsedThisRun;
}

void setMp3CodecUsedThisRun(const QString& codec)
{
    g_codecUsedThisRun = codec;
}

bool lameSavesWithoutAsking(const QString& source, int bitRate)
{
    // A preset rate outside the candidates, such as 100, returns false before anything is probed.
    if (std::find(kMp3CandidateRates.begin(), kMp3CandidateRates.end(), bitRate) == kMp3CandidateRates.end()
        || !isLameCodec(saveModeCodec(mp3CodecUsedThisRun(), IsLameEncoderPresent())))
        return false;
    bool supported = false;
    // The rate counts only when the probe reports Ok and also sets supported. The probe runs on
    // source itself.
    return IsLameBitrateSupported(source, bitRate, &supported) == LameProbe::Ok && supported;
}

void showRecorderMp3Failure(const platform::Messages& messages, int code, const QString& target)
{
    const unsigned flags = platform::MB_OK | platform::MB_ICONERROR;
    switch (code) {
    // platform::writeRefusal is asked first. Its non-empty text replaces the encoder's fixed
    // wording.
    case LameCode::CannotCreate:
        // A folder that cannot be written in is told as such; the encoder's own text blames another
        // application.
        if (const QString why = platform::writeRefusal(target); !why.isEmpty())
            messages.ShowMessageBox(why, {}, flags);
        else
            messages.ShowMessageBox(QString::fromLatin1(kLameCannotCreateMessage), {}, flags);
        break;
    case LameCode::NotPcm:
    case LameCode::Refused:
        messages.ShowErrorMessage(kCodecCannotMessage);
        break;
    default:
        messages.ShowMessageBox(
            QStringLiteral("Error : The MP3 file could not be written (encoder result %1).").arg(code), {}, flags);
        break;
    }
}
