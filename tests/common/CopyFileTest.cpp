// CopyFileWithProgress: what it copies, every failure code, and that no failure, cancel or copy of
// a file onto itself ever harms the target or leaves a temporary file behind.
#include "common/Util.h"

#include "tests/support/PrivateMount.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::readFile;
using testsupport::testFolder;
using testsupport::writeFile;

namespace {

// Each test gets the same source and target paths in the test folder. percent starts at -1,
// outside the 0 to 100 the copy is expected to report, so a -1 left after a call shows no progress
// was written. go starts at 1, the one value the tests let a copy run with; 0, 2 and -1 all cancel
// below.
class CopyFileTest : public testing::Test {
protected:
    const QString folder = testFolder();
    const QString source = folder + "/source.wav";
    const QString target = folder + "/target.wav";
    // Distinctive bytes written into the target before a copy that must fail or be cancelled, so
    // the survival of the target can be checked byte for byte.
    const QByteArray oldTarget = QByteArray("the user's saved mix, not to be lost");
    std::atomic<int32_t> percent{-1};
    std::atomic<int32_t> go{1};

    // Hands the fixture's own percent and go to CopyFileWithProgress, so a test sets go before the
    // call and reads percent after it.
    int copy(const QString& from, const QString& to) { return CopyFileWithProgress(from, to, percent, go); }

    // The files of the folder, so a temporary copy left behind shows.
    QStringList files() const
    {
        // Hidden is in the filter so a leftover temporary file whose name starts with a dot still
        // shows. Without System, a named pipe is not listed, and without Dirs, a folder is not
        // listed. Sorting by name lets the result be compared with a fixed list.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(CopyFileTest, CopiesInBlocksAndReportsProgress)
{
    // The sizes are three full blocks plus 7 bytes (ending in a partial block), exactly one block,
    // and a single byte. The first size runs both with and without a target to replace.
    struct Case {
        int size;
        bool targetExists;
    } cases[] = {
        {3 * kCopyBlockSize + 7, false},
        {3 * kCopyBlockSize + 7, true},
        {kCopyBlockSize, true},
        {1, false},
    };
    for (const Case& c : cases) {
        const QByteArray content = wavefixtures::sampleBytes(c.size, c.size);
        writeFile(source, content);
        // Removed first so the cases without a target really create one, instead of finding the
        // previous case's output.
        QFile::remove(target);
        QFile::Permissions before;
        if (c.targetExists) {
            writeFile(target, oldTarget);
            // The mode is narrowed to owner read and write, so a replacement that came back with a
            // default mode fails the permission check below.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
            before = QFileInfo(target).permissions();
        }
        // Reset on each round so the 100 checked after the copy comes from this case and not the
        // one before.
        percent = -1;
        EXPECT_EQ(copy(source, target), 0) << c.size;
        EXPECT_EQ(readFile(target), content) << c.size;
        // Even the one-byte case must end at 100, not only sizes with full blocks.
        EXPECT_EQ(percent.load(), 100) << c.size;
        if (c.targetExists) {
            EXPECT_EQ(QFileInfo(target).permissions(), before) << "the replaced file keeps its permissions";
        }
        // Exactly these two names must be left, so no temporary file from replacing the target may
        // remain.
        EXPECT_EQ(files(), QStringList({"source.wav", "target.wav"}));
    }
}

TEST_F(CopyFileTest, EmptySourceGivesAnEmptyTarget)
{
    writeFile(source, "");
    writeFile(target, oldTarget);
    EXPECT_EQ(copy(source, target), 0);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(readFile(target).size(), 0);
    // For an empty source, progress is expected at 0, not 100, and the saved mix is replaced by an
    // empty file rather than kept.
    EXPECT_EQ(percent.load(), 0);
}

TEST_F(CopyFileTest, CancelCopiesNothingAndKeepsTheTarget)
{
    writeFile(source, wavefixtures::sampleBytes(2 * kCopyBlockSize));
    // Several stop values are tried, so the copy must treat each of these, not just 0, as a
    // cancel.
    for (const int word : {0, 2, -1}) {
        go = word;
        QFile::remove(target);
        // go is already off before the call, so the copy returns the cancel code 129 and must not
        // create a target it would have made.
        EXPECT_EQ(copy(source, target), 129) << word;
        EXPECT_FALSE(QFileInfo::exists(target)) << "a target this copy would have made is not left";

        // The same cancel against an existing target must leave its bytes and remove any temporary
        // copy.
        writeFile(target, oldTarget);
        EXPECT_EQ(copy(source, target), 129) << word;
        EXPECT_EQ(readFile(target), oldTarget) << "an existing target is left as it was";
        EXPECT_EQ(files(), QStringList({"source.wav", "target.wav"}));
    }
}

TEST_F(CopyFileTest, AFileCopiedOntoItselfIsLeftAlone)
{
    const QByteArray content = wavefixtures::sampleBytes(kCopyBlockSize + 100);
    writeFile(source, content);
    // The sub folder must exist for "sub/../source.wav" to resolve, because path lookup walks
    // through sub before going back up.
    QDir().mkpath(folder + "/sub");
    ASSERT_TRUE(QFile::link(source, folder + "/link.wav"));
    // The hard link is the same file under a name that no path cleaning turns into the source's.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(folder + "/hard.wav").constData()), 0);

    const QString spellings[] = {
        source,
        folder + "/./source.wav",
        folder + "/sub/../source.wav",
        folder + "//source.wav",
        folder + "/link.wav",
        folder + "/hard.wav",
    };
    for (const QString& same : spellings) {
        go = 1;
        // Every spelling names the source itself, so the copy must return 0 and must not truncate
        // the file it reads from.
        EXPECT_EQ(copy(source, same), 0) << same.toStdString();
        EXPECT_EQ(readFile(source), content) << same.toStdString() << " must not be truncated";
        go = 0;
        // With go off, copying a file onto itself still returns 0, not 129. The same-file case is
        // settled before any cancel.
        EXPECT_EQ(copy(same, source), 0) << "nothing to cancel either: " << same.toStdString();
        EXPECT_EQ(readFile(source), content);
    }
}

TEST_F(CopyFileTest, FailuresGiveTheirCodeAndKeepTheTarget)
{
    const QByteArray content = wavefixtures::sampleBytes(3 * kCopyBlockSize);
    writeFile(source, content);
    // A folder and a named pipe are given wave-file names, so only the kind of file, not the name,
    // can reject them.
    QDir().mkpath(folder + "/folder.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pipe.wav").constData(), 0600), 0);

    struct Case {
        const char* what;
        QString from;
        QString to;
        // From the cases: 148 is a missing source, 149 a source that is not a regular file, and
        // 150 a target that cannot be made.
        int code;
    } cases[] = {
        {"missing source", folder + "/missing.wav", target, 148},
        {"source is a folder", folder + "/folder.wav", target, 149},
        {"source is a pipe", folder + "/pipe.wav", target, 149},
        {"target's folder missing", source, folder + "/nowhere/target.wav", 150},
        {"target is a folder", source, folder + "/folder.wav", 150},
    };
    for (const Case& c : cases) {
        // Rewritten each round so every case starts from the saved mix, even where the target
        // named in the case is elsewhere.
        writeFile(target, oldTarget);
        EXPECT_EQ(copy(c.from, c.to), c.code) << c.what;
        EXPECT_EQ(readFile(target), oldTarget) << c.what;
        EXPECT_EQ(readFile(source), content) << c.what;
        // The pipe and the folder are not listed by files(), so only the two regular files are
        // expected.
        EXPECT_EQ(files(), QStringList({"source.wav", "target.wav"})) << c.what;
        // A target that is a folder must be refused without the folder being removed or replaced
        // by a file.
        EXPECT_TRUE(QFileInfo(folder + "/folder.wav").isDir()) << c.what;
    }
}

// A target on a read-only disk (a read-only mount, which root cannot write either).
TEST_F(CopyFileTest, AReadOnlyTargetIsRefusedAndKept)
{
    writeFile(source, wavefixtures::sampleBytes(kCopyBlockSize));
    writeFile(target, oldTarget);
    testsupport::PrivateMount mount;
    // The test folder itself is mounted read-only after both files are written. The target then
    // cannot be replaced, and no temporary file can be made beside it.
    VA_MOUNT_OR_SKIP(mount.readOnly(folder));
    // A read-only target gives the same code, 150, as a target that cannot be created.
    EXPECT_EQ(copy(source, target), 150);
    EXPECT_EQ(readFile(target), oldTarget);
    EXPECT_EQ(files(), QStringList({"source.wav", "target.wav"}));
}

TEST_F(CopyFileTest, ASourceThatEndsEarlyGives152)
{
    // Kernel attribute files say 4096 bytes and hold a few: a file that shrank under the copy.
    const QString shrinking = "/sys/kernel/mm/transparent_hugepage/hpage_pmd_size";
    // Runs only when the attribute file claims more than 100 bytes, the case the comment above
    // describes.
    if (GetFileSizeByName(shrinking) <= 100)
        GTEST_SKIP() << "no kernel attribute file that reports more than it holds";
    writeFile(target, oldTarget);
    EXPECT_EQ(copy(shrinking, target), 152);
    EXPECT_EQ(readFile(target), oldTarget);
    // The source lives outside the test folder, so only the target is listed.
    EXPECT_EQ(files(), QStringList({"target.wav"}));
}

TEST_F(CopyFileTest, AFullDiskGives153)
{
    const QByteArray content = wavefixtures::sampleBytes(4 * kCopyBlockSize);
    writeFile(source, content);
    writeFile(target, oldTarget);
    int code;
    {
        // The limit lasts only for the inner block, so the reads and listing below are not
        // limited. Two blocks plus 10 bytes out of four blocks lets the copy get partway before
        // writing fails.
        wavefixtures::FileSizeLimit full(2 * kCopyBlockSize + 10);
        code = copy(source, target);
    }
    EXPECT_EQ(code, 153);
    EXPECT_EQ(readFile(target), oldTarget);
    EXPECT_GT(percent.load(), 0) << "the first blocks were written before the disk filled";
    // Progress strictly between 0 and 100 shows the copy reported per block and did not report
    // completion when it failed.
    EXPECT_LT(percent.load(), 100);
    EXPECT_EQ(files(), QStringList({"source.wav", "target.wav"}));
}

// A source on another file system is copied block by block through the buffer (the kernel copies
// only within one): the bytes arrive whole, and a full disk on that road gives 153 as well.
TEST_F(CopyFileTest, ASourceOnAnotherFileSystemIsCopiedThroughTheBuffer)
{
    const QString elsewhere = QStringLiteral("/dev/shm");
    struct stat here;
    struct stat there;
    // The buffered path is exercised only if the folder's device differs from /dev/shm's and
    // /dev/shm can be written; otherwise the test is skipped.
    if (::stat(QFile::encodeName(folder).constData(), &here) != 0
        || ::stat(QFile::encodeName(elsewhere).constData(), &there) != 0 || here.st_dev == there.st_dev
        || ::access(QFile::encodeName(elsewhere).constData(), W_OK) != 0)
        GTEST_SKIP() << "no writable folder on another file system";
    const QString farSource =
        elsewhere + QStringLiteral("/va-copy-test-%1.wav").arg(QCoreApplication::applicationPid());
    // Twenty full blocks and a three-byte tail go through the buffer.
    const QByteArray content = wavefixtures::sampleBytes(20 * kCopyBlockSize + 3);
    writeFile(farSource, content);

    EXPECT_EQ(copy(farSource, target), 0);
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(percent.load(), 100);

    writeFile(target, oldTarget);
    int code;
    {
        wavefixtures::FileSizeLimit full(2 * kCopyBlockSize + 10);
        code = copy(farSource, target);
    }
    // Removed before the checks, because /dev/shm lies outside the test folder.
    QFile::remove(farSource);
    EXPECT_EQ(code, 153);
    EXPECT_EQ(readFile(target), oldTarget);
    EXPECT_EQ(files(), QStringList({"target.wav"}));
}
