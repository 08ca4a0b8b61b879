/*
 * Implements SourceDecoder for MP3 and WMA sources. bitsPerSecond asks the codec libraries for the
 * rate. convert chooses the MP3 or WMA route, runs that route's progress window over the parent,
 * and deletes the target after any failure. Both routes share the injected services; a decoder
 * check left empty by the caller falls back to the library's own. Both routes take their write
 * environment from decodeEnvironmentFor. The MP3 route shows its own message for a damaged input
 * or a failed conversion, but returns the missing-decoder and no-worker codes without one.
 */
#include "editor/documents/SourceImport.h"

#include "common/ErrCodes.h"
#include "common/MP3ToWaveUnit.h"
#include "common/WmaToWave.h"
#include "platform/codecs/Plivorn.h"
#include "platform/codecs/VXMP3WAV.h"
#include "platform/files/FileIo.h"
#include "platform/ui/Messages.h"

#include <QFile>

#include <memory>

using platform::codecs::Mp3ToWavCode::Aborted;
using platform::codecs::Mp3ToWavCode::CorruptInput;
using platform::codecs::Plivorn;
using platform::codecs::VXMP3WAV;
using platform::codecs::WmaFileInfo;
namespace PlivornState = platform::codecs::PlivornState;

platform::codecs::DecodeEnvironment decodeEnvironmentFor(const SourceImportServices& services, const QString& target)
{
    platform::codecs::DecodeEnvironment environment = services.environment;
    // Without a temporary-folder function the environment stays as given, and so it does for any
    // target outside that folder.
    if (services.tempFolder && platform::liesWithin(target, services.tempFolder()))
        environment.durability = platform::PendingFile::Durability::Scratch;
    return environment;
}

SourceImport::SourceImport(const platform::Messages& messages, platform::UrlOpener& urlOpener,
                           SourceImportServices services, QWidget* parent)
    : m_messages(messages)
    , m_urlOpener(urlOpener)
    , m_services(std::move(services))
    , m_parent(parent)
{
    // Empty checks are filled in here, so the convert routes can call them without testing for
    // empty first.
    if (!m_services.mp3DecoderAvailable)
        m_services.mp3DecoderAvailable = VXMP3WAV::IsMP3CodecFound;
    if (!m_services.wmaDecoderAvailable)
        m_services.wmaDecoderAvailable = Plivorn::IsWmaDecoderFound;
}

int64_t SourceImport::bitsPerSecond(const QString& source, SourceKind kind)
{
    switch (kind) {
    // The library reports kbit/s, so 128 becomes 128000 bits per second.
    case SourceKind::Mp3: return int64_t(VXMP3WAV::GetBitRateOfMp3File(source)) * 1000;
    case SourceKind::Wma: {
        // The information block is large; it stays off the stack.
        auto info = std::make_unique<WmaFileInfo>();
        // A nonzero result from GetFileInfo gives 0, the same as a WAV.
        return Plivorn::GetFileInfo(source, info.get()) == 0 ? int64_t(info->bitRate) : 0;
    }
    case SourceKind::Wave:
    case SourceKind::None: break;
    }
    return 0;
}

int SourceImport::convert(const QString& source, SourceKind kind, const QString& target)
{
    // Any kind other than Wma, Wave and None included, takes the MP3 route.
    const int code = kind == SourceKind::Wma ? convertWma(source, target) : convertMp3(source, target);
    // The target is the document's reserved working file: nothing of a failed conversion stays.
    if (code != 0)
        QFile::remove(target);
    return code;
}

int SourceImport::convertMp3(const QString& source, const QString& target)
{
    if (!m_services.mp3DecoderAvailable())
        return kMp3NotConvertible;
    // The decoder is there, so a file it finds no MPEG audio in is told as a damaged input rather
    // than sending the user to download a component.
    if (!VXMP3WAV::IsConversionPossible(source)) {
        // The damaged-input case is shown and returned as its message id, the same way other MP3
        // failures are.
        const int id = Mp3ToWavErrorToMessageId(CorruptInput);
        m_messages.ShowErrorMessage(id);
        return id;
    }
    Tmp3towaveForm window(m_messages, decodeEnvironmentFor(m_services, target), m_parent);
    window.setThreadStarter(m_services.threadStarter);
    const int result = window.ConvertMp3ToWave(source, target, QString::fromLatin1(kMp3ConversionCaption));
    // Neither code is shown here: 0 needs no message, and the no-worker id is returned unchanged.
    if (result == 0 || result == kImportNoThreadMessageId)
        return result;
    m_messages.ShowErrorMessage(Mp3ToWavErrorToMessageId(result));
    // A user abort still shows its message but returns kCancelled. Every other code returns its
    // message id.
    return result == Aborted ? kCancelled : Mp3ToWavErrorToMessageId(result);
}

int SourceImport::convertWma(const QString& source, const QString& target)
{
    WmaImportServices services;
    // The WAV of a WMA is estimated at the CD format.
    services.recordingFormat = [] { return makePcmFormat(44100, 16, 2); };
    services.tempFolder = m_services.tempFolder;
    services.freeSpace = m_services.freeSpace;
    services.decoderAvailable = m_services.wmaDecoderAvailable;
    services.environment = decodeEnvironmentFor(m_services, target);
    TWmatoWaveForm window(m_messages, m_urlOpener, std::move(services), m_parent);
    window.setThreadStarter(m_services.threadStarter);
    window.setWindowTitle(QString::fromLatin1(kWmaImportCaption));
    // Only Finished and Cancelled are told apart; every other end state becomes kWmaNotReadable.
    switch (window.ConvertWmaToWave(source, target)) {
    case PlivornState::Finished: return 0;
    case PlivornState::Cancelled: return kCancelled;
    default: return kWmaNotReadable;
    }
}
