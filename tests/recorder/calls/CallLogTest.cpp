// The call recorder's log: the lines of a real file, and one line parsed into a call.
#include "recorder/calls/ConversationInfo.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace recorder;

TEST(CallLogTest, ParsesFiveFieldsEachEndedBySemicolon)
{
    struct Case {
        const char* line;
        bool parses;
        ConversationRecord call;
    };
    const Case cases[] = {
        {"Ann;Bob;12/01/2026 10:00:00;00:05:12;/calls/a.wav;", true,
         {"Ann", "Bob", "12/01/2026 10:00:00", "00:05:12", "/calls/a.wav"}},
        {"Ann;;12/01/2026;00:00:01;/calls/b.mp3;", true, {"Ann", "", "12/01/2026", "00:00:01", "/calls/b.mp3"}},
        {";;;;;", true, {}},
        {"Ann;Bob;d;t;/calls/c.wav;left over;and more", true, {"Ann", "Bob", "d", "t", "/calls/c.wav"}},
        {"Ann;Bob;d;t;/calls/no end", false, {}},
        {"Ann;Bob;d;t;", false, {}},
        {"just text", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ConversationRecord call{"old", "old", "old", "old", "old"};
        EXPECT_EQ(parseConversationLine(QString::fromUtf8(c.line), call), c.parses);
        const ConversationRecord expected = c.parses ? c.call : ConversationRecord{"old", "old", "old", "old", "old"};
        EXPECT_EQ(call.caller, expected.caller);
        EXPECT_EQ(call.callee, expected.callee);
        EXPECT_EQ(call.dateTime, expected.dateTime);
        EXPECT_EQ(call.duration, expected.duration);
        EXPECT_EQ(call.recordingFile, expected.recordingFile);
    }
    // No real call line is this long: it does not parse, whatever it holds.
    ConversationRecord call;
    EXPECT_FALSE(parseConversationLine(QString(kMaxCallLogLine + 1, QLatin1Char(';')), call));
}

TEST(CallLogTest, ReadsTheLinesOfTheLog)
{
    const QString folder = testsupport::testFolder();
    ConversationInfo log;
    ConversationRecord call;
    // No path, and a path without a file.
    EXPECT_EQ(log.LoadConversationInfo(), -1);
    log.InitConversationInfo(folder + "/missing.txt");
    EXPECT_EQ(log.LoadConversationInfo(), -1);
    EXPECT_EQ(log.GetConversationInfo(0, call), -1);

    const QString path = folder + "/Conv_info.txt";
    testsupport::writeFile(path, QByteArray());
    log.InitConversationInfo(path);
    EXPECT_EQ(log.LoadConversationInfo(), 0);

    // CR LF line ends, a Windows-1252 name, a line that does not parse; blank lines hold no call.
    testsupport::writeFile(path, "Ann;Bob;d1;t1;/calls/a.wav;\r\nJos\xe9;Eve;d2;t2;/calls/b.mp3;\r\nbroken;line;\r\n\r\n \t\n"
                                 "Kim;Lee;d3;t3;/calls/c.wav;");
    EXPECT_EQ(log.LoadConversationInfo(), 4);
    const struct {
        int index;
        int result;
        const char* file;
    } rows[] = {{0, 0, "/calls/a.wav"}, {1, 0, "/calls/b.mp3"}, {2, -1, ""}, {3, 0, "/calls/c.wav"}, {4, -1, ""},
                {-1, -1, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        ConversationRecord read;
        EXPECT_EQ(log.GetConversationInfo(row.index, read), row.result);
        EXPECT_EQ(read.recordingFile, QString::fromUtf8(row.file));
    }
    ASSERT_EQ(log.GetConversationInfo(1, call), 0);
    EXPECT_EQ(call.caller, QString::fromUtf8("Jos\u00e9"));

    // The lines are read again on each load: a call the recorder added since shows up.
    testsupport::writeFile(path, "Ann;Bob;d1;t1;/calls/a.wav;\n");
    EXPECT_EQ(log.LoadConversationInfo(), 1);
}

TEST(CallLogTest, AHugeLogIsReadOnlyUpToItsLimit)
{
    const QString path = testsupport::testFolder() + "/Conv_info.txt";
    const QByteArray line = "Ann;Bob;d;t;/calls/a.wav;\n";
    QByteArray bytes;
    while (bytes.size() <= kMaxCallLogBytes)
        bytes += line.repeated(4096);
    testsupport::writeFile(path, bytes);
    ConversationInfo log;
    log.InitConversationInfo(path);
    const int count = log.LoadConversationInfo();
    EXPECT_GT(count, 0);
    EXPECT_LE(int64_t(count) * line.size(), kMaxCallLogBytes + line.size());
}

} // namespace
