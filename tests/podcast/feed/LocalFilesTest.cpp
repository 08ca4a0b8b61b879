// The local files the builder reads when they are not what a project expects: a FIFO (or anything
// that is not a regular file) named as an episode's audio, as the project, the feed or a template
// never holds the builder up; and a small file is read without a buffer sized for the largest.
#include "platform/base/ProgramFolder.h"
#include "podcast/feed/FeedProject.h"
#include "podcast/feed/FeedReader.h"
#include "podcast/feed/FeedWriter.h"
#include "podcast/feed/HtmlPage.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/project/RegularFile.h"
#include "tests/podcast/FeedFixtures.h"
#include "tests/support/AllocationWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using namespace podcast;

namespace {

class LocalFiles : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder).filePath(name); }

    void makeFifo(const QString& name) const
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)).constData(), 0600), 0) << name.toStdString();
    }

    // Runs work on a thread of its own. When it has not ended after a while it waits on one of the
    // FIFOs: each is opened for writing and closed again, which lets a reader blocked on it go on,
    // and the test fails.
    bool endsInTime(const std::function<void()>& work, const QStringList& fifos)
    {
        std::promise<void> ended;
        std::future<void> done = ended.get_future();
        std::thread runner([&] {
            work();
            ended.set_value();
        });
        const bool inTime = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            for (const QString& fifo : fifos) {
                const int fd = ::open(QFile::encodeName(path(fifo)).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        runner.join();
        return inTime;
    }

    // A project of two episodes whose audio is audio1 and audio2 in the test folder.
    QString makeProject(const QString& audio1, const QString& audio2)
    {
        PodcastRecord r;
        r.FeedName = QStringLiteral("show.xml");
        r.FeedTitle = QStringLiteral("Show");
        const QString project = path(QStringLiteral("show.pdi"));
        QList<PodcastRecord> episodes;
        for (const QString& audio : {audio1, audio2}) {
            PodcastRecord episode = r;
            episode.AudioFilePath = path(audio);
            episode.ItemTitle = audio;
            episode.ItemURL = QStringLiteral("http://example.org/") + audio;
            episode.ItemDateTime = QStringLiteral("09/05/2006 14:03:09");
            episodes << episode;
        }
        EXPECT_EQ(CreatePDIProject(project, r, episodes), PdiOk);
        return project;
    }

    QString folder = testsupport::testFolder();
};

// Each reader of the builder on a FIFO where it expects a file: it ends at once and takes the
// FIFO for a missing file.
TEST_F(LocalFiles, FifosAreNeverWaitedOn)
{
    makeFifo(QStringLiteral("pipe.mp3"));
    makeFifo(QStringLiteral("pipe.pdi"));
    makeFifo(QStringLiteral("pipe.xml"));
    testsupport::writeFile(path(QStringLiteral("real.mp3")), QByteArray(1234, 'a'));
    QDir().mkpath(path(QStringLiteral("folder.mp3")));
    const QString project = makeProject(QStringLiteral("pipe.mp3"), QStringLiteral("real.mp3"));
    const QString feed = path(QStringLiteral("show.xml"));
    const QStringList fifos{QStringLiteral("pipe.mp3"), QStringLiteral("pipe.pdi"), QStringLiteral("pipe.xml")};

    const struct {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"an episode read from the project",
         [&] {
             PodcastRecord record;
             EXPECT_EQ(ReadPDIItem(project, 1, record), PdiOk);
             EXPECT_EQ(record.FileSize, 0);
             EXPECT_EQ(ReadPDIItem(project, 2, record), PdiOk);
             EXPECT_EQ(record.FileSize, 1234);
         }},
        {"the whole project read",
         [&] {
             PodcastRecord record;
             QList<PodcastRecord> episodes;
             ASSERT_EQ(ReadPDIProject(project, record, episodes), PdiOk);
             ASSERT_EQ(episodes.size(), 2);
             EXPECT_EQ(episodes[0].FileSize, 0);
         }},
        {"the feed generated: the FIFO's enclosure is empty",
         [&] {
             ASSERT_EQ(GenerateFeed(project, feed).message, PdiOk);
             Feed read;
             ASSERT_EQ(readFeedFile(feed, read), FeedReadResult::Ok);
             ASSERT_EQ(read.items.size(), 2);
             EXPECT_EQ(read.items[0].enclosureLength, 1234);
             EXPECT_EQ(read.items[1].enclosureLength, 0);
         }},
        {"a feed imported beside the FIFO",
         [&] {
             const QString imported = path(QStringLiteral("imported.pdi"));
             ASSERT_EQ(ImportFeedToPDI(feed, imported), PdiOk);
             // The feed's last item, the FIFO's, is episode 1.
             PodcastRecord record;
             ASSERT_EQ(ReadPDIItem(imported, 1, record), PdiOk);
             EXPECT_EQ(record.AudioFilePath, path(QStringLiteral("pipe.mp3")));
             EXPECT_EQ(record.FileSize, 0);
         }},
        {"a folder as the audio", [&] { EXPECT_EQ(regularFileSize(path(QStringLiteral("folder.mp3"))), std::nullopt); }},
        {"the project itself a FIFO",
         [&] {
             PodcastRecord record;
             EXPECT_EQ(ReadPDISettings(path(QStringLiteral("pipe.pdi")), record), PdiCannotOpen);
             int version = 0;
             EXPECT_EQ(GetPDIVersion(path(QStringLiteral("pipe.pdi")), version), PdiCannotOpen);
         }},
        {"the feed a FIFO",
         [&] {
             Feed read;
             EXPECT_EQ(readFeedFile(path(QStringLiteral("pipe.xml")), read), FeedReadResult::CannotOpen);
             EXPECT_EQ(ImportFeedToPDI(path(QStringLiteral("pipe.xml")), path(QStringLiteral("other.pdi"))),
                       PdiCannotOpen);
         }},
        {"a page template a FIFO",
         [&] {
             QStringList lines;
             const HtmlPageResult result = GenerateAudioHTMLList(feed, path(QStringLiteral("pipe.xml")), lines);
             EXPECT_EQ(result.message, HtmlPageResult::MissingTemplate);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(endsInTime(c.work, fifos)) << "it waited on a FIFO";
    }
}

TEST_F(LocalFiles, ReadsRegularFilesUpToTheirLimit)
{
    testsupport::writeFile(path(QStringLiteral("ten")), "0123456789");
    testsupport::writeFile(path(QStringLiteral("empty")), "");
    makeFifo(QStringLiteral("pipe"));
    const struct {
        const char* name;
        qint64 limit;
        RegularFileRead result;
        const char* bytes;
    } cases[] = {
        {"ten", 10, RegularFileRead::Ok, "0123456789"},
        {"ten", 9, RegularFileRead::TooLarge, ""},
        {"empty", 0, RegularFileRead::Ok, ""},
        {"absent", 10, RegularFileRead::Missing, ""},
        {"pipe", 10, RegularFileRead::NotRegular, ""},
        {".", 10, RegularFileRead::NotRegular, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = "untouched";
        QString why;
        EXPECT_EQ(readRegularFile(path(QString::fromLatin1(c.name)), c.limit, bytes, &why), c.result);
        if (c.result == RegularFileRead::Ok) {
            EXPECT_EQ(bytes, QByteArray(c.bytes));
        } else {
            EXPECT_EQ(bytes, QByteArray("untouched"));
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

// A feed and the page's templates cost memory in proportion to what they hold, not to the largest
// file they could be.
TEST_F(LocalFiles, SmallFilesAreReadWithSmallBuffers)
{
    if (!testsupport::allocationsWatched())
        GTEST_SKIP() << "allocations are watched through the sanitizers' hooks only";
    const QString feed = path(QStringLiteral("small.xml"));
    ASSERT_TRUE(writeFeedFile(feed, feedtest::basicChannel(), feedtest::basicItems()));
    const QString templates = path(QStringLiteral("templates"));
    QDir().mkpath(templates);
    testsupport::writeFile(templates + QLatin1String("/") + QLatin1String(pageTemplateName),
                           "<html><body><h1><YQM.FeedTitle></h1>\n<YQM.PodcastInfo>\n</body></html>\n");
    testsupport::writeFile(templates + QLatin1String("/") + QLatin1String(fileTemplateName),
                           "<div><YQM.Title></YQM.Title></div>\n");
    const platform::ProgramFolderOverride programFolder(templates);
    const struct {
        const char* name;
        std::function<void()> work;
    } cases[] = {
        {"the feed read",
         [&] {
             Feed read;
             EXPECT_EQ(readFeedFile(feed, read), FeedReadResult::Ok);
             EXPECT_EQ(read.items.size(), 3);
         }},
        {"the page made from the feed and the templates",
         [&] { EXPECT_TRUE(CreateHTMLFile(feed, path(QStringLiteral("small.html"))).ok()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(testsupport::watchAllocations(c.work).largest, size_t(1024 * 1024));
    }
}

} // namespace
