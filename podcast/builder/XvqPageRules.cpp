/*
 * Holds the fixed tables and small text rules the builder pages share: the language list and the
 * lookup of a stored language, the category menu, the category line format, keyword cleanup, the
 * folder a feed is written beside and the stored date text. Both tables are function-local
 * statics, built on first call and returned by reference, so an entry keeps the same index for the
 * program's life, which LanguageLineIndex relies on.
 */
#include "podcast/builder/XvqPageRules.h"

#include "podcast/builder/XvqRules.h"

#include <QDir>
#include <QFileInfo>

namespace podcast {

const QStringList& LanguageLines()
{
    // Each line is "Name: code"; languageCodeOf reads the part after the first colon and trims it,
    // so stray spaces around a code do not affect matching.
    static const QStringList lines{
        QStringLiteral("English (United States): en-us"),
        QStringLiteral("Afrikaans: af"),
        QStringLiteral("Albanian: sq "),
        QStringLiteral("Basque: eu"),
        QStringLiteral("Belarusian: be"),
        QStringLiteral("Bulgarian: bg"),
        QStringLiteral("Catalan: ca"),
        QStringLiteral("Chinese (Simplified): zh-cn"),
        QStringLiteral("Chinese (Traditional): zh-tw"),
        QStringLiteral("Croatian: hr"),
        QStringLiteral("Czech: cs"),
        QStringLiteral("Danish: da"),
        QStringLiteral("Dutch: nl"),
        QStringLiteral("Dutch (Belgium): nl-be"),
        QStringLiteral("Dutch (Netherlands): nl-nl"),
        QStringLiteral("English: en"),
        QStringLiteral("English (Australia): en-au"),
        QStringLiteral("English (Belize): en-bz"),
        QStringLiteral("English (Canada): en-ca"),
        QStringLiteral("English (Ireland): en-ie"),
        QStringLiteral("English (Jamaica): en-jm"),
        QStringLiteral("English (New Zealand): en-nz"),
        QStringLiteral("English (Phillipines): en-ph"),
        QStringLiteral("English (South Africa): en-za"),
        QStringLiteral("English (Trinidad): en-tt"),
        QStringLiteral("English (United Kingdom): en-gb"),
        QStringLiteral("English (Zimbabwe): en-zw"),
        QStringLiteral("Estonian:  et"),
        QStringLiteral("Faeroese: fo"),
        QStringLiteral("Finnish: fi"),
        QStringLiteral("French: fr"),
        QStringLiteral("French (Belgium): fr-be"),
        QStringLiteral("French (Canada): fr-ca"),
        QStringLiteral("French (France): fr-fr"),
        QStringLiteral("French (Luxembourg): fr-lu"),
        QStringLiteral("French (Monaco): fr-mc"),
        QStringLiteral("French (Switzerland): fr-ch"),
        QStringLiteral("Galician: gl"),
        QStringLiteral("Gaelic: gd"),
        QStringLiteral("German: de"),
        QStringLiteral("German (Austria): de-at"),
        QStringLiteral("German (Germany): de-de"),
        QStringLiteral("German (Liechtenstein): de-li"),
        QStringLiteral("German (Luxembourg): de-lu"),
        QStringLiteral("German (Switzerland): de-ch"),
        QStringLiteral("Greek: el"),
        QStringLiteral("Hawaiian: haw"),
        QStringLiteral("Hungarian: hu"),
        QStringLiteral("Icelandic: is"),
        QStringLiteral("Indonesian: in"),
        QStringLiteral("Irish: ga"),
        QStringLiteral("Italian: it"),
        QStringLiteral("Italian (Italy): it-it"),
        QStringLiteral("Italian (Switzerland): it-ch"),
        QStringLiteral("Japanese: ja"),
        QStringLiteral("Korean: ko"),
        QStringLiteral("Macedonian: mk"),
        QStringLiteral("Norwegian: no"),
        QStringLiteral("Polish: pl"),
        QStringLiteral("Portuguese: pt"),
        QStringLiteral("Portuguese (Brazil): pt-br"),
        QStringLiteral("Portuguese (Portugal): pt-pt"),
        QStringLiteral("Romanian: ro"),
        QStringLiteral("Romanian (Moldova): ro-mo"),
        QStringLiteral("Romanian (Romania): ro-ro"),
        QStringLiteral("Russian: ru"),
        QStringLiteral("Russian (Moldova): ru-mo"),
        QStringLiteral("Russian (Russia): ru-ru"),
        QStringLiteral("Serbian: sr"),
        QStringLiteral("Slovak: sk"),
        QStringLiteral("Slovenian: sl"),
        QStringLiteral("Spanish: es"),
        QStringLiteral("Spanish (Argentina): es-ar"),
        QStringLiteral("Spanish (Bolivia): es-bo"),
        QStringLiteral("Spanish (Chile): es-cl"),
        QStringLiteral("Spanish (Colombia): es-co"),
        QStringLiteral("Spanish (Costa Rica): es-cr"),
        QStringLiteral("Spanish (Dominican Republic): es-do"),
        QStringLiteral("Spanish (Ecuador): es-ec"),
        QStringLiteral("Spanish (El Salvador): es-sv"),
        QStringLiteral("Spanish (Guatemala): es-gt"),
        QStringLiteral("Spanish (Honduras): es-hn"),
        QStringLiteral("Spanish (Mexico): es-mx"),
        QStringLiteral("Spanish (Nicaragua): es-ni"),
        QStringLiteral("Spanish (Panama): es-pa"),
        QStringLiteral("Spanish (Paraguay): es-py"),
        QStringLiteral("Spanish (Peru): es-pe"),
        QStringLiteral("Spanish (Puerto Rico): es-pr"),
        QStringLiteral("Spanish (Spain): es-es"),
        QStringLiteral("Spanish (Uruguay): es-uy"),
        QStringLiteral("Spanish (Venezuela): es-ve"),
        QStringLiteral("Swedish: sv"),
        QStringLiteral("Swedish (Finland): sv-fi"),
        QStringLiteral("Swedish (Sweden): sv-se"),
        QStringLiteral("Turkish: tr"),
        QStringLiteral("Ukranian: uk"),
    };
    return lines;
}

namespace {

// Example: "French (Canada): fr-ca" gives "fr-ca"; a line with no colon gives an empty string.
QString languageCodeOf(const QString& line)
{
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
}

} // namespace

int LanguageLineIndex(const QString& stored)
{
    // A blank stored value is looked up as the default line; otherwise the trimmed value is used.
    const QString wanted = stored.trimmed().isEmpty() ? QString::fromLatin1(kDefaultLanguageLine) : stored.trimmed();
    const QStringList& lines = LanguageLines();
    // First pass matches a whole line after trimming, so a stored "Albanian: sq" finds index 2
    // despite the list entry's trailing space.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == wanted)
            return int(i);
    }
    // Second pass matches the code alone, ignoring case: "FR-CA" finds index 32, the French
    // (Canada) line; the first line that matches wins.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (languageCodeOf(lines[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    // Neither pass matched; callers get -1 and must handle a value outside the list.
    return -1;
}

const std::vector<CategoryMenuEntry>& CategoryMenu()
{
    // Each entry is a category and its subcategories; an empty list means the category has none.
    // Names are used as written, spaces included, since CategoryLine does not trim.
    static const std::vector<CategoryMenuEntry> menu{
        {QStringLiteral("Arts"), {QStringLiteral("Design"), QStringLiteral("Fashion & Beauty"), QStringLiteral("Food"), QStringLiteral("Literature"), QStringLiteral("Performing Arts"), QStringLiteral("Visual Arts ")}},
        {QStringLiteral("Business"), {QStringLiteral("Business News"), QStringLiteral("Careers"), QStringLiteral("Investing"), QStringLiteral("Management & Marketing "), QStringLiteral("Shopping")}},
        {QStringLiteral("Comedy"), {}},
        {QStringLiteral("Education"), {QStringLiteral("Education Technology "), QStringLiteral("Higher Education"), QStringLiteral("K-12"), QStringLiteral("Language Courses "), QStringLiteral("Training")}},
        {QStringLiteral("Games & Hobbies"), {QStringLiteral("Automotive "), QStringLiteral("Aviation "), QStringLiteral("Hobbies"), QStringLiteral("Other Games"), QStringLiteral("Video Games ")}},
        {QStringLiteral("Government & Organizations "), {QStringLiteral("Local"), QStringLiteral("National"), QStringLiteral("Non-Profit"), QStringLiteral("Regional")}},
        {QStringLiteral("Health"), {QStringLiteral("Alternative Health"), QStringLiteral("Fitness & Nutrition"), QStringLiteral("Self-Help"), QStringLiteral("Sexuality")}},
        {QStringLiteral("Kids & Family"), {}},
        {QStringLiteral("Music"), {}},
        {QStringLiteral("News & Politics"), {}},
        {QStringLiteral("Religion & Spirituality"), {QStringLiteral("Buddhism"), QStringLiteral("Christianity"), QStringLiteral("Hinduism"), QStringLiteral("Islam"), QStringLiteral("Judaism"), QStringLiteral("Other"), QStringLiteral("Spirituality")}},
        {QStringLiteral("Science & Medicine "), {QStringLiteral("Medicine"), QStringLiteral("Natural Sciences"), QStringLiteral("Social Sciences")}},
        {QStringLiteral("Society & Culture"), {QStringLiteral("History"), QStringLiteral("Personal Journals"), QStringLiteral("Philosophy"), QStringLiteral("Places & Travel")}},
        {QStringLiteral("Sports & Recreation"), {QStringLiteral("Amateur"), QStringLiteral("College & High School "), QStringLiteral("Outdoor"), QStringLiteral("Professional")}},
        {QStringLiteral("Technology"), {QStringLiteral("Gadgets"), QStringLiteral("IT News"), QStringLiteral("Podcasting"), QStringLiteral("Software How-To")}},
        {QStringLiteral("TV & Film "), {}},
    };
    return menu;
}

QString CategoryLine(const QString& category, const QString& subCategory)
{
    // Example: "Arts" and "Design" give "Arts:Design"; "Comedy" with no subcategory gives
    // "Comedy".
    return subCategory.isEmpty() ? category : category + QLatin1Char(':') + subCategory;
}

QString NormaliseKeywords(const QString& typed)
{
    // Example: "  news  tech,,music " is trimmed, its spaces become commas ("news,,tech,,music"),
    // the runs collapse to "news,tech,music", and the result is "news, tech, music". A leading
    // comma survives: ",a" becomes ", a".
    QString keywords = typed.trimmed();
    keywords.replace(QLatin1Char(' '), QLatin1Char(','));
    // Until none is left: one pass over ",,," leaves ",,".
    while (keywords.contains(QLatin1String(",,")))
        keywords.replace(QLatin1String(",,"), QLatin1String(","));
    return keywords.replace(QLatin1Char(','), QLatin1String(", "));
}

QString FeedFolder(const QString& projectPath, const QString& audioPath)
{
    // A saved project's folder wins; an empty or temporary project path falls back to the audio
    // file's folder.
    const QString source = !projectPath.isEmpty() && !IsTemporaryProject(projectPath) ? projectPath : audioPath;
    if (source.isEmpty())
        return {};
    // absolutePath of a file is its directory, cleaned of "." and ".." parts; with both paths
    // empty the result is empty.
    return QDir::cleanPath(QFileInfo(source).absolutePath());
}

QString StoredDateTime(const QDateTime& moment)
{
    // Converted to UTC first, so the stored text is the same whatever the local time zone.
    return moment.toUTC().toString(QString::fromLatin1(kStoredDateFormat));
}

} // namespace podcast
