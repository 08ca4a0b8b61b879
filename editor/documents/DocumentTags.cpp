/*
 * Moves ID3 song information between documents and their files. A WAV's "id3 " chunk is read and
 * written through the codec tag-file layer, and MP3 tags are read directly from the file.
 * loadDocumentTags clears both optional tags first and then fills them by source kind. For an MP3
 * it uses the ID3v1/ID3v2 converters, so the document ends up with both tags or with neither.
 */
#include "editor/documents/DocumentTags.h"

#include "common/Log.h"
#include "platform/codecs/TagFile.h"

namespace codecs = platform::codecs;

QByteArray BuildId3TagBytes(const editor::TID3v2& tag)
{
    return tag.TagBytes();
}

int WriteId3ChunkToWave(const QString& wav, const editor::TID3v2& tag)
{
    // Every code other than Ok becomes kCannotSaveWaveTag after the path is logged.
    if (codecs::writeWaveTagChunk(wav, BuildId3TagBytes(tag)) != codecs::TagFileCode::Ok) {
        qCWarning(lcCommon) << "cannot store the song information in" << wav;
        return kCannotSaveWaveTag;
    }
    return 0;
}

int ReadId3ChunkFromWave(const QString& wav, editor::TID3v2& tag)
{
    const std::optional<QByteArray> chunk = codecs::readWaveTagChunk(wav);
    if (!chunk || !tag.ReadFromBytes(*chunk) || !tag.Exists())
        return kNoWaveTag;
    return 0;
}

editor::TID3v1 id3v1Of(const editor::TID3v2& tag)
{
    editor::TID3v1 old;
    old.SetTitle(tag.Title());
    old.SetArtist(tag.Artist());
    old.SetAlbum(tag.Album());
    old.SetYear(tag.Year());
    old.SetComment(tag.Comment());
    old.SetTrack(tag.Track());
    const QStringList& names = editor::TID3v1::GenreNames();
    qsizetype genre = -1;
    // The loop stops at the first table name equal to the genre when case is ignored.
    for (qsizetype i = 0; i < names.size() && genre < 0; ++i)
        if (names[i].compare(tag.Genre(), Qt::CaseInsensitive) == 0)
            genre = i;
    // A match at index 255 or later cannot be told apart from no match, so it is stored as 255 as
    // well.
    old.SetGenre(genre >= 0 && genre < 255 ? uint8_t(genre) : uint8_t(255));
    return old;
}

editor::TID3v2 id3v2Of(const editor::TID3v1& old)
{
    editor::TID3v2 tag;
    tag.SetTitle(old.Title());
    tag.SetArtist(old.Artist());
    tag.SetAlbum(old.Album());
    tag.SetTrack(old.Track());
    tag.SetYear(old.Year());
    tag.SetGenre(old.GetGenreName());
    tag.SetComment(old.Comment());
    return tag;
}

void loadDocumentTags(TDocumentRecord& document)
{
    document.id3v2.reset();
    document.id3v1.reset();
    const QString& file = document.documentFile;
    if (document.sourceKind == SourceKind::Mp3) {
        editor::TID3v2 tag;
        editor::TID3v1 old;
        const bool hasTag = tag.ReadFromFile(file) && tag.Exists();
        const bool hasOld = old.ReadFromFile(file) && old.Exists();
        if (hasTag) {
            // Genre is not copied, so the ID3v1 genre stays whatever the file's own ID3v1 tag
            // held, or the unread tag's starting value.
            old.SetTitle(tag.Title());
            old.SetArtist(tag.Artist());
            old.SetAlbum(tag.Album());
            old.SetTrack(tag.Track());
            old.SetYear(tag.Year());
            old.SetComment(tag.Comment());
            document.id3v2 = tag;
            document.id3v1 = old;
        } else if (hasOld) {
            document.id3v2 = id3v2Of(old);
            document.id3v1 = old;
        }
        return;
    }
    editor::TID3v2 tag;
    // A WMA also reaches this point and is searched for a WAV-style chunk. When the read fails,
    // the document keeps no tag.
    if (ReadId3ChunkFromWave(file, tag) == 0)
        document.id3v2 = tag;
}
