// The call recorder's log: the lines of a real file, and one line parsed into a call.
#include "recorder/calls/ConversationInfo.h"

#include "tests/support/AllocationWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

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

TEST(CallLogTest, AHugeLogIsReadOnlyUpToItsLimits)
{
    const QString folder = testsupport::testFolder();
    const QString path = folder + "/Conv_info.txt";
    ConversationInfo log;
    log.InitConversationInfo(path);
    // Long lines: the bytes run out first, and every whole line before the limit is read.
    const QByteArray line = "Ann;Bob;d;t;/calls/" + QByteArray(970, 'a') + ".wav;\n";
    QByteArray bytes;
    while (bytes.size() <= kMaxCallLogBytes)
        bytes += line.repeated(1024);
    testsupport::writeFile(path, bytes);
    EXPECT_EQ(log.LoadConversationInfo(), int(kMaxCallLogBytes / line.size()));

    // Short lines: the lines run out first; the last one kept is whole.
    QByteArray calls;
    for (int n = 0; n <= kMaxCallLogLines; ++n)
        calls += "A;B;d;t;/c/" + QByteArray::number(n) + ".wav;\n";
    testsupport::writeFile(path, calls);
    ASSERT_EQ(log.LoadConversationInfo(), kMaxCallLogLines);
    ConversationRecord call;
    ASSERT_EQ(log.GetConversationInfo(kMaxCallLogLines - 1, call), 0);
    EXPECT_EQ(call.recordingFile, QStringLiteral("/c/%1.wav").arg(kMaxCallLogLines - 1));

    // A line too long for any call is a row without one; the lines around it are read as ever.
    testsupport::writeFile(path, "A;B;d;t;/c/1.wav;\n" + QByteArray(kMaxCallLogLine + 1, ';') + "\nA;B;d;t;/c/3.wav;\n");
    ASSERT_EQ(log.LoadConversationInfo(), 3);
    const int results[] = {0, -1, 0};
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(log.GetConversationInfo(index, call), results[index]) << index;
    EXPECT_EQ(call.recordingFile, QStringLiteral("/c/3.wav"));
}

// Only a regular file is read as the log: a folder or a FIFO named like it is no log, and reading
// it never waits.
TEST(CallLogTest, ALogThatIsNoFileIsNotRead)
{
    const QString folder = testsupport::testFolder();
    ConversationInfo log;
    const QString fifo = folder + "/fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {folder, fifo}) {
        SCOPED_TRACE(path.toStdString());
        log.InitConversationInfo(path);
        EXPECT_EQ(log.LoadConversationInfo(), -1);
    }
}

// What a load holds grows with the calls it keeps, not with the limits: a small log is read
// without a buffer the size of the largest, and a log of millions of one-character lines keeps no
// more than its limit of lines.
TEST(CallLogTest, ALoadCostsMemoryInProportionToWhatItKeeps)
{
    if (!testsupport::allocationsWatched())
        GTEST_SKIP() << "allocations are watched through the sanitizers' hooks only";
    const QString folder = testsupport::testFolder();
    const QString small = folder + "/small.txt";
    testsupport::writeFile(small, "Ann;Bob;d;t;/calls/a.wav;\n");
    const QString ones = folder + "/ones.txt";
    testsupport::writeFile(ones, QByteArray("x\n").repeated(int(kMaxCallLogBytes / 2)));
    const struct {
        const char* what;
        QString path;
        int lines;
        size_t largest;
        size_t mostHeld;
    } cases[] = {
        {"a log of one call", small, 1, 64 * 1024, 256 * 1024},
        {"16 MiB of one-character lines", ones, kMaxCallLogLines, 8 * 1024 * 1024, 32 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConversationInfo log;
        log.InitConversationInfo(c.path);
        int count = 0;
        const testsupport::AllocationPeak peak = testsupport::watchAllocations([&] { count = log.LoadConversationInfo(); });
        EXPECT_EQ(count, c.lines);
        EXPECT_LT(peak.largest, c.largest);
        EXPECT_LT(peak.mostHeld, c.mostHeld);
    }
}

} // namespace
