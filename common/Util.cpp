/*
 * Holds helpers both programs share: zero-padded minutes:seconds:milliseconds text, a cancellable
 * file copy with progress, file size and write-time queries, the peak cache's file name, and small
 * text and event helpers. The copy opens the source with openRegularForReading, writes into a
 * PendingFile beside the target, copies in kernel-sized chunks while checking the cancel word and
 * publishing a percentage, and replaces the target only at commit. Several functions return fixed
 * answers on this system: GetWindowsVersionClass, IsMp3AcmCodecInstalled and
 * FindInstallFolderByUninstallKey.
 */
#include "common/Util.h"

#include "common/EditorMessages.h"
#include "common/Log.h"
#include "platform/files/FileIo.h"
#include "platform/files/FileTime.h"
#include "platform/messaging/Messaging.h"
#include "platform/files/PendingFile.h"
#include "platform/files/RangeCopy.h"
#include "platform/messaging/ProgramWindows.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::Descriptor;

// Opens a regular file for reading. Without blocking, so a pipe standing in the file's place
// cannot hang the caller; anything but a regular file is refused. *why says why it failed.
int openRegularForReading(const QString& path, QString* why = nullptr)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why)
            *why = platform::systemErrorText(errno);
        return -1;
    }
    struct stat info;
    // The type is checked on the opened descriptor, not on the path beforehand, so the check
    // applies to the very file that was opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (why)
            *why = QStringLiteral("not a regular file");
        return -1;
    }
    return fd;
}

bool sameFile(const QString& a, const QString& b)
{
    // Equal strings need no system call; otherwise both paths must exist and match in device and
    // inode, so a hard link or another spelling of the same path counts as the same file.
    if (a == b)
        return true;
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

} // namespace

QString PadWithZeros(const QString& text, int width)
{
    // Never shortens: "12345" with width 3 stays "12345".
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char('0')) + text;
}

void MsToMinSecMs(uint32_t ms, QString& minutes, QString& seconds, QString& milliseconds)
{
    // 3725042 ms gives "062", "05" and "042"; past 999 minutes the minutes simply get more digits.
    minutes = PadWithZeros(QString::number(ms / 60000), 3);
    seconds = PadWithZeros(QString::number(ms % 60000 / 1000), 2);
    milliseconds = PadWithZeros(QString::number(ms % 1000), 3);
}

int64_t MinSecMsToMs(int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    // No range check: seconds of 75 add 75000.
    return minutes * 60000 + seconds * 1000 + milliseconds;
}

namespace {

constexpr int64_t kKernelCopyChunk = 512 * int64_t(kCopyBlockSize);

int copyFile(const QString& source, const QString& target, std::atomic<int32_t>& percent,
             const std::atomic<int32_t>& cancelWord, platform::PendingFile::Durability durability)
{
    // Copying a file onto itself would replace it through the pending file; it is reported as done
    // instead.
    if (sameFile(source, target)) {
        qCInfo(lcCommon) << "copy of" << source << "onto itself: nothing to do";
        return 0;
    }
    struct stat sourceInfo;
    if (::stat(QFile::encodeName(source).constData(), &sourceInfo) != 0)
        return 148;

    QString why;
    const Descriptor in(openRegularForReading(source, &why));
    // Returns 149 for a source that cannot be opened, including one that is not a regular file.
    if (!in.isOpen()) {
        qCWarning(lcCommon) << "cannot open" << source << "for the copy:" << why;
        return 149;
    }
    struct stat opened;
    if (::fstat(in.get(), &opened) != 0) {
        qCWarning(lcCommon) << "cannot read the size of" << source << ":" << platform::systemErrorText(errno);
        return 151;
    }
    // The size is taken once from the opened file; the loop copies up to that size.
    const int64_t size = opened.st_size;

    if (QFileInfo(target).isDir()) {
        qCWarning(lcCommon) << "cannot copy onto" << target << ": it is a folder";
        return 150;
    }
    // The copy replaces the target by a rename, which a read-only target would not stop: refuse it
    // as opening it for writing would.
    if (QFileInfo::exists(target) && ::access(QFile::encodeName(target).constData(), W_OK) != 0) {
        qCWarning(lcCommon) << "cannot copy onto" << target << ":" << platform::systemErrorText(errno);
        return 150;
    }
    platform::PendingFile pending(target);
    if (!pending.isValid()) {
        qCWarning(lcCommon).noquote() << "cannot create the copy of" << source << ":" << pending.errorText();
        return 150;
    }
    // The pending file is new and empty. Not O_TRUNC: ext4 takes a truncated file for a rewritten one
    // and starts writing it all back when it is closed, which a working copy does not need.
    const Descriptor out(::open(QFile::encodeName(pending.path()).constData(), O_WRONLY | O_CLOEXEC));
    if (!out.isOpen()) {
        qCWarning(lcCommon) << "cannot open" << pending.path() << ":" << platform::systemErrorText(errno);
        return 150;
    }

    // Reset before the loop; with an empty source the loop never runs, so there is no division by
    // zero and the percentage stays 0.
    percent.store(0);
    int64_t copied = 0;
    // Copied by the kernel where it can, 512 blocks (32 MB, a few milliseconds) between looks at
    // the cancel word.
    platform::RangeCopier copier;
    while (copied < size) {
        // Any value but 1 cancels, and the return comes before commit, so the target is not
        // replaced.
        if (cancelWord.load() != 1)
            return 129;
        const int64_t chunk = std::min<int64_t>(size - copied, kKernelCopyChunk);
        int64_t done = 0;
        const platform::RangeCopier::Result result = copier.copy(in.get(), copied, out.get(), copied, chunk, &done);
        // Bytes done before a failure still count, so the percentage and the logged byte show how
        // far the copy got.
        copied += done;
        percent.store(int32_t(copied * 100 / size));
        if (result == platform::RangeCopier::Result::InputEnded) {
            qCWarning(lcCommon) << "reading" << source << "ended early at byte" << copied;
            return 152;
        }
        if (result == platform::RangeCopier::Result::ReadFailed) {
            qCWarning(lcCommon) << "reading" << source << "failed at byte" << copied << ":"
                                << platform::systemErrorText(copier.error());
            return 152;
        }
        if (result == platform::RangeCopier::Result::WriteFailed) {
            qCWarning(lcCommon) << "writing the copy of" << source << "failed:" << platform::systemErrorText(copier.error());
            return 153;
        }
    }
    // The target is replaced only here, after every byte has been copied.
    if (!pending.commit(durability))
        return 150;
    return 0;
}

} // namespace

int CopyFileWithProgress(const QString& source, const QString& target, std::atomic<int32_t>& percent,
                         const std::atomic<int32_t>& cancelWord)
{
    // The two public copies differ only in the durability passed to commit: Durable here, Scratch
    // for working copies.
    return copyFile(source, target, percent, cancelWord, platform::PendingFile::Durability::Durable);
}

int CopyScratchFileWithProgress(const QString& source, const QString& target, std::atomic<int32_t>& percent,
                                const std::atomic<int32_t>& cancelWord)
{
    return copyFile(source, target, percent, cancelWord, platform::PendingFile::Durability::Scratch);
}

int64_t GetFileSizeByName(const QString& file)
{
    const Descriptor fd(openRegularForReading(file));
    // 0 for a path that cannot be opened or is not a regular file, the same as for an empty file;
    // -1 when its size cannot be read.
    if (!fd.isOpen())
        return 0;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0)
        return -1;
    return info.st_size;
}

FileWriteTimeRead readFileWriteTime(const QString& file, int64_t& time)
{
    const Descriptor fd(openRegularForReading(file));
    // time is changed only when Ok is returned.
    if (!fd.isOpen())
        return FileWriteTimeRead::CannotOpen;
    const std::optional<int64_t> written = platform::descriptorWriteTimeNs(fd.get());
    if (!written)
        return FileWriteTimeRead::CannotQuery;
    time = *written;
    return FileWriteTimeRead::Ok;
}

bool GetFileLastWriteTime(const QString& file, int64_t& time)
{
    return readFileWriteTime(file, time) == FileWriteTimeRead::Ok;
}

int GetWindowsVersionClass()
{
    return 7;
}

QString GetProductVersion()
{
    const QString version = QStringLiteral(VA_PRODUCT_VERSION);
    // An empty version macro gives a readable text instead of an empty one.
    return version.isEmpty() ? QStringLiteral("No Version Information Found") : version;
}

QString GetPeakFileName(const QString& waveFile, const QString& fallbackFolder)
{
    if (waveFile.isEmpty())
        return {};
    const qsizetype slash = waveFile.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = waveFile.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder's name, or the leading dot of a hidden file's name, starts no extension.
    const bool hasExtension = dot > slash + 1;
    const QString peakFile = (hasExtension ? waveFile.left(dot) : waveFile) + QStringLiteral(".vxp");

    // The peak file is opened for writing and created when missing, then closed at once: only
    // whether it can be written matters, and a new empty file stays behind.
    const int fd = ::open(QFile::encodeName(peakFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd >= 0) {
        ::close(fd);
        return peakFile;
    }
    const int error = errno;

    const QFileInfo info(peakFile);
    // The first eight hex digits of the folder's hash give files of the same name from different
    // folders different fallback names.
    const QByteArray folderMark = QCryptographicHash::hash(QFile::encodeName(info.absolutePath()),
                                                           QCryptographicHash::Sha1)
                                      .toHex()
                                      .left(8);
    QString folder = fallbackFolder.isEmpty() ? QDir::tempPath() : fallbackFolder;
    AddTrailingBackslash(folder);
    const QString fallback = folder + info.completeBaseName() + QLatin1Char('-') + QString::fromLatin1(folderMark)
        + QStringLiteral(".vxp");
    qCInfo(lcCommon) << "peak cache" << peakFile << "cannot be opened (" << platform::systemErrorText(error) << "); using" << fallback;
    return fallback;
}

void AddTrailingBackslash(QString& path)
{
    // An empty path stays empty, so it never becomes "/".
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
}

QString RemoveFileExtension(const QString& text)
{
    // Cuts at the first dot anywhere in the text: "take.1.wav" gives "take".
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

int HexToInt(const QString& text)
{
    uint32_t value = 0;
    for (const QChar c : text) {
        int digit;
        // Reading stops at the first character that is not a hex digit: "1aZ" gives 26, and an
        // empty text gives 0.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = c.unicode() - '0';
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            digit = c.unicode() - 'a' + 10;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            digit = c.unicode() - 'A' + 10;
        else
            break;
        // The value is kept in 32 unsigned bits and wraps, so "FFFFFFFF" comes back as -1.
        value = value * 16 + uint32_t(digit);
    }
    return int(value);
}

void SimulateClick(QObject* window)
{
    if (!window) {
        qCWarning(lcCommon) << "simulated click without a window";
        return;
    }
    // The press and the release are queued on the window at the same local point and delivered
    // later by the event loop; Qt deletes each posted event after delivery.
    const QPointF at(1, 0);
    QCoreApplication::postEvent(
        window, new QMouseEvent(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The release reports no button held, as after a real release.
    QCoreApplication::postEvent(
        window, new QMouseEvent(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

QString ConvertToPcmTempFile(const QString& source, const WaveFormatEx& format,
                             const TempWaveNameProvider& newTempWaveName, const PcmConversion& convert)
{
    const QString temp = newTempWaveName();
    if (temp.isEmpty()) {
        qCWarning(lcCommon) << "no temporary file for the conversion of" << source;
        return {};
    }
    const int code = convert(source, temp, format);
    if (code != 0) {
        qCWarning(lcCommon) << "conversion of" << source << "to PCM failed with code" << code;
        // The half-written temporary file is removed, so a failure leaves nothing behind for the
        // caller.
        QFile::remove(temp);
        return {};
    }
    return temp;
}

bool IsEditorRunning(platform::Messaging& messaging)
{
    // True when a window of the editor's class whose caption contains the editor's caption is
    // found.
    return messaging
        .findWindow(platform::kEditorMainWindowClass, QString::fromLatin1(kEditorCaption),
                    platform::CaptionMatch::Contains)
        .has_value();
}

bool IsMp3AcmCodecInstalled()
{
    return false;
}

QString FindInstallFolderByUninstallKey(const QString& product)
{
    qCInfo(lcCommon) << "no uninstall entries on this system; no install folder for" << product;
    return {};
}
