// The builder's help questions: read from their file as far as it is sound, the file and help
// pages that ship with the program, the window's side column answering clicks, and the policy link.
#include "tests/podcast/XvqFormSupport.h"

#include "common/WebLink.h"
#include "platform/base/ProgramFolder.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/HelpOpener.h"
#include "podcast/builder/XvqHelpColumn.h"
#include "podcast/builder/XvqHelpQuestions.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>

using namespace podcast;
using namespace xvqtest;

namespace {

// Records each address instead of opening it and always reports success, so tests can check what
// would have been opened.
class RecordedUrls : public platform::UrlOpener {
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

// questionsForPage gives nullopt when the page's questions cannot be read; the helper turns that
// into an empty list and, when asked, reports whether a list was read.
QList<HelpQuestion> readQuestions(const QString& path, XvqPage page, bool* found = nullptr)
{
    const auto questions = questionsForPage(platform::IniFile(path), page);
    if (found)
        *found = questions.has_value();
    return questions.value_or(QList<HelpQuestion>());
}

TEST(HelpQuestions, ReadAsFarAsTheFileIsSound)
{
    const QString path = testsupport::testFolder() + QStringLiteral("/QuestionHelp.ini");
    // A total far beyond what exists, followed by 60 questions numbered with two digits
    // (Question00 to Question59), so that only the page's limit stops the read.
    QByteArray many = "[FTPInfo]\r\nTotalQuestions=100000\r\n";
    for (int n = 0; n < 60; ++n)
        many += QStringLiteral("Question%1=Q%1\r\n").arg(n, 2, 10, QLatin1Char('0')).toUtf8();
    // The file covers an empty question, a question past the total, missing and unknown answer
    // types, a section without a total, a negative total and the oversized section; no
    // [HostSelection] section is written, and the Upload page reads the [UploadInfo] section.
    testsupport::writeFile(path, "[PodcastType]\r\n"
                                 "TotalQuestions=3\r\n"
                                 "Question00=What is a type?\r\nAnswerType00=0\r\nHelpLocation00=48\r\n"
                                 "Question01=\r\nAnswerType01=1\r\nHelpLocation01=http://skipped.example\r\n"
                                 "Question02=Where to read more?\r\nAnswerType02=1\r\nHelpLocation02=https://example.org/a?b=c\r\n"
                                 "Question03=Beyond the total\r\n"
                                 "[AudioFile]\r\n"
                                 "TotalQuestions=2\r\n"
                                 "Question00=No answer type\r\n"
                                 "Question01=An answer type no one knows\r\nAnswerType01=7\r\n"
                                 "[FeedInfo]\r\n"
                                 "Question00=No total\r\n"
                                 "[UploadInfo]\r\n"
                                 "TotalQuestions=-3\r\n"
                                 "Question00=A negative total\r\n"
                                 + many);
    struct Case {
        const char* what;
        XvqPage page;
        bool found;
        QList<HelpQuestion> questions;
    };
    // A question keeps its number from the file: the dropped Question01 leaves the next one
    // numbered 2, and Question03 lies past the total of 3, so it is not read.
    const Case cases[] = {
        {"an empty question is left out, its number kept", XvqPage::PodcastType, true,
         {{0, "What is a type?", HelpAnswer::HelpTopic, "48"},
          {2, "Where to read more?", HelpAnswer::WebAddress, "https://example.org/a?b=c"}}},
        {"missing or unknown answer types do nothing", XvqPage::AudioFile, true,
         {{0, "No answer type", HelpAnswer::None, ""}, {1, "An answer type no one knows", HelpAnswer::None, ""}}},
        {"a section without its total", XvqPage::FeedInfo, false, {}},
        {"a page without a section", XvqPage::HostSelection, false, {}},
        {"a negative total", XvqPage::Upload, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool found = false;
        EXPECT_EQ(readQuestions(path, c.page, &found), c.questions);
        EXPECT_EQ(found, c.found);
    }
    // A huge total asks for no more than the most a page holds.
    EXPECT_EQ(readQuestions(path, XvqPage::FTPInfo).size(), kMaxHelpQuestions);
    // Without the file there are no questions.
    bool found = true;
    // The read reports not found for a file that does not exist.
    EXPECT_TRUE(readQuestions(path + QStringLiteral(".missing"), XvqPage::PodcastType, &found).isEmpty());
    EXPECT_FALSE(found);
}

// What ships beside the program: questions on every page, each leading to a page that exists, and
// the pages of every Help button and of the quick start.
TEST(HelpQuestions, ShippedQuestionsLeadToShippedPages)
{
    // Points the program folder at the build's program folder, so the files that ship with the
    // program are found.
    const platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_FOLDER)};
    const QString file = QString::fromLatin1(kXvqHelpFile);
    const QString ini = platform::programFile(QStringLiteral("QuestionHelp.ini"));
    ASSERT_TRUE(QFileInfo::exists(ini)) << ini.toStdString();
    for (int index = 0; index < kXvqPageCount; ++index) {
        const auto page = XvqPage(index);
        SCOPED_TRACE(xvqPageName(page).toStdString());
        const QList<HelpQuestion> questions = readQuestions(ini, page);
        EXPECT_FALSE(questions.isEmpty());
        for (const HelpQuestion& question : questions) {
            // Stops on the first question that is not a help topic, because only a topic's
            // location is a page number.
            ASSERT_EQ(question.answer, HelpAnswer::HelpTopic) << question.text.toStdString();
            EXPECT_TRUE(QFileInfo::exists(platform::helpPagePath(file, question.location.toInt())))
                << question.location.toStdString();
        }
        // Each page's Help button topic must exist as well.
        EXPECT_TRUE(QFileInfo::exists(platform::helpPagePath(file, helpContextForPage(page))));
    }
    EXPECT_TRUE(QFileInfo::exists(platform::helpPagePath(file, kXvqQuickStartContext)));
    // Topic 0 must also have a page.
    EXPECT_TRUE(QFileInfo::exists(platform::helpPagePath(file, 0)));
}

class XvqHelpTest : public XvqFormTest {
protected:
    // Builds the window with fake pages, the recording URL opener and the given question file, so
    // help clicks can be checked without a browser.
    std::unique_ptr<TXvqForm> makeHelpWindow(const QString& questionFile)
    {
        return std::make_unique<TXvqForm>(XvqServices{
            .messages = messages,
            .settings = settings,
            .tempFolder = [this] { return temps; },
            .pageFactory = [this](XvqPage page, QWidget* parent) -> std::unique_ptr<XvqPageWidget> {
                return std::make_unique<FakePage>(page, parent, script);
            },
            .urls = urls,
            .questionHelpFile = [questionFile] { return questionFile; }});
    }
    // Collects the texts of the side column's question labels in order, and fails for any label
    // that is not visible.
    static QStringList shownQuestions(QWidget& window)
    {
        QStringList texts;
        for (XvqQuestionLabel* label : named<XvqHelpColumn>(window, QStringLiteral("HelpColumn"))->questionLabels()) {
            EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
            texts << label->text();
        }
        return texts;
    }
    // QList::value gives a null pointer for an index out of range instead of failing.
    static XvqQuestionLabel* question(QWidget& window, int index)
    {
        return named<XvqHelpColumn>(window, QStringLiteral("HelpColumn"))->questionLabels().value(index);
    }
    // The local help page last opened, as "<book>/<page>".
    QString lastHelpPage() const
    {
        if (urls->opened.isEmpty())
            return QString();
        const QFileInfo page(urls->opened.last().toLocalFile());
        return page.dir().dirName() + QLatin1Char('/') + page.fileName();
    }

    // Shared with the window through its services, so the fixture can read what the window opened.
    std::shared_ptr<RecordedUrls> urls = std::make_shared<RecordedUrls>();
    platform::ProgramFolderOverride programFolder{QStringLiteral(VA_PROGRAM_FOLDER)};
};

TEST_F(XvqHelpTest, TheSideColumnShowsThePagesQuestionsAndAnswersThem)
{
    const QString file = path(QStringLiteral("QuestionHelp.ini"));
    // The welcome page finds its questions under the section [WelCome]; the podcast-type section
    // has a blank Question01, and the audio-file question has no answer type.
    testsupport::writeFile(file, "[WelCome]\r\nTotalQuestions=1\r\nQuestion00=What is this?\r\nAnswerType00=0\r\n"
                                 "HelpLocation00=45\r\n"
                                 "[PodcastType]\r\nTotalQuestions=3\r\n"
                                 "Question00=Which type?\r\nAnswerType00=0\r\nHelpLocation00=48\r\n"
                                 "Question01=\r\n"
                                 "Question02=Where is the site?\r\nAnswerType02=1\r\nHelpLocation02=https://example.org/site\r\n"
                                 "[AudioFile]\r\nTotalQuestions=1\r\nQuestion00=Nothing happens\r\n");
    auto window = makeHelpWindow(file);
    window->show();
    ASSERT_EQ(shownPage(*window), XvqPage::Welcome);
    EXPECT_EQ(shownQuestions(*window), QStringList{QStringLiteral("What is this?")});

    click(*window, QStringLiteral("WelcomeNextButton"));
    ASSERT_EQ(shownPage(*window), XvqPage::PodcastType);
    // The blank question is not shown, so the web-address question is the second label.
    ASSERT_EQ(shownQuestions(*window), (QStringList{QStringLiteral("Which type?"), QStringLiteral("Where is the site?")}));
    saveScreenshot(*window, QStringLiteral("TXvqForm-help-questions"));

    // The pointer over a question underlines it; leaving takes the underline away.
    XvqQuestionLabel* topic = question(*window, 0);
    // Sends enter and leave events by hand, so no real pointer movement is needed.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(topic, &enter);
    EXPECT_TRUE(topic->underlined());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(topic, &leave);
    EXPECT_FALSE(topic->underlined());

    // A help-topic question opens its page, by click or by Return.
    QTest::mouseClick(topic, Qt::LeftButton);
    // Help topic 48 opens page 48.html of the Xvq help book, and Return on a focused question does
    // the same.
    EXPECT_EQ(lastHelpPage(), QStringLiteral("Xvq/48.html"));
    urls->opened.clear();
    topic->setFocus();
    QTest::keyClick(topic, Qt::Key_Return);
    EXPECT_EQ(lastHelpPage(), QStringLiteral("Xvq/48.html"));

    // A web-address question shows the address and opens nothing.
    urls->opened.clear();
    // The message box should show the address after "URL :" and be answered with OK.
    interaction.expectMessageBox(platform::IDOK, QStringLiteral("URL :https://example.org/site"));
    QEnterEvent enterSite(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(question(*window, 1), &enterSite);
    QTest::mouseClick(question(*window, 1), Qt::LeftButton);
    EXPECT_TRUE(interaction.allConsumed());
    ASSERT_FALSE(interaction.prompts().empty());
    EXPECT_EQ(interaction.prompts().back().caption, QStringLiteral("Wexo Ravadur"));
    // It carries the program's caption and uses OK with an information icon.
    EXPECT_EQ(interaction.prompts().back().flags, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_TRUE(urls->opened.isEmpty());
    // Answering takes every underline away.
    EXPECT_FALSE(question(*window, 1)->underlined());

    // The Help button opens the page's topic, the quick start its own.
    click(*window, QStringLiteral("HelpButton"));
    EXPECT_EQ(lastHelpPage(), QStringLiteral("Xvq/48.html"));
    click(*window, QStringLiteral("QuickStartButton"));
    // The quick start opens topic 60, not the page's own topic.
    EXPECT_EQ(lastHelpPage(), QStringLiteral("Xvq/60.html"));

    // A question without an answer type does nothing; a page without a section shows no questions,
    // not the previous page's.
    click(*window, QStringLiteral("TypeNextButton"));
    ASSERT_EQ(shownPage(*window), XvqPage::AudioFile);
    urls->opened.clear();
    // The audio-file question has no answer type, so clicking it opens nothing.
    QTest::mouseClick(question(*window, 0), Qt::LeftButton);
    EXPECT_TRUE(urls->opened.isEmpty());
    click(*window, xvqPageName(XvqPage::AudioFile) + QStringLiteral("Next"));
    ASSERT_EQ(shownPage(*window), XvqPage::HostSelection);
    // The host page has no section in the file, so the column is empty rather than still showing
    // the previous page's questions.
    EXPECT_TRUE(shownQuestions(*window).isEmpty());
    click(*window, QStringLiteral("HelpButton"));
    // The Help button on the host page opens topic 49.
    EXPECT_EQ(lastHelpPage(), QStringLiteral("Xvq/49.html"));
    EXPECT_TRUE(interaction.allConsumed());
}

TEST_F(XvqHelpTest, PolicyOpensTheMakersPolicyPage)
{
    // An empty question-file path; the policy link works without it.
    std::unique_ptr<TXvqForm> window = makeHelpWindow(QString());
    window->show();
    click(*window, QStringLiteral("PolicyButton"));
    ASSERT_EQ(urls->opened.size(), 1);
    const QUrl page = urls->opened.front();
    // Only the scheme, host and path are compared, so any query on the address is ignored.
    EXPECT_EQ(page.scheme() + "://" + page.host() + page.path(),
              QString::fromLatin1(common::kMakerWebAddress) + QStringLiteral("/policy.html"));
    EXPECT_TRUE(interaction.allConsumed());
}

TEST_F(XvqHelpTest, WithoutTheQuestionFileOrAHelpPageTheUserIsTold)
{
    auto window = makeHelpWindow(QString());
    window->show();
    EXPECT_TRUE(shownQuestions(*window).isEmpty());
    // Help pages that are not installed are said to be missing; nothing is opened.
    const platform::ProgramFolderOverride emptyFolder{folder};
    // The user is told the page could not be found, and no address is passed to the opener.
    interaction.expectMessageBox(platform::IDOK, QStringLiteral("could not be found"));
    click(*window, QStringLiteral("HelpButton"));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_TRUE(urls->opened.isEmpty());
}

} // namespace
