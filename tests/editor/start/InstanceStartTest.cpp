/*
 * Tests how an editor start chooses between running as first, ending quietly, handing its
 * arguments to a running editor and being refused. A table test covers the pure choice in
 * startOutcome. The fixture tests run startEditor through two fake messaging endpoints on one fake
 * desktop, so a claim or window registered through first is what a start through second finds.
 * Handed-over arguments are read back from the editor window's copies, and refusals are checked
 * through messages to a fake recorder window.
 */
#include "editor/start/InstanceStart.h"

#include "common/EditorMessages.h"
#include "platform/messaging/FakeMessaging.h"
#include "platform/messaging/ProgramWindows.h"

#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace platform;

namespace {

// Checks startOutcome against each combination of claim state, arguments, a found window and its
// answer. A First claim always runs as first. A Second claim without arguments ends quietly; with
// arguments it is handed over only when the answer is 1 and refused otherwise. A Failed claim acts
// like Second once a window is found, and runs as first when none is.
TEST(EditorStart, WhatAStartDoesFollowsFromWhatItLearnt)
{
    struct Case {
        InstanceState claim;
        bool arguments;
        bool window;
        int answer;
        StartOutcome outcome;
    };
    const Case cases[] = {
        {InstanceState::First, false, false, 0, StartOutcome::RunAsFirst},
        {InstanceState::First, true, true, 1, StartOutcome::RunAsFirst},
        {InstanceState::Second, false, false, 0, StartOutcome::EndQuietly},
        {InstanceState::Second, false, true, 0, StartOutcome::EndQuietly},
        {InstanceState::Second, true, false, 0, StartOutcome::Refused},
        {InstanceState::Second, true, true, 0, StartOutcome::Refused},
        {InstanceState::Second, true, true, 1, StartOutcome::HandedOver},
        {InstanceState::Failed, false, false, 0, StartOutcome::RunAsFirst},
        {InstanceState::Failed, true, false, 0, StartOutcome::RunAsFirst},
        {InstanceState::Failed, false, true, 0, StartOutcome::EndQuietly},
        {InstanceState::Failed, true, true, 0, StartOutcome::Refused},
        {InstanceState::Failed, true, true, 1, StartOutcome::HandedOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.claim) << c.arguments << c.window << c.answer);
        EXPECT_EQ(startOutcome({c.claim, c.arguments, c.window, c.answer}), c.outcome);
    }
}

class EditorStartOnADesktop : public testing::Test {
protected:
    FakeDesktop desktop;
    FakeMessaging first{desktop};
    FakeMessaging second{desktop};
    FakeWindow editor{QStringLiteral("Vexal Audio Zuq Editor: Voice Track")};
    FakeWindow recorder{QStringLiteral("Recording - Wexo Ravadur")};
    // Registered at construction, so every test has a recorder window that refusals can message.
    std::unique_ptr<WindowRegistration> recorderWindow = first.registerWindow(kRecordingWindowClass, recorder);

    // The first start, with its window up.
    StartResult runFirst()
    {
        StartResult result = startEditor(first, {}, QStringLiteral("/"));
        // The editor window is registered only after the start returns, and m_editorWindow keeps
        // that registration alive for the whole test.
        m_editorWindow = first.registerWindow(kEditorMainWindowClass, editor);
        return result;
    }

    std::vector<FakeWindow::Message> recorderMessages()
    {
        // Pending events are processed before reading, so messages queued for the recorder have
        // reached it.
        QCoreApplication::processEvents();
        return recorder.messages();
    }

private:
    std::unique_ptr<WindowRegistration> m_editorWindow;
};

TEST_F(EditorStartOnADesktop, TheFirstStartKeepsTheClaimAndReadsItsOwnFiles)
{
    const StartResult result =
        startEditor(first, {"take 1.wav", "/NoSplash", "/MusicTrack"}, QStringLiteral("/home/zoë"));
    EXPECT_EQ(result.outcome, StartOutcome::RunAsFirst);
    ASSERT_TRUE(result.claim);
    EXPECT_EQ(result.claim->state(), InstanceState::First);
    // The relative file name is made absolute against the working folder passed in; "/NoSplash"
    // leaves no trace and "/MusicTrack" sets its flag.
    EXPECT_EQ(result.commandLine.files, QStringList{"/home/zoë/take 1.wav"});
    EXPECT_TRUE(result.commandLine.musicTrack);
    // While result still holds the claim, a second start without arguments ends quietly even
    // though no editor window is registered.
    EXPECT_EQ(startEditor(second, {}, QStringLiteral("/")).outcome, StartOutcome::EndQuietly);
}

TEST_F(EditorStartOnADesktop, ASecondStartWithoutArgumentsEndsAndSendsNothing)
{
    const StartResult held = runFirst();
    // An empty list, a list holding only "/NoSplash" and a list holding one empty string all count
    // as having no arguments.
    for (const QStringList& arguments : {QStringList{}, QStringList{"/NoSplash"}, QStringList{""}}) {
        const StartResult result = startEditor(second, arguments, QStringLiteral("/"));
        EXPECT_EQ(result.outcome, StartOutcome::EndQuietly);
        EXPECT_FALSE(result.claim);
    }
    EXPECT_TRUE(editor.copies().empty());
    EXPECT_TRUE(recorderMessages().empty());
}

// Whatever number of "/NoSplash" the command line holds, every other argument arrives.
TEST_F(EditorStartOnADesktop, ASecondStartHandsItsFilesOverAbsolute)
{
    const StartResult held = runFirst();
    struct Case {
        QStringList arguments;
        // count is the copy's dwData: the number of arguments left once every "/NoSplash" is
        // dropped, so six arguments with three of them give 3.
        uint32_t count;
        QStringList files;
        bool voice;
    };
    const Case cases[] = {
        {{"Müsik/voice take.wav", "/NoSplash", "/VoiceTrack"}, 2, {"/home/zoë/Müsik/voice take.wav"}, true},
        {{"/NoSplash", "/NoSplash", "a.wav"}, 1, {"/home/zoë/a.wav"}, false},
        {{"/NoSplash", "a.wav", "/NoSplash", "/NoSplash", "b.wav", "/VoiceTrack"},
         3,
         {"/home/zoë/a.wav", "/home/zoë/b.wav"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Copies pile up across the cases, so each case checks for exactly one more than there was
        // before it ran.
        const size_t before = editor.copies().size();
        const StartResult result = startEditor(second, c.arguments, QStringLiteral("/home/zoë"));
        EXPECT_EQ(result.outcome, StartOutcome::HandedOver);
        EXPECT_FALSE(result.claim);
        ASSERT_EQ(editor.copies().size(), before + 1);
        EXPECT_EQ(editor.copies().back().dwData, c.count);
        // The copied bytes are parsed as an argument block and read back as a command line, with
        // files absolute against the second start's folder.
        const EditorCommandLine sent = readArgumentBlock(ArgumentBlock::parse(editor.copies().back().data));
        EXPECT_EQ(sent.files, c.files);
        EXPECT_EQ(sent.voiceTrack, c.voice);
    }
    EXPECT_TRUE(recorderMessages().empty());
}

TEST_F(EditorStartOnADesktop, ARefusedTrackIsGivenBackToTheRecorderAndAnyOtherRefusalLeavesItAlone)
{
    const StartResult held = runFirst();
    // The editor window's answer is set to false, so every hand-over below is refused.
    editor.setAnswer(false);
    struct Case {
        QStringList arguments;
        size_t told;
    };
    const Case cases[] = {
        {{"/a.wav", "/NoSplash", "/VoiceTrack"}, 1},
        {{"/a.wav", "/NoSplash", "/MusicTrack"}, 1},
        {{"/a.wav"}, 0},
        {{"/a.wav", "/Unsaved"}, 0},
    };
    // Recorder messages pile up across the cases, so the expected count is a running total: 1, 2,
    // 2, 2 after the four cases.
    size_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(startEditor(second, c.arguments, QStringLiteral("/")).outcome, StartOutcome::Refused);
        told += c.told;
        const auto messages = recorderMessages();
        ASSERT_EQ(messages.size(), told);
        if (c.told) {
            EXPECT_EQ(messages.back().message, kRecorderEditorBusyMessage);
            EXPECT_EQ(messages.back().wParam, 0);
        }
    }
}

TEST_F(EditorStartOnADesktop, ASecondStartThatFindsNoWindowIsRefusedAndAHungOneToo)
{
    const StartResult claim = startEditor(first, {}, QStringLiteral("/"));
    // No editor window is registered yet, so the start is refused, and because it carried
    // "/MusicTrack" the recorder is told.
    EXPECT_EQ(startEditor(second, {"/a.wav", "/MusicTrack"}, QStringLiteral("/")).outcome, StartOutcome::Refused);
    EXPECT_EQ(recorderMessages().size(), 1u);

    auto window = first.registerWindow(kEditorMainWindowClass, editor);
    // A window that is found but marked hung refuses the start too, and no copy is sent to it.
    desktop.setHung(window->handle(), true);
    EXPECT_EQ(startEditor(second, {"/a.wav"}, QStringLiteral("/")).outcome, StartOutcome::Refused);
    EXPECT_TRUE(editor.copies().empty());
}

TEST_F(EditorStartOnADesktop, AFailedClaimRunsAsFirstUnlessAnEditorAnswers)
{
    // Every claim fails from here on, including those of later starts.
    desktop.setClaimsFail(true);
    const StartResult alone = startEditor(first, {"/a.wav"}, QStringLiteral("/"));
    EXPECT_EQ(alone.outcome, StartOutcome::RunAsFirst);
    EXPECT_EQ(alone.commandLine.files, QStringList{"/a.wav"});

    auto window = first.registerWindow(kEditorMainWindowClass, editor);
    // With claims still failing, finding an editor window is what turns this start into a
    // hand-over.
    EXPECT_EQ(startEditor(second, {"/a.wav"}, QStringLiteral("/")).outcome, StartOutcome::HandedOver);
    EXPECT_EQ(editor.copies().size(), 1u);
}

// A path too long for its slot (300 two-byte characters) refuses the whole hand-over: nothing is
// sent, and a track the recorder handed over goes back to it.
TEST_F(EditorStartOnADesktop, AnArgumentTooLongForItsSlotRefusesTheHandOver)
{
    const StartResult held = runFirst();
    const QString tooLong = QStringLiteral("/") + QString(300, QChar(u'é'));
    struct Case {
        QStringList arguments;
        size_t told;
    };
    const Case cases[] = {
        {{tooLong, "/b.wav"}, 0},
        {{"/b.wav", tooLong}, 0},
        {{tooLong, "/NoSplash", "/VoiceTrack"}, 1},
    };
    size_t told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        EXPECT_EQ(startEditor(second, c.arguments, QStringLiteral("/")).outcome, StartOutcome::Refused);
        told += c.told;
        EXPECT_EQ(recorderMessages().size(), told);
    }
    // The hand-over is all or nothing: even when the other argument fits, no copy is sent.
    EXPECT_TRUE(editor.copies().empty());
}

TEST(EditorStart, ARefusedStartSaysTheEditorIsBusyUnderItsCaption)
{
    testsupport::ScriptedInteraction ui;
    ui.expectMessageBox(IDOK);
    // The busy notice goes through editor messages built over the scripted interaction, which
    // records its text, caption and flags.
    showEditorBusy(makeEditorMessages(ui));
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].text,
              QStringLiteral("ZuqEditor is busy performing some task. Please make sure that "
                             "ZuqEditor is idle, and try to open this file again."));
    EXPECT_EQ(ui.prompts()[0].caption, QStringLiteral("Vexal Audio Zuq Editor"));
    EXPECT_EQ(ui.prompts()[0].flags, MB_OK);
}

} // namespace
