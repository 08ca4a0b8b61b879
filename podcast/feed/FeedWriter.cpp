#include "podcast/feed/FeedWriter.h"

#include "common/FeedText.h"
#include "platform/files/AtomicFile.h"

#include <algorithm>
#include <string_view>

namespace podcast {

namespace {

bool allowedInXml(char16_t c)
{
    return c >= 0x20 ? c < 0xFFFE : c == u'\t' || c == u'\n' || c == u'\r';
}

// Whether the character at i is kept: not one of what XML cannot hold at all (controls other than
// tab and line ends, unpaired surrogates, U+FFFE and U+FFFF). One of them, pasted into a title,
// would make every reader refuse the whole feed.
bool keptInXml(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text[i - 1].isHighSurrogate();
    return allowedInXml(c.unicode());
}

// The entity a character is written as, or nothing: & < > ' " and the copyright sign always (as
// common::XmlEscape writes them); tab and line ends in an attribute's value, since a reader turns
// them into blanks otherwise.
std::string_view entityOf(char16_t c, bool attribute)
{
    switch (c) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'\'':
        return "&apos;";
    case u'"':
        return "&quot;";
    case 0x00A9:
        return "&#xA9;";
    case u'\t':
        return attribute ? "&#x9;" : std::string_view();
    case u'\n':
        return attribute ? "&#xA;" : std::string_view();
    case u'\r':
        return attribute ? "&#xD;" : std::string_view();
    default:
        return {};
    }
}

// Appends the text escaped and in UTF-8, without the characters XML cannot hold. The feed is
// written as bytes directly: a feed of thousands of episodes would otherwise be built twice, once
// as UTF-16 text and once converted.
void appendEscaped(QByteArray& out, QStringView text, bool attribute)
{
    // Room for the longest form of every character, an entity of six bytes; cut back at the end.
    constexpr qsizetype kLongest = 6;
    const qsizetype start = out.size();
    out.resize(start + kLongest * text.size());
    char* const begin = out.data() + start;
    char* p = begin;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'\'' && c != u'"') {
            *p++ = char(c);
            continue;
        }
        if (const std::string_view entity = entityOf(c, attribute); !entity.empty()) {
            p = std::copy(entity.begin(), entity.end(), p);
        } else if (!keptInXml(text, i)) {
            continue;
        } else if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // Kept, so a low surrogate follows: the pair is one character of four bytes.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(start + (p - begin));
}

// Whether anything of the text is written: one of nothing but such characters counts as empty.
bool isSet(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (keptInXml(text, i))
            return true;
    }
    return false;
}

void append(QByteArray& out, QLatin1String text)
{
    out.append(text.data(), text.size());
}

// The feed's text as it is written, in UTF-8: into a list of lines, or into one text with CR LF
// after each.
class FeedLines {
public:
    explicit FeedLines(QStringList& lines)
        : m_lines(&lines)
    {
    }
    explicit FeedLines(QByteArray& text)
        : m_text(&text)
    {
    }

    // The line being written.
    QByteArray& line() { return m_lines ? m_line : *m_text; }
    void endLine()
    {
        if (m_lines) {
            *m_lines << QString::fromUtf8(m_line);
            m_line.clear();
        } else {
            m_text->append("\r\n", 2);
        }
    }
    void add(QLatin1String whole)
    {
        append(line(), whole);
        endLine();
    }
    void element(QLatin1String tag, QStringView text)
    {
        QByteArray& out = line();
        out.append('<');
        append(out, tag);
        out.append('>');
        appendEscaped(out, text, false);
        out.append("</", 2);
        append(out, tag);
        out.append('>');
        endLine();
    }
    void elementIfSet(QLatin1String tag, QStringView text)
    {
        if (isSet(text))
            element(tag, text);
    }
    void attributeElement(QLatin1String head, QStringView value, QLatin1String tail)
    {
        QByteArray& out = line();
        append(out, head);
        appendEscaped(out, value, true);
        append(out, tail);
        endLine();
    }

private:
    QStringList* m_lines = nullptr;
    QByteArray* m_text = nullptr;
    QByteArray m_line;
};

} // namespace

QStringList WriteFeedChannel(const FeedChannel& c)
{
    QStringList lines{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                      QStringLiteral("<rss version=\"2.0\" xmlns:itunes=\"%1\">").arg(QLatin1String(itunesNamespace)),
                      QStringLiteral("<channel>")};
    FeedLines out(lines);
    if (c.ttl != 0)
        out.element(QLatin1String("ttl"), QString::number(c.ttl));
    out.element(QLatin1String("title"), c.title);
    out.element(QLatin1String("description"), c.description);
    out.element(QLatin1String("link"), c.link);
    if (c.podcastType != 0) {
        out.elementIfSet(QLatin1String("webMaster"), c.webMaster);
        out.elementIfSet(QLatin1String("managingEditor"), c.managingEditor);
        out.elementIfSet(QLatin1String("copyright"), c.copyright);
        out.elementIfSet(QLatin1String("language"), c.language);
    }
    out.add(QLatin1String("<generator>Dvq RSS Feed Generation Engine</generator>"));
    if (c.podcastType == 1) {
        out.elementIfSet(QLatin1String("itunes:subtitle"), c.subtitle);
        out.elementIfSet(QLatin1String("itunes:keywords"), c.keywords);
        if (isSet(c.ownerName) && isSet(c.ownerEmail)) {
            out.element(QLatin1String("itunes:author"), c.ownerName);
            out.add(QLatin1String("<itunes:owner>"));
            out.element(QLatin1String("itunes:name"), c.ownerName);
            out.element(QLatin1String("itunes:email"), c.ownerEmail);
            out.add(QLatin1String("</itunes:owner>"));
        }
        out.elementIfSet(QLatin1String("itunes:summary"), c.summary);
        out.elementIfSet(QLatin1String("itunes:explicit"), c.explicitText);
        // A sub-category goes inside its category. Without one it is not written: alone it would read
        // back as a category of its own.
        for (const FeedCategory& category : c.categories) {
            if (!isSet(category.category))
                continue;
            out.attributeElement(QLatin1String("<itunes:category text=\""), category.category, QLatin1String("\">"));
            if (isSet(category.subCategory))
                out.attributeElement(QLatin1String("<itunes:category text=\""), category.subCategory,
                                     QLatin1String("\"/>"));
            out.add(QLatin1String("</itunes:category>"));
        }
        out.elementIfSet(QLatin1String("itunes:block"), c.block);
        if (isSet(c.imageLink))
            out.attributeElement(QLatin1String("<itunes:image  href=\""), c.imageLink, QLatin1String("\" />"));
    }
    out.add(QLatin1String("</channel>"));
    out.add(QLatin1String("</rss>"));
    return lines;
}

namespace {

void writeItem(FeedLines& out, int podcastType, const FeedItem& item)
{
    out.add(QLatin1String("<item>"));
    out.element(QLatin1String("title"), item.title);
    out.element(QLatin1String("description"), item.description);
    out.element(QLatin1String("pubDate"), common::GetRfc822DateTime(item.pubDate));
    out.element(QLatin1String("link"), item.link);
    // An episode keeps the name podcast clients know it by; ours is its address.
    if (item.guid.isEmpty() || item.guid == item.link)
        out.element(QLatin1String("guid"), item.link);
    else
        out.attributeElement(QLatin1String("<guid isPermaLink=\"false\">"), item.guid, QLatin1String("</guid>"));
    QByteArray& enclosure = out.line();
    append(enclosure, QLatin1String("<enclosure length=\""));
    enclosure += QByteArray::number(item.enclosureLength);
    append(enclosure, QLatin1String("\" url=\""));
    appendEscaped(enclosure, item.link, true);
    append(enclosure, QLatin1String("\" type=\""));
    appendEscaped(enclosure, item.enclosureType, true);
    append(enclosure, QLatin1String("\" />"));
    out.endLine();
    if (podcastType == 1) {
        out.elementIfSet(QLatin1String("itunes:author"), item.author);
        out.elementIfSet(QLatin1String("itunes:subtitle"), item.subtitle);
        out.elementIfSet(QLatin1String("itunes:keywords"), item.keywords);
        out.elementIfSet(QLatin1String("itunes:duration"), item.duration);
        out.elementIfSet(QLatin1String("itunes:summary"), item.summary);
        out.elementIfSet(QLatin1String("itunes:explicit"), item.explicitText);
        out.elementIfSet(QLatin1String("itunes:block"), item.block);
    }
    out.add(QLatin1String("</item>"));
}

// Where a new item goes: the first item's line, or the channel's end when there is none.
qsizetype newItemLine(const QStringList& feedLines)
{
    for (qsizetype i = 0; i < feedLines.size(); ++i) {
        if (feedLines[i].contains(QLatin1String("</channel>")) || feedLines[i].contains(QLatin1String("<item>")))
            return i;
    }
    return feedLines.size();
}

} // namespace

void InsertFeedItem(QStringList& feedLines, int podcastType, const FeedItem& item)
{
    QStringList itemLines;
    FeedLines out(itemLines);
    writeItem(out, podcastType, item);
    qsizetype at = newItemLine(feedLines);
    for (const QString& line : itemLines)
        feedLines.insert(at++, line);
}

QByteArray feedBytes(const FeedChannel& channel, const QList<FeedItem>& oldestFirst)
{
    // The same text as inserting the items one by one above each other, written in one pass:
    // each would go where the one before it went, so the newest ends up first.
    const QStringList channelLines = WriteFeedChannel(channel);
    const qsizetype at = newItemLine(channelLines);
    QByteArray text;
    // About what an item of a real show takes, so the text is seldom moved while it grows.
    constexpr qsizetype kItemBytes = 1024;
    text.reserve(kItemBytes * (oldestFirst.size() + 1));
    const auto addLine = [&text](const QString& line) {
        text += line.toUtf8();
        text.append("\r\n", 2);
    };
    for (qsizetype i = 0; i < at; ++i)
        addLine(channelLines[i]);
    FeedLines out(text);
    for (qsizetype i = oldestFirst.size() - 1; i >= 0; --i)
        writeItem(out, channel.podcastType, oldestFirst[i]);
    for (qsizetype i = at; i < channelLines.size(); ++i)
        addLine(channelLines[i]);
    return text;
}

bool writeFeedFile(const QString& feedPath, const FeedChannel& channel, const QList<FeedItem>& oldestFirst,
                   QString* errorText)
{
    return platform::writeFileAtomically(feedPath, feedBytes(channel, oldestFirst), errorText);
}

} // namespace podcast
