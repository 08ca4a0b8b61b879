/*
 * Runs one effect over a working WAV file and writes the result to a new WAV in three passes.
 * Bytes before the range are copied, the range goes through the engine's ApplyEffect block by
 * block, and bytes after it are copied, with Cancel checked and progress set per block.
 * Processing::run opens the reader, asks QueryEffectInterface, and hands SetEffectParams the
 * format and byte range before creating the writer and running the passes. EngineRun makes
 * FreeEffectBuffers follow on every path from SetEffectParams onward. Progress splits 0..100 into
 * byte-based shares, each pass starting where the last ended.
 */
#include "editor/effects/EffectProcessing.h"

#include "editor/documents/WaveRead.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/base/Rounding.h"
#include "platform/wave/WaveWrite.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Shares of the progress bar, in percent of the data, and the bar's value so far.
class Progress {
public:
    Progress(TJobRecord& job, int64_t dataBytes)
        : m_job(job)
        , m_dataBytes(dataBytes)
    {
    }

    int share(int64_t bytes) const
    {
        // Rounds half to even: 250 of 1000 bytes gives 25, and a share of 12.5 gives 12. Zero data
        // gives 0 instead of dividing by zero.
        return m_dataBytes > 0 ? int(platform::roundHalfEven(100.0 * double(bytes) / double(m_dataBytes))) : 0;
    }
    // done of total bytes of a part whose share is share, after base.
    void set(int base, int share, int64_t done, int64_t total)
    {
        // Example: base 25, share 50, with 300 of 600 bytes done, gives 25 + 25 = 50. The clamp
        // keeps rounded sums within 0..100.
        const int part = total > 0 ? int(platform::roundHalfEven(double(share) * double(done) / double(total))) : 0;
        m_value = std::clamp(base + part, 0, 100);
        // A relaxed store: only the number is published, for whatever polls the job.
        m_job.progress.store(m_value, std::memory_order_relaxed);
    }
    int value() const { return m_value; }

private:
    TJobRecord& m_job;
    int64_t m_dataBytes;
    int m_value = 0;
};

bool cancelAsked(const TJobRecord& job)
{
    return job.currentState() == JobState::CancelAsked;
}

int writeFailure(WaveWriteError error)
{
    return error == WaveWriteError::TooLarge ? kWaveTooLargeMessageId : EffectRunCode::WriteFailed;
}

// Calls FreeEffectBuffers once, however the run ends.
class EngineRun {
public:
    explicit EngineRun(const TEffectModule& module)
        : m_module(module)
    {
    }
    // Runs when run() returns, which is before ~Processing closes the files.
    ~EngineRun() { m_module.FreeEffectBuffers(m_module.parameters()); }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;

private:
    const TEffectModule& m_module;
};

// Effect codes 0 and 1 both let the run go on.
bool failed(int32_t code)
{
    return code != EffectCode::Ok && code != EffectCode::Done;
}

class Processing {
public:
    Processing(const EffectRun& run, TJobRecord& job)
        : m_run(run)
        , m_module(*run.module)
        , m_job(job)
    {
    }
    ~Processing()
    {
        if (m_writer)
            CloseWaveFile(m_writer);
        editor::CloseWaveForRead(m_reader.handle);
    }

    int run();

private:
    // Copies the bytes [from, to) of the working file's data into the output unchanged.
    int copy(int64_t from, int64_t to, int base, int share);
    int applyRange(int64_t from, int64_t to, int base, int share);
    bool write(const void* bytes, int64_t count, int& code);

    const EffectRun& m_run;
    const TEffectModule& m_module;
    TJobRecord& m_job;
    TWaveReader m_reader;
    WaveWriterHandle m_writer;
    std::vector<char> m_input;
    std::vector<char> m_output;
    std::unique_ptr<Progress> m_progress;
};

bool Processing::write(const void* bytes, int64_t count, int& code)
{
    WaveWriteError error = WaveWriteError::None;
    // A zero count succeeds without calling WriteWaveData, so an engine call that makes nothing
    // passes through.
    if (count == 0 || WriteWaveData(m_writer, bytes, count, &error))
        return true;
    qCWarning(lcCommon) << "the effect's output" << m_run.outputFile << "cannot be written";
    code = writeFailure(error);
    return false;
}

int Processing::copy(int64_t from, int64_t to, int base, int share)
{
    const int64_t total = to - from;
    int64_t copied = 0;
    while (copied < total) {
        // Cancel is checked before each block, so a request takes effect within one block.
        if (cancelAsked(m_job))
            return JobCode::Cancelled;
        const int64_t wanted = std::min<int64_t>(kEffectBlockSize, total - copied);
        int64_t read = 0;
        // A short read fails just as a read error does, so the output never gets a gap.
        if (editor::ReadWaveData(m_reader, from + copied, wanted, read, m_input.data()) != WaveReadCode::Ok ||
            read != wanted) {
            qCWarning(lcCommon) << "the working file" << m_run.workingFile << "cannot be read at" << from + copied;
            return EffectRunCode::ReadFailed;
        }
        int code = 0;
        if (!write(m_input.data(), read, code))
            return code;
        copied += read;
        m_progress->set(base, share, copied, total);
    }
    return 0;
}

int Processing::applyRange(int64_t from, int64_t to, int base, int share)
{
    const int64_t total = to - from;
    int64_t read = 0;
    // The carry holds bytes offered to the engine but not taken. They stay at the front of m_input
    // for the next call.
    int32_t carry = 0;
    // Once the range is read, the engine flushes what it holds; a call that neither takes nor makes
    // anything ends the range. An engine that never stops making output ends at the WAV's 4 GiB
    // limit or at Cancel.
    for (;;) {
        if (cancelAsked(m_job))
            return JobCode::Cancelled;
        // Once the range is fully read, wanted is 0 and each call offers only the carry, which
        // lets the engine flush.
        const int64_t wanted = std::min<int64_t>(kEffectBlockSize - carry, total - read);
        if (wanted > 0) {
            int64_t got = 0;
            if (editor::ReadWaveData(m_reader, from + read, wanted, got, m_input.data() + carry) != WaveReadCode::Ok ||
                got != wanted) {
                qCWarning(lcCommon) << "the working file" << m_run.workingFile << "cannot be read at" << from + read;
                return EffectRunCode::ReadFailed;
            }
            read += got;
        }
        const int32_t offered = carry + int32_t(std::max<int64_t>(wanted, 0));
        // produced starts as the output buffer's capacity and consumed as the bytes offered; the
        // engine writes back what it actually made and took.
        int32_t produced = kEffectBlockSize;
        int32_t consumed = offered;
        const int32_t code =
            m_module.ApplyEffect(m_input.data(), m_output.data(), &produced, &consumed, m_module.parameters());
        if (failed(code))
            return EffectErrorToMessageId(code);
        // These bounds are checked before the output is written or the carry is computed, so a
        // wrong count cannot overrun either buffer.
        if (produced < 0 || produced > kEffectBlockSize || consumed < 0 || consumed > offered) {
            qCWarning(lcCommon) << "effect" << m_module.effectName << "reported" << produced << "bytes made and"
                                << consumed << "taken of" << offered;
            return EffectRunCode::ApplyFailed;
        }
        int writeCode = 0;
        if (!write(m_output.data(), produced, writeCode))
            return writeCode;
        // Example: 1000 bytes offered and 600 consumed leave a carry of 400, moved to the front.
        // The next read then fills only kEffectBlockSize minus 400 bytes after it.
        carry = offered - consumed;
        if (carry > 0 && consumed > 0)
            std::memmove(m_input.data(), m_input.data() + consumed, size_t(carry));
        m_progress->set(base, share, read, total);
        if (produced == 0 && consumed == 0) {
            // The range ends only once it has been read in full and the engine has handed nothing
            // back.
            if (carry == 0 && read == total)
                return 0;
            // Nothing moves while audio is still waiting: ending here would drop it unnoticed.
            qCWarning(lcCommon) << "effect" << m_module.effectName << "stalled with" << carry + (total - read)
                                << "bytes of the range left";
            return EffectRunCode::ApplyFailed;
        }
    }
}

int Processing::run()
{
    const int opened = editor::OpenWaveForRead(m_run.workingFile, m_reader);
    if (opened == WaveReadCode::NoData)
        return EffectRunCode::NoData;
    if (opened != WaveReadCode::Ok) {
        qCWarning(lcCommon) << "the working file" << m_run.workingFile << "cannot be opened for an effect";
        return EffectRunCode::ReadFailed;
    }
    const WaveFormatEx format = m_reader.format;
    const int64_t align = format.blockAlign;
    const int64_t dataBytes = m_reader.dataSize;
    // A file with less than one frame of data counts as having none.
    if (align <= 0 || dataBytes < align)
        return EffectRunCode::NoData;
    // From here on, frames * align (the data rounded down to whole frames) is the size used for
    // the passes and for progress.
    const int64_t frames = dataBytes / align;
    // The two frames are ordered and clamped: 80 and 20 give 20..80, and an end past the file
    // stops at its last frame.
    int64_t start = std::clamp<int64_t>(std::min(m_run.startFrame, m_run.endFrame), 0, frames);
    int64_t end = std::clamp<int64_t>(std::max(m_run.startFrame, m_run.endFrame), 0, frames);
    // An empty selection, wherever it lies, is no range: the whole file is processed.
    const bool whole = start == end;
    if (whole) {
        start = 0;
        end = frames;
    }
    const int64_t startByte = start * align;
    const int64_t endByte = end * align;

    int32_t interfaceValue = 0;
    if (const int32_t code = m_module.QueryEffectInterface(m_module.parameters(), &interfaceValue); failed(code))
        return EffectErrorToMessageId(code);
    uint8_t formatBytes[kWaveFormatSize];
    serializeWaveFormat(format, formatBytes);
    // A positive value from QueryEffectInterface gives the engine the working file's name;
    // otherwise it gets an empty name.
    const QByteArray source = interfaceValue > 0 ? QFile::encodeName(m_run.workingFile) : QByteArray();
    // Made before SetEffectParams, so FreeEffectBuffers runs even when that call fails.
    const EngineRun engine(m_module);
    if (const int32_t code = m_module.SetEffectParams(m_module.parameters(), formatBytes, source.constData(),
                                                      frames * align, startByte, endByte, kEffectBlockSize);
        failed(code))
        return EffectErrorToMessageId(code);

    try {
        m_input.resize(kEffectBlockSize);
        m_output.resize(kEffectBlockSize);
    } catch (const std::bad_alloc&) {
        return EffectRunCode::NoMemory;
    }
    // The output takes the working file's sample rate, sample size and channel count.
    m_writer = CreateWaveFile(m_run.outputFile, format.samplesPerSec, format.bitsPerSample, format.channels);
    if (!m_writer) {
        qCWarning(lcCommon) << "the effect's output" << m_run.outputFile << "cannot be made";
        return EffectRunCode::ReadFailed;
    }

    m_progress = std::make_unique<Progress>(m_job, frames * align);
    // Each share is rounded on its own, so the three may not add up to 100. Each pass therefore
    // starts from the value the previous one reached, and the final store sets 100.
    const int headShare = m_progress->share(startByte);
    const int rangeShare = m_progress->share(endByte - startByte);
    const int tailShare = m_progress->share(frames * align - endByte);
    if (const int code = copy(0, startByte, 0, headShare))
        return code;
    const int afterHead = m_progress->value();
    if (const int code = applyRange(startByte, endByte, afterHead, rangeShare))
        return code;
    const int afterRange = m_progress->value();
    if (const int code = copy(endByte, frames * align, afterRange, tailShare))
        return code;
    if (!CloseWaveFile(m_writer)) {
        qCWarning(lcCommon) << "the effect's output" << m_run.outputFile << "cannot be completed";
        return EffectRunCode::WriteFailed;
    }
    m_job.progress.store(100, std::memory_order_relaxed);
    return 0;
}

} // namespace

int DoEffectProcessing(const EffectRun& run, TJobRecord& job)
{
    // A missing module yields the message id for InvalidParameter.
    if (!run.module)
        return EffectErrorToMessageId(EffectCode::InvalidParameter);
    Processing processing(run, job);
    const int code = processing.run();
    // Progress is set to 100 whatever the result, including Cancel and failure.
    job.progress.store(100, std::memory_order_relaxed);
    return code;
}
