// The builder's upload road on its real pages, with the episode chooser and the upload window
// replaced: what is checked first, what is saved and written, what is sent and what is marked.
#include "tests/podcast/upload/XvqUploadSupport.h"

#include "podcast/project/ProjectFile.h"
#include "podcast/upload/ItemsUploadRules.h"
#include "tests/podcast/FeedFixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTableWidget>


using namespace podcast;

namespace {

// Each case builds a fresh project, chooses episodes 01 and 03, sets whether episode 3's audio
// arrives, and clicks upload once. It then checks the order of the sent files, the account the
// upload used, the written feed and page, and which episodes end up marked uploaded.
TEST_F(XvqUploadTest, SendsTheChosenEpisodesThenFeedPageAndArtworkAndMarksWhatArrived)
{
    // A type of 1 is the only value that adds the artwork to the expected sends. When
    // audio3Arrives is false, episode 3 is the one chosen episode whose mark must stay off.
    const struct {
        const char* name;
        int type;
        bool audio3Arrives;
        QStringList uploaded; // episodes marked afterwards
    } cases[] = {
        {"basic podcast, everything arrives", 0, true, {QStringLiteral("01"), QStringLiteral("03")}},
        {"iTunes podcast, everything arrives", 1, true, {QStringLiteral("01"), QStringLiteral("03")}},
        {"episode 3 did not arrive", 0, false, {QStringLiteral("01")}},
    };
    // resetRecording at the end of each pass clears what the previous case sent and chose, so
    // every case's expectations stand alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project = makeUploadProject(c.type);
        auto window = makeUploadWindow();
        window->prepareForExistingPodcast(project);
        window->show();
        // The chooser's numbers and audio paths are paired by position: "01" goes with audio(1)
        // and "03" with audio(3).
        chooser = ChosenEpisodes{{QStringLiteral("01"), QStringLiteral("03")}, {audio(1), audio(3)}};
        // An empty path lets every file arrive. Otherwise that one file fails to arrive: episode 1
        // is still marked but episode 3 is not.
        deliverAllBut = c.audio3Arrives ? QString() : audio(3);
        click(*window, QStringLiteral("UploadItem"));

        const QString feed = path(QStringLiteral("weekly.xml"));
        const QString page = path(QStringLiteral("weekly.html"));
        // The chosen audio goes first, in the chooser's order, then the feed and then the page.
        // The artwork comes last, and only for type 1.
        QStringList expected{audio(1), audio(3), feed, page};
        if (c.type == 1)
            expected.append(artwork);
        EXPECT_EQ(sentFiles, expected);
        EXPECT_EQ(account.hostName, QStringLiteral("ftp.example.org"));
        EXPECT_EQ(account.userName, QStringLiteral("anna.ftp"));
        EXPECT_EQ(account.password, QStringLiteral("s3cret"));
        EXPECT_EQ(account.remoteDir, QStringLiteral("/pod/cast"));
        EXPECT_EQ(account.port, 2121);
        EXPECT_EQ(chooserProject, project);
        EXPECT_TRUE(QFileInfo(feed).size() > 0);
        EXPECT_TRUE(QFileInfo(page).size() > 0);
        // Each number is formatted as two digits padded with '0' to match the uploaded list; for
        // example, n = 3 gives "03". Episode 2 is never chosen, so it is never marked.
        for (int n = 1; n <= 3; ++n) {
            const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            EXPECT_EQ(uploadedMark(project, n), c.uploaded.contains(number)) << n;
        }
        // record() is the current episode, episode 1, which arrives in all three cases.
        EXPECT_EQ(window->record().ItemUploaded, true) << "episode 1 is the current one";
        // The upload saves what it marks, so nothing is left changed afterwards.
        EXPECT_FALSE(window->changed());
        window->hide();
        resetRecording();
    }
}

// Each case empties some fields and scripts the answers to the questions the checks ask. The
// upload must then stop on a given page with a given field focused, and nothing may be sent,
// chosen, saved or written.
TEST_F(XvqUploadTest, ChecksStopAtTheFirstMissingField)
{
    using Edit = std::function<void(PodcastRecord&)>;
    // Each answer becomes a button id: "yes" becomes IDYES, "no" becomes IDNO, and anything else
    // becomes IDOK. Only the final box has its text checked, against shows.
    const struct {
        const char* name;
        Edit edit;
        QStringList answers; // the questions' answers before the stop, "message" for a stop's box
        const char* shows;   // the text of the last box
        XvqPage page;
        const char* field;
    } cases[] = {
        {"no address and no login: only 1010", [](PodcastRecord& r) { r.FTPAddress.clear(); r.LoginName.clear(); },
         {"ok"}, "Please Specify FTP Host Address", XvqPage::HostSelection, "FTPAddressRO"},
        {"no feed name", [](PodcastRecord& r) { r.FeedName.clear(); }, {"ok"},
         "Please Specify Valid Feed Filename To Upload", XvqPage::FeedInfo, "FeedNameEdit"},
        {"password: No", [](PodcastRecord& r) { r.HostName.clear(); }, {"no"}, "No Password given for FTP Host",
         XvqPage::HostSelection, "PasswordEdit"},
        {"no episode title: No after Yes to the password", [](PodcastRecord& r) {
             // Clearing the host name raises the password question, which is answered Yes. The
             // check then goes on to the empty title, where No stops it.
             r.HostName.clear();
             r.ItemTitle.clear();
         },
         {QStringLiteral("yes"), QStringLiteral("no")}, "Title not given for Podcast Episode", XvqPage::PodcastItemInfo, "ItemTitleEdit"},
        {"no owner e-mail", [](PodcastRecord& r) { r.FeedOwnerEmail.clear(); }, {"no"},
         "Owner email id not given", XvqPage::FeediTunesInfo, "FeedOwnerEmailEdit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses type 1, so the owner e-mail check on the iTunes page can be reached.
        const QString project = makeUploadProject(1, c.edit);
        // The hash taken here lets the end of the case show that the project file was not
        // rewritten.
        const QByteArray before = testsupport::hashOf(project);
        auto window = makeUploadWindow();
        window->prepareForExistingPodcast(project);
        window->show();
        for (const QString& answer : c.answers) {
            // The comparison is by address, not by text, so only the final element counts as last
            // even when two answers read the same.
            const bool last = &answer == &c.answers.back();
            const int id = answer == QStringLiteral("yes") ? platform::IDYES
                           : answer == QStringLiteral("no") ? platform::IDNO
                                                            : platform::IDOK;
            // Earlier boxes are scripted with an empty text; only the stopping box carries the
            // expected message.
            interaction.expectMessageBox(id, last ? QString::fromUtf8(c.shows) : QString());
        }
        click(*window, QStringLiteral("UploadItem"));
        // Every scripted box was used, so the checks asked exactly these questions in this order.
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(shownPage(*window), c.page);
        QWidget* focused = window->focusWidget();
        // A null focus widget yields an empty name, which fails against any expected field.
        EXPECT_EQ(focused ? focused->objectName() : QString(), QString::fromUtf8(c.field));
        EXPECT_TRUE(sentFiles.isEmpty());
        // An empty chooserProject means the episode chooser was never opened.
        EXPECT_TRUE(chooserProject.isEmpty());
        EXPECT_EQ(testsupport::hashOf(project), before);
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("weekly.xml"))));
        window->hide();
        resetRecording();
    }
}

} // namespace

namespace {

// The title is edited through its page so that the window holds unsaved changes. A No to the save
// question must leave everything untouched, and a Yes saves first, then writes and sends.
TEST_F(XvqUploadTest, UnsavedChangesAreSavedBeforeAnythingIsWritten)
{
    const QString project = makeUploadProject(0);
    const QByteArray before = testsupport::hashOf(project);
    auto window = makeUploadWindow();
    window->prepareForExistingPodcast(project);
    window->show();
    window->requestPage(XvqPage::PodcastItemInfo);
    ASSERT_EQ(shownPage(*window), XvqPage::PodcastItemInfo);
    auto* title = named<QLineEdit>(*window, QStringLiteral("ItemTitleEdit"));
    ASSERT_NE(title, nullptr);
    // end(false) moves the cursor to the end without selecting, so the typed text is appended and
    // the title becomes "Episode 1 (new)".
    title->end(false);
    QTest::keyClicks(title, QStringLiteral(" (new)"));
    window->requestPage(XvqPage::Upload);
    ASSERT_EQ(shownPage(*window), XvqPage::Upload);
    ASSERT_TRUE(window->changed());
    chooser = ChosenEpisodes{{QStringLiteral("01")}, {audio(1)}};

    // No: the upload ends before the project, the feed or the page is written.
    interaction.expectMessageBox(platform::IDNO, QStringLiteral("Before uploading you need to save changes."));
    // The expected message is the question text, answered No.
    click(*window, QStringLiteral("UploadButton"));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(testsupport::hashOf(project), before);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("weekly.xml"))));
    EXPECT_TRUE(sentFiles.isEmpty());

    // Yes: saved, then written and sent.
    interaction.expectMessageBox(platform::IDYES, QStringLiteral("Before uploading you need to save changes."));
    click(*window, QStringLiteral("UploadButton"));
    EXPECT_TRUE(interaction.allConsumed());
    QString saved;
    // The title is read back from the project file itself, episode 1, to prove the save happened
    // before the feed was written.
    ASSERT_EQ(ReadPDIItemString(project, QStringLiteral("ItemTitle"), 1, saved), PdiOk);
    EXPECT_EQ(saved, QStringLiteral("Episode 1 (new)"));
    EXPECT_TRUE(testsupport::readFile(path(QStringLiteral("weekly.xml"))).contains("Episode 1 (new)"));
    // A type 0 project with one chosen episode sends one audio file, the feed and the page, and no
    // artwork.
    EXPECT_EQ(sentFiles, (QStringList{audio(1), path(QStringLiteral("weekly.xml")), path(QStringLiteral("weekly.html"))}));
    EXPECT_TRUE(uploadedMark(project, 1));
    EXPECT_FALSE(window->changed());
}

} // namespace

namespace {

// Deleting an episode of a published podcast writes its feed and its page again, both without it.
TEST_F(XvqUploadTest, DeletingAnEpisodeRewritesTheFeedAndThePage)
{
    // An upload runs first so that the feed and page exist and list episode 2 before the deletion.
    const QString project = makeUploadProject(0);
    auto window = makeUploadWindow();
    window->prepareForExistingPodcast(project);
    window->show();
    chooser = ChosenEpisodes{{QStringLiteral("01")}, {audio(1)}};
    click(*window, QStringLiteral("UploadItem"));
    const QString feed = path(QStringLiteral("weekly.xml"));
    const QString page = path(QStringLiteral("weekly.html"));
    ASSERT_TRUE(testsupport::readFile(page).contains("Episode 2"));

    auto* grid = named<QTableWidget>(*window, QStringLiteral("ItemsGrid"));
    ASSERT_NE(grid, nullptr);
    // Rows count from zero, so row 1 is the second episode.
    grid->selectRow(1);
    interaction.expectMessageBox(platform::IDYES, QStringLiteral("remove it permanently"));
    click(*window, QStringLiteral("DeleteItem"));
    EXPECT_TRUE(interaction.allConsumed());

    // Episodes 1 and 3 must remain in both files.
    for (const QString& written : {feed, page}) {
        SCOPED_TRACE(written.toStdString());
        const QByteArray text = testsupport::readFile(written);
        EXPECT_TRUE(text.contains("Episode 1"));
        EXPECT_FALSE(text.contains("Episode 2"));
        EXPECT_TRUE(text.contains("Episode 3"));
    }
}

} // namespace

namespace {

// A project whose feed name leads out of its folder is refused as it is opened: the upload can
// never replace the file it names, nor write a page beside it.
TEST_F(XvqUploadTest, FeedNameLeavingTheProjectsFolderWritesNothing)
{
    // The outside folder sits beside the test folder, which is where "../outside/x.xml" is
    // expected to lead.
    const QString outside = QFileInfo(folder).absolutePath() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    testsupport::writeFile(outside + QStringLiteral("/x.xml"), "someone else's file");
    const QString project =
        makeUploadProject(0, [](PodcastRecord& r) { r.FeedName = QStringLiteral("../outside/x.xml"); });
    auto window = makeUploadWindow();
    // The refusal comes while the project is being prepared, before any click.
    interaction.expectMessageBox(platform::IDOK, QStringLiteral("is not a plain file name"));
    window->prepareForExistingPodcast(project);
    window->show();
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_FALSE(named<QWidget>(*window, QStringLiteral("UploadItem"))->isEnabled());

    // The other file keeps its exact bytes, and no page is created beside it.
    EXPECT_EQ(testsupport::readFile(outside + QStringLiteral("/x.xml")), "someone else's file");
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/x.html")));
    EXPECT_TRUE(sentFiles.isEmpty());
    // This folder lies outside the test folder, so it is removed here.
    QDir(outside).removeRecursively();
}

} // namespace

namespace {

// An episode date in a form older projects hold reaches the feed as written; one that cannot be
// read stops the upload with a message naming it, and nothing is sent.
TEST_F(XvqUploadTest, EpisodeDatesAreReadNeverReplaced)
{
    // A pubDate of null means the upload stops and no feed may exist. For example, "1/2/2026 3:04
    // PM" is read month first with PM adding twelve hours, giving 15:04 on 2 January.
    const struct {
        const char* name;
        const char* date;
        bool sent;
        const char* pubDate; // the feed's date of episode 2
    } cases[] = {
        {"a twelve-hour clock", "1/2/2026 3:04 PM", true, "Fri, 02 Jan 2026 15:04:00 GMT"},
        {"no time", "1/2/2026", true, "Fri, 02 Jan 2026 00:00:00 GMT"},
        {"not a date", "2nd of January", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only episode 2's record gets the case's date.
        const QString project = makeUploadProject(0, [&](PodcastRecord& r) {
            if (r.ItemTitle == QStringLiteral("Episode 2"))
                r.ItemDateTime = QString::fromLatin1(c.date);
        });
        auto window = makeUploadWindow();
        window->prepareForExistingPodcast(project);
        window->show();
        chooser = ChosenEpisodes{{QStringLiteral("01")}, {audio(1)}};
        if (!c.sent)
            interaction.expectMessageBox(platform::IDOK, QStringLiteral("The date \"2nd of January\" of podcast "
                                                                        "episode 2 cannot be read"));
        click(*window, QStringLiteral("UploadItem"));
        EXPECT_TRUE(interaction.allConsumed());
        // Anything sent counts as sent; the unreadable date must stop the upload before any file
        // goes.
        EXPECT_EQ(!sentFiles.isEmpty(), c.sent);
        const QString feed = path(QStringLiteral("weekly.xml"));
        if (c.pubDate)
            EXPECT_TRUE(testsupport::readFile(feed).contains(QByteArray("<pubDate>") + c.pubDate + "</pubDate>"));
        else
            EXPECT_FALSE(QFileInfo::exists(feed));
        window->hide();
        resetRecording();
    }
}

} // namespace

namespace {

// An episode uploaded before from another computer, its audio not on this one, is published again
// without its audio: the chooser gives it no file, the feed keeps its address, size and length, and
// it stays marked uploaded; the other episodes go as ever.
TEST_F(XvqUploadTest, AnEpisodeWhoseAudioIsOnlyOnTheServerIsPublishedWithoutIt)
{
    const QString project = makeUploadProject(1, [](PodcastRecord& r) {
        if (r.ItemTitle != QStringLiteral("Episode 1"))
            return;
        r.ItemUploaded = true;
        r.FileSize = 504811;
        r.ItemDuration = QStringLiteral("00:31:30");
    });
    ASSERT_TRUE(QFile::remove(audio(1)));
    auto window = makeUploadWindow();
    window->prepareForExistingPodcast(project);
    window->show();
    // The chooser's own rules, every row ticked.
    QList<UploadChoiceRow> rows;
    // The rows come from the chooser's own reading and appending functions, not from a fixed list,
    // so episode 1's missing audio is handled as the real chooser would handle it.
    ASSERT_EQ(ReadUploadChoiceRows(project, rows), PdiOk);
    ChosenEpisodes chosen;
    for (UploadChoiceRow& row : rows)
        row.ticked = true;
    AppendChosenEpisodes(rows, chosen.numbers, chosen.audioPaths);
    chooser = chosen;
    click(*window, QStringLiteral("UploadItem"));
    EXPECT_TRUE(interaction.allConsumed()) << "the upload asked or warned";

    const QString feed = path(QStringLiteral("weekly.xml"));
    // audio(1) is absent from the sends. Type 1 adds the artwork at the end.
    EXPECT_EQ(sentFiles, (QStringList{audio(2), audio(3), feed, path(QStringLiteral("weekly.html")), artwork}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(uploadedMark(project, n)) << n;

    // The feed is read by a separate Python parser, and its items come back as JSON.
    const QJsonObject read = feedtest::pythonReading(feed);
    const QJsonArray items = read.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 3);
    // Index 2 is the third item; the title check confirms that it is episode 1.
    const QJsonObject first = items[2].toObject();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("Episode 1"));
    EXPECT_EQ(first.value(QStringLiteral("href")).toString(), QStringLiteral("http://example.org/pod/episode1.wav"));
    // The length is the 504811 set in the project, since there is no local file to measure.
    EXPECT_EQ(first.value(QStringLiteral("length")).toInteger(), 504811);
    EXPECT_EQ(first.value(QStringLiteral("duration")).toString(), QStringLiteral("00:31:30"));
    window->hide();
}

} // namespace

namespace {

// A port typed on the FTP page is a change of the host: the upload asks to save the host, and the
// host's settings then hold the port the upload used, so that the host chosen again connects.
TEST_F(XvqUploadTest, ThePortUsedIsThePortTheHostKeeps)
{
    // The project starts with port 21, so the field's text can be checked before it is replaced.
    const QString project = makeUploadProject(0, [](PodcastRecord& r) { r.PortNo = 21; });
    auto window = makeUploadWindow();
    window->prepareForExistingPodcast(project);
    window->show();
    window->requestPage(XvqPage::FTPInfo);
    ASSERT_EQ(shownPage(*window), XvqPage::FTPInfo);
    auto* port = named<QLineEdit>(*window, QStringLiteral("PortNoEdit"));
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->text(), QStringLiteral("21"));
    port->setFocus();
    // Selecting all makes the typed "2121" replace "21" instead of being appended to it.
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("2121"));
    window->requestPage(XvqPage::Upload);
    ASSERT_EQ(shownPage(*window), XvqPage::Upload);
    chooser = ChosenEpisodes{{QStringLiteral("01")}, {audio(1)}};

    // The two questions are expected in this order: first save the project, then save the host
    // named in the project.
    interaction.expectMessageBox(platform::IDYES, QStringLiteral("Before uploading you need to save changes."));
    interaction.expectMessageBox(platform::IDYES, QStringLiteral("Save Changes for Host My Host?"));
    click(*window, QStringLiteral("UploadButton"));
    EXPECT_TRUE(interaction.allConsumed());
    EXPECT_EQ(account.port, 2121);

    PodcastRecord host;
    // The host's stored settings are read back by name into a fresh record, apart from the window.
    FtpHosts().UpdateHostInformation(host, QStringLiteral("My Host"));
    EXPECT_EQ(host.PortNo, 2121) << "the host keeps the port the upload used";
}

} // namespace
