#pragma once
// A WAV file the engine reads by itself: the document's working file (for the peak of the
// selection, or to run over it backwards) or a file mixed in. Reads stay inside its sample data.

#include "platform/wave/WaveRead.h"

#include <QString>

#include <cstdint>

namespace effects {

class SourceFile {
public:
    ~SourceFile();

    // WaveReadCode::Ok, or the reader's code.
    int open(const QString& path);
    const WaveFormatEx& format() const { return m_reader.format; }
    int64_t dataBytes() const { return m_reader.dataSize; }
    // Reads count bytes from offset into the sample data: false unless all were read.
    bool read(int64_t offset, int64_t count, void* buffer);

private:
    TWaveReader m_reader;
};

} // namespace effects
