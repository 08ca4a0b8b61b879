/*
 * Builds ID3 tag bytes, using TagLib for the ID3v2 frames and building the tag headers and the
 * ID3v1 record by hand. addId3Fields turns each non-empty field into a TagLib frame through
 * frameOf. id3v23Frames renders a tag as version 2.3 and keeps only the frame bytes, dropping
 * TagLib's header and padding. id3v2Tag wraps such frames in a fresh header, zero-padded to a
 * requested size. id3v1Tag fills the fixed record field by field.
 */
#include "platform/codecs/Id3Bytes.h"

#include <QList>
#include <QtEndian>

#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <cstring>

namespace platform::codecs {

namespace {

bool fitsLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

TagLib::String::Type encodingFor(const QString& text)
{
    // The encoding is chosen per frame: Latin-1 only when every character fits, otherwise UTF-16.
    return fitsLatin1(text) ? TagLib::String::Latin1 : TagLib::String::UTF16;
}

// The link as ISO-8859-1 bytes; characters beyond it become percent-encoded UTF-8.
TagLib::String latin1Link(const QString& link)
{
    std::string bytes;
    // Example: "é" (U+00E9) stays one byte, while "€" becomes its UTF-8 bytes E2 82 AC, written as
    // "%E2%82%AC".
    for (char32_t c : link.toUcs4()) {
        if (c <= 0xFF) {
            bytes.push_back(char(c));
            continue;
        }
        for (char b : QString::fromUcs4(&c, 1).toUtf8()) {
            static const char hex[] = "0123456789ABCDEF";
            bytes.push_back('%');
            bytes.push_back(hex[uint8_t(b) >> 4]);
            bytes.push_back(hex[uint8_t(b) & 0xF]);
        }
    }
    return TagLib::String(bytes, TagLib::String::Latin1);
}

TagLib::ID3v2::Frame* frameOf(const Id3Field& field)
{
    // Comments get the language "eng"; WXXX links are always Latin-1; every other id becomes a
    // text frame.
    if (std::strcmp(field.id, "COMM") == 0) {
        auto* frame = new TagLib::ID3v2::CommentsFrame(encodingFor(field.text));
        frame->setLanguage("eng");
        frame->setText(toTagLib(field.text));
        return frame;
    }
    if (std::strcmp(field.id, "WXXX") == 0) {
        auto* frame = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::Latin1);
        frame->setUrl(latin1Link(field.text));
        return frame;
    }
    // Exactly four characters of the id are taken as the frame id.
    auto* frame = new TagLib::ID3v2::TextIdentificationFrame(TagLib::ByteVector(field.id, 4), encodingFor(field.text));
    frame->setText(toTagLib(field.text));
    return frame;
}

// The length of the frames at the start of data (ID3v2.3 frame headers), up to the padding.
int framesLength(const QByteArray& data)
{
    int at = 0;
    // Walks the ten-byte frame headers using the plain big-endian size at offset 4. It stops at a
    // zero byte (padding) or at a size that would run past the data, so the result never exceeds
    // data.size().
    while (at + kId3HeaderSize <= data.size() && data[at] != '\0') {
        const uint32_t size = qFromBigEndian<uint32_t>(data.constData() + at + 4);
        if (size > uint32_t(data.size() - at - kId3HeaderSize))
            break;
        at += kId3HeaderSize + int(size);
    }
    return at;
}

// ISO-8859-1 bytes of text, "?" for other characters, cut to width.
QByteArray latin1Field(const QString& text, int width)
{
    QByteArray bytes;
    for (QChar c : text.left(width))
        bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    return bytes;
}

} // namespace

QString fromTagLib(const TagLib::String& text)
{
    // to8Bit(true) yields UTF-8, matching toTagLib below.
    return QString::fromStdString(text.to8Bit(true));
}

TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

void addId3Fields(TagLib::ID3v2::Tag& tag, std::initializer_list<Id3Field> fields)
{
    for (const Id3Field& field : fields) {
        if (!field.text.isEmpty())
            tag.addFrame(frameOf(field));
    }
}

QByteArray id3v23Frames(const TagLib::ID3v2::Tag& tag)
{
    // The render starts with a tag header and may end in padding; both are cut off, leaving only
    // the frames.
    const TagLib::ByteVector rendered = tag.render(TagLib::ID3v2::v3);
    const QByteArray body(rendered.data() + kId3HeaderSize, int(rendered.size()) - kId3HeaderSize);
    return body.left(framesLength(body));
}

QByteArray id3v2Tag(const QByteArray& frames, int64_t totalSize)
{
    // The tag is never smaller than its header plus frames; a larger totalSize leaves zero padding
    // after the frames.
    const int64_t size = std::max<int64_t>(totalSize, kId3HeaderSize + frames.size());
    QByteArray tag(qsizetype(size), '\0');
    const uint32_t bodySize = uint32_t(size - kId3HeaderSize);
    tag[0] = 'I';
    tag[1] = 'D';
    tag[2] = '3';
    tag[3] = 3;
    // The size is synchrosafe, seven bits per byte. Example: a body of 1,000 gives 0, 0, 7, 104,
    // since 7 × 128 + 104 = 1,000. Bytes 4 and 5 (revision, flags) stay zero.
    tag[6] = char((bodySize >> 21) & 0x7F);
    tag[7] = char((bodySize >> 14) & 0x7F);
    tag[8] = char((bodySize >> 7) & 0x7F);
    tag[9] = char(bodySize & 0x7F);
    std::copy(frames.begin(), frames.end(), tag.begin() + kId3HeaderSize);
    return tag;
}

// Built here rather than by TagLib's ID3v1 tag, which always writes version 1.1 (a comment of 30
// bytes loses its last two) and leaves a field empty when its text is not all ISO-8859-1.
QByteArray id3v1Tag(const Id3v1Fields& fields)
{
    QByteArray tag(kId3v1Size, '\0');
    const auto put = [&tag](int offset, int width, const QString& text) {
        const QByteArray bytes = latin1Field(text, width);
        std::copy(bytes.begin(), bytes.end(), tag.begin() + offset);
    };
    tag.replace(0, 3, "TAG");
    put(3, 30, fields.title);
    put(33, 30, fields.artist);
    put(63, 30, fields.album);
    put(93, 4, fields.year);
    // With a track, the comment gets 28 bytes and byte 125 stays zero, which marks byte 126 as the
    // track number. Without one, the comment takes all 30 bytes.
    if (fields.track != 0) {
        put(97, 28, fields.comment);
        tag[126] = char(fields.track);
    } else {
        put(97, 30, fields.comment);
    }
    tag[127] = char(fields.genre);
    return tag;
}

} // namespace platform::codecs
