/*
 * Building blocks of the edit processes: an input PCM WAV opened with its sample data located, and
 * an output WAV built in a pending file. An output is used in order: start writes the header and
 * opens a second descriptor, then any mix of copy, silence and transform appends samples, then
 * finish closes that descriptor and completes the header through the writer, and commit puts the
 * file in place. Each step checks the cancel request and reports its bytes to EditProgress, which
 * turns them into a percentage.
 */
#include "platform/audio/EditFiles.h"

#include "platform/files/FileIo.h"
#include "platform/files/RangeCopy.h"
#include "platform/base/Log.h"
#include "platform/audio/PcmWave.h"
#include "platform/audio/PlayerCodes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::audio {

namespace {

// Bytes the kernel copies between two looks at the cancel word: a few tenths of a second.
constexpr int64_t kKernelStep = 64 << 20;
// Bytes read, changed and written at a time where the samples pass through the process.
constexpr int64_t kBufferStep = 4 << 20;

// A full disk or an exhausted quota is reported as lack of space; every other errno is a plain
// write error.
uint16_t writeFailure(int error)
{
    return error == ENOSPC || error == EDQUOT ? PlayerCode::NoTempSpace : PlayerCode::DiskWriteError;
}

int openFile(const QString& path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of any program this process starts.
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
}

} // namespace

bool fitsInWave(int64_t dataBytes)
{
    // The RIFF chunk holds the form type, the 18-byte "fmt " chunk, the "data" chunk and its pad.
    constexpr int64_t kRiffOverhead = 4 + 8 + kWaveFormatSize + 8;
    // The data chunk is padded to an even length, so an odd size costs one byte more: 1001 bytes
    // of samples need 38 + 1001 + 1 = 1040 bytes within the RIFF limit. Negative sizes never fit.
    return dataBytes >= 0 && kRiffOverhead + dataBytes + (dataBytes & 1) <= kMaxRiffChunkSize;
}

FileHandle::~FileHandle()
{
    close();
}

// The source is left at -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // Without this test a self-move would close the descriptor it then keeps.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool FileHandle::close()
{
    if (m_fd < 0)
        return true;
    // The descriptor is cleared before the close call, so a failed close is never tried again;
    // false leaves errno for the caller.
    return ::close(std::exchange(m_fd, -1)) == 0;
}

uint16_t openEditInput(const QString& path, EditInput& input)
{
    // Cleared first, so every failed return leaves an empty input.
    input = EditInput{};
    PcmWave wave;
    uint16_t code = openPcmWave(path, wave);
    // Header codes are recast for an edit: a missing name becomes an unopenable file, a non-PCM
    // file a compressed one, and a parsed PCM file must still pass checkStreamable.
    if (code == PlayerCode::NoFileName)
        code = PlayerCode::CannotOpenFile;
    else if (code == PlayerCode::NotPcm)
        code = PlayerCode::CompressedFile;
    else if (code == PlayerCode::Ok)
        code = checkStreamable(wave.format);
    if (code != PlayerCode::Ok)
        return code;
    // The samples are read through a descriptor of their own, opened only once the header has
    // passed; the FileHandle closes it on a failed return.
    FileHandle file(openFile(path, O_RDONLY));
    if (file.fd() < 0)
        return PlayerCode::CannotOpenFile;
    input.path = path;
    input.format = wave.format;
    input.dataOffset = wave.dataOffset;
    input.frames = wave.frames;
    input.file = std::move(file);
    return PlayerCode::Ok;
}

EditProgress::EditProgress(platform::PolledProcess::Control& control, int64_t totalBytes,
                           const EditEnvironment& environment)
    : m_control(control)
    , m_environment(environment)
    , m_total(std::max<int64_t>(totalBytes, 1))
{
}

void EditProgress::add(int64_t bytes)
{
    // Example: 50 MiB done of 200 MiB gives 25; done equal to total still gives 99.
    m_done += bytes;
    // 100 is kept for the moment every output is in place.
    m_control.setProgress(int(std::min<int64_t>(m_done * 100 / m_total, 99)));
    if (m_environment.stepDone)
        m_environment.stepDone();
}

uint16_t EditOutput::start(const QString& target, const WaveFormatEx& format, int64_t frames,
                           platform::PendingFile::Durability durability)
{
    m_format = format;
    m_durability = durability;
    const int64_t data = frames * format.blockAlign;
    if (!fitsInWave(data)) {
        qCWarning(lcPlatform) << "an edit's output" << target << "would hold" << data
                              << "bytes of samples, past the 4 GiB limit of a WAV";
        return PlayerCode::TooLarge;
    }
    m_pending = std::make_unique<platform::PendingFile>(target);
    if (!m_pending->isValid()) {
        qCWarning(lcPlatform).noquote() << "cannot start an edit's output:" << m_pending->errorText();
        return PlayerCode::DiskWriteError;
    }
    m_writer = std::make_unique<WaveWriter>();
    // The writer writes the header into the pending file and stays open until finish completes it.
    if (const int failed = startWaveFile(m_pending->path(), format, *m_writer)) {
        qCWarning(lcPlatform) << "cannot write the header of" << m_pending->path() << "(message" << failed << ")";
        m_writer.reset();
        return PlayerCode::DiskWriteError;
    }
    m_dataOffset = m_writer->dataChunk.dataOffset;
    // A second descriptor on the same file receives the samples, at offsets counted from
    // m_dataOffset.
    m_file = FileHandle(openFile(m_pending->path(), O_WRONLY));
    if (m_file.fd() < 0) {
        qCWarning(lcPlatform) << "cannot open" << m_pending->path() << "for writing:" << platform::systemErrorText(errno);
        return PlayerCode::DiskWriteError;
    }
    return PlayerCode::Ok;
}

uint16_t EditOutput::write(const uint8_t* bytes, int64_t count)
{
    // Each write lands right after the bytes written so far, so writes append in call order.
    if (!platform::writeAt(m_file.fd(), bytes, count, m_dataOffset + m_written)) {
        const int error = errno;
        qCWarning(lcPlatform) << "cannot write to" << m_pending->path() << ":" << platform::systemErrorText(error);
        return writeFailure(error);
    }
    m_written += count;
    return PlayerCode::Ok;
}

uint16_t EditOutput::copyRange(int fd, int64_t from, int64_t count)
{
    int64_t done = 0;
    const RangeCopier::Result result = m_copier.copy(fd, from, m_file.fd(), m_dataOffset + m_written, count, &done);
    // Advanced by what was copied even on failure, so m_written matches the bytes in the file.
    m_written += done;
    switch (result) {
    case RangeCopier::Result::Ok:
        return PlayerCode::Ok;
    // An input that ends early is reported with the same code as one that cannot be opened; a
    // write failure falls through to the classification below.
    case RangeCopier::Result::InputEnded:
        qCWarning(lcPlatform) << "an edit's input ended early at byte" << from + done;
        return PlayerCode::CannotOpenFile;
    case RangeCopier::Result::ReadFailed:
        qCWarning(lcPlatform) << "an edit's input failed to read at byte" << from + done << ":"
                              << platform::systemErrorText(m_copier.error());
        return PlayerCode::CannotOpenFile;
    case RangeCopier::Result::WriteFailed:
        break;
    }
    qCWarning(lcPlatform) << "cannot copy samples into" << m_pending->path() << ":"
                          << platform::systemErrorText(m_copier.error());
    return writeFailure(m_copier.error());
}

void EditOutput::startWriteback(int64_t bytes)
{
    // A durable file is flushed to the disk before it is put in place; starting the disk's writes
    // now, while the next step is copied, keeps that flush short. A file system that cannot is no
    // error.
    if (m_durability != platform::PendingFile::Durability::Durable)
        return;
    ::sync_file_range(m_file.fd(), m_dataOffset + m_written - bytes, bytes, SYNC_FILE_RANGE_WRITE);
}

uint16_t EditOutput::copy(const EditInput& input, int64_t first, int64_t count, EditProgress& progress)
{
    int64_t from = input.dataOffset + input.bytes(first);
    int64_t left = input.bytes(count);
    while (left > 0) {
        if (progress.cancelled())
            return platform::kProcessCancelled;
        // The step size comes from progress.step given kKernelStep; the cancel request is checked
        // before each kernel copy.
        const int64_t step = std::min(left, progress.step(kKernelStep));
        if (const uint16_t code = copyRange(input.file.fd(), from, step))
            return code;
        startWriteback(step);
        progress.add(step);
        from += step;
        left -= step;
    }
    return PlayerCode::Ok;
}

uint16_t EditOutput::silence(int64_t count, EditProgress& progress)
{
    int64_t left = count * m_format.blockAlign;
    // One buffer, no bigger than the whole silence, is written repeatedly; 8-bit PCM is unsigned,
    // so its silence is 128, while wider samples use 0. Example: 1000 stereo 16-bit frames make
    // 4000 bytes.
    const std::vector<uint8_t> zeros(std::size_t(std::min(left, progress.step(kBufferStep))),
                                     m_format.bitsPerSample == 8 ? 128 : 0);
    while (left > 0) {
        if (progress.cancelled())
            return platform::kProcessCancelled;
        const int64_t step = std::min<int64_t>(left, int64_t(zeros.size()));
        if (const uint16_t code = write(zeros.data(), step))
            return code;
        startWriteback(step);
        progress.add(step);
        left -= step;
    }
    return PlayerCode::Ok;
}

uint16_t EditOutput::transform(const EditInput& input, int64_t first, int64_t count, const Change& change,
                               EditProgress& progress)
{
    const int frameBytes = input.format.blockAlign;
    // Whole frames per step, at least one even when a frame is larger than the step: a step of 4
    // MiB with 4-byte frames holds 1048576 frames.
    const int64_t stepFrames = std::max<int64_t>(1, progress.step(kBufferStep) / frameBytes);
    std::vector<uint8_t> buffer(std::size_t(std::min(count, stepFrames) * frameBytes));
    while (count > 0) {
        if (progress.cancelled())
            return platform::kProcessCancelled;
        const int64_t frames = std::min(count, stepFrames);
        const int64_t bytes = frames * frameBytes;
        // A short read fails the edit like a read error.
        if (platform::readAt(input.file.fd(), buffer.data(), bytes, input.dataOffset + input.bytes(first)) != bytes) {
            qCWarning(lcPlatform) << "an edit's input" << input.path << "ended or failed to read";
            return PlayerCode::CannotOpenFile;
        }
        // change rewrites the frames in the buffer before they are written out.
        change(buffer.data(), frames);
        if (const uint16_t code = write(buffer.data(), bytes))
            return code;
        startWriteback(bytes);
        progress.add(bytes);
        first += frames;
        count -= frames;
    }
    return PlayerCode::Ok;
}

uint16_t EditOutput::finish()
{
    // The sample descriptor is closed first, so an error the kernel reports only at close still
    // fails the edit.
    if (!m_file.close()) {
        const int error = errno;
        qCWarning(lcPlatform) << "cannot close" << m_pending->path() << ":" << platform::systemErrorText(error);
        return writeFailure(error);
    }
    const int64_t end = m_dataOffset + m_written;
    // The writer is moved to the end of the samples written through the other descriptor before
    // CloseWaveFile completes the header; a writer dropped in start fails here.
    if (!m_writer || m_writer->file->seek(end) != end || !CloseWaveFile(m_writer)) {
        qCWarning(lcPlatform) << "cannot finish the header of" << m_pending->path();
        return PlayerCode::DiskWriteError;
    }
    return PlayerCode::Ok;
}

uint16_t EditOutput::commit()
{
    // Gives FileInUse also when start never made the pending file.
    return m_pending && m_pending->commit(m_durability) ? PlayerCode::Ok : PlayerCode::FileInUse;
}

} // namespace platform::audio
