// Registering effect modules against the test modules built beside this test: the complete ones
// are kept in name order with their texts, every incomplete one is refused with its code and leaves
// nothing; and the captions, the quick buttons' lookup, the file-name pattern and the code map.
#include "editor/effects/EffectModules.h"

#include "tests/editor/effects/modules/TestEffect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The folder is fixed when the test is built, through VA_TEST_EFFECT_FOLDER; every module path
// below, and the folder that registration is given, comes from it.
const QString kFolder = QStringLiteral(VA_TEST_EFFECT_FOLDER);

// Joins a bare module file name onto kFolder with a slash, e.g. "VXTestUI.so" becomes kFolder +
// "/VXTestUI.so".
QString modulePath(const char* name)
{
    return kFolder + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

// Each case registers one path into a fresh EffectModuleList and checks the returned code; only
// code 0 may leave a module in the list.
TEST(EffectModulesTest, RegistrationRefusesEveryIncompleteModule)
{
    const QString folder = testsupport::testFolder();
    // A file whose name fits the dialog pattern but whose contents are text, so loading it as a
    // shared library fails.
    testsupport::writeFile(folder + "/VXNotALibraryUI.so", "this is text, not a shared library\n");
    struct Case {
        const char* what;
        QString path;
        int code;
    };
    // The "no file at all" path is never written, so it names a file that is not in the test
    // folder.
    const Case cases[] = {
        {"complete", modulePath("VXTestUI.so"), 0},
        {"not a shared library", folder + "/VXNotALibraryUI.so", 420},
        {"no file at all", folder + "/VXGoneUI.so", 420},
        {"built for another interface", modulePath("VXTestOldUI.so"), 420},
        {"no dialog entry", modulePath("VXTestNoDialogUI.so"), 420},
        {"its information fails", modulePath("VXTestInfoFailsUI.so"), 4},
        {"an empty engine name", modulePath("VXTestNoEngineNameUI.so"), 3},
        {"a parameter block of 0 bytes", modulePath("VXTestZeroBlockUI.so"), 3},
        {"an empty second text", modulePath("VXTestEmptyTextUI.so"), 3},
        {"an engine that is not there", modulePath("VXTestMissingEngineUI.so"), 420},
        {"an engine without ApplyEffect", modulePath("VXTestBrokenEngineUI.so"), 420},
        {"an engine outside the folder", modulePath("VXTestEscapeUI.so"), 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is made per case, so a refusal logged by one case cannot satisfy the log
        // check of another.
        const testsupport::LogCapture log;
        // A new list per case keeps the module from the complete case from counting towards the
        // sizes of later cases.
        EffectModuleList list;
        EXPECT_EQ(list.RegisterEffectPlugin(c.path, kFolder), c.code);
        // A refused module leaves nothing behind: the list stays empty for every nonzero code.
        EXPECT_EQ(list.modules().size(), c.code == 0 ? 1u : 0u);
        if (c.code != 0) {
            EXPECT_FALSE(log.entries().empty()) << "a refusal reaches the log";
        }
    }
}

// Loading the whole folder keeps only the two complete test modules; the incomplete ones beside
// them are dropped.
TEST(EffectModulesTest, LoadingKeepsTheCompleteModulesInNameOrder)
{
    EffectModuleList list;
    list.LoadEffectPlugins(kFolder);
    ASSERT_EQ(list.modules().size(), 2u);
    // Ids follow name order, 1 then 2, and "VXTest2UI.so" sorts before "VXTestUI.so" because '2'
    // comes before 'U', so the "2" module is first.
    const TEffectModule& first = *list.modules()[0];
    const TEffectModule& second = *list.modules()[1];
    EXPECT_EQ(first.dialogLibraryPath, modulePath("VXTest2UI.so"));
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.effectName, "Tape Saturator...");
    EXPECT_EQ(second.dialogLibraryPath, modulePath("VXTestUI.so"));
    EXPECT_EQ(second.id, 2);
    EXPECT_EQ(second.effectName, "Stereo Echo Deluxe");
    EXPECT_EQ(second.secondInfoText, "echoes");
    EXPECT_EQ(second.thirdInfoText, "test module");
    EXPECT_EQ(second.engineLibraryName, "VXTestFx.so");
    EXPECT_EQ(second.parameterBlockSize, 2048);
    // The block starts zero-filled and belongs to the record.
    ASSERT_NE(second.parameters(), nullptr);
    // The block is read through the test module's own Block layout, which is where dialogCalls and
    // mode live.
    const auto* block = static_cast<const testeffect::Block*>(second.parameters());
    EXPECT_EQ(block->dialogCalls, 0);
    EXPECT_EQ(block->mode, testeffect::Mode::Identity);
    EXPECT_NE(second.ApplyEffect, nullptr);

    // Unloading empties the list, so the later loads start from nothing.
    list.UnloadEffectPlugins();
    EXPECT_TRUE(list.modules().empty());
    // A folder without modules, or none at all, registers nothing.
    list.LoadEffectPlugins(testsupport::testFolder());
    list.LoadEffectPlugins(testsupport::testFolder() + "/missing");
    EXPECT_TRUE(list.modules().empty());
}

// The engines' filters log through FFmpeg, whose messages reach our log once a module is
// registered, rather than stderr.
TEST(EffectModulesTest, FfmpegMessagesGoToTheLog)
{
    // The list stays alive for the whole test; registering a module is what routes FFmpeg's
    // messages to the log.
    EffectModuleList list;
    ASSERT_EQ(list.RegisterEffectPlugin(modulePath("VXTestUI.so"), kFolder), 0);
    // The capture starts after registration, so only the av_log call below can put the text into
    // it.
    const testsupport::LogCapture log;
    av_log(nullptr, AV_LOG_ERROR, "a filter complains\n");
    EXPECT_TRUE(log.contains("a filter complains"));
}

// The case of the letters does not matter, while a version suffix, a "lib" prefix or a ".dll"
// ending is refused.
TEST(EffectModulesTest, DialogFileNamesMatchThePatternCaseAside)
{
    const std::pair<const char*, bool> names[] = {
        {"VXEchoUI.so", true},       {"vxechoui.so", true}, {"VXUI.so", true},          {"VXEchoFx.so", false},
        {"VXEchoUI.so.1", false},    {"libVXEchoUI.so", false}, {"VXEchoUI.dll", false}, {"VXQuietFx.so", true},
    };
    for (const auto& [name, matches] : names)
        EXPECT_EQ(isEffectDialogFileName(QString::fromLatin1(name)), matches) << name;
}

// A name holding a known key, its case ignored, gets that key's fixed caption; any other name gets
// itself with "..." added once, not twice.
TEST(EffectModulesTest, CaptionsComeFromTheFirstKeyInTheName)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Stereo Echo Deluxe", "&Echo...", true},
        {"Equalize", "E&Qualize...", true},
        {"FadeIn", "Fade &In...", true},
        {"Fade In", "Fade In...", false}, // the key has no space
        {"Mix", "Mi&x...", true},
        {"normalize the echo", "&Normalize...", true}, // Normalize comes before Echo
        {"Pitch / Frequency Changer", "&Pitch/Frequency Changer...", true},
        {"Tempo/Speed Changer", "Tempo/Spee&d Changer...", true},
        {"Compression And Limiting", "Compression And &Limiting...", true},
        {"Glimdra Record Cleaner", "Glimdra Record Cleaner...", false},
        {"Tape Saturator...", "Tape Saturator...", false},
        {"Reverb", "Re&verb...", true},
    };
    for (const auto& [name, caption, predefined] : cases) {
        // found starts as the opposite of the expected result, so a call that leaves it unwritten
        // fails the check.
        bool found = !predefined;
        EXPECT_EQ(GetPredefinedEffectMenuItemName(QString::fromLatin1(name), &found), caption) << name;
        EXPECT_EQ(found, predefined) << name;
    }
    // isInertEffect compares whole names with case kept, as the lower-case "mono to stereo" shows.
    EXPECT_TRUE(isInertEffect("Center Channel Removal"));
    EXPECT_TRUE(isInertEffect("My Note Scrubber"));
    EXPECT_TRUE(isInertEffect("Mono to Stereo"));
    EXPECT_FALSE(isInertEffect("mono to stereo")); // case kept
    EXPECT_FALSE(isInertEffect("Echo"));
}

// firstCaptionWith gives the index of the first caption containing any of the words, matched with
// case, or -1 when none does or the word list is empty.
TEST(EffectModulesTest, QuickButtonsFindTheirFirstItem)
{
    // "&Echo..." appears twice so that the Echo case shows the first match wins: 1, not 7.
    const QStringList captions{"Glimdra Record Cleaner...", "&Echo...", "Fade &In...", "Fade &Out...",
                               "E&Qualize...", "Mi&x...", "&Normalize...", "&Echo..."};
    const struct {
        QStringList words;
        QStringList captions;
        int item;
    } cases[] = {
        {{"Qualize"}, captions, 4},
        {{"Fade"}, captions, 2},
        {{"Normalize"}, captions, 6},
        {{"Echo"}, captions, 1},
        {{"Mix", "Mi&x"}, captions, 5},
        {{"Glimdra"}, captions, 0},
        {{"Mix", "Mi&x"}, {"Remix..."}, -1}, // "Mix" is matched with its case
        {{"Mix", "Mi&x"}, {"Mix Down..."}, 0},
        {{"Qualize"}, {"&Echo..."}, -1},
        {{}, captions, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstCaptionWith(c.words, c.captions), c.item) << c.words.join(' ').toStdString();
}

TEST(EffectModulesTest, EveryEffectCodeHasItsMessage)
{
    // Each pair is an effect code and the message id EffectErrorToMessageId must give for it; -1
    // gets 399, the same id as 5, 270 and 4108, and 0 and 1 both give 0.
    const std::pair<int, int> codes[] = {
        {0, 0},      {1, 0},      {2, 129},    {3, 418},    {4, 387},    {5, 399},   {6, 419},   {257, 104},
        {258, 388},  {260, 390},  {261, 391},  {265, 395},  {268, 398},  {269, 477}, {270, 399}, {4096, 409},
        {4097, 400}, {4105, 408}, {4106, 410}, {4107, 448}, {4108, 399}, {-1, 399},
    };
    for (const auto& [code, id] : codes)
        EXPECT_EQ(EffectErrorToMessageId(code), id) << code;
}
