/*
 * Checks the command-line reading rules two ways, straight from the arguments and through the
 * argument block another process would send. One case table feeds both readers, so they must
 * agree. Further tests cover crafted blocks, which must be read only within their slots, and the
 * making of file arguments absolute before a hand-over.
 */
#include "editor/start/CommandLine.h"

#include <gtest/gtest.h>

using platform::TArgumentBlock;
using platform::ArgumentBlockSender;
using platform::buildArgumentBlock;

namespace {

struct LineCase {
    const char* name;
    QStringList arguments;
    EditorCommandLine expected;
};

// Builds the expected line. The flags come in the order music, voice, normal, unsaved, burn.
EditorCommandLine line(QStringList files, bool music = false, bool voice = false, bool normal = false,
                       bool unsaved = false, bool burn = false)
{
    EditorCommandLine l;
    l.files = std::move(files);
    l.musicTrack = music;
    l.voiceTrack = voice;
    l.normalTrack = normal;
    l.unsaved = unsaved;
    l.burn = burn;
    return l;
}

const QString kSpaced = QStringLiteral("/home/ana/Podcasts/voice take 1.wav");
const QString kAccented = QStringLiteral("/home/zoë/Müsik/ça va – €.wav");

std::vector<LineCase> lineCases()
{
    // The rows fix these rules. /NoSplash is dropped wherever it stands, and empty arguments are
    // skipped. /VoiceTrack and /Unsaved count only in their exact case, and any other argument,
    // unknown switches included, is a file. /Burn matches in any case, but only as the first
    // argument that is not /NoSplash; it then drops every file, though later track switches still
    // count.
    return {
        {"nothing", {}, line({})},
        {"one file", {"/a/b.wav"}, line({"/a/b.wav"})},
        {"the recorder's voice track", {kSpaced, "/NoSplash", "/VoiceTrack"}, line({kSpaced}, false, true)},
        {"the recorder's music track", {kAccented, "/NoSplash", "/MusicTrack"}, line({kAccented}, true)},
        {"files then unsaved", {"/a.wav", "/b.wav", "/Unsaved"}, line({"/a.wav", "/b.wav"}, false, false, false, true)},
        {"unsaved first", {"/Unsaved", "/a.wav"}, line({"/a.wav"}, false, false, false, true)},
        {"normal track", {"/a.wav", "/NormalTrack"}, line({"/a.wav"}, false, false, true)},
        {"switches keep their case", {"/voicetrack", "/UNSAVED"}, line({"/voicetrack", "/UNSAVED"})},
        {"an unknown switch is a file", {"/Quiet", "-x", "--help"}, line({"/Quiet", "-x", "--help"})},
        {"burn first opens nothing", {"/bUrN", "/a.wav", "/MusicTrack"}, line({}, true, false, false, false, true)},
        {"burn later is no file and no burn", {"/a.wav", "/BURN"}, line({"/a.wav"})},
        {"empty arguments are passed over", {"", "/a.wav", ""}, line({"/a.wav"})},
        {"both track switches", {"/a.wav", "/VoiceTrack", "/MusicTrack"}, line({"/a.wav"}, true, true)},
        {"two splash switches before a file", {"/NoSplash", "/NoSplash", "/a.wav"}, line({"/a.wav"})},
        {"splash switches between the files and the track",
         {"/NoSplash", "/a.wav", "/NoSplash", "/NoSplash", "/b.wav", "/NoSplash", "/VoiceTrack", "/c.wav"},
         line({"/a.wav", "/b.wav", "/c.wav"}, false, true)},
        {"burn behind a splash switch is first", {"/NoSplash", "/Burn", "/a.wav"}, line({}, false, false, false, false, true)},
        {"splash switches alone", {"/NoSplash", "/NoSplash"}, line({})},
    };
}

TEST(EditorCommandLine, ArgumentsAreReadIntoSwitchesAndFiles)
{
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readCommandLine(c.arguments), c.expected);
    }
}

// The block holds the arguments in order, "/NoSplash" left out and not counted,
// however many of them came; read back, it must say what the arguments said.
TEST(EditorCommandLine, AHandedOverBlockReadsAsTheArgumentsItWasBuiltFrom)
{
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.name);
        const auto built = buildArgumentBlock(c.arguments, ArgumentBlockSender::Editor);
        EXPECT_EQ(readArgumentBlock(TArgumentBlock::parse(built.bytes)), c.expected);
    }
}

TEST(EditorCommandLine, TheRecordersBlockOpensItsFileAsTheTrackAndTheEmptySlotOpensNothing)
{
    const auto built = buildArgumentBlock({kSpaced, "/NoSplash", "/VoiceTrack"}, ArgumentBlockSender::Editor);
    // The count is 2 and not 3, because /NoSplash takes no slot.
    ASSERT_EQ(built.count, 2u);
    const EditorCommandLine read = readArgumentBlock(TArgumentBlock::parse(built.bytes));
    EXPECT_EQ(read.files, QStringList{kSpaced});
    EXPECT_EQ(read.role(), TrackRole::Voice);
}

TEST(EditorCommandLine, AHostileBlockIsReadWithinItsSlots)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList files;
    };
    // The file sits in slot 0 and in slot 255, and the count field is filled with 0xff bytes. The
    // reader must stay within the slots and still find both files.
    QByteArray pastSlots(platform::kArgumentBlockSize, '\0');
    pastSlots.replace(0, 6, "/a.wav");
    pastSlots.replace(255 * platform::kArgumentSlotSize, 6, "/z.wav");
    pastSlots.replace(platform::kArgumentCountOffset, 4, QByteArray("\xff\xff\xff\xff", 4));
    // Every byte is 'x', so no slot has a terminator. Even with a count of one, no file is read.
    QByteArray unterminated(platform::kArgumentBlockSize, 'x');
    unterminated.replace(platform::kArgumentCountOffset, 4, QByteArray("\x01\0\0\0", 4));
    // Text stands in slot 5 while the count says one, so only slot 0 is read.
    QByteArray beyondCount(platform::kArgumentBlockSize, '\0');
    beyondCount.replace(0, 6, "/a.wav");
    beyondCount.replace(5 * platform::kArgumentSlotSize, 6, "/e.wav");
    beyondCount.replace(platform::kArgumentCountOffset, 4, QByteArray("\x01\0\0\0", 4));
    // A few bytes with no count give no files here. receive() still takes such a block, as the
    // receiving test shows.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"a few bytes", QByteArray("/x.wav"), {}},
        {"count past the slots", pastSlots, {"/a.wav", "/z.wav"}},
        {"no slot terminated", unterminated, {}},
        {"text beyond the count", beyondCount, {"/a.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readArgumentBlock(TArgumentBlock::parse(c.bytes)).files, c.files);
    }
}

TEST(EditorCommandLine, FilesAreMadeAbsoluteForAnotherProcessAndSwitchesKept)
{
    const QString folder = QStringLiteral("/home/zoë/work dir");
    // Relative names are resolved against the folder, with "." and ".." removed. Absolute names,
    // switches and empty strings keep their place unchanged.
    const QStringList given = {"take 1.wav", "../Müsik/./b.wav", "/abs/c.wav", "/NoSplash", "/VoiceTrack", "", "/Burn"};
    const QStringList expected = {"/home/zoë/work dir/take 1.wav",
                                  "/home/zoë/Müsik/b.wav",
                                  "/abs/c.wav",
                                  "/NoSplash",
                                  "/VoiceTrack",
                                  "",
                                  "/Burn"};
    EXPECT_EQ(absoluteArguments(given, folder), expected);
}

} // namespace
