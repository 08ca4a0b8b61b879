// The feed's text routines: dates with English names in UTC and their numeric read-back, XML
// escaping checked by an outside parser, and the address checks of the builder's fields.
#include "common/FeedText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>

#include <QDir>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

using namespace common;

namespace {

// Builds a moment fixed in UTC, so comparisons do not depend on the machine's own zone.
QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

} // namespace

// The default locale is set to German while formatting, so any localized day or month name would
// show up. The old default is restored before any check, so a failing check cannot leave it
// changed.
TEST(FeedText, Rfc822DateIsEnglishAndUtcWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString text = GetRfc822DateTime(utc(2006, 9, 5, 14, 3, 9));
    // QTimeZone(2 * 3600) is a fixed offset of 7200 seconds ahead of UTC.
    const QString shifted = GetRfc822DateTime(QDateTime(QDate(2006, 9, 5), QTime(1, 30, 0), QTimeZone(2 * 3600)));
    QLocale::setDefault(previous);
    EXPECT_EQ(text, QStringLiteral("Tue, 05 Sep 2006 14:03:09 GMT"));
    // 01:30 at UTC+2 is the evening before in UTC: the day follows the time.
    EXPECT_EQ(shifted, QStringLiteral("Mon, 04 Sep 2006 23:30:00 GMT"));

    // An outside Python script reads both strings as dates and prints each in ISO form on its own
    // line. This confirms the output parses with a standard reader, not just this code's own.
    const auto parsed = testsupport::runPythonScript(QStringLiteral("feed_text_check.py"),
                                                     {QStringLiteral("date"), text, shifted});
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    EXPECT_EQ(parsed.out, QByteArray("2006-09-05T14:03:09+00:00\n2006-09-04T23:30:00+00:00\n"));
}

TEST(FeedText, Rfc822DateOfNoMomentIsTheClocksNow)
{
    // An invalid QDateTime stands for now. FeedClockOverride replaces the clock for the life of
    // the object, so the result is fixed, here a leap day two seconds before midnight.
    const FeedClockOverride clock([] { return utc(2024, 2, 29, 23, 59, 58); });
    EXPECT_EQ(GetRfc822DateTime(QDateTime()), QStringLiteral("Thu, 29 Feb 2024 23:59:58 GMT"));
}

TEST(FeedText, PubDateToNumeric)
{
    struct Case {
        const char* pubDate;
        const char* numeric;
    };
    // The numeric form is month/day/year with 24-hour time. 22:30 at -0200 is 00:30 UTC the next
    // day, crossing the year. EDT is four hours behind UTC, so 14:03 becomes 18:03. Missing
    // seconds become 00, a two-digit year is expanded, a missing zone reads as UTC, and names
    // match in any case. Empty input gives empty output.
    const Case cases[] = {
        {"Tue, 05 Sep 2006 14:03:09 GMT", "09/05/2006 14:03:09"},
        {"", ""},
        {"tue, 05 sep 2006 14:03:09 gmt", "09/05/2006 14:03:09"},
        {"Tue, 5 Sep 2006 14:03:09 GMT", "09/05/2006 14:03:09"},
        {"5 Sep 2006 14:03:09 +0000", "09/05/2006 14:03:09"},
        {"Tue, 05 Sep 2006 14:03 GMT", "09/05/2006 14:03:00"},
        {"Tue, 05 Sep 06 14:03:09 GMT", "09/05/2006 14:03:09"},
        {"Sun, 31 Dec 2006 22:30:00 -0200", "01/01/2007 00:30:00"},
        {"Tue, 05 Sep 2006 14:03:09 EDT", "09/05/2006 18:03:09"},
        {"Tue, 05 Sep 2006 14:03:09", "09/05/2006 14:03:09"},
        // Not dates: unknown month or zone, impossible day, cut short, another form.
        {"Tue, 05 Sxp 2006 14:03:09 GMT", ""},
        {"Tue, 05 Sep 2006 14:03:09 XYZ", ""},
        {"Fri, 31 Feb 2006 14:03:09 GMT", ""},
        {"Tue, 05", ""},
        {"2006-09-05T14:03:09Z", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertPubDateToNumeric(QString::fromUtf8(c.pubDate)), QString::fromUtf8(c.numeric)) << c.pubDate;
}

// ReadFeedDate reads the numeric form back as UTC. 13 is no month, so that case is invalid, as is
// empty text. A string made by GetRfc822DateTime reads back to the same moment.
TEST(FeedText, NumericDateReadsBackAsUtc)
{
    EXPECT_EQ(ReadFeedDate(QStringLiteral("09/05/2006 14:03:09")), utc(2006, 9, 5, 14, 3, 9));
    EXPECT_FALSE(ReadFeedDate(QStringLiteral("13/05/2006 14:03:09")).isValid());
    EXPECT_FALSE(ReadFeedDate(QString()).isValid());
    const QDateTime moment = utc(2031, 12, 31, 23, 59, 59);
    EXPECT_EQ(ReadFeedDate(GetRfc822DateTime(moment)), moment);
}

// Every form of date the builder stores, its pages take, older projects hold or feeds give reads as
// the same moment in UTC, whatever the local time zone (the hour a local clock skips must not move
// or vanish); anything that is not a date is invalid, never another moment.
TEST(FeedText, DatesInEveryForm)
{
    struct Case {
        const char* text;
        QDateTime moment;
    };
    // The 02:30 cases fall in an hour the New York clock skips, yet they must stay 02:30 because
    // they are read as UTC. 12 AM is hour 0 and 12 PM is noon, while 13 PM and 0 AM are rejected.
    // A two-digit year is refused in this slash form though accepted in the feed form.
    const Case cases[] = {
        {"01/31/2026 00:00:00", utc(2026, 1, 31, 0, 0, 0)},
        {"12/31/1999 23:59:59", utc(1999, 12, 31, 23, 59, 59)},
        {"02/29/2024 12:30:45", utc(2024, 2, 29, 12, 30, 45)},
        {"03/08/2026 02:30:00", utc(2026, 3, 8, 2, 30, 0)},
        {"  09/05/2006 14:03:09\t", utc(2006, 9, 5, 14, 3, 9)},
        // The forms of the pages and of older projects.
        {"9/5/2006 14:03", utc(2006, 9, 5, 14, 3, 0)},
        {"9/5/2006 2:03:09 PM", utc(2006, 9, 5, 14, 3, 9)},
        {"9/5/2006 2:03 pm", utc(2006, 9, 5, 14, 3, 0)},
        {"9/5/2006 12:15:30 AM", utc(2006, 9, 5, 0, 15, 30)},
        {"9/5/2006 12:00PM", utc(2006, 9, 5, 12, 0, 0)},
        {"3/8/2026 2:30:00", utc(2026, 3, 8, 2, 30, 0)},
        {"09/05/2006", utc(2006, 9, 5, 0, 0, 0)},
        // Feed dates.
        {"Tue, 05 Sep 2006 14:03:09 GMT", utc(2006, 9, 5, 14, 3, 9)},
        {"Sun, 31 Dec 2006 22:30:00 -0200", utc(2007, 1, 1, 0, 30, 0)},
        {"2006-09-05T14:03:09Z", utc(2006, 9, 5, 14, 3, 9)},
        {"2006-09-05T16:03:09+02:00", utc(2006, 9, 5, 14, 3, 9)},
        // Not dates.
        {"02/29/2023 12:00:00", {}},
        {"00/10/2026 12:00:00", {}},
        {"04/31/2026 12:00:00", {}},
        {"01/01/2026 24:00:00", {}},
        {"01/01/2026 23:60:00", {}},
        {"01/01/2026 23:59:60", {}},
        {"9/5/2006 13:03 PM", {}},
        {"9/5/2006 0:03 AM", {}},
        {"9/5/06 14:03", {}},
        {"09-05-2006 14:03:09", {}},
        {"09/05/2006T14:03:09", {}},
        {"0x/05/2006 14:03:09", {}},
        {"09/05/2006 14:03:09 GMT", {}},
        {"next Tuesday", {}},
        {"\xD9\xA0\xD9\xA9/05/2006 14:03:09", {}},
    };
    // A local zone whose clocks change on the two March dates above, for the length of the test.
    struct LocalZone {
        // Saves both the value and whether TZ was set at all, so the destructor can unset it when
        // it was absent rather than leave an empty value.
        const QByteArray before = qgetenv("TZ");
        const bool hadOne = qEnvironmentVariableIsSet("TZ");
        LocalZone()
        {
            qputenv("TZ", "America/New_York");
            // tzset makes the C library read TZ again; without it the changed variable may not
            // affect local time conversions.
            tzset();
        }
        ~LocalZone()
        {
            if (hadOne)
                qputenv("TZ", before);
            else
                qunsetenv("TZ");
            tzset();
        }
    } const zone;
    for (const Case& c : cases) {
        const QDateTime read = ReadFeedDate(QString::fromUtf8(c.text));
        EXPECT_EQ(read, c.moment) << c.text;
        EXPECT_EQ(read.isValid(), c.moment.isValid()) << c.text;
        // QDateTime equality compares instants only, so this separately requires offset 0 and not
        // the same instant in another zone.
        if (read.isValid())
            EXPECT_EQ(read.offsetFromUtc(), 0) << c.text;
    }
}

TEST(FeedText, EscapeAndUnescape)
{
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The five XML specials become named entities. The first non-ASCII case becomes a hex
    // character reference, while the last case's characters pass through unchanged. An already
    // escaped "&lt;" is escaped again, so the round trip gives back the literal text.
    const Case cases[] = {
        {"&<", "&amp;&lt;"},
        {"a > b 'c' \"d\"", "a &gt; b &apos;c&apos; &quot;d&quot;"},
        {"\xC2\xA9 2006", "&#xA9; 2006"},
        {"&lt; typed as such", "&amp;lt; typed as such"},
        {"plain \xF0\x9F\x8E\x99 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "plain \xF0\x9F\x8E\x99 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(XmlEscape(text), QString::fromUtf8(c.escaped)) << c.text;
        EXPECT_EQ(XmlUnescape(XmlEscape(text)), text) << c.text;
    }
    // Unescaping matches entity names in any case and reads lowercase hex references. Unknown
    // entities such as &nbsp; and a lone & are left as they are.
    EXPECT_EQ(XmlUnescape(QStringLiteral("&AMP;&Lt;&#xa9;&nbsp;&")), QStringLiteral("&<\u00A9&nbsp;&"));
}

TEST(FeedText, EscapedTextReadsBackThroughAnXmlParser)
{
    // Random text over the characters that matter, escaped, parsed by Python, gives the text back.
    const QString alphabet = QStringLiteral("&<>'\"\u00A9;#ax \u05D0\U0001F399");
    // A fixed seed makes every run draw the same five texts.
    QRandomGenerator random(20240229);
    const QString folder = testsupport::testFolder();
    for (int round = 0; round < 5; ++round) {
        QString text;
        for (int i = 0; i < 40; ++i) {
            const QChar c = alphabet[random.bounded(int(alphabet.size()))];
            text += c;
            // One character of the alphabet lies outside the BMP and is stored as a surrogate
            // pair. Drawing its high half appends the low half, and drawing the low half alone
            // drops it, so the text stays valid UTF-16.
            if (c.isHighSurrogate())
                text += alphabet[alphabet.indexOf(c) + 1];
            else if (c.isLowSurrogate())
                text.chop(1);
        }
        EXPECT_EQ(XmlUnescape(XmlEscape(text)), text);
        const QString path = QDir(folder).filePath(QStringLiteral("t%1.xml").arg(round));
        // The escaped text is wrapped in one element so the parser sees a whole document; the
        // script prints that element's text.
        testsupport::writeFile(path, "<t>" + XmlEscape(text).toUtf8() + "</t>");
        const auto parsed = testsupport::runPythonScript(QStringLiteral("feed_text_check.py"), {QStringLiteral("xml"), path});
        ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(parsed.out), text);
    }
}

TEST(FeedText, AddressChecks)
{
    struct UrlCase {
        const char* text;
        bool valid;
    };
    // Only lowercase http or https addresses pass, with no spaces, parentheses or leading words,
    // and empty text fails.
    const UrlCase urls[] = {
        {"http://example.org/feed.xml", true},
        {"https://example.org/a?b=1&c=2", true},
        {"see http://example.org", false},
        {"http://example.org/my show.mp3", false},
        {"http://example.org/(1)", false},
        {"example.org/feed.xml", false},
        {"ftp://example.org/feed.xml", false},
        {"HTTP://example.org", false},
        {"", false},
    };
    for (const UrlCase& c : urls)
        EXPECT_EQ(IsValidUrl(QString::fromUtf8(c.text)), c.valid) << c.text;

    struct MailCase {
        QString text;
        bool valid;
    };
    const MailCase mails[] = {
        {QStringLiteral("a@b.c"), false},
        {QStringLiteral("ab@cd.ef"), true},
        {QStringLiteral("  ab@cd.ef  "), true},
        {QStringLiteral("ab @cd.ef"), false},
        {QStringLiteral("abcdefgh"), false},
        {QStringLiteral("abc@defgh"), false},
        {QStringLiteral("a@b.") + QString(196, QLatin1Char('x')), true},
        {QStringLiteral("a@b.") + QString(197, QLatin1Char('x')), false},
    };
    for (const MailCase& c : mails)
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
}
