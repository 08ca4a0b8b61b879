/*
 * Reads and writes the podcast project file, an INI text held in an IniDocument, to and from
 * PodcastRecord values. Each public call first loads the whole file through loadDocument, which
 * refuses a file whose counts or feed name make it damaged, then reads it through a Reader or
 * edits it through a Writer and saves the whole text atomically. Most changes run
 * adoptCurrentLayout before writing and markCurrentLayout after, so a file of the first layout is
 * converted as a whole rather than mixed. The settings sections are shared by all episodes, while
 * episode n has its own item and item-iTunes sections, up to the stored total. Results are Pdi
 * codes, PdiOk on success.
 */
#include "podcast/project/ProjectFile.h"

#include "common/ErrCodes.h"
#include "platform/files/AtomicFile.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/IniFile.h"
#include "podcast/Log.h"
#include "podcast/project/ProjectFileKeys.h"
#include "podcast/project/ProjectText.h"
#include "podcast/project/RegularFile.h"


#include <functional>

namespace podcast {

using platform::IniDocument;
using namespace pdi;

namespace {

// Key and section constants are Latin-1 C strings; this turns them into QString for IniDocument.
QString name(const char* text)
{
    return QString::fromLatin1(text);
}

// PdiOk, or what makes the project damaged (logged). A count larger than what the file holds would
// make a reader walk millions of absent episodes, and the next episode's number overflow; a feed
// name with a folder in it would have the feed written outside the project's folder.
int projectDamage(const QString& path, const IniDocument& document)
{
    // Nothing when the key is absent or its text is no integer; only a present, readable count can
    // make the file damaged.
    const auto count = [&](const char* section, const char* key) -> std::optional<qint64> {
        const std::optional<QString> value = document.value(name(section), name(key));
        if (!value)
            return std::nullopt;
        return IniDocument::parseInteger(*value);
    };
    // Each episode needs a section of its own, so a count above the number of sections cannot be
    // true. For example, five sections and a count of 1000000 give PdiDamagedCount.
    const qint64 sections = document.sectionNames().size();
    if (const std::optional<qint64> items = count(kItemsInformation, kTotalItems); items && (*items < 0 || *items > sections)) {
        qCWarning(lcPodcast) << "project file" << path << "is damaged:" << *items << "episodes counted," << sections
                             << "sections held";
        return PdiDamagedCount;
    }
    // Each category is stored as keys of the iTunes section, so a count above that section's
    // number of keys is damage. A negative count passes here; readSettings reads it as no list.
    const qint64 keys = document.keyNames(name(kFeedItunesInfo)).size();
    if (const std::optional<qint64> categories = count(kFeedItunesInfo, kFeedTotalCategories);
        categories && *categories > keys) {
        qCWarning(lcPodcast) << "project file" << path << "is damaged:" << *categories << "categories counted," << keys
                             << "keys held";
        return PdiDamagedCount;
    }
    // An absent or empty feed name is accepted; only a name that is present is checked.
    const QString feedName = document.value(name(kSettings), name(kFeedName)).value_or(QString());
    if (!feedName.isEmpty() && !IsPlainFileName(feedName)) {
        qCWarning(lcPodcast) << "project file" << path << "names the feed" << feedName << ", which is no plain file name";
        return PdiFeedNameNotPlain;
    }
    return PdiOk;
}

// The project's text. Missing gives an empty document when allowed (a save creates the file);
// anything that cannot be read, or is too large to be a project, is a failure.
int loadDocument(const QString& path, IniDocument& document, bool missingIsEmpty)
{
    // An empty path is an invalid name when the caller would create the file, and a failed open
    // when it only reads.
    if (path.isEmpty())
        return missingIsEmpty ? PdiInvalidFileName : PdiCannotOpen;
    QByteArray bytes;
    QString why;
    switch (readRegularFile(path, platform::IniFile::maxFileSize, bytes, &why)) {
    case RegularFileRead::Ok: {
        // The text is parsed into a local document and handed over only when undamaged, so on any
        // failure the caller's document is left as it was.
        IniDocument read = IniDocument::fromBytes(bytes);
        if (const int damage = projectDamage(path, read); damage != PdiOk)
            return damage;
        document = read;
        return PdiOk;
    }
    case RegularFileRead::Missing:
        if (missingIsEmpty) {
            document = IniDocument();
            return PdiOk;
        }
        break;
    case RegularFileRead::NotRegular:
    case RegularFileRead::TooLarge:
    case RegularFileRead::Unreadable:
        break;
    }
    // A missing file that may not be empty, a non-regular file, one over IniFile's size limit and
    // an unreadable one all end here with the reason reported by readRegularFile.
    qCWarning(lcPodcast) << "cannot read project file" << path << ":" << why;
    return PdiCannotOpen;
}

int saveDocument(const QString& path, const IniDocument& document)
{
    QString why;
    // The text is written as a whole through writeFileAtomically; any failure reports
    // PdiCannotCreate and the file is not reported as saved.
    if (!platform::writeFileAtomically(path, document.toBytes(), &why)) {
        qCWarning(lcPodcast) << "project file" << path << "not saved:" << why;
        return PdiCannotCreate;
    }
    return PdiOk;
}

// The form of the file's multi-line texts: the first layout's unless the file says otherwise. The
// same mark says that its dates are in UTC; the first layout's are in local time.
TextEscapes textEscapesOf(const IniDocument& document)
{
    // Only the exact text "1" selects backslash escapes; an absent key or any other value means
    // the first layout.
    return document.value(name(kSettings), name(kBackslashEscapes)) == QStringLiteral("1") ? TextEscapes::Backslashes
                                                                                             : TextEscapes::Original;
}

// Before a file of the first layout is changed, its multi-line texts are rewritten into the form
// this writer uses and its dates into UTC, so that the file holds one layout throughout;
// markCurrentLayout then says so.
void adoptCurrentLayout(IniDocument& document)
{
    // A file already in the current layout is left alone, so calling this twice converts nothing
    // twice.
    if (textEscapesOf(document) == TextEscapes::Backslashes)
        return;
    // Only keys that exist are converted; absent ones are not created.
    const auto convert = [&](const QString& section, const char* key, const std::function<QString(const QString&)>& form) {
        if (const std::optional<QString> value = document.value(section, name(key)))
            document.setValue(section, name(key), form(*value));
    };
    // Multi-line text is decoded with the first layout's rule and encoded again with backslash
    // escapes.
    const auto text = [](const QString& value) {
        return escapeText(unescapeText(value, TextEscapes::Original), TextEscapes::Backslashes);
    };
    convert(name(kFeedInfo), kFeedDescription, text);
    convert(name(kFeedInfo), kFeedDateTime, utcDateFromLocalDate);
    convert(name(kFeedItunesInfo), kFeedSummary, text);
    // Sections are matched by prefix and in any case, so every numbered episode section and the
    // unnumbered one are converted alike.
    for (const QString& section : document.sectionNames()) {
        if (section.startsWith(name(kPodcastItem), Qt::CaseInsensitive)) {
            convert(section, kItemDescription, text);
            convert(section, kItemDateTime, utcDateFromLocalDate);
        } else if (section.startsWith(name(kItemItunesInfo), Qt::CaseInsensitive)) {
            convert(section, kItemSummary, text);
        }
    }
}

// After a change: the settings writer puts the mark after the version; a file changed without its
// settings gets it all the same.
void markCurrentLayout(IniDocument& document)
{
    // Sets the mark in the settings section, replacing any value the key already holds.
    document.setValue(name(kSettings), name(kBackslashEscapes), QStringLiteral("1"));
}

class Reader {
public:
    // The Reader keeps a reference, so the document must outlive it; the escape form is fixed
    // once, from the document's mark.
    explicit Reader(const IniDocument& document) : m_document(document), m_escapes(textEscapesOf(document)) {}

    QString text(const QString& section, const QString& key, const QString& fallback = {}) const
    {
        return m_document.value(section, key).value_or(fallback);
    }
    QString escaped(const QString& section, const QString& key) const
    {
        return unescapeText(text(section, key), m_escapes);
    }
    // Whether the file is of the first layout, whose dates are in local time.
    bool firstLayout() const { return m_escapes == TextEscapes::Original; }
    // Absent keys, text that is no integer, and zero or negative numbers all give 0.
    qint64 size(const QString& section, const QString& key) const
    {
        const std::optional<QString> value = m_document.value(section, key);
        const std::optional<qint64> number = value ? IniDocument::parseInteger(*value) : std::nullopt;
        return number && *number > 0 ? *number : 0;
    }
    qint32 integer(const QString& section, const QString& key, qint32 fallback) const
    {
        const std::optional<QString> value = m_document.value(section, key);
        if (!value)
            return fallback;
        return IniDocument::parseInteger(*value).value_or(fallback);
    }
    // Any non-zero integer is true; text that is no integer gives the fallback.
    bool boolean(const QString& section, const QString& key, bool fallback) const
    {
        return integer(section, key, fallback ? 1 : 0) != 0;
    }
    const IniDocument& document() const { return m_document; }

private:
    const IniDocument& m_document;
    TextEscapes m_escapes;
};

class Writer {
public:
    // After a failed store the Writer keeps storing the values that follow, and ok() reports the
    // failure, so callers check ok() once before saving.
    explicit Writer(IniDocument& document) : m_document(document) {}

    // One-line values: a line end typed into them cannot be stored and becomes a blank.
    void text(const QString& section, const char* key, const QString& value) { put(section, name(key), singleLine(value)); }
    void text(const QString& section, const QString& key, const QString& value) { put(section, key, singleLine(value)); }
    void escaped(const QString& section, const char* key, const QString& value)
    {
        put(section, name(key), escapeText(value, TextEscapes::Backslashes));
    }
    // Takes 64 bits so that FileSize is stored whole.
    void integer(const QString& section, const char* key, qint64 value) { put(section, name(key), QString::number(value)); }
    void boolean(const QString& section, const char* key, bool value) { put(section, name(key), value ? QStringLiteral("1") : QStringLiteral("0")); }
    bool ok() const { return m_ok; }

private:
    // A value IniDocument refuses is logged with the reason and marks the whole write as failed.
    void put(const QString& section, const QString& key, const QString& value)
    {
        if (m_document.setValue(section, key, value) == IniDocument::Edit::Invalid) {
            qCWarning(lcPodcast) << "project value not stored: [" << section << "]" << key << ":"
                                 << IniDocument::entryProblem(section, key, value);
            m_ok = false;
        }
    }

    IniDocument& m_document;
    bool m_ok = true;
};

// Any stored type but 1 (iTunes tags) is read as 0, the basic feed.
quint8 podcastTypeOf(qint32 value)
{
    return value == 1 ? 1 : 0;
}

void readSettings(const Reader& in, PodcastRecord& record)
{
    const QString settings = name(kSettings);
    record.PodcastType = podcastTypeOf(in.integer(settings, kPodcastType, 0));
    const qint32 page = in.integer(settings, kLastActivePage, 0);
    // A page outside 0..255 falls back to the first page; for example 300 gives 0.
    record.LastActivePage = page >= 0 && page <= 255 ? quint8(page) : 0;
    record.FeedName = in.text(settings, kFeedName);
    record.AudioFileName = in.text(settings, kAudioFileName);
    record.HTMLFileName = in.text(settings, kHTMLFileName);

    record.UseID3Tag = in.boolean(name(kID3Tag), kUseID3Tag, false);

    const QString host = name(kHostSelection);
    record.HostName = in.text(host, kHostName);
    record.UserName = in.text(host, kUserName);
    record.LoginName = in.text(host, kLoginName);
    record.UploadPath = in.text(host, kUploadPath);
    const qint32 port = in.integer(host, kPortNo, kDefaultFtpPort);
    // An absent port or one outside 1..65535 gives 21; 2121 is kept, while 0 and 70000 both become
    // 21.
    record.PortNo = port > 0 && port <= 65535 ? quint16(port) : kDefaultFtpPort;
    // An absent host type reads as 2, no host, and so does any value outside 0..2.
    const qint32 hostType = in.integer(host, kHostType, 2);
    record.HostType = hostType >= 0 && hostType <= 2 ? FtpHostType(hostType) : FtpHostType::None;
    record.FTPAddress = in.text(host, kFTPAddress);
    record.WebsiteLink = in.text(host, kWebsiteLink);

    const QString feed = name(kFeedInfo);
    record.FeedGenerated = in.boolean(feed, kFeedGenerated, false);
    record.FeedFilePath = in.text(feed, kFeedFilePath);
    record.FeedURL = in.text(feed, kFeedURL);
    record.FeedTitle = in.text(feed, kFeedTitle);
    record.FeedDescription = in.escaped(feed, kFeedDescription);
    const QString feedDate = in.text(feed, kFeedDateTime);
    // Dates of the first layout are local time and become UTC; a current file's feed date goes
    // through numericDateFromFeedDate.
    record.FeedDateTime = in.firstLayout() ? utcDateFromLocalDate(feedDate) : numericDateFromFeedDate(feedDate);

    const QString itunes = name(kFeedItunesInfo);
    record.FeedSubtitle = in.text(itunes, kFeedSubtitle);
    record.FeedKeywords = in.text(itunes, kFeedKeywords);
    record.FeedOwner = in.text(itunes, kFeedOwner);
    record.FeedOwnerEmail = in.text(itunes, kFeedOwnerEmail);
    record.FeedSummary = in.escaped(itunes, kFeedSummary);
    record.FeedBlock = in.text(itunes, kFeedBlock);
    record.FeedExplicit = in.text(itunes, kFeedExplicit);
    // The file's counts were checked when it was loaded; a count below 1 is no list.
    const qint32 count = in.integer(itunes, kFeedTotalCategories, 0);
    // The main and sub lists are built together, so they always have the same length; a missing
    // key gives an empty entry.
    if (count > 0) {
        QStringList main;
        QStringList sub;
        for (qint32 k = 0; k < count; ++k) {
            main << in.text(itunes, kFeedCategory + sectionNumber(k));
            sub << in.text(itunes, kFeedSubCategory + sectionNumber(k));
        }
        record.Categories = main;
        record.SubCategories = sub;
    }
    record.FeedImagePath = in.text(itunes, kFeedImagePath);
    record.FeedImageLink = in.text(itunes, kFeedImageLink);

    const QString more = name(kMoreInfo);
    record.SeriesWebMaster = in.text(more, kSeriesWebMaster);
    record.SeriesCopyright = in.text(more, kSeriesCopyright);
    record.SeriesEditor = in.text(more, kSeriesEditor);
    record.SeriesLanguage = in.text(more, kSeriesLanguage);
    // An absent or unreadable TTL gives 0, meaning none.
    record.SeriesTTL = in.integer(more, kSeriesTTL, 0);

    // A file without a count is read as holding one episode.
    record.TotalItems = in.integer(name(kItemsInformation), kTotalItems, 1);

    const QString upload = name(kUploadInfo);
    record.HTMLFileLink = in.text(upload, kHTMLFileLink);
    record.HTMLFilePath = in.text(upload, kHTMLFilePath);
}

void readItem(const Reader& in, int episode, PodcastRecord& record)
{
    // Zero or a negative number selects the unnumbered item sections, whose audio path is kept in
    // the separate audio-file section.
    const bool unnumbered = episode <= 0;
    const QString item = unnumbered ? name(kPodcastItem) : podcastItemSection(episode);
    const QString itunes = unnumbered ? name(kItemItunesInfo) : itemItunesInfoSection(episode);

    record.AudioFilePath = unnumbered ? in.text(name(kAudioFile), kAudioFilePath) : in.text(item, kAudioFilePath);
    record.ItemURL = in.text(item, kItemURL);
    record.ItemTitle = in.text(item, kItemTitle);
    record.ItemDescription = in.escaped(item, kItemDescription);
    QString date = in.text(item, kItemDateTime);
    // An unnumbered episode without its own date takes the feed's date.
    if (unnumbered && date.isEmpty())
        date = in.text(name(kFeedInfo), kFeedDateTime);
    // A numbered episode of the current layout keeps its stored date as it is; only the first
    // layout and the unnumbered sections are converted.
    if (in.firstLayout())
        date = utcDateFromLocalDate(date);
    else if (unnumbered)
        date = numericDateFromFeedDate(date);
    record.ItemDateTime = date;
    record.ItemUploaded = in.boolean(item, kItemUploaded, false);

    record.ItemGuid = in.text(itunes, kItemGuid);
    record.ItemAuthor = in.text(itunes, kItemAuthor);
    record.ItemSubtitle = in.text(itunes, kItemSubtitle);
    record.ItemKeywords = in.text(itunes, kItemKeywords);
    record.ItemSummary = in.escaped(itunes, kItemSummary);
    record.ItemDuration = in.text(itunes, kItemDuration);
    record.ItemBlock = in.text(itunes, kItemBlock);
    record.ItemExplicit = in.text(itunes, kItemExplicit);

    // An extension of no known kind leaves the record's audio kind as it was.
    if (const std::optional<AudioFileKind> kind = audioKindOfPath(record.AudioFilePath))
        record.AudioKind = *kind;
    // The file here when there is one; else the size of the audio as it was published.
    record.FileSize = regularFileSize(record.AudioFilePath).value_or(in.size(item, name(kAudioFileSize)));
}


void writeSettings(Writer& out, const PodcastRecord& record)
{
    const QString settings = name(kSettings);
    // The type goes through podcastTypeOf again, so any value other than 1 is stored as 0.
    out.integer(settings, kPodcastType, podcastTypeOf(record.PodcastType));
    out.integer(settings, kLastActivePage, record.LastActivePage);
    out.text(settings, kFeedName, record.FeedName);
    out.text(settings, kAudioFileName, record.AudioFileName);
    out.text(settings, kHTMLFileName, record.HTMLFileName);
    // The version and the layout mark are written with the settings, so a file created without
    // markCurrentLayout still says it uses backslash escapes.
    out.integer(settings, kPDIVersion, kCurrentVersion);
    out.integer(settings, kBackslashEscapes, 1);

    out.boolean(name(kID3Tag), kUseID3Tag, record.UseID3Tag);

    const QString host = name(kHostSelection);
    out.text(host, kHostName, record.HostName);
    out.text(host, kUserName, record.UserName);
    out.text(host, kLoginName, record.LoginName);
    out.text(host, kUploadPath, record.UploadPath);
    // A port of 0 is stored as 0 and read back as 21.
    out.integer(host, kPortNo, record.PortNo);
    out.integer(host, kHostType, quint8(record.HostType));
    out.text(host, kFTPAddress, record.FTPAddress);
    out.text(host, kWebsiteLink, record.WebsiteLink);

    const QString feed = name(kFeedInfo);
    out.boolean(feed, kFeedGenerated, record.FeedGenerated);
    out.text(feed, kFeedFilePath, record.FeedFilePath);
    out.text(feed, kFeedURL, record.FeedURL);
    out.text(feed, kFeedTitle, record.FeedTitle);
    out.escaped(feed, kFeedDescription, record.FeedDescription);
    out.text(feed, kFeedDateTime, record.FeedDateTime);

    const QString itunes = name(kFeedItunesInfo);
    out.text(itunes, kFeedSubtitle, record.FeedSubtitle);
    out.text(itunes, kFeedKeywords, record.FeedKeywords);
    out.text(itunes, kFeedOwner, record.FeedOwner);
    out.text(itunes, kFeedOwnerEmail, record.FeedOwnerEmail);
    out.escaped(itunes, kFeedSummary, record.FeedSummary);
    out.text(itunes, kFeedBlock, record.FeedBlock);
    out.text(itunes, kFeedExplicit, record.FeedExplicit);
    // A list is written only when one exists; missing sub entries are written empty and extra sub
    // entries are dropped, so the count matches the main list.
    if (record.Categories) {
        const QStringList& main = *record.Categories;
        const QStringList sub = record.SubCategories.value_or(QStringList());
        out.integer(itunes, kFeedTotalCategories, main.size());
        for (qsizetype k = 0; k < main.size(); ++k) {
            out.text(itunes, kFeedCategory + sectionNumber(int(k)), main.at(k));
            out.text(itunes, kFeedSubCategory + sectionNumber(int(k)), k < sub.size() ? sub.at(k) : QString());
        }
    }
    out.text(itunes, kFeedImagePath, record.FeedImagePath);
    out.text(itunes, kFeedImageLink, record.FeedImageLink);

    const QString more = name(kMoreInfo);
    out.text(more, kSeriesWebMaster, record.SeriesWebMaster);
    out.text(more, kSeriesCopyright, record.SeriesCopyright);
    out.text(more, kSeriesEditor, record.SeriesEditor);
    out.text(more, kSeriesLanguage, record.SeriesLanguage);
    out.integer(more, kSeriesTTL, record.SeriesTTL);

    out.integer(name(kItemsInformation), kTotalItems, record.TotalItems);

    const QString upload = name(kUploadInfo);
    out.text(upload, kHTMLFileLink, record.HTMLFileLink);
    out.text(upload, kHTMLFilePath, record.HTMLFilePath);
}

void writeItem(Writer& out, const PodcastRecord& record, int episode)
{
    // Episodes are always written to numbered sections; the unnumbered ones are only ever read.
    const QString item = podcastItemSection(episode);
    out.text(item, kAudioFilePath, record.AudioFilePath);
    out.text(item, kItemURL, record.ItemURL);
    out.text(item, kItemTitle, record.ItemTitle);
    out.escaped(item, kItemDescription, record.ItemDescription);
    out.text(item, kItemDateTime, record.ItemDateTime);
    out.boolean(item, kItemUploaded, record.ItemUploaded);
    // The size is stored so that an episode whose audio is not on this computer keeps the size
    // read from the file.
    out.integer(item, kAudioFileSize, record.FileSize);

    const QString itunes = itemItunesInfoSection(episode);
    out.text(itunes, kItemGuid, record.ItemGuid);
    out.text(itunes, kItemAuthor, record.ItemAuthor);
    out.text(itunes, kItemSubtitle, record.ItemSubtitle);
    out.text(itunes, kItemKeywords, record.ItemKeywords);
    out.escaped(itunes, kItemSummary, record.ItemSummary);
    out.text(itunes, kItemDuration, record.ItemDuration);
    out.text(itunes, kItemBlock, record.ItemBlock);
    out.text(itunes, kItemExplicit, record.ItemExplicit);
}

// Loads the project (a missing file is an empty one), applies change and saves the whole text at
// once. Nothing is written when a value could not be stored.
int changeProject(const QString& path, const std::function<void(Writer&)>& change)
{
    // A missing project counts as an empty one here, so a change can create the file.
    IniDocument document;
    if (const int result = loadDocument(path, document, true); result != PdiOk)
        return result;
    adoptCurrentLayout(document);
    Writer out(document);
    change(out);
    // The ok check comes before the mark and the save, so a change with any value refused leaves
    // the file untouched.
    if (!out.ok())
        return PdiCannotCreate;
    markCurrentLayout(document);
    return saveDocument(path, document);
}

// The header's section name when the line is a section header.
std::optional<QString> headerName(const QString& line)
{
    // Blanks around the line and inside the brackets are dropped; "  [ Foo ] " gives "Foo" and
    // "[]" gives an empty name.
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return std::nullopt;
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

} // namespace

// PdiOk has no message; a code without text in the string table gives a generic one, for example
// "Error 7".
QString pdiMessageText(int result)
{
    if (result == PdiOk)
        return {};
    const QString text = recorderStringTable().text(result);
    return text.isEmpty() ? QStringLiteral("Error %1").arg(result) : text;
}

// A missing file is a failure here. On success only the settings fields of the record are
// replaced.
int ReadPDISettings(const QString& path, PodcastRecord& record)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    readSettings(Reader(document), record);
    return PdiOk;
}

// Only the fields of one episode are replaced; the settings fields stay as the caller had them.
int ReadPDIItem(const QString& path, int episode, PodcastRecord& record)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    readItem(Reader(document), episode, record);
    return PdiOk;
}

// Works on copies, so on failure neither the record nor the list is changed.
int ReadPDIProject(const QString& path, PodcastRecord& record, QList<PodcastRecord>& episodes)
{
    PodcastRecord read = record;
    QList<PodcastRecord> all;
    const int result = ReadPDIEpisodes(path, read, [&](int, const PodcastRecord& episode) {
        if (all.isEmpty())
            all.reserve(read.TotalItems);
        all << episode;
        return true;
    });
    if (result != PdiOk)
        return result;
    record = read;
    episodes = all;
    return PdiOk;
}

// The record receives the settings; each episode is read into one copy of it in turn, from 1 to
// the stored count. A count of zero or below reads no episodes. When the callback returns false,
// reading stops and the result is still PdiOk.
int ReadPDIEpisodes(const QString& path, PodcastRecord& record,
                    const std::function<bool(int number, const PodcastRecord& episode)>& episode)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    const Reader in(document);
    readSettings(in, record);
    PodcastRecord read = record;
    for (int n = 1; n <= record.TotalItems; ++n) {
        readItem(in, n, read);
        if (!episode(n, read))
            break;
    }
    return PdiOk;
}

int WritePDISettings(const QString& path, const PodcastRecord& record)
{
    // Rewrites the settings sections and keeps the episodes already in the file.
    return changeProject(path, [&](Writer& out) { writeSettings(out, record); });
}

int WritePDIItem(const QString& path, const PodcastRecord& record, int episode)
{
    // Writes one episode's numbered sections; the count is not changed here.
    return changeProject(path, [&](Writer& out) { writeItem(out, record, episode); });
}

int WritePDIProject(const QString& path, const PodcastRecord& record, int episode)
{
    // The settings and the episode are written in one change, so either both are saved or neither.
    return changeProject(path, [&](Writer& out) {
        writeSettings(out, record);
        writeItem(out, record, episode);
    });
}

// Builds a new document rather than loading one, so any file at the path is replaced by a single
// episode that is not yet uploaded. The caller's count becomes 1 only after the save succeeds.
int CreateNewPDIFile(const QString& path, PodcastRecord& record)
{
    if (path.isEmpty())
        return PdiInvalidFileName;
    PodcastRecord fresh = record;
    fresh.TotalItems = 1;
    fresh.ItemUploaded = false;
    IniDocument document;
    Writer out(document);
    writeSettings(out, fresh);
    writeItem(out, fresh, 1);
    if (!out.ok())
        return PdiCannotCreate;
    if (const int result = saveDocument(path, document); result != PdiOk)
        return result;
    record.TotalItems = 1;
    return PdiOk;
}

// Episodes are numbered from 1 in list order, and the count is the list's size; an empty list
// writes the settings with a count of 0.
int CreatePDIProject(const QString& path, const PodcastRecord& record, const QList<PodcastRecord>& episodes)
{
    if (path.isEmpty())
        return PdiInvalidFileName;
    PodcastRecord settings = record;
    settings.TotalItems = qint32(episodes.size());
    IniDocument document;
    Writer out(document);
    writeSettings(out, settings);
    for (qsizetype n = 0; n < episodes.size(); ++n)
        writeItem(out, episodes[n], int(n + 1));
    if (!out.ok())
        return PdiCannotCreate;
    return saveDocument(path, document);
}

// The source's other episodes are carried into the target, and the source file itself is not
// written. A missing source gives a project with just this record; an empty source path fails as
// an invalid name.
int SavePDIProjectAs(const QString& sourcePath, const QString& targetPath, const PodcastRecord& record, int episode)
{
    if (targetPath.isEmpty())
        return PdiInvalidFileName;
    IniDocument document;
    if (const int result = loadDocument(sourcePath, document, true); result != PdiOk)
        return result;
    adoptCurrentLayout(document);
    Writer out(document);
    writeSettings(out, record);
    writeItem(out, record, episode);
    if (!out.ok())
        return PdiCannotCreate;
    markCurrentLayout(document);
    return saveDocument(targetPath, document);
}

// Each entry is text appended to the item section's name, and its uploaded flag is set to 1. All
// entries are stored before the one save.
int MarkPDIItemsUploaded(const QString& path, const QStringList& episodes)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    Writer out(document);
    for (const QString& episode : episodes)
        out.boolean(name(kPodcastItem) + episode, kItemUploaded, true);
    if (!out.ok())
        return PdiCannotCreate;
    return saveDocument(path, document);
}

// A file without a count reports one episode.
int GetPDIItemCount(const QString& path, qint32& count)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    count = Reader(document).integer(name(kItemsInformation), kTotalItems, 1);
    return PdiOk;
}

int ReadPDIItemString(const QString& path, const QString& key, int episode, QString& value)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    // The key's text is returned as stored in the numbered item section, without unescaping.
    value = Reader(document).text(podcastItemSection(episode), key);
    return PdiOk;
}

int ReadPDIItemBool(const QString& path, const QString& key, int episode, bool& value)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    value = Reader(document).boolean(podcastItemSection(episode), key, false);
    return PdiOk;
}

int ReadPDIFeedPath(const QString& path, QString& feedPath)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    feedPath = Reader(document).text(name(kFeedInfo), kFeedFilePath);
    return PdiOk;
}

// The version is set to 2 before loading, so a failed load still leaves 2 in it. A file without a
// settings section is 1, settings without a version key are 2, and an unreadable version gives the
// current one.
int GetPDIVersion(const QString& path, int& version)
{
    version = 2;
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    const QString settings = name(kSettings);
    if (!document.sectionExists(settings))
        version = 1;
    else if (!document.valueExists(settings, name(kPDIVersion)))
        version = 2;
    else
        version = Reader(document).integer(settings, kPDIVersion, kCurrentVersion);
    return PdiOk;
}

// The settings are taken from the file rather than from the caller, so the file's count decides
// the new number; for example, a count of 3 adds episode 4.
int AddPDIItem(const QString& path, PodcastRecord& record, int& episode)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    PodcastRecord added = record;
    readSettings(Reader(document), added);
    const int number = added.TotalItems + 1;
    added.TotalItems = number;
    adoptCurrentLayout(document);
    Writer out(document);
    writeSettings(out, added);
    // The fields are cleared after the settings are written, so the new episode's sections hold
    // empty values while the shared settings stay as they were.
    ClearItemFields(added);
    writeItem(out, added, number);
    if (!out.ok())
        return PdiCannotCreate;
    markCurrentLayout(document);
    if (const int result = saveDocument(path, document); result != PdiOk)
        return result;
    // Read again after the save, so the caller's record holds the settings as the file now stores
    // them.
    readSettings(Reader(document), added);
    record = added;
    episode = number;
    return PdiOk;
}

int DeletePDIItem(const QString& path, int episode)
{
    IniDocument document;
    if (const int result = loadDocument(path, document, false); result != PdiOk)
        return result;
    const QString items = name(kItemsInformation);
    const qint32 total = Reader(document).integer(items, kTotalItems, 2);
    // An episode outside 1..total changes nothing and still reports PdiOk.
    if (episode < 1 || episode > total)
        return PdiOk;
    document.removeSection(podcastItemSection(episode));
    document.removeSection(itemItunesInfoSection(episode));
    Writer out(document);
    // The count is stored before the lines are taken, so the rebuilt text holds the lowered count.
    out.integer(items, kTotalItems, total - 1);
    if (!out.ok())
        return PdiCannotCreate;

    // The later episodes move down by one: their section headers are renamed in place.
    QStringList lines = document.lines();
    for (QString& line : lines) {
        const std::optional<QString> header = headerName(line);
        if (!header)
            continue;
        // Headers are matched in any case and rewritten under the canonical section name.
        for (int m = episode + 1; m <= total; ++m) {
            if (header->compare(podcastItemSection(m), Qt::CaseInsensitive) == 0)
                line = QLatin1Char('[') + podcastItemSection(m - 1) + QLatin1Char(']');
            else if (header->compare(itemItunesInfoSection(m), Qt::CaseInsensitive) == 0)
                line = QLatin1Char('[') + itemItunesInfoSection(m - 1) + QLatin1Char(']');
            else
                continue;
            // A header names at most one episode, so the search ends once it has been renamed.
            break;
        }
    }
    // The text is rebuilt from the lines with the document's own line ending, and the last line is
    // ended too.
    const QString lineEnd = document.lineEnd() == IniDocument::LineEnd::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    return saveDocument(path, IniDocument::fromText(lines.join(lineEnd) + lineEnd));
}

} // namespace podcast
