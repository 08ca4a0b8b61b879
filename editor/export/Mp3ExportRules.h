#pragma once
// The editor's MP3 export without its window: which bit rates its LAME wrapper takes for a WAV, and
// what the window tells after a failed encoding.

#include "platform/wave/WaveFormat.h"

#include <QString>

// Whether the wrapper encodes a WAV of this format at bitRate kbit/s: a rate above 20, not 24 or
// less at 44,100 Hz and up, not above 160 at 8,000 to 22,050 Hz, and one the encoder library takes
// for the format (false without the library). The library's answer for a format and rate is kept
// for the process, so asking again costs little.
bool lameTakesBitRate(const WaveFormatEx& format, int bitRate);
// The same for a WAV file: a file that cannot be read as a PCM WAV is not taken, without a message.
bool IsLameBitrateSupported(const QString& wav, int bitRate);

// The message the MP3 export window shows for an encoder result: its LameErrorToMessageId, or 360
// ("Could not complete the Conversion process") for a code that map has no text for, so that no
// failure passes unseen.
int mp3ExportFailureMessageId(int code);
