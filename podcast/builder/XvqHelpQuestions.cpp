/*
 * Maps each builder page to its section of the question file and its help context through one
 * table, indexed by the page's number. Reads a page's questions from that section. A page outside
 * the table gets an empty section, no questions and context 0.
 */
#include "podcast/builder/XvqHelpQuestions.h"

#include "platform/settings/IniFile.h"

#include <algorithm>
#include <array>

namespace podcast {

namespace {

struct PageHelp {
    const char* section;
    int context;
};

// One entry per page, in the order of XvqPage's values, since pageHelp indexes this table by
// int(page).
constexpr std::array<PageHelp, kXvqPageCount> kPageHelp{{
    {"WelCome", 45},
    {"PodcastType", 48},
    {"AudioFile", 46},
    {"HostSelection", 49},
    {"FeedInfo", 50},
    {"FeedItunesInfo", 52},
    {"PodcastItem", 53},
    {"ItemItunesInfo", 54},
    {"FTPInfo", 55},
    {"UploadInfo", 56},
}};

std::optional<PageHelp> pageHelp(XvqPage page)
{
    const int index = int(page);
    if (index < 0 || index >= kXvqPageCount)
        return std::nullopt;
    return kPageHelp[size_t(index)];
}

QString numbered(const char* key, int n)
{
    // Zero-padded to two digits, so numbered("Question", 3) is "Question03".
    return QString::fromLatin1(key) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString helpQuestionSection(XvqPage page)
{
    const auto help = pageHelp(page);
    return help ? QString::fromLatin1(help->section) : QString();
}

std::optional<QList<HelpQuestion>> questionsForPage(const platform::IniFile& ini, XvqPage page)
{
    const QString section = helpQuestionSection(page);
    if (section.isEmpty())
        return std::nullopt;
    // A missing TotalQuestions reads as -1. A negative count gives no list at all, while 0 gives
    // an empty list.
    const qint32 total = ini.readInteger(section, QStringLiteral("TotalQuestions"), -1);
    if (total < 0)
        return std::nullopt;
    QList<HelpQuestion> questions;
    // Larger counts are capped: a count of 80 reads Question00 to Question49.
    for (int n = 0; n < std::min(total, kMaxHelpQuestions); ++n) {
        const QString text = ini.readString(section, numbered("Question", n));
        if (text.isEmpty())
            continue;
        HelpQuestion question;
        question.tag = n;
        question.text = text;
        const qint32 answer = ini.readInteger(section, numbered("AnswerType", n), -1);
        // Only 0 and 1 become answers; any other number, or a missing key, leaves
        // HelpAnswer::None.
        if (answer == int(HelpAnswer::HelpTopic) || answer == int(HelpAnswer::WebAddress))
            question.answer = HelpAnswer(answer);
        question.location = ini.readString(section, numbered("HelpLocation", n));
        questions.append(question);
    }
    return questions;
}

int helpContextForPage(XvqPage page)
{
    const auto help = pageHelp(page);
    return help ? help->context : 0;
}

} // namespace podcast
