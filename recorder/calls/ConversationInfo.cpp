#include "recorder/calls/ConversationInfo.h"

#include "recorder/Log.h"

#include "common/HostFiles.h"
#include "platform/settings/TextDecoding.h"

#include <QFile>

namespace recorder {

QString callLogPath()
{
    const QString folder = common::GetLocalAppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Callorix/Conv_info.txt");
}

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
    m_lines.clear();
    if (m_path.isEmpty())
        return -1;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcRecorder).noquote() << "no call log at" << m_path << ":" << file.errorString();
        return -1;
    }
    const QByteArray bytes = file.read(kMaxCallLogBytes);
    if (!file.atEnd())
        qCWarning(lcRecorder).noquote() << "the call log" << m_path << "is larger than" << kMaxCallLogBytes
                                        << "bytes: the rest is not read";
    const QString text = platform::decodeUtf8OrWindows1252(bytes);
    // A blank line holds no call: it is no row of the grid.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            m_lines << (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line).toString();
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
