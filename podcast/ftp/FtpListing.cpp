/*
 * Reads the bytes of an FTP listing line by line into FtpEntry values, with the reader chosen by
 * the form the caller names. MLSD lines are read by their facts, LIST lines are tried as the Unix
 * form and then as the DOS form, and NLST lines are bare names. Each reader hands its entry to
 * add(), which drops names that are not plain and gives folders size -1; lines that cannot be read
 * are counted in unreadLines. The checks on sizes, names and 257 replies that the engines apply to
 * server text sit here as well.
 */
#include "podcast/ftp/FtpListing.h"

#include <QRegularExpression>

#include <array>
#include <optional>

namespace podcast {

namespace {

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        // Covers C0 controls, DEL, and any character Unicode classes as a control, which takes in
        // the C1 range too.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

void add(FtpListing& listing, FtpEntry entry)
{
    // Every form goes through this one point, so the name filter and the folder size of -1 hold
    // for all entries.
    if (!isPlainRemoteName(entry.name))
        return;
    if (entry.type == FtpEntryType::Folder)
        entry.size = -1;
    listing.entries.append(entry);
}

// "type=file;size=1234;modify=20240101000000; name": the facts, one blank, the name.
void readMlsdLine(const QByteArray& line, FtpListing& listing)
{
    // The first blank ends the facts, so the name may hold blanks; a line that starts with a blank
    // or has none is not MLSD.
    const qsizetype blank = line.indexOf(' ');
    if (blank <= 0) {
        ++listing.unreadLines;
        return;
    }
    FtpEntry entry;
    entry.name = QString::fromUtf8(line.mid(blank + 1));
    QByteArray type;
    bool anyFact = false;
    // Facts without "=" or with an empty key are skipped. Keys and the type value are compared
    // lowercased, and a fact given twice keeps its last value.
    for (const QByteArray& fact : line.left(blank).split(';')) {
        const qsizetype equals = fact.indexOf('=');
        if (equals <= 0)
            continue;
        anyFact = true;
        const QByteArray key = fact.left(equals).toLower();
        const QByteArray value = fact.mid(equals + 1);
        if (key == "type")
            type = value.toLower();
        else if (key == "size")
            entry.size = parseFtpSize(value);
    }
    // A line whose facts part holds no key=value pair is counted unread instead of being taken as
    // a name.
    if (!anyFact) {
        ++listing.unreadLines;
        return;
    }
    // cdir and pdir stand for the listed folder itself and its parent, which are never entries.
    if (type == "cdir" || type == "pdir")
        return;
    if (type == "dir")
        entry.type = FtpEntryType::Folder;
    else if (type == "file")
        entry.type = FtpEntryType::File;
    else if (type.startsWith("os.unix=slink") || type.startsWith("os.unix=symlink"))
        entry.type = FtpEntryType::Link;
    else
        entry.type = FtpEntryType::Other;
    add(listing, entry);
}

bool isMonth(QByteArrayView token)
{
    static constexpr std::array<const char*, 12> months{"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    // Case-insensitive match against the twelve three-letter English month abbreviations.
    if (token.size() != 3)
        return false;
    const QByteArray lower = token.toByteArray().toLower();
    for (const char* month : months) {
        if (lower == month)
            return true;
    }
    return false;
}

bool isDigits(QByteArrayView token, qsizetype least, qsizetype most)
{
    // True only for least to most ASCII digits: isDigits("07", 1, 2) holds, and isDigits("123", 1,
    // 2) does not.
    if (token.size() < least || token.size() > most)
        return false;
    for (const char c : token) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// "12:34" or a year.
bool isTimeOrYear(QByteArrayView token)
{
    // Four digits are a year. Otherwise it takes hours of one or two digits and minutes of exactly
    // two, so "9:05" and "12:34" pass and "12:3" fails.
    if (isDigits(token, 4, 4))
        return true;
    const qsizetype colon = token.indexOf(':');
    return colon > 0 && isDigits(token.first(colon), 1, 2) && isDigits(token.sliced(colon + 1), 2, 2);
}

// "drwxr-xr-x", "-rw-r--r--+", "lrwxrwxrwx".
bool isUnixMode(QByteArrayView token)
{
    static const QByteArray kinds = "-dlbcps";
    static const QByteArray rights = "-rwxsStTl";
    // The first character is the file kind and the next nine are rights letters. Anything after
    // the tenth, such as an ACL "+", is not looked at.
    if (token.size() < 10 || !kinds.contains(token[0]))
        return false;
    for (qsizetype i = 1; i < 10; ++i) {
        if (!rights.contains(token[i]))
            return false;
    }
    return true;
}

// The Unix form of ls: mode, links, owner, group, size, month, day, time or year, name. Servers
// leave out columns, so the date is looked for and the size is the column before it; the name is
// everything after the blank that follows the date.
bool readUnixLine(const QByteArray& line, FtpListing& listing)
{
    struct Token {
        qsizetype start;
        qsizetype end;
    };
    QList<Token> tokens;
    // Up to 12 blank-separated tokens are kept as offsets into the line, so the name can later be
    // cut from the line itself with its inner blanks kept.
    for (qsizetype i = 0; i < line.size() && tokens.size() < 12;) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size())
            break;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        tokens.append({start, i});
    }
    const auto text = [&](qsizetype index) {
        return QByteArrayView(line).sliced(tokens[index].start, tokens[index].end - tokens[index].start);
    };
    // The month search starts at index 2, so the size column just before it is never the mode.
    if (tokens.size() < 5 || !isUnixMode(text(0)))
        return false;
    // The first month, day and time-or-year triple wins. For "-rw-r--r-- 1 u g 1234 Jan 5 12:34 a
    // b.mp3" the month is token 5, the size comes from token 4 (1234) and the name is "a b.mp3".
    for (qsizetype month = 2; month + 2 < tokens.size(); ++month) {
        if (!isMonth(text(month)) || !isDigits(text(month + 1), 1, 2) || !isTimeOrYear(text(month + 2)))
            continue;
        const qsizetype nameStart = tokens[month + 2].end + 1;
        // A line that ends at the date names nothing and is not an entry.
        if (nameStart >= line.size())
            return false;
        FtpEntry entry;
        entry.name = QString::fromUtf8(line.mid(nameStart));
        entry.size = parseFtpSize(text(month - 1));
        switch (line[0]) {
        case 'd':
            entry.type = FtpEntryType::Folder;
            break;
        case '-':
            entry.type = FtpEntryType::File;
            break;
        case 'l': {
            entry.type = FtpEntryType::Link;
            // For a link only what comes before " -> " is kept, which drops the link's target.
            const qsizetype arrow = entry.name.indexOf(QLatin1String(" -> "));
            if (arrow >= 0)
                entry.name.truncate(arrow);
            break;
        }
        // The kinds b, c, p and s become Other.
        default:
            entry.type = FtpEntryType::Other;
            break;
        }
        add(listing, entry);
        return true;
    }
    return false;
}

// The DOS form: "12-31-24  07:25PM       <DIR>          Shows" or "... 1234 a.mp3".
bool readDosLine(const QByteArray& line, FtpListing& listing)
{
    // A date, a time with an optional AM/PM, then "<DIR>" or a size token, then the rest of the
    // line as the name.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9]{2}-[0-9]{2}-[0-9]{2,4} +[0-9]{1,2}:[0-9]{2}(?: ?[AaPp][Mm])? +(<DIR>|[^ ]+) +(.*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromUtf8(line));
    if (!m.hasMatch())
        return false;
    FtpEntry entry;
    entry.name = m.captured(2);
    if (m.captured(1) == QLatin1String("<DIR>")) {
        entry.type = FtpEntryType::Folder;
    } else {
        entry.type = FtpEntryType::File;
        // A size token that is not all digits becomes -1 through parseFtpSize.
        entry.size = parseFtpSize(m.captured(1).toLatin1());
    }
    add(listing, entry);
    return true;
}

} // namespace

int64_t parseFtpSize(QByteArrayView text)
{
    // At most 18 digits, so value * 10 stays within int64_t, since 18 nines lie below 2^63. Empty
    // text, a sign or a blank gives -1.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isPlainRemoteName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !hasControlCharacter(name);
}

FtpListing parseFtpListing(const QByteArray& bytes, FtpListingForm form)
{
    FtpListing listing;
    for (const QByteArray& raw : bytes.split('\n')) {
        // Split on LF with any trailing CR dropped, so CRLF and LF listings read alike; empty
        // lines are skipped and not counted.
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (line.isEmpty())
            continue;
        switch (form) {
        case FtpListingForm::Mlsd:
            readMlsdLine(line, listing);
            break;
        case FtpListingForm::List:
            // The "total N" header of a Unix LIST is skipped without counting as unread.
            if (line.startsWith("total "))
                break;
            if (!readUnixLine(line, listing) && !readDosLine(line, listing))
                ++listing.unreadLines;
            break;
        case FtpListingForm::Nlst: {
            // NLST carries only the name; type and size stay as FtpEntry default-constructs them.
            FtpEntry entry;
            entry.name = QString::fromUtf8(line);
            add(listing, entry);
            break;
        }
        }
    }
    return listing;
}

std::optional<QString> folderOf257Reply(const QByteArray& reply)
{
    const qsizetype open = reply.indexOf('"');
    if (!reply.startsWith("257") || open < 0)
        return std::nullopt;
    QByteArray folder;
    // A doubled quote inside the quoted folder stands for one quote, so "257 "/a ""b"" c"" gives
    // /a "b" c. Without a closing quote the result is nothing.
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply[i] == '"') {
            if (i + 1 < reply.size() && reply[i + 1] == '"') {
                folder += '"';
                ++i;
                continue;
            }
            return QString::fromUtf8(folder);
        }
        folder += reply[i];
    }
    return std::nullopt;
}

bool isAcceptableRemoteFolder(const QString& folder)
{
    return !folder.isEmpty() && !hasControlCharacter(folder);
}

} // namespace podcast
