#pragma once
// The MP3 mix-down as a pipeline: the mix loop (MixTracksToWave.h) runs on the calling worker and
// hands its blocks through a small queue (MixBlockQueue.h) to the encoder (Lame_dll.h) on a second
// thread, which writes the MP3 beside the target and puts it in place, flushed, only once complete.
// No temporary WAV is written; a stop or a failure on either side ends both and joins the encoder's
// thread before the call returns, leaving the target as it was.
#include "recorder/mixdown/MixTracksToWave.h"

#include <QString>

namespace recorder {

// Blocks queued between the mixer and the encoder.
inline constexpr std::size_t kMp3QueueBlocks = 4;

struct Mp3MixResult {
    int mix = MixCode::Ok;  // the mix loop's code; 481 when the encoder failed
    int encode = 0;         // the encoder's LameCode; 507 when the mix stopped or failed first
    bool ok() const { return mix == MixCode::Ok && encode == 0; }
};

// The two tracks of request mixed and encoded into mp3 at bitRate kbit/s with the encoder library's
// settings of EncodeWaveToMp3: the MP3 holds the bytes mixing into a WAV and encoding it would give.
// request.targetWav is not used.
Mp3MixResult MixTracksToMp3(const MixRequest& request, const QString& mp3, int bitRate, MixProgress& progress);

} // namespace recorder
