/*
 * Reads and writes a 128-byte ID3v1 tag at the end of a file through plain descriptors.
 * ReadFromFile reads the last bytes, mends a blank track marker and lets TagLib's ID3v1 parser
 * decode them, and the setters then trim each field. SaveToFile builds the tag from the fields
 * with codecs::id3v1Tag and writes it over the old tag or after the audio. The genre table maps
 * the genre byte to the editor's names.
 */
#include "editor/tags/ID3v1.h"

#include "common/Log.h"
#include "platform/codecs/Id3Bytes.h"
#include "platform/files/FileIo.h"

#include <QFile>

#include <taglib/id3v1tag.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {
namespace {

namespace codecs = platform::codecs;

constexpr int kTagLength = codecs::kId3v1Size;
constexpr int kTextLength = 30;
constexpr int kYearLength = 4;
// Byte 125 is the zero (or blank) that marks an ID3v1.1 track, and byte 126 holds the track
// number.
constexpr int kTrackMarkAt = 125;
constexpr int kTrackAt = 126;

// At most length characters, without trailing blanks and control characters.
QString fieldText(const QString& text, int length)
{
    qsizetype end = std::min<qsizetype>(text.size(), length);
    // Any character at or below 0x20 counts as trailing, and the cut to length comes first.
    // Example: "Song   x" with length 6 is cut to "Song  ", then trimmed to "Song". A text of only
    // blanks becomes empty.
    while (end > 0 && text[end - 1].unicode() <= 0x20)
        --end;
    return text.left(end);
}

// TagLib's reading of the 128 bytes of a tag.
class ReadTag : public TagLib::ID3v1::Tag {
public:
    // TagLib's parse is protected, hence the subclass; the bytes are wrapped by size, without the
    // QByteArray's terminator.
    explicit ReadTag(const QByteArray& bytes) { parse(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size()))); }
};

// Owns one descriptor and closes it on every return path; copying is deleted so that it is closed
// only once.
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
};

} // namespace

TID3v1::TID3v1()
{
    ResetData();
}

void TID3v1::ResetData()
{
    m_exists = false;
    // A reset tag reports version 1, no track, and genre 255, which GetGenreName maps to an empty
    // name.
    m_versionId = 1;
    m_title.clear();
    m_artist.clear();
    m_album.clear();
    m_year.clear();
    m_comment.clear();
    m_track = 0;
    m_genre = 255;
}

void TID3v1::SetTitle(const QString& value) { m_title = fieldText(value, kTextLength); }
void TID3v1::SetArtist(const QString& value) { m_artist = fieldText(value, kTextLength); }
void TID3v1::SetAlbum(const QString& value) { m_album = fieldText(value, kTextLength); }
void TID3v1::SetYear(const QString& value) { m_year = fieldText(value, kYearLength); }
void TID3v1::SetComment(const QString& value) { m_comment = fieldText(value, kTextLength); }

bool TID3v1::ReadFromFile(const QString& fileName)
{
    ResetData();
    // A failed open leaves fd at -1, which the check below reports; the destructor then closes
    // nothing.
    const Descriptor file(::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        qCWarning(lcCommon) << "cannot read the ID3v1 tag of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    QByteArray tag(kTagLength, 0);
    // Files shorter than the tag are refused before readAt, so the offset st_size - 128 is never
    // negative; a short read also fails.
    if (info.st_size < kTagLength || platform::readAt(file.fd, tag.data(), kTagLength, info.st_size - kTagLength) != kTagLength) {
        qCWarning(lcCommon) << "cannot read the last" << kTagLength << "bytes of" << fileName;
        return false;
    }
    // Without the "TAG" mark the read still succeeds, with Exists() false and the fields left
    // reset.
    if (!tag.startsWith("TAG"))
        return true;
    m_exists = true;
    const char mark = tag[kTrackMarkAt];
    const char track = tag[kTrackAt];
    // Example: bytes 125 and 126 holding 0 and 7 give version 2 with track 7; 0 and 0, or a blank
    // and a blank, give version 1.
    const bool withTrack = (mark == 0 && track != 0) || (mark == ' ' && track != ' ');
    m_versionId = withTrack ? 2 : 1;
    // TagLib takes a track only after a zero; some writers put a blank there.
    if (withTrack)
        tag[kTrackMarkAt] = 0;
    const ReadTag read(tag);
    SetTitle(codecs::fromTagLib(read.title()));
    SetArtist(codecs::fromTagLib(read.artist()));
    SetAlbum(codecs::fromTagLib(read.album()));
    SetYear(read.year() != 0 ? QString::number(read.year()) : QString());
    SetComment(codecs::fromTagLib(read.comment()));
    // TagLib reports a track only when byte 125 is zero and 126 is not, which the mending above
    // ensures for tags with a track; all others read 0.
    m_track = uint8_t(read.track());
    // The byte is kept as it is, also when it lies past the table.
    m_genre = uint8_t(read.genreNumber());
    return true;
}

bool TID3v1::SaveToFile(const QString& fileName)
{
    // The tag is built from the fields as the setters trimmed them, before the file is looked at.
    const QByteArray tag = codecs::id3v1Tag({m_title, m_artist, m_album, m_year, m_comment, m_track, m_genre});
    const QByteArray path = QFile::encodeName(fileName);
    struct stat info;
    // stat and chmod follow a symbolic link, so the checks and the mode change apply to the file
    // it names.
    if (::stat(path.constData(), &info) != 0) {
        qCWarning(lcCommon) << "cannot save the ID3v1 tag of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        qCWarning(lcCommon) << "cannot save an ID3v1 tag in" << fileName << ": it is not a file";
        return false;
    }
    // Only the owner's write bit is added; the other permission, set-id and sticky bits kept by
    // the 07777 mask stay as they were. The changed mode remains whether or not the save then
    // succeeds.
    if ((info.st_mode & S_IWUSR) == 0 && ::chmod(path.constData(), (info.st_mode & 07777) | S_IWUSR) != 0) {
        qCWarning(lcCommon) << "cannot make" << fileName << "writable:" << platform::systemErrorText(errno);
        return false;
    }
    // One write in one open: the new tag takes the old one's place, or follows the audio, so a
    // failure never leaves the file without the old tag and without the new one.
    const Descriptor file(::open(path.constData(), O_RDWR | O_CLOEXEC));
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        qCWarning(lcCommon) << "cannot open" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    // at starts at the end of the file, so a file shorter than 128 bytes, or one without "TAG"
    // there, gets the tag appended. Example: a 1000-byte file ending in a tag gets it written at
    // 872, one without gets it at 1000.
    int64_t at = info.st_size;
    if (info.st_size >= kTagLength) {
        char old[3];
        // Only the three mark bytes are read to decide where the tag goes.
        if (platform::readAt(file.fd, old, 3, info.st_size - kTagLength) != 3) {
            qCWarning(lcCommon) << "cannot read the end of" << fileName << ":" << platform::systemErrorText(errno);
            return false;
        }
        if (std::memcmp(old, "TAG", 3) == 0)
            at = info.st_size - kTagLength;
    }
    // The file is opened without truncation, so writing in place keeps its size and appending
    // grows it by the tag.
    if (!platform::writeAt(file.fd, tag.constData(), kTagLength, at)) {
        qCWarning(lcCommon) << "cannot write the ID3v1 tag of" << fileName << ":" << platform::systemErrorText(errno);
        return false;
    }
    return true;
}

QString TID3v1::GetGenreName() const
{
    // Example: genre 17 gives "Rock"; any byte at or past the table's size gives an empty name.
    return m_genre < GenreNames().size() ? GenreNames()[m_genre] : QString();
}

const QStringList& TID3v1::GenreNames()
{
    // The editor's own numbering: 0 to 12 and 148 differ from the common list, and the names are
    // spelled as the editor has always shown and written them.
    static const QStringList names{
        "Podcast", "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
        "New Age", "Oldies", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska",
        "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion",
        "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock",
        "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic",
        "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
        "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
        "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro",
        "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob",
        "Latin", "Revival", "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
        "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech",
        "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire",
        "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle",
        "Duet", "Punk Rock", "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House",
        "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap",
        "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
        "Trash Metal", "Anime", "JPop", "Synthpop", "Other"};
    // The function-local static is built once, on the first call and with thread-safe
    // initialisation, and the returned reference stays valid for the rest of the run.
    return names;
}

} // namespace editor
