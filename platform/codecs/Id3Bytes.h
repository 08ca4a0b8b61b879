#pragma once
// The bytes of ID3 tags as every tag writer of the suite makes them: text fields as ID3v2.3 frames
// built and rendered by TagLib, the tag header and padding around them, and the 128-byte ID3v1 tag.
// A frame is ISO-8859-1 when its text fits, otherwise UTF-16 with a byte-order mark.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace TagLib {
class String;
namespace ID3v2 {
class Tag;
}
} // namespace TagLib

namespace platform::codecs {

inline constexpr int kId3HeaderSize = 10;
inline constexpr int kId3v1Size = 128;

QString fromTagLib(const TagLib::String& text);
TagLib::String toTagLib(const QString& text);

// A field of a written tag: the id of a text frame ("TIT2", ...), "COMM" for the comment (language
// "eng", empty description) or "WXXX" for the link (empty description), and its text. A link holds
// ISO-8859-1 only (the frame has no other encoding for it): other characters are written
// percent-encoded as UTF-8, which is the same address.
struct Id3Field {
    const char* id;
    QString text;
};

// Adds a frame to tag for each field with text, in the order given.
void addId3Fields(TagLib::ID3v2::Tag& tag, std::initializer_list<Id3Field> fields);

// The frames of tag as ID3v2.3 holds them, without header and padding. TagLib renders them: it turns
// frames and text encodings that version 2.3 lacks into ones it has where it can, and leaves out the
// rest and the frames flagged to be dropped when the tag changes.
QByteArray id3v23Frames(const TagLib::ID3v2::Tag& tag);

// A whole ID3v2.3 tag: header, frames and zero padding up to totalSize (at least 10 + frames).
QByteArray id3v2Tag(const QByteArray& frames, int64_t totalSize);

struct Id3v1Fields {
    QString title;
    QString artist;
    QString album;
    QString year;
    QString comment;
    uint8_t track = 0; // 0: none
    uint8_t genre = 255;
};

// A 128-byte ID3v1 tag: ISO-8859-1 text cut to its fields ("?" for other characters). With a track
// it is an ID3v1.1 tag, whose comment keeps 28 bytes; without one the comment keeps all 30.
QByteArray id3v1Tag(const Id3v1Fields& fields);

} // namespace platform::codecs
