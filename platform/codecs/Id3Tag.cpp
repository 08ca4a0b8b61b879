/*
 * Converts the song information record to ID3 bytes and back, with TagLib doing the frame work.
 * Writing builds a TagLib ID3v2 tag from the record, renders it as ID3v2.3 frames, and wraps them
 * in a header and padding sized by newId3TagSize; id3v1Tag makes the 128-byte trailer. Reading
 * wraps bytes or a file in a TagLib stream and lets MPEG::File find the tags. The record is filled
 * from the ID3v2 tag when there is one, else from the ID3v1 tag.
 */
#include "platform/codecs/Id3Tag.h"

#include <QFile>

#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/urllinkframe.h>

namespace platform::codecs {

namespace {

// The track as the record holds it: the number before a "/" (of "3/12"), cut to the field's width
// and without blanks at either end, also where the cut left one ("Tl x" gives "Tl"). Reading and
// writing both go through it, so a track read from a file is written back as it was read.
QString recordTrack(const QString& text)
{
    char field[sizeof(TID3InfoRecord::track)];
    setSongInfoText(field, text.section(QLatin1Char('/'), 0, 0).trimmed());
    return songInfoText(field).trimmed();
}

// Takes the first genre field that yields a name. A plain number is looked up in TagLib's ID3v1
// genre list, and a "(number)name" form keeps what follows the last ")", so "(3)Custom" gives
// "Custom". When that leaves nothing, as with "(3)" alone, the next field is tried; with no fields
// left the result is empty.
QString genreName(const TagLib::StringList& fields)
{
    for (const TagLib::String& field : fields) {
        QString text = fromTagLib(field).trimmed();
        bool numeric = false;
        const int number = text.toInt(&numeric);
        if (numeric)
            text = fromTagLib(TagLib::ID3v1::genre(number));
        else if (text.startsWith(QLatin1Char('(')) && text.contains(QLatin1Char(')')))
            text = text.mid(text.lastIndexOf(QLatin1Char(')')) + 1).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Among the frames of one id, returns the first FrameType whose description is empty, else the
// first of that type, else null; frames of another class are passed over.
template <typename FrameType>
FrameType* preferEmptyDescription(const TagLib::ID3v2::FrameList& frames)
{
    FrameType* first = nullptr;
    for (TagLib::ID3v2::Frame* frame : frames) {
        auto* typed = dynamic_cast<FrameType*>(frame);
        if (!typed)
            continue;
        if (typed->description().isEmpty())
            return typed;
        if (!first)
            first = typed;
    }
    return first;
}

void fromId3v2(const TagLib::ID3v2::Tag& tag, TID3InfoRecord* record)
{
    const TagLib::ID3v2::FrameListMap& map = tag.frameListMap();
    // An id the tag lacks gives an empty list, so the lambdas below handle a missing frame like an
    // empty one; text reads only the first frame of an id.
    const auto frames = [&map](const char* id) {
        const auto it = map.find(TagLib::ByteVector(id, 4));
        return it == map.end() ? TagLib::ID3v2::FrameList() : it->second;
    };
    const auto text = [&frames](const char* id) {
        const TagLib::ID3v2::FrameList list = frames(id);
        return list.isEmpty() ? QString() : fromTagLib(list.front()->toString());
    };

    setSongInfoText(record->title, text("TIT2"));
    setSongInfoText(record->artist, text("TPE1"));
    setSongInfoText(record->album, text("TALB"));
    // TYER is the version 2.3 year frame; the 2.4 timestamp TDRC is the fallback, and only four
    // characters are kept, so "YYYY-MM-DD" gives "YYYY".
    QString year = text("TYER");
    if (year.isEmpty())
        year = text("TDRC");
    setSongInfoText(record->year, year.left(4));
    // Each TCON text frame sets the genre again, so the last one decides it, even when its name
    // comes out empty.
    for (TagLib::ID3v2::Frame* frame : frames("TCON"))
        if (auto* genre = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
            setSongInfoText(record->genre, genreName(genre->fieldList()));
    if (auto* comment = preferEmptyDescription<TagLib::ID3v2::CommentsFrame>(frames("COMM")))
        setSongInfoText(record->comment, fromTagLib(comment->text()));
    setSongInfoText(record->composer, text("TCOM"));
    setSongInfoText(record->copyright, text("TCOP"));
    setSongInfoText(record->language, text("TLAN"));
    setSongInfoText(record->track, recordTrack(text("TRCK")));
    if (auto* link = preferEmptyDescription<TagLib::ID3v2::UserUrlLinkFrame>(frames("WXXX")))
        setSongInfoText(record->link, fromTagLib(link->url()));
}

void fromId3v1(const TagLib::ID3v1::Tag& tag, TID3InfoRecord* record)
{
    setSongInfoText(record->title, fromTagLib(tag.title()));
    setSongInfoText(record->artist, fromTagLib(tag.artist()));
    setSongInfoText(record->album, fromTagLib(tag.album()));
    setSongInfoText(record->year, tag.year() ? QString::number(tag.year()) : QString());
    setSongInfoText(record->genre, fromTagLib(tag.genre()));
    setSongInfoText(record->comment, fromTagLib(tag.comment()));
    setSongInfoText(record->track, tag.track() ? QString::number(tag.track()) : QString());
}

// Only tags are read, not audio properties. The record is reset as soon as the stream is a valid
// MPEG file, so a false result after that leaves it cleared. An ID3v2 tag wins over an ID3v1 tag;
// the two are never merged.
bool fromFile(TagLib::IOStream* stream, TID3InfoRecord* record)
{
    TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid())
        return false;
    *record = emptySongInfo();
    if (file.hasID3v2Tag()) {
        fromId3v2(*file.ID3v2Tag(), record);
        return true;
    }
    if (file.hasID3v1Tag()) {
        fromId3v1(*file.ID3v1Tag(), record);
        return true;
    }
    return false;
}

} // namespace

QByteArray id3v2Frames(const TID3InfoRecord& record)
{
    TagLib::ID3v2::Tag tag;
    // The order here is the frame order of the tag; the track passes through recordTrack as on
    // reading, so "3/12" is written as "3".
    addId3Fields(tag, {{"TIT2", songInfoText(record.title)},
                       {"TPE1", songInfoText(record.artist)},
                       {"TALB", songInfoText(record.album)},
                       {"TRCK", recordTrack(songInfoText(record.track))},
                       {"TYER", songInfoText(record.year)},
                       {"TCON", songInfoText(record.genre)},
                       {"COMM", songInfoText(record.comment)},
                       {"TCOM", songInfoText(record.composer)},
                       {"TCOP", songInfoText(record.copyright)},
                       {"TLAN", songInfoText(record.language)},
                       {"WXXX", songInfoText(record.link)}});
    return id3v23Frames(tag);
}

int64_t newId3TagSize(int64_t framesSize)
{
    const int64_t needed = kId3HeaderSize + framesSize;
    // Header plus frames at or below kNewId3TagSize get the minimum; above it they round up to a
    // multiple of 1,024: 5,000 bytes of frames need 5,010, giving 5,120.
    return needed <= kNewId3TagSize ? kNewId3TagSize : (needed + 1023) / 1024 * 1024;
}

QByteArray id3TagBytes(const TID3InfoRecord& record)
{
    const QByteArray frames = id3v2Frames(record);
    return id3v2Tag(frames, newId3TagSize(frames.size()));
}

std::optional<int64_t> id3v2TagSize(const QByteArray& firstBytes)
{
    // Bytes that are too short or do not start with "ID3" mean no tag (0), not a damaged one.
    if (firstBytes.size() < kId3HeaderSize || !firstBytes.startsWith("ID3"))
        return int64_t(0);
    const auto byte = [&firstBytes](int i) { return uint8_t(firstBytes[i]); };
    // Version byte 3 must be 2 to 4, the revision byte not 0xFF, and each size byte must have its
    // top bit clear, because the size is synchsafe.
    if (byte(3) < 2 || byte(3) > 4 || byte(4) == 0xFF)
        return std::nullopt;
    for (int i = 6; i < 10; ++i)
        if (byte(i) & 0x80)
            return std::nullopt;
    // Seven bits per byte: size bytes 00 00 02 01 give 2 << 7 | 1 = 257 bytes after the header,
    // 267 in all.
    const int64_t body = int64_t(byte(6)) << 21 | int64_t(byte(7)) << 14 | int64_t(byte(8)) << 7 | byte(9);
    // Only version 2.4 has a footer, flagged by bit 0x10 of byte 5; it adds another 10 bytes.
    const bool footer = byte(3) == 4 && (byte(5) & 0x10);
    return kId3HeaderSize + body + (footer ? kId3HeaderSize : 0);
}

bool songInfoFromTagBytes(const QByteArray& bytes, TID3InfoRecord* record)
{
    TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
    return fromFile(&stream, record);
}

bool songInfoFromMp3File(const QString& path, TID3InfoRecord* record)
{
    TagLib::FileStream stream(QFile::encodeName(path).constData(), true);
    return stream.isOpen() && fromFile(&stream, record);
}

QByteArray id3v1Tag(const TID3InfoRecord& record)
{
    Id3v1Fields fields{songInfoText(record.title), songInfoText(record.artist), songInfoText(record.album),
                       songInfoText(record.year), songInfoText(record.comment)};
    bool numeric = false;
    // The whole track text must be a number, so "3/12" gives no track here; only 1 to 255 fits the
    // single byte of ID3v1.1, and 0 stays "none".
    const int track = songInfoText(record.track).toInt(&numeric);
    if (numeric && track >= 1 && track <= 255)
        fields.track = uint8_t(track);
    fields.genre = uint8_t(TagLib::ID3v1::genreIndex(toTagLib(songInfoText(record.genre))) & 0xFF);
    return id3v1Tag(fields);
}

} // namespace platform::codecs
