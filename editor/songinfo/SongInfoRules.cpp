/*
 * The song information rules, apart from the dialog's widgets. songInfoShown turns a document's
 * tags into the fields shown. applySongInfo puts edited fields back into the tags through setId3v2
 * and setId3v1. writesSongInfoNow decides whether to write them into the saved file at once, and
 * writeSongInfoNow does so.
 */
#include "editor/songinfo/SongInfoRules.h"

#include "editor/documents/DocumentTags.h"

#include "common/Log.h"

#include <algorithm>

namespace {

constexpr int kId3v1TextLength = 30;

void setId3v2(editor::TID3v2& tag, const SongInfoFields& fields)
{
    tag.SetTitle(fields.title);
    tag.SetArtist(fields.artist);
    tag.SetAlbum(fields.album);
    tag.SetComposer(fields.composer);
    tag.SetComment(fields.comment);
    tag.SetGenre(fields.genre);
    // The track is clamped to a byte: 300 becomes 255 and -1 becomes 0.
    tag.SetTrack(uint8_t(std::clamp(fields.track, 0, 255)));
    tag.SetCopyright(fields.copyright);
    tag.SetLanguage(fields.language);
    tag.SetLink(fields.link);
    tag.SetYear(fields.year);
}

void setId3v1(editor::TID3v1& old, const SongInfoFields& fields)
{
    old.SetTitle(fields.title.left(kId3v1TextLength));
    old.SetArtist(fields.artist.left(kId3v1TextLength));
    old.SetAlbum(fields.album.left(kId3v1TextLength));
    old.SetComment(fields.comment.left(kId3v1TextLength));
    old.SetGenre(id3v1GenreOf(fields.genre));
    old.SetYear(fields.year.left(4));
    old.SetTrack(uint8_t(std::clamp(fields.track, 0, 255)));
}

} // namespace

SongInfoFields songInfoShown(const TDocumentRecord& document, int currentYear)
{
    SongInfoFields fields;
    // The year is padded to four digits, so 987 becomes "0987"; a longer year is not cut.
    fields.year = QString::number(currentYear).rightJustified(4, QLatin1Char('0'));
    // An MP3 shows its tag only when it holds both tags, so an MP3 with only ID3v2 shows the
    // defaults. Other kinds need only ID3v2.
    const bool fromTag = document.id3v2 && (document.sourceKind == SourceKind::Mp3 ? bool(document.id3v1)
                                                                                     : true);
    if (!fromTag)
        return fields;
    const editor::TID3v2& tag = *document.id3v2;
    fields.title = tag.Title();
    fields.artist = tag.Artist();
    fields.album = tag.Album();
    fields.genre = tag.Genre();
    fields.year = tag.Year();
    fields.track = tag.Track();
    fields.comment = tag.Comment();
    fields.composer = tag.Composer();
    fields.language = tag.Language();
    fields.link = tag.Link();
    fields.copyright = tag.Copyright();
    if (fields.genre.compare(QLatin1String("Plontic"), Qt::CaseInsensitive) == 0)
        fields.genre.clear();
    return fields;
}

uint8_t id3v1GenreOf(const QString& genre)
{
    const QStringList& names = editor::TID3v1::GenreNames();
    // The search stops before index 255, which stays free for "not found". An empty genre matches
    // nothing, and the given text is trimmed, so " rock " matches "Rock".
    for (qsizetype i = 0; i < names.size() && i < 255; ++i)
        if (!genre.isEmpty() && names[i].compare(genre.trimmed(), Qt::CaseInsensitive) == 0)
            return uint8_t(i);
    return 255;
}

void applySongInfo(TDocumentRecord& document, const SongInfoFields& fields)
{
    if (document.id3v2) {
        setId3v2(*document.id3v2, fields);
        // A document of another kind that has both tags keeps its ID3v1 tag unchanged.
        if (document.sourceKind == SourceKind::Mp3) {
            if (!document.id3v1)
                document.id3v1.emplace();
            setId3v1(*document.id3v1, fields);
        }
        return;
    }
    if (document.id3v1) {
        setId3v1(*document.id3v1, fields);
        return;
    }
    // A document without tags gets both, whatever its kind, although writeSongInfoNow writes only
    // a WAV's ID3v2.
    document.id3v2.emplace();
    setId3v2(*document.id3v2, fields);
    document.id3v1.emplace();
    setId3v1(*document.id3v1, fields);
}

bool writesSongInfoNow(const TDocumentRecord& document, bool changed)
{
    return changed && document.saveState == SaveState::Unchanged;
}

int writeSongInfoNow(const TDocumentRecord& document)
{
    const QString& file = document.documentFile;
    if (document.sourceKind == SourceKind::Mp3) {
        // An absent tag counts as written. The ID3v1 tag is written only after the ID3v2 write
        // succeeded.
        bool written = true;
        if (document.id3v2) {
            editor::TID3v2 tag = *document.id3v2;
            written = tag.SaveToFile(file);
        }
        if (written && document.id3v1) {
            editor::TID3v1 old = *document.id3v1;
            written = old.SaveToFile(file);
        }
        if (!written)
            qCWarning(lcCommon) << "cannot write the song information into" << file;
        return written ? 0 : -1;
    }
    // A WAV without ID3v2, and any other kind, writes nothing and reports 0.
    if (document.sourceKind == SourceKind::Wave && document.id3v2)
        return WriteId3ChunkToWave(file, *document.id3v2);
    return 0;
}
