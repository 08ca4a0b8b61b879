/*
 * Loads the LAME encoder shared library at run time, binds its five entry points, and builds the
 * constant-bit-rate configuration passed to it. A LameEncoderLibrary exists only when the load
 * succeeded and every call was found, and its destructor unloads the library.
 */
#include "platform/codecs/LameEncoderLibrary.h"

#include "platform/base/Log.h"
#include "platform/base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

namespace platform::codecs {

QString userEncoderFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no data location the result is empty, which loadInstalled treats as no user folder.
    return data.isEmpty() ? QString() : data + QStringLiteral("/Vexal Audio/encoder");
}

std::shared_ptr<LameEncoderLibrary> LameEncoderLibrary::loadInstalled(QString* error)
{
    if (std::shared_ptr<LameEncoderLibrary> library = load(programFolder(), error))
        return library;
    const QString user = userEncoderFolder();
    // The user folder is tried only when the file exists there, so a missing file leaves *error
    // with the program folder's reason.
    if (user.isEmpty() || !QFileInfo(QDir(user).absoluteFilePath(fileName())).isFile())
        return nullptr;
    return load(user, error);
}

QString LameEncoderLibrary::fileName()
{
    return QStringLiteral(LAME_ENC_FILE_NAME);
}

std::shared_ptr<LameEncoderLibrary> LameEncoderLibrary::load(const QString& folder, QString* error)
{
    const auto fail = [error](const QString& why) {
        qCDebug(lcPlatform).noquote() << why;
        if (error)
            *error = why;
        return nullptr;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no folder to look for the MP3 encoder in"));
    // An absolute path, so the loader never searches the system's folders or the current one.
    const QString path = QDir(folder).absoluteFilePath(fileName());
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no MP3 encoder at %1").arg(path));

    std::shared_ptr<LameEncoderLibrary> library(new LameEncoderLibrary);
    library->m_path = path;
    // RTLD_NOW resolves every symbol now, so an unresolved dependency fails here rather than at
    // the first call; RTLD_LOCAL keeps its symbols from other libraries.
    library->m_handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library->m_handle)
        return fail(QStringLiteral("cannot load the MP3 encoder %1: %2").arg(path, QString::fromLocal8Bit(::dlerror())));
    library->initStream = reinterpret_cast<LameEncInitStreamFn>(::dlsym(library->m_handle, "beInitStream"));
    library->encodeChunk = reinterpret_cast<LameEncEncodeChunkFn>(::dlsym(library->m_handle, "beEncodeChunk"));
    library->deinitStream = reinterpret_cast<LameEncDeinitStreamFn>(::dlsym(library->m_handle, "beDeinitStream"));
    library->infoFrame = reinterpret_cast<LameEncInfoFrameFn>(::dlsym(library->m_handle, "beInfoFrame"));
    library->closeStream = reinterpret_cast<LameEncCloseStreamFn>(::dlsym(library->m_handle, "beCloseStream"));
    // Returning here drops the only reference, and the destructor unloads the library.
    if (!library->initStream || !library->encodeChunk || !library->deinitStream || !library->infoFrame
        || !library->closeStream)
        return fail(QStringLiteral("%1 is not an MP3 encoder of this system: a call is missing").arg(path));
    return library;
}

LameEncConfig makeLameConfig(uint32_t sampleRate, uint16_t channels, uint32_t bitRate)
{
    LameEncConfig config = {};
    config.configKind = LAME_ENC_CONFIG_KIND;
    config.structVersion = LAME_ENC_CONFIG_VERSION;
    config.structSize = LAME_ENC_CONFIG_SIZE;
    config.sampleRate = sampleRate;
    config.mode = channels == 1 ? LAME_ENC_MODE_MONO : LAME_ENC_MODE_STEREO;
    config.bitRate = bitRate;
    // The maximum equals the bit rate, so the rate stays constant.
    config.maxBitRate = bitRate;
    config.preset = LAME_ENC_PRESET_HIGH;
    config.mpegVersion = LAME_ENC_MPEG1;
    config.privateFlag = -1;
    config.crcFlag = -1;
    config.vbrHeaderFlag = -1;
    config.vbrQuality = 4;
    return config;
}

LameEncoderLibrary::~LameEncoderLibrary()
{
    // Only a handle that dlopen returned is closed.
    if (m_handle)
        ::dlclose(m_handle);
}

} // namespace platform::codecs
