/*
 * Reads a stored change-format target (rate, bits, channels) from settings and offers it,
 * completed as PCM, as the starting record of the format library's dialog. The user's choice
 * becomes the new target, both in memory and in settings. RunFormatConversion can ask for the
 * format first, then runs the library's AudioConvert through the job runner under a progress
 * caption, mapping library codes to message ids. AskConversionFormat grows the dialog's buffer
 * when the dialog names a larger size, within a few tries and a size cap.
 */
#include "editor/edits/FormatConversion.h"

#include "editor/ErrCodes.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/Log.h"
#include "common/PolledLibrary.h"
#include "platform/codecs/FormatChoice.h"
#include "platform/codecs/VXFmtHlp.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kCannotOpenRegistry = 183;
constexpr int kCannotOpenKey = 185;
// A dialog that keeps asking for a larger record after it was given the size it named is broken;
// it is not shown again and again.
constexpr int kDialogAttempts = 3;
// No format record is near this size.
constexpr uint32_t kLargestRecord = 4096;

const char* const kValueNames[] = {"Sampling Rate", "Sample Size", "Channels"};

// The target's bytes at the start of buffer, the rest zero.
void fillBuffer(std::vector<uint8_t>& buffer, const WaveFormatEx& target)
{
    // Zeroing first means that bytes past the serialized record in a grown buffer are zero, not
    // what the dialog wrote on an earlier attempt.
    std::fill(buffer.begin(), buffer.end(), 0);
    uint8_t bytes[kWaveFormatSize];
    serializeWaveFormat(target, bytes);
    // The min keeps the copy inside a buffer shorter than the record; at the starting size of
    // kWaveFormatSize the whole record fits.
    std::memcpy(buffer.data(), bytes, std::min(buffer.size(), sizeof bytes));
}

} // namespace

WaveFormatEx completedTarget(const WaveFormatEx& target)
{
    WaveFormatEx format = target;
    format.formatTag = WAVE_FORMAT_PCM;
    // Example: 2 channels of 16 bits give blockAlign 2*2 = 4, and at 44100 Hz avgBytesPerSec
    // 176400; 12 bits truncate to 1 byte per sample.
    format.blockAlign = uint16_t(format.channels * (format.bitsPerSample / 8));
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    return format;
}

WaveFormatEx readChangeFormatTarget(platform::SettingsStore& store, const platform::Messages& messages)
{
    int32_t values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto read = store.readInteger(QString::fromLatin1(kChangeFormatKey), QString::fromLatin1(kValueNames[i]));
        // Only a Failed read shows message 183; any other read that is not ok returns the all-zero
        // target silently.
        if (read.status == platform::SettingsReadStatus::Failed)
            messages.ShowErrorMessage(kCannotOpenRegistry);
        // A value out of range is as good as none.
        if (!read.ok() || read.value < 0 || (i > 0 && read.value > UINT16_MAX))
            return {};
        // Bits and channels are capped at UINT16_MAX, so the casts below cannot wrap; the rate is
        // only required to be non-negative.
        values[i] = read.value;
    }
    WaveFormatEx target;
    target.samplesPerSec = uint32_t(values[0]);
    target.bitsPerSample = uint16_t(values[1]);
    target.channels = uint16_t(values[2]);
    return target;
}

void writeChangeFormatTarget(platform::SettingsStore& store, const platform::Messages& messages,
                             const WaveFormatEx& target)
{
    // Written in the order of kValueNames, so the reader pairs each value with the same name.
    const int32_t values[3] = {int32_t(target.samplesPerSec), target.bitsPerSample, target.channels};
    for (int i = 0; i < 3; ++i)
        if (!store.writeInteger(QString::fromLatin1(kChangeFormatKey), QString::fromLatin1(kValueNames[i]),
                                values[i])) {
            // The first failed write stops the loop, so the later values keep what the settings
            // held before; one message is shown whichever write failed.
            messages.ShowErrorMessage(kCannotOpenKey);
            return;
        }
}

FormatConversion::FormatConversion(JobRunner& runner, const platform::Messages& messages,
                                   platform::SettingsStore& settings, platform::codecs::VXFmtHlp& library,
                                   ConvertDialog dialog)
    : m_runner(runner)
    , m_messages(messages)
    , m_settings(settings)
    , m_library(library)
    , m_dialog(std::move(dialog))
    , m_target(readChangeFormatTarget(settings, messages))
{
}

int FormatConversion::AskConversionFormat(WaveFormatEx& chosen, const QString& dialogCaption, uint32_t flags)
{
    std::vector<uint8_t> buffer(kWaveFormatSize);
    uint32_t size = kWaveFormatSize;
    int answer = 0;
    // Example: the dialog answers BufferTooSmall and names a size larger than the buffer but
    // within 4096, so the buffer is resized to that size and the dialog is shown again with the
    // record refilled.
    for (int attempt = 1;; ++attempt) {
        fillBuffer(buffer, completedTarget(m_target));
        answer = m_dialog(dialogCaption, buffer.data(), &size, flags);
        // The loop stops on any other answer, on the third attempt, when the named size would not
        // grow the buffer, or when it exceeds kLargestRecord; a BufferTooSmall left here is
        // handled below as a failure.
        if (answer != platform::codecs::FmtCode::BufferTooSmall || attempt == kDialogAttempts ||
            size <= buffer.size() || size > kLargestRecord)
            break;
        buffer.resize(size);
    }
    if (answer != 0) {
        const int id = editor::VXFmtHlpErrorToMessage(answer);
        // A cancel returns its id without a message, so each caller decides whether to tell the
        // user.
        if (id != kCancelledCode)
            m_messages.ShowErrorMessage(id);
        return id;
    }
    // The min keeps parsing inside the buffer even if the dialog reported a size larger than the
    // buffer it was given.
    chosen = parseWaveFormat(buffer.data(), std::min<size_t>(size, buffer.size()));
    // The target changes only on success; a cancel or failure keeps the previous one.
    m_target = chosen;
    writeChangeFormatTarget(m_settings, m_messages, m_target);
    return 0;
}

int FormatConversion::RunFormatConversion(const QString& source, const QString& output, const WaveFormatEx& format,
                                          bool askUser, const QString& dialogCaption, const QString& progressCaption)
{
    WaveFormatEx to = format;
    if (askUser)
        if (const int code = AskConversionFormat(to, dialogCaption, platform::codecs::kFormatChoiceStartWithBuffer))
            return code;
    ConvertProcessCalls calls(m_library);
    const int code = m_runner.runLibraryProcess(
        JobKind::ConvertProcess, calls,
        [&](uint32_t* cell) { return m_library.AudioConvert(source, output, &to, cell, 0); }, progressCaption, true,
        m_messages, editor::VXFmtHlpErrorToMessage);
    // The runner leaves a cancel untold; here the user learns that the conversion was not made.
    if (code == kCancelledCode)
        m_messages.ShowErrorMessage(kCancelledCode);
    return code;
}
