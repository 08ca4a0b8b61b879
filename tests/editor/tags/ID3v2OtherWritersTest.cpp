// Tags that other programs write are read by the editor as TagLib reads them: version 2.2, 2.3 and
// 2.4 tags with an extended header, unsynchronisation, compressed frames and frames to step over,
// made by mutagen or, where mutagen cannot write them, as bytes. Tags that writers get wrong (plain
// frame sizes in version 2.4, a bad frame among good ones, several values in one text frame) are
// read as the common readers read them, and a save keeps what was read.
#include "editor/tags/ID3v2.h"

#include "tests/editor/tags/Id3TestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using editor::TID3v2;
using namespace id3test;

namespace {

// Unsynchronisation as writers apply it: a zero after every 0xFF byte.
QByteArray unsynchronised(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        out.append(c);
        if (uchar(c) == 0xff)
            out.append(char(0));
    }
    return out;
}

// UTF-16 text data with a little-endian byte order mark (its first byte is 0xFF).
QByteArray utf16Text(const QString& text)
{
    QByteArray data("\x01\xff\xfe", 3);
    for (QChar c : text)
        data += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    return data;
}

// A version 2.3 compressed frame's data: the length of the data, then the data deflated.
QByteArray compressed3(const QByteArray& data)
{
    return qCompress(data);
}

// A version 2.4 compressed frame's data: the length indicator (syncsafe), then the data deflated.
QByteArray compressed4(const QByteArray& data)
{
    return syncsafe(uint32_t(data.size())) + qCompress(data).mid(4);
}

QByteArray comment(const char* text)
{
    return QByteArray("\x00" "eng" "\x00", 5) + text;
}

// Frames that carry no field: a picture, private data, a frame TagLib does not know, an obsolete
// volume adjustment and an encrypted frame.
QByteArray framesToSkip3()
{
    return frame3("APIC", QByteArray("\x00image/png\x00\x03" "cover\x00", 18) + QByteArray(40, '\x89')) +
           frame3("PRIV", QByteArray("org.example\x00secret", 18)) + frame3("XHLD", "held") +
           frame3("RVAD", QByteArray("\x03\x10\x01\x00\x01\x00", 6)) +
           frame3("TIT3", QByteArray("\x80", 1) + "sealed", 0x0040);
}

// Turns a frame's data into what its flags say it is.
using FrameData = QByteArray (*)(const QByteArray&);

QByteArray asIs(const QByteArray& data)
{
    return data;
}

QByteArray fields3(uint16_t flags = 0, FrameData data = asIs)
{
    const auto frame = [flags, data](const char* id, const QByteArray& content) {
        return frame3(id, data(content), flags);
    };
    return frame("TIT2", latin1Text("Morning Show \xff")) + frame("TPE1", utf16Text("Зоя Мюллер")) +
           frame("TALB", latin1Text("\xc9pisodes")) + frame("TYER", latin1Text("1998")) +
           frame("TCON", latin1Text("Jazz")) + frame("COMM", comment("notes")) + frame("TRCK", latin1Text("2/9"));
}

QByteArray fields4(uint16_t flags = 0, FrameData data = asIs)
{
    const auto frame = [flags, data](const char* id, const QByteArray& content) {
        return frame4(id, data(content), flags);
    };
    return frame("TIT2", QByteArray(1, 3) + QString::fromUtf8("Утреннее шоу ÿ").toUtf8()) +
           frame("TPE1", latin1Text("Artist \xff")) + frame("TALB", utf16Text("Ελληνικά")) +
           frame("TDRC", latin1Text("2019-05-01")) + frame("TCON", latin1Text("Rock")) +
           frame("COMM", comment("notes")) + frame("TRCK", latin1Text("3/12"));
}

// A frame's data unsynchronised on its own, after the length indicator that its flag announces.
QByteArray unsynchronisedWithLength(const QByteArray& data)
{
    return syncsafe(uint32_t(data.size())) + unsynchronised(data);
}

QJsonObject text(const char* id, const QString& value, int encoding)
{
    return QJsonObject{{"id", id}, {"encoding", encoding}, {"text", value}};
}

QJsonArray mutagenFrames(int encoding)
{
    return QJsonArray{
        QJsonObject{{"id", "APIC"}, {"encoding", 0}, {"mime", "image/png"}, {"type", 3}, {"desc", "cover"},
                    {"data", QString::fromLatin1(QByteArray(64, 'P').toBase64())}},
        QJsonObject{{"id", "PRIV"}, {"owner", "org.example"}, {"data", QString::fromLatin1(QByteArray("x").toBase64())}},
        QJsonObject{{"id", "TXXX"}, {"encoding", encoding}, {"desc", "mood"}, {"text", "calm"}},
        QJsonObject{{"id", "COMM"}, {"encoding", encoding}, {"lang", "eng"}, {"desc", "iTunNORM"}, {"text", "0000"}},
        text("TIT2", "Ünïcødé 🎙", encoding),
        text("TPE1", "山田太郎", encoding),
        text("TALB", "Album", 0),
        text(encoding == 3 ? "TDRC" : "TYER", "2021", encoding),
        text("TCON", "(8)Jazz", encoding),
        QJsonObject{{"id", "COMM"}, {"encoding", encoding}, {"lang", "eng"}, {"desc", ""}, {"text", "the comment"}},
        text("TRCK", "5/10", encoding)};
}

// The fields that both read.
struct Reading {
    QString title, artist, album, year, genre, comment;
    unsigned track = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

void PrintTo(const Reading& r, std::ostream* os)
{
    *os << QStringList{r.title, r.artist, r.album, r.year, r.genre, r.comment, QString::number(r.track)}
               .join(" | ")
               .toStdString();
}

struct OtherWriterCase {
    const char* name;
    QByteArray tag;        // the tag in front of the audio, or empty when mutagen writes it
    QJsonObject mutagen;   // what id3_write.py writes
};

class Id3v2OtherWritersTest : public testing::TestWithParam<OtherWriterCase> {};

TEST_P(Id3v2OtherWritersTest, ReadsWhatTagLibReads)
{
    const OtherWriterCase& c = GetParam();
    const QString path = untaggedMp3("song.mp3");
    if (c.tag.isEmpty())
        ASSERT_TRUE(writeWithMutagen(path, c.mutagen));
    else
        testsupport::writeFile(path, c.tag + untaggedAudio());

    const TagLibReading taglib = readWithTagLib(path);
    ASSERT_TRUE(taglib.hasTag);
    // TagLib reads every field of the fixture, so the comparison below compares something.
    for (const QString* field : {&taglib.title, &taglib.artist, &taglib.album, &taglib.genre, &taglib.comment})
        EXPECT_FALSE(field->isEmpty());
    EXPECT_NE(taglib.year, 0u);
    EXPECT_NE(taglib.track, 0u);

    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(path));
    EXPECT_TRUE(tag.Exists());
    EXPECT_EQ((Reading{tag.Title(), tag.Artist(), tag.Album(), tag.Year(), tag.Genre(), tag.Comment(), tag.Track()}),
              (Reading{taglib.title, taglib.artist, taglib.album, QString::number(taglib.year), taglib.genre,
                       taglib.comment, taglib.track}));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Id3v2OtherWritersTest,
    testing::Values(
        OtherWriterCase{"Version2",
                        tagOf(2, 0,
                              frame2("PIC", QByteArray("\x00PNG\x03" "cover\x00", 11) + QByteArray(30, '\x89')) +
                                  frame2("TT2", latin1Text("Title two")) + frame2("TP1", utf16Text("Зоя")) +
                                  frame2("TAL", latin1Text("Album")) + frame2("TYE", latin1Text("1987")) +
                                  frame2("XYZ", "unknown") + frame2("TCO", latin1Text("(8)Jazz")) +
                                  frame2("COM", comment("notes")) + frame2("TRK", latin1Text("2/9")) +
                                  QByteArray(100, 0)),
                        {}},
        OtherWriterCase{"Version3ByMutagen", {}, {{"version", 3}, {"frames", mutagenFrames(1)}}},
        OtherWriterCase{"Version4ByMutagen", {}, {{"version", 4}, {"frames", mutagenFrames(3)}}},
        OtherWriterCase{"Version3FramesToSkip", tagOf(3, 0, framesToSkip3() + fields3() + QByteArray(64, 0)), {}},
        // An extended header with a CRC (its flag and five bytes of data).
        OtherWriterCase{"Version4ExtendedHeader",
                        tagOf(4, 0x40, syncsafe(12) + QByteArray("\x01\x20\x05", 3) + syncsafe(1234567) + char(0) +
                                           fields4() + QByteArray(32, 0)),
                        {}},
        OtherWriterCase{"Version3Unsynchronised", tagOf(3, 0x80, unsynchronised(fields3())), {}},
        // Each frame's data is unsynchronised, and its length is that of the unsynchronised data.
        OtherWriterCase{"Version4Unsynchronised", tagOf(4, 0x80, fields4(0, unsynchronised)), {}},
        OtherWriterCase{"Version4FrameUnsynchronisedWithLength", tagOf(4, 0, fields4(0x0003, unsynchronisedWithLength)),
                        {}},
        OtherWriterCase{"Version3CompressedFrames", tagOf(3, 0, fields3(0x0080, compressed3)), {}},
        OtherWriterCase{"Version4CompressedFrames", tagOf(4, 0, fields4(0x0009, compressed4)), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Tags that writers get wrong.

// A version 2.4 frame whose size is stored as a plain integer, as some writers store it.
QByteArray plainFrame4(const char* id, const QByteArray& data)
{
    return frame3(id, data);
}

// A picture frame whose image is mostly zeros, as many are: 22 bytes and the image.
QByteArray picture(uint32_t imageBytes)
{
    return QByteArray("\x00image/png\x00\x03" "cover\x00", 18) + QByteArray("\x89PNG", 4) + QByteArray(qsizetype(imageBytes), 0);
}

// UTF-16 text data with a byte order mark, of the values separated by a zero character.
QByteArray utf16Values(const QStringList& values)
{
    QByteArray data(1, 1);
    for (const QString& value : values) {
        if (data.size() > 1)
            data += QByteArray(2, 0);
        data += QByteArray("\xff\xfe", 2);
        for (QChar c : value)
            data += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    }
    return data;
}

// UTF-16BE text data (version 2.4), of the values separated by a zero character.
QByteArray utf16BigEndianValues(const QStringList& values)
{
    QByteArray data(1, 2);
    for (const QString& value : values) {
        if (data.size() > 1)
            data += QByteArray(2, 0);
        for (QChar c : value)
            data += QByteArray(1, char(c.unicode() >> 8)) + char(c.unicode() & 0xff);
    }
    return data;
}

const QByteArray kLongCaps(300, 'T');
const QString kKanji(150, QChar(0x4e00));

struct BadWriterCase {
    const char* name;
    QByteArray tag;
    Reading expected;
    bool keepsPicture; // the tag holds a picture, which a save keeps
};

class Id3v2BadWritersTest : public testing::TestWithParam<BadWriterCase> {};

TEST_P(Id3v2BadWritersTest, ReadsTheFieldsAndASaveKeepsThem)
{
    const BadWriterCase& c = GetParam();
    const QString path = untaggedMp3("song.mp3");
    testsupport::writeFile(path, c.tag + untaggedAudio());
    TID3v2 tag;
    ASSERT_TRUE(tag.ReadFromFile(path));
    const auto readingOf = [](const TID3v2& t) {
        return Reading{t.Title(), t.Artist(), t.Album(), t.Year(), t.Genre(), t.Comment(), t.Track()};
    };
    EXPECT_EQ(readingOf(tag), c.expected);

    // A save writes the fields read (and the frames kept) as a sound tag, which others read too.
    ASSERT_TRUE(tag.SaveToFile(path));
    TID3v2 saved;
    ASSERT_TRUE(saved.ReadFromFile(path));
    EXPECT_EQ(readingOf(saved), c.expected);
    const QJsonObject mutagen = readWithMutagen(path);
    const auto mutagenText = [&mutagen](const char* id) {
        const QJsonArray text = frameOf(mutagen, id).value("text").toArray();
        return text.isEmpty() ? QString() : text.first().toString();
    };
    EXPECT_EQ(mutagenText("TIT2"), c.expected.title);
    EXPECT_EQ(mutagenText("TPE1"), c.expected.artist);
    EXPECT_EQ(mutagenText("TALB"), c.expected.album);
    EXPECT_EQ(frameOf(mutagen, "APIC").isEmpty(), !c.keepsPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, Id3v2BadWritersTest,
    testing::Values(
        // Read as syncsafe, the picture's size lands in its zeros, which look like padding.
        BadWriterCase{"Version4PlainSizesAfterAPicture",
                      tagOf(4, 0, plainFrame4("APIC", picture(4090)) + plainFrame4("TIT2", latin1Text("Title")) +
                                      plainFrame4("TPE1", latin1Text("Artist")) + plainFrame4("TALB", latin1Text("Album")) +
                                      plainFrame4("TRCK", latin1Text("4")) + QByteArray(100, 0)),
                      Reading{"Title", "Artist", "Album", {}, {}, {}, 4}, true},
        // Read as syncsafe, the title's size lands in its capitals, which look like a frame id.
        BadWriterCase{"Version4PlainSizesLongTitle",
                      tagOf(4, 0, plainFrame4("TIT2", latin1Text(kLongCaps)) + plainFrame4("TPE1", latin1Text("Artist")) +
                                      plainFrame4("TALB", latin1Text("Album")) + QByteArray(64, 0)),
                      Reading{QString::fromLatin1(kLongCaps), "Artist", "Album", {}, {}, {}, 0}, false},
        // Read as syncsafe, the comment's size lands in its UTF-16 text, half of it zeros.
        BadWriterCase{"Version4PlainSizesUtf16Comment",
                      tagOf(4, 0, plainFrame4("COMM", QByteArray("\x01" "eng\xff\xfe\x00\x00", 8) + utf16Values({kKanji}).mid(1)) +
                                      plainFrame4("TIT2", latin1Text("Title")) + plainFrame4("TPE1", latin1Text("Artist"))),
                      Reading{"Title", "Artist", {}, {}, {}, kKanji, 0}, false},
        // A size whose bytes are not syncsafe (a high bit set), read plain, runs past the tag; its
        // syncsafe reading leads to the next frame.
        BadWriterCase{"Version4SizeWithAStrayHighBit",
                      tagOf(4, 0, frame4("TIT2", latin1Text("Title")) +
                                      QByteArray("TXXX\x00\x00\x81\x48\x00\x00", 10) + QByteArray(1, 0) + "mood" +
                                      QByteArray(1, 0) + QByteArray(194, 'x') + frame4("TPE1", latin1Text("Artist")) +
                                      frame4("TALB", latin1Text("Album"))),
                      Reading{"Title", "Artist", "Album", {}, {}, {}, 0}, false},
        // Frames whose ids are not ids (a writer's garbage) are stepped over by their sizes.
        BadWriterCase{"Version3FrameWithABadId",
                      tagOf(3, 0, frame3("TIT2", latin1Text("Title")) + frame3("\x01\x02\x03\x04", QByteArray(40, 7)) +
                                      frame3("TPE1", latin1Text("Artist")) + frame3("tal1", latin1Text("lower")) +
                                      frame3("TALB", latin1Text("Album"))),
                      Reading{"Title", "Artist", "Album", {}, {}, {}, 0}, false},
        BadWriterCase{"Version4FrameWithABadId",
                      tagOf(4, 0, frame4("TIT2", latin1Text("Title")) + frame4("T\x00T2", latin1Text("Broken")) +
                                      frame4("TPE1", latin1Text("Artist"))),
                      Reading{"Title", "Artist", {}, {}, {}, {}, 0}, false},
        // Several values, separated by a zero: the first is the field.
        BadWriterCase{"Version4SeveralValues",
                      tagOf(4, 0, frame4("TIT2", utf16Values({"First title", "Second title"})) +
                                      frame4("TPE1", QByteArray("\x00" "First\x00Second", 13)) +
                                      frame4("TALB", QByteArray("\x03" "One\x00Two\x00", 9)) +
                                      frame4("TRCK", QByteArray("\x00" "3\x00" "5", 4))),
                      Reading{"First title", "First", "One", {}, {}, {}, 3}, false},
        BadWriterCase{"Version4SeveralValuesOneByteOrderMark",
                      tagOf(4, 0, frame4("TIT2", utf16BigEndianValues({"Erster", "Zweiter"})) +
                                      frame4("TPE1", utf16Values({"Ünë", "Twö"}).replace("\xff\xfeT", 3, "T", 1)) +
                                      frame4("TCON", latin1Text("Jazz") + QByteArray(1, 0) + "Rock")),
                      Reading{"Erster", "Ünë", {}, {}, "Jazz", {}, 0}, false},
        BadWriterCase{"Version3SeveralValues",
                      tagOf(3, 0, frame3("TIT2", utf16Values({"First title", "Second title"})) +
                                      frame3("TPE1", QByteArray("\x00" "First\x00Second\x00", 14)) +
                                      frame3("TALB", latin1Text("Album"))),
                      Reading{"First title", "First", "Album", {}, {}, {}, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
