/*
 * Reads and writes ID3 tags in two places: the leading ID3v2 tag of an MP3 file (plus its trailing
 * ID3v1 tag, when there is one) and the "id3 " chunk of a WAV file. A write changes the file in
 * place only when the new tag fits the old one's room. Otherwise a complete new copy is built in a
 * PendingFile and committed at the end. The WAV paths first map the RIFF form's children into a
 * WaveLayout, whose open reader is kept for copying and is released before the same file is opened
 * for writing.
 */
#include "platform/codecs/TagFile.h"

#include "platform/base/Log.h"
#include "platform/files/PendingFile.h"
#include "platform/files/Riff.h"
#include "platform/wave/WaveWrite.h"
#include "platform/codecs/Id3Tag.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>
#include <vector>

namespace platform::codecs {

namespace {

constexpr uint32_t kWave = fourCC("WAVE");
constexpr uint32_t kList = fourCC("LIST");
constexpr uint32_t kRiff = fourCC("RIFF");
constexpr uint32_t kId3Lower = fourCC("id3 ");
constexpr uint32_t kId3Upper = fourCC("ID3 ");
constexpr int64_t kCopyBlock = 1 << 20;

QByteArray littleEndian32(uint32_t value)
{
    // Least significant byte first, as RIFF sizes are stored: 0x00001234 becomes 34 12 00 00.
    const char bytes[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                           char(value >> 24)};
    return QByteArray(bytes, 4);
}

bool isWritable(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool isMpegFrameStart(const QByteArray& bytes)
{
    if (bytes.size() < 2)
        return false;
    const auto b0 = uint8_t(bytes[0]);
    const auto b1 = uint8_t(bytes[1]);
    // Frame sync is eleven set bits (0xFF, then the top three bits of the next byte). The version
    // field must not be the reserved 01, and the layer field must not be the reserved 00.
    return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && ((b1 >> 3) & 3) != 1 && ((b1 >> 1) & 3) != 0;
}

// Copies count bytes from in at offset to the end of out.
int copyBytes(QFile& in, int64_t offset, int64_t count, QFile& out)
{
    if (!in.seek(offset))
        return TagFileCode::CannotRead;
    QByteArray block;
    while (count > 0) {
        block = in.read(std::min(count, kCopyBlock));
        // An empty read means the input ended before count bytes were copied, which counts as a
        // read failure.
        if (block.isEmpty())
            return TagFileCode::CannotRead;
        if (out.write(block) != block.size())
            return TagFileCode::CannotWrite;
        count -= block.size();
    }
    return TagFileCode::Ok;
}

bool syncAndClose(QFile& file)
{
    // The data must reach the disk, not only the system's buffers, before success is reported. An
    // error raised by close itself also fails.
    const bool ok = file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    return ok && file.error() == QFileDevice::NoError;
}

int writeMp3(const QString& path, const TID3InfoRecord& record)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return TagFileCode::CannotRead;
    const int64_t size = in.size();
    const std::optional<int64_t> oldTagSize = id3v2TagSize(in.read(kId3HeaderSize));
    // A tag that claims more bytes than the file has is left untouched rather than guessed at.
    if (!oldTagSize || *oldTagSize > size) {
        qCWarning(lcPlatform).noquote() << path << "has a damaged ID3 tag; its tag is left as it is";
        return TagFileCode::CannotRead;
    }
    bool hasId3v1 = false;
    // An ID3v1 tag is looked for only where it cannot overlap the ID3v2 tag.
    if (size - *oldTagSize >= kId3v1Size) {
        if (!in.seek(size - kId3v1Size))
            return TagFileCode::CannotRead;
        hasId3v1 = in.read(3) == "TAG";
    }
    const QByteArray frames = id3v2Frames(record);

    // In place: the header plus the new frames fit the old tag's room, so the tag is written
    // padded to exactly the old size and the audio behind it stays where it is.
    if (*oldTagSize >= kId3HeaderSize + frames.size()) {
        in.close();
        QFile out(path);
        if (!out.open(QIODevice::ReadWrite) || out.write(id3v2Tag(frames, *oldTagSize)) != *oldTagSize)
            return TagFileCode::CannotWrite;
        // The ID3v1 tag is rewritten at its old offset, which does not move because the file keeps
        // its size.
        if (hasId3v1 && (!out.seek(size - kId3v1Size) || out.write(id3v1Tag(record)) != kId3v1Size))
            return TagFileCode::CannotWrite;
        return syncAndClose(out) ? TagFileCode::Ok : TagFileCode::CannotWrite;
    }

    PendingFile pending(path);
    if (!pending.isValid())
        return TagFileCode::CannotWrite;
    QFile out(pending.path());
    if (!out.open(QIODevice::WriteOnly))
        return TagFileCode::CannotWrite;
    const QByteArray tag = id3v2Tag(frames, newId3TagSize(frames.size()));
    if (out.write(tag) != tag.size())
        return TagFileCode::CannotWrite;
    // Copies the audio between the old ID3v2 tag and the ID3v1 tag, if any. The old ID3v1 bytes
    // are left out because a new one is written after them.
    if (const int rc = copyBytes(in, *oldTagSize, size - *oldTagSize - (hasId3v1 ? kId3v1Size : 0), out);
        rc != TagFileCode::Ok)
        return rc;
    if (hasId3v1 && out.write(id3v1Tag(record)) != kId3v1Size)
        return TagFileCode::CannotWrite;
    if (!syncAndClose(out) || !pending.commit())
        return TagFileCode::CannotWrite;
    return TagFileCode::Ok;
}

struct WaveLayout {
    std::unique_ptr<RiffFile> file;
    RiffChunk riff;
    std::vector<RiffChunk> chunks; // the RIFF form's children in file order
    int tagIndex = -1;             // the first "id3 " (or "ID3 ") chunk among them
    int tagCount = 0;

    // The tag chunk that a new tag may be written over: the only one there is, and no larger than
    // a chunk that is read back.
    const RiffChunk* soleTag() const
    {
        // A second tag chunk, or one larger than kMaxWaveTagSize, makes this null, which keeps
        // storeWaveTag from writing over it in place.
        return tagCount == 1 && chunks[size_t(tagIndex)].size <= kMaxWaveTagSize ? &chunks[size_t(tagIndex)] : nullptr;
    }
};

int readWaveLayout(const QString& path, WaveLayout& layout)
{
    layout.file = RiffFile::open(path, RiffFile::Mode::Read);
    if (!layout.file)
        return TagFileCode::CannotRead;
    layout.riff.formType = kWave;
    // Finds the RIFF form of type WAVE; a file whose form is not WAVE fails here.
    if (layout.file->descend(layout.riff, nullptr, RiffFile::Descend::FindRiff) != RiffCode::Ok)
        return TagFileCode::CannotRead;
    for (;;) {
        RiffChunk chunk;
        // Each child is entered and then left with ascend, which moves past it. ChunkNotFound
        // marks the end of the form; any other failure fails the whole read.
        const int rc = layout.file->descend(chunk, &layout.riff, RiffFile::Descend::Next);
        if (rc == RiffCode::ChunkNotFound)
            break;
        if (rc != RiffCode::Ok || layout.file->ascend(chunk) != RiffCode::Ok)
            return TagFileCode::CannotRead;
        // Both spellings of the id count as tag chunks. All of them are counted, but only the
        // first one's index is kept.
        if (chunk.id == kId3Lower || chunk.id == kId3Upper) {
            if (layout.tagIndex < 0)
                layout.tagIndex = int(layout.chunks.size());
            ++layout.tagCount;
        }
        layout.chunks.push_back(chunk);
    }
    return TagFileCode::Ok;
}

// Copies a chunk's data from the layout's file into out at its position.
int copyChunkData(RiffFile& in, const RiffChunk& chunk, RiffFile& out)
{
    if (in.seek(chunk.dataOffset) < 0)
        return TagFileCode::CannotRead;
    // The buffer is sized to the chunk when the chunk is smaller than a block. A zero-size chunk
    // gets no buffer and copies nothing.
    std::vector<char> block(size_t(std::min<int64_t>(chunk.size, kCopyBlock)));
    for (int64_t left = chunk.size; left > 0;) {
        const int64_t n = std::min<int64_t>(left, int64_t(block.size()));
        if (in.read(block.data(), n) != n)
            return TagFileCode::CannotRead;
        if (out.write(block.data(), n) != n)
            return TagFileCode::CannotWrite;
        left -= n;
    }
    return TagFileCode::Ok;
}

int writeChunk(RiffFile& out, uint32_t id, const QByteArray& data)
{
    RiffChunk chunk;
    chunk.id = id;
    if (out.createChunk(chunk) != RiffCode::Ok || out.write(data.constData(), data.size()) != data.size()
        || out.ascend(chunk) != RiffCode::Ok)
        return TagFileCode::CannotWrite;
    return TagFileCode::Ok;
}

int rewriteWave(const QString& path, WaveLayout& layout, const QByteArray& tag)
{
    PendingFile pending(path);
    if (!pending.isValid())
        return TagFileCode::CannotWrite;
    std::unique_ptr<RiffFile> out = RiffFile::open(pending.path(), RiffFile::Mode::Create);
    if (!out)
        return TagFileCode::CannotWrite;
    RiffChunk riff;
    riff.formType = kWave;
    if (out->createChunk(riff, RiffFile::Create::Riff) != RiffCode::Ok)
        return TagFileCode::CannotWrite;
    // Chunks are copied in their old order. The new tag takes the first tag chunk's place, always
    // under the lowercase id.
    for (int i = 0; i < int(layout.chunks.size()); ++i) {
        const RiffChunk& old = layout.chunks[size_t(i)];
        if (i == layout.tagIndex) {
            if (writeChunk(*out, kId3Lower, tag) != TagFileCode::Ok)
                return TagFileCode::CannotWrite;
            continue;
        }
        // Any further tag chunk is dropped, so the result has exactly one.
        if (old.id == kId3Lower || old.id == kId3Upper)
            continue;
        // The header of a LIST (or RIFF) chunk carries its form type, which the RIFF layer writes.
        RiffChunk copy;
        copy.id = old.id;
        copy.formType = old.formType;
        RiffChunk body = old;
        if (old.id == kList || old.id == kRiff) {
            body.dataOffset += 4;
            body.size -= 4;
        }
        if (out->createChunk(copy) != RiffCode::Ok)
            return TagFileCode::CannotWrite;
        if (const int rc = copyChunkData(*layout.file, body, *out); rc != TagFileCode::Ok)
            return rc;
        if (out->ascend(copy) != RiffCode::Ok)
            return TagFileCode::CannotWrite;
    }
    // When there was no tag chunk before, the new one goes after the form's last chunk.
    if (layout.tagIndex < 0 && writeChunk(*out, kId3Lower, tag) != TagFileCode::Ok)
        return TagFileCode::CannotWrite;
    if (out->ascend(riff) != RiffCode::Ok)
        return TagFileCode::CannotWrite;
    // Whatever follows the RIFF form stays behind it.
    const int64_t formEnd = layout.riff.dataOffset + int64_t(layout.riff.size) + (layout.riff.size & 1);
    const int64_t fileSize = layout.file->fileSize();
    if (fileSize > formEnd) {
        RiffChunk rest;
        rest.dataOffset = formEnd;
        // A trailing part longer than 32 bits can hold is copied only up to that length.
        rest.size = uint32_t(std::min<int64_t>(fileSize - formEnd, 0xFFFFFFFF));
        if (const int rc = copyChunkData(*layout.file, rest, *out); rc != TagFileCode::Ok)
            return rc;
    }
    // The rewritten file reaches path only through pending.commit(), the last step, after a
    // successful close.
    if (out->close() != RiffCode::Ok || !pending.commit())
        return TagFileCode::CannotWrite;
    return TagFileCode::Ok;
}

// Whether a tag written in place waits for the disk: a user's file does; a new one is flushed when
// it takes its target's place.
enum class Flush { Yes, No };

// Writes tag as the WAV's one tag chunk: over the sole old one when tag has its size exactly (the
// file keeps its size and every other byte), otherwise into a rewritten file.
int storeWaveTag(const QString& path, WaveLayout& layout, const QByteArray& tag, Flush flush = Flush::Yes)
{
    const RiffChunk* old = layout.soleTag();
    // A size mismatch, or no usable old chunk, rewrites the whole file.
    if (!old || int64_t(old->size) != tag.size())
        return rewriteWave(path, layout, tag);
    const int64_t offset = old->dataOffset;
    layout.file.reset();
    QFile out(path);
    if (!out.open(QIODevice::ReadWrite) || !out.seek(offset) || out.write(tag) != tag.size())
        return TagFileCode::CannotWrite;
    if (flush == Flush::Yes)
        return syncAndClose(out) ? TagFileCode::Ok : TagFileCode::CannotWrite;
    // Flush::No skips fsync; only errors of the close itself are reported.
    out.close();
    return out.error() == QFileDevice::NoError ? TagFileCode::Ok : TagFileCode::CannotWrite;
}

int writeWave(const QString& path, const TID3InfoRecord& record)
{
    WaveLayout layout;
    if (const int rc = readWaveLayout(path, layout); rc != TagFileCode::Ok)
        return rc;
    const QByteArray frames = id3v2Frames(record);
    const RiffChunk* old = layout.soleTag();
    // An old chunk that can hold the header plus the frames keeps its size, so the tag is padded
    // to it and written in place. For example, a 4096-byte chunk gives a 4096-byte tag. Otherwise
    // newId3TagSize picks the size, and storeWaveTag then rewrites the file.
    const int64_t size = old && int64_t(old->size) >= kId3HeaderSize + frames.size() ? int64_t(old->size)
                                                                                     : newId3TagSize(frames.size());
    return storeWaveTag(path, layout, id3v2Tag(frames, size));
}

int writeWaveBytes(const QString& path, const QByteArray& tag)
{
    WaveLayout layout;
    if (const int rc = readWaveLayout(path, layout); rc != TagFileCode::Ok)
        return rc;
    const RiffChunk* old = layout.soleTag();
    // The given bytes are used as they are. A larger sole old chunk is filled to its size with
    // zero bytes so the write stays in place: 300 bytes into a 512-byte chunk get 212 zeros. A
    // larger tag, or no sole chunk, means a rewrite.
    if (old && int64_t(old->size) > tag.size())
        return storeWaveTag(path, layout, tag + QByteArray(qsizetype(old->size) - tag.size(), '\0'));
    return storeWaveTag(path, layout, tag);
}

// Writes tag as the one tag chunk of a new WAV that is no user's file yet, changing it in place
// where its layout allows: over a sole tag chunk of the tag's size, in place of a sole tag chunk
// that ends the RIFF form, or after the form's last chunk when there is none; any other layout is
// rewritten. Nothing waits for the disk: the file is flushed when it takes its target's place.
int storeNewWaveTag(const QString& path, WaveLayout& layout, const QByteArray& tag)
{
    const RiffChunk* old = layout.soleTag();
    const bool tagEndsForm = layout.tagCount == 1 && layout.tagIndex == int(layout.chunks.size()) - 1;
    const int64_t formEnd = layout.riff.dataOffset + int64_t(layout.riff.size) + (layout.riff.size & 1);
    // The cheap paths need the RIFF form to end the file, so that nothing trailing has to move.
    const bool formEndsFile = layout.file->fileSize() == formEnd;
    // A sole tag chunk of the same size is overwritten, without fsync.
    if (old && int64_t(old->size) == tag.size())
        return storeWaveTag(path, layout, tag, Flush::No);
    // at is where the new chunk's 8-byte header goes. It is either over the header of a sole tag
    // chunk that is the form's last child, whatever that chunk's size, or at the form's end when
    // there is no tag. A value of -1 sends the file to a rewrite.
    int64_t at = -1;
    if (formEndsFile && tagEndsForm)
        at = layout.chunks.back().dataOffset - 8;
    else if (formEndsFile && layout.tagCount == 0)
        at = formEnd;
    if (at < 0)
        return rewriteWave(path, layout, tag);
    // The file ends with the new chunk.
    const int64_t end = at + 8 + tag.size() + (tag.size() & 1);
    // end counts the header, the data and a pad byte for an odd size, and end - 8 is the RIFF size
    // field. A 1001-byte tag at 5000 gives end 6010 and a RIFF size of 6002.
    if (end - 8 > kMaxRiffChunkSize) {
        qCWarning(lcPlatform).noquote() << "the tag would take" << path << "past the 4 GiB limit of a WAV";
        return TagFileCode::CannotWrite;
    }
    layout.file.reset();
    QByteArray chunk = QByteArray("id3 ") + littleEndian32(uint32_t(tag.size())) + tag;
    if (tag.size() & 1)
        chunk.append('\0');
    QFile out(path);
    // resize cuts off an old tag that was longer, or grows the file for a new one. Only then is
    // the chunk written and the RIFF size at offset 4 set to end - 8.
    if (!out.open(QIODevice::ReadWrite) || !out.resize(end) || !out.seek(at) || out.write(chunk) != chunk.size()
        || !out.seek(4) || out.write(littleEndian32(uint32_t(end - 8))) != 4)
        return TagFileCode::CannotWrite;
    out.close();
    return out.error() == QFileDevice::NoError ? TagFileCode::Ok : TagFileCode::CannotWrite;
}

// Writes the file's tag with write() after the checks that every tag write shares.
template <typename Write>
int checkedWrite(const QString& path, Write write)
{
    // A missing file is a read failure. An existing file that the process may not write is refused
    // with a warning before anything is opened.
    if (!QFileInfo::exists(path))
        return TagFileCode::CannotRead;
    if (!isWritable(path)) {
        qCWarning(lcPlatform).noquote() << "cannot write the tag of" << path << ": the file is read-only";
        return TagFileCode::CannotWrite;
    }
    const int rc = write();
    if (rc != TagFileCode::Ok)
        qCWarning(lcPlatform).noquote() << "cannot write the tag of" << path << ": code" << rc;
    return rc;
}

} // namespace

std::optional<TagFileKind> tagFileKind(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(12);
    // A RIFF file is a WAV only when the WAVE form type sits at bytes 8 to 11. Any other RIFF file
    // is refused, whatever its name.
    if (head.startsWith("RIFF"))
        return head.mid(8, 4) == "WAVE" ? std::optional(TagFileKind::Wave) : std::nullopt;
    // Otherwise an ID3 header, an MPEG frame sync, or just the .mp3 suffix (in any case) makes it
    // an MP3.
    if (head.startsWith("ID3") || isMpegFrameStart(head) || path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        return TagFileKind::Mp3;
    return std::nullopt;
}

std::optional<QByteArray> readWaveTagChunk(const QString& path)
{
    WaveLayout layout;
    if (readWaveLayout(path, layout) != TagFileCode::Ok) {
        qCWarning(lcPlatform).noquote() << "cannot read the chunks of" << path;
        return std::nullopt;
    }
    // Having no tag chunk is not an error and logs nothing.
    if (layout.tagIndex < 0)
        return std::nullopt;
    // Only the first tag chunk is read when there are several.
    const RiffChunk& chunk = layout.chunks[size_t(layout.tagIndex)];
    if (chunk.size > kMaxWaveTagSize || layout.file->seek(chunk.dataOffset) < 0) {
        qCWarning(lcPlatform).noquote() << "the tag chunk of" << path << "is not read: its size is" << chunk.size;
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(chunk.size), '\0');
    if (layout.file->read(bytes.data(), bytes.size()) != bytes.size())
        return std::nullopt;
    return bytes;
}

bool readTagFile(const QString& path, TagFileKind kind, TID3InfoRecord* record)
{
    *record = emptySongInfo();
    // record must not be null. It is reset first and again on failure, so a partial fill never
    // reaches the caller.
    bool found = false;
    if (kind == TagFileKind::Mp3) {
        found = songInfoFromMp3File(path, record);
    } else if (const std::optional<QByteArray> tag = readWaveTagChunk(path)) {
        found = songInfoFromTagBytes(*tag, record);
    }
    if (!found)
        *record = emptySongInfo();
    return found;
}

int writeTagFile(const QString& path, TagFileKind kind, const TID3InfoRecord& record)
{
    // Any kind other than Wave takes the MP3 path.
    return checkedWrite(path, [&] { return kind == TagFileKind::Wave ? writeWave(path, record) : writeMp3(path, record); });
}

int writeWaveTagChunk(const QString& path, const QByteArray& tag)
{
    return checkedWrite(path, [&] { return writeWaveBytes(path, tag); });
}

int writeNewWaveTagChunk(const QString& path, const QByteArray& tag)
{
    return checkedWrite(path, [&] {
        // The layout is read inside the checked write, so the existence and permission checks come
        // first.
        WaveLayout layout;
        if (const int rc = readWaveLayout(path, layout); rc != TagFileCode::Ok)
            return rc;
        return storeNewWaveTag(path, layout, tag);
    });
}

} // namespace platform::codecs
