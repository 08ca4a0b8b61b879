// The editor's ID3v2 tag: what it writes is read back by mutagen, by TagLib and by itself, with the
// audio after the tag unchanged; tags that mutagen and lame write are read; where a new tag goes
// (in place or through a new file) and what the old tag keeps; broken tags as small byte fixtures.
#include "editor/tags/ID3v2.h"

#include "tests/editor/tags/Id3TestSupport.h"
#include "tests/support/PrivateMount.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QtEndian>

#include <sys/stat.h>

using editor::TID3v2;
using namespace id3test;

namespace {

// The tag's text fields and track held as one value, so a tag can be set, read back and compared
// whole; the member order must match the brace lists below and the order in which fieldsOf fills
// them.
struct Fields {
    QString title, artist, album, year, genre, comment, composer, encoder, copyright, language, link;
    // Track is a byte, so a track number read from a frame keeps only its low eight bits, as the
    // TrackKeepsItsLowByte case expects (258 reads as 2).
    uint8_t track = 0;
    // The defaulted comparison checks each member in turn, so one EXPECT_EQ covers all twelve
    // values; an empty QString and a null one compare equal here.
    friend bool operator==(const Fields&, const Fields&) = default;
};

// googletest finds this through argument-dependent lookup, so a failed comparison of Fields prints
// the twelve values joined by " | " instead of raw bytes.
void PrintTo(const Fields& f, std::ostream* os)
{
    *os << QStringList{f.title, f.artist, f.album, f.year, f.genre, f.comment, f.composer, f.encoder, f.copyright,
                       f.language, f.link, QString::number(f.track)}
               .join(" | ")
               .toStdString();
}

// Calls every setter, even with empty text, so a test also checks that an empty field leaves no
// frame rather than an empty one.
void setFields(TID3v2& tag, const Fields& f)
{
    tag.SetTitle(f.title);
    tag.SetArtist(f.artist);
    tag.SetAlbum(f.album);
    tag.SetYear(f.year);
    tag.SetGenre(f.genre);
    tag.SetComment(f.comment);
    tag.SetComposer(f.composer);
    tag.SetEncoder(f.encoder);
    tag.SetCopyright(f.copyright);
    tag.SetLanguage(f.language);
    tag.SetLink(f.link);
    tag.SetTrack(f.track);
}

Fields fieldsOf(const TID3v2& tag)
{
    // Braced in the same order as the members of Fields; swapping two getters would still compile
    // and would only show as a mismatch in every test.
    return Fields{tag.Title(),    tag.Artist(),  tag.Album(),     tag.Year(),     tag.Genre(), tag.Comment(),
                  tag.Composer(), tag.Encoder(), tag.Copyright(), tag.Language(), tag.Link(),  tag.Track()};
}

// The length of the tag at the start of bytes from its header (no footer expected).
int64_t tagLengthOf(const QByteArray& bytes)
{
    int64_t size = 0;
    // The four size bytes are syncsafe, seven bits each with the high bit ignored: bytes 00 00 1F
    // 76 give 31 × 128 + 118 = 4086. bytes must hold at least ten bytes.
    for (int i = 6; i < 10; ++i)
        size = size << 7 | (uchar(bytes[i]) & 0x7f);
    // The header's size leaves out the ten header bytes, so 4086 becomes the 4096 the tests
    // expect.
    return size + 10;
}

// Every character here is at most U+00FF (ë, ü, É, é, ©), so encodingFor expects each text frame
// in ISO-8859-1.
const Fields kLatin1{"Morning Show", "Zoë Müller", "Épisodes", "2024", "Podcast", "Weekly talk; café ©",
                     "J. Doe", "Our encoder 1.0", "© 2024 Station", "eng", "http://example.org/show", 7};
// Each text field except year and link holds characters beyond U+00FF, one of them an emoji
// outside the Basic Multilingual Plane, so those frames must be UTF-16.
const Fields kUtf16{"Утреннее шоу 🎙", "山田太郎", "Ελληνικά", "2023", "Поп", "Ласкаво просимо", "Владимир",
                    "エンコーダ", "© 東京", "日本語", "http://example.org/show?id=5", 12};
// Only the title is set, so the write test expects a single TIT2 frame and no frame for any empty
// field or for track 0.
const Fields kSparse{"Only a title", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};

Fields longFields()
{
    // One character beyond Latin-1 forces UTF-16, so each 401-character text takes over 800 bytes.
    // Nine such fields need well over 4096 bytes, which is why the PastTheRoom case expects a
    // longer tag with no padding.
    const QString text = QString::fromUtf8("東") + QString(400, 'x');
    return Fields{text, text, text, "1999", text, text, text, text, text, text, "http://example.org/" + QString(200, 'p'), 100};
}

// ---------------------------------------------------------------------------------------------
// What we write, read back by mutagen, TagLib and ourselves.

struct WriteCase {
    const char* name;
    Fields fields;
    int64_t tagLength; // -1: exactly what the frames need (no padding)
};

// Where the frames of the version 2.3 tag at the start of bytes end: the padding, or the tag's end.
int64_t framesEndOf(const QByteArray& bytes)
{
    const int64_t end = tagLengthOf(bytes);
    int64_t at = 10;
    // Steps through the tag frame by frame. Each version 2.3 frame header is ten bytes, with a
    // plain big-endian body length at offset 4, and a zero byte where an id should start marks
    // padding. Starting at 10, a frame with a 6-byte body moves at to 26. The walk stops once
    // fewer than ten bytes remain.
    while (at + 10 <= end && bytes[qsizetype(at)] != 0)
        at += 10 + qFromBigEndian<uint32_t>(bytes.constData() + at + 4);
    return at;
}

// ISO-8859-1 where the text fits, else UTF-16.
int encodingFor(const QString& text)
{
    // The result is the ID3v2 encoding byte, 0 for ISO-8859-1 and 1 for UTF-16. QString iterates
    // UTF-16 code units, so a surrogate pair also counts as above 0xff: "Zoë" gives 0 and "山田太郎"
    // gives 1.
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() <= 0xff; }) ? 0 : 1;
}

class Id3v2WriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(Id3v2WriteTest, IsReadBackByMutagenTagLibAndItself)
{
    const WriteCase& c = GetParam();
    // Starts from a file of audio only, so the whole tag in front of the audio comes from this
    // save.
    const QString path = untaggedMp3("song.mp3");
    TID3v2 tag;
    setFields(tag, c.fields);
    ASSERT_TRUE(tag.SaveToFile(path));

    const QByteArray bytes = testsupport::readFile(path);
    // "ID3", major version 3, revision 0 and no flags: the writer must produce version 2.3 with no
    // unsynchronisation, extended header or footer.
    ASSERT_TRUE(bytes.startsWith(QByteArray("ID3\x03\x00\x00", 6)));
    const int64_t length = tagLengthOf(bytes);
    // A tag that fits gets exactly 4096 bytes, padding included; a tag that does not fit only has
    // to be longer than 4096.
    if (c.tagLength > 0)
        EXPECT_EQ(length, c.tagLength);
    else
        EXPECT_GT(length, 4096);
    // The audio follows the tag unchanged, and with no padding the last frame ends the tag.
    EXPECT_EQ(sha256(QByteArrayView(bytes).sliced(qsizetype(length))), sha256(untaggedAudio()));
    // With no padding, walking the frames must land exactly on the tag's end; a frame length off
    // by one would stop the walk short of it or past it.
    if (c.tagLength < 0) {
        EXPECT_EQ(framesEndOf(bytes), length);
    }

    // mutagen reports the version as [2, 3, 0] and gives one object per frame; frameOf looks a
    // frame up by its id.
    const QJsonObject mutagen = readWithMutagen(path);
    EXPECT_EQ(mutagen.value("version").toArray(), (QJsonArray{2, 3, 0}));
    // The text frame expected for each field; track 0 maps to an empty value, so no TRCK frame is
    // expected for it.
    const struct {
        const char* id;
        QString value;
    } texts[] = {{"TIT2", c.fields.title},     {"TPE1", c.fields.artist},   {"TALB", c.fields.album},
                 {"TYER", c.fields.year},      {"TCON", c.fields.genre},    {"TCOM", c.fields.composer},
                 {"TENC", c.fields.encoder},   {"TCOP", c.fields.copyright}, {"TLAN", c.fields.language},
                 {"TRCK", c.fields.track ? QString::number(c.fields.track) : QString()}};
    // Counts only the frames a non-empty field should produce, so the total checked below also
    // catches any extra frame.
    int expectedFrames = 0;
    for (const auto& t : texts) {
        SCOPED_TRACE(t.id);
        const QJsonObject frame = frameOf(mutagen, t.id);
        // An empty field must produce no frame at all, not an empty one.
        if (t.value.isEmpty()) {
            EXPECT_TRUE(frame.isEmpty());
            continue;
        }
        ++expectedFrames;
        EXPECT_EQ(frame.value("text").toArray(), QJsonArray{t.value});
        // Each frame must use the narrowest encoding that holds its text, Latin-1 wherever it
        // fits.
        EXPECT_EQ(frame.value("encoding").toInt(), encodingFor(t.value));
    }
    // The comment goes into a COMM frame with language "eng" and an empty description, whatever
    // its text.
    const QJsonObject comment = frameOf(mutagen, "COMM");
    if (!c.fields.comment.isEmpty()) {
        ++expectedFrames;
        EXPECT_EQ(comment.value("text").toArray(), QJsonArray{c.fields.comment});
        EXPECT_EQ(comment.value("lang").toString(), "eng");
        EXPECT_EQ(comment.value("desc").toString(), "");
        EXPECT_EQ(comment.value("encoding").toInt(), encodingFor(c.fields.comment));
    }
    if (!c.fields.link.isEmpty()) {
        ++expectedFrames;
        EXPECT_EQ(frameOf(mutagen, "WXXX").value("url").toString(), c.fields.link);
    }
    // The frame count must match exactly: the writer adds nothing beyond the frames of the fields.
    EXPECT_EQ(mutagen.value("frames").toArray().size(), expectedFrames);

    const TagLibReading taglib = readWithTagLib(path);
    ASSERT_TRUE(taglib.hasTag);
    EXPECT_EQ(taglib.title, c.fields.title);
    EXPECT_EQ(taglib.artist, c.fields.artist);
    EXPECT_EQ(taglib.album, c.fields.album);
    EXPECT_EQ(taglib.comment, c.fields.comment);
    EXPECT_EQ(taglib.genre, c.fields.genre);
    // TagLib gives the year as a number, so "2024" compares as 2024 and an empty year as 0.
    EXPECT_EQ(taglib.year, c.fields.year.toUInt());
    EXPECT_EQ(taglib.track, c.fields.track);

    TID3v2 back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_TRUE(back.Exists());
    EXPECT_EQ(back.VersionID(), 3);
    // Size counts the whole tag, the ten header bytes and the padding included, the same length
    // tagLengthOf derived.
    EXPECT_EQ(back.Size(), length);
    EXPECT_EQ(fieldsOf(back), c.fields);
}

// The small field sets fit the 4096-byte room and longFields does not. The lambda names each case
// after WriteCase::name.
INSTANTIATE_TEST_SUITE_P(Fields, Id3v2WriteTest,
                         testing::Values(WriteCase{"Latin1", kLatin1, 4096}, WriteCase{"Utf16", kUtf16, 4096},
                                         WriteCase{"Sparse", kSparse, 4096},
                                         WriteCase{"PastTheRoom", longFields(), -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Where the new tag goes.

struct PlacementCase {
    const char* name;
    QByteArray oldTag;     // in front of the audio
    Fields fields;
    // True when the save writes over the old tag inside the same file, false when it goes through
    // a new file, which shows as a different inode.
    bool inPlace;
    int64_t tagLength;
    // Equal to tagLength in every case below: nothing may sit between the new tag and the audio.
    int64_t audioOffset;   // where the unchanged audio starts in the new file
};

// Frames of exactly 290 bytes: a tag that needs 300.
const Fields kNeeds300{QString(279, 't'), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0};

// Builds an old tag of exactly length bytes: one TIT2 frame followed by zero padding. With the
// footer flag 0x10 the body shrinks by ten to leave room for the footer appended after it, so
// oldTag(1024, 4, 0x10) gives 10 + 1004 + 10. length must cover the header, the frame and any
// footer.
QByteArray oldTag(int64_t length, uint8_t version = 3, uint8_t flags = 0)
{
    const QByteArray frame = frame3("TIT2", latin1Text("old title"));
    const int64_t body = length - 10 - ((flags & 0x10) ? 10 : 0);
    QByteArray bytes = tagOf(version, flags, frame + QByteArray(qsizetype(body) - frame.size(), 0), body);
    if (flags & 0x10)
        bytes += QByteArray("3DI", 3) + char(version) + char(0) + char(flags) + syncsafe(uint32_t(body));
    return bytes;
}

// Returns 0 when stat fails. Comparing the inode before and after a save tells an in-place write
// (same inode) from one made through a new file (a different inode).
ino_t inodeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class Id3v2PlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(Id3v2PlacementTest, PutsTheTagWhereItFitsAndKeepsTheAudio)
{
    const PlacementCase& c = GetParam();
    const QString path = testsupport::testFolder() + "/song.mp3";
    testsupport::writeFile(path, c.oldTag + untaggedAudio());
    // Taken before the save so the comparison below can tell an in-place write from a new file.
    const ino_t inode = inodeOf(path);
    TID3v2 tag;
    setFields(tag, c.fields);
    ASSERT_TRUE(tag.SaveToFile(path));

    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(inodeOf(path) == inode, c.inPlace);
    ASSERT_EQ(tagLengthOf(bytes), c.tagLength);
    EXPECT_EQ(sha256(QByteArrayView(bytes).sliced(qsizetype(c.audioOffset))), sha256(untaggedAudio()));
    // The file must be exactly tag plus audio, so no part of a larger old tag is left between
    // them.
    EXPECT_EQ(bytes.size(), c.audioOffset + untaggedAudio().size());
    TID3v2 back;
    ASSERT_TRUE(back.ReadFromFile(path));
    EXPECT_EQ(fieldsOf(back), c.fields);
    // The frames come first, then only zeros up to the tag's end.
    const qsizetype framesEnd = 10 + (c.fields.title.isEmpty() ? 0 : c.fields.title.size() + 11);
    // A Latin-1 title frame is a ten-byte header, one encoding byte and the text, so kNeeds300's
    // 279 characters end at 10 + 279 + 11 = 300, the tag's exact need; with no title the frames
    // end at 10. Everything after that up to the tag's end must be zero, so none of the old tag's
    // bytes remain.
    EXPECT_EQ(bytes.mid(framesEnd, qsizetype(c.tagLength) - framesEnd), QByteArray(qsizetype(c.tagLength) - framesEnd, 0));
}

// These cases fix the rule for a new tag needing 300 bytes. An old tag is reused in place at its
// own length when it is at least 300 and at most 4096 bytes long; otherwise the file is rewritten
// with a 4096-byte tag. 299 and 4097 lie just outside those bounds, 300 and 4096 just inside. The
// version 2.2 tag is 10 + 8 + 600 = 618 bytes, and a version 2.4 footer counts towards the room.
INSTANTIATE_TEST_SUITE_P(
    OldTags, Id3v2PlacementTest,
    testing::Values(
        PlacementCase{"UntaggedEmptyFields", {}, Fields{}, false, 4096, 4096},
        PlacementCase{"UntaggedNeeds300", {}, kNeeds300, false, 4096, 4096},
        PlacementCase{"Old2048Needs300", oldTag(2048), kNeeds300, true, 2048, 2048},
        PlacementCase{"OldExactlyNeeded", oldTag(300), kNeeds300, true, 300, 300},
        PlacementCase{"OldTooSmall", oldTag(299), kNeeds300, false, 4096, 4096},
        PlacementCase{"OldFillsTheRoom", oldTag(4096), kNeeds300, true, 4096, 4096},
        PlacementCase{"OldJustPastTheRoom", oldTag(4097), kNeeds300, false, 4096, 4096},
        PlacementCase{"OldPastTheRoom", oldTag(5000), kNeeds300, false, 4096, 4096},
        PlacementCase{"OldVersion4WithFooter", oldTag(1024, 4, 0x10), kNeeds300, true, 1024, 1024},
        PlacementCase{"OldVersion2", tagOf(2, 0, frame2("TT2", latin1Text("x")) + QByteArray(600, 0)), kNeeds300,
                      true, 618, 618}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Placement, OldTagClaimingMoreThanTheFileStaysBehindTheNewOne)
{
    const QString path = testsupport::testFolder() + "/song.mp3";
    // 0x0fffffff is the largest size four syncsafe bytes can hold, far more than the file, so
    // these bytes are not taken as a tag to replace.
    const QByteArray broken = tagOf(3, 0, frame3("TIT2", latin1Text("x")), 0x0fffffff);
    testsupport::writeFile(path, broken + untaggedAudio());
    TID3v2 tag;
    tag.SetTitle("new");
    ASSERT_TRUE(tag.SaveToFile(path));
    const QByteArray bytes = testsupport::readFile(path);
    EXPECT_EQ(tagLengthOf(bytes), 4096);
    // The new 4096-byte tag goes in front of the untouched old bytes, which are kept whole
    // together with the audio.
    EXPECT_EQ(bytes.mid(4096), broken + untaggedAudio());
}

// ---------------------------------------------------------------------------------------------
// Frames the fields do not hold survive a save.

TEST(Id3v2Keep, FramesOfAVersion3TagAreCarriedOver)
{
    const QString path = untaggedMp3("song.mp3");
    // The picture data holds 0x00 0xff 0x00, bytes that unsynchronisation would alter, and
    // contains(picture) below requires them back verbatim.
    const QByteArray picture = QByteArray(64, 'P') + QByteArray("\x00\xff\x00\x01", 4) + QByteArray(300, 'Q');
    ASSERT_TRUE(writeWithMutagen(
        path, QJsonObject{{"version", 3},
                          {"frames", QJsonArray{QJsonObject{{"id", "TIT2"}, {"encoding", 0}, {"text", "old"}},
                                                QJsonObject{{"id", "TIT1"}, {"encoding", 0}, {"text", "a group"}},
                                                QJsonObject{{"id", "TXXX"}, {"encoding", 1}, {"desc", "mood"}, {"text", "calm"}},
                                                QJsonObject{{"id", "APIC"}, {"encoding", 0}, {"mime", "image/png"},
                                                            {"type", 3}, {"desc", "cover"},
                                                            {"data", QString::fromLatin1(picture.toBase64())}}}}}));
    TID3v2 tag;
    // Reading first loads every frame of the old tag; SetTitle then changes only TIT2, and the
    // save must carry the other frames over.
    ASSERT_TRUE(tag.ReadFromFile(path));
    tag.SetTitle("new");
    ASSERT_TRUE(tag.SaveToFile(path));

    const QJsonObject mutagen = readWithMutagen(path);
    EXPECT_EQ(mutagen.value("version").toArray(), (QJsonArray{2, 3, 0}));
    EXPECT_EQ(frameOf(mutagen, "TIT2").value("text").toArray(), QJsonArray{"new"});
    EXPECT_EQ(frameOf(mutagen, "TIT1").value("text").toArray(), QJsonArray{"a group"});
    EXPECT_EQ(frameOf(mutagen, "TXXX").value("desc").toString(), "mood");
    EXPECT_EQ(frameOf(mutagen, "TXXX").value("text").toArray(), QJsonArray{"calm"});
    EXPECT_EQ(frameOf(mutagen, "APIC").value("desc").toString(), "cover");
    EXPECT_TRUE(testsupport::readFile(path).contains(picture));
    // Exactly four frames: the three kept frames plus the new title, with no frames for the fields
    // left empty.
    EXPECT_EQ(mutagen.value("frames").toArray().size(), 4);
}

TEST(Id3v2Keep, FramesOfAVersion4TagAreCarriedOverWhereVersion3HasThem)
{
    const QString path = untaggedMp3("song.mp3");
    ASSERT_TRUE(writeWithMutagen(
        path, QJsonObject{{"version", 4},
                          {"frames", QJsonArray{QJsonObject{{"id", "TIT2"}, {"encoding", 3}, {"text", "old"}},
                                                QJsonObject{{"id", "TPE2"}, {"encoding", 3}, {"text", "Ünïcødé Бэнд"}},
                                                QJsonObject{{"id", "TOPE"}, {"encoding", 3}, {"text", QJsonArray{"one", "two"}}},
                                                QJsonObject{{"id", "TDRC"}, {"encoding", 3}, {"text", "2019-05-01"}},
                                                QJsonObject{{"id", "TXXX"}, {"encoding", 3}, {"desc", "mood"}, {"text", "calm"}},
                                                QJsonObject{{"id", "PRIV"}, {"owner", "org.example"},
                                                            {"data", QString::fromLatin1(QByteArray("secret").toBase64())}}}}}));
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(path));
    // The version 2.4 date is read as its year alone.
    EXPECT_EQ(tag.Year(), "2019");
    ASSERT_TRUE(tag.SaveToFile(path));

    const QJsonObject mutagen = readWithMutagen(path);
    EXPECT_EQ(mutagen.value("version").toArray(), (QJsonArray{2, 3, 0}));
    EXPECT_EQ(frameOf(mutagen, "TIT2").value("text").toArray(), QJsonArray{"old"});
    // TYER must hold the year taken from the date, since TDRC is not written to version 2.3.
    EXPECT_EQ(frameOf(mutagen, "TYER").value("text").toArray(), QJsonArray{"2019"});
    // UTF-8 becomes UTF-16, which version 2.3 knows, in a text frame and a user's text frame alike;
    // the date, which version 2.3 lacks, is left to the year frame.
    EXPECT_EQ(frameOf(mutagen, "TPE2").value("text").toArray(), QJsonArray{"Ünïcødé Бэнд"});
    EXPECT_EQ(frameOf(mutagen, "TPE2").value("encoding").toInt(), 1);
    EXPECT_EQ(frameOf(mutagen, "TOPE").value("text").toArray(), (QJsonArray{"one", "two"}));
    EXPECT_TRUE(frameOf(mutagen, "TDRC").isEmpty());
    EXPECT_EQ(frameOf(mutagen, "TXXX").value("desc").toString(), "mood");
    EXPECT_EQ(frameOf(mutagen, "TXXX").value("text").toArray(), QJsonArray{"calm"});
    EXPECT_EQ(frameOf(mutagen, "TXXX").value("encoding").toInt(), 1);
    EXPECT_FALSE(frameOf(mutagen, "PRIV").isEmpty());
    // PRIV's owner, its zero terminator and its data, 11 + 1 + 6 = 18 bytes, must be found
    // verbatim in the file.
    EXPECT_TRUE(testsupport::readFile(path).contains(QByteArray("org.example\0secret", 18)));
}

// What a save keeps of frames TagLib reads in ways of its own, as bytes of the tag written.
struct KeepCase {
    const char* name;
    QByteArray oldTag;
    std::vector<QByteArray> kept;    // each found in the new tag
    std::vector<QByteArray> dropped; // none found in it
};

class Id3v2KeepTest : public testing::TestWithParam<KeepCase> {};

TEST_P(Id3v2KeepTest, CarriesWhatVersion3CanHold)
{
    const KeepCase& c = GetParam();
    const QString path = testsupport::testFolder() + "/song.mp3";
    testsupport::writeFile(path, c.oldTag + untaggedAudio());
    TID3v2 tag;
    // Only the title is set, so TIT2 is replaced and each other frame is either kept or dropped by
    // the save.
    tag.SetTitle("new");
    ASSERT_TRUE(tag.SaveToFile(path));

    const QByteArray bytes = testsupport::readFile(path);
    // Only the new tag, cut at the length its header declares; searching there keeps the audio out
    // of the matching.
    const QByteArray written = bytes.left(qsizetype(tagLengthOf(bytes)));
    EXPECT_EQ(bytes.mid(written.size()), untaggedAudio());
    // Each kept entry is a whole frame with header and flags, so a match proves its id, length,
    // flags and body all survived.
    for (const QByteArray& frame : c.kept)
        EXPECT_TRUE(written.contains(frame)) << frame.toHex().toStdString();
    for (const QByteArray& frame : c.dropped)
        EXPECT_FALSE(written.contains(frame)) << frame.toHex().toStdString();
    const QJsonObject mutagen = readWithMutagen(path);
    EXPECT_EQ(mutagen.value("version").toArray(), (QJsonArray{2, 3, 0}));
    EXPECT_EQ(frameOf(mutagen, "TIT2").value("text").toArray(), QJsonArray{"new"});
}

// The version 2.3 APIC body: encoding 0, the MIME type and its terminator, picture type 3, the
// description "cover" and its terminator (18 bytes in all), then 300 bytes of data.
const QByteArray kPicture = QByteArray("\x00image/png\x00\x03" "cover\x00", 18) + QByteArray(300, 'P');

// Frame flags follow each version's standard. In 2.3, 0x8000 asks for the frame to be discarded
// when the tag is altered, 0x0080 is compression, 0x0040 encryption and 0x0020 grouping, with a
// group byte before the data. In 2.4, 0x4000 is discard-on-alter, 0x0040 grouping, 0x0008
// compression, 0x0004 encryption and 0x0001 a syncsafe data length before the data. The frames
// marked for discard are dropped, hence "gone". qCompress puts a four-byte length in front of its
// zlib stream, so mid(4) leaves the stream alone.
INSTANTIATE_TEST_SUITE_P(
    OldTags, Id3v2KeepTest,
    testing::Values(
        // A version 2.3 frame goes over as it was read, flags and all: frames that version 2.4
        // gave up, an encrypted one and a grouped one.
        KeepCase{"Version3FramesAsRead",
                 tagOf(3, 0, frame3("TIT2", latin1Text("old")) + frame3("RVAD", QByteArray("\x03\x10\x01\x00\x01\x00", 6)) +
                                 frame3("TDAT", latin1Text("0105")) + frame3("TIT3", "\x80sealed", 0x0040) +
                                 frame3("TXXX", QByteArray("\x07\x00mood\x00" "calm", 11), 0x0020) +
                                 frame3("TOPE", latin1Text("gone"), 0x8000)),
                 {frame3("RVAD", QByteArray("\x03\x10\x01\x00\x01\x00", 6)), frame3("TDAT", latin1Text("0105")),
                  frame3("TIT3", "\x80sealed", 0x0040), frame3("TXXX", QByteArray("\x07\x00mood\x00" "calm", 11), 0x0020)},
                 {"gone", "old"}},
        // A compressed picture is written expanded, a grouped frame without its group, and an
        // encrypted frame not at all: TagLib would write its bytes as if they were plain.
        KeepCase{"Version4FramesTagLibOpens",
                 tagOf(4, 0, frame4("APIC", syncsafe(uint32_t(kPicture.size())) + qCompress(kPicture).mid(4), 0x0009) +
                                 frame4("TXXX", QByteArray("\x07\x00mood\x00" "calm", 11), 0x0040) +
                                 frame4("PRIV", QByteArray("org.example\x00secret", 18), 0x0004) +
                                 frame4("TOPE", latin1Text("gone"), 0x4000)),
                 {frame3("APIC", kPicture), frame3("TXXX", QByteArray("\x00mood\x00" "calm", 10))},
                 {"secret", "gone"}},
        // Version 2.2 frames are carried in their version 2.3 form, under the ids of the same frames.
        KeepCase{"Version2",
                 tagOf(2, 0, frame2("TT2", latin1Text("old")) + frame2("TOR", latin1Text("1970")) +
                                 frame2("PIC", QByteArray("\x00PNG\x03" "cover\x00", 11) + QByteArray(300, 'P')) +
                                 frame2("TOA", latin1Text("original artist")) + frame2("TXT", latin1Text("lyricist"))),
                 {frame3("TORY", latin1Text("1970")), frame3("APIC", kPicture),
                  frame3("TOPE", latin1Text("original artist")), frame3("TEXT", latin1Text("lyricist"))},
                 {"old", "TOAL", "TOLY"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Files that are read-only, missing or not files.

TEST(Id3v2Files, ReadOnlyFileIsMadeWritableAndKeepsItsOtherPermissions)
{
    // Saves once where the old 2048-byte tag has room and once where the file must be rewritten;
    // both times the file must end up writable by its owner.
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "rewritten");
        const QString path = testsupport::testFolder() + "/song.mp3";
        testsupport::writeFile(path, (inPlace ? oldTag(2048) : QByteArray()) + untaggedAudio());
        // 0440 makes the file read-only for its owner and group.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0440), 0);
        TID3v2 tag;
        tag.SetTitle("title");
        ASSERT_TRUE(tag.SaveToFile(path));
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Only the owner's write bit is added: 0440 becomes 0640, with the group and other bits as
        // they were.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        TID3v2 back;
        ASSERT_TRUE(back.ReadFromFile(path));
        EXPECT_EQ(back.Title(), "title");
    }
}

// A tag that must be rewritten (the file has no room for it) into a new file beside the old one
// fails when the folder takes no new file, for a user who may write the file but not the folder
// (run as an unprivileged user, since root writes anywhere): the file stays as it was.
TEST(Id3v2Files, ARewriteIntoAFolderThatTakesNoFileFailsAndKeepsTheFile)
{
    const QString folder = testsupport::testFolder() + "/locked";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/song.mp3";
    testsupport::writeFile(path, untaggedAudio());
    // 0666 lets the other user write the file itself, while 0755 lets it list the folder but not
    // create files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // The other user must be able to reach the folder through its parents, or the save would fail
    // for an unrelated reason.
    ASSERT_TRUE(testsupport::reachableByOthers(folder));
    // The untagged file has no room for the tag, so the save needs a new file in the folder; the
    // lambda reports 1 for a successful save and 0 for a failed one.
    const int saved = testsupport::runAsUnprivilegedUser([&] {
        TID3v2 tag;
        tag.SetTitle("title");
        return tag.SaveToFile(path) ? 1 : 0;
    });
    EXPECT_EQ(saved, 0) << "-1: the writer could not run as another user";
    EXPECT_EQ(testsupport::readFile(path), untaggedAudio());
    // Hidden files are listed too, so a temporary file left behind would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"song.mp3"});
}

TEST(Id3v2Files, MissingFileOrFolderFailsAndLeavesNothingBehind)
{
    const QString folder = testsupport::testFolder();
    TID3v2 tag;
    tag.SetTitle("title");
    // A missing file is not created by a save.
    EXPECT_FALSE(tag.SaveToFile(folder + "/missing.mp3"));
    EXPECT_FALSE(tag.ReadFromFile(folder + "/missing.mp3"));
    // The failed read resets the fields, so the title set above is gone.
    EXPECT_EQ(tag.Title(), "");
    EXPECT_FALSE(tag.ReadFromFile(folder));
    // Set again, since the failed read cleared it.
    tag.SetTitle("title");
    EXPECT_FALSE(tag.SaveToFile(folder));
    // After all these failures the test folder holds nothing, not even a hidden file.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(Id3v2Files, TagBytesAreTheTagWrittenInFrontOfUntaggedAudio)
{
    const QString path = untaggedMp3("song.mp3");
    TID3v2 tag;
    setFields(tag, kUtf16);
    // Taken before the save: the bytes TagBytes builds for an untagged file must equal what
    // SaveToFile puts in front of the audio.
    const QByteArray bytes = tag.TagBytes();
    ASSERT_TRUE(tag.SaveToFile(path));
    EXPECT_EQ(testsupport::readFile(path), bytes + untaggedAudio());
    TID3v2 back;
    // ReadFromBytes parses the same bytes with no file involved.
    ASSERT_TRUE(back.ReadFromBytes(bytes));
    EXPECT_EQ(fieldsOf(back), kUtf16);
}

TEST(Id3v2Fields, SettersTrimBlanksAndControlCharacters)
{
    TID3v2 tag;
    tag.SetTitle(" \t Title\r\n ");
    // U+0001 and U+001F are control characters, trimmed from the ends like blanks; the double
    // space inside the text stays.
    tag.SetComment(QString(QChar(1)) + "a  b" + QChar(0x1f));
    tag.SetTrack(0);
    EXPECT_EQ(tag.Title(), "Title");
    EXPECT_EQ(tag.Comment(), "a  b");
    EXPECT_EQ(tag.Track(), 0);
}

// ---------------------------------------------------------------------------------------------
// Tags that mutagen and lame write.

struct ReadCase {
    const char* name;
    // The spec handed to writeWithMutagen: a version, an optional padding size and a list of frame
    // objects.
    QJsonObject spec;
    // The fields the editor should report after reading the tag that spec describes.
    Fields expected;
};

// A text frame spec for writeWithMutagen; encoding is the ID3v2 byte, 0 for Latin-1, 1 for UTF-16
// and 3 for UTF-8.
QJsonObject text(const char* id, const QString& value, int encoding = 0)
{
    return QJsonObject{{"id", id}, {"encoding", encoding}, {"text", value}};
}
// A COMM frame spec with language "eng"; an empty description marks the plain comment.
QJsonObject comment(const QString& value, const QString& description, int encoding = 0)
{
    return QJsonObject{{"id", "COMM"}, {"encoding", encoding}, {"lang", "eng"}, {"desc", description}, {"text", value}};
}

class Id3v2ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(Id3v2ReadTest, ReadsTheFieldsMutagenWrote)
{
    const ReadCase& c = GetParam();
    const QString path = untaggedMp3("song.mp3");
    ASSERT_TRUE(writeWithMutagen(path, c.spec));
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(path));
    EXPECT_TRUE(tag.Exists());
    // VersionID must report the major version the spec asked for, 3 or 4 here.
    EXPECT_EQ(tag.VersionID(), c.spec.value("version").toInt());
    EXPECT_EQ(fieldsOf(tag), c.expected);
}

// 301 characters, so the UTF-8 TIT2 body runs past 127 bytes.
const QString kLongText = QString(300, 'c') + "!";

// These cases fix the read rules. A track "3/12" reads as 3, a TDRC date "2019-05-01" as year
// "2019", and a genre "(17)Rock" as "Rock" while a bare "(17)" reads as empty. TIT1, TOPE and TOAL
// stand in for title, artist and album only when TIT2, TPE1 and TALB are absent. Among COMM frames
// the one with an empty description wins in any order, and a described comment is used when it is
// alone. A 302-byte body, for example, is stored syncsafe as 00 00 02 2E, which read plainly is
// 558.
INSTANTIATE_TEST_SUITE_P(
    Writers, Id3v2ReadTest,
    testing::Values(
        ReadCase{"Version3Latin1",
                 {{"version", 3},
                  {"frames", QJsonArray{text("TIT2", "Café"), text("TPE1", "Zoë"), text("TALB", "Album"),
                                        text("TRCK", "4"), text("TYER", "1998"), text("TCON", "Jazz"),
                                        comment("notes", ""), text("TCOM", "Composer"), text("TENC", "enc"),
                                        text("TCOP", "(c)"), text("TLAN", "deu"),
                                        QJsonObject{{"id", "WXXX"}, {"encoding", 0}, {"desc", ""}, {"url", "http://a.b/c"}}}}},
                 Fields{"Café", "Zoë", "Album", "1998", "Jazz", "notes", "Composer", "enc", "(c)", "deu", "http://a.b/c", 4}},
        ReadCase{"Version4Utf8",
                 {{"version", 4},
                  {"frames", QJsonArray{text("TIT2", "Заголовок", 3), text("TPE1", "東京", 3), text("TRCK", "3/12"),
                                        text("TDRC", "2019-05-01"), text("TCON", "(17)Rock"),
                                        comment("Ласкаво", "", 3)}}},
                 Fields{"Заголовок", "東京", {}, "2019", "Rock", "Ласкаво", {}, {}, {}, {}, {}, 3}},
        ReadCase{"Version3Utf16",
                 {{"version", 3},
                  {"frames", QJsonArray{text("TIT2", "Ünïcødé 🎙", 1), text("TIT1", "group"), text("TCON", "(17)")}}},
                 Fields{"Ünïcødé 🎙", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0}},
        ReadCase{"SecondChoices",
                 {{"version", 3},
                  {"frames", QJsonArray{text("TIT1", "group"), text("TOPE", "original artist"), text("TOAL", "original album")}}},
                 Fields{"group", "original artist", "original album", {}, {}, {}, {}, {}, {}, {}, {}, 0}},
        // A version 2.4 frame longer than 127 bytes has a syncsafe length unlike its plain one.
        ReadCase{"Version4LongFramesFirst",
                 {{"version", 4}, {"padding", 0}, {"frames", QJsonArray{text("TIT2", kLongText, 3), text("TPE1", "after")}}},
                 Fields{kLongText, "after", {}, {}, {}, {}, {}, {}, {}, {}, {}, 0}},
        ReadCase{"CommentWithoutDescriptionWins",
                 {{"version", 3},
                  {"frames", QJsonArray{comment("player data", "iTunNORM"), comment("the comment", ""),
                                        comment("more data", "iTunSMPB")}}},
                 Fields{{}, {}, {}, {}, {}, "the comment", {}, {}, {}, {}, {}, 0}},
        ReadCase{"DescribedCommentWhenAlone",
                 {{"version", 4}, {"frames", QJsonArray{comment("described", "note", 1)}}},
                 Fields{{}, {}, {}, {}, {}, "described", {}, {}, {}, {}, {}, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Read, TagsWrittenByLame)
{
    const QString folder = testsupport::testFolder();
    const QString wave = folder + "/tone.wav";
    const QString mp3 = folder + "/tagged.mp3";
    // sox writes a half-second 440 Hz mono tone at 44100 Hz and 16 bits for lame to encode.
    testsupport::runSox({"-n", "-r", "44100", "-c", "1", "-b", "16", wave, "synth", "0.5", "sine", "440"});
    // --add-id3v2 makes lame write a version 2 tag with the given title, artist, album, year,
    // comment, track and genre; the genre must read back as the name "Rock".
    const testsupport::ToolResult lame = testsupport::runTool(
        "lame", {"--quiet", "--add-id3v2", "--tt", "Lame Title", "--ta", "Lame Artist", "--tl", "Lame Album", "--ty",
                 "2021", "--tc", "Lame comment", "--tn", "5", "--tg", "Rock", wave, mp3});
    ASSERT_EQ(lame.exitCode, 0) << lame.err.toStdString();
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(mp3));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ(fieldsOf(tag), (Fields{"Lame Title", "Lame Artist", "Lame Album", "2021", "Rock", "Lame comment", {}, {},
                                     {}, {}, {}, 5}));
}

// ---------------------------------------------------------------------------------------------
// Broken and unusual tags, as bytes: read as far as they are sound, never past their end.

struct HostileCase {
    const char* name;
    QByteArray bytes; // the whole file
    // Whether a tag header was found, even one whose frames cannot be read.
    bool exists;
    int version;
    // The expected Size(): the header plus the bytes the reader walked, or 0 when the declared
    // size runs past the file.
    qsizetype size;
    QString title;
    QString artist;
    uint8_t track;
};

class Id3v2HostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(Id3v2HostileTest, ReadsWhatIsSound)
{
    const HostileCase& c = GetParam();
    const QString path = testsupport::testFolder() + "/broken.mp3";
    testsupport::writeFile(path, c.bytes);
    TID3v2 fromFile;
    TID3v2 fromBytes;
    // ReadFromFile succeeds even for a file with no tag or a broken one; Exists and the fields
    // tell what was found.
    ASSERT_TRUE(fromFile.ReadFromFile(path));
    ASSERT_TRUE(fromBytes.ReadFromBytes(c.bytes));
    // Reading from the file and from the same bytes in memory must give identical results in every
    // case.
    for (const TID3v2* tag : {&fromFile, &fromBytes}) {
        EXPECT_EQ(tag->Exists(), c.exists);
        EXPECT_EQ(tag->VersionID(), c.version);
        // Size counts the bytes walked. In Unsynchronised the TIT2 frame takes 14 bytes on disk
        // although its header declares 3, the length left once the 0x00 after 0xff is removed.
        // ExtendedHeader3 adds 4 + 6 bytes, ExtendedHeader4 a syncsafe 6 that includes its own
        // size bytes, and a footer adds another 10.
        EXPECT_EQ(qsizetype(tag->Size()), c.size);
        // An encoding byte of 7 reads as nothing. UTF-16 big-endian without a BOM reads 00 54 00
        // 69 as "Ti" and ignores the odd last byte. A TIT2 made unreadable by compression lets
        // TIT1 stand in, unless a later TIT1 is itself unreadable.
        EXPECT_EQ(tag->Title(), c.title);
        EXPECT_EQ(tag->Artist(), c.artist);
        // 258 keeps its low byte, 2, and "x/5" gives 0; in Version4SealedFrames the TRCK body
        // carries a group byte 07 and a syncsafe data length of 2 before the encoding byte and
        // "9".
        EXPECT_EQ(tag->Track(), c.track);
    }
}

// A Latin-1 "Title" frame is 10 + 1 + 5 = 16 bytes and kArtist3 is 17; the expected sizes below
// add up from these.
const QByteArray kTitle3 = frame3("TIT2", latin1Text("Title"));
const QByteArray kArtist3 = frame3("TPE1", latin1Text("Artist"));
// The same artist frame in version 2.4 form, for tags whose major version is 4.
const QByteArray kArtist4 = frame4("TPE1", latin1Text("Artist"));

// Nothing is read from a declared size past the file's end (size 0), from version 5 (size counted,
// no frames), or from an extended header that claims 5000 bytes or is cut to two. The same holds
// for a frame whose length runs past the tag or is 0xffffffff, where the frames before it still
// count, and for frames after zero padding. A version 2.2 tag with flag 0x40 and a 2.4 frame
// flagged compressed without a data length are skipped as well. A 2.4 frame length with a high bit
// set, such as 201 = 0xC9, cannot be syncsafe and is read as plain.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Id3v2HostileTest,
    testing::Values(
        HostileCase{"NoTag", QByteArray(200, 'x'), false, 0, 0, {}, {}, 0},
        HostileCase{"HeaderOnly", tagOf(3, 0, {}), true, 3, 10, {}, {}, 0},
        HostileCase{"SizePastTheEnd", tagOf(3, 0, kTitle3, 1000), true, 3, 0, {}, {}, 0},
        HostileCase{"UnknownVersion", tagOf(5, 0, kTitle3), true, 5, 10 + kTitle3.size(), {}, {}, 0},
        HostileCase{"FrameLengthPastTheTag",
                    tagOf(3, 0, kArtist3 + frame3("TIT2", latin1Text("Title")).left(12)), true, 3,
                    10 + kArtist3.size() + 12, {}, "Artist", 0},
        HostileCase{"FrameLengthAllOnes",
                    tagOf(3, 0, kArtist3 + QByteArray("TIT2\xff\xff\xff\xff\x00\x00Title", 15)), true, 3,
                    10 + kArtist3.size() + 15, {}, "Artist", 0},
        HostileCase{"PaddingEndsTheFrames", tagOf(3, 0, kArtist3 + QByteArray(20, 0) + kTitle3), true, 3,
                    10 + kArtist3.size() + 20 + kTitle3.size(), {}, "Artist", 0},
        HostileCase{"Unsynchronised",
                    tagOf(3, 0x80, frame3("TIT2", QByteArray("\x00\xff\x00Z", 4)).replace("\x00\x00\x00\x04", 4, "\x00\x00\x00\x03", 4) + kArtist3),
                    true, 3, 10 + 14 + kArtist3.size(), QString::fromLatin1("\xffZ"), "Artist", 0},
        HostileCase{"ExtendedHeader3", tagOf(3, 0x40, plain32(6) + QByteArray(6, 0) + kTitle3), true, 3,
                    10 + 10 + kTitle3.size(), "Title", {}, 0},
        HostileCase{"ExtendedHeader4", tagOf(4, 0x40, syncsafe(6) + QByteArray("\x01\x00", 2) + kArtist4), true, 4,
                    10 + 6 + kArtist4.size(), {}, "Artist", 0},
        HostileCase{"ExtendedHeaderTooLong", tagOf(3, 0x40, plain32(5000) + kTitle3), true, 3, 10 + 4 + kTitle3.size(),
                    {}, {}, 0},
        HostileCase{"ExtendedHeaderCut", tagOf(4, 0x40, QByteArray(2, 0)), true, 4, 12, {}, {}, 0},
        HostileCase{"CompressedAndEncryptedFrames",
                    tagOf(3, 0, frame3("TIT2", QByteArray("\x00\x00\x00\x05xx", 7), 0x0080) +
                                    frame3("TPE1", latin1Text("secret"), 0x0040) +
                                    frame3("TIT1", latin1Text("Group"))),
                    true, 3, 10 + 17 + 17 + 16, "Group", {}, 0},
        HostileCase{"Version4SealedFrames",
                    tagOf(4, 0, frame4("TIT2", latin1Text("zipped"), 0x0008) + frame4("TPE1", latin1Text("hidden"), 0x0004) +
                                    frame4("TRCK", QByteArray("\x07\x00\x00\x00\x02\x00" "9", 7), 0x0041)),
                    true, 4, 10 + 17 + 17 + 17, {}, {}, 9},
        HostileCase{"Version4UnsynchronisedFrame",
                    tagOf(4, 0, frame4("TIT2", QByteArray("\x00\xff\x00Z", 4), 0x0002)), true, 4, 24,
                    QString::fromLatin1("\xffZ"), {}, 0},
        HostileCase{"Version4PlainLengthWithHighBits",
                    tagOf(4, 0, frame3("TIT2", latin1Text(QByteArray(200, 't'))) + kArtist4), true, 4,
                    10 + 211 + kArtist4.size(), QString(200, 't'), "Artist", 0},
        // 256 read as syncsafe is 128, which lands inside the text: the plain length leads on.
        HostileCase{"Version4PlainLength",
                    tagOf(4, 0, frame3("TIT2", latin1Text(QByteArray(255, 't'))) + kArtist4), true, 4,
                    10 + 266 + kArtist4.size(), QString(255, 't'), "Artist", 0},
        HostileCase{"Version4Footer",
                    tagOf(4, 0x10, kArtist4) + QByteArray("3DI\x04\x00\x10", 6) + syncsafe(uint32_t(kArtist4.size())),
                    true, 4, 20 + kArtist4.size(), {}, "Artist", 0},
        HostileCase{"InvalidEncodings",
                    tagOf(3, 0, frame3("TIT2", QByteArray("\x07Title", 6)) + frame3("TPE1", QByteArray("\x01\xff\xfe" "A" "\x00" "B", 6)) +
                                    frame3("TRCK", QByteArray(1, 0))),
                    true, 3, 10 + 16 + 16 + 11, {}, "A", 0},
        HostileCase{"Utf16WithoutBomOrEnd", tagOf(3, 0, frame3("TIT2", QByteArray("\x02\x00T\x00i\x00", 6))), true, 3,
                    26, "Ti", {}, 0},
        HostileCase{"EmptyFrames", tagOf(3, 0, frame3("TIT2", {}) + frame3("COMM", QByteArray(2, 0)) + kArtist3), true,
                    3, 10 + 10 + 12 + kArtist3.size(), {}, "Artist", 0},
        // The later of two frames replaces the earlier even when it cannot be read itself.
        HostileCase{"SecondChoiceRepeated",
                    tagOf(3, 0, frame3("TIT1", latin1Text("first")) + frame3("TIT1", latin1Text("zipped"), 0x0080)),
                    true, 3, 10 + 16 + 17, {}, {}, 0},
        HostileCase{"TrackNotANumber", tagOf(3, 0, frame3("TRCK", latin1Text("x/5"))), true, 3, 24, {}, {}, 0},
        HostileCase{"TrackKeepsItsLowByte", tagOf(3, 0, frame3("TRCK", latin1Text("258/300"))), true, 3, 28, {}, {}, 2},
        HostileCase{"Version2",
                    tagOf(2, 0, frame2("TT2", latin1Text("Title")) + frame2("TP1", latin1Text("Artist")) +
                                    frame2("TRK", latin1Text("3/9"))),
                    true, 2, 10 + 12 + 13 + 10, "Title", "Artist", 3},
        HostileCase{"Version2Compressed", tagOf(2, 0x40, frame2("TT2", latin1Text("Title"))), true, 2, 22, {}, {}, 0},
        HostileCase{"Version2FrameCut", tagOf(2, 0, frame2("TT2", latin1Text("Title")).left(8)), true, 2, 18, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Id3v2Read, ShortFileFailsAndLeavesTheFieldsReset)
{
    const QString path = testsupport::testFolder() + "/short.mp3";
    // Four bytes, shorter than the ten-byte header, so the read fails.
    testsupport::writeFile(path, "ID3\x03");
    TID3v2 tag;
    // Set first so the test shows that a failed read clears the fields.
    tag.SetTitle("before");
    EXPECT_FALSE(tag.ReadFromFile(path));
    EXPECT_FALSE(tag.Exists());
    EXPECT_EQ(tag.Title(), "");
    // Three bytes in memory fail the same way.
    EXPECT_FALSE(tag.ReadFromBytes("ID3"));
}

} // namespace
