/*
 * Reads and writes a file's song information by its lowercased extension: MP3 through the ID3 tag
 * library, WAV through an "id3 " chunk that holds the same tag bytes, and WMA not at all. For MP3,
 * ReadAudioFileTag and WriteAudioFileTag open a tag object, copy the record out of it or into it,
 * and release it. For WAV, they parse or build the tag bytes around the chunk helpers. A failed
 * write is reported through the Messages passed in, and diskTooFullForTag decides whether an MP3
 * failure is shown as a full disk or as a read-only file.
 */
#include "common/AudioFileTag.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/codecs/DecodeToWave.h"
#include "platform/codecs/Id3Tag.h"
#include "platform/codecs/TagFile.h"
#include "platform/codecs/Tessivo.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace platform::codecs;

namespace {

QString extensionOf(const QString& fileName)
{
    // The suffix is the text after the last dot, so "a.tar.MP3" gives "mp3" and a name without a
    // dot gives an empty string, which matches no branch.
    return QFileInfo(fileName).suffix().toLower();
}

// Whether an MP3 tag that could not be written failed for want of room: the file may be written,
// but its disk holds less than the copy of the file with the new tag that a tag growing the file
// is written as.
bool diskTooFullForTag(const QString& fileName, const TID3InfoRecord& record)
{
    // A file this process cannot write fails for that reason, so it is never reported as a lack of
    // room.
    if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
        return false;
    const int64_t free = freeSpaceOf(QFileInfo(fileName).absolutePath());
    // A negative free size means it is unknown and gives false. Example: a file of 10,000,000
    // bytes with a 2,000-byte tag on a disk with 9,000,000 bytes free gives true.
    return free >= 0 && free < QFileInfo(fileName).size() + id3TagBytes(record).size();
}

} // namespace

bool SaveId3Info(const QString& fileName, const TID3InfoRecord& record)
{
    ID3Object tag;
    InitID3Object(tag, fileName);
    // No tag object means the file takes no tag, so there is nothing to write and the call counts
    // as success.
    if (!tag)
        return true;
    SetID3Info(tag.get(), record);
    const int rc = SaveID3InfoToFile(tag.get());
    DeInitID3Object(tag);
    // Only these two codes count as failure; any other code the library returns gives true.
    return rc != TagFileCode::CannotWrite && rc != TagFileCode::CannotRead;
}

void LoadId3Info(const QString& fileName, TID3InfoRecord& record)
{
    ID3Object tag;
    InitID3Object(tag, fileName);
    if (!tag)
        return;
    // The record is emptied only once a tag object exists, so a file that takes no tag leaves the
    // caller's record untouched.
    record = emptySongInfo();
    GetID3Info(tag.get(), record);
    DeInitID3Object(tag);
}

QByteArray BuildId3TagBlock(const TID3InfoRecord& record)
{
    return id3TagBytes(record);
}

bool WriteWavId3Chunk(const QString& wavFile, const QByteArray& tag, const platform::Messages& messages)
{
    if (writeWaveTagChunk(wavFile, tag) == TagFileCode::Ok)
        return true;
    qCWarning(lcCommon).noquote() << "the tag chunk of" << wavFile << "was not written";
    messages.ShowMessageById(kWavTagWriteMessageId, {}, platform::MB_OK | platform::MB_ICONERROR);
    return false;
}

int ReadWavId3Chunk(const QString& wavFile, TID3InfoRecord& record)
{
    const std::optional<QByteArray> tag = readWaveTagChunk(wavFile);
    if (!tag)
        return kNoWavTagCode;
    TID3InfoRecord read = emptySongInfo();
    // Parsing goes into a fresh record, so data that holds no tag leaves the caller's record as it
    // was.
    if (songInfoFromTagBytes(*tag, &read))
        record = read;
    else
        qCWarning(lcCommon).noquote() << "the id3 chunk of" << wavFile << "holds no tag that can be read";
    // The result is 0 whenever the chunk exists, even when its data could not be parsed.
    return 0;
}

bool ReadAudioFileTag(const QString& fileName, TID3InfoRecord& record)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    const QString extension = extensionOf(fileName);
    if (extension == QLatin1String("mp3")) {
        record = emptySongInfo();
        LoadId3Info(fileName, record);
    } else if (extension == QLatin1String("wav")) {
        record = emptySongInfo();
        // The result is ignored, so a WAV without a chunk still gives true with an empty record.
        ReadWavId3Chunk(fileName, record);
    } else if (extension == QLatin1String("wma")) {
        record = emptySongInfo();
        return false;
    }
    return true;
}

bool WriteAudioFileTag(const QString& fileName, const TID3InfoRecord& record, const platform::Messages& messages)
{
    if (!QFileInfo(fileName).isFile())
        return true;
    const QString extension = extensionOf(fileName);
    if (extension == QLatin1String("mp3")) {
        if (SaveId3Info(fileName, record))
            return true;
        // Checked only after the library has failed, and it needs the record again to size the tag
        // that would be added.
        if (diskTooFullForTag(fileName, record)) {
            qCWarning(lcCommon).noquote() << "the disk is too full for the tag of" << fileName;
            messages.ShowErrorMessage(kTagDiskFullMessageId, {QDir::toNativeSeparators(fileName)});
            return false;
        }
        messages.ShowMessageBox(QString::fromLatin1(kReadOnlyTagMessage), QString::fromLatin1(kRecorderCaption),
                                platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    if (extension == QLatin1String("wav"))
        return WriteWavId3Chunk(fileName, BuildId3TagBlock(record), messages);
    return true;
}
