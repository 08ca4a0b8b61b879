/*
 * Finds the call recorder's log, reads it into memory as decoded text lines within byte,
 * line-count and line-length limits, and parses any stored line into its five fields on request.
 * InitConversationInfo sets the path, LoadConversationInfo is the only step that touches the file,
 * and GetConversationInfo parses from the stored lines. A load must therefore come before any
 * parse. LoadConversationInfo splits each chunk it reads on '\n' and hands every finished line to
 * its endLine lambda, which decides whether the line is skipped, kept or ends the read.
 */
#include "recorder/calls/ConversationInfo.h"

#include "recorder/Log.h"

#include "common/HostFiles.h"
#include "platform/files/FileIo.h"
#include "platform/settings/TextDecoding.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recorder {

namespace {

// The log is read this much at a time.
constexpr size_t kReadChunk = 16 * 1024;

} // namespace

QString callLogPath()
{
    const QString folder = common::GetLocalAppDataFolder();
    // The file name is appended directly to the folder string as it is returned.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Callorix/Conv_info.txt");
}

// The fields are filled in a local record, so the caller's record is untouched when parsing fails.
// Example: "a;b;c;d;e;" parses, but "a;b;c;d;e" fails because the fifth field has no closing ';'.
bool parseConversationLine(const QString& line, ConversationRecord& record)
{
    if (line.isEmpty() || line.size() > kMaxCallLogLine)
        return false;
    ConversationRecord parsed;
    QString* const fields[] = {&parsed.caller, &parsed.callee, &parsed.dateTime, &parsed.duration,
                               &parsed.recordingFile};
    qsizetype start = 0;
    for (QString* field : fields) {
        const qsizetype end = line.indexOf(QLatin1Char(';'), start);
        if (end < 0)
            return false;
        *field = line.mid(start, end - start);
        start = end + 1;
    }
    record = parsed;
    return true;
}

void ConversationInfo::InitConversationInfo(const QString& path)
{
    m_path = path;
    m_lines.clear();
}

int ConversationInfo::LoadConversationInfo()
{
    // The lines are cleared first, so every failure return leaves an empty list.
    m_lines.clear();
    if (m_path.isEmpty())
        return -1;
    // Without O_NONBLOCK, opening a FIFO waits until someone writes to it.
    const platform::Descriptor file(
        ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // fstat checks the descriptor that was opened, so the regular-file test applies to the same
    // file that is then read.
    struct stat status{};
    QString why;
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0)
        why = platform::systemErrorText(errno);
    else if (!S_ISREG(status.st_mode))
        why = QStringLiteral("not a regular file");
    if (!why.isEmpty()) {
        qCInfo(lcRecorder).noquote() << "no call log at" << m_path << ":" << why;
        return -1;
    }

    QByteArray line;
    bool overlong = false;
    // Takes the line read so far; false when the log holds more lines than are kept.
    const auto endLine = [&] {
        // A blank line neither counts toward kMaxCallLogLines nor stops the read. An overlong line
        // is never treated as blank and is kept as an empty entry.
        const bool blank = !overlong && line.trimmed().isEmpty();
        if (!blank && m_lines.size() >= kMaxCallLogLines) {
            qCWarning(lcRecorder).noquote() << "the call log" << m_path << "holds more than" << kMaxCallLogLines
                                            << "lines: the rest is not read";
            return false;
        }
        if (overlong)
            m_lines.append(QString());
        else if (!blank)
            m_lines.append(platform::decodeUtf8OrWindows1252(line.endsWith('\r') ? line.chopped(1) : line));
        line.clear();
        overlong = false;
        return true;
    };
    char chunk[kReadChunk];
    int64_t total = 0;
    for (;;) {
        ssize_t count = ::read(file.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            qCWarning(lcRecorder).noquote() << "the call log" << m_path << "cannot be read:"
                                            << platform::systemErrorText(errno);
            m_lines.clear();
            return -1;
        }
        if (count == 0) {
            // At end of file, a last line without a closing '\n' is still taken. If that line is
            // empty, it is blank and is skipped.
            endLine();
            break;
        }
        // The line the limit cuts is not taken.
        const bool last = total + count > kMaxCallLogBytes;
        if (last)
            count = ssize_t(kMaxCallLogBytes - total);
        total += count;
        for (const char* at = chunk; at < chunk + count;) {
            const char* end = static_cast<const char*>(std::memchr(at, '\n', size_t(chunk + count - at)));
            const qsizetype part = (end ? end : chunk + count) - at;
            // Once a line passes kMaxCallLogLine bytes, the rest of its parts are not appended,
            // even across reads, until endLine resets the flag at the next '\n'.
            overlong = overlong || line.size() + part > kMaxCallLogLine;
            if (!overlong)
                line.append(at, part);
            at += part;
            // With no '\n' in the rest of the chunk, the partial line carries over to the next
            // read.
            if (!end)
                break;
            ++at;
            if (!endLine())
                return int(m_lines.size());
        }
        if (last) {
            qCWarning(lcRecorder).noquote() << "the call log" << m_path << "is larger than" << kMaxCallLogBytes
                                            << "bytes: the rest is not read";
            break;
        }
    }
    return int(m_lines.size());
}

int ConversationInfo::GetConversationInfo(int index, ConversationRecord& record) const
{
    if (index < 0 || index >= m_lines.size())
        return -1;
    return parseConversationLine(m_lines.at(index), record) ? 0 : -1;
}

} // namespace recorder
