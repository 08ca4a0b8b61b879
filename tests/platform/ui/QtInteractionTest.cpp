/*
 * Tests the Qt-backed interaction in two layers: mapping helpers checked without showing anything,
 * and QtInteraction calls that really show modal message boxes and file dialogs. The mapping tests
 * cover MB_* flags to QMessageBox buttons, icon, default and escape button; Windows-style
 * "description|patterns" filters to Qt name filters; the default suffix taken from the selected
 * filter; and how a FileDialogRequest sets up a QFileDialog. Shown tests construct a WhenShown
 * before the blocking call, and its timer fires inside the dialog's exec() to act on the window.
 * DialogFolders and chooseStartFolder decide which folder a dialog starts in, and every call made
 * from a worker thread is refused and logged.
 */
#include "platform/ui/DialogFolders.h"
#include "platform/ui/Messages.h"
#include "platform/ui/QtInteraction.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <thread>

using namespace platform;

namespace {

// Acts on the modal window of type W that the code under test shows, from inside its exec(). When
// no such window shows, or the action leaves it open, it is closed after a while and the test
// fails instead of hanging.
template <typename W>
class WhenShown {
public:
    // Polling starts on construction, so the object must exist before the blocking call; the timer
    // runs on the GUI thread and fires while the dialog's own exec() spins the event loop.
    explicit WhenShown(std::function<void(W*)> action) : m_action(std::move(action))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }
    // Fails the test when no window of type W was acted on, for example because the call returned
    // without showing anything.
    ~WhenShown() { EXPECT_TRUE(m_acted) << "the expected window never showed"; }

private:
    // Before acting, it waits for an active modal widget of type W and stops quietly once the
    // first 5 s deadline passes, leaving the failure to the destructor. After acting, a modal
    // still open when the renewed deadline expires is closed, so exec() returns and the test fails
    // instead of hanging.
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!m_acted) {
            if (W* window = qobject_cast<W*>(modal)) {
                m_acted = true;
                // The deadline restarts when the action runs, giving the window 5 s from then to
                // close.
                m_deadline.setRemainingTime(5000);
                m_action(window);
            } else if (m_deadline.hasExpired()) {
                m_poll.stop();
            }
        } else if (modal && m_deadline.hasExpired()) {
            ADD_FAILURE() << "the window stayed open after the action";
            modal->close();
            m_poll.stop();
        }
    }

    std::function<void(W*)> m_action;
    QTimer m_poll;
    // Counts from construction, so the wait for the window is also limited to 5 s.
    QDeadlineTimer m_deadline{5000};
    bool m_acted = false;
};

// sendEvent delivers press and release synchronously, so the widget has reacted before pressKey
// returns.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

} // namespace

// Lets gtest print QString values in failure messages as quoted text.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

TEST(QtInteractionMapping, AnswersAndStandardButtonsCorrespond)
{
    // Seven pairs are checked in both directions; outside them, 0 maps to NoButton and an unmapped
    // button such as Help reads as IDCANCEL.
    const std::pair<int, QMessageBox::StandardButton> pairs[] = {
        {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
        {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
        {IDNO, QMessageBox::No},
    };
    for (const auto& [answer, button] : pairs) {
        EXPECT_EQ(standardButtonForAnswer(answer), button) << answer;
        EXPECT_EQ(answerForStandardButton(button), answer) << answer;
    }
    EXPECT_EQ(standardButtonForAnswer(0), QMessageBox::NoButton);
    EXPECT_EQ(answerForStandardButton(QMessageBox::Help), IDCANCEL);

    // Only the icon bits decide the icon: MB_YESNO or MB_DEFBUTTON2 beside them change nothing,
    // and no icon bit gives NoIcon.
    EXPECT_EQ(messageBoxIcon(MB_OK), QMessageBox::NoIcon);
    EXPECT_EQ(messageBoxIcon(MB_ICONERROR), QMessageBox::Critical);
    EXPECT_EQ(messageBoxIcon(MB_YESNO | MB_ICONQUESTION), QMessageBox::Question);
    EXPECT_EQ(messageBoxIcon(MB_ICONWARNING | MB_DEFBUTTON2), QMessageBox::Warning);
    EXPECT_EQ(messageBoxIcon(MB_ICONINFORMATION), QMessageBox::Information);
}

TEST(QtInteractionMapping, BoxGetsButtonsDefaultAndEscapeFromTheFlags)
{
    struct Case {
        unsigned flags;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton escapeButton;
        QMessageBox::Icon icon;
    };
    // Default and escape buttons follow defaultAnswer and dismissAnswer: MB_ABORTRETRYIGNORE with
    // MB_DEFBUTTON2 defaults to Retry, but Esc gives Abort.
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::No, QMessageBox::Question},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON3, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Warning},
        {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel,
         QMessageBox::NoIcon},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
         QMessageBox::Retry, QMessageBox::Abort, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        QMessageBox box;
        // The text holds markup, an ampersand and a backslash followed by n, so the checks show it
        // is set verbatim as plain text.
        setUpMessageBox(box, "Path <b>a&b</b>\\n", "Caption", c.flags);
        EXPECT_EQ(box.standardButtons(), c.buttons);
        EXPECT_EQ(box.defaultButton(), box.button(c.defaultButton));
        EXPECT_EQ(box.escapeButton(), box.button(c.escapeButton));
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(box.text(), QStringLiteral("Path <b>a&b</b>\\n"));
        EXPECT_EQ(box.textFormat(), Qt::PlainText) << "message texts are never read as markup";
    }
}

TEST(QtInteractionMapping, WindowsFiltersBecomeQtNameFilters)
{
    struct Case {
        const char* name;
        QString filter;
        QStringList expected;
    };
    // Each description and pattern pair becomes "description (patterns)", with the blanks trimmed
    // and ";"-separated patterns joined by spaces. Letters become [xX] classes so a pattern
    // matches either case, while digits and wildcards stay; *.* and an empty pattern become *. A
    // description without patterns is dropped, and an empty description is replaced by the
    // pattern.
    const Case cases[] = {
        {"blanks around the parts",
         "PDI Files (*.pdi) | *.pdi|XML Files (*.xml) | *.XML",
         {"PDI Files (*.pdi) (*.[pP][dD][iI])", "XML Files (*.xml) (*.[xX][mM][lL])"}},
        {"several patterns",
         "Sound Files|*.wav; *.mp3 ;*.wma|All Files (*.*)|*.*",
         {"Sound Files (*.[wW][aA][vV] *.[mM][pP]3 *.[wW][mM][aA])", "All Files (*.*) (*)"}},
        {"wildcards and digits kept", "Takes|take?_01.wav", {"Takes ([tT][aA][kK][eE]?_01.[wW][aA][vV])"}},
        {"trailing bar", "MP3 Files (*.mp3)|*.mp3|", {"MP3 Files (*.mp3) (*.[mM][pP]3)"}},
        {"description without patterns", "Wave|*.wav|Orphan", {"Wave (*.[wW][aA][vV])"}},
        {"empty pattern part", "Anything| ", {"Anything (*)"}},
        {"empty description", "|*.txt", {"*.txt (*.[tT][xX][tT])"}},
        {"no filter", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toQtNameFilters(c.filter), c.expected);
    }
}

TEST(QtInteractionMapping, DefaultSuffixFollowsTheSelectedFilter)
{
    const QString mix = "MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav|WMA Files (*.WMA)|*.wma";
    // The 1-based index picks a filter, and its first pattern's extension becomes the suffix only
    // when that pattern is a plain *.ext. Otherwise the default extension is kept: index 0 or past
    // the end, take?.wav, *, *.part.wav and *.w?v all give mp3. The extension keeps the pattern's
    // case, so *.wma gives wma although the description says *.WMA. An empty defaultExtension
    // gives no suffix whatever the filter.
    const struct {
        QString filter;
        int index;
        QString defaultExtension;
        QString expected;
    } cases[] = {
        {mix, 1, "mp3", "mp3"},
        {mix, 2, "mp3", "wav"},
        {mix, 3, "mp3", "wma"},
        {mix, 0, "mp3", "mp3"},
        {mix, 4, "mp3", "mp3"},
        {mix, 2, "", ""},
        {"Sound Files| *.wav ; *.mp3|All Files (*.*)|*.*", 1, "mp3", "wav"},
        {"Sound Files| *.wav ; *.mp3|All Files (*.*)|*.*", 2, "mp3", "mp3"},
        {"Takes|take?.wav|Any|*|Parts|*.part.wav|Odd|*.w?v", 1, "mp3", "mp3"},
        {"Takes|take?.wav|Any|*|Parts|*.part.wav|Odd|*.w?v", 2, "mp3", "mp3"},
        {"Takes|take?.wav|Any|*|Parts|*.part.wav|Odd|*.w?v", 3, "mp3", "mp3"},
        {"Takes|take?.wav|Any|*|Parts|*.part.wav|Odd|*.w?v", 4, "mp3", "mp3"},
        {"Wave|*.wav|Orphan", 2, "mp3", "mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter.toStdString() << " #" << c.index);
        EXPECT_EQ(defaultSuffixForFilter(c.filter, c.index, c.defaultExtension), c.expected);
    }
}

TEST(QtInteractionMapping, FileDialogTakesTheRequest)
{
    const QString folder = testsupport::testFolder();
    FileDialogRequest request;
    request.title = "Open Project";
    request.filter = "PDI Files (*.pdi) | *.pdi|XML Files (*.xml) | *.XML";
    // filterIndex is 1-based, as in the Windows filter, so 2 selects the XML filter; the suffix is
    // then taken from its pattern as written, "XML".
    request.filterIndex = 2;
    request.initialFolder = folder;
    request.defaultExtension = "pdi";
    request.fileMustExist = true;

    {
        QFileDialog dialog;
        setUpFileDialog(dialog, request, false);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open Project"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.nameFilters(), toQtNameFilters(request.filter));
        EXPECT_EQ(fileDialogResult(dialog, false).filterIndex, 2) << "the filter index comes back 1-based";
        EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder).canonicalPath());
        EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("XML")) << "the selected filter's extension";
        // The dialog was never shown or accepted, so the result reads as not accepted.
        EXPECT_FALSE(fileDialogResult(dialog, false).accepted);
    }
    {
        FileDialogRequest multi = request;
        multi.multiSelect = true;
        multi.filterIndex = 7; // out of range: the first filter
        QFileDialog dialog;
        setUpFileDialog(dialog, multi, false);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(fileDialogResult(dialog, false).filterIndex, 1);
    }
    {
        FileDialogRequest save = request;
        save.fileMustExist = false;
        save.overwritePrompt = true;
        QFileDialog dialog;
        setUpFileDialog(dialog, save, true);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        // overwritePrompt maps to the inverse of DontConfirmOverwrite; setting up the same dialog
        // again updates the option.
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        save.overwritePrompt = false;
        setUpFileDialog(dialog, save, true);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    }
}

TEST(QtInteractionShown, PressedButtonGivesItsAnswer)
{
    QtInteraction interaction;
    bool checked = false;
    // The checks run inside the shown box, then the click on Yes ends exec(); checked proves that
    // the lambda ran.
    WhenShown<QMessageBox> press([&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
        EXPECT_EQ(box->text(), QStringLiteral("Overwrite the file?"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
        checked = true;
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(interaction.messageBox("Overwrite the file?", "Caption", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
              IDYES);
    EXPECT_TRUE(checked);
}

TEST(QtInteractionShown, DismissedBoxGivesCancelOrItsNegativeButton)
{
    struct Case {
        unsigned flags;
        bool escape; // Esc, else the window's close
        int expected;
    };
    // Esc and the window's close both resolve to the escape button: Cancel when the box has it,
    // otherwise No for Yes/No, and OK for a box with OK alone.
    const Case cases[] = {
        {MB_OKCANCEL, true, IDCANCEL},
        {MB_YESNOCANCEL, false, IDCANCEL},
        {MB_YESNO, true, IDNO},
        {MB_YESNO, false, IDNO},
        {MB_OK | MB_ICONERROR, false, IDOK},
    };
    QtInteraction interaction;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << (c.escape ? " Esc" : " close"));
        // A new WhenShown for each case is destroyed at the end of its iteration, so each case
        // checks that its own box showed.
        WhenShown<QMessageBox> dismiss([&](QMessageBox* box) {
            if (c.escape)
                pressKey(box, Qt::Key_Escape);
            else
                box->close();
        });
        EXPECT_EQ(interaction.messageBox("Question", "Caption", c.flags), c.expected);
    }
}

TEST(QtInteractionShown, QuestionWithoutCaptionShowsTheProductName)
{
    QtInteraction interaction;
    // An empty StringTable is enough because ShowMessageBox takes its text directly; the empty
    // caption is replaced by the product name given to Messages.
    Messages messages(StringTable(), interaction, "Wexo Ravadur");
    for (const int answer : {IDYES, IDNO}) {
        WhenShown<QMessageBox> press([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Wexo Ravadur"));
            box->button(standardButtonForAnswer(answer))->click();
        });
        EXPECT_EQ(messages.ShowMessageBox("Keep the take?", QString(), MB_YESNO), answer);
    }
}

TEST(QtInteractionShown, OpenDialogReturnsTheFileAndTheFilterChosen)
{
    const QString folder = testsupport::testFolder();
    // The upper-case .PDI name must still match *.pdi through the case-insensitive pattern.
    testsupport::writeFile(QDir(folder).filePath("show.PDI"), "[Project]\n");
    testsupport::writeFile(QDir(folder).filePath("feed.xml"), "<rss/>\n");

    FileDialogRequest request;
    request.title = "Open Project";
    request.filter = "PDI Files (*.pdi) | *.pdi|XML Files (*.xml) | *.XML";
    request.filterIndex = 2;
    request.initialFolder = folder;
    request.fileMustExist = true;

    QtInteraction interaction;
    WhenShown<QFileDialog> choose([&](QFileDialog* dialog) {
        // The dialog opens with the requested second filter; switching to the first makes the
        // result report index 1.
        EXPECT_EQ(fileDialogResult(*dialog, false).filterIndex, 2);
        dialog->selectNameFilter(dialog->nameFilters().value(0));
        dialog->selectFile("show.PDI");
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the choice
    });
    const FileDialogResult result = interaction.openFile(request);
    EXPECT_TRUE(result.accepted);
    // Files come back as absolute paths in the folder the dialog showed.
    EXPECT_EQ(result.files, QStringList{QDir(folder).filePath("show.PDI")});
    EXPECT_EQ(result.filterIndex, 1);
}

TEST(QtInteractionShown, SaveDialogAddsTheDefaultExtension)
{
    const QString folder = testsupport::testFolder();
    FileDialogRequest request;
    request.title = "Save Project As";
    request.filter = "PDI Files (*.pdi)|*.pdi";
    request.initialFolder = folder;
    request.fileName = "untitled";
    request.defaultExtension = "pdi";
    request.overwritePrompt = true;

    QtInteraction interaction;
    WhenShown<QFileDialog> save([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile("my show");
        // The typed name replaces request.fileName, and the default suffix pdi is appended to the
        // bare name even though it contains a space.
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the choice
    });
    const FileDialogResult result = interaction.saveFile(request);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.files, QStringList{QDir(folder).filePath("my show.pdi")});
    EXPECT_EQ(result.filterIndex, 1);
}

// The user switches to "Wave Files" and types a bare name: it comes back as a WAV name, not with
// the request's default extension.
TEST(QtInteractionShown, SaveDialogAddsTheSelectedFiltersExtension)
{
    const QString folder = testsupport::testFolder();
    FileDialogRequest request;
    request.title = "Save Mix file As";
    request.filter = "MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav";
    request.initialFolder = folder;
    request.defaultExtension = "mp3";

    QtInteraction interaction;
    WhenShown<QFileDialog> save([&](QFileDialog* dialog) {
        // The filter box is found by its object name among the dialog's widgets; the test stops
        // here if there is none.
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_TRUE(types);
        // Before the switch the suffix is mp3 from the first filter; once Down selects Wave Files,
        // a bare name is returned with .wav and filter index 2.
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("mp3"));
        pressKey(types, Qt::Key_Down);
        EXPECT_EQ(types->currentIndex(), 1);
        dialog->selectFile("show");
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the choice
    });
    const FileDialogResult result = interaction.saveFile(request);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.files, QStringList{QDir(folder).filePath("show.wav")});
    EXPECT_EQ(result.filterIndex, 2);
}

TEST(QtInteractionShown, FolderDialogReturnsTheFolderOrNothing)
{
    const QString folder = testsupport::testFolder();
    ASSERT_TRUE(QDir(folder).mkpath("Episodes"));
    QtInteraction interaction;
    {
        WhenShown<QFileDialog> choose([&](QFileDialog* dialog) {
            // chooseFolder shows a directories-only QFileDialog; accepting returns the chosen path
            // and rejecting gives nullopt.
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
            dialog->selectFile(QDir(folder).filePath("Episodes"));
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_EQ(interaction.chooseFolder("Choose a folder", folder), QDir(folder).filePath("Episodes"));
    }
    {
        WhenShown<QFileDialog> cancel([](QFileDialog* dialog) { dialog->reject(); });
        EXPECT_EQ(interaction.chooseFolder("Choose a folder", folder), std::nullopt);
    }
}

// The rule of the start folder, each step as a row: the folder asked for, else the one last used
// for the kind, else Music, else home; a folder that does not exist is passed over.
TEST(DialogFolders, StartInTheFirstFolderThatExists)
{
    const QString folder = testsupport::testFolder();
    const QString asked = folder + "/asked";
    const QString last = folder + "/last";
    const QString music = folder + "/Music";
    const QString home = folder + "/home";
    const QString gone = folder + "/gone";
    // gone is never created, so every row that names it must pass over it.
    for (const QString& made : {asked, last, music, home})
        ASSERT_TRUE(QDir().mkpath(made));
    struct Case {
        const char* name;
        QString requested, lastUsed, music, home, expected;
    };
    // In the last row lastUsed and music both name the missing folder, so only home remains.
    const Case cases[] = {
        {"the folder asked for", asked, last, music, home, asked},
        {"the last used when none is asked for", {}, last, music, home, last},
        {"the last used when the one asked for is gone", gone, last, music, home, last},
        {"Music when nothing was used", {}, {}, music, home, music},
        {"home without a Music folder", {}, gone, gone, home, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseStartFolder(c.requested, c.lastUsed, c.music, c.home), c.expected);
    }
}

// Dialogs start in Music, never in the working folder; an accepted one's folder is where its kind
// starts next, whatever filter it shows, while another kind starts in Music still. A Music folder
// that is the home folder itself is no Music folder.
TEST(QtInteractionShown, FileDialogsStartWhereTheirKindWasLastUsed)
{
    const QString folder = testsupport::testFolder();
    const QString music = folder + "/Music";
    const QString episodes = folder + "/episodes";
    ASSERT_TRUE(QDir().mkpath(music));
    ASSERT_TRUE(QDir().mkpath(episodes));
    // The working folder is set to the test folder, so a dialog that fell back to it would show up
    // as neither Music nor episodes.
    ASSERT_TRUE(QDir::setCurrent(folder)) << "the working folder, which no dialog is to start in";
    // The Music and home folders are given explicitly; home here is never created.
    QtInteraction interaction(nullptr, DialogFolders(music, folder + "/home"));
    // Shows one dialog and records the folder it opened in, then accepts the given file, or
    // rejects when choose is empty; only an accepted dialog moves its kind's last folder.
    const auto shownIn = [&](const FileDialogRequest& request, const QString& choose, bool save) {
        QString shown;
        WhenShown<QFileDialog> dialog([&](QFileDialog* d) {
            shown = QDir(d->directory()).absolutePath();
            if (choose.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(choose);
            static_cast<QDialog*>(d)->accept(); // QFileDialog::accept checks the choice
        });
        if (save)
            interaction.saveFile(request);
        else
            interaction.openFile(request);
        return shown;
    };
    FileDialogRequest open;
    open.title = "Open";
    open.filter = "Wave Files (*.wav)|*.wav";
    open.kind = kAudioFileKind;
    FileDialogRequest save = open;
    save.title = "Save As";
    save.filter = "MP3 Files (*.mp3)|*.mp3";
    FileDialogRequest project;
    project.title = "Open Project";
    project.filter = "PDI Files (*.pdi)|*.pdi";

    // The audio open starts in Music. The accepted save, which shares the audio kind but has an
    // MP3 filter, moves that kind to episodes, so the next open starts there. The project request
    // leaves kind at its default, a different kind, and gets Music. A save asking for a gone
    // folder starts in the kind's last folder.
    EXPECT_EQ(shownIn(open, {}, false), music);
    // shown is read before the choice, so this call still reports Music; its effect appears on the
    // next call.
    EXPECT_EQ(shownIn(save, episodes + "/show.mp3", true), music);
    EXPECT_EQ(shownIn(open, {}, false), episodes) << "the kind's last folder";
    EXPECT_EQ(shownIn(project, {}, false), music) << "another kind";
    save.initialFolder = folder + "/gone";
    EXPECT_EQ(shownIn(save, {}, true), episodes) << "a folder asked for that is gone";

    // Music and home are the same folder here, so Music is passed over and the dialog starts in
    // home.
    QtInteraction plain(nullptr, DialogFolders(folder, folder));
    QString shown;
    {
        WhenShown<QFileDialog> dialog([&](QFileDialog* d) {
            shown = QDir(d->directory()).absolutePath();
            d->reject();
        });
        plain.openFile(project);
    }
    EXPECT_EQ(shown, folder) << "home";
    {
        WhenShown<QFileDialog> dialog([&](QFileDialog* d) {
            shown = QDir(d->directory()).absolutePath();
            d->reject();
        });
        // chooseFolder with no folder asked for starts in Music as well.
        interaction.chooseFolder("Select Folder for Temp Files", {});
    }
    EXPECT_EQ(shown, music);
}

TEST(QtInteractionShown, NothingIsShownFromAnotherThread)
{
    QtInteraction interaction;
    testsupport::LogCapture log;
    int answer = 0;
    // Preset to values no refused call returns, so the assertions prove each call overwrote them.
    FileDialogResult file{true, {"x"}, 3};
    std::optional<QString> folder = QString("x");
    std::thread worker([&] {
        answer = interaction.messageBox("Question", "Caption", MB_YESNO);
        file = interaction.openFile({});
        folder = interaction.chooseFolder("Folder", QString());
    });
    worker.join();
    // Refused calls give the dismiss answer, IDNO for MB_YESNO, a result that is not accepted and
    // has no files, and nullopt for the folder.
    EXPECT_EQ(answer, IDNO);
    EXPECT_FALSE(file.accepted);
    EXPECT_TRUE(file.files.isEmpty());
    EXPECT_EQ(folder, std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral("refused outside the GUI thread"), QStringLiteral("va.platform")));
}
