// Copies of byte ranges: exact by the kernel and through the buffer alike, at any offsets and past
// the buffer's size; the kernel's refusal (a file of another file system, a device) falls back to
// the buffer, and the failures a caller must tell apart are told apart.
#include "platform/files/RangeCopy.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using platform::RangeCopier;
using testsupport::testFolder;

namespace {

// Bytes that differ from one position to the next, so a range moved or cut short shows.
QByteArray pattern(int64_t size)
{
    QByteArray bytes(qsizetype(size), '\0');
    uint32_t state = 12345;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

class Descriptor {
public:
    Descriptor(const QString& path, int flags)
        : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644))
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

TEST(RangeCopy, CopiesTheRangeExactlyByTheKernelAndThroughTheBuffer)
{
    constexpr int64_t kMiB = 1 << 20;
    struct Case {
        const char* name;
        int64_t inputSize;
        int64_t from;
        int64_t to; // where the range lands in an output that already holds `to` bytes
        int64_t count;
    };
    const Case cases[] = {
        {"whole file", 3 * kMiB + 17, 0, 0, 3 * kMiB + 17},
        {"middle range into the middle", 5 * kMiB, 4099, 44, 2 * kMiB + 3},
        {"one byte", 10, 9, 1, 1},
        {"nothing", 10, 3, 0, 0},
    };
    const QString input = testFolder() + "/input.bin";
    for (const RangeCopier::Way way : {RangeCopier::Way::Kernel, RangeCopier::Way::Buffer}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (way == RangeCopier::Way::Kernel ? ", kernel" : ", buffer"));
            const QByteArray bytes = pattern(c.inputSize);
            testsupport::writeFile(input, bytes);
            const QString output = testFolder() + "/output.bin";
            const QByteArray head(qsizetype(c.to), 'h');
            testsupport::writeFile(output, head);
            {
                Descriptor in(input, O_RDONLY);
                Descriptor out(output, O_WRONLY);
                ASSERT_GE(in.fd(), 0);
                ASSERT_GE(out.fd(), 0);
                RangeCopier copier(way);
                int64_t copied = -1;
                EXPECT_EQ(copier.copy(in.fd(), c.from, out.fd(), c.to, c.count, &copied), RangeCopier::Result::Ok);
                EXPECT_EQ(copied, c.count);
                EXPECT_EQ(::lseek(in.fd(), 0, SEEK_CUR), 0) << "the input's position stays";
                EXPECT_EQ(copier.byKernel(), way == RangeCopier::Way::Kernel);
            }
            EXPECT_TRUE(testsupport::readFile(output) == head + bytes.mid(qsizetype(c.from), qsizetype(c.count)));
        }
    }
}

TEST(RangeCopy, TellsAnInputThatEndsBeforeTheRangeWithTheBytesItCopied)
{
    const QString input = testFolder() + "/short.bin";
    const QString output = testFolder() + "/out.bin";
    for (const RangeCopier::Way way : {RangeCopier::Way::Kernel, RangeCopier::Way::Buffer}) {
        testsupport::writeFile(input, pattern(1000));
        testsupport::writeFile(output, {});
        Descriptor in(input, O_RDONLY);
        Descriptor out(output, O_WRONLY);
        RangeCopier copier(way);
        int64_t copied = -1;
        EXPECT_EQ(copier.copy(in.fd(), 100, out.fd(), 0, 5000, &copied), RangeCopier::Result::InputEnded);
        EXPECT_EQ(copied, 900);
    }
}

TEST(RangeCopy, FallsBackToTheBufferWhereTheKernelRefusesTheFiles)
{
    // A file of the proc file system: the kernel does not copy it to a file of another one.
    QFile version(QStringLiteral("/proc/version"));
    ASSERT_TRUE(version.open(QIODevice::ReadOnly));
    const QByteArray expected = version.readAll();
    ASSERT_FALSE(expected.isEmpty());
    const QString output = testFolder() + "/version.txt";
    testsupport::writeFile(output, {});
    {
        Descriptor in(QStringLiteral("/proc/version"), O_RDONLY);
        Descriptor out(output, O_WRONLY);
        RangeCopier copier;
        int64_t copied = -1;
        EXPECT_EQ(copier.copy(in.fd(), 0, out.fd(), 0, 1 << 20, &copied), RangeCopier::Result::InputEnded);
        EXPECT_EQ(copied, expected.size());
        EXPECT_FALSE(copier.byKernel()) << "the refusal holds for the copier's later calls";
    }
    EXPECT_EQ(testsupport::readFile(output), expected);

    // A device that is always full: refused by the kernel, then the write fails as a full disk.
    const QString input = testFolder() + "/input.bin";
    testsupport::writeFile(input, pattern(4096));
    Descriptor in(input, O_RDONLY);
    Descriptor full(QStringLiteral("/dev/full"), O_WRONLY);
    ASSERT_GE(full.fd(), 0);
    RangeCopier copier;
    EXPECT_EQ(copier.copy(in.fd(), 0, full.fd(), 0, 4096), RangeCopier::Result::WriteFailed);
    EXPECT_EQ(copier.error(), ENOSPC);
}

TEST(RangeCopy, TellsAnUnreadableInputAsAReadFailure)
{
    const QString output = testFolder() + "/out.bin";
    testsupport::writeFile(output, {});
    Descriptor out(output, O_WRONLY);
    for (const RangeCopier::Way way : {RangeCopier::Way::Kernel, RangeCopier::Way::Buffer}) {
        // A descriptor open for writing only cannot be read from.
        Descriptor writeOnly(testFolder() + "/write-only.bin", O_WRONLY | O_CREAT);
        RangeCopier copier(way);
        EXPECT_EQ(copier.copy(writeOnly.fd(), 0, out.fd(), 0, 10), RangeCopier::Result::ReadFailed);
        EXPECT_EQ(copier.error(), EBADF);
    }
}
