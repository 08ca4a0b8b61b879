#include "editor/tags/ID3v2.h"

#include "common/Log.h"
#include "platform/codecs/Id3Bytes.h"
#include "platform/files/FileIo.h"
#include "platform/files/PendingFile.h"
#include "platform/files/RangeCopy.h"

#include <QFile>

#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2synchdata.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace editor {
namespace {

namespace codecs = platform::codecs;
using TagLib::ID3v2::Frame;

constexpr int kHeaderLength = codecs::kId3HeaderSize;
// A tag written in front of audio is padded to this length, and an old tag longer than this is
// never overwritten in place.
constexpr int64_t kTagRoom = 4096;
// The size field holds 28 bits.
constexpr int64_t kLargestTagBody = (int64_t(1) << 28) - 1;

struct FrameIds {
    const char* current; // versions 2.3 and 2.4
    const char* old;     // version 2.2
};

// The frames of the fields, by the ids they have in the tag read. The first twelve are written, in
// this order; the last four are read only, as second choices when the first ones are empty.
constexpr std::array<FrameIds, 16> kSlots{{
    {"TIT2", "TT2"}, {"TPE1", "TP1"}, {"TALB", "TAL"}, {"TRCK", "TRK"}, {"TYER", "TYE"}, {"TCON", "TCO"},
    {"COMM", "COM"}, {"TCOM", "TCM"}, {"TENC", "TEN"}, {"TCOP", "TCR"}, {"TLAN", "TLA"}, {"WXXX", "WXX"},
    {"TDRC", "TOR"}, {"TOPE", "TOA"}, {"TIT1", "TT1"}, {"TOAL", "TOT"},
}};
enum Slot {
    kTitle, kArtist, kAlbum, kTrack, kYear, kGenre, kComment, kComposer, kEncoder, kCopyright, kLanguage, kLink,
    kYearAlt, kArtistAlt, kTitleAlt, kAlbumAlt, kWrittenSlots = kLink + 1
};

// TagLib 1.13 gives two text frames of version 2.2 the id of another frame: the original artist
// ("TOA") that of the original album, the lyricist ("TXT") that of the original lyricist.
constexpr std::array<FrameIds, 2> kVersion2TextIds{{{"TOPE", "TOA"}, {"TEXT", "TXT"}}};

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimmedField(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

uint32_t bigEndian32(const uchar* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t syncsafe32(const uchar* p)
{
    return uint32_t(p[0] & 0x7f) << 21 | uint32_t(p[1] & 0x7f) << 14 | uint32_t(p[2] & 0x7f) << 7 | uint32_t(p[3] & 0x7f);
}

const uchar* bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const uchar*>(view.data());
}

TagLib::ByteVector byteVector(QByteArrayView bytes)
{
    return TagLib::ByteVector(bytes.data(), unsigned(bytes.size()));
}

// The tag's length from its header: the size field with its bytes taken whole, plus the header and
// the footer when one is flagged; 0 when the file is shorter.
int64_t tagLength(const uchar* header, int64_t fileSize)
{
    int64_t length = int64_t(header[6]) * (1 << 21) + int64_t(header[7]) * (1 << 14) + int64_t(header[8]) * (1 << 7) +
                     int64_t(header[9]);
    length += (header[5] & 0x10) ? 2 * kHeaderLength : kHeaderLength;
    return length > fileSize ? 0 : length;
}

bool isFrameIdChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isFrameId(QByteArrayView id)
{
    return std::all_of(id.begin(), id.end(), isFrameIdChar);
}

std::optional<int> slotOf(QByteArrayView id, uint8_t version)
{
    for (int slot = 0; slot < int(kSlots.size()); ++slot) {
        if (id == QByteArrayView(version == 2 ? kSlots[size_t(slot)].old : kSlots[size_t(slot)].current))
            return slot;
    }
    return std::nullopt;
}

// The genre's name: the first value that is not a bare number, from after its last ")". A number
// ("(17)", or "17" as TagLib gives it) refers to the common genre list, which is not the editor's.
QString genreName(const TagLib::StringList& values)
{
    for (const TagLib::String& value : values) {
        QString name = codecs::fromTagLib(value);
        name = trimmedField(name.mid(name.lastIndexOf(QLatin1Char(')')) + 1));
        bool isNumber = false;
        name.toLongLong(&isNumber);
        if (!name.isEmpty() && !isNumber)
            return name;
    }
    return {};
}

// Whether TagLib read a text encoding past the four of the format for a frame of the fields: it
// keeps the byte as it is and reads the text as noise.
bool hasUnknownEncoding(const Frame& frame)
{
    int encoding = int(TagLib::String::Latin1);
    if (const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(&frame))
        encoding = int(text->textEncoding());
    else if (const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(&frame))
        encoding = int(comment->textEncoding());
    else if (const auto* link = dynamic_cast<const TagLib::ID3v2::UserUrlLinkFrame*>(&frame))
        encoding = int(link->textEncoding());
    return encoding < int(TagLib::String::Latin1) || encoding > int(TagLib::String::UTF8);
}

// Reads the frames of one tag into the slots' texts and the frames kept for a save. The walk through
// the frames is ours: each length is checked against the tag, an empty frame is stepped over rather
// than ending the frames, and a version 2.4 length stored plain is recognised. TagLib reads what
// each frame holds (text encodings, compression, a frame's unsynchronisation, the version 2.2 ids).
class TagReader {
public:
    std::array<QString, kSlots.size()> values;
    // The kept frames as a version 2.3 tag holds them.
    QByteArray kept;

    void read(QByteArrayView tag)
    {
        const uchar* header = bytesOf(tag);
        m_version = header[3];
        const uint8_t flags = header[5];
        if (m_version == 2 && (flags & 0x40))
            return; // a compressed version 2.2 tag: no known way to expand it
        qsizetype end = tag.size();
        if (m_version == 4 && (flags & 0x10))
            end = std::max<qsizetype>(kHeaderLength, end - kHeaderLength);
        QByteArray frames = tag.sliced(kHeaderLength, end - kHeaderLength).toByteArray();
        // Before version 2.4 the whole tag is unsynchronised; from 2.4 on, each frame is, and TagLib
        // undoes it frame by frame when the header it is given says so.
        const bool unsynchronised = flags & 0x80;
        if (unsynchronised && m_version < 4) {
            const TagLib::ByteVector decoded = TagLib::ID3v2::SynchData::decode(byteVector(frames));
            frames = QByteArray(decoded.data(), qsizetype(decoded.size()));
        }
        if ((flags & 0x40) && !skipExtendedHeader(frames))
            return;
        const char tagFlags = char(m_version == 4 && unsynchronised ? 0x80 : 0);
        const char tagHeader[kHeaderLength] = {'I', 'D', '3', char(m_version), 0, tagFlags, 0, 0, 0, 0};
        m_header.setData(TagLib::ByteVector(tagHeader, kHeaderLength));
        readFrames(frames);

        // Frames of a version 2.3 tag are kept as they were read, their flags with them; TagLib
        // carries the others into version 2.3.
        if (m_version == 3) {
            for (const Kept& frame : m_kept)
                kept += frame.asRead;
            return;
        }
        TagLib::ID3v2::Tag converted;
        for (Kept& frame : m_kept)
            converted.addFrame(frame.decoded.release());
        kept = codecs::id3v23Frames(converted);
    }

private:
    struct Kept {
        std::optional<int> slot;        // the field the frame stands in for as a second choice
        QByteArray asRead;              // version 2.3: the frame's bytes
        std::unique_ptr<Frame> decoded; // other versions: the frame as TagLib read it
    };

    uint8_t m_version = 0;
    // What TagLib is told of the tag when it reads a frame: the version, and in version 2.4 whether
    // the frames are unsynchronised.
    TagLib::ID3v2::Header m_header;
    bool m_commentWithoutDescription = false;
    std::vector<Kept> m_kept;
    // Where the zeros that end the frames begin (the padding).
    qsizetype m_paddingFrom = 0;

    // TagLib takes the size of a version 2.3 extended header for that of version 2.4 (which counts
    // its own four bytes), so the header is stepped over here.
    bool skipExtendedHeader(QByteArray& frames) const
    {
        if (frames.size() < 4)
            return false;
        uint64_t length = 0;
        if (m_version == 3)
            length = uint64_t(bigEndian32(bytesOf(frames))) + 4;
        else
            length = syncsafe32(bytesOf(frames));
        if (length < 4 || length > uint64_t(frames.size()))
            return false;
        frames.remove(0, qsizetype(length));
        return true;
    }

    qsizetype idLength() const { return m_version == 2 ? 3 : 4; }
    qsizetype headerLength() const { return m_version == 2 ? 6 : kHeaderLength; }

    // The two readings of the length of the frame at offset, the likelier first (the same one twice
    // where there is one). Version 2.4 says syncsafe, but some writers store the length plain, and a
    // length whose bytes are not syncsafe is taken plain first, as the common readers take it.
    std::array<uint64_t, 2> lengthReadings(QByteArrayView frames, qsizetype offset) const
    {
        const uchar* p = bytesOf(frames) + offset;
        if (m_version == 2) {
            const uint32_t length = uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5];
            return {length, length};
        }
        const uint32_t plain = bigEndian32(p + 4);
        if (m_version != 4)
            return {plain, plain};
        const uint32_t safe = syncsafe32(p + 4);
        if (plain & 0x80808080)
            return {plain, safe};
        return {safe, plain};
    }

    // Whether the frames may go on at offset as a length says: they end there (at the end of the
    // tag, or with the padding), or a frame header starts there whose length fits the tag.
    bool nextFrameChecksOut(QByteArrayView frames, uint64_t offset) const
    {
        if (offset >= uint64_t(m_paddingFrom))
            return offset <= uint64_t(frames.size());
        if (offset + uint64_t(headerLength()) > uint64_t(frames.size()) ||
            !isFrameId(frames.sliced(qsizetype(offset), idLength())))
            return false;
        const uint64_t room = uint64_t(frames.size()) - offset - uint64_t(headerLength());
        const std::array<uint64_t, 2> lengths = lengthReadings(frames, qsizetype(offset));
        return lengths[0] <= room || lengths[1] <= room;
    }

    // Walks the frames as the common readers do: each frame's length is the reading that leads to
    // the next frame (or the end), and a frame whose id is not one is stepped over when its length
    // leads on, so neither a writer's plain lengths nor one bad frame lose the frames after it.
    void readFrames(QByteArrayView frames)
    {
        m_paddingFrom = frames.size();
        while (m_paddingFrom > 0 && frames[m_paddingFrom - 1] == 0)
            --m_paddingFrom;
        qsizetype offset = 0;
        // A zero where a frame would start is padding, whatever follows it.
        while (offset + headerLength() <= frames.size() && offset < m_paddingFrom && frames[offset] != 0) {
            const qsizetype start = offset + headerLength();
            const std::array<uint64_t, 2> lengths = lengthReadings(frames, offset);
            const auto leadsOn = std::find_if(lengths.begin(), lengths.end(), [&](uint64_t length) {
                return nextFrameChecksOut(frames, uint64_t(start) + length);
            });
            const uint64_t length = leadsOn == lengths.end() ? lengths[0] : *leadsOn;
            const QByteArrayView id = frames.sliced(offset, idLength());
            if (!isFrameId(id)) {
                if (leadsOn == lengths.end())
                    break; // not a frame: what follows the frames
                qCInfo(lcCommon) << "an ID3v2 frame without a valid id is stepped over";
                offset = start + qsizetype(length);
                continue;
            }
            if (length > uint64_t(frames.size() - start)) {
                qCInfo(lcCommon) << "an ID3v2 frame runs past the end of its tag; the frames after it are not read";
                break;
            }
            const uchar* p = bytesOf(frames) + offset;
            const uint16_t flags = m_version == 2 ? 0 : uint16_t(p[8] << 8 | p[9]);
            const qsizetype end = start + qsizetype(length);
            readFrame(id, flags, frames.sliced(start, end - start), frames.sliced(offset, end - offset));
            offset = end;
        }
    }

    // The frame as TagLib reads it; null when it reads nothing from it. TagLib is given the frame
    // with its length in the form the format says, and without a group byte, which TagLib would
    // take for the first byte of the frame's content.
    std::unique_ptr<Frame> decoded(QByteArrayView id, uint16_t flags, QByteArrayView data) const
    {
        const uint16_t grouped = m_version == 4 ? 0x0040 : 0x0020;
        // In version 2.3 the group byte comes first only when the frame is neither compressed nor
        // encrypted; a frame that is cannot be read anyway.
        if (m_version > 2 && (flags & grouped) && (m_version == 4 || !(flags & 0x00c0))) {
            data = data.sliced(std::min<qsizetype>(1, data.size()));
            flags &= uint16_t(~grouped);
        }
        if (data.isEmpty())
            return {};
        const auto length = unsigned(data.size());
        TagLib::ByteVector frame = byteVector(id);
        if (m_version == 2)
            frame.append(TagLib::ByteVector::fromUInt(length).mid(1));
        else if (m_version == 3)
            frame.append(TagLib::ByteVector::fromUInt(length) + TagLib::ByteVector::fromShort(short(flags)));
        else
            frame.append(TagLib::ID3v2::SynchData::fromUInt(length) + TagLib::ByteVector::fromShort(short(flags)));
        frame.append(byteVector(data));
        std::unique_ptr<Frame> read(TagLib::ID3v2::FrameFactory::instance()->createFrame(frame, &m_header));
        if (!read || hasUnknownEncoding(*read))
            return {};
        using TagLib::ID3v2::TextIdentificationFrame;
        const auto* text = dynamic_cast<const TextIdentificationFrame*>(read.get());
        for (const FrameIds& ids : kVersion2TextIds) {
            if (m_version == 2 && text && id == QByteArrayView(ids.old)) {
                auto renamed = std::make_unique<TextIdentificationFrame>(TagLib::ByteVector(ids.current, 4), text->textEncoding());
                renamed->setText(text->fieldList());
                return renamed;
            }
        }
        return read;
    }

    void readFrame(QByteArrayView id, uint16_t flags, QByteArrayView data, QByteArrayView asRead)
    {
        std::unique_ptr<Frame> frame = decoded(id, flags, data);
        std::optional<int> slot = slotOf(id, m_version);
        // TagLib knows some frames by another id ("TRDC" is taken for the date "TDRC"): such a frame
        // is read as TagLib reads it.
        if (!slot && frame)
            slot = slotOf(QByteArrayView(frame->frameID().data(), frame->frameID().size()), 4);
        // A later frame of a second choice replaces an earlier one wholly, in what is read and in
        // what is kept, even where it cannot be read or kept itself.
        if (slot && *slot >= kWrittenSlots) {
            values[size_t(*slot)].clear();
            std::erase_if(m_kept, [&slot](const Kept& kept) { return kept.slot == slot; });
        }
        if (slot && frame)
            readSlot(*slot, *frame);
        if (slot && *slot < kWrittenSlots)
            return; // written from the fields
        if (m_version == 3) {
            // A frame flagged to be dropped when the tag changes is not carried over.
            if (!(flags & 0x8000))
                m_kept.push_back({slot, asRead.toByteArray(), nullptr});
            return;
        }
        // TagLib would write an encrypted frame's bytes as plain ones, and its version 2.3 form of a
        // date is a second year frame beside the one of the year field.
        if (!frame || (m_version == 4 && (flags & 0x0004)) || frame->frameID() == "TDRC")
            return;
        m_kept.push_back({slot, {}, std::move(frame)});
    }

    void readSlot(int slot, const Frame& frame)
    {
        if (slot == kComment) {
            const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(&frame);
            if (!comment)
                return;
            const bool described = !comment->description().isEmpty();
            // A comment without a description is the comment; described ones (a player's private
            // notes) only stand in while there is none.
            if (described && m_commentWithoutDescription)
                return;
            m_commentWithoutDescription = m_commentWithoutDescription || !described;
            values[size_t(slot)] = codecs::fromTagLib(comment->text());
            return;
        }
        if (slot == kLink) {
            const auto* link = dynamic_cast<const TagLib::ID3v2::UserUrlLinkFrame*>(&frame);
            if (link)
                values[size_t(slot)] = codecs::fromTagLib(link->url());
            return;
        }
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(&frame);
        if (!text)
            return;
        const TagLib::StringList texts = text->fieldList();
        if (slot == kGenre)
            values[size_t(slot)] = genreName(texts);
        else // the first value only, where several follow one another
            values[size_t(slot)] = texts.isEmpty() ? QString() : codecs::fromTagLib(texts.front());
    }
};

// Closes a descriptor when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int release() { return std::exchange(fd, -1); }
};

// Lets the owner write the file ("clearing its attributes"). False when the file is missing.
bool makeWritable(const QByteArray& path, const QString& fileName)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0) {
        qCWarning(lcCommon) << "cannot save the ID3v2 tag of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        qCWarning(lcCommon) << "cannot save an ID3v2 tag in" << fileName << ": it is not a file";
        return false;
    }
    if ((info.st_mode & S_IWUSR) == 0 && ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) != 0) {
        qCWarning(lcCommon) << "cannot make" << fileName << "writable:" << platform::systemErrorText(errno);
        return false;
    }
    return true;
}

// Copies count bytes from in at from to out at to: through the kernel where it can, else through
// a buffer.
bool copyRange(int in, int64_t from, int out, int64_t to, int64_t count)
{
    platform::RangeCopier copier;
    return copier.copy(in, from, out, to, count) == platform::RangeCopier::Result::Ok;
}

} // namespace

TID3v2::TID3v2()
{
    ResetData();
}

void TID3v2::ResetData()
{
    m_exists = false;
    m_versionId = 0;
    m_size = 0;
    for (QString* text : {&m_title, &m_artist, &m_album, &m_year, &m_genre, &m_comment, &m_composer, &m_encoder,
                          &m_copyright, &m_language, &m_link})
        text->clear();
    m_track = 0;
    m_kept.clear();
}

void TID3v2::SetTitle(const QString& value) { m_title = trimmedField(value); }
void TID3v2::SetArtist(const QString& value) { m_artist = trimmedField(value); }
void TID3v2::SetAlbum(const QString& value) { m_album = trimmedField(value); }
void TID3v2::SetYear(const QString& value) { m_year = trimmedField(value); }
void TID3v2::SetGenre(const QString& value) { m_genre = trimmedField(value); }
void TID3v2::SetComment(const QString& value) { m_comment = trimmedField(value); }
void TID3v2::SetComposer(const QString& value) { m_composer = trimmedField(value); }
void TID3v2::SetEncoder(const QString& value) { m_encoder = trimmedField(value); }
void TID3v2::SetCopyright(const QString& value) { m_copyright = trimmedField(value); }
void TID3v2::SetLanguage(const QString& value) { m_language = trimmedField(value); }
void TID3v2::SetLink(const QString& value) { m_link = trimmedField(value); }

bool TID3v2::ReadFromFile(const QString& fileName)
{
    ResetData();
    const Descriptor file(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        qCWarning(lcCommon) << "cannot read the ID3v2 tag of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    QByteArray tag(kHeaderLength, 0);
    if (platform::readAt(file.fd, tag.data(), kHeaderLength, 0) != kHeaderLength) {
        qCWarning(lcCommon) << "cannot read the start of" << fileName;
        return false;
    }
    if (tag.startsWith("ID3")) {
        const int64_t length = tagLength(bytesOf(tag), info.st_size);
        if (length > kHeaderLength) {
            tag.resize(qsizetype(length));
            const int64_t got = platform::readAt(file.fd, tag.data() + kHeaderLength, length - kHeaderLength, kHeaderLength);
            tag.resize(kHeaderLength + qsizetype(std::max<int64_t>(got, 0)));
        }
    }
    readTag(tag, info.st_size);
    return true;
}

bool TID3v2::ReadFromBytes(QByteArrayView bytes)
{
    ResetData();
    if (bytes.size() < kHeaderLength)
        return false;
    readTag(bytes, bytes.size());
    return true;
}

void TID3v2::readTag(QByteArrayView bytes, int64_t fileSize)
{
    if (!bytes.startsWith("ID3"))
        return;
    m_exists = true;
    m_versionId = uint8_t(bytes[3]);
    const int64_t length = tagLength(bytesOf(bytes), fileSize);
    m_size = int32_t(length);
    if (m_versionId < 2 || m_versionId > 4 || length <= 0)
        return;

    TagReader reader;
    reader.read(bytes.first(std::min<qsizetype>(bytes.size(), qsizetype(length))));
    const auto& v = reader.values;
    const auto value = [&v](int slot) { return trimmedField(v[size_t(slot)]); };
    const auto firstOf = [&value](int slot, int second) { return value(slot).isEmpty() ? value(second) : value(slot); };
    SetTitle(firstOf(kTitle, kTitleAlt));
    SetArtist(firstOf(kArtist, kArtistAlt));
    SetAlbum(firstOf(kAlbum, kAlbumAlt));
    QString track = value(kTrack);
    track = track.left(track.indexOf(QLatin1Char('/')));
    bool isNumber = false;
    const qlonglong number = track.toLongLong(&isNumber);
    m_track = isNumber ? uint8_t(number & 0xff) : 0;
    SetYear(value(kYear).isEmpty() ? value(kYearAlt).left(4) : value(kYear));
    const QString genre = value(kGenre);
    SetGenre(genre.mid(genre.lastIndexOf(QLatin1Char(')')) + 1));
    SetComment(value(kComment));
    SetComposer(value(kComposer));
    SetEncoder(value(kEncoder));
    SetCopyright(value(kCopyright));
    SetLanguage(value(kLanguage));
    SetLink(value(kLink));
    m_kept = reader.kept;
}

QByteArray TID3v2::TagBytes() const
{
    return buildTag(m_kept, kTagRoom);
}

QByteArray TID3v2::buildTag(const QByteArray& kept, int64_t length) const
{
    TagLib::ID3v2::Tag fields;
    codecs::addId3Fields(fields, {{"TIT2", m_title},
                                  {"TPE1", m_artist},
                                  {"TALB", m_album},
                                  {"TRCK", m_track != 0 ? QString::number(m_track) : QString()},
                                  {"TYER", m_year},
                                  {"TCON", m_genre},
                                  {"COMM", m_comment},
                                  {"TCOM", m_composer},
                                  {"TENC", m_encoder},
                                  {"TCOP", m_copyright},
                                  {"TLAN", m_language},
                                  {"WXXX", m_link}});
    const QByteArray frames = codecs::id3v23Frames(fields) + kept;
    if (std::max<int64_t>(length - kHeaderLength, frames.size()) > kLargestTagBody) {
        qCWarning(lcCommon) << "an ID3v2 tag of" << kHeaderLength + frames.size() << "bytes is larger than the format allows";
        return {};
    }
    return codecs::id3v2Tag(frames, length);
}

bool TID3v2::SaveToFile(const QString& fileName)
{
    // The tag the file has now: its room, and its frames that the fields do not hold.
    TID3v2 old;
    old.ReadFromFile(fileName);
    const QByteArray path = QFile::encodeName(fileName);
    const QByteArray frames = buildTag(old.m_kept, 0);
    if (frames.isEmpty() || !makeWritable(path, fileName))
        return false;

    const int64_t oldLength = old.m_size;
    if (old.m_exists && oldLength >= frames.size() && oldLength <= kTagRoom) {
        const QByteArray tag = buildTag(old.m_kept, oldLength);
        const Descriptor file(::open(path.constData(), O_WRONLY | O_CLOEXEC));
        if (file.fd < 0 || !platform::writeAt(file.fd, tag.constData(), tag.size(), 0)) {
            qCWarning(lcCommon) << "cannot write the ID3v2 tag of" << fileName << ":" << platform::systemErrorText(errno);
            return false;
        }
        return true;
    }

    const QByteArray tag = buildTag(old.m_kept, kTagRoom);
    Descriptor in(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0) {
        qCWarning(lcCommon) << "cannot read" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    platform::PendingFile pending(fileName);
    if (!pending.isValid()) {
        qCWarning(lcCommon).noquote() << "cannot save the ID3v2 tag of" << fileName << ":" << pending.errorText();
        return false;
    }
    const Descriptor out(::open(QFile::encodeName(pending.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    // The audio follows the old tag; a tag that claims more than the file is skipped by nothing.
    const int64_t audioStart = old.m_exists ? std::min<int64_t>(oldLength, info.st_size) : 0;
    if (out.fd < 0 || !platform::writeAt(out.fd, tag.constData(), tag.size(), 0) ||
        !copyRange(in.fd, audioStart, out.fd, tag.size(), info.st_size - audioStart)) {
        qCWarning(lcCommon) << "cannot write the new version of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    if (!pending.commit(platform::PendingFile::Durability::Durable)) {
        qCWarning(lcCommon).noquote() << "cannot save the ID3v2 tag of" << fileName << ":" << pending.errorText();
        return false;
    }
    // The old file goes when its last descriptor closes, and freeing a large file's blocks takes
    // the file system tens of milliseconds: a helper thread closes it, so the save does not wait.
    std::thread([fd = in.release()] { ::close(fd); }).detach();
    return true;
}

} // namespace editor
