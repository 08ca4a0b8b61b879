/*
 * Tests a RIFF reader and writer on hand-built bytes. Bytes and riff write headers and
 * little-endian sizes exactly, and RiffFile opens the result and walks it with descend and ascend.
 * Writing runs createChunk, write, then ascend, which fills in the chunk size and the pad byte.
 * Reading finds a chunk by id, or a list by its type, in any order among the children. A data
 * chunk that claims more than its parent or the file is clamped, while other oversized chunks are
 * Corrupt. Only regular files open, and read, write, seek and size rewrites share one position.
 */
#include "platform/files/Riff.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using platform::fourCC;
using platform::RiffChunk;
using platform::RiffFile;
namespace RiffCode = platform::RiffCode;

namespace {

// Little builder for hand-made RIFF files, so a test states exactly the bytes it means.
struct Bytes {
    QByteArray data;
    Bytes& id(const char* four) { data.append(four, 4); return *this; }
    // Low byte first: 0x01020304 becomes the bytes 04 03 02 01.
    Bytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& raw(const QByteArray& b) { data.append(b); return *this; }
    Bytes& fill(int n, char c) { data.append(QByteArray(n, c)); return *this; }
    // Writes the id, the body's size and the body, plus one zero byte when the body is odd. The
    // body "abc" takes 8 + 3 + 1 = 12 bytes while its size field says 3. Passing pad false leaves
    // the pad out.
    Bytes& chunk(const char* four, const QByteArray& body, bool pad = true)
    {
        id(four).u32(uint32_t(body.size())).raw(body);
        if (pad && (body.size() & 1))
            data.append('\0');
        return *this;
    }
};

QByteArray riff(const char* form, const QByteArray& children, int64_t declared = -1)
{
    // By default the declared size is the children plus the 4 bytes of the form type. Passing a
    // size lets a test declare a false one.
    return Bytes().id("RIFF").u32(uint32_t(declared >= 0 ? declared : children.size() + 4)).id(form).raw(children).data;
}

QString writeTemp(const QByteArray& bytes, const QString& name = QStringLiteral("f.riff"))
{
    const QString path = testsupport::testFolder() + "/" + name;
    testsupport::writeFile(path, bytes);
    return path;
}

std::unique_ptr<RiffFile> openRead(const QString& path)
{
    int error = -1;
    auto file = RiffFile::open(path, RiffFile::Mode::Read, &error);
    // Opening for reading must report Ok. A file that cannot be opened fails here, and the pointer
    // is null.
    EXPECT_EQ(error, RiffCode::Ok);
    return file;
}

} // namespace

TEST(Riff, WritesSizesAndPadBytesOfCreatedChunks)
{
    const QString path = testsupport::testFolder() + "/made.wav";
    {
        int error = -1;
        auto file = RiffFile::open(path, RiffFile::Mode::Create, &error);
        ASSERT_TRUE(file);
        RiffChunk outer;
        outer.formType = fourCC("WAVE");
        ASSERT_EQ(file->createChunk(outer, RiffFile::Create::Riff), RiffCode::Ok);
        RiffChunk fmt;
        fmt.id = fourCC("fmt ");
        ASSERT_EQ(file->createChunk(fmt), RiffCode::Ok);
        ASSERT_EQ(file->write("0123456789abcdefgh", 18), 18);
        ASSERT_EQ(file->ascend(fmt), RiffCode::Ok);
        RiffChunk data;
        data.id = fourCC("data");
        ASSERT_EQ(file->createChunk(data), RiffCode::Ok);
        ASSERT_EQ(file->write("abcde", 5), 5);
        ASSERT_EQ(file->ascend(data), RiffCode::Ok);
        // The chunk size is 5 and does not count the pad byte that ascend writes.
        EXPECT_EQ(data.size, 5u);
        ASSERT_EQ(file->ascend(outer), RiffCode::Ok);
        EXPECT_EQ(file->close(), RiffCode::Ok);
    }
    const QByteArray expected = riff("WAVE", Bytes().chunk("fmt ", "0123456789abcdefgh").chunk("data", "abcde").data);
    EXPECT_EQ(testsupport::readFile(path), expected);
    // The RIFF header with its form type takes 12 bytes, fmt takes 8 + 18 = 26, and data takes 8 +
    // 5 plus one pad byte.
    EXPECT_EQ(expected.size(), 12 + 26 + 8 + 6);
}

TEST(Riff, FindsChunksAmongAllChildrenWhateverTheirOrder)
{
    // data before fmt, an odd-sized LIST with its pad byte, and an unknown chunk in between.
    const QByteArray children = Bytes()
                                    .chunk("LIST", QByteArray("INFOabc"))
                                    .chunk("data", QByteArray("\x01\x02\x03\x04", 4))
                                    .chunk("junk", QByteArray(3, 'j'))
                                    .chunk("fmt ", QByteArray(16, 'f'))
                                    .data;
    auto file = openRead(writeTemp(riff("WAVE", children)));
    ASSERT_TRUE(file);

    RiffChunk outer;
    outer.formType = fourCC("WAVE");
    ASSERT_EQ(file->descend(outer, nullptr, RiffFile::Descend::FindRiff), RiffCode::Ok);
    // After the RIFF header and the form type, the position stands on the first child.
    EXPECT_EQ(file->position(), 12);

    RiffChunk fmt;
    fmt.id = fourCC("fmt ");
    ASSERT_EQ(file->descend(fmt, &outer, RiffFile::Descend::FindChunk), RiffCode::Ok);
    EXPECT_EQ(fmt.size, 16u);
    char body[16];
    ASSERT_EQ(file->read(body, 16), 16);
    EXPECT_EQ(QByteArray(body, 16), QByteArray(16, 'f'));
    ASSERT_EQ(file->ascend(fmt), RiffCode::Ok);

    // The search starts again at the first child, so data is found although it lies before fmt.
    RiffChunk data;
    data.id = fourCC("data");
    ASSERT_EQ(file->descend(data, &outer, RiffFile::Descend::FindChunk), RiffCode::Ok);
    EXPECT_EQ(data.size, 4u);
    // A chunk that fits its parent and the file is not marked Clamped.
    EXPECT_EQ(data.flags & RiffChunk::Clamped, 0u);

    RiffChunk list;
    // With no form type given, FindList finds the first LIST and reads INFO from its first four
    // body bytes.
    ASSERT_EQ(file->descend(list, &outer, RiffFile::Descend::FindList), RiffCode::Ok);
    EXPECT_EQ(list.formType, fourCC("INFO"));

    RiffChunk missing;
    missing.id = fourCC("id3 ");
    EXPECT_EQ(file->descend(missing, &outer, RiffFile::Descend::FindChunk), RiffCode::ChunkNotFound);
}

TEST(Riff, FormTypeIsMatchedOnlyWhenGiven)
{
    // A file whose form type is AVI, for the two searches below.
    auto file = openRead(writeTemp(riff("AVI ", Bytes().chunk("data", "xx").data)));
    ASSERT_TRUE(file);
    RiffChunk wave;
    wave.formType = fourCC("WAVE");
    EXPECT_EQ(file->descend(wave, nullptr, RiffFile::Descend::FindRiff), RiffCode::ChunkNotFound);
    RiffChunk any;
    // An unset form type matches any RIFF and takes the one found.
    EXPECT_EQ(file->descend(any, nullptr, RiffFile::Descend::FindRiff), RiffCode::Ok);
    EXPECT_EQ(any.formType, fourCC("AVI "));
}

TEST(Riff, SizesAreCheckedAgainstParentAndFile)
{
    struct Case {
        const char* name;
        QByteArray file;
        uint32_t wanted;
        int expectedCode;
        uint32_t expectedSize;
        bool clamped;
    };
    const QByteArray fmt = Bytes().chunk("fmt ", QByteArray(16, 'f')).data;
    // For the parent case, the declared 4 + 24 + 8 + 4 ends four bytes into data's body, so data
    // is clamped to 4 although the file goes on. In the last case the declared size covers only
    // the three bytes "dat", too few for a header, so the search ends with ChunkNotFound instead
    // of Corrupt.
    const Case cases[] = {
        {"data past the end is clamped to the bytes present",
         riff("WAVE", fmt + Bytes().id("data").u32(1000).fill(10, 'd').data), fourCC("data"), RiffCode::Ok, 10, true},
        {"data with the streaming size 0xFFFFFFFF is clamped",
         riff("WAVE", fmt + Bytes().id("data").u32(0xFFFFFFFF).fill(7, 'd').data), fourCC("data"), RiffCode::Ok, 7, true},
        {"a RIFF size past the end is clamped, its children still found",
         riff("WAVE", fmt + Bytes().chunk("data", "abcd").data, 100000), fourCC("data"), RiffCode::Ok, 4, false},
        {"another chunk past the end is corrupt, not clamped",
         riff("WAVE", Bytes().id("LIST").u32(500).id("INFO").data + fmt), fourCC("fmt "), RiffCode::Corrupt, 0, false},
        {"fmt past the end is corrupt",
         riff("WAVE", Bytes().id("fmt ").u32(0xFFFFFFF0).fill(16, 'f').data), fourCC("fmt "), RiffCode::Corrupt, 0, false},
        {"data past its parent but inside the file is clamped to the parent",
         riff("WAVE", fmt + Bytes().id("data").u32(8).fill(8, 'd').data, 4 + 24 + 8 + 4) + QByteArray(8, 'z'),
         fourCC("data"), RiffCode::Ok, 4, true},
        {"a header cut short ends the search",
         riff("WAVE", fmt + QByteArray("dat"), 4 + 24 + 3), fourCC("data"), RiffCode::ChunkNotFound, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = openRead(writeTemp(c.file));
        ASSERT_TRUE(file);
        RiffChunk outer;
        ASSERT_EQ(file->descend(outer, nullptr, RiffFile::Descend::FindRiff), RiffCode::Ok);
        RiffChunk chunk;
        chunk.id = c.wanted;
        EXPECT_EQ(file->descend(chunk, &outer, RiffFile::Descend::FindChunk), c.expectedCode);
        if (c.expectedCode == RiffCode::Ok) {
            EXPECT_EQ(chunk.size, c.expectedSize);
            EXPECT_EQ((chunk.flags & RiffChunk::Clamped) != 0, c.clamped);
            // Whatever the clamping, a found chunk never reaches past the end of the file.
            EXPECT_LE(chunk.dataOffset + chunk.size, file->fileSize());
        }
    }
}

TEST(Riff, MalformedOuterChunksAreRefused)
{
    struct Case {
        const char* name;
        QByteArray file;
        int expectedCode;
    };
    // A file too short for a header is not found. A header that is present but wrong, such as a
    // size of 2 that cannot hold a form type, or an ID3 header, is Corrupt.
    const Case cases[] = {
        {"empty file", QByteArray(), RiffCode::ChunkNotFound},
        {"shorter than a header", QByteArray("RIFF\x04", 5), RiffCode::ChunkNotFound},
        {"RIFF too small for its form type", Bytes().id("RIFF").u32(2).raw("WA").data, RiffCode::Corrupt},
        {"RIFF with nothing after the size", Bytes().id("RIFF").u32(100).data, RiffCode::Corrupt},
        {"not RIFF at all", QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00 some text", 21), RiffCode::Corrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = openRead(writeTemp(c.file));
        // Opening succeeds even for an empty or foreign file. The refusal comes only from descend.
        ASSERT_TRUE(file);
        RiffChunk outer;
        EXPECT_EQ(file->descend(outer, nullptr, RiffFile::Descend::FindRiff), c.expectedCode);
    }
}

TEST(Riff, AscendOutOfAReadChunkSkipsItsPadByte)
{
    const QByteArray children = Bytes().chunk("odd ", "abc").chunk("next", "zz").data;
    auto file = openRead(writeTemp(riff("TEST", children)));
    ASSERT_TRUE(file);
    RiffChunk outer;
    ASSERT_EQ(file->descend(outer, nullptr, RiffFile::Descend::FindRiff), RiffCode::Ok);
    RiffChunk odd;
    ASSERT_EQ(file->descend(odd, &outer, RiffFile::Descend::Next), RiffCode::Ok);
    EXPECT_EQ(odd.id, fourCC("odd "));
    ASSERT_EQ(file->ascend(odd), RiffCode::Ok);
    RiffChunk next;
    ASSERT_EQ(file->descend(next, &outer, RiffFile::Descend::Next), RiffCode::Ok);
    EXPECT_EQ(next.id, fourCC("next"));
    // The offset is 12 for the RIFF header, 8 for odd's header, 4 for "abc" with its pad byte and
    // 8 for next's header, 32 in all.
    EXPECT_EQ(next.dataOffset, 12 + 8 + 4 + 8);
}

TEST(Riff, CreatedChunkPastFourGigabytesIsRefused)
{
    const QString path = testsupport::testFolder() + "/big.riff";
    auto file = RiffFile::open(path, RiffFile::Mode::Create);
    ASSERT_TRUE(file);
    RiffChunk data;
    data.id = fourCC("data");
    ASSERT_EQ(file->createChunk(data), RiffCode::Ok);
    // Seeking 4 GiB past the data start writes nothing, but the size ascend would record no longer
    // fits 32 bits.
    ASSERT_GE(file->seek(data.dataOffset + 0x100000000LL), 0);
    EXPECT_EQ(file->ascend(data), RiffCode::TooLarge);
}

TEST(Riff, CreateEmptiesAnExistingFileAndMakesAMissingOne)
{
    const struct {
        const char* name;
        QByteArray before; // empty: no file
    } cases[] = {{"missing", {}}, {"empty", ""}, {"full", "0123456789"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null array stands for a missing file, while "" is an empty, non-null array, so the
        // empty case writes a zero-byte file.
        const QString path = c.before.isNull() ? testsupport::testFolder() + "/created.riff" : writeTemp(c.before);
        int error = -1;
        auto file = RiffFile::open(path, RiffFile::Mode::Create, &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(error, RiffCode::Ok);
        // Create truncates an existing file, so the full case also starts at size 0.
        EXPECT_EQ(file->fileSize(), 0);
        ASSERT_EQ(file->write("RIFF", 4), 4);
        // Resetting the pointer closes the file before it is read back.
        file.reset();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("RIFF"));
    }
}

TEST(Riff, OnlyRegularFilesOpen)
{
    const QString folder = testsupport::testFolder();
    const QString fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A missing path, a folder, a FIFO and an empty path all fail with CannotOpen.
    for (const QString& path : {folder + "/missing.wav", folder, fifo, QString()}) {
        SCOPED_TRACE(path.toStdString());
        int error = 0;
        EXPECT_FALSE(RiffFile::open(path, RiffFile::Mode::Read, &error)); // never blocks on the FIFO
        EXPECT_EQ(error, RiffCode::CannotOpen);
    }
}

TEST(Riff, ReadWriteAndSeekKeepOnePosition)
{
    const QString path = writeTemp("0123456789");
    int error = -1;
    auto file = RiffFile::open(path, RiffFile::Mode::ReadWrite, &error);
    ASSERT_TRUE(file);
    // Seeking 3 back from the end of 10 bytes gives 7. Reading 8 then returns only 3, and a
    // further read at the end returns 0.
    EXPECT_EQ(file->seek(-3, SEEK_END), 7);
    char buffer[8] = {};
    EXPECT_EQ(file->read(buffer, 8), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "789");
    EXPECT_EQ(file->read(buffer, 8), 0);
    EXPECT_EQ(file->seek(2, SEEK_SET), 2);
    EXPECT_EQ(file->write("ab", 2), 2);
    // The write at 2 left the position at 4, so one more gives 5. Ten back from 5 would be before
    // the start and fails with -1.
    EXPECT_EQ(file->seek(1, SEEK_CUR), 5);
    EXPECT_EQ(file->seek(-10, SEEK_CUR), -1);
    EXPECT_EQ(file->close(), RiffCode::Ok);
    EXPECT_EQ(testsupport::readFile(path), "01ab456789");
}

TEST(Riff, ChunkSizeIsRewrittenWhereverThePositionStands)
{
    const QString path = writeTemp(riff("WAVE", Bytes().chunk("data", "abcd").data));
    int error = -1;
    auto file = RiffFile::open(path, RiffFile::Mode::ReadWrite, &error);
    ASSERT_TRUE(file);
    RiffChunk wave;
    wave.formType = fourCC("WAVE");
    ASSERT_EQ(file->descend(wave, nullptr, RiffFile::Descend::FindRiff), RiffCode::Ok);
    RiffChunk data;
    data.id = fourCC("data");
    ASSERT_EQ(file->descend(data, &wave, RiffFile::Descend::FindChunk), RiffCode::Ok);
    // The file is 24 bytes: the 12-byte RIFF header, 8 for data's header and 4 for its body.
    ASSERT_EQ(file->seek(0, SEEK_END), 24);
    // The sizes are written into each chunk's header, and the position is put back, as the check
    // of 24 below shows.
    EXPECT_TRUE(file->writeChunkSize(data, 0x01020304));
    EXPECT_TRUE(file->writeChunkSize(wave, 0xA0B0C0D0));
    EXPECT_EQ(file->position(), 24);
    EXPECT_EQ(file->close(), RiffCode::Ok);
    EXPECT_EQ(testsupport::readFile(path), Bytes().id("RIFF").u32(0xA0B0C0D0).id("WAVE").id("data").u32(0x01020304)
                                               .raw("abcd").data);
}
