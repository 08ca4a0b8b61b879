// WMA playlists: what the reader takes from a hostile file, and a playlist imported through the WMA
// library as one WAV of its files, checked by sox.

#include "platform/codecs/Playlist.h"
#include "platform/codecs/Plivorn.h"

#include "tests/platform/codecs/CodecFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace platform::codecs;

namespace {

class PlaylistTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
        testsupport::writeFile(folder + "/a.wma", "a");
        testsupport::writeFile(folder + "/sub/b.mp3", "b");
    }
    QString list(const QByteArray& text, const QString& name = QStringLiteral("list.plst"))
    {
        testsupport::writeFile(folder + "/" + name, text);
        return folder + "/" + name;
    }
    QString folder = testsupport::testFolder();
};

TEST_F(PlaylistTest, TheReaderTakesFilesOnlyAndRefusesWhatIsHostile)
{
    using Status = Playlist::Status;
    const QByteArray tooMany = QByteArray("a.wma\n").repeated(kMaxPlaylistEntries + 1);
    const struct {
        const char* what;
        QByteArray text;
        Status status;
        QString problem;
    } cases[] = {
        {"relative and absolute names, comments and blank lines",
         "# my show\r\na.wma\n\n  sub/b.mp3  \n" + (folder + "/a.wma").toUtf8() + "\n", Status::Ok, {}},
        {"a file that is not there", "a.wma\nmissing.wma\n", Status::EntryMissing, "missing.wma"},
        {"a folder", "sub\n", Status::EntryMissing, "sub"},
        {"a device", "/dev/zero\n", Status::EntryMissing, "/dev/zero"},
        {"a way out of the folder to nothing", "../../../../../../../../nowhere.wma\n", Status::EntryMissing,
         "../../../../../../../../nowhere.wma"},
        {"itself", "list.plst\n", Status::EntryRefused, "list.plst"},
        {"another playlist", "other.PLST\n", Status::EntryRefused, "other.PLST"},
        // Names that say audio, leading to a playlist.
        {"a link named .wav to another playlist", "a.wma\nlinked.wav\n", Status::EntryRefused, "linked.wav"},
        {"a chain of links to another playlist", "chained.mp3\n", Status::EntryRefused, "chained.mp3"},
        {"a link named .wav to itself", "self.wav\n", Status::EntryRefused, "self.wav"},
        {"a second name of itself", "same.wav\n", Status::EntryRefused, "same.wav"},
        {"nothing named", "# only a comment\n\n", Status::Empty, {}},
        {"too many names", tooMany, Status::TooMany, {}},
        {"binary bytes", QByteArray("a.wma\n\0\1\2", 9), Status::CannotRead, {}},
        {"not UTF-8", "a.wma\n\xff\xfe\n", Status::CannotRead, {}},
        {"too large", QByteArray(int(kMaxPlaylistBytes) + 1, '#'), Status::CannotRead, {}},
    };
    testsupport::writeFile(folder + "/other.PLST", "a.wma\n");
    // The playlist keeps its file (each case rewrites it in place), so a second name stays its own.
    list("a.wma\n");
    const QString at = folder + "/";
    ASSERT_TRUE(QFile::link(at + "other.PLST", at + "linked.wav"));
    ASSERT_TRUE(QFile::link(at + "linked.wav", at + "chained.mp3"));
    ASSERT_TRUE(QFile::link(at + "list.plst", at + "self.wav"));
    ASSERT_EQ(::link(QFile::encodeName(at + "list.plst").constData(), QFile::encodeName(at + "same.wav").constData()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Playlist read = readPlaylist(list(c.text));
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.problem, c.problem);
        if (c.status == Status::Ok)
            EXPECT_EQ(read.files, QStringList({folder + "/a.wma", folder + "/sub/b.mp3", folder + "/a.wma"}));
        else
            EXPECT_TRUE(read.files.isEmpty());
    }
    EXPECT_EQ(readPlaylist(folder + "/none.plst").status, Status::CannotRead);
    EXPECT_EQ(readPlaylist(folder + "/sub").status, Status::CannotRead);
}

// "@" and a playlist's path gives one WAV of its files in order, at the first one's rate and
// channels: a WMA at 44,100 Hz stereo, then a mono WAV at 22,050 Hz, resampled.
TEST_F(PlaylistTest, TheLibraryImportsAPlaylistAsOneWave)
{
    codecfixtures::ffmpegTone(folder + "/one.wma", 1.0, 44100, 2, {"-c:a", "wmav2", "-b:a", "128k"});
    const QString wav = codecfixtures::soxTone(folder + "/two.wav", 0.5, 22050, 1, {});
    const QString playlist = list("one.wma\ntwo.wav\n");
    std::atomic<int32_t> cancel{0};
    std::atomic<int32_t> progress{0};
    std::atomic<int32_t> state{PlivornState::Running};
    const QString target = folder + "/out.wav";
    ASSERT_EQ(Plivorn::ConvertWmaFileIntoWave("@" + playlist, target, &cancel, &progress, &state), PlivornCode::Ok);
    EXPECT_EQ(state.load(), PlivornState::Finished);
    EXPECT_EQ(progress.load(), 100);
    const wavefixtures::WaveInfo info = wavefixtures::soxWaveInfo(target, false);
    EXPECT_EQ(info.rate, 44100);
    EXPECT_EQ(info.channels, 2);
    // The WMA decoder gives its frames whole; one frame of 2,048 samples either way.
    EXPECT_NEAR(double(info.frames), 1.5 * 44100, 2048);

    // A playlist that names a file that is gone imports nothing.
    QFile::remove(wav);
    state = PlivornState::Running;
    QFile::remove(target);
    EXPECT_EQ(Plivorn::ConvertWmaFileIntoWave("@" + playlist, target, &cancel, &progress, &state),
              PlivornCode::CannotOpenInput);
    EXPECT_EQ(state.load(), PlivornState::Failed);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
