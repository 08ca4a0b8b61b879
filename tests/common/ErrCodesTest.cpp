/*
 * Checks the error-code maps and the recorder's message layer. Each map is called as a function
 * from a module's error code to a message id. The tests pin chosen rows of each map and sweep
 * every code from -1 to 1000, so that each id a map reaches either has text in the recorder string
 * table or belongs to a deliberate silent set. They also pin exact texts and the table's size and
 * bounds. The fixture tests drive a Messages object built over a ScriptedInteraction, which hands
 * out queued message-box answers and records each prompt for the test to read back. LogCapture
 * scopes catch the log lines of messages that show no box.
 */
#include "common/ErrCodes.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;
using testsupport::ScriptedInteraction;

namespace {

// One expected mapping: the module error code given to the map and the message id it must return.
struct MapRow {
    int code;
    int id;
};

// A map under test, its display name for failure output, and the rows it must satisfy.
struct CodeMapCase {
    const char* name;
    ErrorCodeMap map;
    std::vector<MapRow> rows;
};

// Every row of each map: both ends and an inner value of a range, each code of a list, and codes
// around the listed ones that fall to the default.
const std::vector<CodeMapCase>& codeMapCases()
{
    // Built once on first call as a function-local static, so both looping tests share one vector.
    // In the player rows, 100 to 110 give the code plus one (102 would give 103). Several
    // scattered codes such as 115, 202 and 357 all land on 104. Codes 111, 112 and 361 fall to the
    // default 100, as do -1 and 5000. Code 0 gives 0 in every map.
    static const std::vector<CodeMapCase> cases = {
        {"player",
         PlayerErrorToMessageId,
         {{0, 0},     {100, 101},  {105, 106},  {110, 111},  {113, 112},  {114, 113},  {115, 104},
          {116, 104}, {202, 104},  {304, 104},  {309, 104},  {357, 104},  {117, 114},  {150, 437},
          {151, 372}, {152, 373},  {153, 438},  {154, 380},  {155, 381},  {201, 115},  {203, 116},
          {205, 118}, {207, 120},  {301, 121},  {302, 122},  {303, 123},  {305, 124},  {306, 125},
          {308, 127}, {310, 128},  {315, 133},  {321, 139},  {322, 439},  {350, 428},  {351, 429},
          {352, 161}, {353, 109},  {354, 430},  {355, 111},  {356, 164},  {358, 431},  {359, 432},
          {360, 900}, {111, 100},  {112, 100},  {361, 100},  {-1, 100},   {99, 100},   {118, 100},
          {149, 100}, {156, 100},  {200, 100},  {208, 901}, {209, 100},  {300, 100},  {323, 100},  {349, 100},
          {129, 100}, {5000, 100}}},
        {"mixer",
         MixerErrorToMessageId,
         {{0, 0},
          {101, 104},
          {102, 372},
          {108, 378},
          {114, 384},
          {115, 435},
          {116, 436},
          {117, 385},
          {100, 385},
          {-1, 385},
          {129, 385}}},
        {"MP3 to WAV",
         Mp3ToWavErrorToMessageId,
         {{0, 0},     {400, 320}, {415, 335}, {430, 350}, {431, 242}, {432, 352}, {439, 360},
          {433, 364}, {434, 364}, {435, 364}, {436, 364}, {437, 364}, {438, 364}, {440, 364},
          {399, 364}, {-1, 364}}},
        {"wave display",
         WaveDisplayErrorToMessageId,
         {{0, 0},     {112, 0},   {101, 103}, {102, 108}, {103, 161}, {104, 109}, {105, 111},
          {106, 104}, {107, 165}, {108, 164}, {109, 158}, {110, 129}, {111, 166}, {113, 105},
          {114, 411}, {115, 412}, {116, 413}, {117, 369}, {118, 414}, {119, 415}, {120, 368},
          {121, 417}, {122, 168}, {100, 168}, {-1, 168}}},
    };
    return cases;
}

// Ids the maps reach on purpose without a text: those failures show nothing.
const std::set<int> kSilentIds = {411, 412, 413, 414, 415, 417};

} // namespace

TEST(ErrCodes, CodeMapsGiveTheirMessageIds)
{
    // EXPECT_EQ keeps going after a mismatch, so every failing row is reported with its map name
    // and code.
    for (const CodeMapCase& c : codeMapCases()) {
        for (const MapRow& row : c.rows)
            EXPECT_EQ(c.map(row.code), row.id) << c.name << " code " << row.code;
    }
}

// Loads a second table straight from kRecorderStringTablePath and compares its ids with the shared
// recorderStringTable(). The address comparison shows that repeated calls hand back the same
// object rather than reloading.
TEST(ErrCodes, RecorderTableLoadsWithoutFault)
{
    StringTable table;
    // ASSERT stops the test and prints errorString when loading fails, so the id comparison never
    // runs against an empty table.
    ASSERT_TRUE(table.load(QString::fromLatin1(kRecorderStringTablePath))) << table.errorString().toStdString();
    EXPECT_EQ(table.ids(), recorderStringTable().ids());
    EXPECT_EQ(&recorderStringTable(), &recorderStringTable()) << "loaded once";
}

TEST(ErrCodes, EveryIdAMapReachesHasItsTextUnlessMeantSilent)
{
    const StringTable& table = recorderStringTable();
    for (const CodeMapCase& c : codeMapCases()) {
        // Sweep the whole span the maps cover, not only the rows above.
        for (int code = -1; code <= 1000; ++code) {
            // Id 0 means there is nothing to show. It comes from code 0 in every map and also from
            // wave display code 112, so such codes need no text.
            const int id = c.map(code);
            if (id == 0)
                continue;
            // A silent id must be absent from the table, not just empty. A text later added for
            // one of them fails here instead of quietly starting to show a box.
            if (kSilentIds.count(id))
                EXPECT_FALSE(table.contains(id)) << c.name << " code " << code << " must stay silent";
            else
                EXPECT_FALSE(table.text(id).isEmpty()) << c.name << " code " << code << " reaches id " << id;
        }
    }
}

// Pins chosen texts word for word. The C++ literal "\\n" is a backslash followed by n, so the
// table keeps those two characters rather than a line break. Placeholders such as %s and %d stay
// unfilled in the table.
TEST(ErrCodes, RecorderTextsAreExact)
{
    const StringTable& table = recorderStringTable();
    EXPECT_EQ(table.text(100), QStringLiteral("An unknown error has occured in ZUWavePlayerDLL. \\nPlease contact "
                                              "Vexal Audio technical support. Error code 100"));
    EXPECT_TRUE(table.text(100).contains(QStringLiteral("ZUWavePlayerDLL. \\nPlease")));
    EXPECT_EQ(table.text(104), QStringLiteral("Error : Could not allocate enough memory. Your system might be low on "
                                              "resources.  Please close other applications and try again. Error code 104"));
    EXPECT_EQ(table.text(129), QStringLiteral("Warning: User has aborted the process."));
    EXPECT_EQ(table.text(380), QStringLiteral("Mixer Error : Could not get recording device description. Please "
                                              "contact Vexal Audio technical support. Error code 372"));
    EXPECT_EQ(table.text(439), QStringLiteral("Error : Could not set temporary file location. Please make sure that "
                                              "the temporary file location specified in File -> Preferences is a valid "
                                              "location."));
    EXPECT_EQ(table.text(kWaveTooLargeMessageId),
              QStringLiteral("Error : The wave file would become larger than 4 GB, the largest size a wave file can "
                             "have. Please save your work in a new file. Error code 900"));
    EXPECT_EQ(table.text(434), QStringLiteral("Wexo Ravadur is currently busy performing another task. Please make "
                                              "sure \\n that Wexo Ravadur is idle before performing this operation."));
    EXPECT_EQ(table.text(184), QStringLiteral("Error : The file %s does not exist."));
    EXPECT_EQ(table.text(229), QStringLiteral("Warning: This machine does not have the suitable component required to "
                                              "use MP3 functionality. Do you want to download this component now?  "
                                              "\\nPlease make sure you are connected to the Internet before pressing "
                                              "Yes."));
    EXPECT_EQ(table.text(233), QStringLiteral("The selected Codec cannot produce MP3 files at %d kbit Bitrate. Please "
                                              "select another bit-rate or a different Codec and try again."));
    EXPECT_EQ(table.text(235), QStringLiteral("Error: The system might be low on resources. Please close other "
                                              "applications and try again."));
    EXPECT_EQ(table.text(313), QStringLiteral("Error: Could not convert the format."));
    EXPECT_EQ(table.text(479), QStringLiteral("Error : No file name specified for mixing."));
    EXPECT_EQ(table.text(480), QStringLiteral("Error : No name specified for mixed file."));
    EXPECT_EQ(table.text(481), QStringLiteral("Error : Cannot mix the files."));
    EXPECT_EQ(table.text(489), QStringLiteral("WMA File format is not proper."));
    EXPECT_EQ(table.text(490), QStringLiteral("Import WMA File Aborted by the User."));
    EXPECT_EQ(table.text(506),
              QStringLiteral("Could not locate editor on your machine. Please reinstall Wexo Ravadur. ErrorCode: 506"));
    EXPECT_TRUE(table.text(509).contains(QStringLiteral("too full to record")));
    EXPECT_EQ(table.text(1019), QStringLiteral("The file %s does not exists. Cannot create HTML file"));
    EXPECT_EQ(table.text(1035), QStringLiteral("No podcast episode selected to upload."));
    // The first and last ids and the count of 183 fix the table's bounds; 183 entries across ids
    // 100 to 1043 means the ids are sparse.
    EXPECT_EQ(table.ids().constFirst(), 100);
    EXPECT_EQ(table.text(1042), QStringLiteral("The project file is damaged: it counts more podcast episodes or "
                                               "categories than it holds. Cannot open the specified file."));
    // The call recorder's absence and the encoder dropped on the recording window.
    EXPECT_TRUE(table.text(508).contains(QStringLiteral("Callorix")));
    EXPECT_EQ(table.text(552), QStringLiteral("Lame Encoder file copied successfully."));
    EXPECT_EQ(table.text(554), QStringLiteral("Error: Dropped zip archive does not contain Lame Encoder file."));
    // An MP3's tag that finds the disk full (common/AudioFileTag.h).
    EXPECT_EQ(table.text(910), QStringLiteral("Error : The disk is full: the song information could not be written "
                                              "into %s. The file itself is whole, without the song information."));
    EXPECT_EQ(table.ids().constLast(), 1043);
    // A take whose device went away names that cause, not other programs holding the device.
    EXPECT_TRUE(table.text(kRecordDeviceRemovedMessageId).contains(QStringLiteral("removed or disconnected")));
    EXPECT_EQ(table.size(), 183);
}

// Each test gets a fresh ScriptedInteraction and a Messages built over it. ui is declared before
// messages, so it is constructed first, which the initializer of messages needs because it takes
// ui.
class RecorderMessagesTest : public testing::Test {
protected:
    ScriptedInteraction ui;
    Messages messages = makeRecorderMessages(ui);
};

// Text 148 takes one argument, the path, which is substituted into the shown box. The box must use
// the product caption, the error icon and a lone OK button, each read through its own mask of the
// flags.
TEST_F(RecorderMessagesTest, MissingFileMessageNamesThePath)
{
    // The scripted answer is queued before the call that shows the box, which consumes it.
    ui.expectMessageBox(IDOK);
    messages.ShowErrorMessage(148, {"/home/me/My Show.wav"});

    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].text, QStringLiteral("Error : File /home/me/My Show.wav does not exists. Error code 148"));
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Wexo Ravadur"));
    EXPECT_EQ(ui.prompts()[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(ui.prompts()[0].flags & MB_BUTTONMASK, MB_OK);
}

// Ids 0, 411 and 440 have no text, so ShowErrorMessage logs "message N has no text" and shows
// nothing. A new LogCapture in each loop pass checks each id's log line on its own.
TEST_F(RecorderMessagesTest, SilentIdsShowNothingAndAreLogged)
{
    for (const int id : {0, 411, 440}) {
        testsupport::LogCapture log;
        messages.ShowErrorMessage(id);
        EXPECT_TRUE(log.contains(QStringLiteral("message %1 has no text").arg(id))) << id;
    }
    EXPECT_TRUE(ui.prompts().empty());
}

// Two answers queued in order are used in order: the first call returns IDYES and the second IDNO.
// An empty caption becomes the product name, and the flags pass through with no icon added.
TEST_F(RecorderMessagesTest, QuestionWithoutCaptionUsesTheProductName)
{
    ui.expectMessageBox(IDYES, "Keep it?");
    ui.expectMessageBox(IDNO, "Keep it?");
    EXPECT_EQ(messages.ShowMessageBox("Keep it?", QString(), MB_YESNO), IDYES);
    EXPECT_EQ(messages.ShowMessageBox("Keep it?", QString(), MB_YESNO), IDNO);
    for (const auto& prompt : ui.prompts()) {
        EXPECT_EQ(prompt.caption, QStringLiteral("Wexo Ravadur"));
        EXPECT_EQ(prompt.flags, MB_YESNO);
    }
}

TEST_F(RecorderMessagesTest, MappedErrorSkipsSuccessAndCancel)
{
    {
        testsupport::LogCapture log;
        ShowMappedError(messages, 0, PlayerErrorToMessageId);
        ShowMappedError(messages, kCancelledCode, PlayerErrorToMessageId);
        ShowMappedError(messages, kCancelledCode, Mp3ToWavErrorToMessageId);
        ShowMappedError(messages, 112, WaveDisplayErrorToMessageId);
        EXPECT_TRUE(ui.prompts().empty()) << "a cancel must not read as unknown error 100 or 364";
        EXPECT_TRUE(log.contains(QStringLiteral("cancelled"), QStringLiteral("va.common")));
    }

    // Player 102 lies in the 100 to 110 span and reaches 103. Mixer 999 is outside the mixer's
    // listed codes and falls to its default 385. Player 111 falls to the default 100. Each
    // expected box must carry the given text.
    ui.expectMessageBox(IDOK, "Error code 103");
    ShowMappedError(messages, 102, PlayerErrorToMessageId);
    ui.expectMessageBox(IDOK, "Error code 385");
    ShowMappedError(messages, 999, MixerErrorToMessageId);
    ui.expectMessageBox(IDOK, "ZUWavePlayerDLL. \\nPlease contact");
    ShowMappedError(messages, 111, PlayerErrorToMessageId);
    ASSERT_EQ(ui.prompts().size(), 3u);
    // A mapped error is shown with the error icon and OK only.
    EXPECT_EQ(ui.prompts()[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Wexo Ravadur"));

    // An edit refused for passing 4 GiB is told in words, not dropped as an id without text.
    ui.expectMessageBox(IDOK, "larger than 4 GB");
    // Player code 360 maps to 900, as in the rows above, and the shown text must equal the table's
    // text for kWaveTooLargeMessageId.
    ShowMappedError(messages, 360, PlayerErrorToMessageId);
    ASSERT_EQ(ui.prompts().size(), 4u);
    EXPECT_EQ(ui.prompts()[3].text, recorderStringTable().text(kWaveTooLargeMessageId));
}
