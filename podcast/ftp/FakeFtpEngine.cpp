/*
 * Runs the engine's operations against the in-memory FakeFtpServer and answers with the result
 * numbers and reply codes a plain FTP server gives. Each operation reads or changes server members
 * only while it holds the server's lock, and it releases that lock before it reports state or
 * progress to the sinks. Paths are made absolute against m_cwd, which connect() sets to the
 * server's home. Every operation but connect() fails with NotConnected until a login has
 * succeeded. store() writes chunk by chunk and applies the folder's scripted limits at each step,
 * so a put can end cancelled, refused as full, short or dropped part way.
 */
#include "podcast/ftp/FakeFtpEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace podcast {

QString FakeFtpEngine::absolute(const QString& path) const
{
    // A relative path is joined to the current folder and then normalised: with m_cwd "/shows" and
    // path "../a", the joined "/shows/../a" cleans to "/a". Any trailing "/" that is left is
    // chopped to match the server's folder keys, except on the root itself.
    const QString joined = path.startsWith(u'/') ? path : m_cwd + u'/' + path;
    QString clean = QDir::cleanPath(joined);
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

// The reply is empty where no FTP reply would exist, as when the host cannot be resolved or the
// connection fails.
FtpResult FakeFtpEngine::fail(FtpError error, const QString& reply)
{
    return FtpResult{error, reply};
}

FtpResult FakeFtpEngine::connect(const FtpConnectSettings& settings)
{
    // A second connect on a live session succeeds at once with an empty result and does not count
    // a new login.
    if (m_connected)
        return {};
    QString host;
    int port = 0;
    int slowPort = 0;
    QString user;
    QString password;
    QString home;
    {
        // The server's settings are copied under the lock, so the checks and state reports below
        // run without holding it.
        auto lock = m_server->lock();
        host = m_server->host;
        port = m_server->port;
        slowPort = m_server->slowPort;
        user = m_server->user;
        password = m_server->password;
        home = m_server->home;
    }
    reportState(TWinInetState::wsResolving);
    // The checks run in the order a real login meets them: host name, then port, then credentials.
    // Each failure reports wsNone after the states reached so far.
    if (settings.host != host) {
        reportState(TWinInetState::wsNone);
        return fail(FtpError::NameNotResolved, QString());
    }
    reportState(TWinInetState::wsResolved);
    reportState(TWinInetState::wsConnecting);
    // Either the normal port or the slow one is accepted, and the one used decides through m_slow
    // whether puts are delayed.
    if (settings.port != port && settings.port != slowPort) {
        reportState(TWinInetState::wsNone);
        return fail(FtpError::CannotConnect, QString());
    }
    if (settings.user != user || settings.password != password) {
        reportState(TWinInetState::wsNone);
        return fail(FtpError::IncorrectPassword, QStringLiteral("530 Authentication failed."));
    }
    {
        auto lock = m_server->lock();
        // connects counts successful logins only, so a test can tell a reused session from a new
        // one.
        ++m_server->connects;
    }
    m_connected = true;
    m_slow = settings.port == slowPort;
    m_cwd = home;
    reportState(TWinInetState::wsConnected);
    return FtpResult{FtpError::Ok, QStringLiteral("230 Login successful.")};
}

FtpResult FakeFtpEngine::changeDir(const QString& dir)
{
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    const QString target = absolute(dir);
    auto lock = m_server->lock();
    // Only a known folder can become current; a file's path or an unknown path gets 550, and m_cwd
    // stays as it was.
    if (!m_server->folders.contains(target))
        return fail(FtpError::ExtendedError, QStringLiteral("550 No such file or directory."));
    m_cwd = target;
    return FtpResult{FtpError::Ok, QStringLiteral("250 \"%1\" is the current directory.").arg(target)};
}

FtpResult FakeFtpEngine::printDir(QString& dir)
{
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    dir = m_cwd;
    return FtpResult{FtpError::Ok, QStringLiteral("257 \"%1\" is the current directory.").arg(m_cwd)};
}

FtpResult FakeFtpEngine::list(const QString& folder, QList<FtpEntry>& entries)
{
    // Cleared first, so a failing call never hands back entries from an earlier listing.
    entries.clear();
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    const QString target = folder.isEmpty() ? m_cwd : absolute(folder);
    auto lock = m_server->lock();
    if (!m_server->folders.contains(target))
        return fail(FtpError::ExtendedError, QStringLiteral("550 No such file or directory."));
    // The prefix ends in exactly one "/": for "/shows" it is "/shows/", so "/shows/a" is listed as
    // "a", while "/shows/a/b" and "/showsx" are not listed.
    const QString prefix = target == u"/" ? target : target + u'/';
    // Folders come first with size -1, then files with their stored size; only direct children,
    // whose rest holds no further "/", are listed.
    for (const QString& path : std::as_const(m_server->folders)) {
        if (path.startsWith(prefix) && path.size() > prefix.size() && !path.mid(prefix.size()).contains(u'/'))
            entries.append(FtpEntry{path.mid(prefix.size()), FtpEntryType::Folder, -1});
    }
    for (auto it = m_server->files.cbegin(); it != m_server->files.cend(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(u'/'))
            entries.append(FtpEntry{it.key().mid(prefix.size()), FtpEntryType::File, it.value().size()});
    }
    return FtpResult{FtpError::Ok, QStringLiteral("226 Transfer complete.")};
}

FtpResult FakeFtpEngine::store(const QString& localPath, const QString& remotePath)
{
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    QFile local(localPath);
    // The isFile check turns away folders and missing paths before open(); both are reported as
    // LocalFileNotFound.
    if (!QFileInfo(localPath).isFile() || !local.open(QIODevice::ReadOnly))
        return fail(FtpError::LocalFileNotFound, local.errorString());
    const QString target = absolute(remotePath);
    const QString folder = QFileInfo(target).path();
    TFTPProgressInfo progress{0, local.size(), QFileInfo(localPath).fileName()};
    int chunk = 0;
    // -1 marks a folder without that scripted limit; the three limits are read once per put.
    const auto noLimit = int64_t(-1);
    int64_t full = noLimit;
    int64_t kept = noLimit;
    int64_t drop = noLimit;
    std::chrono::microseconds delay{0};
    {
        auto lock = m_server->lock();
        // A write into a missing or read-only folder is refused before any byte is sent.
        if (!m_server->folders.contains(folder) || m_server->readOnlyFolders.contains(folder))
            return fail(FtpError::ExtendedError, QStringLiteral("550 Not enough privileges."));
        // At least one byte per chunk, so a zero or negative putChunkBytes cannot stall the loop.
        chunk = std::max(1, m_server->putChunkBytes);
        delay = m_slow ? m_server->slowChunkDelay : std::chrono::microseconds(0);
        full = m_server->fullFolders.value(folder, noLimit);
        kept = m_server->shortFolders.value(folder, noLimit);
        drop = m_server->dropFolders.value(folder, noLimit);
        // The target is created empty, or an existing file is emptied, before the first chunk, as
        // a server creates it when the transfer starts.
        m_server->files.insert(target, QByteArray());
    }
    reportProgress(progress);
    int64_t sent = 0;
    while (!local.atEnd()) {
        // Checked before each chunk. With the slow port's delay, an abort from another thread can
        // land mid-put, and the part already stored stays.
        if (abortRequested())
            return fail(FtpError::OperationCancelled, QString());
        QByteArray bytes = local.read(chunk);
        if (bytes.isEmpty())
            return fail(FtpError::LocalFileNotFound, local.errorString());
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        auto lock = m_server->lock();
        QByteArray& stored = m_server->files[target];
        // With drop 100000 and chunks of 65536: the first chunk is stored whole (sent 65536). The
        // second would reach 131072 ≥ 100000, so only 34464 of its bytes are stored, the session
        // is marked disconnected and ConnectionAborted is returned.
        if (drop != noLimit && sent + bytes.size() >= drop) {
            stored.append(bytes.left(qsizetype(drop - sent)));
            m_server->bytesReceived += drop - sent;
            // Unlocked before reportState, so the state sink never runs under the server's lock.
            lock.unlock();
            m_connected = false;
            reportState(TWinInetState::wsNone);
            return fail(FtpError::ConnectionAborted, QString());
        }
        // The full limit counts what the file already holds. A chunk that would take it past the
        // limit is refused whole, and the part stored so far stays.
        if (full != noLimit && stored.size() + bytes.size() > full)
            return fail(FtpError::ExtendedError, QStringLiteral("426 No space left on device; transfer aborted."));
        sent += bytes.size();
        m_server->bytesReceived += bytes.size();
        // The whole chunk counts as sent, but only what fits under the short limit is kept. With
        // kept 100, stored 90 and a chunk of 64, 10 bytes are kept; later chunks keep 0.
        if (kept != noLimit)
            bytes.truncate(qsizetype(std::max<int64_t>(0, std::min<int64_t>(bytes.size(), kept - stored.size()))));
        stored.append(bytes);
        progress.bytesDone = sent;
        lock.unlock();
        reportProgress(progress);
    }
    qsizetype held = 0;
    {
        auto lock = m_server->lock();
        held = m_server->files.value(target).size();
    }
    // Here the short folder is caught: the stored size falls below the local size, and the reply
    // says how much the server holds.
    if (held != progress.fileSize) {
        return fail(FtpError::ConnectionAborted, QStringLiteral("The server holds %1 of the %2 bytes of %3.")
                                                     .arg(held)
                                                     .arg(progress.fileSize)
                                                     .arg(target));
    }
    return FtpResult{FtpError::Ok, QStringLiteral("226 Transfer complete.")};
}

FtpResult FakeFtpEngine::rename(const QString& from, const QString& to)
{
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    const QString source = absolute(from);
    const QString target = absolute(to);
    const QString folder = QFileInfo(target).path();
    auto lock = m_server->lock();
    if (!m_server->files.contains(source))
        return fail(FtpError::ExtendedError, QStringLiteral("550 No such file or directory."));
    // The target's folder must exist and be writable, and the source's folder must not be
    // read-only either.
    if (!m_server->folders.contains(folder) || m_server->readOnlyFolders.contains(folder)
        || m_server->readOnlyFolders.contains(QFileInfo(source).path()))
        return fail(FtpError::ExtendedError, QStringLiteral("550 Not enough privileges."));
    // A rename onto a folder's name is refused even where replacing a file would be allowed.
    if (m_server->folders.contains(target))
        return fail(FtpError::ExtendedError, QStringLiteral("550 Is a directory."));
    // A rename onto an existing file succeeds except in noReplaceFolders; that refusal is what
    // sends putFile() down its set-aside path.
    if (m_server->files.contains(target) && m_server->noReplaceFolders.contains(folder))
        return fail(FtpError::ExtendedError, QStringLiteral("550 File exists."));
    // take() removes the source entry, and insert() overwrites any file already at the target.
    m_server->files.insert(target, m_server->files.take(source));
    return FtpResult{FtpError::Ok, QStringLiteral("250 Renaming ok.")};
}

FtpResult FakeFtpEngine::remove(const QString& path)
{
    if (!m_connected)
        return fail(FtpError::NotConnected, QString());
    const QString target = absolute(path);
    auto lock = m_server->lock();
    // The read-only check comes before the existence check, so a missing file in a read-only
    // folder gets "Not enough privileges".
    if (m_server->readOnlyFolders.contains(QFileInfo(target).path()))
        return fail(FtpError::ExtendedError, QStringLiteral("550 Not enough privileges."));
    // Only files can be removed; a folder's path is absent from the files map and gets 550.
    if (m_server->files.remove(target) == 0)
        return fail(FtpError::ExtendedError, QStringLiteral("550 No such file or directory."));
    return FtpResult{FtpError::Ok, QStringLiteral("250 File removed.")};
}

bool FakeFtpEngine::isFile(const QString& path)
{
    auto lock = m_server->lock();
    // False when disconnected. A folder is never a file here, because only the files map is
    // consulted.
    return m_connected && m_server->files.contains(absolute(path));
}

void FakeFtpEngine::disconnect()
{
    // Only a live session reports wsDisconnecting then wsNone. m_cwd is left as it is; the next
    // connect() resets it.
    if (!m_connected)
        return;
    reportState(TWinInetState::wsDisconnecting);
    m_connected = false;
    reportState(TWinInetState::wsNone);
}

} // namespace podcast
