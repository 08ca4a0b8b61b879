// The welcome window offscreen, driven by keys and the mouse as a user would, with the recording
// window, the podcast-type question and the podcast builder replaced by fakes that note what they
// were asked and whether the welcome window was in sight meanwhile; the file dialogs are scripted.
#include "recorder/welcome/ModalRun.h"
#include "recorder/welcome/NextAction.h"
#include "recorder/welcome/Proactive.h"
#include "recorder/start/RecorderStart.h"

#include "common/ErrCodes.h"
#include "platform/messaging/FakeMessaging.h"
#include "platform/messaging/ProgramWindows.h"

#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>

using namespace platform;
using namespace recorder;

namespace {

// Records one call the fake builder received: the road, the file, the podcast type (-1 where there
// is none), and whether the welcome window was visible at that moment. The defaulted == lets whole
// call lists be compared. FakeBuilder also records an "upload" road.
struct BuilderCall {
    QString road; // "empty", "new" or "existing"
    QString file;
    int type = -1;
    bool welcomeVisible = true;
    friend bool operator==(const BuilderCall&, const BuilderCall&) = default;
};

// Lets gtest print a BuilderCall in failure messages.
std::ostream& operator<<(std::ostream& out, const BuilderCall& call)
{
    return out << call.road.toStdString() << "(" << call.file.toStdString() << ", " << call.type << ", "
               << (call.welcomeVisible ? "welcome shown" : "welcome hidden") << ")";
}

// Each override only appends a call. It reads parent->isVisible() at call time, which is how tests
// check that the welcome window was hidden while the builder was up.
class FakeBuilder : public BuilderRoads {
public:
    void ShowXvq(QWidget* parent) override { calls.push_back({"empty", {}, -1, parent->isVisible()}); }
    void ShowXvqForNewPodcast(QWidget* parent, const QString& audioFile, int podcastType) override
    {
        calls.push_back({"new", audioFile, podcastType, parent->isVisible()});
    }
    void ShowXvqForExistingPodcast(QWidget* parent, const QString& podcastFile) override
    {
        calls.push_back({"existing", podcastFile, -1, parent->isVisible()});
    }
    void ShowXvqForUpload(QWidget* parent, const QString& audioFile, int podcastType) override
    {
        calls.push_back({"upload", audioFile, podcastType, parent->isVisible()});
    }

    std::vector<BuilderCall> calls;
};

class WelcomeWindowTest : public testing::Test {
protected:
    // Builds and shows the welcome form with the fakes, passing arguments as its command line, and
    // waits until the form is exposed. The recording fake notes visibility, clears the next
    // action, and sets leaveNextAction when that is non-empty, standing in for what a recording
    // window leaves behind. The type fake pops the next scripted answer; an unscripted question
    // fails the test and answers -1.
    void make(const QStringList& arguments = {})
    {
        ProactiveServices services{
            messages,
            builder,
            [this](QWidget* welcome) {
                recordingShown.push_back(welcome->isVisible());
                clearNextAction();
                if (!leaveNextAction.isEmpty())
                    setNextAction(leaveNextAction);
            },
            [this](QWidget* welcome) {
                typeAskedShown.push_back(welcome->isVisible());
                if (typeAnswers.empty()) {
                    ADD_FAILURE() << "the podcast type was asked unexpectedly";
                    return -1;
                }
                const int answer = typeAnswers.front();
                typeAnswers.pop_front();
                return answer;
            },
            &messaging,
            arguments};
        // recovered and removedLeftovers are copied in when make runs, so tests set them before
        // calling make.
        services.recovered = recovered;
        services.removedLeftovers = removedLeftovers;
        // Stands in for the recovered-recording road: it notes visibility and the voice and music
        // pair, and clears the next action.
        services.runRecordingWindowWithTracks = [this](QWidget* welcome, const QString& voice, const QString& music) {
            recordingShown.push_back(welcome->isVisible());
            recordedWith.push_back({voice, music});
            clearNextAction();
        };
        // A later make after form.reset() builds a fresh form with the current fixture values.
        form = std::make_unique<TProactiveForm>(services);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // Finds a child by object name. It fails the test when the child is missing but still returns
    // the null pointer.
    QWidget* named(const char* name) const
    {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // The road that is lit, -1 when none; fails when a road's picture and label disagree.
    int litRoad() const
    {
        // Each road has a resting picture, a lit picture and a label. Per road, exactly one of the
        // two pictures must be visible, and the label must be white when lit and black otherwise.
        const std::array<std::array<QLabel*, 3>, 3> roads = {{
            {form->NewPodcastImage, form->UpNewPodcastImage, form->RecordNewLabel},
            {form->OpenExistingPodcastImage, form->UpOpenExistingPodcastImage, form->ExistingPodcastLabel},
            {form->PodcastFromExistingAudioImage, form->UpPodcastFromExistingAudioImage, form->ExistingAudioLabel},
        }};
        int lit = -1;
        for (int i = 0; i < 3; ++i) {
            const auto& [rest, up, label] = roads[size_t(i)];
            const QColor colour = label->palette().color(QPalette::WindowText);
            const bool on = up->isVisible();
            EXPECT_NE(rest->isVisible(), on) << i;
            EXPECT_EQ(colour, on ? QColor(Qt::white) : QColor(Qt::black)) << i;
            if (on) {
                // More than one lit road fails the test.
                EXPECT_EQ(lit, -1) << "two roads lit";
                lit = i;
            }
        }
        return lit;
    }

    void moveOver(QWidget* widget)
    {
        // Events are processed after the move so the enter and leave handling has run before the
        // caller checks the lighting.
        QTest::mouseMove(widget, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // Something the welcome window should do nothing about: no prompt, no fake called.
    void expectNothingHappened()
    {
        // Pending events run first, so anything the window queued has a chance to act before the
        // checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui.prompts().empty());
        EXPECT_TRUE(recordingShown.empty());
        EXPECT_TRUE(typeAskedShown.empty());
        EXPECT_TRUE(builder.calls.empty());
        EXPECT_TRUE(form->isVisible());
    }

    QString existingFile(const QString& name)
    {
        const QString path = folder + "/" + name;
        // Opening for writing creates the file, or empties it. Only its existence matters, and the
        // QFile closes when it leaves scope.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    // Scripts the file dialogs and message boxes and records each prompt in order.
    testsupport::ScriptedInteraction ui;
    const Messages messages = makeRecorderMessages(ui);
    FakeBuilder builder;
    FakeDesktop desktop;
    // Both fakes share one desktop. messaging is this run, which claims the instance. laterStart
    // plays a second start of the program that finds the welcome window and sends to it.
    FakeMessaging messaging{desktop};
    FakeMessaging laterStart{desktop};
    // The claim is held for the fixture's whole life. It is declared after messaging, so it is
    // built after messaging.
    const std::unique_ptr<InstanceClaim> claim = messaging.claimInstance(QString(kRecorderInstanceName));
    // Holds what the fake recording window leaves as the next action; empty leaves none.
    QString leaveNextAction;
    // Scripted podcast-type answers, consumed from the front.
    std::deque<int> typeAnswers;
    std::vector<bool> recordingShown;
    std::vector<bool> typeAskedShown;
    QList<RecoveredRecording> recovered;
    QString removedLeftovers;
    std::vector<std::pair<QString, QString>> recordedWith;
    QString folder = testsupport::testFolder();
    std::unique_ptr<TProactiveForm> form;
};

TEST_F(WelcomeWindowTest, ItIsTheNamedWelcomeWindowCentredOnTheScreen)
{
    make();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Welcome to Wexo Ravadur"));
    // The caption is the whole title: nothing is appended to it by the platform.
    EXPECT_EQ(QApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_TRUE(form->StartNoteLabel->isHidden()) << "a start that found nothing says nothing";
    const std::pair<const char*, const char*> labels[] = {
        {"RecordNewLabel", "&Record A New Podcast"},
        {"ExistingPodcastLabel", "&Open An Existing Podcast or Podcast Series"},
        {"ExistingAudioLabel", "Create Podcast From Existing &Audio File"},
    };
    for (const auto& [name, text] : labels)
        EXPECT_EQ(static_cast<QLabel*>(named(name))->text(), QString::fromLatin1(text));
    EXPECT_EQ(static_cast<QPushButton*>(named("CloseButton"))->text(), QStringLiteral("&Close"));
    EXPECT_EQ(litRoad(), -1);
    const QRect available = form->screen()->availableGeometry();
    // The window's frame is placed at centredTopLeft of the screen's available area, so the check
    // uses the same helper with the frame's own size.
    EXPECT_EQ(form->frameGeometry().topLeft(), centredTopLeft(available, form->frameGeometry().size()));
    // A second start must be able to find the welcome window by class and caption, visible and
    // enabled.
    const std::optional<FoundWindow> found =
        laterStart.findWindow(kRecorderWelcomeWindowClass, QStringLiteral("Wexo Ravadur"), CaptionMatch::Contains);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->info.visible);
    EXPECT_TRUE(found->info.enabled);
}

TEST_F(WelcomeWindowTest, KeysStartTheirRoadsWhenReleasedWithAnyShiftState)
{
    make();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int recordings; // recording windows run after this key
        const char* dialog; // the file dialog's title, none: no dialog
    };
    // Recording counts are running totals: R plain and R with Shift make two. O and A open
    // scripted dialogs that are cancelled, so nothing follows. C and Space start nothing.
    const Case cases[] = {
        {Qt::Key_R, Qt::NoModifier, 1, nullptr},
        {Qt::Key_R, Qt::ShiftModifier, 2, nullptr},
        {Qt::Key_O, Qt::NoModifier, 2, "Select Podcast File"},
        {Qt::Key_O, Qt::ShiftModifier, 2, "Select Podcast File"},
        {Qt::Key_A, Qt::NoModifier, 2, "Select Audio File"},
        {Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier, 2, "Select Audio File"},
        {Qt::Key_C, Qt::NoModifier, 2, nullptr},
        {Qt::Key_Space, Qt::NoModifier, 2, nullptr},
    };
    size_t dialogs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QKeySequence(c.key).toString().toStdString() << int(c.modifiers));
        QTest::keyPress(form.get(), c.key, c.modifiers);
        // Nothing may act on the press itself, so no new prompt may appear yet.
        EXPECT_EQ(ui.prompts().size(), dialogs) << "a key acted when pressed";
        // The dialog is scripted between press and release, because the release is what opens it.
        if (c.dialog)
            ui.expectOpenFile({}, QString::fromLatin1(c.dialog));
        QTest::keyRelease(form.get(), c.key, c.modifiers);
        dialogs += c.dialog ? 1 : 0;
        EXPECT_EQ(ui.prompts().size(), dialogs);
        EXPECT_EQ(recordingShown.size(), size_t(c.recordings));
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(builder.calls.empty());
    EXPECT_TRUE(typeAskedShown.empty());

    // A release whose press went to another window (a dialog's accelerator that closed it).
    QTest::keyRelease(form.get(), Qt::Key_O, Qt::AltModifier);
    QTest::keyRelease(form.get(), Qt::Key_R);
    // Neither stray release opened a dialog or a recording window.
    EXPECT_EQ(ui.prompts().size(), dialogs);
    EXPECT_EQ(recordingShown.size(), 2u);
}

TEST_F(WelcomeWindowTest, TheMouseLightsTheRoadItIsOverAndTheBareWindowPutsItOut)
{
    make();
    struct Step {
        QLabel* TProactiveForm::*over; // null: the bare window
        int lit;
    };
    // The roads are numbered 0 new, 1 existing podcast and 2 existing audio. The resting picture,
    // the lit picture and the label of a road all light it. The point 4 pixels in from the right
    // edge at mid height stands for the bare window.
    const Step steps[] = {
        {&TProactiveForm::NewPodcastImage, 0},
        {&TProactiveForm::UpNewPodcastImage, 0},
        {&TProactiveForm::ExistingAudioLabel, 2},
        {&TProactiveForm::RecordNewLabel, 0},
        {nullptr, -1},
        {&TProactiveForm::OpenExistingPodcastImage, 1},
        {&TProactiveForm::ExistingPodcastLabel, 1},
        {&TProactiveForm::PodcastFromExistingAudioImage, 2},
        {nullptr, -1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.over ? (form.get()->*step.over)->objectName().toStdString() : "the bare window");
        if (step.over)
            moveOver(form.get()->*step.over);
        else
            QTest::mouseMove(form.get(), QPoint(form->width() - 4, form->height() / 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(litRoad(), step.lit);
    }
    // Lighting roads by hovering must not start anything.
    expectNothingHappened();
}

TEST_F(WelcomeWindowTest, ClicksActOnTheLitPicturesAndOnTheLabelsOnly)
{
    make();
    struct Case {
        QLabel* TProactiveForm::*hover; // moved over first; null: not
        QLabel* TProactiveForm::*click;
        Qt::MouseButton button;
        int recordings;
        const char* dialog;
    };
    // A resting picture clicked without hovering does nothing. Hovering it first shows the lit
    // picture, and a click there acts. Labels act without a hover, but not on a right click.
    // Recording counts are running totals.
    const Case cases[] = {
        {nullptr, &TProactiveForm::NewPodcastImage, Qt::LeftButton, 0, nullptr},
        {&TProactiveForm::NewPodcastImage, &TProactiveForm::UpNewPodcastImage, Qt::LeftButton, 1, nullptr},
        {nullptr, &TProactiveForm::RecordNewLabel, Qt::LeftButton, 2, nullptr},
        {nullptr, &TProactiveForm::RecordNewLabel, Qt::RightButton, 2, nullptr},
        {&TProactiveForm::OpenExistingPodcastImage, &TProactiveForm::UpOpenExistingPodcastImage, Qt::LeftButton, 2,
         "Select Podcast File"},
        {nullptr, &TProactiveForm::ExistingPodcastLabel, Qt::LeftButton, 2, "Select Podcast File"},
        {&TProactiveForm::PodcastFromExistingAudioImage, &TProactiveForm::UpPodcastFromExistingAudioImage,
         Qt::LeftButton, 2, "Select Audio File"},
        {nullptr, &TProactiveForm::ExistingAudioLabel, Qt::LeftButton, 2, "Select Audio File"},
        {nullptr, &TProactiveForm::PodcastFromExistingAudioImage, Qt::LeftButton, 2, nullptr},
    };
    size_t dialogs = 0;
    for (const Case& c : cases) {
        QLabel* target = form.get()->*c.click;
        SCOPED_TRACE(target->objectName().toStdString());
        if (c.hover)
            moveOver(form.get()->*c.hover);
        // The clicked widget must be the one on show, since a hidden picture cannot be clicked.
        ASSERT_TRUE(target->isVisible());
        if (c.dialog)
            ui.expectOpenFile({}, QString::fromLatin1(c.dialog));
        QTest::mouseClick(target, c.button, {}, target->rect().center());
        dialogs += c.dialog ? 1 : 0;
        EXPECT_EQ(ui.prompts().size(), dialogs);
        EXPECT_EQ(recordingShown.size(), size_t(c.recordings));
        // Moving back to the bare window puts the road out, so every row starts with nothing lit.
        QTest::mouseMove(form.get(), QPoint(form->width() - 4, form->height() / 2));
    }
    EXPECT_TRUE(builder.calls.empty());

    // The Close button hides the welcome window.
    QTest::mouseClick(form->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(WelcomeWindowTest, APodcastFromAnAudioFileAsksTheTypeThenOpensTheBuilderWithoutTheWelcomeWindow)
{
    make();
    const QString take = existingFile("take.mp3");
    struct Case {
        bool chosen;
        std::optional<int> type; // none: not asked
        std::vector<BuilderCall> calls;
    };
    // A cancelled dialog asks nothing. A type answer of -1 asks but opens no builder. Answers 0
    // and 1 open the builder on the chosen file while the welcome window is hidden, and the window
    // is back in sight afterwards.
    const Case cases[] = {
        {false, std::nullopt, {}},
        {true, -1, {}},
        {true, 0, {{"new", take, 0, false}}},
        {true, 1, {{"new", take, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chosen << c.type.value_or(-2));
        builder.calls.clear();
        typeAskedShown.clear();
        // The default FileDialogResult stands for a cancelled dialog, as the row with chosen false
        // shows.
        ui.expectOpenFile(c.chosen ? FileDialogResult{true, {take}, 1} : FileDialogResult{}, "Select Audio File");
        if (c.type)
            typeAnswers.push_back(*c.type);
        QTest::keyClick(form.get(), Qt::Key_A);
        // The type question is asked while the welcome window is still visible.
        EXPECT_EQ(typeAskedShown, c.type ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(builder.calls, c.calls);
        EXPECT_TRUE(form->isVisible());
        // The dialog asks for an existing file through the audio filter.
        const FileDialogRequest& asked = ui.prompts().back().request;
        EXPECT_EQ(asked.filter, audioFileRequest().filter);
        EXPECT_TRUE(asked.fileMustExist);
    }
}

TEST_F(WelcomeWindowTest, AnExistingPodcastOpensInTheBuilderWithoutATypeQuestion)
{
    make();
    const QString project = existingFile("show.pdi");
    // A cancelled podcast dialog opens nothing. A chosen file goes straight to the builder with
    // type -1.
    ui.expectOpenFile({}, "Select Podcast File");
    QTest::keyClick(form.get(), Qt::Key_O);
    EXPECT_TRUE(builder.calls.empty());
    ui.expectOpenFile({true, {project}, 1}, "Select Podcast File");
    QTest::keyClick(form.get(), Qt::Key_O);
    EXPECT_EQ(builder.calls, std::vector<BuilderCall>({{"existing", project, -1, false}}));
    EXPECT_TRUE(typeAskedShown.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(ui.prompts().back().request.filter, podcastFileRequest().filter);
}

TEST_F(WelcomeWindowTest, AfterTheRecordingWindowTheNextActionChoosesTheRoad)
{
    make();
    struct Case {
        QString next;
        std::optional<int> type; // none: not asked
        std::vector<BuilderCall> calls;
    };
    // An empty next action and STAY_ON_WELCOME_SCREEN leave the window as it is. LAUNCH_NEW_XVQ
    // opens an empty builder. Any other text, even the lowercase spelling, is taken as a file for
    // a new podcast after the type question, so the match is case-sensitive.
    const Case cases[] = {
        {"", std::nullopt, {}},
        {"STAY_ON_WELCOME_SCREEN", std::nullopt, {}},
        {"LAUNCH_NEW_XVQ", std::nullopt, {{"empty", {}, -1, false}}},
        {"stay_on_welcome_screen", 1, {{"new", "stay_on_welcome_screen", 1, false}}},
        {"/w/mix.mp3", 0, {{"new", "/w/mix.mp3", 0, false}}},
        {"/w/mix.mp3", -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next.toStdString());
        builder.calls.clear();
        typeAskedShown.clear();
        recordingShown.clear();
        leaveNextAction = c.next;
        if (c.type)
            typeAnswers.push_back(*c.type);
        // The recording window is run with the welcome window hidden on each row.
        QTest::keyClick(form.get(), Qt::Key_R);
        EXPECT_EQ(recordingShown, std::vector<bool>{false}) << "started without a file, the welcome window hides";
        EXPECT_EQ(typeAskedShown, c.type ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(builder.calls, c.calls);
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(WelcomeWindowTest, ItsOwnCommandLineIsTakenOnceWhenItFirstShows)
{
    const QString take = existingFile("take.mp3");
    const QString tooLong = folder + "/" + QString(260, QChar(u'a')) + ".mp3";
    struct Case {
        QStringList arguments;
        std::optional<int> type;
        std::vector<BuilderCall> calls;
        bool tooLongBox;
    };
    // The /NoSplash switch is skipped wherever it stands. /UploadPodcast after the file takes the
    // upload road. A file that does not exist and a bare switch both give a new podcast with an
    // empty file. A path over 260 characters shows a message box naming it, and neither asks the
    // type nor opens the builder.
    const Case cases[] = {
        {{take}, 1, {{"new", take, 1, false}}, false},
        {{"/NoSplash", take}, 0, {{"new", take, 0, false}}, false},
        {{"/NoSplash"}, 0, {{"new", "", 0, false}}, false},
        // The editor's Upload Podcast: the file, then the switch.
        {{take, "/UploadPodcast"}, 1, {{"upload", take, 1, false}}, false},
        {{folder + "/gone.mp3"}, 1, {{"new", "", 1, false}}, false},
        {{take}, -1, {}, false},
        {{tooLong}, std::nullopt, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        builder.calls.clear();
        typeAskedShown.clear();
        recordingShown.clear();
        if (c.type)
            typeAnswers.push_back(*c.type);
        if (c.tooLongBox)
            ui.expectMessageBox(IDOK, QStringLiteral("is too long"));
        const size_t prompts = ui.prompts().size();
        make(c.arguments);
        // The command line is handled after make returns. So the test waits until either the type
        // was asked or a new prompt appeared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !typeAskedShown.empty() || ui.prompts().size() > prompts; }));
        EXPECT_EQ(builder.calls, c.calls);
        if (c.tooLongBox)
            EXPECT_TRUE(ui.prompts().back().text.contains(tooLong));

        // Shown again (after a road), it does not take the command line again.
        const size_t asked = typeAskedShown.size();
        // Hiding and showing again, then waiting 20 ms, must not ask the type a second time.
        form->hide();
        form->show();
        QTest::qWait(20);
        EXPECT_EQ(typeAskedShown.size(), asked);
        // Started with a file, the welcome window stays in sight under the recording window.
        QTest::keyClick(form.get(), Qt::Key_R);
        EXPECT_EQ(recordingShown, std::vector<bool>{true});
        // The form is destroyed before the next row builds its own.
        form.reset();
    }
    // Every scripted prompt was used.
    EXPECT_TRUE(ui.allConsumed());
}

TEST_F(WelcomeWindowTest, ALaterStartsFileIsTakenThroughTheWelcomeWindow)
{
    make();
    const QString take = existingFile("take 1.mp3");
    // The file is sent relative to "/" and is given "/" as the working folder. The builder
    // receives the absolute path.
    const QString relative = QDir(QStringLiteral("/")).relativeFilePath(take);
    typeAnswers.push_back(1);
    const RecorderStartResult result =
        startRecorder(laterStart, {"/NoSplash", relative}, QStringLiteral("/"), [] { return false; });
    EXPECT_EQ(result.outcome, RecorderStartOutcome::HandedOver);
    // The later start returns HandedOver before the type question is asked.
    EXPECT_TRUE(typeAskedShown.empty()) << "the sender is answered before anything is asked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !builder.calls.empty(); }));
    EXPECT_EQ(builder.calls, std::vector<BuilderCall>({{"new", take, 1, false}}));
    EXPECT_TRUE(form->isVisible());

    // Hidden, or under a modal window of its own, it is busy.
    form->hide();
    // Hidden, or under its own modal dialog, the window answers Busy.
    EXPECT_EQ(startRecorder(laterStart, {take}, "/", [] { return false; }).outcome, RecorderStartOutcome::Busy);
    form->show();
    QDialog modal(form.get());
    modal.open();
    EXPECT_EQ(startRecorder(laterStart, {take}, "/", [] { return false; }).outcome, RecorderStartOutcome::Busy);
    modal.close();
    QCoreApplication::processEvents();
    // The Busy starts left nothing queued: after the modal dialog closes there is still only one
    // builder call.
    EXPECT_EQ(builder.calls.size(), 1u);
}

TEST_F(WelcomeWindowTest, AReceivedBlockIsReadAsHostileInput)
{
    make();
    const QString take = existingFile("take.mp3");
    const std::optional<FoundWindow> welcome =
        laterStart.findWindow(kRecorderWelcomeWindowClass, QStringLiteral("Wexo Ravadur"), CaptionMatch::Contains);
    ASSERT_TRUE(welcome);
    // An empty block with id 1 is answered 0.
    EXPECT_EQ(laterStart.sendCopyData(welcome->handle, 1, {}).result(), 0);

    // A block of the full size filled with 'x', whose count field is overwritten.
    QByteArray hostile(kArgumentBlockSize, 'x');
    std::memcpy(hostile.data() + kArgumentCountOffset, "\xff\xff\xff\xff", 4);
    // A well-formed block for the take whose count field is overwritten, as the third case's name
    // gives.
    QByteArray second = recorderArgumentBlock({take}).bytes;
    std::memcpy(second.data() + kArgumentCountOffset, "\x40\x00\x00\x00", 4);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString file;
    };
    const Case cases[] = {
        {"no terminator anywhere, count past the slots", hostile, ""},
        {"a short block", take.toUtf8(), ""},
        {"a count of 64 with the file in the first slot", second, take},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builder.calls.clear();
        typeAnswers.push_back(0);
        // Each malformed or short block is still answered 1 and reaches the builder as a new
        // podcast. It carries the file found in the first slot, or an empty file.
        EXPECT_EQ(laterStart.sendCopyData(welcome->handle, 1, c.bytes).result(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !builder.calls.empty(); }));
        EXPECT_EQ(builder.calls, std::vector<BuilderCall>({{"new", c.file, 0, false}}));
    }
    // Every block asked the type once, so every scripted answer was used.
    EXPECT_TRUE(typeAnswers.empty());
}

// A window that refuses its first close, as the recording window does when the user cancels the
// save question.
class RefusingWindow : public QWidget {
public:
    // Counts close attempts; closeEvent ignores the first one and accepts the rest.
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (++closes == 1)
            event->ignore();
    }
};

// runModally returns only after a close is accepted. The refused first close returns false and
// leaves the run going; the second close, 10 ms later, ends it.
TEST(ModalRun, AWindowRunsModallyUntilItReallyCloses)
{
    QWidget other;
    other.show();
    RefusingWindow window;
    bool returned = false;
    // The timer uses window as its context and runs from inside runModally's event loop.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &window);
        EXPECT_FALSE(window.close());
        QTimer::singleShot(10, &window, [&] {
            EXPECT_FALSE(returned) << "a refused close ended the modal run";
            EXPECT_TRUE(window.close());
        });
    });
    runModally(window);
    returned = true;
    EXPECT_EQ(window.closes, 2);
    EXPECT_FALSE(window.isVisible());
    // After the run, no modal widget is left active.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Minimising hides the window from the screen (Qt sends it a Hide event) but does not close it:
// the modal run goes on, also through a restore, until the window really closes.
TEST(ModalRun, MinimisingAndRestoringDoNotEndTheRun)
{
    RefusingWindow window;
    window.closes = 1; // its next close is taken
    bool returned = false;
    // The window is minimised and restored from inside the modal run, then closed once it is back.
    QTimer::singleShot(0, &window, [&] {
        window.showMinimized();
        QTimer::singleShot(10, &window, [&] {
            EXPECT_FALSE(returned) << "minimising ended the modal run";
            EXPECT_TRUE(window.isMinimized());
            window.showNormal();
            QTimer::singleShot(10, &window, [&] {
                EXPECT_FALSE(returned) << "restoring ended the modal run";
                EXPECT_FALSE(window.isMinimized());
                EXPECT_TRUE(window.close());
            });
        });
    });
    runModally(window);
    returned = true;
    EXPECT_EQ(window.closes, 2);
    EXPECT_FALSE(window.isVisible());
}

// The recording of a run that ended unexpectedly (kept in files already) is offered when the window
// first shows, before its own command line: Yes opens the recording window with those files as its
// tracks, No leaves it; either way one line at the foot names the files and what else the start
// removed, and the offer is not made again.
TEST_F(WelcomeWindowTest, TheRecordingOfAnEndedRunIsOfferedBeforeTheCommandLine)
{
    // The offer is matched by the newest recording's start time, so of the two recoveries the
    // newest is the one offered.
    const QString take = existingFile("take.mp3");
    RecoveredRecording older;
    older.begun = QDateTime(QDate(2026, 5, 1), QTime(9, 30));
    older.voice = existingFile("Recording 2026-05-01 09.30.00 Voice.wav");
    RecoveredRecording newest;
    newest.begun = QDateTime(QDate(2026, 5, 2), QTime(14, 5));
    newest.voice = existingFile("Recording 2026-05-02 14.05.00 Voice.wav");
    newest.music = existingFile("Recording 2026-05-02 14.05.00 Music.wav");
    recovered = {older, newest};
    removedLeftovers = QStringLiteral("Removed 15 temporary files (16.3 MB) that a run which ended unexpectedly left behind.");
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "loaded" : "left");
        recordedWith.clear();
        recordingShown.clear();
        typeAskedShown.clear();
        ui.expectMessageBox(answer, QStringLiteral("2026-05-02 14:05"));
        // The command line's file is still taken after the offer, and its type question is
        // answered -1 so no builder opens. Waiting for that question means both the offer and the
        // command line have been handled.
        typeAnswers.push_back(-1);
        make({take});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !typeAskedShown.empty(); }));
        ASSERT_FALSE(ui.prompts().empty());
        const testsupport::ScriptedInteraction::Prompt offer = ui.prompts().back();
        EXPECT_EQ(offer.caption, QStringLiteral("Wexo Ravadur"));
        // The offer is a yes/no question under the program's caption.
        EXPECT_EQ(offer.flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        EXPECT_TRUE(offer.text.contains(QDir::toNativeSeparators(newest.music))) << offer.text.toStdString();
        // Yes runs the recording window with the newest recording's voice and music files as its
        // tracks.
        if (answer == IDYES)
            EXPECT_EQ(recordedWith, (std::vector<std::pair<QString, QString>>{{newest.voice, newest.music}}));
        else
            EXPECT_TRUE(recordedWith.empty());
        // The foot note shows in both cases. It is a single line ending with the removed-leftovers
        // text and names the folder and all three files, including the older recording's.
        EXPECT_TRUE(form->StartNoteLabel->isVisible());
        const QString note = form->StartNoteLabel->text();
        EXPECT_FALSE(note.contains(QLatin1Char('\n'))) << "one line";
        EXPECT_TRUE(note.endsWith(removedLeftovers)) << note.toStdString();
        EXPECT_TRUE(note.contains(QDir::toNativeSeparators(folder))) << note.toStdString();
        for (const QString& file : {older.voice, newest.voice, newest.music})
            EXPECT_TRUE(note.contains(QFileInfo(file).fileName())) << note.toStdString();
        if (answer == IDNO) {
            // The screenshot is taken once, on the No pass, after checking that the note fits
            // inside the window.
            ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
            const QImage shown = form->grab().toImage();
            EXPECT_TRUE(QRect(QPoint(), form->size()).contains(form->StartNoteLabel->geometry())) << "not cut off";
            ASSERT_TRUE(shown.save(QDir::current().filePath(QStringLiteral("screenshots/ProactiveForm-recovered.png"))));
        }
        const size_t prompts = ui.prompts().size();
        // Showing the window again must not repeat the offer.
        form->hide();
        form->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.prompts().size(), prompts) << "offered once";
        form.reset();
    }
    EXPECT_TRUE(ui.allConsumed());
}

// Pictures for a person to look at: the window at rest and with the mouse over the first road.
TEST_F(WelcomeWindowTest, ScreenshotsAtRestAndLit)
{
    make();
    // The sound note is shown so both pictures include it.
    form->showSoundNote(QStringLiteral("No sound device is reachable: the sound server (PulseAudio or PipeWire) "
                                       "does not answer. Recording and playback need it running."));
    QCoreApplication::processEvents();
    ASSERT_TRUE(QDir::current().mkpath(QStringLiteral("screenshots")));
    const QImage rest = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    moveOver(form->NewPodcastImage);
    ASSERT_EQ(litRoad(), 0);
    const QImage lit = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(rest.save(QDir::current().filePath(QStringLiteral("screenshots/ProactiveForm-rest.png"))));
    ASSERT_TRUE(lit.save(QDir::current().filePath(QStringLiteral("screenshots/ProactiveForm-hover.png"))));
    // Both grabs must be the same size for the pixel comparison below.
    ASSERT_EQ(rest.size(), lit.size());

    // The lit road's picture and label changed; the other roads look as they did.
    const auto changedIn = [&](QWidget* widget) {
        const qreal ratio = rest.devicePixelRatio();
        // mapTo gives the widget's top-left in form coordinates. Both it and the size are scaled
        // by the device pixel ratio, because the grabbed image is in device pixels.
        const QRect area(QRectF(QRectF(widget->mapTo(form.get(), QPoint(0, 0)), QSizeF(widget->size())).topLeft() *
                                    ratio,
                                QSizeF(widget->size()) * ratio)
                             .toRect());
        int changed = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                changed += rest.pixel(x, y) != lit.pixel(x, y);
        return double(changed) / double(area.width() * area.height());
    };
    // Over 30 % of the lit picture and over 5 % of its label changed, while the other road's
    // picture and label are identical.
    EXPECT_GT(changedIn(form->UpNewPodcastImage), 0.3);
    EXPECT_GT(changedIn(form->RecordNewLabel), 0.05);
    EXPECT_EQ(changedIn(form->ExistingPodcastLabel), 0.0);
    EXPECT_EQ(changedIn(form->OpenExistingPodcastImage), 0.0);
    EXPECT_TRUE(form->SoundNoteLabel->isVisible());
}

} // namespace
