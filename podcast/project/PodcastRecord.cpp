/*
 * Helpers on PodcastRecord. One clears the feed, artwork and episode fields before a new episode.
 * Another reads yes/no text. A third tells whether an episode is published without a local audio
 * file. The rest classify paths by their extension (audio kind, MIME type) or check that a name is
 * a plain file name.
 */
#include "podcast/project/PodcastRecord.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace podcast {

// Host and account fields, FeedURL, UseID3Tag and PodcastType are not touched. The explicit and
// block flags go back to the text "No", not to empty.
void ClearItemFields(PodcastRecord& record)
{
    record.AudioFilePath.clear();
    record.FeedTitle.clear();
    record.FeedDescription.clear();
    record.FeedName.clear();
    record.FeedDateTime.clear();
    record.SeriesWebMaster.clear();
    record.SeriesCopyright.clear();
    record.SeriesEditor.clear();
    record.SeriesLanguage.clear();
    record.SeriesTTL = 0;
    record.FeedSubtitle.clear();
    record.FeedKeywords.clear();
    record.FeedOwner.clear();
    record.FeedOwnerEmail.clear();
    record.FeedSummary.clear();
    record.FeedExplicit = QStringLiteral("No");
    record.FeedBlock = QStringLiteral("No");
    record.Categories.reset();
    record.SubCategories.reset();
    record.FeedImagePath.clear();
    record.FeedImageLink.clear();
    record.ArtworkFileName.clear();
    record.ItemAuthor.clear();
    record.ItemSubtitle.clear();
    record.ItemKeywords.clear();
    record.ItemSummary.clear();
    record.ItemExplicit = QStringLiteral("No");
    record.ItemBlock = QStringLiteral("No");
    record.ItemDuration.clear();
    record.ItemGuid.clear();
    record.AudioKind = AudioFileKind::None;
    record.FileSize = 0;
    record.DurationMs = 0;
    record.Hours = record.Minutes = record.Seconds = 0;
    record.HTMLFileName.clear();
    record.HTMLFileLink.clear();
    record.HTMLFilePath.clear();
    record.ItemURL.clear();
    record.ItemTitle.clear();
    record.ItemDescription.clear();
    record.ItemDateTime.clear();
    record.ItemUploaded = false;
}

// Trimmed and case-insensitive: " Explicit " gives true and "Clean" gives false, while "maybe" or
// an empty string gives nullopt, so each caller chooses its own default.
std::optional<bool> YesNoValue(const QString& text)
{
    const QString value = text.trimmed();
    for (const char* yes : {"yes", "true", "explicit"}) {
        if (value.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char* no : {"no", "false", "clean"}) {
        if (value.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

bool IsPublishedWithoutAudio(const PodcastRecord& record)
{
    // All three must hold: the uploaded flag is set, ItemURL is not blank, and AudioFilePath is
    // not an existing regular file (an empty path counts as missing).
    return record.ItemUploaded && !record.ItemURL.trimmed().isEmpty() && !QFileInfo(record.AudioFilePath).isFile();
}

std::optional<AudioFileKind> audioKindOfPath(const QString& path)
{
    // Only three kinds are recognised: "song.MP3" gives Mp3, while "x.ogg" gives nullopt even
    // though audioMimeTypeOfPath knows ogg.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("wav"))
        return AudioFileKind::Wav;
    if (suffix == QLatin1String("mp3"))
        return AudioFileKind::Mp3;
    if (suffix == QLatin1String("wma"))
        return AudioFileKind::Wma;
    return std::nullopt;
}

QString audioMimeTypeOfPath(const QString& path)
{
    static const std::pair<const char*, const char*> types[] = {
        {"wav", "audio/wave"}, {"mp3", "audio/mpeg"}, {"wma", "audio/wma"},  {"ogg", "audio/ogg"},
        {"oga", "audio/ogg"},  {"opus", "audio/opus"}, {"m4a", "audio/mp4"}, {"aac", "audio/aac"},
        {"flac", "audio/flac"},
    };
    // Only the text after the last dot counts: "a.tar.mp3" gives audio/mpeg, and a name without an
    // extension gives an empty string.
    const QString suffix = QFileInfo(path).suffix();
    for (const auto& [extension, type] : types) {
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(type);
    }
    return {};
}

bool IsPlainFileName(const QString& name)
{
    // "." and ".." name folders, not files.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        // Rejects both path separators, the C0 control characters, DEL and any other Unicode
        // control character; "ep1.mp3" passes and "a/b.mp3" fails.
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F
            || c.category() == QChar::Other_Control;
    });
}

} // namespace podcast
