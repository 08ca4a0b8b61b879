// Removals whose freeing runs on a worker: the name is gone when the call returns, exactly what a
// plain remove would have removed goes (a symbolic link, not its target), failures are told, and
// once the worker is waited for the process holds nothing of the removed files.
#include "platform/files/FileRemoval.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>
#include <vector>

using platform::removeFileInBackground;
using platform::waitForBackgroundRemovals;
using testsupport::testFolder;

namespace {

// The files this process still holds open whose name began with the prefix and has been unlinked.
QStringList heldDeletedFiles(const QString& prefix)
{
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& entry : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds.filePath(entry));
        if (target.startsWith(prefix) && target.endsWith(QLatin1String(" (deleted)")))
            held << target;
    }
    return held;
}

TEST(FileRemoval, NameGoesAtOnceAndNothingIsHeldAfterTheWorker)
{
    const QString folder = testFolder() + "/removal/";
    QDir().mkpath(folder);
    std::vector<QString> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back(folder + QStringLiteral("track%1.wav").arg(i));
        testsupport::writeFile(files.back(), QByteArray(256 * 1024, char(i)));
    }
    for (const QString& file : files) {
        EXPECT_TRUE(removeFileInBackground(file)) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    }
    waitForBackgroundRemovals();
    EXPECT_EQ(heldDeletedFiles(folder), QStringList());
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST(FileRemoval, MissingFileIsReportedAndLinkGoesWithoutItsTarget)
{
    const QString folder = testFolder() + "/removal-cases/";
    QDir().mkpath(folder);
    EXPECT_FALSE(removeFileInBackground(folder + "never-made.wav"));

    const QString target = folder + "user.wav";
    const QString link = folder + "link.wav";
    testsupport::writeFile(target, QByteArray("RIFF"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(removeFileInBackground(link));
    waitForBackgroundRemovals();
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testsupport::readFile(target), QByteArray("RIFF"));
}

// Hand-overs from several threads at once, each waiting for its own; under ThreadSanitizer too.
TEST(FileRemoval, ThreadsHandOverAtOnce)
{
    const QString folder = testFolder() + "/removal-threads/";
    QDir().mkpath(folder);
    constexpr int kThreads = 4;
    constexpr int kFilesEach = 16;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFilesEach; ++i)
            testsupport::writeFile(folder + QStringLiteral("%1-%2.tmp").arg(t).arg(i), QByteArray(4096, 'x'));
    }
    std::vector<std::thread> threads;
    std::vector<int> removed(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i)
                removed[std::size_t(t)] += removeFileInBackground(folder + QStringLiteral("%1-%2.tmp").arg(t).arg(i));
            waitForBackgroundRemovals();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(removed, std::vector<int>(kThreads, kFilesEach));
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_EQ(heldDeletedFiles(folder), QStringList());
}

} // namespace
