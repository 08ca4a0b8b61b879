// Pictures of the builder's content pages filled as a user would have them, for a person to look
// at, with the checks that each shows something and offers its Back and Next buttons.
#include "tests/podcast/pages/XvqPageFixture.h"

#include "platform/base/ProgramFolder.h"
#include "podcast/project/FtpHosts.h"
#include "podcast/builder/XvqPages.h"

#include "tests/support/WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSet>

#include <cstdio>

using namespace podcast;

namespace {

// The program folder override is a member, so it is built before SetUp runs, with the fixture's
// test folder already set.
class XvqPageScreenshotsTest : public xvqpagetest::XvqPageFixture {
protected:
    // The hosts the program ships, and the user's own host saved earlier.
    platform::ProgramFolderOverride program{folder};
    void SetUp() override
    {
        // QFile::copy fails when the target already exists, so the test folder must not hold a
        // HostSettings.ini before this copy.
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(VA_HOST_SETTINGS), folder + "/HostSettings.ini"));
        // The saved host reuses the realistic record but with HostType None and a password, so it
        // differs from the Custom host that the pages are given.
        PodcastRecord host = realisticRecord();
        host.HostType = FtpHostType::None;
        host.Password = QStringLiteral("garden-2026");
        ASSERT_TRUE(FtpHosts().SaveHostInformation(host));
    }

    // Builds a filled record and, along the way, writes into the test folder the wave file and
    // cover image that it names; each call writes them again.
    PodcastRecord realisticRecord()
    {
        PodcastRecord r;
        r.PodcastType = 1;
        r.WebsiteLink = QStringLiteral("http://radio.example.org/podcasts/");
        r.HostName = QStringLiteral("Community radio");
        r.FTPAddress = QStringLiteral("ftp.radio.example.org");
        r.UploadPath = QStringLiteral("/public_html/podcasts");
        r.PortNo = 21;
        r.LoginName = QStringLiteral("anna");
        r.HostType = FtpHostType::Custom;
        r.AudioFilePath = folder + "/garden-talk-12.wav";
        // Twelve seconds of sound at a low rate keep the file small.
        testsupport::writeFile(r.AudioFilePath,
                               wavefixtures::pcmWave(wavefixtures::waveFormat(WAVE_FORMAT_PCM, 1, 1000, 8),
                                                     wavefixtures::sampleBytes(12'000)));
        // AudioFileName is the last part of AudioFilePath, so the two agree.
        r.AudioFileName = QStringLiteral("garden-talk-12.wav");
        r.FeedName = QStringLiteral("garden-talk.xml");
        r.FeedTitle = QStringLiteral("Garden Talk");
        r.FeedDescription = QStringLiteral("Weekly conversations with gardeners & growers.\nNew episodes on Fridays.");
        r.SeriesWebMaster = QStringLiteral("webmaster@radio.example.org");
        r.SeriesEditor = QStringLiteral("anna@radio.example.org");
        r.SeriesCopyright = QStringLiteral("© 2026 Community Radio");
        r.SeriesLanguage = QStringLiteral("English (United Kingdom): en-gb");
        r.SeriesTTL = 60;
        r.FeedSubtitle = QStringLiteral("Conversations with gardeners");
        r.FeedKeywords = QStringLiteral("garden, plants, allotment");
        r.FeedOwner = QStringLiteral("Anna Green");
        r.FeedOwnerEmail = QStringLiteral("anna@radio.example.org");
        r.FeedSummary = QStringLiteral("Every week Anna visits a garden and talks with the people who grow it.");
        r.FeedExplicit = QStringLiteral("No");
        r.FeedBlock = QStringLiteral("No");
        // Categories and SubCategories each hold two entries.
        r.Categories = QStringList{QStringLiteral("Games & Hobbies"), QStringLiteral("Society & Culture")};
        r.SubCategories = QStringList{QStringLiteral("Hobbies"), QStringLiteral("Places & Travel")};
        // A 300 by 300 picture in one colour, saved as JPEG, gives the artwork page a real image
        // file; a failed save only marks the test failed, and the path is set anyway.
        QImage cover(300, 300, QImage::Format_RGB32);
        cover.fill(QColor(70, 140, 60));
        r.FeedImagePath = folder + "/garden-cover.jpg";
        EXPECT_TRUE(cover.save(r.FeedImagePath, "JPG"));
        r.ItemTitle = QStringLiteral("Episode 12: Tomatoes in a cold spring");
        r.ItemDescription = QStringLiteral("Jo shows how her tomatoes survived the frost in May.");
        r.ItemDateTime = QStringLiteral("05/22/2026 09:30:00");
        r.ItemAuthor = QStringLiteral("Anna Green");
        r.ItemSubtitle = QStringLiteral("Tomatoes in a cold spring");
        r.ItemKeywords = QStringLiteral("tomatoes, frost");
        r.ItemSummary = QStringLiteral("Jo shows how her tomatoes survived the frost in May.");
        return r;
    }
};

// One test walks all eight pages, each in its own pass of the loop.
TEST_F(XvqPageScreenshotsTest, EachPageFilledIn)
{
    const XvqPage pages[] = {XvqPage::AudioFile,       XvqPage::HostSelection,  XvqPage::FeedInfo,
                             XvqPage::FeediTunesInfo,  XvqPage::PodcastItemInfo, XvqPage::ItemiTunesInfo,
                             XvqPage::FTPInfo,         XvqPage::Upload};
    // The pictures go under the current working directory, not the test folder.
    ASSERT_TRUE(QDir::current().mkpath("screenshots"));
    for (XvqPage kind : pages) {
        const QString name = xvqPageName(kind);
        // Every failure in this pass is labelled with the page's name.
        SCOPED_TRACE(name.toStdString());
        auto page = makePage(kind);
        ASSERT_NE(page, nullptr);
        // Each pass starts from a fresh record, so changes made by one page never reach the next.
        PodcastRecord record = realisticRecord();
        // With this name the context's projectPath is the test folder followed by
        // "/garden-talk.pdi".
        const XvqContext pageContext = context(QStringLiteral("garden-talk.pdi"));
        // The paths and links as the earlier pages leave them.
        auto feed = makePage(XvqPage::FeedInfo);
        // Each helper page is filled from the record and then gathered back into it, and it must
        // answer Proceed, so the record holds what those pages derive before the page under test
        // reads it.
        feed->UIUpdate(record, pageContext);
        ASSERT_EQ(feed->Gather(record, pageContext), StepVerdict::Proceed);
        auto audio = makePage(XvqPage::AudioFile);
        audio->UIUpdate(record, pageContext);
        ASSERT_EQ(audio->Gather(record, pageContext), StepVerdict::Proceed);
        auto artwork = makePage(XvqPage::FeediTunesInfo);
        artwork->UIUpdate(record, pageContext);
        ASSERT_EQ(artwork->Gather(record, pageContext), StepVerdict::Proceed);
        // The helper pages are children of the hidden window and would become visible along with
        // it, so they are deleted before the window is shown.
        feed.reset();
        audio.reset();
        artwork.reset();

        page->UIUpdate(record, pageContext);
        showActive(*page);
        // grab renders the page itself into a pixmap, even where other windows cover it.
        const QImage image = page->grab().toImage();
        const QString path = QDir::current().filePath("screenshots/TXvqPage-" + name + ".png");
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        std::printf("%s: %s\n", qPrintable(name), qPrintable(path));

        // Only every fourth pixel in each direction is sampled; at 720 by 560 that is 180 × 140 =
        // 25,200 samples, and more than eight distinct colours counts as content.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 8) << "the page shows more than a blank";
        // Every page must have a Back button, while Next may be null, in which case only Back is
        // checked.
        ASSERT_NE(page->backButton(), nullptr);
        EXPECT_TRUE(page->backButton()->isVisible() && page->backButton()->isEnabled());
        // The button's rectangle must lie wholly within the page's rectangle at this size.
        EXPECT_TRUE(page->rect().contains(page->backButton()->geometry()));
        if (page->nextButton() != nullptr) {
            EXPECT_TRUE(page->nextButton()->isVisible() && page->nextButton()->isEnabled());
            EXPECT_TRUE(page->rect().contains(page->nextButton()->geometry()));
        }
        // Hiding the window lets the next pass's showActive show and activate it again.
        window.hide();
    }
}

} // namespace
