/*
 * Turns result codes of the player, mixer, MP3-to-WAV converter and waveform display into ids of
 * the recorder's string table. Each map first tests its contiguous ranges, which shift a code by a
 * fixed offset. It then tests single codes in a switch, and every unlisted code falls to one
 * generic id per library. ShowMappedError drops success and cancel before running the chosen map.
 * The string table behind the message routines is loaded lazily and shared.
 */
#include "common/ErrCodes.h"

#include "common/Log.h"

namespace {

// Both ends are inclusive: within(110, 100, 110) is true.
bool within(int code, int first, int last)
{
    return code >= first && code <= last;
}

} // namespace

int PlayerErrorToMessageId(int code)
{
    // The ranges are tested before the switch, so they win. The listed single codes lie only in
    // the gaps between them: 105 gives 106, 205 gives 118, 306 gives 125, 315 gives 133.
    if (within(code, 100, 110))
        return code + 1;
    if (within(code, 150, 155)) {
        // These six ids form no linear run, so the code indexes this table: 152 gives ids[2],
        // which is 373.
        constexpr int ids[] = {437, 372, 373, 438, 380, 381};
        return ids[code - 150];
    }
    if (within(code, 203, 207))
        return code - 87;
    if (within(code, 301, 303))
        return code - 180;
    if (within(code, 305, 308))
        return code - 181;
    if (within(code, 310, 321))
        return code - 182;
    // 304 and 309 fall between the 301..303, 305..308 and 310..321 ranges, so they reach the
    // switch and give 104.
    switch (code) {
    case 0: return 0;
    case 113: return 112;
    case 114: return 113;
    case 115:
    case 116:
    case 202:
    case 304:
    case 309:
    case 357: return 104;
    case 117: return 114;
    case 201: return 115;
    case 322: return 439;
    case 350: return 428;
    case 351: return 429;
    case 352: return 161;
    case 353: return 109;
    case 354: return 430;
    case 355: return 111;
    case 356: return 164;
    case 358: return 431;
    case 359: return 432;
    case 360: return kWaveTooLargeMessageId;
    case 208: return kRecordDeviceRemovedMessageId;
    default: return 100;
    }
}

int MixerErrorToMessageId(int code)
{
    // 110 gives 380. 101 lies just below this range and is handled by the switch.
    if (within(code, 102, 114))
        return code + 270;
    switch (code) {
    case 0: return 0;
    case 101: return 104;
    case 115: return 435;
    case 116: return 436;
    default: return 385;
    }
}

int Mp3ToWavErrorToMessageId(int code)
{
    // 415 gives 335. 431, 432 and 439 are outside the range and are listed below.
    if (within(code, 400, 430))
        return code - 80;
    switch (code) {
    case 0: return 0;
    case 431: return 242;
    case 432: return 352;
    case 439: return 360;
    default: return 364;
    }
}

int WaveDisplayErrorToMessageId(int code)
{
    switch (code) {
    case 0:
    // Mapping 112 to 0 makes ShowMappedError log it and show nothing, just as for success.
    case 112: return 0;
    case 101: return 103;
    case 102: return 108;
    case 103: return 161;
    case 104: return 109;
    case 105: return 111;
    case 106: return 104;
    case 107: return 165;
    case 108: return 164;
    case 109: return 158;
    case 110: return 129;
    case 111: return 166;
    case 113: return 105;
    case 114: return 411;
    case 115: return 412;
    case 116: return 413;
    case 117: return 369;
    case 118: return 414;
    case 119: return 415;
    case 120: return 368;
    case 121: return 417;
    default: return 168;
    }
}

void ShowMappedError(const platform::Messages& messages, int code, ErrorCodeMap map)
{
    if (code == 0)
        return;
    // The raw code is compared here, before any map sees it.
    if (code == kCancelledCode) {
        qCInfo(lcCommon).noquote() << QStringLiteral("operation cancelled (code %1); nothing shown").arg(code);
        return;
    }
    const int id = map(code);
    if (id == 0) {
        qCInfo(lcCommon) << "code" << code << "needs no message";
        return;
    }
    messages.ShowErrorMessage(id);
}

const platform::StringTable& recorderStringTable()
{
    // A function-local static is built once, even with concurrent first calls. A failed load is
    // logged once, and the empty table is then kept for the rest of the run.
    static const platform::StringTable table = [] {
        platform::StringTable t;
        if (!t.load(QString::fromLatin1(kRecorderStringTablePath)))
            qCCritical(lcCommon) << "the recorder's message texts are missing; no message can be shown";
        return t;
    }();
    return table;
}

platform::Messages makeRecorderMessages(platform::Interaction& interaction)
{
    return platform::Messages(recorderStringTable(), interaction, QString::fromLatin1(kRecorderCaption));
}
