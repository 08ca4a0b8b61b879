#pragma once
// The playing time of an MP3 file from what its first frames say, without decoding it or reading
// it through: the audio page learns it while the user waits, and an episode may be hours long.
#include <QString>

#include <optional>

namespace podcast {

// In milliseconds: the frame count of a Xing ("Info" for a constant bit rate) or VBRI header, less
// the encoder's delay and padding that a LAME tag gives; else, for a file without such a header,
// its bytes of audio at the bit rate of its first frames (their mean when they differ). Nothing for
// a file in which no run of MPEG audio frames starts within its first 64 KiB after its ID3v2 tag.
std::optional<qint64> Mp3LengthFromHeaders(const QString& path);

} // namespace podcast
