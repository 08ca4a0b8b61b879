// The interaction programs start with: boxes with the held texts reach only the log, everything
// else passes through.
#include "platform/ui/StartInteraction.h"

#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

// Wraps a scripted interaction in a StartInteraction. While texts are held, a message box with a
// held text returns IDCANCEL without reaching the script, and other boxes and file dialogs are
// passed on. Holding an empty list lets the same text through again.
TEST(StartInteraction, HeldTextsReachOnlyTheLog)
{
    testsupport::ScriptedInteraction ui;
    platform::StartInteraction start(ui);
    start.holdTexts({QStringLiteral("no device"), QStringLiteral("no other device")});
    EXPECT_EQ(start.messageBox(QStringLiteral("no device"), {}, platform::MB_ICONERROR), platform::IDCANCEL);
    EXPECT_TRUE(ui.prompts().empty());

    ui.expectMessageBox(platform::IDOK, QStringLiteral("temporary folder"));
    EXPECT_EQ(start.messageBox(QStringLiteral("The temporary folder is gone"), {}, platform::MB_OK), platform::IDOK);
    ui.expectOpenFile({true, {QStringLiteral("/a.mp3")}, 1});
    EXPECT_TRUE(start.openFile({}).accepted);

    start.holdTexts({});
    ui.expectMessageBox(platform::IDOK, QStringLiteral("no device"));
    start.messageBox(QStringLiteral("no device"), {}, platform::MB_ICONERROR);
    // The two passed-on boxes and the file dialog; the held box added no prompt.
    EXPECT_EQ(ui.prompts().size(), 3u);
    EXPECT_TRUE(ui.allConsumed());
}
