/*
 * Translates result codes from the player, the WAV reader, the format conversion process and the
 * MP3 encoder into the editor's message ids. Each map tests single exceptions first, then runs of
 * consecutive codes by offset, then a switch with a fallback. The WAV reader's map passes its
 * faults on to the editor's player map below.
 */
#include "editor/ErrCodes.h"

#include "common/ErrCodes.h"
#include "platform/wave/WaveRead.h"
#include "platform/files/Riff.h"

namespace editor {

int PlayerErrorToMessageId(int code)
{
    // The leading :: picks the recorder's map; unqualified, the name would find this function
    // again and recurse without end.
    return code == 107 ? 105 : ::PlayerErrorToMessageId(code);
}

int WaveReadErrorToMessageId(int code)
{
    // The player library's codes for the same faults of a file.
    constexpr int kNoName = 100;
    constexpr int kCannotOpen = 102;
    constexpr int kNoWaveFormat = 108;
    constexpr int kNotPcm = 109;
    constexpr int kOutOfMemory = 115;
    constexpr int kTooLarge = 360;
    // Success gives 0 and an unknown code gives 100 directly; only recognised faults go through
    // the player map, so RiffCode::CannotSeek becomes 102 and then the player map's id for 102.
    switch (code) {
    case 0: return 0;
    case WaveReadCode::NoFileName: return PlayerErrorToMessageId(kNoName);
    case WaveReadCode::CannotRead:
    case platform::RiffCode::CannotOpen:
    case platform::RiffCode::CannotRead:
    case platform::RiffCode::CannotSeek: return PlayerErrorToMessageId(kCannotOpen);
    case platform::RiffCode::ChunkNotFound:
    case platform::RiffCode::Corrupt: return PlayerErrorToMessageId(kNoWaveFormat);
    case WaveReadCode::NotPcm: return PlayerErrorToMessageId(kNotPcm);
    case platform::RiffCode::OutOfMemory: return PlayerErrorToMessageId(kOutOfMemory);
    case platform::RiffCode::TooLarge: return PlayerErrorToMessageId(kTooLarge);
    default: return 100;
    }
}

// 128 is tested before the run 127..132, which would otherwise give it 128 + 335 = 463; in the
// runs, 130 gives 465 and 140 gives 475.
int VXFmtHlpErrorToMessage(int code)
{
    // A target past the 4 GiB limit is no lack of disk space; say what it is.
    if (code == 128)
        return kWaveTooLargeMessageId;
    // Two runs of consecutive codes whose ids also run on.
    if (code >= 127 && code <= 132)
        return code + 335;
    if (code >= 139 && code <= 141)
        return code + 335;
    switch (code) {
    case 0: return 0;
    case 101: return 129;
    case 102: return 450;
    case 103: return 451;
    case 115: return 452;
    case 116: return 453;
    case 117: return 454;
    case 118: return 455;
    case 119:
    case 121:
    case 133:
    case 135: return 104;
    case 120: return 456;
    case 122: return 457;
    case 123: return 458;
    case 124: return 459;
    case 125: return 460;
    case 126: return 461;
    case 134: return 469;
    case 136: return 471;
    case 137: return 472;
    case 138: return 473;
    default: return 449;
    }
}

// 402 is tested before the runs that subtract 80 (415 gives 335); 431, between the runs, and 436
// to 438 reach the switch, where 431 gives 242 and the others 0.
int LameErrorToMessageId(int code)
{
    if (code == 402)
        return 322;
    if (code >= 400 && code <= 430)
        return code - 80;
    if (code >= 432 && code <= 435)
        return code - 80;
    switch (code) {
    case 431:
    case 507: return 242;
    case 439: return 362;
    case 496: return 496;
    case 500: return 356;
    case 501: return 108;
    case 502: return 357;
    case 503: return 358;
    case 504: return 322;
    case 505: return 359;
    case 506: return 360;
    case 508: return 361;
    default: return 0;
    }
}

} // namespace editor
