#pragma once
// The text forms of a project file's values: the escaping of the multi-line texts (a value is one
// line) and the numeric form of feed dates.
#include <QString>

namespace podcast::pdi {

// The two forms of the multi-line texts (descriptions and summaries) in a project file.
//   Original: "=" is written as "\e" and a line end as "\n"; a backslash stands for itself. Files of
//     the first layout are in this form, and are read by it exactly as they were written, so a
//     Windows path such as "C:\Podcasts\show.mp3" or "\\server\share" comes back unchanged. A text
//     holding "\e" or "\n" itself cannot be kept in it: it reads back as "=" or a line end.
//   Backslashes: as Original, and a backslash is written as "\\", so that every text comes back
//     exactly. Files written here are in this form and say so (kBackslashEscapes in Settings).
enum class TextEscapes { Original, Backslashes };

// Every line end (CR LF, LF or a lone CR) becomes "\n" and "=" becomes "\e"; in the Backslashes
// form "\" becomes "\\" first.
QString escapeText(const QString& text, TextEscapes form);
// Original: every "\e" becomes "=", then every "\n" becomes CR LF (either letter in any case), as
// two passes over the whole text. Backslashes: one pass from left to right, in which "\e" gives
// "=", "\n" gives CR LF and "\\" gives "\"; a backslash before anything else stays as it is.
QString unescapeText(const QString& text, TextEscapes form);

// A one-line value: line ends inside it become single spaces.
QString singleLine(const QString& text);

// A date of the first layout, which stores the local time of the computer that wrote it in the
// numeric form ("MM/dd/yyyy HH:mm:ss", or the shorter forms common::ReadFeedDate reads), as the same
// moment in UTC in the form "MM/dd/yyyy HH:mm:ss". An RFC-822 date names its zone and is read as
// numericDateFromFeedDate reads it; any other text stays as it stands.
QString utcDateFromLocalDate(const QString& text);

// A date text holding "GMT" (an RFC-822 date such as "Wed, 02 Oct 2002 13:00:00 GMT") in the form
// "MM/dd/yyyy HH:mm:ss"; any other text, and one that is no date, as it stands.
QString numericDateFromFeedDate(const QString& text);

} // namespace podcast::pdi
