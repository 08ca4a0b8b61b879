#pragma once
// The MP3 encoder library liblame_enc.so, loaded by name from a folder (the program folder, or the
// user's encoder folder) at run time: when it is not there, MP3 encoding is not available and the
// programs say so.

#include "platform/codecs/lame_enc/LameEnc.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace platform::codecs {

// The user's own folder for the encoder library, where a dropped encoder is installed when the
// program folder cannot be written; empty when the system names no data folder.
QString userEncoderFolder();

class LameEncoderLibrary {
public:
    // The library's file name in the folder.
    static QString fileName();

    // Loads folder/liblame_enc.so and its five calls; null when the file is missing, cannot be
    // loaded or lacks a call (*error then says why). Loading the same file again shares it.
    static std::shared_ptr<LameEncoderLibrary> load(const QString& folder, QString* error = nullptr);
    // Loads the installed library: from the program folder, else from the user's encoder folder.
    static std::shared_ptr<LameEncoderLibrary> loadInstalled(QString* error = nullptr);

    ~LameEncoderLibrary();
    LameEncoderLibrary(const LameEncoderLibrary&) = delete;
    LameEncoderLibrary& operator=(const LameEncoderLibrary&) = delete;

    const QString& path() const { return m_path; }

    LameEncInitStreamFn initStream = nullptr;
    LameEncEncodeChunkFn encodeChunk = nullptr;
    LameEncDeinitStreamFn deinitStream = nullptr;
    LameEncInfoFrameFn infoFrame = nullptr;
    LameEncCloseStreamFn closeStream = nullptr;

private:
    LameEncoderLibrary() = default;

    void* m_handle = nullptr;
    QString m_path;
};

// The configuration the programs pass for a constant bit rate: the input's rate kept, mono for one
// channel and stereo otherwise, the high-quality preset, CRC and private bits set, no VBR, and an
// information frame (the stream's first frame, see beInfoFrame) so that players decode exactly the
// audio encoded.
LameEncConfig makeLameConfig(uint32_t sampleRate, uint16_t channels, uint32_t bitRate);

} // namespace platform::codecs
