/*
 * Builds an HTML page that lists a feed's episodes from two templates: a page template with
 * markers for the feed's title, its link and the place of the episodes, and an episode template
 * filled once for each item. readEpisodeSources loads the episode template and then reads the
 * feed. Each item fills a copy of that template, and pageLines puts these blocks into the page
 * template. pageBytes turns the lines into UTF-8 with CR LF, and the result is written atomically.
 * Every text is escaped for HTML, and a link with a scheme other than http, https or ftp gets no
 * href.
 */
#include "podcast/feed/HtmlPage.h"

#include "platform/base/ProgramFolder.h"
#include "platform/files/AtomicFile.h"
#include "platform/settings/TextDecoding.h"
#include "podcast/feed/FeedReader.h"
#include "podcast/Log.h"
#include "podcast/project/RegularFile.h"

#include <QFileInfo>

#include <optional>

namespace podcast {

namespace {

const QString pageTitleMarker = QStringLiteral("<YQM.FeedTitle>");
const QString pageLinkMarker = QStringLiteral("<YQM.FeedLink>");
const QString pageLinkEndMarker = QStringLiteral("</YQM.FeedLink>");
const QString episodesMarker = QStringLiteral("<YQM.PodcastInfo>");
const QString titleMarker = QStringLiteral("<YQM.Title>");
const QString titleEndMarker = QStringLiteral("</YQM.Title>");
const QString descriptionMarker = QStringLiteral("<YQM.Description>");
const QString descriptionEndMarker = QStringLiteral("</YQM.Description>");
const QString linkMarker = QStringLiteral("<YQM.Link>");
const QString linkEndMarker = QStringLiteral("</YQM.Link>");

// Templates are small pages; anything far larger is not one.
constexpr qint64 maxTemplateSize = 4 * 1024 * 1024;

// Tab and line ends pass. Other C0 controls, DEL and the C1 range are dropped, as are U+FDD0 to
// U+FDEF. The mask drops the last two code points of every plane, e.g. 0x1FFFF & 0xFFFE == 0xFFFE.
bool allowedInHtml(char32_t c)
{
    if (c == U'\t' || c == U'\n' || c == U'\r')
        return true;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    return (c & 0xFFFE) != 0xFFFE;
}

HtmlPageResult missingTemplate(const QString& path)
{
    return {HtmlPageResult::MissingTemplate, {path}};
}

// The template's lines; nullopt (with the reason logged) when it cannot be read.
std::optional<QStringList> loadTemplate(const QString& path)
{
    QByteArray bytes;
    QString why;
    // A file over maxTemplateSize fails here like an unreadable one, so a huge file is never
    // decoded.
    if (readRegularFile(path, maxTemplateSize, bytes, &why) != RegularFileRead::Ok) {
        qCWarning(lcPodcast) << "page template" << path << "cannot be read:" << why;
        return std::nullopt;
    }
    return templateLines(bytes);
}

// The episode template and the feed; the template is checked first.
HtmlPageResult readEpisodeSources(const QString& feedPath, const QString& templatePath, QStringList& episodeTemplate,
                                  Feed& feed)
{
    // A missing file is reported without a log line. A file that exists but fails to load is
    // logged by loadTemplate, and both give MissingTemplate.
    if (!QFileInfo(templatePath).isFile())
        return missingTemplate(templatePath);
    std::optional<QStringList> lines = loadTemplate(templatePath);
    if (!lines)
        return missingTemplate(templatePath);
    if (const FeedReadResult read = readFeedFile(feedPath, feed); read != FeedReadResult::Ok) {
        qCWarning(lcPodcast) << "page: the feed" << feedPath
                             << (read == FeedReadResult::NotAFeed ? "is no RSS feed" : "cannot be read");
        return {HtmlPageResult::CannotReadFeed, {}};
    }
    // Assigned only after both reads succeed, so on failure the caller's list is left as it was.
    episodeTemplate = std::move(*lines);
    return {};
}

void appendEpisodeBlocks(const QStringList& episodeTemplate, const Feed& feed, QStringList& lines)
{
    // Blocks follow the order of feed.items, and they are appended to lines, never replacing it.
    for (const FeedItem& item : feed.items)
        lines << episodeBlockLines(episodeTemplate, item);
}

} // namespace

QStringList templateLines(QByteArrayView bytes)
{
    QString text = platform::decodeUtf8OrWindows1252(bytes);
    // CR LF must be folded before lone CRs, or each CR LF would become two line breaks. E.g.
    // "a\r\nb\rc\r\n" gives "a\nb\nc\n", then ["a","b","c"].
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Returned before split, which would give one empty line. CreateHTMLFile refuses a page
    // template that comes back empty.
    if (text.isEmpty())
        return {};
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void replaceMarker(QString& line, const QString& marker, const QString& replacement)
{
    // Only a line holding the marker exactly is touched. Then every case variant of the marker on
    // that line is replaced too.
    if (line.contains(marker, Qt::CaseSensitive))
        line.replace(marker, replacement, Qt::CaseInsensitive);
}

QString htmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // A valid pair is judged as one code point and kept or dropped whole. A surrogate without
        // its partner falls through to the next test and is dropped.
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            if (allowedInHtml(code))
                out.append(c).append(text[i + 1]);
            ++i;
            continue;
        }
        if (c.isSurrogate() || !allowedInHtml(c.unicode()))
            continue;
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        case '\r':
            // The page's lines end in CR LF; a line break inside a value does as well.
            out += QLatin1String("\r\n");
            if (i + 1 < size && text[i + 1] == QLatin1Char('\n'))
                ++i;
            break;
        // A lone LF also becomes CR LF, so "a\nb", "a\rb" and "a\r\nb" all give "a\r\nb".
        case '\n': out += QLatin1String("\r\n"); break;
        default: out += c;
        }
    }
    return out;
}

bool isSafeLink(const QString& link)
{
    // Read the scheme as a browser does: surrounding blanks and controls dropped, tabs and line
    // breaks removed wherever they are.
    QString url;
    for (const QChar c : link)
        if (c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            url += c;
    qsizetype begin = 0;
    qsizetype end = url.size();
    while (begin < end && url[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && url[end - 1].unicode() <= 0x20)
        --end;
    url = url.mid(begin, end - begin);
    if (url.isEmpty())
        return false;
    // Only the text before the first colon is scanned. A '/', '?' or '#' there means the colon
    // belongs to a path or query, e.g. "a/b:c" is relative.
    for (const QChar c : url) {
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return true; // no scheme: a link relative to the page
        if (c == QLatin1Char(':'))
            break;
    }
    if (!url.contains(QLatin1Char(':')))
        return true;
    // Lowercased, so "JavaScript:x" yields "javascript" and is refused, as is " java\tscript:x"
    // after the blanks and tab go.
    const QString scheme = url.left(url.indexOf(QLatin1Char(':'))).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

QString htmlLinkOpening(const QString& link)
{
    // The check runs on the raw link, and the escaped text serves as both href and visible text.
    // The closing </A> comes from the end marker.
    const QString text = htmlText(link);
    if (!isSafeLink(link))
        return QStringLiteral("<A>") + text;
    return QStringLiteral("<A href=\"") + text + QStringLiteral("\">") + text;
}

QStringList episodeBlockLines(const QStringList& episodeTemplate, const FeedItem& item)
{
    // Each value is built once per item, and its closing </P> comes from the end marker in the
    // template.
    const QString title = QStringLiteral("<P>") + htmlText(item.title);
    const QString description = QStringLiteral("<P>") + htmlText(item.description);
    const QString link = htmlLinkOpening(item.link);
    QStringList lines;
    lines.reserve(episodeTemplate.size());
    // Each line is a copy, so the template is reused unchanged for the next item.
    for (QString line : episodeTemplate) {
        replaceMarker(line, titleMarker, title);
        replaceMarker(line, titleEndMarker, QStringLiteral("</P>"));
        replaceMarker(line, descriptionMarker, description);
        replaceMarker(line, descriptionEndMarker, QStringLiteral("</P>"));
        replaceMarker(line, linkMarker, link);
        replaceMarker(line, linkEndMarker, QStringLiteral("</A>"));
        lines << line;
    }
    return lines;
}

QStringList pageLines(const QStringList& pageTemplate, const FeedChannel& channel, const QStringList& blocks)
{
    const QString title = htmlText(channel.title);
    const QString link = htmlLinkOpening(channel.link);
    QStringList lines;
    lines.reserve(pageTemplate.size() + blocks.size());
    for (QString line : pageTemplate) {
        replaceMarker(line, pageTitleMarker, title);
        replaceMarker(line, pageLinkMarker, link);
        replaceMarker(line, pageLinkEndMarker, QStringLiteral("</A>"));
        // The blocks go before each line holding the episodes marker. That line is then kept as it
        // stands, so a template with two such lines gets the blocks twice.
        if (line.contains(episodesMarker))
            lines << blocks;
        lines << line;
    }
    return lines;
}

QByteArray pageBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

HtmlPageResult GenerateAudioHTMLList(const QString& feedPath, const QString& templatePath, QStringList& lines)
{
    QStringList episodeTemplate;
    Feed feed;
    // On failure lines is left untouched; on success the item blocks are appended to what it
    // already holds.
    if (const HtmlPageResult result = readEpisodeSources(feedPath, templatePath, episodeTemplate, feed); !result.ok())
        return result;
    appendEpisodeBlocks(episodeTemplate, feed, lines);
    return {};
}

HtmlPageResult CreateHTMLFile(const QString& feedPath, const QString& pagePath)
{
    if (pagePath.isEmpty())
        return {HtmlPageResult::NoPagePath, {}};
    const QString pageTemplatePath = platform::programFile(QString::fromLatin1(pageTemplateName));
    const QString fileTemplatePath = platform::programFile(QString::fromLatin1(fileTemplateName));
    // The page template's existence is checked before any feed is read. It is loaded only after
    // the blocks are built, so a later read failure still gives MissingTemplate.
    if (!QFileInfo(pageTemplatePath).isFile())
        return missingTemplate(pageTemplatePath);

    QStringList episodeTemplate;
    Feed feed;
    if (const HtmlPageResult result = readEpisodeSources(feedPath, fileTemplatePath, episodeTemplate, feed); !result.ok())
        return result;
    QStringList blocks;
    appendEpisodeBlocks(episodeTemplate, feed, blocks);
    const std::optional<QStringList> pageTemplate = loadTemplate(pageTemplatePath);
    if (!pageTemplate)
        return missingTemplate(pageTemplatePath);
    if (pageTemplate->isEmpty()) {
        qCWarning(lcPodcast) << "page" << pagePath << "not written: the page template" << pageTemplatePath << "is empty";
        return {HtmlPageResult::CannotWritePage, {}};
    }
    // The feed's channel carries the project's feed title and feed address: the feed is written
    // from the project.
    QString error;
    // The file at pagePath is replaced only after the whole page has been built.
    if (!platform::writeFileAtomically(pagePath, pageBytes(pageLines(*pageTemplate, feed.channel, blocks)), &error)) {
        qCWarning(lcPodcast) << "page" << pagePath << "cannot be written:" << error;
        return {HtmlPageResult::CannotWritePage, {}};
    }
    return {};
}

} // namespace podcast
