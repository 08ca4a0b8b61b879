/*
 * Installs a dropped MP3 encoder into a given folder. droppedFileKind picks the path: a file
 * bearing the library's own name is copied, and anything else is treated as a zip archive from
 * which only the library's entry is unpacked. The copy goes to a pending file that is renamed onto
 * the target once it is complete. Each result is an EncoderInstall code that doubles as the
 * message id to show.
 */
#include "common/DroppedEncoder.h"

#include "common/Log.h"
#include "platform/base/ProgramFolder.h"
#include "platform/codecs/LameEncoderLibrary.h"
#include "platform/codecs/Unzip.h"
#include "platform/codecs/lame_enc/LameEnc.h"
#include "platform/files/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString encoderFileName()
{
    return QString::fromLatin1(LAME_ENC_FILE_NAME);
}

// Copies source onto target through a file beside it, renamed only once it is complete.
bool copyInPlace(const QString& source, const QString& target)
{
    // Every early return before commit leaves the target untouched; only commit puts the new file
    // in its place.
    platform::PendingFile pending(target);
    if (!pending.isValid()) {
        qCWarning(lcCommon).noquote() << "cannot write the encoder into" << target << ":" << pending.errorText();
        return false;
    }
    QFile in(source);
    QFile out(pending.path());
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcCommon) << "cannot copy the dropped encoder" << source << ":" << in.errorString()
                            << out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // The file is copied in blocks of 1 << 16 = 65536 bytes.
        const QByteArray block = in.read(1 << 16);
        // An empty read before the end is treated as an error, which also keeps the loop from
        // spinning forever.
        if (block.isEmpty() || out.write(block) != block.size()) {
            qCWarning(lcCommon) << "copying the dropped encoder failed:" << in.errorString() << out.errorString();
            return false;
        }
    }
    // Closing flushes the written data before the rename makes it visible under the target's name.
    out.close();
    if (!pending.commit()) {
        qCWarning(lcCommon).noquote() << "cannot put the encoder in place as" << target << ":" << pending.errorText();
        return false;
    }
    return true;
}

} // namespace

QString encoderInstallFolder()
{
    const QString program = platform::programFolder();
    const QFileInfo folder(program);
    // The program folder is used only when it exists as a directory and is writable.
    if (folder.isDir() && folder.isWritable())
        return program;
    const QString user = platform::codecs::userEncoderFolder();
    // An empty user folder is returned unchanged, and a failed mkpath is only logged, so the
    // caller may get a folder that does not exist.
    if (!user.isEmpty() && !QDir().mkpath(user))
        qCWarning(lcCommon).noquote() << "cannot make the encoder folder" << user;
    return user;
}

DroppedFileKind droppedFileKind(const QString& path)
{
    const QFileInfo file(path);
    // The name is checked before the suffix, so the library's name wins over ".zip".
    if (file.fileName().compare(encoderFileName(), Qt::CaseInsensitive) == 0)
        return DroppedFileKind::EncoderLibrary;
    if (file.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        return DroppedFileKind::ZipArchive;
    return DroppedFileKind::Other;
}

int installDroppedEncoder(const QString& path, const QString& folder)
{
    if (droppedFileKind(path) == DroppedFileKind::EncoderLibrary)
        return copyInPlace(path, folder + QLatin1Char('/') + encoderFileName()) ? EncoderInstall::Installed
                                                                                 : EncoderInstall::CopyFailed;
    // Any file that is not the library lands here, so a file of another kind ends as NotZip when
    // it fails validation.
    if (platform::codecs::Wiz_Validate(path, 1) != 0)
        return EncoderInstall::NotZip;
    platform::codecs::WizOptions options;
    options.archive = path;
    options.extractFolder = folder;
    // Only the entry with the library's name is extracted into the folder.
    const int code = platform::codecs::Wiz_SingleEntryUnzip(1, {encoderFileName()}, 0, {}, options);
    if (code == platform::codecs::WizCode::Ok)
        return EncoderInstall::Installed;
    qCWarning(lcCommon) << "the encoder could not be unpacked from" << path << ": code" << code;
    // NotFound means the archive lacks the library; every other failure code becomes
    // CannotExtract.
    return code == platform::codecs::WizCode::NotFound ? EncoderInstall::NoEncoderInZip : EncoderInstall::CannotExtract;
}
