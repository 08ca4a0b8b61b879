// The watcher thread on a real folder: what the editor's saves (written in place, or written beside
// and renamed onto the name) make it post, and what it leaves alone.
#include "recorder/handover/TrackWatch.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace recorder {
namespace {

using namespace std::chrono_literals;

struct Posted {
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
    friend bool operator==(const Posted&, const Posted&) = default;
};

// What a watcher posted, from its thread.
class PostLog {
public:
    WatchPost poster()
    {
        return [this](uint32_t message, intptr_t wParam, intptr_t lParam) {
            const std::lock_guard lock(m_mutex);
            m_posted.push_back({message, wParam, lParam});
            m_changed.notify_all();
        };
    }
    // Waits until count messages have come; false after the timeout.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_posted.size() >= count; });
    }
    std::vector<Posted> posted()
    {
        const std::lock_guard lock(m_mutex);
        return m_posted;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Posted> m_posted;
};

const Posted kLock{kTrackLockMessage, 0, kWatchVoiceTrack};
const Posted kEnded{kTrackLockMessage, 1, kWatchVoiceTrack};
const Posted kChanged{kTrackChangedMessage, kWatchVoiceTrack, kWatchVoiceTrack};

class TrackWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = testsupport::testFolder() + "/work";
        ASSERT_TRUE(QDir().mkpath(folder));
        watch.folder = folder;
        watch.path = folder + "/LOD1.tmp";
        testsupport::writeFile(watch.path, QByteArray(64, 'a'));
        ASSERT_TRUE(watch.takeBaseline());
    }

    // Starts the watcher and waits for its lock.
    void startWatching(WatcherOptions options = {})
    {
        options.slice = 100ms;
        watcher = std::make_unique<EditedFileWatcherThread>(&watch, notify, log.poster(), options);
        ASSERT_TRUE(watcher->start());
        ASSERT_TRUE(log.waitForCount(1));
        ASSERT_EQ(log.posted()[0], kLock);
    }

    // A save as the editor writes it in place: opened, written, closed.
    void saveInPlace(const QByteArray& bytes)
    {
        QFile file(watch.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A save written beside the file and renamed onto its name.
    void saveByRename(const QByteArray& bytes)
    {
        const QString beside = folder + "/save.part";
        testsupport::writeFile(beside, bytes);
        ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(watch.path).constData()), 0);
    }

    QString folder;
    TTrackWatch watch{kWatchVoiceTrack};
    std::atomic<bool> notify{true};
    PostLog log;
    std::unique_ptr<EditedFileWatcherThread> watcher;
};

TEST_F(TrackWatchTest, EachSaveIsReportedOnceWhetherWrittenInPlaceOrRenamedOntoTheName)
{
    startWatching();
    saveInPlace(QByteArray(100, 'b'));
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.posted()[1], kChanged);
    EXPECT_EQ(watch.baseline(), readFileStamp(watch.path));

    saveByRename(QByteArray(200, 'c'));
    ASSERT_TRUE(log.waitForCount(3));
    EXPECT_EQ(log.posted()[2], kChanged);
    EXPECT_EQ(watch.baseline(), readFileStamp(watch.path));

    // A save renamed onto the name is watched like the first file was.
    saveInPlace(QByteArray(300, 'd'));
    ASSERT_TRUE(log.waitForCount(4));
    EXPECT_EQ(log.posted()[3], kChanged);

    watcher->requestStop();
    EXPECT_EQ(watcher->join(), WatcherExit::Done);
    ASSERT_TRUE(log.waitForCount(5));
    EXPECT_EQ(log.posted()[4], kEnded);
}

TEST_F(TrackWatchTest, AHalfWrittenSaveIsNotReportedUntilItsWriterClosesIt)
{
    startWatching();
    {
        QFile file(watch.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(QByteArray(4096, 'e')), 4096);
        ASSERT_TRUE(file.flush());
        EXPECT_FALSE(log.waitForCount(2, 500ms)) << "reported while still being written";
        ASSERT_EQ(file.write(QByteArray(4096, 'f')), 4096);
    }
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.posted()[1], kChanged);
    EXPECT_EQ(watch.baseline().size, 8192);
}

TEST_F(TrackWatchTest, OtherFilesOfTheFolderAndUnchangedRewritesAreLeftAlone)
{
    startWatching();
    testsupport::writeFile(folder + "/LOD2.tmp", QByteArray(10, 'x'));
    saveByRename(testsupport::readFile(watch.path)); // new inode: a change all the same
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.posted()[1], kChanged);
    // Only reading the file is no save.
    { QFile read(watch.path); ASSERT_TRUE(read.open(QIODevice::ReadOnly)); read.readAll(); }
    testsupport::writeFile(folder + "/other.wav", QByteArray(10, 'y'));
    EXPECT_FALSE(log.waitForCount(3, 700ms));
}

TEST_F(TrackWatchTest, WithoutTheNotifyFlagAChangeMovesTheBaselineSilently)
{
    startWatching();
    notify.store(false);
    saveInPlace(QByteArray(100, 'g'));
    // The baseline follows the file, so nothing is reported once the flag is set again.
    for (int i = 0; i < 50 && watch.baseline() != readFileStamp(watch.path); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(watch.baseline(), readFileStamp(watch.path));
    notify.store(true);
    EXPECT_FALSE(log.waitForCount(2, 500ms));
}

TEST_F(TrackWatchTest, AFolderThatCannotBeWatchedEndsTheWatcherWithoutLocking)
{
    watch.folder = folder + "/gone";
    watch.path = watch.folder + "/LOD1.tmp";
    EditedFileWatcherThread lost(&watch, notify, log.poster());
    ASSERT_TRUE(lost.start());
    ASSERT_TRUE(log.waitForCount(1));
    EXPECT_EQ(lost.join(), WatcherExit::NoNotification);
    EXPECT_EQ(log.posted(), std::vector<Posted>{kEnded});
}

TEST_F(TrackWatchTest, AStopRequestEndsTheWatcherAtOnce)
{
    WatcherOptions options;
    startWatching(options);
    watcher->requestStop();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(watcher->join(), WatcherExit::Done);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
    EXPECT_EQ(watch.stop.load(), -1);
}

TEST_F(TrackWatchTest, AnEditorThatWasSeenAndIsGoneEndsTheWatch)
{
    std::atomic<int> answers{0};
    WatcherOptions options;
    // There for its first three answers, then gone (closed without giving the track back, or killed).
    options.editorRunning = [&answers] { return answers.fetch_add(1) < 3; };
    startWatching(options);
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(log.posted()[1], kEnded);
    EXPECT_EQ(watcher->join(), WatcherExit::EditorGone);
    EXPECT_GE(answers.load(), 4);
}

TEST_F(TrackWatchTest, AnEditorThatNeverComesEndsTheWatchAfterItsStartLimit)
{
    WatcherOptions options;
    options.editorRunning = [] { return false; };
    options.editorStartLimit = 400ms;
    startWatching(options);
    EXPECT_FALSE(log.waitForCount(2, 250ms)) << "gave up before the start limit";
    ASSERT_TRUE(log.waitForCount(2));
    EXPECT_EQ(watcher->join(), WatcherExit::EditorGone);
}

} // namespace
} // namespace recorder
