#pragma once
// The call recorder's log: one call per line, five fields each ended by ";" (caller, callee, date
// and time, duration, the recording's file). The recorder only reads it. The log is read once per
// LoadConversationInfo, a step at a time, and its lines parsed one by one from memory.
//
// The log is outside input: only a regular file is read, up to kMaxCallLogBytes and kMaxCallLogLines
// lines (the rest is ignored and logged), so what a load holds grows with the calls it keeps, not
// with the file; a line longer than kMaxCallLogLine does not parse.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace recorder {

inline constexpr int64_t kMaxCallLogBytes = 16 * 1024 * 1024;
inline constexpr int kMaxCallLogLine = 64 * 1024;
inline constexpr int kMaxCallLogLines = 100000;

struct ConversationRecord {
    QString caller;
    QString callee;
    QString dateTime;
    QString duration;
    QString recordingFile;
};

// The log in the user's local data folder: "<data>/Callorix/Conv_info.txt"; empty without one.
QString callLogPath();

// Parses one log line; false when it has fewer than five ";"-ended fields or is empty. Text after
// the fifth ";" is ignored.
bool parseConversationLine(const QString& line, ConversationRecord& record);

class ConversationInfo {
public:
    // Remembers the log's path and forgets the lines read so far.
    void InitConversationInfo(const QString& path);
    // Reads every line of the log again (blank lines hold no call and are passed over; each line
    // is read as UTF-8, else as Windows-1252; a line longer than kMaxCallLogLine bytes is kept as an
    // empty line, a row without a call): their count, or -1 when no path is set or the log cannot
    // be read.
    int LoadConversationInfo();
    // Parses line index (from 0) of the lines read last: 0, or -1 when there is no such line or it
    // does not parse.
    int GetConversationInfo(int index, ConversationRecord& record) const;
    const QStringList& lines() const { return m_lines; }

private:
    QString m_path;
    QStringList m_lines;
};

} // namespace recorder
