/*
 * Reads a WAV's sample data by offset from the start of its data chunk; a read that would leave
 * the data, or that comes before a successful open, is refused rather than shortened.
 */
#include "effects/engine/SourceFile.h"

namespace effects {

SourceFile::~SourceFile()
{
    CloseWaveForRead(m_reader.handle);
}

int SourceFile::open(const QString& path)
{
    return OpenWaveForRead(path, m_reader);
}

bool SourceFile::read(int64_t offset, int64_t count, void* buffer)
{
    if (!m_reader.handle || offset < 0 || count < 0 || offset + count > int64_t(m_reader.dataSize))
        return false;
    if (m_reader.handle->seek(m_reader.dataChunk.dataOffset + offset) < 0)
        return false;
    return m_reader.handle->read(buffer, count) == count;
}

} // namespace effects
