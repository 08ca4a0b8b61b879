/*
 * Holds an INI file as its lines, unchanged, beside an index of sections and entries that reindex
 * builds from them, so writing back keeps comments, order, blanks and line ends as read. Lookups
 * fold names (trimmed and case-folded) and go through hashes from a folded name to the first
 * section or entry that has it; later duplicates stay in the lines but are never found. setValue
 * edits the lines and updates the index in place, while removals edit the lines and rebuild the
 * index. Values are read from their line on each lookup.
 */
#include "platform/settings/IniDocument.h"

#include "platform/settings/TextDecoding.h"

namespace platform {

namespace {

bool isBlank(QChar c)
{
    // Only space and tab count as blanks; other white space stays part of names and values.
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView trimLeadingBlanks(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        ++begin;
    return text.sliced(begin);
}

// The ASCII name case-folded into out (as many characters as it has); false, with out unfinished,
// for a name with other characters. Names are nearly always ASCII, and this takes no Unicode tables.
bool foldAscii(QStringView name, char16_t* out)
{
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return false;
        *out++ = u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
    }
    return true;
}

// The name without its blanks, case-folded: what the index is keyed by.
QString fold(QStringView name)
{
    const QStringView trimmed = trimBlanks(name);
    // The string is sized for the ASCII path, where each character folds to exactly one; otherwise
    // full Unicode case folding is used instead. For example, "  Main " gives "main".
    QString folded(trimmed.size(), Qt::Uninitialized);
    if (foldAscii(trimmed, reinterpret_cast<char16_t*>(folded.data())))
        return folded;
    return trimmed.toString().toCaseFolded();
}

// The index's entry of the name: a file of thousands of sections is read by as many lookups, so a
// short ASCII name is folded on the stack rather than into a string of its own.
QHash<QString, qsizetype>::const_iterator findFolded(const QHash<QString, qsizetype>& index, QStringView name)
{
    constexpr qsizetype kShort = 64;
    const QStringView trimmed = trimBlanks(name);
    char16_t folded[kShort];
    // A trimmed ASCII name of up to 64 characters is folded into the array and wrapped by
    // fromRawData without a copy; a longer or non-ASCII name goes through fold.
    if (trimmed.size() <= kShort && foldAscii(trimmed, folded))
        return index.constFind(QString::fromRawData(reinterpret_cast<const QChar*>(folded), trimmed.size()));
    return index.constFind(fold(trimmed));
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The value of an entry line: what follows the first '=', without blanks at either end and
// without one pair of enclosing matching quotes.
QString entryValue(QStringView line)
{
    // The outer blanks are removed before the quotes, so the line `Title = " x "` gives " x " with
    // its inner blanks kept.
    QStringView value = trimBlanks(line.sliced(line.indexOf(u'=') + 1));
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

// How a value is written so that entryValue gives it back unchanged.
QString encodeValue(const QString& value)
{
    // Quotes are added only when reading back would otherwise change the value. For example, " a"
    // is written in double quotes, and 'x' with its own quotes is also wrapped in double quotes,
    // of which entryValue strips just the outer pair.
    const bool protect = !value.isEmpty()
        && (isBlank(value.front()) || isBlank(value.back())
            || (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    return protect ? u'"' + value + u'"' : value;
}

// The name of a header line "[name]" (trimmed inside the brackets), or nothing for other lines.
std::optional<QString> headerName(QStringView line)
{
    const QStringView text = trimLeadingBlanks(line);
    if (!text.startsWith(u'['))
        return std::nullopt;
    // A header without ']' takes the rest of the line as its name, and text after ']' is ignored,
    // so "[ Main ] ; note" names Main.
    const qsizetype close = text.indexOf(u']', 1);
    const QStringView inside = close < 0 ? text.sliced(1) : text.sliced(1, close - 1);
    return trimBlanks(inside).toString();
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

IniDocument::IniDocument() = default;

IniDocument IniDocument::fromText(const QString& text)
{
    IniDocument document;
    bool lineEndKnown = false;
    const QChar* const data = text.constData();
    const qsizetype size = text.size();
    qsizetype start = 0;
    // Each CR, LF or CR LF ends a line. The first break found sets the line end used on writing:
    // LF gives Lf, and CR alone or CR LF gives CrLf.
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c != u'\n' && c != u'\r')
            continue;
        document.m_lines.append(text.mid(start, i - start));
        const bool crLf = c == u'\r' && i + 1 < size && data[i + 1] == u'\n';
        if (!lineEndKnown) {
            document.m_lineEnd = c == u'\n' ? LineEnd::Lf : LineEnd::CrLf;
            lineEndKnown = true;
        }
        if (crLf)
            ++i;
        start = i + 1;
    }
    if (start < size)
        document.m_lines.append(text.mid(start));
    // Records whether the text ended with a break: "a\nb" gives false and "a\nb\n" gives true.
    // Empty text gives true, but toText adds nothing to zero lines.
    document.m_finalLineEnd = size == 0 || start >= size;
    document.reindex();
    return document;
}

IniDocument IniDocument::fromBytes(QByteArrayView bytes)
{
    bool byteOrderMark = false;
    IniDocument document = fromText(decodeUtf8OrWindows1252(bytes, &byteOrderMark));
    document.m_byteOrderMark = byteOrderMark;
    return document;
}

QString IniDocument::toText() const
{
    const QString lineEnd = m_lineEnd == LineEnd::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text = m_lines.join(lineEnd);
    if (m_finalLineEnd && !m_lines.isEmpty())
        text += lineEnd;
    return text;
}

QByteArray IniDocument::toBytes() const
{
    // A byte order mark is written only if one was read, and the text is always encoded as UTF-8,
    // whatever the decoder read it as.
    QByteArray bytes = m_byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    return bytes + toText().toUtf8();
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const Section* found = findSection(section);
    const Entry* entry = found ? findEntry(*found, key) : nullptr;
    if (!entry)
        return std::nullopt;
    return entryValue(m_lines[entry->line]);
}

bool IniDocument::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniDocument::valueExists(const QString& section, const QString& key) const
{
    const Section* found = findSection(section);
    return found && findEntry(*found, key);
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_sections.size()));
    for (const Section& section : m_sections)
        names.append(section.name);
    return names;
}

QStringList IniDocument::keyNames(const QString& section) const
{
    QStringList names;
    if (const Section* found = findSection(section)) {
        for (const Entry& entry : found->entries)
            names.append(entry.name);
    }
    return names;
}

IniDocument::Edit IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    // A refused edit changes nothing; entryProblem says why.
    if (!entryProblem(section, key, value).isEmpty())
        return Edit::Invalid;
    const QString keyName = trimBlanks(key).toString();
    const QString text = encodeValue(value);
    // The index is kept up to date here rather than built again, so that writing a file of many
    // sections key by key takes time in proportion to its size.
    if (const Section* found = findSection(section)) {
        if (const Entry* entry = findEntry(*found, key)) {
            // The comparison is made after decoding, so a line that already reads as the value is
            // left as written, quotes included.
            if (entryValue(m_lines[entry->line]) == value)
                return Edit::Unchanged;
            // The line is rewritten with the key as indexed (trimmed, original case) and no blanks
            // around '='. The index needs no change, since the line keeps its place.
            m_lines[entry->line] = entry->name + u'=' + text;
        } else {
            // A new key goes after the section's last entry, or right after its header when it has
            // none, so comments and blank lines that close the section stay below it.
            const qsizetype at = found->entries.empty() ? found->header + 1 : found->entries.back().line + 1;
            m_lines.insert(at, keyName + u'=' + text);
            insertedLine(std::size_t(found - m_sections.data()), at, keyName);
        }
    } else {
        Section added;
        added.name = trimBlanks(section).toString();
        // A new section goes at the end of the file: its header, then its one entry.
        added.header = m_lines.size();
        m_lines.append(u'[' + added.name + u']');
        m_firstSection.insert(fold(added.name), qsizetype(m_sections.size()));
        m_sections.push_back(std::move(added));
        m_lines.append(keyName + u'=' + text);
        insertedLine(m_sections.size() - 1, m_lines.size() - 1, keyName);
    }
    return Edit::Changed;
}

void IniDocument::insertedLine(std::size_t sectionIndex, qsizetype at, const QString& key)
{
    Section& section = m_sections[sectionIndex];
    section.firstEntry.insert(fold(key), qsizetype(section.entries.size()));
    section.entries.push_back({key, at});
    // The section grows by one line, and the last section always ends at the end of the lines.
    // Every later section moves down one line: header, end and entries alike.
    section.end = sectionIndex + 1 < m_sections.size() ? section.end + 1 : m_lines.size();
    for (std::size_t i = sectionIndex + 1; i < m_sections.size(); ++i) {
        Section& later = m_sections[i];
        ++later.header;
        ++later.end;
        for (Entry& entry : later.entries)
            ++entry.line;
    }
}

IniDocument::Edit IniDocument::removeSection(const QString& section)
{
    const Section* found = findSection(section);
    if (!found)
        return Edit::Unchanged;
    // Removes everything from the header up to the next header, comments and blanks included. A
    // later section of the same name becomes the one found after reindex.
    m_lines.remove(found->header, found->end - found->header);
    reindex();
    return Edit::Changed;
}

IniDocument::Edit IniDocument::removeKey(const QString& section, const QString& key)
{
    const Section* found = findSection(section);
    const Entry* entry = found ? findEntry(*found, key) : nullptr;
    if (!entry)
        return Edit::Unchanged;
    // Only the first entry of the key is removed; a duplicate below it becomes the one that is
    // read.
    m_lines.removeAt(entry->line);
    reindex();
    return Edit::Changed;
}

QString IniDocument::entryProblem(const QString& section, const QString& key, const QString& value)
{
    // Each rule keeps the edit readable by reindex as written: a line break would split the line,
    // ']' would end the header early, '=' would end the key early, and a leading ';' or '[' would
    // make a comment or a header.
    for (const QString* part : {&section, &key, &value}) {
        if (part->contains(u'\r') || part->contains(u'\n'))
            return QStringLiteral("a line break cannot be stored in one line");
    }
    const QStringView sectionName = trimBlanks(section);
    if (sectionName.isEmpty())
        return QStringLiteral("the section name is empty");
    if (sectionName.contains(u']'))
        return QStringLiteral("a section name cannot hold ']'");
    const QStringView keyName = trimBlanks(key);
    if (keyName.isEmpty())
        return QStringLiteral("the key is empty");
    if (keyName.contains(u'='))
        return QStringLiteral("a key cannot hold '='");
    if (keyName.startsWith(u';') || keyName.startsWith(u'['))
        return QStringLiteral("a key cannot start with ';' or '['");
    return {};
}

std::optional<qint32> IniDocument::parseInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    // A '$' or "0x" after the sign marks hexadecimal, so "-$10" gives -16.
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.sliced(1);
    } else if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Decimal allows -2147483648 to 2147483647. Hexadecimal allows any 32-bit pattern, so
    // "0xFFFFFFFF" reads back as -1. The check runs after each digit, so the 64-bit magnitude
    // cannot overflow.
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const auto bits = quint32(magnitude);
    // Negation is done on the unsigned bits, so a magnitude of 2147483648 becomes -2147483648
    // without signed overflow.
    return qint32(negative ? 0u - bits : bits);
}

void IniDocument::reindex()
{
    m_sections.clear();
    m_firstSection.clear();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        // Headers are tested first, so any line starting with '[' after blanks is a header, never
        // an entry.
        if (std::optional<QString> name = headerName(line)) {
            // Each section ends where the next header begins; the last one ends at the end of the
            // lines.
            if (!m_sections.empty())
                m_sections.back().end = i;
            const QString folded = fold(*name);
            // Only the first section of a folded name goes into the index, though sectionNames
            // still lists its duplicates.
            if (!m_firstSection.contains(folded))
                m_firstSection.insert(folded, qsizetype(m_sections.size()));
            Section section;
            section.name = std::move(*name);
            section.header = i;
            m_sections.push_back(std::move(section));
            continue;
        }
        // Lines above the first header belong to no section and are skipped, as are comments,
        // lines without '=' and lines with nothing before the '='.
        if (m_sections.empty() || trimLeadingBlanks(line).startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = trimBlanks(QStringView(line).first(equals)).toString();
        if (key.isEmpty())
            continue;
        Section& section = m_sections.back();
        const QString folded = fold(key);
        if (!section.firstEntry.contains(folded))
            section.firstEntry.insert(folded, qsizetype(section.entries.size()));
        section.entries.push_back({key, i});
    }
    if (!m_sections.empty())
        m_sections.back().end = m_lines.size();
}

const IniDocument::Section* IniDocument::findSection(const QString& name) const
{
    const auto found = findFolded(m_firstSection, name);
    // The hash holds positions in m_sections rather than pointers, so its entries stay valid when
    // the vector grows.
    return found == m_firstSection.cend() ? nullptr : &m_sections[std::size_t(*found)];
}

const IniDocument::Entry* IniDocument::findEntry(const Section& section, const QString& key) const
{
    const auto found = findFolded(section.firstEntry, key);
    return found == section.firstEntry.cend() ? nullptr : &section.entries[std::size_t(*found)];
}

} // namespace platform
