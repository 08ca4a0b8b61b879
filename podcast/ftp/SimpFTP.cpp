/*
 * Implements the path helpers and TSimpleFTP's waiting calls over the asynchronous transport. Each
 * operation is started through waitFor, which runs a local event loop until the completion
 * callback arrives, so GUI events and signals keep running meanwhile. While disconnected, the
 * stored remote folder stands in for the server's, and Connect enters it after a successful login.
 * When waitFor reports alive false, the object is gone or being destroyed, so each caller returns
 * at once without touching members.
 */
#include "podcast/ftp/SimpFTP.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace podcast {

QString AddRemoteSlash(const QString& s, TFTPFileSystemType type)
{
    // Only ftUnix paths get a slash: "/pub" gives "/pub/", "/pub/" stays, and an empty s gives
    // "/".
    if (type != TFTPFileSystemType::ftUnix || s.endsWith(u'/'))
        return s;
    return s + u'/';
}

QString AddBackslash(const QString& s)
{
    // An empty s becomes "/".
    return s.endsWith(u'/') ? s : s + u'/';
}

QString StripTrailingSlash(const QString& s)
{
    // Sizes 0 and 1 come back unchanged, so "/" stays the root instead of becoming empty.
    if (s.size() <= 1)
        return s;
    return s.endsWith(u'/') || s.endsWith(u'\\') ? s.chopped(1) : s;
}

QString UrlDirPart(const QString& s)
{
    const qsizetype slash = s.lastIndexOf(u'/');
    // "/pub/a.mp3" gives "/pub/"; "a.mp3" gives an empty string.
    return slash < 0 ? QString() : s.left(slash + 1);
}

qint64 GetLocalFileSize(const QString& name)
{
    QFile file(name);
    // A folder and an unreadable file both give -1, which PutFile reports as LocalFileNotFound.
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

int QuickProgressPercent(const TFTPProgressInfo& progress)
{
    if (progress.fileSize <= 0)
        return 0;
    // The clamp keeps overshooting reports at 100: 1500 of 1000 bytes gives 100, and 333 of 1000
    // gives 33.
    const double done = double(std::clamp<int64_t>(progress.bytesDone, 0, progress.fileSize));
    return int(std::lround(done / double(progress.fileSize) * 100.0));
}

TSimpleFTP::TSimpleFTP(std::unique_ptr<FtpEngine> engine, QObject* parent)
    : TWinInetControl(std::move(engine), parent)
{
    setPort(21);
    // Only byte progress is taken here; the base constructor connects the transport's state
    // changes.
    connect(&transport(), &FtpTransport::progress, this, &TSimpleFTP::StatusCallback);
}

void TSimpleFTP::StatusCallback(const TFTPProgressInfo& progress)
{
    m_progress = progress;
    // A report without a file name still updates ProgressInfo but is not announced.
    if (!m_progress.fileName.isEmpty())
        emit OnTransferProgress(m_progress);
}

void TSimpleFTP::setFileSystemType(TFTPFileSystemType type)
{
    // Kept fixed while connected, because it decides whether AddRemoteSlash adds slashes to remote
    // paths.
    if (State() != TWinInetState::wsConnected)
        m_fileSystemType = type;
}

bool TSimpleFTP::Connect()
{
    // Already connected: the stored folder is entered again and the connection is announced again,
    // without a new login.
    if (State() == TWinInetState::wsConnected) {
        if (!m_remoteDir.isEmpty())
            ChangeDir(m_remoteDir);
        emit OnConnected();
        return true;
    }
    if (OnLogin) {
        QString user = UserName();
        QString password = Password();
        // The handler edits copies; writing them back lets connectSettings() below send the
        // changed credentials.
        OnLogin(user, password);
        setUserName(user);
        setPassword(password);
    }
    bool alive = true;
    const FtpConnectSettings settings = connectSettings();
    const FtpResult result = waitFor(
        [this, settings](FtpTransport::Done done) { transport().connectToHost(settings, std::move(done)); }, alive);
    // The object was destroyed or is being destroyed during the wait.
    if (!alive)
        return false;
    if (!result.ok()) {
        // A failed connect also drops the state to wsNone.
        RaiseWinInetError(result);
        return false;
    }
    // The state arrives before the result; a connection that dropped meanwhile is not connected.
    if (State() != TWinInetState::wsConnected)
        return false;
    m_greeting = result.reply;
    // A failure to enter the stored folder is noted but does not fail Connect.
    if (!m_remoteDir.isEmpty())
        ChangeDir(m_remoteDir);
    emit OnConnected();
    return true;
}

bool TSimpleFTP::Disconnect()
{
    return TWinInetControl::Disconnect();
}

QString TSimpleFTP::RemoteDir()
{
    // Without a connection, the answer is the folder that ChangeDir stored.
    if (State() != TWinInetState::wsConnected)
        return m_remoteDir;
    bool alive = true;
    // Shared, so the callback writes into a string that lives as long as the callback does.
    auto dir = std::make_shared<QString>();
    const FtpResult result = waitFor(
        [this, dir](FtpTransport::Done done) {
            transport().printDir([dir, done = std::move(done)](const FtpResult& r, const QString& d) {
                *dir = d;
                done(r);
            });
        },
        alive);
    // A failed PWD falls back to the stored folder rather than an empty one.
    return alive && result.ok() ? *dir : m_remoteDir;
}

bool TSimpleFTP::ChangeDir(const QString& dir)
{
    if (State() != TWinInetState::wsConnected) {
        // Only stored, to be entered by Connect; nothing checks that it exists.
        m_remoteDir = dir;
        return true;
    }
    bool alive = true;
    // The server gets "/pub" for "/pub/", while the stored folder keeps the spelling given.
    const QString target = StripTrailingSlash(dir);
    const FtpResult result = waitFor(
        [this, target](FtpTransport::Done done) { transport().changeDir(target, std::move(done)); }, alive);
    if (!alive)
        return false;
    if (!result.ok()) {
        noteFailure(result);
        return false;
    }
    m_remoteDir = dir;
    emit OnDirectoryChange();
    return true;
}

bool TSimpleFTP::PutFile(const QString& name)
{
    // A path is read where it is and put under its name part: "/home/u/ep1.mp3" with RemoteDir
    // "/pod" goes to "/pod/ep1.mp3". RemoteDir() asks the server each time.
    if (name.contains(u'/'))
        return PutFile(name, AddRemoteSlash(RemoteDir(), m_fileSystemType) + QFileInfo(name).fileName());
    return PutFile(AddBackslash(m_localDir) + name, AddRemoteSlash(RemoteDir(), m_fileSystemType) + name);
}

bool TSimpleFTP::PutFile(const QString& localFile, const QString& remoteFile)
{
    // The connection is checked before the local file, so an unconnected put reports NotConnected
    // even for a missing file.
    if (State() != TWinInetState::wsConnected) {
        noteFailure(FtpResult{FtpError::NotConnected, QString()});
        return false;
    }
    const qint64 size = GetLocalFileSize(localFile);
    if (size < 0) {
        noteFailure(FtpResult{FtpError::LocalFileNotFound, QString()});
        return false;
    }
    // Progress starts at zero with the file's size, so ProgressInfo holds the file before the
    // first report.
    m_progress = TFTPProgressInfo{0, size, QFileInfo(localFile).fileName()};
    bool alive = true;
    const FtpResult result = waitFor(
        [this, localFile, remoteFile](FtpTransport::Done done) {
            transport().putFile(localFile, remoteFile, std::move(done));
        },
        alive);
    if (!alive)
        return false;
    if (!result.ok())
        noteFailure(result);
    return result.ok();
}

int TSimpleFTP::List(const QString& mask, bool fullPaths)
{
    // List replaces the previous names; ListCurrentDir leaves them and only emits OnFindItem.
    m_fileNames.clear();
    m_fileEntries.clear();
    return FindFiles(mask, true, fullPaths);
}

int TSimpleFTP::ListCurrentDir()
{
    return FindFiles(QString(), false, false);
}

int TSimpleFTP::FindFiles(const QString& mask, bool fillList, bool fullPaths)
{
    // The folder part of the mask is listed; its name part filters, as a wildcard where "*.*"
    // means every name.
    QString prefix;
    QString pattern;
    if (mask.contains(u'/')) {
        prefix = UrlDirPart(mask);
        pattern = mask.mid(prefix.size());
    } else {
        prefix = AddRemoteSlash(RemoteDir(), m_fileSystemType);
        pattern = mask;
    }
    // So names without a dot match too.
    if (pattern == u"*.*")
        pattern = QStringLiteral("*");
    // Converted unanchored and anchored below, so the wildcard must cover the whole name: "*.mp3"
    // passes "ep1.mp3" but not "ep1.mp3.tmp". An empty pattern passes every name.
    const QRegularExpression match(pattern.isEmpty() ? QStringLiteral(".*")
                                                      : QRegularExpression::wildcardToRegularExpression(
                                                          pattern, QRegularExpression::UnanchoredWildcardConversion));
    const QRegularExpression anchored(QRegularExpression::anchoredPattern(match.pattern()));

    bool alive = true;
    auto entries = std::make_shared<QList<FtpEntry>>();
    const FtpResult result = waitFor(
        [this, prefix, entries](FtpTransport::Done done) {
            transport().list(prefix, [entries, done = std::move(done)](const FtpResult& r, const QList<FtpEntry>& e) {
                *entries = e;
                done(r);
            });
        },
        alive);
    if (!alive)
        return 0;
    if (!result.ok()) {
        noteFailure(result);
        return 0;
    }
    int count = 0;
    for (const FtpEntry& entry : std::as_const(*entries)) {
        if (!anchored.match(entry.name).hasMatch())
            continue;
        if (fillList) {
            // With fullPaths, "/pub/" and "a.mp3" give "/pub/a.mp3".
            m_fileNames.append(fullPaths ? prefix + entry.name : entry.name);
            m_fileEntries.append(entry);
        }
        // Counted and announced even when fillList is false.
        ++count;
        emit OnFindItem(entry);
    }
    return count;
}

} // namespace podcast
