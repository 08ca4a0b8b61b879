/*
 * Tests the message layer in three parts: formatMessage's printf-like substitution, the mapping
 * from MB_* flags to buttons and to default and dismiss answers, and the Messages class that looks
 * up texts by id in a StringTable and shows them through an interaction. The Messages tests share
 * a fixture whose table is parsed from tab-separated id and text lines. The fixture also holds a
 * ScriptedInteraction, which must be told each expected box in advance together with the answer it
 * returns; prompts() then lists what was shown. An id without text, or a call from a thread other
 * than the GUI thread, shows nothing and is logged under the va.platform category instead.
 */
#include "platform/ui/MessageBoxButtons.h"
#include "platform/ui/MessageFormat.h"
#include "platform/ui/Messages.h"

#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform;
using testsupport::ScriptedInteraction;

TEST(MessageFormat, SubstitutesInOrderAndToleratesMismatches)
{
    struct Case {
        const char* name;
        QString text;
        MessageArgs args;
        QString expected;
    };
    // Each %s or %d takes the next argument in order, whatever its type. %% yields one percent
    // sign and takes no argument. Other letters, a trailing % and placeholders beyond the last
    // argument are kept verbatim, and extra arguments are dropped. For example, "%s and %s and %d"
    // with the single argument "one" gives "one and %s and %d".
    const Case cases[] = {
        {"string and integer", "File %s, error %d.", {"a.wav", 7}, "File a.wav, error 7."},
        {"fewer arguments", "%s and %s and %d", {"one"}, "one and %s and %d"},
        {"more arguments", "only %s", {"first", "second", 3}, "only first"},
        {"string into %d", "code %d", {"abc"}, "code abc"},
        {"integer into %s", "name %s", {-42}, "name -42"},
        {"large integer", "%d bytes", {qint64(5000000000)}, "5000000000 bytes"},
        {"percent pair", "100%% of %s", {"x"}, "100% of x"},
        {"percent pair takes no argument", "%%s %s", {"x"}, "%s x"},
        {"trailing percent", "done %s %", {"x"}, "done x %"},
        {"other letter kept", "%x %u %s", {"y"}, "%x %u y"},
        {"argument text is not formatted again", "%s %s", {"%s%%", "b"}, "%s%% b"},
        {"no placeholders", "plain", {"unused"}, "plain"},
        {"empty text", "", {"x"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatMessage(c.text, c.args), c.expected);
    }
}

TEST(MessageBoxButtons, FlagsGiveButtonsDefaultAndDismissAnswer)
{
    struct Case {
        unsigned flags;
        QList<int> answers;
        int defaultAnswer;
        int dismissAnswer;
    };
    // MB_DEFBUTTONn makes the nth button the default, falling back to the first when n is past the
    // end, so MB_YESNO with MB_DEFBUTTON3 gives IDYES. The dismiss answer is IDCANCEL when the set
    // has Cancel, otherwise IDNO for Yes/No, IDABORT for Abort/Retry/Ignore and IDOK for OK alone.
    // An unknown set such as 0x6 acts as OK.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE, IDABORT},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDYES, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO}, // past the last button
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
        {0x6, {IDOK}, IDOK, IDOK}, // a button set without meaning here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        EXPECT_EQ(messageBoxAnswers(c.flags), c.answers);
        EXPECT_EQ(defaultAnswer(c.flags), c.defaultAnswer);
        EXPECT_EQ(dismissAnswer(c.flags), c.dismissAnswer);
    }
}

class MessagesTest : public testing::Test {
protected:
    MessagesTest()
    {
        // Texts are stored as written: the %% in id 11 stays doubled until the text is formatted,
        // which TextWithoutArgumentsIsShownUnformatted relies on.
        EXPECT_TRUE(table.parse("10\tFile %s is gone. Error code 10\n"
                                "11\tDone 100%% and %s kept\n"
                                "12\tSave changes?\n",
                                "test"));
    }

    StringTable table;
    ScriptedInteraction ui;
};

TEST_F(MessagesTest, ErrorMessageFormatsUnderTheProductCaption)
{
    Messages messages(table, ui, "Product");
    ui.expectMessageBox(IDOK);
    // The path contains a space and is substituted verbatim; an error box gets MB_OK with
    // MB_ICONERROR and the product caption.
    messages.ShowErrorMessage(10, {"/tmp/a b.wav"});

    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].text, QStringLiteral("File /tmp/a b.wav is gone. Error code 10"));
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Product"));
    EXPECT_EQ(ui.prompts()[0].flags, MB_OK | MB_ICONERROR);
}

// The program's ids of a user's own cancel are told as warnings; the other ids stay errors.
TEST_F(MessagesTest, ACancelIsToldAsAWarning)
{
    // The fourth argument lists the ids to show with a warning icon; 12 is not in it, so it keeps
    // the error icon.
    Messages messages(table, ui, "Product", {11});
    ui.expectMessageBox(IDOK);
    ui.expectMessageBox(IDOK);
    messages.ShowErrorMessage(11);
    messages.ShowErrorMessage(12);

    ASSERT_EQ(ui.prompts().size(), 2u);
    EXPECT_EQ(ui.prompts()[0].flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(ui.prompts()[1].flags, MB_OK | MB_ICONERROR);
}

TEST_F(MessagesTest, TextWithoutArgumentsIsShownUnformatted)
{
    Messages messages(table, ui, "Product");
    ui.expectMessageBox(IDOK);
    ui.expectMessageBox(IDOK);
    // With no arguments, whether omitted or given as an empty list, the text is not formatted at
    // all, so %% and %s survive as written.
    messages.ShowErrorMessage(11);
    messages.ShowErrorMessage(10, {});

    ASSERT_EQ(ui.prompts().size(), 2u);
    EXPECT_EQ(ui.prompts()[0].text, QStringLiteral("Done 100%% and %s kept"));
    EXPECT_EQ(ui.prompts()[1].text, QStringLiteral("File %s is gone. Error code 10"));
}

TEST_F(MessagesTest, MessageByIdKeepsTheCallersFlags)
{
    Messages messages(table, ui, "Product");
    ui.expectMessageBox(IDYES, "Save changes?");
    // ShowMessageById passes the caller's flags through unchanged, default button included, unlike
    // ShowErrorMessage, which sets its own flags.
    messages.ShowMessageById(12, {}, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);

    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Product"));
}

TEST_F(MessagesTest, IdWithoutTextShowsNothingButIsLogged)
{
    Messages messages(table, ui, "Product");
    // 0, an id beyond the table and a negative id all lack text; no box is scripted, and prompts()
    // must stay empty after both calls for every id.
    for (const int id : {0, 13, -5}) {
        // A fresh capture for each id makes sure each id's own log line is found, not one left
        // over from an earlier id.
        testsupport::LogCapture log;
        messages.ShowErrorMessage(id);
        messages.ShowMessageById(id, {"arg"}, MB_OK);
        EXPECT_TRUE(log.contains(QStringLiteral("message %1 has no text").arg(id), QStringLiteral("va.platform")));
    }
    EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(MessagesTest, MessageBoxUsesTheProductCaptionWhenNoneIsGiven)
{
    Messages messages(table, ui, "Product");
    ui.expectMessageBox(IDNO, "Really?");
    ui.expectMessageBox(IDYES, "Really?");
    // An empty caption falls back to the product name; the return value is the answer scripted for
    // that box.
    EXPECT_EQ(messages.ShowMessageBox("Really?", QString(), MB_YESNO), IDNO);
    EXPECT_EQ(messages.ShowMessageBox("Really?", "Other", MB_YESNO), IDYES);

    ASSERT_EQ(ui.prompts().size(), 2u);
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Product"));
    EXPECT_EQ(ui.prompts()[0].flags, MB_YESNO);
    EXPECT_EQ(ui.prompts()[1].caption, QStringLiteral("Other"));
}

TEST_F(MessagesTest, BoxesAreRefusedOutsideTheGuiThread)
{
    Messages messages(table, ui, "Product");
    testsupport::LogCapture log;
    int answer = 0;
    // Calls from a std::thread are refused: nothing is prompted, the box returns IDCANCEL, which
    // is what dismissAnswer gives for MB_YESNOCANCEL, and the refused question's text is written
    // to the log.
    std::thread worker([&] {
        messages.ShowErrorMessage(10, {"x"});
        answer = messages.ShowMessageBox("Continue?", QString(), MB_YESNOCANCEL);
    });
    worker.join();

    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(log.contains(QStringLiteral("outside the GUI thread"), QStringLiteral("va.platform")));
    EXPECT_TRUE(log.contains(QStringLiteral("Continue?"), QStringLiteral("va.platform")));
}
