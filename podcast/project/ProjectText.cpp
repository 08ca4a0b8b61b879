/*
 * Turns project values into their stored forms and back: escapeText and unescapeText handle the
 * multi-line texts in either escape form, singleLine handles one-line fields, and two date
 * rewrites produce the numeric form. Each function returns a new text and leaves its argument as
 * it was.
 */
#include "podcast/project/ProjectText.h"

#include "common/FeedText.h"

#include <QRegularExpression>

namespace podcast::pdi {

QString escapeText(const QString& text, TextEscapes form)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r')) {
            // A CR LF pair is consumed as one line end, so "a", CR LF, "b" gives "a\nb" and not
            // "a\n\nb".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\\n");
        } else if (c == QLatin1Char('=')) {
            out += QLatin1String("\\e");
        } else if (c == QLatin1Char('\\') && form == TextEscapes::Backslashes) {
            out += QLatin1String("\\\\");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescapeText(const QString& text, TextEscapes form)
{
    if (form == TextEscapes::Original) {
        QString out = text;
        out.replace(QLatin1String("\\e"), QLatin1String("="), Qt::CaseInsensitive);
        out.replace(QLatin1String("\\n"), QLatin1String("\r\n"), Qt::CaseInsensitive);
        return out;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to pair with and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(i + 1).toLower();
        if (next == QLatin1Char('e')) {
            out += QLatin1Char('=');
            ++i;
        } else if (next == QLatin1Char('n')) {
            out += QLatin1String("\r\n");
            ++i;
        } else if (next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else {
            // Only the backslash is copied here; the next character is handled on the following
            // turn, so "\P" stays "\P".
            out += c;
        }
    }
    return out;
}

QString singleLine(const QString& text)
{
    QString out = text;
    // CR LF is replaced first, so a pair gives one space and not two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString numericDateFromFeedDate(const QString& text)
{
    if (!text.contains(QLatin1String("GMT"), Qt::CaseInsensitive))
        return text;
    const QDateTime moment = common::ReadFeedDate(text);
    return moment.isValid() ? moment.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) : text;
}

QString utcDateFromLocalDate(const QString& text)
{
    if (text.contains(QLatin1String("GMT"), Qt::CaseInsensitive))
        return numericDateFromFeedDate(text);
    // Only the numeric forms name no zone; the reader takes their fields as UTC.
    static const QRegularExpression numeric(QStringLiteral("^\\s*[0-9]{1,2}/[0-9]{1,2}/[0-9]{4}"));
    const QDateTime fields = common::ReadFeedDate(text);
    if (!fields.isValid() || !numeric.match(text).hasMatch())
        return text;
    // The same fields are taken again as local time and then shifted. In a zone two hours ahead of
    // UTC, 14:00:00 is written as 12:00:00.
    const QDateTime local(fields.date(), fields.time(), Qt::LocalTime);
    return local.toUTC().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
}

} // namespace podcast::pdi
