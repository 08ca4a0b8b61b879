#include "platform/wave/WaveWrite.h"

#include "platform/base/Log.h"

#include <algorithm>

using platform::RiffChunk;
using platform::RiffFile;
namespace RiffCode = platform::RiffCode;

namespace {

constexpr int kMsgCannotCreateWave = 160;
constexpr int kMsgCannotCreateRiff = 170;
constexpr int kMsgCannotCreateFmt = 171;
constexpr int kMsgCannotWriteFormat = 172;
constexpr int kMsgCannotAscendFmt = 173;
constexpr int kMsgCannotCreateData = 174;

int writeHeader(RiffFile& file, const WaveFormatEx& format, WaveWriter& writer)
{
    // Until the file is finished its sizes say "to the end of the file", so a file whose writer
    // died (a crash during a recording) is still read whole: readers clamp such sizes.
    writer.riffChunk = {};
    writer.riffChunk.size = uint32_t(kMaxRiffChunkSize);
    writer.riffChunk.formType = platform::fourCC("WAVE");
    if (file.createChunk(writer.riffChunk, RiffFile::Create::Riff) != RiffCode::Ok)
        return kMsgCannotCreateRiff;
    RiffChunk fmt;
    fmt.id = platform::fourCC("fmt ");
    if (file.createChunk(fmt) != RiffCode::Ok)
        return kMsgCannotCreateFmt;
    uint8_t bytes[kWaveFormatSize];
    serializeWaveFormat(format, bytes);
    if (file.write(bytes, kWaveFormatSize) != kWaveFormatSize)
        return kMsgCannotWriteFormat;
    if (file.ascend(fmt) != RiffCode::Ok)
        return kMsgCannotAscendFmt;
    writer.dataChunk = {};
    writer.dataChunk.size = uint32_t(kMaxRiffChunkSize);
    writer.dataChunk.id = platform::fourCC("data");
    if (file.createChunk(writer.dataChunk) != RiffCode::Ok)
        return kMsgCannotCreateData;
    return 0;
}

// Writes the "data" and RIFF sizes (and the pad byte) for what was written, then closes the file.
bool finish(WaveWriter& writer)
{
    RiffFile& file = *writer.file;
    bool ok = file.ascend(writer.dataChunk) == RiffCode::Ok && file.ascend(writer.riffChunk) == RiffCode::Ok;
    ok = file.close() == RiffCode::Ok && ok;
    if (!ok)
        qCWarning(lcPlatform) << "could not finish the WAV file" << file.path();
    writer.file.reset();
    return ok;
}

// Finishes a file whose last write failed. A write that a full disk cut short leaves some of its
// bytes past the data counted so far, often ending inside a frame: the whole frames the file holds
// stay, the rest is cut off, and both sizes state exactly that, so every reader reads the same
// samples and the file ends where its RIFF chunk says.
bool finishWholeFrames(WaveWriter& writer)
{
    RiffFile& file = *writer.file;
    const int64_t dataOffset = writer.dataChunk.dataOffset;
    const int64_t size = file.fileSize();
    int64_t data = std::max<int64_t>(0, (size < 0 ? file.position() : size) - dataOffset);
    data -= data % writer.frameBytes;
    // An odd chunk's pad byte is made by lengthening the file, which takes no room on a full disk;
    // where even that is refused the last frame goes instead, which leaves the data even.
    int64_t end = dataOffset + data + (data & 1);
    bool ok = end == size || file.resize(end);
    if (!ok && (data & 1) && data >= writer.frameBytes) {
        data -= writer.frameBytes;
        end = dataOffset + data + (data & 1);
        ok = file.resize(end);
    }
    if (!ok)
        data = std::max<int64_t>(0, file.position() - dataOffset);
    end = dataOffset + data + (data & 1);
    ok = file.writeChunkSize(writer.dataChunk, uint32_t(data))
      && file.writeChunkSize(writer.riffChunk, uint32_t(end - writer.riffChunk.dataOffset)) && ok;
    ok = file.close() == RiffCode::Ok && ok;
    if (!ok)
        qCWarning(lcPlatform) << "could not finish the WAV file" << file.path() << "after a failed write";
    writer.file.reset();
    return ok;
}

// Ends a write that failed: keeps the whole frames that reached the file, closes and resets the
// handle.
bool failWrite(WaveWriterHandle& handle, WaveWriteError failure, WaveWriteError* error)
{
    if (handle && handle->file && !finishWholeFrames(*handle))
        failure = WaveWriteError::WriteFailed;
    handle.reset();
    if (error)
        *error = failure;
    return false;
}

} // namespace

WaveWriter::~WaveWriter()
{
    if (file)
        finish(*this);
}

int startWaveFile(const QString& fileName, const WaveFormatEx& format, WaveWriter& writer)
{
    writer.file = RiffFile::open(fileName, RiffFile::Mode::Create);
    if (!writer.file)
        return kMsgCannotCreateWave;
    writer.frameBytes = std::max<uint16_t>(format.blockAlign, 1);
    const int failed = writeHeader(*writer.file, format, writer);
    if (failed != 0) {
        writer.file->close();
        writer.file.reset();
    }
    return failed;
}

WaveWriterHandle CreateWaveFile(const QString& fileName, uint32_t samplesPerSec, uint16_t bitsPerSample,
                                uint16_t channels)
{
    auto writer = std::make_unique<WaveWriter>();
    const int failed = startWaveFile(fileName, makePcmFormat(samplesPerSec, bitsPerSample, channels), *writer);
    if (failed != 0) {
        qCWarning(lcPlatform).nospace() << "cannot create the WAV file " << fileName << " (message " << failed << ")";
        return nullptr;
    }
    return writer;
}

bool WriteWaveData(WaveWriterHandle& handle, const void* buffer, int64_t count, WaveWriteError* error)
{
    if (error)
        *error = WaveWriteError::None;
    if (!handle || !handle->file)
        return failWrite(handle, WaveWriteError::WriteFailed, error);
    WaveWriter& writer = *handle;
    if (count < 0 || (count > 0 && !buffer))
        return failWrite(handle, WaveWriteError::WriteFailed, error);

    const int64_t dataSize = writer.file->position() + count - writer.dataChunk.dataOffset;
    const int64_t riffSize = writer.dataChunk.dataOffset + dataSize + (dataSize & 1) - writer.riffChunk.dataOffset;
    if (riffSize > kMaxRiffChunkSize) {
        qCWarning(lcPlatform) << "the WAV file" << writer.file->path() << "would pass 4 GiB; it is closed at"
                            << dataSize - count << "bytes of data";
        return failWrite(handle, WaveWriteError::TooLarge, error);
    }
    if (count > 0 && writer.file->write(buffer, count) != count) {
        qCWarning(lcPlatform) << "could not write to the WAV file" << writer.file->path();
        return failWrite(handle, WaveWriteError::WriteFailed, error);
    }
    return true;
}

bool RefreshWaveHeader(WaveWriterHandle& handle)
{
    if (!handle || !handle->file)
        return false;
    WaveWriter& writer = *handle;
    RiffFile& file = *writer.file;
    const int64_t end = file.position();
    const int64_t riffSize = end - writer.riffChunk.dataOffset;
    const int64_t dataSize = end - writer.dataChunk.dataOffset;
    if (dataSize < 0 || riffSize > kMaxRiffChunkSize)
        return false;
    const bool ok = file.writeChunkSize(writer.riffChunk, uint32_t(riffSize))
                 && file.writeChunkSize(writer.dataChunk, uint32_t(dataSize));
    if (!ok)
        qCWarning(lcPlatform) << "could not bring the header of" << file.path() << "up to date";
    return ok;
}

bool CloseWaveFile(WaveWriterHandle& handle)
{
    const bool ok = handle && handle->file && finish(*handle);
    handle.reset();
    return ok;
}
