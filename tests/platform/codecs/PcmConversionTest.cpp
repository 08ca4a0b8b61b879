// The format library's polled AudioConvert process with its handle cell, and the format-choice
// dialog's decisions.

#include "platform/codecs/FormatChoice.h"
#include "platform/codecs/PcmConversion.h"
#include "platform/codecs/VXFmtHlp.h"

#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace platform::codecs;
using codecfixtures::compareWithReference;
using codecfixtures::ffmpegDecode;
using codecfixtures::folderEntries;
using codecfixtures::Gate;
using codecfixtures::soxTone;

namespace {

// Polls a process to its end the way the programs do, checking what every poll reports.
int pollToEnd(VXFmtHlp& library, uint32_t handle, std::vector<int>* progress = nullptr)
{
    // Each pass asks for progress first and then the exit reason. Each progress value must lie in
    // 0 to 100.
    while (!library.AudioConvertProcessIsOver(handle)) {
        const int percent = library.AudioConvertGetProcessProgress(handle);
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        if (progress)
            progress->push_back(percent);
        // The process may end between the two questions: a reason then comes with the end.
        const int reason = library.AudioConvertGetReasonForProcessExit(handle);
        // A nonzero reason is accepted only if the process reports itself over when asked again.
        EXPECT_TRUE(reason == 0 || library.AudioConvertProcessIsOver(handle)) << "an exit reason before the end";
        // The 10 ms pause keeps the loop from spinning while the conversion runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (progress)
        progress->push_back(library.AudioConvertGetProcessProgress(handle));
    // The reason is asked only once the process is over. The tests compare it with FmtCode values.
    return library.AudioConvertGetReasonForProcessExit(handle);
}

TEST(FormatProcess, ConvertsUnderPollingAndCloseClearsTheCell)
{
    const QString folder = testsupport::testFolder();
    // This is 20 seconds of 16-bit stereo at 44,100 Hz, long enough to still be running when
    // polled.
    const QString source = soxTone(folder + "/source.wav", 20, 44100, 2, {"-b", "16"});
    const WaveFormatEx target = makePcmFormat(22050, 8, 1);
    Gate gate;
    // The gate's hook goes into the library's environment. Between waitReached and release the
    // running process is held, so its mid-run state can be checked.
    VXFmtHlp library(DecodeEnvironment{{}, gate.hook()});
    uint32_t cell = 0;
    // A successful start writes a nonzero handle into the cell.
    ASSERT_EQ(library.AudioConvert(source, folder + "/out.wav", &target, &cell, 0), FmtCode::Ok);
    ASSERT_NE(cell, 0u);
    ASSERT_TRUE(gate.waitReached());
    EXPECT_EQ(library.AudioConvertProcessIsOver(cell), 0);
    EXPECT_GT(library.AudioConvertGetProcessProgress(cell), 0);
    EXPECT_LT(library.AudioConvertGetProcessProgress(cell), 100);
    gate.release();

    std::vector<int> progress;
    EXPECT_EQ(pollToEnd(library, cell, &progress), FmtCode::Ok);
    // Progress never goes back and ends at 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    // Closing clears the caller's cell to 0.
    EXPECT_EQ(library.AudioConvertCloseHandle(&cell), FmtCode::Ok);
    EXPECT_EQ(cell, 0u);
    // The output must match an ffmpeg decode of the source to 8 bits, 22,050 Hz and one channel,
    // sample for sample (maxDiff 0).
    const codecfixtures::Comparison c = compareWithReference(folder + "/out.wav", ffmpegDecode(source, 8, 22050, 1));
    EXPECT_EQ(c.rate, 22050);
    EXPECT_EQ(c.bits, 8);
    EXPECT_EQ(c.channels, 1);
    EXPECT_EQ(c.frames, c.referenceFrames);
    EXPECT_EQ(c.maxDiff, 0);
}

TEST(FormatProcess, CancelEndsWith129AndNoOutput)
{
    const QString folder = testsupport::testFolder();
    const QString source = soxTone(folder + "/source.wav", 20, 44100, 2, {"-b", "16"});
    const QByteArray before = testsupport::readFile(source);
    const WaveFormatEx target = makePcmFormat(48000, 16, 2);
    Gate gate;
    VXFmtHlp library(DecodeEnvironment{{}, gate.hook()});
    uint32_t cell = 0;
    ASSERT_EQ(library.AudioConvert(source, folder + "/out.wav", &target, &cell, 0), FmtCode::Ok);
    ASSERT_TRUE(gate.waitReached());
    // The cancel is made while the process is held at the gate. The end reason is seen only after
    // release.
    EXPECT_EQ(library.AudioConvertCancelPressed(cell), FmtCode::Ok);
    gate.release();
    EXPECT_EQ(pollToEnd(library, cell), FmtCode::Cancelled);
    EXPECT_EQ(library.AudioConvertCloseHandle(&cell), FmtCode::Ok);
    // Only the source remains: a cancelled process leaves no target and no other file in the
    // folder.
    EXPECT_EQ(folderEntries(folder), QStringList{"source.wav"});
    EXPECT_EQ(testsupport::readFile(source), before);
}

TEST(FormatProcess, ClosingARunningProcessWaitsForItsEnd)
{
    const QString folder = testsupport::testFolder();
    const QString source = soxTone(folder + "/source.wav", 20, 44100, 2, {"-b", "16"});
    const WaveFormatEx target = makePcmFormat(44100, 16, 1);
    Gate gate;
    VXFmtHlp library(DecodeEnvironment{{}, gate.hook()});
    uint32_t cell = 0;
    ASSERT_EQ(library.AudioConvert(source, folder + "/out.wav", &target, &cell, 0), FmtCode::Ok);
    ASSERT_TRUE(gate.waitReached());
    // The gate opens 200 ms later, from another thread, while this thread is blocked in close.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.release();
    });
    EXPECT_EQ(library.AudioConvertCloseHandle(&cell), FmtCode::Ok);
    EXPECT_EQ(cell, 0u);
    // Close returned only after the process wrote and put in place the whole file.
    EXPECT_EQ(wavefixtures::soxWaveInfo(folder + "/out.wav", false).frames, 20 * 44100);
    opener.join();
}

TEST(FormatProcess, StartFailuresGiveTheirCodeAndNoHandle)
{
    const QString folder = testsupport::testFolder();
    const QString source = soxTone(folder + "/source.wav", 0.5, 8000, 1, {"-b", "16"});
    testsupport::writeFile(folder + "/text.wav", "not a wave file at all");
    const WaveFormatEx good = makePcmFormat(8000, 16, 2);
    // A 12-bit target is refused with FormatNotSupported.
    const WaveFormatEx bad = makePcmFormat(8000, 12, 2);
    VXFmtHlp library;
    struct Case {
        const char* name;
        QString source;
        QString target;
        const WaveFormatEx* format;
        int code;
    };
    const Case cases[] = {
        {"missing source", folder + "/missing.wav", folder + "/out.wav", &good, FmtCode::CannotOpenSource},
        {"not a wav", folder + "/text.wav", folder + "/out.wav", &good, FmtCode::NotWave},
        {"unsupported format", source, folder + "/out.wav", &bad, FmtCode::FormatNotSupported},
        {"no format", source, folder + "/out.wav", nullptr, FmtCode::InvalidHandle},
        {"target is the source", source, source, &good, FmtCode::CannotCreateTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cell starts at 77, so each failing start can be seen to have cleared it.
        uint32_t cell = 77;
        EXPECT_EQ(library.AudioConvert(c.source, c.target, c.format, &cell, 0), c.code);
        // With a format given, a failed start clears the cell to 0. With no format, the cell is
        // left as it was.
        EXPECT_EQ(cell, c.format ? 0u : 77u);
    }
    EXPECT_EQ(library.AudioConvert(source, folder + "/out.wav", &good, nullptr, 0), FmtCode::InvalidHandle);
    // None of the failed starts leaves an output file behind.
    EXPECT_EQ(folderEntries(folder), (QStringList{"source.wav", "text.wav"}));
}

TEST(FormatProcess, UnknownHandlesAreOverAndRefused)
{
    VXFmtHlp library;
    // An unknown handle counts as over, with progress 0.
    EXPECT_EQ(library.AudioConvertProcessIsOver(5), 1);
    EXPECT_EQ(library.AudioConvertGetProcessProgress(5), 0);
    EXPECT_EQ(library.AudioConvertGetReasonForProcessExit(5), FmtCode::InvalidHandle);
    EXPECT_EQ(library.AudioConvertCancelPressed(5), FmtCode::InvalidHandle);
    uint32_t cell = 5;
    EXPECT_EQ(library.AudioConvertCloseHandle(&cell), FmtCode::InvalidHandle);
    // Closing an unknown handle fails but still clears the cell. Closing a cell of 0 then answers
    // Ok.
    EXPECT_EQ(cell, 0u);
    EXPECT_EQ(library.AudioConvertCloseHandle(&cell), FmtCode::Ok);
    EXPECT_EQ(library.AudioConvertCloseHandle(nullptr), FmtCode::InvalidHandle);
}

TEST(FormatChoiceContract, OffersPcmAtEveryRateBitsAndChannels)
{
    const FormatChoice plain(nullptr, nullptr, nullptr, 0);
    // There are four entries for each standard rate.
    ASSERT_EQ(plain.formats().size(), FormatChoice::standardRates().size() * 4);
    // The KB/s figure uses 1,024-byte kilobytes. At 8,000 Hz, 8 bits mono that is 8,000 B/s, shown
    // as 8. At 44,100 Hz, 16 bits stereo it is 176,400 B/s, or 172.27, shown as 172.
    EXPECT_EQ(plain.formats().first().text, "8,000 Hz, 8 Bit, Mono (8 KB/s)");
    EXPECT_EQ(plain.formats()[plain.selected()].text, "44,100 Hz, 16 Bit, Stereo (172 KB/s)");
    for (const FormatChoice::Entry& entry : plain.formats())
        EXPECT_TRUE(isSupportedPcmTarget(entry.format)) << entry.text.toStdString();

    // A source at a rate of its own is offered that rate too, in order.
    const WaveFormatEx source = makePcmFormat(37800, 16, 1);
    const FormatChoice withSource(&source, nullptr, nullptr, 0);
    // A source at a rate outside the standard list adds four entries of its own, and its format is
    // selected.
    ASSERT_EQ(withSource.formats().size(), plain.formats().size() + 4);
    EXPECT_EQ(withSource.formats()[withSource.selected()].format, source);
    // All entries, the added ones included, stay in order of rate.
    for (int i = 1; i < withSource.formats().size(); ++i)
        EXPECT_LE(withSource.formats()[i - 1].format.samplesPerSec, withSource.formats()[i].format.samplesPerSec);
}

TEST(FormatChoiceContract, StartsOnTheBufferThenTheSourceThenCdQuality)
{
    const WaveFormatEx source = makePcmFormat(22050, 8, 1);
    uint8_t buffer[kWaveFormatSize];
    serializeWaveFormat(makePcmFormat(11025, 16, 2), buffer);
    // The size cell reports the buffer as large enough for one serialized format.
    uint32_t size = kWaveFormatSize;
    uint8_t compressed[kWaveFormatSize];
    WaveFormatEx adpcm = makePcmFormat(11025, 4, 1);
    // This tag makes the buffer's format one that is not among the offered entries.
    adpcm.formatTag = 0x11;
    serializeWaveFormat(adpcm, compressed);

    struct Case {
        const char* name;
        const WaveFormatEx* source;
        const uint8_t* buffer;
        uint32_t flags;
        WaveFormatEx expected;
    };
    // The start follows this order: the buffer when the flag asks for it and its format is
    // offered, otherwise the source, otherwise 44,100 Hz 16-bit stereo.
    const Case cases[] = {
        {"buffer", &source, buffer, kFormatChoiceStartWithBuffer, makePcmFormat(11025, 16, 2)},
        {"buffer not asked for", &source, buffer, 0, source},
        {"buffer not offered", &source, compressed, kFormatChoiceStartWithBuffer, source},
        {"nothing known", nullptr, compressed, kFormatChoiceStartWithBuffer, makePcmFormat(44100, 16, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FormatChoice choice(c.source, c.buffer, &size, c.flags);
        EXPECT_EQ(choice.formats()[choice.selected()].format, c.expected);
    }
}

TEST(FormatChoiceContract, AnswersInTheCallersBufferAndSizeCell)
{
    uint8_t buffer[kWaveFormatSize];
    // The 0xAB fill shows which bytes a call writes.
    std::memset(buffer, 0xAB, sizeof buffer);
    uint32_t small = 16;
    const FormatChoice tooSmall(nullptr, buffer, &small, 0);
    // A size of 16 is too small. prepare answers BufferTooSmall and writes the needed size into
    // the cell.
    EXPECT_EQ(tooSmall.prepare(&small), FmtCode::BufferTooSmall);
    EXPECT_EQ(small, uint32_t(kWaveFormatSize));
    EXPECT_EQ(tooSmall.prepare(nullptr), FmtCode::InvalidHandle);

    uint32_t size = kWaveFormatSize;
    FormatChoice choice(nullptr, buffer, &size, 0);
    EXPECT_EQ(choice.prepare(&size), FmtCode::Ok);
    // cancel answers DialogCancelled and writes nothing to the buffer.
    EXPECT_EQ(FormatChoice::cancel(), FmtCode::DialogCancelled);
    EXPECT_EQ(buffer[0], 0xAB) << "cancel changes nothing";

    // An index equal to the entry count is out of range and refused.
    EXPECT_FALSE(choice.select(int(choice.formats().size())));
    ASSERT_TRUE(choice.select(2));
    // accept serializes the selected entry into the caller's buffer and sets the size cell to the
    // format size.
    EXPECT_EQ(choice.accept(buffer, &size), FmtCode::Ok);
    EXPECT_EQ(size, uint32_t(kWaveFormatSize));
    EXPECT_EQ(parseWaveFormat(buffer, sizeof buffer), choice.formats()[2].format);
}

} // namespace
