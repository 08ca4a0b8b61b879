// The messaging contract, run on the local sockets (the other side served by a thread of its own,
// as another process's GUI thread would serve it) and on the fake that later windows' tests use.
#include "platform/messaging/ArgumentBlock.h"
#include "platform/messaging/FakeMessaging.h"
#include "platform/messaging/LocalMessaging.h"
#include "platform/messaging/ProgramWindows.h"

#include "tests/platform/messaging/MessagingTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace platform;
using messagingtest::waitUntil;

namespace {

// Reply timeout for the socket world. The hung-window test also bounds its three failing calls by
// it: 3 * 4 * 400 = 4800 ms. The fake world never reads this value.
constexpr std::chrono::milliseconds kReplyTimeout{400};

// Three socket endpoints share one options value, so the test side, the served windows and the
// other-process claims all meet in the same folder.
class LocalWorld {
public:
    // Members are built in declaration order, so m_options, declared first, is ready before the
    // three endpoints that take it. Declaring it lower would hand them an unbuilt value.
    LocalWorld()
        : m_options{messagingtest::shortFolder(), kReplyTimeout, {}}
        , m_local(m_options)
        , m_remote(m_options)
        , m_otherProcess(m_options)
    {
    }

    Messaging& local() { return m_local; }
    // Instance claims of another process.
    Messaging& otherProcess() { return m_otherProcess; }
    // Registers the window on the peer thread, whose own event loop answers for it while the test
    // thread blocks in a send.
    WindowHandle addRemote(const QString& className, WindowHandler& window) { return m_remote.add(className, window); }
    void removeRemote(const WindowHandle& window) { m_remote.remove(window); }
    // The handle is ignored here. Hanging stops the whole peer thread, so every window added
    // through addRemote stops answering until resume.
    void hang(const WindowHandle&) { m_remote.hang(); }
    void resume(const WindowHandle&) { m_remote.resume(); }
    // The thread that received messages and copies must equal this one.
    QThread* remoteThread() { return m_remote.thread(); }

private:
    LocalMessagingOptions m_options;
    LocalMessaging m_local;
    messagingtest::PeerThread m_remote;
    LocalMessaging m_otherProcess;
};

// Two fakes over one FakeDesktop, which is how a window registered through m_remote becomes
// visible to m_local. m_desktop is declared first because both fakes take it while being built.
class FakeWorld {
public:
    Messaging& local() { return m_local; }
    Messaging& otherProcess() { return m_remote; }
    WindowHandle addRemote(const QString& className, WindowHandler& window)
    {
        auto registration = m_remote.registerWindow(className, window);
        const WindowHandle handle = registration->handle();
        // The registration is kept by handle id so that removeRemote can end it by erasing the
        // entry. Ending it is what makes the window gone for later calls.
        m_registrations[handle.id] = std::move(registration);
        return handle;
    }
    void removeRemote(const WindowHandle& window) { m_registrations.erase(window.id); }
    // Unlike the socket world, hanging here is per window, through the shared desktop.
    void hang(const WindowHandle& window) { m_desktop.setHung(window, true); }
    void resume(const WindowHandle& window) { m_desktop.setHung(window, false); }
    // The fake serves remote windows on the calling thread, so the thread checks in the tests
    // compare with the test's own thread.
    QThread* remoteThread() { return QThread::currentThread(); }

private:
    FakeDesktop m_desktop;
    FakeMessaging m_local{m_desktop};
    FakeMessaging m_remote{m_desktop};
    std::map<QString, std::unique_ptr<WindowRegistration>> m_registrations;
};

// Typed fixture: every test below runs once per world, each time with a freshly built world.
template <typename World>
class MessagingContract : public testing::Test {
protected:
    World world;
};

using Worlds = testing::Types<LocalWorld, FakeWorld>;
class WorldNames {
public:
    // Suffix for the test names; any world type other than LocalWorld is called Fake.
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, LocalWorld> ? "Local" : "Fake";
    }
};
TYPED_TEST_SUITE(MessagingContract, Worlds, WorldNames);

// Three windows go in: a and b share one class, spelled in different case, and c has another
// class. This lets lookups be told apart by caption and by how the caption is matched.
TYPED_TEST(MessagingContract, FindsWindowsByClassWithoutCaseAndByCaptionEachWay)
{
    FakeWindow recording(QStringLiteral("Recording - Wexo Ravadur"));
    FakeWindow second(QStringLiteral("Wexo Ravadur"), false, false);
    FakeWindow editor(QStringLiteral("Vexal Audio Zuq Editor: take.wav"));
    const WindowHandle a = this->world.addRemote(kRecordingWindowClass, recording);
    const WindowHandle b = this->world.addRemote(QStringLiteral("COM.DROVANE.RECORDER"), second);
    const WindowHandle c = this->world.addRemote(kEditorMainWindowClass, editor);
    // An empty id means the registration failed; the lookups below would then compare against
    // nothing.
    ASSERT_FALSE(a.id.isEmpty());
    ASSERT_FALSE(b.id.isEmpty());
    ASSERT_FALSE(c.id.isEmpty());

    // Both a and b come back, in the order they were added. So class matching ignores case: the
    // window added as COM.DROVANE.RECORDER is found by a mixed-case name.
    EXPECT_EQ(this->world.local().windowsOfClass(QStringLiteral("Com.Drovane.Recorder")), (QList<WindowHandle>{a, b}));

    struct Lookup {
        const char* className;
        const char* caption;
        CaptionMatch match;
        std::optional<WindowHandle> expected;
    };
    // Contains "Wexo Ravadur" hits a, the first added whose caption holds the text. Equals and
    // BeginsWith "Wexo" both skip a, whose caption starts with "Recording", and give b. Captions
    // compare with case, so lower case finds nothing. Equals fails on c because its caption has a
    // suffix. An empty caption with Contains takes any window of the class. A class missing its
    // last letter finds nothing, so the class must match whole.
    const Lookup lookups[] = {
        {"com.drovane.recorder", "Wexo Ravadur", CaptionMatch::Contains, a},
        {"Com.Drovane.Recorder", "Wexo Ravadur", CaptionMatch::Equals, b},
        {"com.drovane.recorder", "Wexo", CaptionMatch::BeginsWith, b},
        {"com.drovane.recorder", "wexo ravadur", CaptionMatch::Contains, std::nullopt},
        {"tmainform", "Vexal Audio Zuq Editor", CaptionMatch::BeginsWith, c},
        {"TMAINFORM", "Vexal Audio Zuq Editor", CaptionMatch::Contains, c},
        {"TMainForm", "Vexal Audio Zuq Editor", CaptionMatch::Equals, std::nullopt},
        {"TMainForm", "", CaptionMatch::Contains, c},
        {"com.drovane.recorde", "", CaptionMatch::Contains, std::nullopt},
        {"com.drovane.Divuzuv", "", CaptionMatch::Contains, std::nullopt},
    };
    for (const Lookup& lookup : lookups) {
        // Names the failing row in the output.
        SCOPED_TRACE(std::string(lookup.className) + " / " + lookup.caption);
        const std::optional<FoundWindow> found = this->world.local().findWindow(
            QString::fromUtf8(lookup.className), QString::fromUtf8(lookup.caption), lookup.match);
        // The ASSERT ends the test before *lookup.expected is read whenever presence disagrees.
        ASSERT_EQ(found.has_value(), lookup.expected.has_value());
        if (found) {
            EXPECT_EQ(found->handle, *lookup.expected);
        }
    }

    // The result carries the class as it was registered, not as it was asked, plus the state that
    // second was built with, both flags false.
    const std::optional<FoundWindow> found =
        this->world.local().findWindow(kRecordingWindowClass, QStringLiteral("Wexo Ravadur"), CaptionMatch::Equals);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->info.className, QStringLiteral("COM.DROVANE.RECORDER"));
    EXPECT_FALSE(found->info.visible);
    EXPECT_FALSE(found->info.enabled);
}

TYPED_TEST(MessagingContract, QueryTellsTheWindowsStateAsItIsNow)
{
    FakeWindow window(QStringLiteral("Welcome to Wexo Ravadur"));
    const WindowHandle handle = this->world.addRemote(kRecorderWelcomeWindowClass, window);

    // Query is asked twice, around changes made directly on the window. A value cached at
    // registration would fail the second half. The new caption also carries non-ASCII text
    // through.
    std::optional<WindowInfo> info = this->world.local().queryWindow(handle);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->className, QString(kRecorderWelcomeWindowClass));
    EXPECT_EQ(info->caption, QStringLiteral("Welcome to Wexo Ravadur"));
    EXPECT_TRUE(info->visible);
    EXPECT_TRUE(info->enabled);

    window.setCaption(QStringLiteral("Wexo Ravadur \u00e9t\u00e9"));
    window.setVisible(false);
    window.setEnabled(false);
    info = this->world.local().queryWindow(handle);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->caption, QStringLiteral("Wexo Ravadur \u00e9t\u00e9"));
    EXPECT_FALSE(info->visible);
    EXPECT_FALSE(info->enabled);
}

TYPED_TEST(MessagingContract, PostedMessagesArriveInOrderOnTheWindowsThread)
{
    FakeWindow window(QStringLiteral("Recording - Wexo Ravadur"));
    const WindowHandle handle = this->world.addRemote(kRecordingWindowClass, window);

    // The largest 64-bit value and its negation test both signs at full width in wParam and
    // lParam.
    const intptr_t big = intptr_t(0x7FFFFFFFFFFFFFFF);
    EXPECT_TRUE(this->world.local().postMessage(handle, kRecorderTrackDoneMessage, kTrackDoneVoice, 0));
    EXPECT_TRUE(this->world.local().postMessage(handle, kRecorderTrackDoneMessage, kTrackDoneMusic, -1));
    EXPECT_TRUE(this->world.local().postMessage(handle, kRecorderEditorBusyMessage, -big, big));
    // Two hundred numbered posts after the three named ones make 203 in all, the count waited for
    // below. Their wParam i checks the order.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(this->world.local().postMessage(handle, 0x500, i, 0));
    // A post returns before delivery, so the test polls until the window has seen all of the
    // messages.
    ASSERT_TRUE(waitUntil([&] { return window.messages().size() == 203; }));

    const std::vector<FakeWindow::Message> got = window.messages();
    EXPECT_EQ(got[0].message, kRecorderTrackDoneMessage);
    EXPECT_EQ(got[0].wParam, kTrackDoneVoice);
    EXPECT_EQ(got[1].wParam, kTrackDoneMusic);
    EXPECT_EQ(got[1].lParam, -1);
    EXPECT_EQ(got[2].message, kRecorderEditorBusyMessage);
    EXPECT_EQ(got[2].wParam, -big);
    EXPECT_EQ(got[2].lParam, big);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(got[size_t(3 + i)].wParam, i);
    // Every message must have been handled on the thread that serves the window.
    for (const FakeWindow::Message& message : got)
        ASSERT_EQ(message.thread, this->world.remoteThread());
}

TYPED_TEST(MessagingContract, CopyDataIsAnsweredByTheWindow)
{
    FakeWindow window(QStringLiteral("Vexal Audio Zuq Editor"));
    const WindowHandle handle = this->world.addRemote(kEditorMainWindowClass, window);
    // Three arguments give a block whose count is 2, as copies[0].dwData shows below.
    const BuiltArgumentBlock block = buildArgumentBlock(
        {QStringLiteral("/home/u/take.wav"), QStringLiteral("/NoSplash"), QStringLiteral("/VoiceTrack")},
        ArgumentBlockSender::Editor);

    SendResult sent = this->world.local().sendCopyData(handle, block.count, block.bytes);
    EXPECT_EQ(sent.status, SendStatus::Answered);
    EXPECT_EQ(sent.result(), 1);

    // A refusing window still answers: the refusal is the result 0, not a failed status.
    window.setAnswer(false);
    sent = this->world.local().sendCopyData(handle, 7, {});
    EXPECT_EQ(sent.status, SendStatus::Answered);
    EXPECT_EQ(sent.result(), 0);

    // One byte over the limit fails before reaching the window, so only two copies are recorded
    // below.
    sent = this->world.local().sendCopyData(handle, 0, QByteArray(kMaxCopyDataSize + 1, 'x'));
    EXPECT_EQ(sent.status, SendStatus::Failed);
    EXPECT_EQ(sent.result(), 0);

    const std::vector<FakeWindow::CopyData> copies = window.copies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].dwData, 2u);
    EXPECT_EQ(copies[0].data, block.bytes);
    EXPECT_EQ(copies[0].thread, this->world.remoteThread());
    const TArgumentBlock received = TArgumentBlock::parse(copies[0].data);
    EXPECT_EQ(received.slot(1), QStringLiteral("/VoiceTrack")); // "/NoSplash" takes no slot
    EXPECT_EQ(copies[1].dwData, 7u);
    EXPECT_TRUE(copies[1].data.isEmpty());
}

TYPED_TEST(MessagingContract, AWindowThatIsGoneIsNotFoundAndTakesNothing)
{
    FakeWindow window(QStringLiteral("Vexal Audio Zuq Editor"));
    const WindowHandle handle = this->world.addRemote(kEditorMainWindowClass, window);
    // Removed right after adding, so every call below meets a handle that was valid once.
    this->world.removeRemote(handle);

    EXPECT_TRUE(this->world.local().windowsOfClass(kEditorMainWindowClass).isEmpty());
    EXPECT_FALSE(this->world.local().queryWindow(handle));
    EXPECT_FALSE(this->world.local().postMessage(handle, kRecorderEditorBusyMessage, 0, 0));
    EXPECT_EQ(this->world.local().sendCopyData(handle, 0, QByteArray(16, 'a')).status, SendStatus::NoWindow);
    // Lets anything wrongly queued be delivered first. Otherwise the empty checks could pass only
    // because delivery had not run yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.messages().empty());
    EXPECT_TRUE(window.copies().empty());
}

TYPED_TEST(MessagingContract, AHungWindowFailsInTimeAndGetsItsPostsWhenItAnswersAgain)
{
    FakeWindow window(QStringLiteral("Vexal Audio Zuq Editor"));
    const WindowHandle handle = this->world.addRemote(kEditorMainWindowClass, window);
    this->world.hang(handle);

    // Times the three calls that meet the hung window; each must give up on its own timeout.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(this->world.local().sendCopyData(handle, 1, QByteArray(kArgumentBlockSize, '\0')).status,
              SendStatus::TimedOut);
    // A hung window is also left out of queries and searches, not only sends.
    EXPECT_FALSE(this->world.local().queryWindow(handle));
    EXPECT_FALSE(this->world.local().findWindow(kEditorMainWindowClass, {}, CaptionMatch::Contains));
    EXPECT_LT(clock.elapsed(), 3 * 4 * kReplyTimeout.count());
    // A post does not wait for the window, so it is accepted while hung and delivered after
    // resume, as the wait below shows.
    EXPECT_TRUE(this->world.local().postMessage(handle, kRecorderTrackDoneMessage, kTrackDoneMusic, 0));

    this->world.resume(handle);
    ASSERT_TRUE(waitUntil([&] { return window.messages().size() == 1; }));
    EXPECT_EQ(window.messages()[0].wParam, kTrackDoneMusic);
    EXPECT_EQ(this->world.local().sendCopyData(handle, 1, {}).status, SendStatus::Answered);
}

TYPED_TEST(MessagingContract, AWindowOfTheCallingThreadIsServedWithoutWaitingForItself)
{
    FakeWindow window(QStringLiteral("Welcome to Wexo Ravadur"));
    // Registered through local itself, so the window belongs to the same thread that sends to it.
    auto registration = this->world.local().registerWindow(kRecorderWelcomeWindowClass, window);
    ASSERT_TRUE(registration);
    const std::optional<FoundWindow> found =
        this->world.local().findWindow(kRecorderWelcomeWindowClass, QStringLiteral("Wexo Ravadur"), CaptionMatch::Contains);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->handle, registration->handle());

    // A blocking send to a window of the calling thread is delivered directly. The copy is handled
    // on this thread and answered 1, rather than waiting on a loop that the send itself holds up.
    EXPECT_EQ(this->world.local().sendCopyData(found->handle, 0, QByteArray(3, 'z')).result(), 1);
    ASSERT_EQ(window.copies().size(), 1u);
    EXPECT_EQ(window.copies()[0].thread, QThread::currentThread());

    EXPECT_TRUE(this->world.local().postMessage(found->handle, 1025, 0, 0));
    EXPECT_TRUE(window.messages().empty()); // posted, not called
    ASSERT_TRUE(waitUntil([&] { return window.messages().size() == 1; }));

    // A message still on its way when the window goes is dropped with it.
    EXPECT_TRUE(this->world.local().postMessage(found->handle, 1025, 1, 0));
    registration.reset();
    // Gives the dropped post its chance to arrive, so a count still at 1 shows it was discarded,
    // not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.messages().size(), 1u);
}

TYPED_TEST(MessagingContract, OnlyTheFirstClaimOfANameIsFirstUntilItIsReleased)
{
    // Only first is held across the test. The other claims are temporaries, released at the end of
    // their statement.
    auto first = this->world.local().claimInstance(kRecorderInstanceName);
    EXPECT_EQ(first->state(), InstanceState::First);
    EXPECT_EQ(this->world.otherProcess().claimInstance(kRecorderInstanceName)->state(), InstanceState::Second);
    // The same Messaging object counts as another claimant: a second claim from it is Second too.
    EXPECT_EQ(this->world.local().claimInstance(kRecorderInstanceName)->state(), InstanceState::Second);

    auto editor = this->world.otherProcess().claimInstance(kEditorInstanceName);
    // Names are independent: the editor name is free while the recorder name is held.
    EXPECT_EQ(editor->state(), InstanceState::First);

    first.reset();
    // Once the held claim is gone, the next claimant is First, whichever endpoint asks.
    EXPECT_EQ(this->world.otherProcess().claimInstance(kRecorderInstanceName)->state(), InstanceState::First);
}

TYPED_TEST(MessagingContract, AClassNameThatCannotBeAWindowClassIsRefused)
{
    FakeWindow window;
    // Three refused names: empty, one character over kMaxClassNameBytes, and one with an embedded
    // NUL. The length case is ASCII, so characters equal bytes.
    for (const QString& name : {QString(), QString(kMaxClassNameBytes + 1, QLatin1Char('c')),
                                QStringLiteral("com.drovane") + QChar(0) + QStringLiteral("recorder")}) {
        EXPECT_FALSE(this->world.local().registerWindow(name, window)) << name.size();
        // Searching by a refused name gives an empty list.
        EXPECT_TRUE(this->world.local().windowsOfClass(name).isEmpty());
    }
    // Exactly at the limit is accepted. The registration is a temporary, ended at the end of this
    // statement.
    EXPECT_TRUE(this->world.local().registerWindow(QString(kMaxClassNameBytes, QLatin1Char('c')), window));
}

} // namespace
