/*
 * Builds and inspects the fixtures of the ID3 tests: an untagged MP3 that sox and lame synthesize
 * once and that is then cached, copies of it per test, mutagen scripts run as child processes that
 * take and return tag specs as JSON, and a TagLib reading to compare against. The byte helpers
 * compose raw tags from the inside out. latin1Text makes frame data, frame2, frame3 and frame4 put
 * a header of the matching version before it, and tagOf wraps the frames in the ten-byte tag
 * header, with syncsafe and plain32 encoding the sizes.
 */
#include "tests/editor/tags/Id3TestSupport.h"

#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

namespace id3test {

const QByteArray& untaggedAudio()
{
    // The lambda runs only at the first call; every later call returns the cached bytes without
    // running sox or lame again.
    static const QByteArray audio = [] {
        const QString folder = testsupport::testFolder();
        const QString wave = folder + "/tone.wav";
        const QString mp3 = folder + "/tone.mp3";
        // sox synthesizes one second of a 440 Hz sine from no input (-n), at 44.1 kHz, with two
        // channels and 16 bits.
        testsupport::runSox({"-n", "-r", "44100", "-c", "2", "-b", "16", wave, "synth", "1", "sine", "440"});
        // lame encodes the wave at a constant 128 kbit/s.
        testsupport::runTool("lame", {"--quiet", "-b", "128", wave, mp3});
        return testsupport::readFile(mp3);
    }();
    return audio;
}

QString untaggedMp3(const QString& name)
{
    const QString path = testsupport::testFolder() + "/" + name;
    testsupport::writeFile(path, untaggedAudio());
    return path;
}

QByteArray sha256(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool writeWithMutagen(const QString& path, const QJsonObject& spec)
{
    const testsupport::ToolResult result = testsupport::runPythonScript(
        "id3_write.py", {path, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
    if (result.exitCode != 0)
        qWarning().noquote() << "id3_write.py failed:" << result.err;
    return result.exitCode == 0;
}

QJsonObject readWithMutagen(const QString& path)
{
    const testsupport::ToolResult result = testsupport::runPythonScript("tags_read.py", {path});
    if (result.exitCode != 0) {
        qWarning().noquote() << "tags_read.py failed:" << result.err;
        // Callers also get an empty object when the output is not a JSON object, since fromJson
        // then yields a document whose object() is empty.
        return {};
    }
    return QJsonDocument::fromJson(result.out).object();
}

QJsonObject frameOf(const QJsonObject& reading, const QString& id)
{
    // A reading without a frames array gives an empty array, so the result is the empty object;
    // with duplicate ids the first one wins.
    for (const QJsonValue& frame : reading.value("frames").toArray()) {
        if (frame.toObject().value("id").toString() == id)
            return frame.toObject();
    }
    return {};
}

// Seven bits per byte, most significant first, with the top bit always clear, so only 28 bits
// survive: 200 becomes 00 00 01 48 (200 >> 7 is 1, 200 & 0x7f is 0x48).
QByteArray syncsafe(uint32_t v)
{
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((v >> (7 * (3 - i))) & 0x7f);
    return bytes;
}

QByteArray plain32(uint32_t v)
{
    QByteArray bytes(4, 0);
    // Plain big-endian: 200 becomes 00 00 00 C8.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (8 * (3 - i)));
    return bytes;
}

QByteArray frame2(const char* id, const QByteArray& data)
{
    const auto n = uint32_t(data.size());
    // A 2.2 header is the three-byte id and a three-byte big-endian size with no flags; sizes
    // above 24 bits lose their high byte.
    return QByteArray(id, 3) + char(n >> 16) + char(n >> 8) + char(n) + data;
}

QByteArray frame3(const char* id, const QByteArray& data, uint16_t flags)
{
    // Four-byte id, plain 32-bit size, then the two flag bytes, high byte first.
    return QByteArray(id, 4) + plain32(uint32_t(data.size())) + char(flags >> 8) + char(flags) + data;
}

QByteArray frame4(const char* id, const QByteArray& data, uint16_t flags)
{
    // The same layout as frame3, except that the size is syncsafe.
    return QByteArray(id, 4) + syncsafe(uint32_t(data.size())) + char(flags >> 8) + char(flags) + data;
}

QByteArray latin1Text(const char* text)
{
    // The leading zero byte selects ISO-8859-1; the text follows without a terminator.
    return QByteArray(1, 0) + text;
}

QByteArray tagOf(uint8_t version, uint8_t flags, const QByteArray& body, int64_t declared)
{
    // The syncsafe size counts the body only, not these ten header bytes; a nonnegative declared
    // lets a test write a size that disagrees with the body.
    return QByteArray("ID3", 3) + char(version) + char(0) + char(flags) +
           syncsafe(uint32_t(declared < 0 ? body.size() : declared)) + body;
}

TagLibReading readWithTagLib(const QString& path)
{
    // The false skips reading the audio properties.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    TagLibReading reading;
    // An invalid file, a missing tag or a tag without fields all leave hasTag false, the strings
    // empty and the numbers zero.
    if (!file.isValid() || !tag || tag->isEmpty())
        return reading;
    const auto text = [](const TagLib::String& s) { return QString::fromStdWString(s.toWString()); };
    reading.hasTag = true;
    reading.title = text(tag->title());
    reading.artist = text(tag->artist());
    reading.album = text(tag->album());
    reading.comment = text(tag->comment());
    reading.genre = text(tag->genre());
    reading.year = tag->year();
    reading.track = tag->track();
    return reading;
}

} // namespace id3test
