/*
 * Formats and reads the date strings of a podcast feed, and escapes text for its XML. Every date
 * is handled as a UTC moment. GetRfc822DateTime writes the RFC 822 form, and
 * ConvertPubDateToNumeric turns such a form into the numeric "MM/dd/yyyy HH:mm:ss" one.
 * ReadFeedDate tries the numeric forms first, then sends RFC 822 text through
 * ConvertPubDateToNumeric and reads its output again, then tries ISO 8601. "Now" comes from one
 * process-wide clock slot that feedNow reads and FeedClockOverride swaps; XmlEscape and
 * XmlUnescape read one shared table of character and entity pairs in opposite directions.
 */
#include "common/FeedText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace common {

namespace {

// The slot is a function-local static, so it exists before any override touches it; an empty
// function means the system clock.
std::function<QDateTime()>& clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// Indexed from Monday at 0, which is QDate::dayOfWeek() minus one.
constexpr std::array<const char*, 7> dayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> monthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gives 1 for "Jan" through 12 for "Dec", ignoring case, and 0 for any other name, which the
// caller rejects.
int monthNumber(const QString& name)
{
    for (int i = 0; i < int(monthNames.size()); ++i) {
        if (name.compare(QLatin1String(monthNames[size_t(i)]), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

// Minutes east of UTC of an RFC 822 zone; false when the zone is not known.
bool zoneOffset(const QString& zone, int* minutes)
{
    static const std::array<std::pair<const char*, int>, 12> named{{
        {"GMT", 0}, {"UT", 0}, {"UTC", 0}, {"Z", 0},
        {"EST", -5 * 60}, {"EDT", -4 * 60}, {"CST", -6 * 60}, {"CDT", -5 * 60},
        {"MST", -7 * 60}, {"MDT", -6 * 60}, {"PST", -8 * 60}, {"PDT", -7 * 60},
    }};
    // Text with no zone at all is read as UTC.
    if (zone.isEmpty()) {
        *minutes = 0;
        return true;
    }
    for (const auto& [name, offset] : named) {
        if (zone.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            *minutes = offset;
            return true;
        }
    }
    // The numeric form is a sign and exactly four digits, hours then minutes: "-0530" gives 5 x 60
    // + 30 = 330, negated to -330.
    static const QRegularExpression numeric(QStringLiteral("^([+-])(\\d\\d)(\\d\\d)$"));
    const QRegularExpressionMatch m = numeric.match(zone);
    if (!m.hasMatch())
        return false;
    const int value = m.captured(2).toInt() * 60 + m.captured(3).toInt();
    *minutes = m.captured(1) == QLatin1String("-") ? -value : value;
    return true;
}

// One character and its entity: escaping matches on the character, unescaping matches on the
// entity.
struct Replacement {
    QChar character;
    QLatin1String entity;
};

const std::array<Replacement, 6>& replacements()
{
    static const std::array<Replacement, 6> table{{
        {QLatin1Char('&'), QLatin1String("&amp;")},
        {QLatin1Char('<'), QLatin1String("&lt;")},
        {QLatin1Char('>'), QLatin1String("&gt;")},
        {QLatin1Char('\''), QLatin1String("&apos;")},
        {QLatin1Char('"'), QLatin1String("&quot;")},
        {QChar(0x00A9), QLatin1String("&#xA9;")},
    }};
    return table;
}

// The fields of "MM/dd/yyyy HH:mm:ss" with all its digits, not yet checked for range; nothing for
// any other text.
std::optional<std::pair<QDate, QTime>> fullNumericDate(QStringView text)
{
    // Each '0' stands for one digit and every other character must match exactly, so only text of
    // exactly 19 characters can pass.
    static constexpr char layout[] = "00/00/0000 00:00:00";
    if (text.size() != qsizetype(sizeof layout - 1))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Any mismatch returns nothing so ReadFeedDate tries its slower forms; a date with
        // one-digit fields such as "9/5/2006" falls through here.
        if (layout[i] == '0' ? (c < u'0' || c > u'9') : c != char16_t(layout[i]))
            return std::nullopt;
    }
    const auto number = [&](qsizetype from, qsizetype digits) {
        int value = 0;
        for (qsizetype i = from; i < from + digits; ++i)
            value = value * 10 + (text[i].unicode() - u'0');
        return value;
    };
    // The offsets follow the layout: month at 0, day at 3, year at 6 (four digits), hour at 11,
    // minute at 14, second at 17. A value out of range, such as month 13, builds an invalid QDate
    // that the caller turns into an invalid moment.
    return std::pair{QDate(number(6, 4), number(0, 2), number(3, 2)),
                     QTime(number(11, 2), number(14, 2), number(17, 2))};
}

// Appends the text escaped to out.
void appendXmlEscaped(QString& out, QStringView text)
{
    // Runs of plain characters are appended whole; most characters are past '>' and not the sign.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > u'>' && c != 0x00A9)
            continue;
        for (const Replacement& r : replacements()) {
            if (c == r.character.unicode()) {
                // The plain run before the special is appended first: for "a<b", "a" is appended,
                // then "&lt;", and the run restarts at "b".
                out += text.sliced(plainFrom, i - plainFrom);
                out += r.entity;
                plainFrom = i + 1;
                break;
            }
        }
    }
    out += text.sliced(plainFrom);
}

} // namespace

QDateTime feedNow()
{
    const auto& clock = clockSlot();
    // Uses the installed test clock if there is one, otherwise the current time in UTC.
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

// std::exchange installs the new clock and keeps the one it replaces, so nested overrides restore
// each previous clock when destroyed in reverse order.
FeedClockOverride::FeedClockOverride(std::function<QDateTime()> clock)
    : m_previous(std::exchange(clockSlot(), std::move(clock)))
{
}

FeedClockOverride::~FeedClockOverride()
{
    clockSlot() = std::move(m_previous);
}

QString GetRfc822DateTime(const QDateTime& moment)
{
    // An invalid moment is replaced by "now"; either one is converted to UTC before its fields are
    // taken, which is why the text can say GMT.
    const QDateTime utc = (moment.isValid() ? moment : feedNow()).toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    // Formatted by hand: a feed writes one for each of its thousands of episodes.
    char text[64];
    // dayOfWeek() runs from 1 (Monday) to 7 and month() from 1 to 12, so subtracting one gives the
    // array indexes.
    const int length = std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                      dayNames[size_t(date.dayOfWeek() - 1)], date.day(),
                                      monthNames[size_t(date.month() - 1)], date.year(), time.hour(),
                                      time.minute(), time.second());
    return QString::fromLatin1(text, length);
}

QString ConvertPubDateToNumeric(const QString& pubDate)
{
    // Matches an optional weekday with an optional comma, a one- or two-digit day, and a month of
    // three or more letters (only the first three are captured) with an optional dot. Then come a
    // two- or four-digit year, H:mm with optional seconds, and an optional zone word.
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(?:[A-Za-z]{3}[a-z]*\\s*,?\\s*)?(\\d{1,2})\\s+([A-Za-z]{3})[a-z]*\\.?\\s+(\\d{2}|\\d{4})"
        "\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(\\S*)\\s*$"));
    const QRegularExpressionMatch m = form.match(pubDate);
    int offset = 0;
    // An unknown zone makes the whole date unreadable; it is not guessed as UTC.
    if (!m.hasMatch() || !zoneOffset(m.captured(7), &offset))
        return {};
    const int month = monthNumber(m.captured(2));
    int year = m.captured(3).toInt();
    // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    const QDate date(year, month, m.captured(1).toInt());
    // Missing seconds are captured as empty text, which toInt reads as 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (month == 0 || !date.isValid() || !time.isValid())
        return {};
    // The fields are taken as UTC and the zone's offset is then removed: 14:00 at "+0200" (120
    // minutes) becomes 12:00 UTC.
    const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-qint64(offset) * 60);
    return utc.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

QDateTime ReadFeedDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The form our project files and feeds hold, every digit written, is read here directly: a
    // feed of thousands of episodes reads a date for each, and the general forms are slower.
    if (std::optional<std::pair<QDate, QTime>> fields = fullNumericDate(trimmed)) {
        const auto& [date, time] = *fields;
        // A field out of range, such as 02/30, gives an invalid moment rather than rolling over
        // into the next month.
        return date.isValid() && time.isValid() ? QDateTime(date, time, QTimeZone::utc()) : QDateTime();
    }
    // Date and time are read apart and joined in UTC, so that no local clock change can move them.
    static const QRegularExpression numeric(QStringLiteral(
        "^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})(?:\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:\\s*([AaPp][Mm]))?)?$"));
    // Month and day may have one or two digits. With no time, the hour, minute and second captures
    // are empty and read as 0, which is midnight.
    if (const QRegularExpressionMatch m = numeric.match(trimmed); m.hasMatch()) {
        const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        int hour = m.captured(4).toInt();
        const QString half = m.captured(7).toUpper();
        if (!half.isEmpty()) {
            // A 12-hour clock has only hours 1 to 12, so "13:00 PM" is rejected.
            if (hour < 1 || hour > 12)
                return {};
            // 12 % 12 is 0, and 12 is added only for PM: 12 AM becomes 0, 12 PM stays 12, and 1 PM
            // gives 13.
            hour = hour % 12 + (half == QLatin1String("PM") ? 12 : 0);
        }
        const QTime time(hour, m.captured(5).toInt(), m.captured(6).toInt());
        return date.isValid() && time.isValid() ? QDateTime(date, time, QTimeZone::utc()) : QDateTime();
    }
    // The converter writes the full numeric form, so the recursive call is settled by
    // fullNumericDate.
    if (const QString rfc822 = ConvertPubDateToNumeric(trimmed); !rfc822.isEmpty())
        return ReadFeedDate(rfc822);
    static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}([T ][0-9:.]+(Z|[+-][0-9:]+)?)?$"));
    if (iso.match(trimmed).hasMatch()) {
        QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODate);
        if (!moment.isValid())
            return {};
        // An ISO date that names no zone comes back as local time; it is relabelled UTC without
        // moving its fields.
        if (moment.timeSpec() == Qt::LocalTime)
            moment.setTimeZone(QTimeZone::utc());
        const QDateTime utc = moment.toUTC();
        // Rebuilt from its UTC date and time, so this path returns a moment built on
        // QTimeZone::utc() like the others.
        return QDateTime(utc.date(), utc.time(), QTimeZone::utc());
    }
    return {};
}

QString XmlEscape(const QString& text)
{
    QString result;
    // Reserving the input's size covers the case where no character needs an entity.
    result.reserve(text.size());
    appendXmlEscaped(result, text);
    return result;
}

QString XmlUnescape(const QString& text)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool decoded = false;
        // Only an ampersand can begin an entity. mid() clips at the end of the text, so a cut-off
        // entity such as a final "&am" matches nothing.
        if (text[i] == QLatin1Char('&')) {
            for (const Replacement& r : replacements()) {
                if (QStringView(text).mid(i, r.entity.size()).compare(r.entity, Qt::CaseInsensitive) == 0) {
                    result += r.character;
                    // The scan resumes after the entity, so "&amp;lt;" gives "&lt;" and is not
                    // decoded a second time.
                    i += r.entity.size();
                    decoded = true;
                    break;
                }
            }
        }
        // An ampersand that begins no known entity is kept as written.
        if (!decoded)
            result += text[i++];
    }
    return result;
}

bool IsValidUrl(const QString& text)
{
    // Parentheses or a blank anywhere reject the text before any scheme is looked for.
    if (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char(')')) || text.contains(QLatin1Char(' ')))
        return false;
    // The scheme may appear anywhere in the text, not only at its start.
    return text.contains(QLatin1String("http://")) || text.contains(QLatin1String("https://"));
}

bool IsValidEmail(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The length limits and the blank test use the trimmed text, so leading and trailing blanks
    // are allowed.
    return trimmed.size() >= 7 && trimmed.size() <= 200 && text.contains(QLatin1Char('@'))
        && text.contains(QLatin1Char('.')) && !trimmed.contains(QLatin1Char(' '));
}

} // namespace common
