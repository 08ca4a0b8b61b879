// The command-line hand-over block: the two senders' rules, and received blocks that are short,
// long, over-counted or without their terminating zeros (run under the address sanitizer, which
// catches any read outside the block).
#include "platform/messaging/ArgumentBlock.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <climits>
#include <map>

using namespace platform;

namespace {

// Yields "a0" up to "a<count-1>", so a test can hand over more arguments than there are slots;
// numbered(300), for example, gives 300 arguments, of which the editor keeps 255.
QStringList numbered(int count)
{
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments << QStringLiteral("a%1").arg(i);
    return arguments;
}

// Walks every slot index from 0 to kArgumentSlotCount - 1, not just the expected ones, so a value
// leaking into any unlisted slot fails as a non-empty string.
void checkSlots(const TArgumentBlock& block, const std::map<int, QString>& expected)
{
    for (int i = 0; i < kArgumentSlotCount; ++i) {
        const auto found = expected.find(i);
        EXPECT_EQ(block.slot(i), found == expected.end() ? QString() : found->second) << "slot " << i;
    }
}

// Each row is built, its raw count field is read back directly, and the bytes are parsed again, so
// the builder and the parser are checked against each other as well as against the table.
TEST(ArgumentBlock, BuildsBySendersRules)
{
    // One character short of a slot leaves room for the terminating zero; tooLong fills the slot
    // exactly, leaving none, so the builder refuses it.
    const QString longest = QString(kArgumentSlotSize - 1, QLatin1Char('p'));
    const QString tooLong = QString(kArgumentSlotSize, QLatin1Char('p'));
    // 1 + 127 two-byte characters: 255 bytes; one more character straddles the slot's end.
    const QString accents = QStringLiteral("/") + QString(127, QChar(0xE9));
    const QString straddling = accents + QChar(0xE9);
    // An embedded zero character would end the slot's text early, so the builder refuses such an
    // argument.
    const QString withZero = QStringLiteral("a") + QChar(0) + QStringLiteral("b");

    // count is the expected count field, filled maps slot index to expected text, and refused
    // lists the arguments the builder turned down.
    struct Row {
        const char* name;
        ArgumentBlockSender sender;
        QStringList arguments;
        uint32_t count;
        std::map<int, QString> filled;
        QStringList refused;
    };
    constexpr auto R = ArgumentBlockSender::Recorder;
    constexpr auto E = ArgumentBlockSender::Editor;
    // The recorder looks at its first argument only: exactly "/NoSplash" (compared with case)
    // sends nothing. The editor drops every "/NoSplash" and packs the rest. A refused argument
    // still takes its slot and counts, leaving the slot empty. The cap applies to the arguments
    // given: 300 with "/NoSplash" first keeps the first 255, then drops one, giving 254.
    const Row rows[] = {
        {"recorder, no arguments", R, {}, 0, {}, {}},
        {"recorder, /NoSplash alone", R, {"/NoSplash"}, 0, {}, {}},
        {"recorder, first argument only", R, {"a.wav", "b.wav"}, 1, {{0, "a.wav"}}, {}},
        {"recorder, /NoSplash before a file", R, {"/NoSplash", "a.wav"}, 0, {}, {}},
        {"recorder, /NoSplash compared with case", R, {"/nosplash"}, 1, {{0, "/nosplash"}}, {}},
        {"editor, the recorder's command line", E, {"/w/take.wav", "/NoSplash", "/VoiceTrack"}, 2,
         {{0, "/w/take.wav"}, {1, "/VoiceTrack"}}, {}},
        {"editor, empty file", E, {"", "/NoSplash", "/NormalTrack"}, 2, {{1, "/NormalTrack"}}, {}},
        {"editor, /NoSplash alone", E, {"/NoSplash"}, 0, {}, {}},
        {"editor, /NoSplash last", E, {"x.wav", "/NoSplash"}, 1, {{0, "x.wav"}}, {}},
        {"editor, /NoSplash twice before a file", E, {"/NoSplash", "/NoSplash", "a.wav"}, 1, {{0, "a.wav"}}, {}},
        {"editor, /NoSplash between every argument", E,
         {"/NoSplash", "a.wav", "/NoSplash", "/NoSplash", "b.wav", "/NoSplash", "/MusicTrack", "/NoSplash"}, 3,
         {{0, "a.wav"}, {1, "b.wav"}, {2, "/MusicTrack"}}, {}},
        {"editor, a refused file after /NoSplash keeps its slot", E, {"/NoSplash", tooLong, "b.wav"}, 2,
         {{1, "b.wav"}}, {tooLong}},
        {"editor, 255 arguments given, /NoSplash among them", E, QStringList{"/NoSplash"} + numbered(299), 254,
         [] {
             // Expected slots a0 to a253: "/NoSplash" was removed from the first 255 given.
             std::map<int, QString> filled;
             for (int i = 0; i < 254; ++i)
                 filled[i] = QStringLiteral("a%1").arg(i);
             return filled;
         }(),
         {}},
        {"editor, 300 arguments", E, numbered(300), 255,
         [] {
             // Expected slots a0 to a254, the first 255 of the 300 given.
             std::map<int, QString> filled;
             for (int i = 0; i < 255; ++i)
                 filled[i] = QStringLiteral("a%1").arg(i);
             return filled;
         }(),
         {}},
        {"editor, UTF-8 path", E, {"/tmp/\u00dcber/stra\u00dfe.wav"}, 1, {{0, "/tmp/\u00dcber/stra\u00dfe.wav"}}, {}},
        {"editor, 255 bytes fit", E, {longest, accents}, 2, {{0, longest}, {1, accents}}, {}},
        {"editor, 256 bytes are refused", E, {tooLong, "/NormalTrack"}, 2, {{1, "/NormalTrack"}}, {tooLong}},
        {"editor, a character across the slot's end", E, {straddling}, 1, {}, {straddling}},
        {"editor, a zero character", E, {withZero, "b.wav"}, 2, {{1, "b.wav"}}, {withZero}},
        {"recorder, a refused file", R, {tooLong}, 1, {}, {tooLong}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BuiltArgumentBlock built = buildArgumentBlock(row.arguments, row.sender);
        ASSERT_EQ(built.bytes.size(), kArgumentBlockSize);
        EXPECT_EQ(built.count, row.count);
        // The count is stored little-endian at kArgumentCountOffset; reading it raw here checks
        // the layout the receiver depends on.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(built.bytes.constData() + kArgumentCountOffset), row.count);
        EXPECT_EQ(built.refused, row.refused);
        const TArgumentBlock parsed = TArgumentBlock::parse(built.bytes);
        EXPECT_EQ(parsed.defects(), NoArgumentBlockDefect);
        EXPECT_EQ(parsed.count(), row.count);
        checkSlots(parsed, row.filled);
    }
}

// Zeroes a full-size block and copies each text to the start of its slot without adding a
// terminator. A text of exactly kArgumentSlotSize bytes therefore has no zero of its own. The
// count is written last, little-endian, and may be any value, including ones past the slots.
QByteArray blockWith(uint32_t count, const std::map<int, QByteArray>& filled)
{
    QByteArray bytes(kArgumentBlockSize, '\0');
    for (const auto& [index, text] : filled)
        bytes.replace(index * kArgumentSlotSize, text.size(), text);
    qToLittleEndian<uint32_t>(count, bytes.data() + kArgumentCountOffset);
    return bytes;
}

TEST(ArgumentBlock, ReadsAHostileBlockWithinItsSlots)
{
    const QByteArray full = blockWith(2, {{0, "first.wav"}, {1, "second.wav"}});
    // Slot 1 is filled to its end with no zero, while slots 0 and 2 stay valid on either side of
    // it.
    const QByteArray unterminated = blockWith(3, {{0, "a.wav"}, {1, QByteArray(kArgumentSlotSize, 'x')}, {2, "c.wav"}});
    // Slot 255 is the last slot and lies next to the count field, so an unterminated read there
    // would run into the count.
    const QByteArray lastUnterminated = blockWith(1, {{255, QByteArray(kArgumentSlotSize, 'y')}});

    struct Row {
        const char* name;
        QByteArray received;
        uint32_t defects;
        uint32_t count;
        std::map<int, QString> filled;
    };
    // A count over 256 (70000, or all ones) reads as 256 with a defect; exactly 256 is fine. Cut
    // inside the count, only its low byte arrives, which here is 2, so the count reads 2.
    const Row rows[] = {
        {"nothing", {}, ArgumentBlockEmpty, 0, {}},
        {"a slot's worth", QByteArray("short.wav"), ArgumentBlockTruncated, 0, {{0, "short.wav"}}},
        {"cut inside the count", full.left(kArgumentCountOffset + 1), ArgumentBlockTruncated, 2,
         {{0, "first.wav"}, {1, "second.wav"}}},
        {"longer than the block", full + QByteArray(100, '\xff'), ArgumentBlockOversized, 2,
         {{0, "first.wav"}, {1, "second.wav"}}},
        {"count past the filled", blockWith(70000, {{0, "a"}}), ArgumentCountPastSlots, 256, {{0, "a"}}},
        {"count of all ones", blockWith(0xFFFFFFFF, {}), ArgumentCountPastSlots, 256, {}},
        {"count of exactly 256", blockWith(256, {}), NoArgumentBlockDefect, 256, {}},
        {"slot without its zero", unterminated, ArgumentSlotUnterminated, 3, {{0, "a.wav"}, {2, "c.wav"}}},
        {"last slot without its zero, next to the count", lastUnterminated, ArgumentSlotUnterminated, 1, {}},
        {"not UTF-8", blockWith(1, {{0, "\xff\xfe.wav"}}), NoArgumentBlockDefect, 1,
         {{0, QString(QChar::ReplacementCharacter) + QChar::ReplacementCharacter + ".wav"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Collects this row's log, so the row can check whether a warning was written.
        testsupport::LogCapture log;
        const TArgumentBlock block = TArgumentBlock::parse(row.received);
        EXPECT_EQ(block.defects(), row.defects);
        EXPECT_EQ(block.count(), row.count);
        checkSlots(block, row.filled);
        // Any defect other than an empty block alone must log a "malformed" message under
        // "va.platform"; an empty or sound block must log nothing.
        EXPECT_EQ(log.contains(QStringLiteral("malformed"), QStringLiteral("va.platform")),
                  (row.defects & ~uint32_t(ArgumentBlockEmpty)) != 0);
    }
}

TEST(ArgumentBlock, SlotsOutsideTheBlockReadAsEmpty)
{
    const TArgumentBlock block = TArgumentBlock::parse(blockWith(256, {{0, "a"}, {255, "z"}}));
    EXPECT_EQ(block.slot(255), QStringLiteral("z"));
    // Negative indexes, indexes past the last slot and the int extremes all read as empty rather
    // than reaching outside the block.
    for (int index : {-1, 256, 257, INT_MAX, INT_MIN})
        EXPECT_TRUE(block.slot(index).isEmpty()) << index;
    // A default-constructed block has no bytes at all, yet slot 0 still reads as empty.
    EXPECT_TRUE(TArgumentBlock().slot(0).isEmpty());
}

} // namespace
