/*
 * Carries out the FtpEngine operations with libcurl, running one easy handle through a multi
 * handle so that the abort flag and progress are checked while a request runs. Each operation
 * resets the handle with applyOptions, sets a URL built from the locally tracked current folder,
 * and calls perform. libcurl's callbacks come back through the trampolines into members that
 * collect server replies paired with the commands they answer, listing bytes, and upload progress.
 * connect has to succeed first: it creates the handles, records the login folder in m_cwd and sets
 * m_connected, which the other operations check. perform clears m_connected when the control
 * connection is lost.
 */
#include "podcast/ftp/CurlFtpEngine.h"

#include "podcast/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <sys/socket.h>

namespace podcast {

namespace {

// Progress reaches the GUI at most this often; a put of a large file would flood it otherwise.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// The upload buffer size, 1 MiB, that libcurl is asked to use for store.
constexpr long kUploadBufferBytes = 1024 * 1024;
// The longest wait for the network between two looks at the abort flag.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Control-connection traffic reaches this callback because VERBOSE is on. HEADER_IN carries server
// reply text, possibly split into pieces, and HEADER_OUT carries the command that was sent.
// libcurl requires 0 as the return value.
int debugTrampoline(CURL*, curl_infotype type, char* data, size_t size, void* engine)
{
    auto* self = static_cast<CurlFtpEngine*>(engine);
    if (type == CURLINFO_HEADER_IN)
        self->onServerLine(QByteArray(data, qsizetype(size)));
    else if (type == CURLINFO_HEADER_OUT)
        self->onCommandSent(QByteArray(data, qsizetype(size)));
    return 0;
}

// Returning CURL_SOCKET_BAD makes libcurl fail the connection, so an abort requested during a
// connect stops it before any socket exists.
curl_socket_t openSocketTrampoline(void* engine, curlsocktype, struct curl_sockaddr* address)
{
    if (!static_cast<CurlFtpEngine*>(engine)->onSocketOpening())
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which resultFor turns into
// OperationCancelled.
int xferInfoTrampoline(void* engine, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
{
    return static_cast<CurlFtpEngine*>(engine)->onTransferTick(uploaded) ? 0 : 1;
}

size_t readTrampoline(char* buffer, size_t size, size_t count, void* engine)
{
    return static_cast<CurlFtpEngine*>(engine)->onRead(buffer, size * count);
}

size_t writeTrampoline(char* data, size_t size, size_t count, void* engine)
{
    // Every byte is taken; returning fewer than size would make libcurl fail the transfer.
    return static_cast<CurlFtpEngine*>(engine)->onListing(data, size * count);
}

// A server that does not know a command answers 500 (not understood), 502 (not implemented) or
// 504 (not for that argument).
bool commandUnknown(const FtpResult& result)
{
    // Only a server refusal (ExtendedError) starting with 500, 502 or 504 counts as unknown. "502
    // Command not implemented" gives true, while "550 No such file" gives false, and list then
    // stops instead of falling back.
    const QString reply = result.reply.trimmed();
    return result.error == FtpError::ExtendedError
        && (reply.startsWith(QLatin1String("500")) || reply.startsWith(QLatin1String("502"))
            || reply.startsWith(QLatin1String("504")));
}

FtpResult unacceptableFolder(const QString& folder)
{
    QString shown = folder;
    // Each control character becomes '?', so the message shows where it was: "/a\nb" is shown as
    // "/a?b".
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return FtpResult{FtpError::ExtendedError,
                     QStringLiteral("The server named the folder \"%1\", which holds control characters; it was "
                                    "not entered.")
                         .arg(shown)};
}

} // namespace

std::unique_ptr<FtpEngine> makeCurlFtpEngine()
{
    return std::make_unique<CurlFtpEngine>();
}

CurlFtpEngine::CurlFtpEngine()
{
    // The function-local static makes curl_global_init run once, when the first engine is built.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(global);
}

CurlFtpEngine::~CurlFtpEngine()
{
    closeHandles();
}

void CurlFtpEngine::closeHandles()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
    if (m_multi)
        curl_multi_cleanup(m_multi);
    // Both pointers are nulled so that a second call, or a later connect, does not touch freed
    // handles.
    m_curl = nullptr;
    m_multi = nullptr;
}

void CurlFtpEngine::onServerLine(const QByteArray& data)
{
    // Pieces accumulate until the text ends with a newline and its last line is a reply's final
    // line. "230-Welcome\r\n" waits; adding "230 Logged in\r\n" completes the reply, which is
    // stored trimmed with LF line ends and paired with the last command sent.
    m_pendingReply += data;
    // A reply ends with a line that starts with its three digits and a blank.
    const QList<QByteArray> lines = m_pendingReply.split('\n');
    // When the text ends with '\n', split leaves an empty last element, so element size-2 is the
    // last real line.
    QByteArray last = lines.size() >= 2 ? lines[lines.size() - 2].trimmed() : QByteArray();
    if (!m_pendingReply.endsWith('\n'))
        return;
    if (last.size() >= 4 && std::isdigit(uchar(last[0])) && std::isdigit(uchar(last[1]))
        && std::isdigit(uchar(last[2])) && last[3] == ' ') {
        m_replies.append(m_pendingReply.trimmed().replace("\r\n", "\n"));
        m_exchanges.append({m_lastCommand, m_replies.last()});
        m_pendingReply.clear();
    }
}

void CurlFtpEngine::onCommandSent(const QByteArray& line)
{
    // Trimming drops the CR LF, so exchanges can be matched against plain command text such as
    // "SIZE /a/b".
    m_lastCommand = line.trimmed();
}

bool CurlFtpEngine::onSocketOpening()
{
    // Only the control connection of a connect moves the state; data connections do not.
    if (m_connecting) {
        reportState(TWinInetState::wsResolved);
        reportState(TWinInetState::wsConnecting);
    }
    return !abortRequested();
}

bool CurlFtpEngine::onTransferTick(int64_t uploaded)
{
    if (abortRequested())
        return false;
    // m_source is set only while store uploads. bytesDone is clamped to fileSize, and reports are
    // held to one per kProgressInterval; store sends the final report itself.
    if (m_source && uploaded != m_progress.bytesDone) {
        m_progress.bytesDone = std::min(uploaded, m_progress.fileSize);
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastReport >= kProgressInterval) {
            m_lastReport = now;
            reportProgress(m_progress);
        }
    }
    return true;
}

size_t CurlFtpEngine::onRead(char* buffer, size_t size)
{
    if (abortRequested())
        return CURL_READFUNC_ABORT;
    const qint64 read = m_source->read(buffer, qint64(size));
    // A failed local read aborts the upload instead of sending a short file.
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

size_t CurlFtpEngine::onListing(const char* data, size_t size)
{
    m_listing.append(data, qsizetype(size));
    return size;
}

void CurlFtpEngine::applyOptions()
{
    // The reset clears what the previous operation set (NOBODY, UPLOAD, QUOTE, DIRLISTONLY), so
    // every option is set again here each time. libcurl copies string options, so the local byte
    // arrays may go out of scope.
    curl_easy_reset(m_curl);
    const FtpConnectSettings& s = m_settings;
    const QByteArray user = s.user.toUtf8();
    const QByteArray password = s.password.toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer);
    // NOCWD makes libcurl send each command with the full path and no CWD, which fits the absolute
    // paths this class builds.
    curl_easy_setopt(m_curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // A connect timeout of 0 stands for 300000 ms.
    const long timeoutMs = long(s.connectTimeoutMs == 0 ? 300000 : s.connectTimeoutMs);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // A server that stops answering, or a transfer that stops moving, fails after the same time.
    const long timeoutSeconds = std::max(1L, (timeoutMs + 999) / 1000);
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutSeconds);
    // A transfer moving slower than 1 byte per second for timeoutSeconds is stopped.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    if (!s.passive)
        curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
    switch (s.resolveNames) {
    case TResolveNames::rnLocal:
        // An empty proxy turns proxies off, including any from the environment. rnProxy tunnels
        // through the named proxy with the bypass list joined by commas, and rnPreConfig keeps
        // libcurl's default proxy handling.
        curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
        break;
    case TResolveNames::rnProxy: {
        const QByteArray proxy = s.proxyName.toUtf8();
        const QByteArray bypass = s.proxyBypassList.join(u',').toUtf8();
        curl_easy_setopt(m_curl, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, bypass.constData());
        curl_easy_setopt(m_curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
        break;
    }
    case TResolveNames::rnPreConfig:
        break;
    }
    // VERBOSE is what makes libcurl pass the control traffic to debugTrampoline, on which reply
    // and exchange tracking depend.
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, debugTrampoline);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETFUNCTION, openSocketTrampoline);
    curl_easy_setopt(m_curl, CURLOPT_OPENSOCKETDATA, this);
    // Progress calls must be on, because the abort flag is checked in the xferinfo callback.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, xferInfoTrampoline);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, writeTrampoline);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, readTrampoline);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
}

QString CurlFtpEngine::absolute(const QString& path) const
{
    // Relative paths are joined to m_cwd and cleaned: with m_cwd "/pub", "../x/" gives "/x" and ""
    // gives "/pub". Only the root keeps a trailing slash.
    const QString joined = path.startsWith(u'/') ? path : m_cwd + u'/' + path;
    QString clean = QDir::cleanPath(joined);
    if (clean.size() > 1 && clean.endsWith(u'/'))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("/") : clean;
}

QByteArray CurlFtpEngine::urlFor(const QString& absolutePath, bool folder) const
{
    // The host is converted to its ACE form, with UTF-8 used when that conversion gives nothing;
    // an IPv6 literal is put in brackets.
    QByteArray host = QUrl::toAce(m_settings.host);
    if (host.isEmpty())
        host = m_settings.host.toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    QByteArray url = "ftp://" + host + ':' + QByteArray::number(m_settings.port) + "/%2F";
    QList<QByteArray> segments;
    for (const QString& segment : absolutePath.split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::toPercentEncoding(segment));
    url += segments.join('/');
    if (folder && !segments.isEmpty())
        url += '/';
    if (folder && segments.isEmpty())
        url += '/';
    return url;
}

FtpResult CurlFtpEngine::resultFor(int curlCode) const
{
    FtpResult result;
    if (!m_replies.isEmpty())
        result.reply = QString::fromUtf8(m_replies.last());
    if (curlCode == CURLE_OK)
        return result;
    // When the connection ended, the server's last reply ("150 Ok to send data.") is not why.
    const bool connectionEnded = curlCode == CURLE_SEND_ERROR || curlCode == CURLE_RECV_ERROR
        || curlCode == CURLE_GOT_NOTHING;
    // libcurl's error text replaces the reply when there is no server reply, on an abort, or when
    // the connection ended and libcurl gave a message.
    if (result.reply.isEmpty() || curlCode == CURLE_ABORTED_BY_CALLBACK || (connectionEnded && m_errorBuffer[0] != 0))
        result.reply = QString::fromUtf8(m_errorBuffer);
    switch (curlCode) {
    case CURLE_OPERATION_TIMEDOUT:
        result.error = FtpError::Timeout;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        result.error = FtpError::NameNotResolved;
        break;
    case CURLE_COULDNT_CONNECT:
        result.error = FtpError::CannotConnect;
        break;
    case CURLE_LOGIN_DENIED:
        // A refused login is told apart by the last command sent: a failure right after PASS gives
        // IncorrectPassword.
        if (m_lastCommand.startsWith("USER"))
            result.error = FtpError::IncorrectUserName;
        else if (m_lastCommand.startsWith("PASS"))
            result.error = FtpError::IncorrectPassword;
        else
            result.error = FtpError::LoginFailure;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        result.error = FtpError::OperationCancelled;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_WEIRD_SERVER_REPLY:
        result.error = FtpError::ConnectionAborted;
        break;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
        result.error = FtpError::InternalError;
        break;
    default:
        // The server refused (550, 552, 426, ...): its reply says why.
        result.error = FtpError::ExtendedError;
        break;
    }
    return result;
}

FtpResult CurlFtpEngine::perform()
{
    // The records are cleared so that replies and exchanges describe only this request.
    m_replies.clear();
    m_exchanges.clear();
    m_pendingReply.clear();
    m_errorBuffer[0] = 0;
    CURLcode code = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(m_multi, m_curl) == CURLM_OK) {
        int running = 1;
        // Each poll waits at most kPollInterval, so curl_multi_perform, and through it the
        // callbacks that check the abort flag, run again often.
        while (curl_multi_perform(m_multi, &running) == CURLM_OK && running > 0)
            curl_multi_poll(m_multi, nullptr, 0, int(kPollInterval.count()), nullptr);
        int left = 0;
        // If no DONE message arrives for the handle, code stays CURLE_FAILED_INIT and resultFor
        // reports InternalError.
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_curl)
                code = message->data.result;
        }
        curl_multi_remove_handle(m_multi, m_curl);
    }
    FtpResult result = resultFor(code);
    if (!result.ok())
        qCInfo(lcPodcast) << "FTP:" << curl_easy_strerror(code) << result.reply;
    // The control connection is gone after these; the session must connect again.
    if (m_connected && !m_connecting
        && (result.error == FtpError::ConnectionAborted || result.error == FtpError::Timeout
            || result.error == FtpError::CannotConnect)) {
        m_connected = false;
        reportState(TWinInetState::wsNone);
    }
    return result;
}

FtpResult CurlFtpEngine::quote(const QList<QByteArray>& commands)
{
    applyOptions();
    const QByteArray url = urlFor(QStringLiteral("/"), true);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    // NOBODY on the root folder URL means only the login and the quoted commands run, with no
    // transfer.
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_slist* list = nullptr;
    for (const QByteArray& command : commands)
        list = curl_slist_append(list, command.constData());
    curl_easy_setopt(m_curl, CURLOPT_QUOTE, list);
    FtpResult result = perform();
    // The option is cleared before the list is freed, so the handle never keeps a pointer to freed
    // memory.
    curl_easy_setopt(m_curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(list);
    return result;
}

FtpResult CurlFtpEngine::connect(const FtpConnectSettings& settings)
{
    // An engine already connected returns a default FtpResult without connecting again.
    if (m_connected)
        return {};
    if (!m_curl)
        m_curl = curl_easy_init();
    if (!m_multi)
        m_multi = curl_multi_init();
    if (!m_curl || !m_multi) {
        closeHandles();
        return FtpResult{FtpError::InternalError, QString()};
    }
    m_settings = settings;
    m_listForm = FtpListingForm::Mlsd;
    // A connectRetries of 0 still makes one attempt.
    const uint32_t attempts = std::max<uint32_t>(1, settings.connectRetries);
    FtpResult result;
    m_connecting = true;
    for (uint32_t attempt = 0; attempt < attempts; ++attempt) {
        reportState(TWinInetState::wsResolving);
        applyOptions();
        const QByteArray url = urlFor(QStringLiteral("/"), true);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        result = perform();
        // Only a network that did not answer is worth another attempt; a refused login is final.
        if (result.error != FtpError::CannotConnect && result.error != FtpError::Timeout)
            break;
    }
    m_connecting = false;
    if (!result.ok()) {
        closeHandles();
        reportState(TWinInetState::wsNone);
        return result;
    }
    char* entry = nullptr;
    // The entry path is the folder the server put the login in; an empty one is taken as "/".
    curl_easy_getinfo(m_curl, CURLINFO_FTP_ENTRY_PATH, &entry);
    const QString login = entry ? QString::fromUtf8(entry) : QString();
    if (!login.isEmpty() && !isAcceptableRemoteFolder(login)) {
        closeHandles();
        reportState(TWinInetState::wsNone);
        return unacceptableFolder(login);
    }
    m_cwd = login.isEmpty() ? QStringLiteral("/") : absolute(login);
    m_connected = true;
    reportState(TWinInetState::wsConnected);
    return result;
}

FtpResult CurlFtpEngine::changeDir(const QString& dir)
{
    if (!m_connected)
        return FtpResult{FtpError::NotConnected, QString()};
    if (!isSafeRemoteName(dir))
        return unsafeRemoteName();
    const QString target = absolute(dir);
    // CWD moves the server's folder and PWD's 257 reply reports it; quote returns after the last
    // reply, which is PWD's.
    FtpResult result = quote({"CWD " + target.toUtf8(), "PWD"});
    if (!result.ok())
        return result;
    const std::optional<QString> folder = m_replies.isEmpty() ? std::nullopt : folderOf257Reply(m_replies.last());
    if (folder && !isAcceptableRemoteFolder(*folder))
        return unacceptableFolder(*folder);
    // A folder the server reports as absolute is used; otherwise the path computed locally is
    // kept.
    m_cwd = folder && folder->startsWith(u'/') ? absolute(*folder) : target;
    return result;
}

FtpResult CurlFtpEngine::printDir(QString& dir)
{
    if (!m_connected)
        return FtpResult{FtpError::NotConnected, QString()};
    // No request is made: the reply is built from m_cwd.
    dir = m_cwd;
    return FtpResult{FtpError::Ok, QStringLiteral("257 \"%1\" is the current directory.").arg(m_cwd)};
}

FtpResult CurlFtpEngine::list(const QString& folder, QList<FtpEntry>& entries)
{
    entries.clear();
    if (!m_connected)
        return FtpResult{FtpError::NotConnected, QString()};
    if (!isSafeRemoteName(folder))
        return unsafeRemoteName();
    const QString path = folder.isEmpty() ? m_cwd : absolute(folder);
    // MLSD says exactly what each entry is; servers without it (vsftpd, Debian's own) are listed as
    // FTP clients list them: with LIST, and with NLST and SIZE when LIST is refused or unreadable.
    // What the server refused is not asked of it again in this session.
    if (m_listForm == FtpListingForm::Mlsd) {
        FtpResult result = transfer(path, "MLSD");
        if (result.ok()) {
            entries = parseFtpListing(m_listing, FtpListingForm::Mlsd).entries;
            return result;
        }
        if (!commandUnknown(result))
            return result;
        qCInfo(lcPodcast) << "FTP: the server does not know MLSD, listing with LIST:" << result.reply;
        m_listForm = FtpListingForm::List;
    }
    if (m_listForm == FtpListingForm::List) {
        FtpResult result = transfer(path, nullptr);
        if (result.ok()) {
            const FtpListing listing = parseFtpListing(m_listing, FtpListingForm::List);
            // A LIST with no entries and no unread lines is an empty folder and is accepted. A
            // LIST with only unread lines falls through to NLST.
            if (!listing.entries.isEmpty() || listing.unreadLines == 0) {
                entries = listing.entries;
                return result;
            }
            qCInfo(lcPodcast) << "FTP: a LIST of an unknown form, listing with NLST";
        } else if (!commandUnknown(result)) {
            return result;
        }
        m_listForm = FtpListingForm::Nlst;
    }
    return listNamesAndSizes(path, entries);
}

FtpResult CurlFtpEngine::transfer(const QString& folder, const char* command)
{
    applyOptions();
    const QByteArray url = urlFor(folder, true);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    // A command is sent as given (MLSD). Without one, libcurl sends LIST, or NLST when DIRLISTONLY
    // is set, and the bytes reach m_listing through writeTrampoline.
    if (command)
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, command);
    else
        curl_easy_setopt(m_curl, CURLOPT_DIRLISTONLY, long(m_listForm == FtpListingForm::Nlst));
    m_listing.clear();
    FtpResult result = perform();
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    return result;
}

FtpResult CurlFtpEngine::listNamesAndSizes(const QString& folder, QList<FtpEntry>& entries)
{
    FtpResult result = transfer(folder, nullptr);
    if (!result.ok())
        return result;
    QList<FtpEntry> named = parseFtpListing(m_listing, FtpListingForm::Nlst).entries;
    if (named.isEmpty())
        return result;
    // A name whose size the server tells is a file; one it cannot size is taken for a folder. A
    // "*" lets the next SIZE go on after a refusal.
    const QByteArray prefix = (folder.endsWith(u'/') ? folder : folder + u'/').toUtf8();
    // Servers size files in binary mode only.
    QList<QByteArray> commands{"*TYPE I"};
    for (const FtpEntry& entry : std::as_const(named))
        commands.append("*SIZE " + prefix + entry.name.toUtf8());
    const FtpResult sized = quote(commands);
    if (!sized.ok())
        return sized;
    for (FtpEntry& entry : named) {
        const QByteArray command = "SIZE " + prefix + entry.name.toUtf8();
        entry.type = FtpEntryType::Folder;
        // Replies are found by the exact command text. "SIZE /pub/a.mp3" answered "213 1024" makes
        // a File of 1024 bytes; "SIZE /pub/sub" answered "550" leaves a Folder.
        for (const auto& [sent, reply] : std::as_const(m_exchanges)) {
            if (sent == command && reply.startsWith("213 ")) {
                entry.type = FtpEntryType::File;
                entry.size = parseFtpSize(reply.mid(4).trimmed());
            }
        }
        entries.append(entry);
    }
    return result;
}

FtpResult CurlFtpEngine::store(const QString& localPath, const QString& remotePath)
{
    if (!m_connected)
        return FtpResult{FtpError::NotConnected, QString()};
    QFile source(localPath);
    if (!QFileInfo(localPath).isFile() || !source.open(QIODevice::ReadOnly))
        return FtpResult{FtpError::LocalFileNotFound, source.errorString()};
    const QString target = absolute(remotePath);
    const QByteArray url = urlFor(target, false);
    // The first report, at zero bytes, goes out before the upload starts.
    m_progress = TFTPProgressInfo{0, source.size(), QFileInfo(localPath).fileName()};
    m_lastReport = std::chrono::steady_clock::now();
    reportProgress(m_progress);

    applyOptions();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_progress.fileSize));
    // source is local, so m_source points to it only while perform runs.
    m_source = &source;
    FtpResult result = perform();
    m_source = nullptr;
    if (!result.ok())
        return result;

    curl_off_t sent = 0;
    curl_easy_getinfo(m_curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    // The server's own count (SIZE) rules: a server may answer 226 and keep less.
    applyOptions();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    // Saved because the next perform clears m_replies; the upload's last reply becomes the
    // result's reply.
    const QList<QByteArray> sentReplies = m_replies;
    const FtpResult sized = perform();
    curl_off_t held = -1;
    if (sized.ok())
        curl_easy_getinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &held);
    // With a 1000-byte file, 1000 bytes sent and 600 held, the result reads "The server holds 600
    // of the 1000 bytes". When SIZE fails, only the sent count is compared.
    if (sent != m_progress.fileSize || (held >= 0 && held != m_progress.fileSize)) {
        const qint64 kept = held >= 0 ? qint64(held) : qint64(sent);
        return FtpResult{FtpError::ConnectionAborted,
                         QStringLiteral("The server holds %1 of the %2 bytes of %3.")
                             .arg(kept)
                             .arg(m_progress.fileSize)
                             .arg(target)};
    }
    m_progress.bytesDone = m_progress.fileSize;
    reportProgress(m_progress);
    result.reply = sentReplies.isEmpty() ? result.reply : QString::fromUtf8(sentReplies.last());
    return result;
}

FtpResult CurlFtpEngine::commands(const QList<QByteArray>& sent)
{
    if (!m_connected)
        return FtpResult{FtpError::NotConnected, QString()};
    // Each sent with "*": a refusal does not make libcurl give up the control connection; the
    // replies say how each went.
    QList<QByteArray> quoted;
    for (const QByteArray& command : sent)
        quoted.append('*' + command);
    FtpResult result = quote(quoted);
    if (!result.ok())
        return result;
    for (const QByteArray& command : sent) {
        // Each command is matched to its first exchange with the same text, so a command given
        // twice is judged by its first reply. A command with no reply gives an empty reply and
        // ExtendedError.
        const auto exchange = std::find_if(m_exchanges.cbegin(), m_exchanges.cend(),
                                           [&](const auto& pair) { return pair.first == command.trimmed(); });
        const QByteArray reply = exchange == m_exchanges.cend() ? QByteArray() : exchange->second;
        // 2xx done, 3xx (after RNFR) waiting for the next command.
        if (!reply.startsWith('2') && !reply.startsWith('3'))
            return FtpResult{FtpError::ExtendedError, QString::fromUtf8(reply)};
        // The result carries the reply to the last command.
        result.reply = QString::fromUtf8(reply);
    }
    return result;
}

FtpResult CurlFtpEngine::rename(const QString& from, const QString& to)
{
    // RNFR's 3xx reply passes the test in commands, so RNTO is judged on its own reply.
    return commands({"RNFR " + absolute(from).toUtf8(), "RNTO " + absolute(to).toUtf8()});
}

FtpResult CurlFtpEngine::remove(const QString& path)
{
    return commands({"DELE " + absolute(path).toUtf8()});
}

bool CurlFtpEngine::isFile(const QString& path)
{
    // Servers size files in binary mode only.
    const FtpResult sized = commands({"TYPE I", "SIZE " + absolute(path).toUtf8()});
    // The last reply is SIZE's, and "213" means the server sized the path as a file.
    return sized.ok() && sized.reply.startsWith(QLatin1String("213 "));
}

void CurlFtpEngine::disconnect()
{
    // No QUIT is sent; the handles are closed. Disconnecting is reported only when there was a
    // connection, while None is reported whenever handles existed.
    if (!m_curl)
        return;
    const bool wasConnected = m_connected;
    if (wasConnected)
        reportState(TWinInetState::wsDisconnecting);
    m_connected = false;
    closeHandles();
    reportState(TWinInetState::wsNone);
}

} // namespace podcast
