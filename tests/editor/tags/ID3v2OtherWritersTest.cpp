// Tags that other programs write are read by the editor as TagLib reads them: version 2.2, 2.3 and
// 2.4 tags with an extended header, unsynchronisation, compressed frames and frames to step over,
// made by mutagen or, where mutagen cannot write them, as bytes.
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

} // namespace
