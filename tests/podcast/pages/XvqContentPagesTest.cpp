// The builder's content pages: what each fills from the podcast record and copies back, the
// changed flag, and the checks and derived values of their fields, driven through the named
// controls as a user would.
#include "tests/podcast/pages/XvqPageFixture.h"

#include "common/FeedText.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimeZone>
#include <QTimer>

#include <functional>
#include <vector>

using namespace podcast;
using platform::IDOK;
using xvqpagetest::control;
using xvqpagetest::kWebLink;

namespace {

// Texts that a careless page would escape, cut, re-encode or flatten.
const QString kAmp = QStringLiteral("Tom & Jerry <b>live</b>");
const QString kQuotes = QStringLiteral("\"Quoted\" and 'single' \\ back");
const QString kEmoji = QStringLiteral("Mic 🎙️ drop 👩🏽‍💻");
const QString kRtl = QStringLiteral("שלום עולם مرحبا");
// Holds an empty line between text lines, so a multi-line field must keep blank lines as well as
// quotes, right-to-left text and emoji.
const QString kLines = QStringLiteral("First line & <more>\nSecond \"line\"\n\nלילה 🌙");

// Gives every field the six pages round-trip a value that would show any escaping, trimming or
// re-encoding. Categories and SubCategories are parallel lists: Comedy has an empty sub, and two
// subs end in a blank that must survive. DurationMs 3,723,000 is 3,723 seconds, which is 1 h 2 min
// 3 s, matching Hours, Minutes, Seconds and ItemDuration.
PodcastRecord hostileRecord()
{
    PodcastRecord r;
    r.WebsiteLink = kWebLink;
    r.HostName = kAmp;
    r.FTPAddress = QStringLiteral("ftp.example.com");
    r.UploadPath = kRtl;
    r.PortNo = 2121;
    r.LoginName = kQuotes;
    r.Password = kEmoji;
    r.FeedName = QStringLiteral("show.xml");
    r.FeedTitle = kAmp;
    r.FeedDescription = kLines;
    r.SeriesWebMaster = QStringLiteral("o'brien+pod@example.com");
    r.SeriesEditor = QStringLiteral("editor@example.co.il");
    r.SeriesCopyright = kRtl;
    r.SeriesLanguage = QStringLiteral("Albanian: sq");
    r.SeriesTTL = 1440;
    r.FeedSubtitle = kEmoji;
    r.FeedKeywords = kQuotes;
    r.FeedOwner = kRtl;
    r.FeedOwnerEmail = QStringLiteral("owner@example.com");
    r.FeedSummary = kLines;
    r.FeedExplicit = QStringLiteral("Yes");
    r.FeedBlock = QStringLiteral("No");
    r.Categories = QStringList{QStringLiteral("Arts"), QStringLiteral("Comedy"), QStringLiteral("Games & Hobbies")};
    r.SubCategories = QStringList{QStringLiteral("Visual Arts "), QString(), QStringLiteral("Aviation ")};
    r.ItemTitle = kEmoji;
    r.ItemDescription = kLines;
    // The stored episode date uses month/day/year with a 24-hour clock, the form the date test at
    // 920 expects back.
    r.ItemDateTime = QStringLiteral("03/04/2026 05:06:07");
    r.ItemAuthor = kAmp;
    r.ItemSubtitle = kRtl;
    r.ItemKeywords = kQuotes;
    r.ItemSummary = kLines;
    r.ItemExplicit = QStringLiteral("Yes");
    r.ItemBlock = QStringLiteral("Yes");
    r.Hours = 1;
    r.Minutes = 2;
    r.Seconds = 3;
    r.DurationMs = 3'723'000;
    r.ItemDuration = QStringLiteral("01:02:03");
    return r;
}

// One page's round trip: member pointers to the text fields that Gather must return unchanged. A
// check function covers the values that are not text.
struct RoundTripCase {
    const char* name;
    XvqPage page;
    // The field a user types into first.
    const char* firstField;
    std::vector<QString PodcastRecord::*> texts;
    // Further values the gathered record must hold.
    std::function<void(const PodcastRecord& gathered)> check;
};

// Built once on first use. Cases without values beyond text pass nullptr, which leaves their
// std::function empty, so the test skips them.
const std::vector<RoundTripCase>& roundTripCases()
{
    static const std::vector<RoundTripCase> cases{
        {"feed", XvqPage::FeedInfo, "FeedTitleEdit",
         {&PodcastRecord::FeedName, &PodcastRecord::FeedTitle, &PodcastRecord::FeedDescription,
          &PodcastRecord::SeriesWebMaster, &PodcastRecord::SeriesEditor, &PodcastRecord::SeriesCopyright,
          &PodcastRecord::SeriesLanguage},
         [](const PodcastRecord& r) { EXPECT_EQ(r.SeriesTTL, 1440); }},
        {"feed iTunes", XvqPage::FeediTunesInfo, "FeedSubtitleEdit",
         {&PodcastRecord::FeedSubtitle, &PodcastRecord::FeedKeywords, &PodcastRecord::FeedOwner,
          &PodcastRecord::FeedOwnerEmail, &PodcastRecord::FeedSummary, &PodcastRecord::FeedExplicit,
          &PodcastRecord::FeedBlock},
         [](const PodcastRecord& r) {
             EXPECT_EQ(r.Categories, hostileRecord().Categories);
             EXPECT_EQ(r.SubCategories, hostileRecord().SubCategories);
         }},
        {"episode", XvqPage::PodcastItemInfo, "ItemTitleEdit",
         {&PodcastRecord::ItemTitle, &PodcastRecord::ItemDescription, &PodcastRecord::ItemDateTime}, nullptr},
        {"episode iTunes", XvqPage::ItemiTunesInfo, "ItemAuthorEdit",
         {&PodcastRecord::ItemAuthor, &PodcastRecord::ItemSubtitle, &PodcastRecord::ItemKeywords,
          &PodcastRecord::ItemSummary, &PodcastRecord::ItemExplicit, &PodcastRecord::ItemBlock,
          &PodcastRecord::ItemDuration},
         nullptr},
        {"host", XvqPage::HostSelection, "PasswordEdit",
         {&PodcastRecord::HostName, &PodcastRecord::WebsiteLink, &PodcastRecord::FTPAddress, &PodcastRecord::LoginName,
          &PodcastRecord::Password},
         nullptr},
        {"FTP", XvqPage::FTPInfo, "FTPAddressEdit",
         {&PodcastRecord::FTPAddress, &PodcastRecord::UploadPath, &PodcastRecord::LoginName},
         [](const PodcastRecord& r) { EXPECT_EQ(r.PortNo, 2121); }},
    };
    return cases;
}

class XvqContentPagesTest : public xvqpagetest::XvqPageFixture {};

// Filling a page and gathering it at once must return every listed field unchanged without
// emitting informationChanged. One typed letter in the page's first field must emit it.
TEST_F(XvqContentPagesTest, HostileValuesComeBackAsTheyWereAndOnlyTypingIsAnEdit)
{
    for (const RoundTripCase& c : roundTripCases()) {
        SCOPED_TRACE(c.name);
        auto page = makePage(c.page);
        ASSERT_NE(page, nullptr);
        QSignalSpy edits(page.get(), &XvqPageWidget::informationChanged);
        const PodcastRecord original = hostileRecord();
        PodcastRecord shown = original;
        page->UIUpdate(shown, context());
        EXPECT_EQ(edits.count(), 0) << "filling the fields is no edit";

        PodcastRecord gathered = shown;
        EXPECT_EQ(page->Gather(gathered, context()), StepVerdict::Proceed);
        for (QString PodcastRecord::*text : c.texts)
            EXPECT_EQ((gathered.*text).toStdString(), (original.*text).toStdString());
        if (c.check)
            c.check(gathered);
        EXPECT_EQ(edits.count(), 0);

        QWidget* first = control<QWidget>(*page, c.firstField);
        ASSERT_NE(first, nullptr);
        // firstField is looked up as a plain QWidget, so any kind of control can take the typed
        // letter.
        QTest::keyClicks(first, QStringLiteral("x"));
        EXPECT_GE(edits.count(), 1) << "typing is an edit";
    }
}

// Checks each page's object name and the names of its back and next buttons. The upload page has
// no next button, and createXvqPage makes no widget for the Welcome and PodcastType pages.
TEST_F(XvqContentPagesTest, EveryPageCarriesItsNamedBackAndNextButtons)
{
    const struct {
        XvqPage page;
        const char* back;
        const char* next;
    } cases[] = {
        {XvqPage::AudioFile, "AudioBackButton", "AudioNextButton"},
        {XvqPage::HostSelection, "HostBackButton", "HostNextButton"},
        {XvqPage::FeedInfo, "FeedBackButton", "FeedNextButton"},
        {XvqPage::FeediTunesInfo, "iTunesFeedBackButton", "iTunesFeedNextButton"},
        {XvqPage::PodcastItemInfo, "ItemBackButton", "ItemNextButton"},
        {XvqPage::ItemiTunesInfo, "iTunesItemBackButton", "iTunesItemNextButton"},
        {XvqPage::FTPInfo, "FTPBackButton", "FTPNextButton"},
        {XvqPage::Upload, "UpLoadBackButton", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back);
        auto page = makePage(c.page);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->page(), c.page);
        EXPECT_EQ(page->objectName(), xvqPageName(c.page));
        ASSERT_NE(page->backButton(), nullptr);
        EXPECT_EQ(page->backButton()->objectName(), c.back);
        if (c.next == nullptr) {
            EXPECT_EQ(page->nextButton(), nullptr);
            continue;
        }
        ASSERT_NE(page->nextButton(), nullptr);
        EXPECT_EQ(page->nextButton()->objectName(), c.next);
    }
    EXPECT_EQ(createXvqPage(XvqPage::Welcome, &window), nullptr);
    EXPECT_EQ(createXvqPage(XvqPage::PodcastType, &window), nullptr);
}

struct FeedNameCase {
    const char* typed;
    const char* project; // the project's name in the test folder; empty for none
    const char* audio;   // the audio file, under the test folder
    QString webLink;
    const char* name;     // what the field shows after it is left, and FeedName
    const char* htmlName;
    const char* feedUrl;  // empty without a web link
    const char* pageUrl;
    const char* outputFolder; // where the feed goes, under the test folder
    bool warns;
};

// On Return the name is trimmed and gets ".xml" unless it already ends in .xml in any case. So
// "feed.xml.bak" becomes feed.xml.bak.xml, and the page name swaps that ending for ".html". A
// blank warns but stays, and is %20 in the links. Without a web link both links are empty. A
// project name ending in .tmp, or none, puts the files beside the audio file.
TEST_F(XvqContentPagesTest, FeedNameIsNormalisedWhenLeftAndGivesThePathsAndLinks)
{
    const FeedNameCase cases[] = {
        {"show", "show.pdi", "audio/ep.wav", kWebLink, "show.xml", "show.html", "http://example.com/pod/show.xml",
         "http://example.com/pod/show.html", "", false},
        {"  show.XML ", "show.pdi", "audio/ep.wav", kWebLink, "show.XML", "show.html",
         "http://example.com/pod/show.XML", "http://example.com/pod/show.html", "", false},
        {"feed.xml.bak", "show.pdi", "audio/ep.wav", kWebLink, "feed.xml.bak.xml", "feed.xml.bak.html",
         "http://example.com/pod/feed.xml.bak.xml", "http://example.com/pod/feed.xml.bak.html", "", false},
        {"my show", "show.pdi", "audio/ep.wav", kWebLink, "my show.xml", "my show.html",
         "http://example.com/pod/my%20show.xml", "http://example.com/pod/my%20show.html", "", true},
        {"show", "show.pdi", "audio/ep.wav", QString(), "show.xml", "show.html", "", "", "", false},
        // An unsaved project writes beside the audio file, not into the temporary folder.
        {"show", "xvq1234.tmp", "audio/ep.wav", kWebLink, "show.xml", "show.html", "http://example.com/pod/show.xml",
         "http://example.com/pod/show.html", "/audio", false},
        {"show", "", "audio/ep.wav", kWebLink, "show.xml", "show.html", "http://example.com/pod/show.xml",
         "http://example.com/pod/show.html", "/audio", false},
    };
    for (const FeedNameCase& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.project);
        auto page = makePage(XvqPage::FeedInfo);
        ASSERT_NE(page, nullptr);
        PodcastRecord record;
        record.WebsiteLink = c.webLink;
        record.AudioFilePath = folder + "/" + c.audio;
        page->UIUpdate(record, context(c.project));
        auto* name = control<QLineEdit>(*page, "FeedNameEdit");
        auto* address = control<QLineEdit>(*page, "FeedURLEdit");
        ASSERT_TRUE(name && address);
        ASSERT_TRUE(name->isEnabled()) << "a new podcast names its feed";
        EXPECT_EQ(control<QLineEdit>(*page, "WebLinkEdit")->text(), c.webLink);

        QTest::keyClicks(name, QString::fromUtf8(c.typed));
        // While typing, each key rebuilds the address from the trimmed raw text, before the .xml
        // ending is added.
        EXPECT_EQ(address->text(), WebLinkOfFile(c.webLink, QString::fromUtf8(c.typed).trimmed()))
            << "each key refreshes the feed's address";
        if (c.warns)
            interaction.expectMessageBox(IDOK, QStringLiteral("Having spaces and special characters"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(name->text(), c.name);
        EXPECT_EQ(address->text(), c.feedUrl);
        EXPECT_TRUE(interaction.allConsumed());

        ASSERT_EQ(page->Gather(record, context(c.project)), StepVerdict::Proceed);
        // An empty outputFolder means the project's own folder; "/audio" means the audio file's
        // folder.
        const QString output = folder + c.outputFolder;
        EXPECT_EQ(record.FeedName, c.name);
        EXPECT_EQ(record.FeedFilePath, output + "/" + c.name);
        EXPECT_EQ(record.HTMLFilePath, output + "/" + c.htmlName);
        EXPECT_EQ(record.HTMLFileName, c.htmlName);
        EXPECT_EQ(record.FeedURL, c.feedUrl);
        EXPECT_EQ(record.HTMLFileLink, c.pageUrl);
    }
}

// A feed name that names a folder too would put the feed and its page elsewhere than beside the
// project: it is refused when the field is left and when the page is.
TEST_F(XvqContentPagesTest, FeedNameWithAFolderIsRefused)
{
    auto page = makePage(XvqPage::FeedInfo);
    ASSERT_NE(page, nullptr);
    showActive(*page);
    // A relative path climbing up, an absolute path, a subfolder and backslash separators must all
    // be refused.
    for (const char* typed : {"../../somewhere/x.xml", "/tmp/x.xml", "sub/show", "..\\..\\show.xml"}) {
        SCOPED_TRACE(typed);
        PodcastRecord record;
        record.FeedName = QStringLiteral("kept.xml");
        // A temporary project name keeps the name field enabled, as for an unsaved podcast.
        page->UIUpdate(record, context(QStringLiteral("xvq1.tmp")));
        auto* name = control<QLineEdit>(*page, "FeedNameEdit");
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, QString::fromUtf8(typed));
        interaction.expectMessageBox(IDOK, QStringLiteral("is not a plain file name"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_TRUE(name->hasFocus());

        interaction.expectMessageBox(IDOK, QStringLiteral("is not a plain file name"));
        // Gather runs the same check and keeps the user on the page. The record keeps its old name
        // and gets no file path.
        EXPECT_EQ(page->Gather(record, context(QStringLiteral("xvq1.tmp"))), StepVerdict::StayOnLeftPage);
        EXPECT_TRUE(interaction.allConsumed());
        EXPECT_EQ(record.FeedName, QStringLiteral("kept.xml"));
        EXPECT_TRUE(record.FeedFilePath.isEmpty());
    }
}

// A saved project that already has a feed name locks the field. Once the name is empty the field
// is open again, and Gather empties the stored file paths instead of keeping the old ones.
TEST_F(XvqContentPagesTest, SavedProjectKeepsItsFeedNameAndAnEmptyNameEmptiesThePaths)
{
    auto page = makePage(XvqPage::FeedInfo);
    ASSERT_NE(page, nullptr);
    PodcastRecord record = hostileRecord();
    page->UIUpdate(record, context(QStringLiteral("show.pdi")));
    EXPECT_FALSE(control<QLineEdit>(*page, "FeedNameEdit")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(*page, "FeedURLEdit")->text(), "http://example.com/pod/show.xml");

    record.FeedName.clear();
    record.FeedFilePath = QStringLiteral("/old/show.xml");
    record.HTMLFilePath = QStringLiteral("/old/show.html");
    page->UIUpdate(record, context(QStringLiteral("show.pdi")));
    EXPECT_TRUE(control<QLineEdit>(*page, "FeedNameEdit")->isEnabled());
    ASSERT_EQ(page->Gather(record, context(QStringLiteral("show.pdi"))), StepVerdict::Proceed);
    EXPECT_EQ(record.FeedName, "");
    EXPECT_EQ(record.FeedFilePath, "");
    EXPECT_EQ(record.HTMLFilePath, "");
}

// An empty value shows the default line. A stored line matches the list's line that has a trailing
// blank. A bare code shows its line but is gathered as the code. An unknown value is added to the
// box and kept.
TEST_F(XvqContentPagesTest, LanguageBoxFindsTheStoredLineAndKeepsAnUnknownOne)
{
    const struct {
        const char* stored;
        const char* shown;
        const char* gathered;
    } cases[] = {
        {"", "English (United States): en-us", "English (United States): en-us"},
        // Stored values lose their trailing blank; the line with it is still found.
        {"Albanian: sq", "Albanian: sq ", "Albanian: sq"},
        {"Estonian:  et", "Estonian:  et", "Estonian:  et"},
        // A feed opened carries the code alone: the box shows its line, the project keeps the code.
        {"de-at", "German (Austria): de-at", "de-at"},
        {"en-us", "English (United States): en-us", "en-us"},
        {"Klingon: tlh", "Klingon: tlh", "Klingon: tlh"},
    };
    auto page = makePage(XvqPage::FeedInfo);
    ASSERT_NE(page, nullptr);
    auto* box = control<QComboBox>(*page, "LanguageComboBox");
    ASSERT_NE(box, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PodcastRecord record;
        record.SeriesLanguage = c.stored;
        page->UIUpdate(record, context());
        EXPECT_EQ(box->currentText(), c.shown);
        // The box is reused for every case, so this bound also proves that unknown values from
        // earlier cases do not pile up.
        EXPECT_LE(box->count(), LanguageLines().size() + 1) << "an unknown language is added once at most";
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.SeriesLanguage, c.gathered);
    }
    // Another line chosen by the user is taken as it stands.
    PodcastRecord record;
    record.SeriesLanguage = QStringLiteral("en-us");
    page->UIUpdate(record, context());
    // A line the user picks is stored whole, not cut down to its code.
    box->setCurrentText(QStringLiteral("French (Canada): fr-ca"));
    ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
    EXPECT_EQ(record.SeriesLanguage, "French (Canada): fr-ca");

    // The table has 96 lines, and the default line is the first.
    ASSERT_EQ(LanguageLines().size(), 96);
    EXPECT_EQ(LanguageLines().front(), kDefaultLanguageLine);
    EXPECT_EQ(LanguageLines().back(), "Ukranian: uk");
}

// The gathered TTL stays within 0 and 1440: 5000 comes back as 1440, and -3 as 0.
TEST_F(XvqContentPagesTest, TtlStaysWithinADay)
{
    auto page = makePage(XvqPage::FeedInfo);
    ASSERT_NE(page, nullptr);
    auto* ttl = control<QSpinBox>(*page, "TTLSpinEdit");
    ASSERT_NE(ttl, nullptr);
    const struct {
        qint32 stored;
        qint32 gathered;
    } cases[] = {{0, 0}, {60, 60}, {1440, 1440}, {5000, 1440}, {-3, 0}};
    for (const auto& c : cases) {
        PodcastRecord record;
        record.SeriesTTL = c.stored;
        page->UIUpdate(record, context());
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.SeriesTTL, c.gathered) << c.stored;
    }
}

// On Return, text that is not an email address is refused with a message, emptied and refocused. A
// valid address keeps its surrounding blanks, and an empty field passes without a word.
TEST_F(XvqContentPagesTest, WebmasterAndEditorTakeOnlyEmailAddresses)
{
    const struct {
        const char* typed;
        const char* kept;
        bool complains;
    } cases[] = {
        {"not an address", "", true},
        {"a@b", "", true},
        {"  someone@example.com ", "  someone@example.com ", false},
        {"", "", false},
    };
    for (const char* field : {"WebmasterEdit", "EditorEdit"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(field);
            SCOPED_TRACE(c.typed);
            // A new page for each case, so no text or focus carries over from the last one.
            auto page = makePage(XvqPage::FeedInfo);
            ASSERT_NE(page, nullptr);
            PodcastRecord record;
            page->UIUpdate(record, context());
            showActive(*page);
            auto* edit = control<QLineEdit>(*page, field);
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            if (c.complains)
                interaction.expectMessageBox(IDOK, QStringLiteral("Incorrect Email Address."));
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_TRUE(interaction.allConsumed());
            EXPECT_EQ(edit->text(), c.kept);
            if (c.complains) {
                EXPECT_TRUE(edit->hasFocus()) << "the field is refocused";
            }
        }
    }
}

// Each hint label shows only while its own field has focus, and the last three fields show none.
// The page must be shown, since isVisible is false for every label of a hidden page.
TEST_F(XvqContentPagesTest, FieldHintsShowBesideTheFieldBeingTyped)
{
    auto page = makePage(XvqPage::FeedInfo);
    ASSERT_NE(page, nullptr);
    PodcastRecord record;
    page->UIUpdate(record, context(QStringLiteral("xvq1.tmp")));
    showActive(*page);
    const char* const labels[] = {"FeedNameExampleLabel", "FeedNameHintLabel", "FeedTitleExampleLabel",
                                  "FeedDescriptionExampleLabel", "WebmasterExampleLabel", "EditorExampleLabel"};
    const struct {
        const char* field;
        std::vector<const char*> shown;
    } cases[] = {
        {"FeedNameEdit", {"FeedNameExampleLabel", "FeedNameHintLabel"}},
        {"FeedTitleEdit", {"FeedTitleExampleLabel"}},
        {"FeedDescriptionMemo", {"FeedDescriptionExampleLabel"}},
        {"WebmasterEdit", {"WebmasterExampleLabel"}},
        {"EditorEdit", {"EditorExampleLabel"}},
        {"CopyrightEdit", {}},
        {"LanguageComboBox", {}},
        {"TTLSpinEdit", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QWidget* field = control<QWidget>(*page, c.field);
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // A composite control may hand focus to a child, so focus on any descendant counts as the
        // field having it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); }));
        for (const char* label : labels) {
            // Label names are compared as text, since the pointers in the table and in labels need
            // not be equal.
            const bool expected = std::find_if(c.shown.begin(), c.shown.end(), [&](const char* s) {
                                      return QByteArray(s) == label;
                                  }) != c.shown.end();
            EXPECT_EQ(control<QLabel>(*page, label)->isVisible(), expected) << label;
        }
    }
    EXPECT_EQ(control<QLabel>(*page, "FeedNameHintLabel")->text(), "(Hint : No Spaces)");
}

// The stored date is UTC text, and the picker shows it in local time. The check needs a zone off
// UTC, or the two would look the same. Older stored forms are rewritten in the current form, and
// an empty date becomes the fixed "now".
TEST_F(XvqContentPagesTest, EpisodeDateIsStoredInUtcAndShownInLocalTime)
{
    ASSERT_NE(QDateTime::currentDateTime().offsetFromUtc(), 0) << "the test runs in a zone off UTC";
    const QDateTime now(QDate(2026, 7, 1), QTime(8, 30, 0), QTimeZone::utc());
    // Fixes the feed clock's current time until the override goes out of scope, so an empty date
    // always becomes 1 July 2026, 08:30 UTC.
    const common::FeedClockOverride clock([&] { return now; });
    const struct {
        const char* stored;
        QDateTime utc; // the moment the picker must show, in local time
        const char* gathered;
    } cases[] = {
        {"12/31/2026 20:00:00", QDateTime(QDate(2026, 12, 31), QTime(20, 0, 0), QTimeZone::utc()), "12/31/2026 20:00:00"},
        // Older projects: one-digit month and day, no seconds, a 12-hour clock.
        {"1/5/2026 9:07 PM", QDateTime(QDate(2026, 1, 5), QTime(21, 7, 0), QTimeZone::utc()), "01/05/2026 21:07:00"},
        {"3/4/2026 5:06:07", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc()), "03/04/2026 05:06:07"},
        {"12/1/2026 12:15:30 AM", QDateTime(QDate(2026, 12, 1), QTime(0, 15, 30), QTimeZone::utc()), "12/01/2026 00:15:30"},
        {"", now, "07/01/2026 08:30:00"},
        // A date that cannot be read is kept for the feed to report, not replaced by today's.
        {"next Tuesday", now, "next Tuesday"},
    };
    auto page = makePage(XvqPage::PodcastItemInfo);
    ASSERT_NE(page, nullptr);
    auto* picker = control<QDateTimeEdit>(*page, "PubDateTimePicker");
    ASSERT_NE(picker, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        PodcastRecord record;
        record.ItemDateTime = c.stored;
        page->UIUpdate(record, context());
        // Compared as text to the second, in local time on both sides.
        EXPECT_EQ(picker->dateTime().toString("MM/dd/yyyy HH:mm:ss"),
                  c.utc.toLocalTime().toString("MM/dd/yyyy HH:mm:ss"));
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.ItemDateTime, c.gathered);
    }

    // A date chosen in the picker replaces what was stored, also a date that could not be read.
    for (const char* stored : {"", "next Tuesday"}) {
        SCOPED_TRACE(stored);
        PodcastRecord record;
        record.ItemDateTime = stored;
        page->UIUpdate(record, context());
        // Sets the picker to the local time of 3 February 2027, 04:05:06 UTC, which Gather must
        // store as that UTC moment.
        picker->setDateTime(QDateTime(QDate(2027, 2, 3), QTime(4, 5, 6), QTimeZone::utc()).toLocalTime());
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.ItemDateTime, "02/03/2027 04:05:06");
    }
}

// With UseID3Tag set, the tag's title and comment replace the typed ones, and a long tag title
// arrives already cut. UIUpdate also writes the episode link into the record, from the web link
// and the audio file name with its blank as %20.
TEST_F(XvqContentPagesTest, EpisodePageTakesTitleAndDescriptionFromTheTagWhenAsked)
{
    // 300 two-byte letters, far past what the tag can hold.
    const QString longTitle = QString(300, QChar(u'é'));
    const struct {
        const char* name;
        bool useTag;
        QString tagTitle;
        QString expectedTitle;
        QString expectedDescription;
    } cases[] = {
        {"tag", true, QStringLiteral("Tag & <title> 🎙"), QStringLiteral("Tag & <title> 🎙"), QStringLiteral("Tag comment")},
        // The tag holds 259 bytes of UTF-8: a title of two-byte letters keeps 129 of them.
        {"long tag", true, longTitle, QString(129, QChar(u'é')), QStringLiteral("Tag comment")},
        {"no tag", false, QStringLiteral("Tag title"), QStringLiteral("Typed title"), QStringLiteral("Typed text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = makePage(XvqPage::PodcastItemInfo);
        ASSERT_NE(page, nullptr);
        PodcastRecord record;
        record.WebsiteLink = kWebLink;
        record.AudioFilePath = folder + QStringLiteral("/Ep 1.mp3");
        record.AudioFileName = QStringLiteral("Ep 1.mp3");
        record.ItemTitle = QStringLiteral("Typed title");
        record.ItemDescription = QStringLiteral("Typed text");
        record.UseID3Tag = c.useTag;
        platform::codecs::setSongInfoText(record.SongInfo.title, c.tagTitle);
        platform::codecs::setSongInfoText(record.SongInfo.comment, QStringLiteral("Tag comment"));
        page->UIUpdate(record, context());
        EXPECT_EQ(control<QLineEdit>(*page, "ItemURLEdit")->text(), "http://example.com/pod/Ep%201.mp3");
        EXPECT_EQ(record.ItemURL, "http://example.com/pod/Ep%201.mp3");
        EXPECT_EQ(control<QLineEdit>(*page, "ItemTitleEdit")->text(), c.expectedTitle);
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.ItemTitle, c.expectedTitle);
        EXPECT_EQ(record.ItemDescription, c.expectedDescription);
    }
}

// ReadFeedDate takes zero-padded or unpadded dates, blanks around them, 12-hour times with AM/PM,
// a date alone (midnight), and the RFC 822 form with GMT. Month 13 and a two-digit year are
// refused. Each readable date must come back unchanged through StoredDateTime.
TEST(XvqPageRulesTest, StoredDatesAreReadInEveryFormOlderProjectsWrote)
{
    const struct {
        const char* text;
        const char* utc; // empty: not a date
    } cases[] = {
        {"07/04/2026 13:05:09", "2026-07-04T13:05:09+00:00"},
        {" 7/4/2026 13:05 ", "2026-07-04T13:05:00+00:00"},
        {"7/4/2026 1:05:09 PM", "2026-07-04T13:05:09+00:00"},
        {"7/4/2026 12:05 AM", "2026-07-04T00:05:00+00:00"},
        {"07/04/2026", "2026-07-04T00:00:00+00:00"},
        {"Tue, 04 Jul 2026 13:05:09 GMT", "2026-07-04T13:05:09+00:00"},
        {"13/04/2026 13:05:09", ""},
        {"07/04/26 13:05:09", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QDateTime parsed = common::ReadFeedDate(c.text);
        EXPECT_EQ(parsed.isValid() ? parsed.toString(Qt::ISODate) : QString(), c.utc) << c.text;
        if (parsed.isValid())
            EXPECT_EQ(common::ReadFeedDate(StoredDateTime(parsed)), parsed) << c.text;
    }
    // 03:04:05 at five hours ahead of UTC is 22:04:05 UTC on the day before, so the date moves
    // back to January 1.
    EXPECT_EQ(StoredDateTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(5 * 3600))),
              "01/01/2026 22:04:05");
}

// Blanks and commas both split words, and any run of them becomes a single ", ". Blanks at the
// ends are dropped. "a , , b" gives "a, b", and letters outside ASCII stay as they are.
TEST(XvqPageRulesTest, KeywordsAreSeparatedByACommaAndABlank)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"  cooking  pots,pans and , knives ", "cooking, pots, pans, and, knives"},
        {"a,,,b", "a, b"},
        {"a , , b", "a, b"},
        {"one", "one"},
        {"", ""},
        {"   ", ""},
        {"café  crème", "café, crème"},
        // Commas at the ends stay: the user typed them.
        {",a,", ", a, "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseKeywords(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
}

// Leaving the keywords of the feed or of the episode shows them as the feed will carry them.
TEST_F(XvqContentPagesTest, KeywordsAreTidiedWhenTheFieldIsLeft)
{
    // Both keyword fields are tidied on Return, and the tidying counts as an edit. Return on text
    // that is already tidy emits nothing.
    const struct {
        XvqPage page;
        const char* field;
        QString PodcastRecord::*stored;
    } fields[] = {
        {XvqPage::FeediTunesInfo, "SeriesSearchEdit", &PodcastRecord::FeedKeywords},
        {XvqPage::ItemiTunesInfo, "PodcastSearchEdit", &PodcastRecord::ItemKeywords},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        auto page = makePage(f.page);
        ASSERT_NE(page, nullptr);
        PodcastRecord record;
        page->UIUpdate(record, context());
        auto* keywords = control<QLineEdit>(*page, f.field);
        ASSERT_NE(keywords, nullptr);
        QSignalSpy edits(page.get(), &XvqPageWidget::informationChanged);
        QTest::keyClicks(keywords, QStringLiteral("  news  politics,local "));
        QTest::keyClick(keywords, Qt::Key_Return);
        EXPECT_EQ(keywords->text(), "news, politics, local");
        EXPECT_GT(edits.count(), 0);
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
        EXPECT_EQ(record.*f.stored, "news, politics, local");
        // Already tidy: leaving again changes nothing.
        const int before = edits.count();
        QTest::keyClick(keywords, Qt::Key_Return);
        EXPECT_EQ(edits.count(), before);
    }
}

// A project path ending in .tmp in any case counts as unsaved and gives the audio file's folder,
// as no project does. With neither a project nor an audio file the folder is empty.
TEST(XvqPageRulesTest, FeedFolderIsTheSavedProjectsElseTheAudioFiles)
{
    const struct {
        const char* project;
        const char* audio;
        const char* folder;
    } cases[] = {
        {"/home/ann/shows/show.pdi", "/home/ann/audio/ep.wav", "/home/ann/shows"},
        {"/tmp/xvqAb12.tmp", "/home/ann/audio/ep.wav", "/home/ann/audio"},
        {"/tmp/xvqAb12.TMP", "/home/ann/audio/ep.wav", "/home/ann/audio"},
        {"", "/home/ann/audio/ep.wav", "/home/ann/audio"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeedFolder(c.project, c.audio), c.folder) << c.project;
}

// The action of the category menu under the captions a user reads (a "&" shows doubled).
QAction* menuAction(QMenu& menu, const QString& top, const QString& sub)
{
    for (QAction* action : menu.actions()) {
        if (action->text() != top)
            continue;
        // With no sub caption, only a top-level action without a submenu matches. One that opens a
        // submenu gives nullptr.
        if (sub.isEmpty())
            return action->menu() == nullptr ? action : nullptr;
        // A sub caption under a top-level action that has no submenu finds nothing.
        if (action->menu() == nullptr)
            return nullptr;
        for (QAction* subAction : action->menu()->actions()) {
            if (subAction->text() == sub)
                return subAction;
        }
    }
    return nullptr;
}

// Clicks the category button and gives where its menu showed; the menu runs its own loop until it
// is closed, which happens here once it is in sight.
QRect clickOpensMenu(QPushButton& button, QMenu& menu)
{
    // A default QRect is invalid, so it stays invalid until the menu has been seen.
    QRect shown;
    QTimer watch;
    // The timer fires inside the menu's own event loop, every 5 ms. Closing the menu ends that
    // loop and lets the click return.
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, &menu, [&] {
        if (!menu.isVisible())
            return;
        shown = menu.geometry();
        menu.close();
    });
    watch.start();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isValid(); })) << "the menu did not open";
    return shown;
}

// Each menu action appends "category:sub", or the category alone. The list shows "&" where the
// caption has "&&", and trailing blanks stay. Delete removes the selected lines. Gather splits the
// lines at the colon into the parallel Categories and SubCategories lists, with an empty sub where
// none was chosen.
TEST_F(XvqContentPagesTest, CategoryMenuAddsLinesThatSurviveGatherAndUpdate)
{
    auto page = makePage(XvqPage::FeediTunesInfo);
    ASSERT_NE(page, nullptr);
    PodcastRecord record;
    page->UIUpdate(record, context());
    showActive(*page);
    auto* menu = control<QMenu>(*page, "CategoryPopup");
    auto* list = control<QListWidget>(*page, "SeriesCategorySelected");
    ASSERT_TRUE(menu && list);
    QSignalSpy edits(page.get(), &XvqPageWidget::informationChanged);
    ASSERT_TRUE(clickOpensMenu(*control<QPushButton>(*page, "SeriesCategoryButton"), *menu).isValid());

    const struct {
        const char* top;
        const char* sub;
        const char* line;
    } clicks[] = {
        {"Arts", "Visual Arts ", "Arts:Visual Arts "},
        {"Arts", "Fashion && Beauty", "Arts:Fashion & Beauty"},
        {"Comedy", "", "Comedy"},
        {"Government && Organizations ", "Non-Profit", "Government & Organizations :Non-Profit"},
        {"TV && Film ", "", "TV & Film "},
    };
    for (const auto& c : clicks) {
        QAction* action = menuAction(*menu, c.top, c.sub);
        ASSERT_NE(action, nullptr) << c.top << " / " << c.sub;
        action->trigger();
        ASSERT_GT(list->count(), 0);
        EXPECT_EQ(list->item(list->count() - 1)->text(), c.line);
    }
    // One edit for each menu click.
    EXPECT_EQ(edits.count(), int(std::size(clicks)));

    // Delete removes every selected line, and only those.
    list->clearSelection();
    // Selects the second and third lines: "Arts:Fashion & Beauty" and "Comedy".
    list->item(1)->setSelected(true);
    list->item(2)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    EXPECT_EQ(lines, QStringList({"Arts:Visual Arts ", "Government & Organizations :Non-Profit", "TV & Film "}));

    ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
    EXPECT_EQ(record.Categories, QStringList({"Arts", "Government & Organizations ", "TV & Film "}));
    EXPECT_EQ(record.SubCategories, QStringList({"Visual Arts ", "Non-Profit", ""}));
    // Three more fill-and-gather cycles, which must not wear away the trailing blanks.
    for (int cycle = 0; cycle < 3; ++cycle) {
        page->UIUpdate(record, context());
        ASSERT_EQ(page->Gather(record, context()), StepVerdict::Proceed);
    }
    EXPECT_EQ(record.SubCategories, QStringList({"Visual Arts ", "Non-Profit", ""})) << "no letter is lost per cycle";

    // Every entry of the table is in the menu.
    for (const CategoryMenuEntry& entry : CategoryMenu()) {
        // Captions double "&" so that it shows as a letter and not as a shortcut mark.
        const QString top = QString(entry.category).replace("&", "&&");
        if (entry.subCategories.isEmpty()) {
            EXPECT_NE(menuAction(*menu, top, QString()), nullptr) << entry.category.toStdString();
        }
        for (const QString& sub : entry.subCategories)
            EXPECT_NE(menuAction(*menu, top, QString(sub).replace("&", "&&")), nullptr) << sub.toStdString();
    }
    // The menu has 16 top-level actions.
    EXPECT_EQ(menu->actions().size(), 16);
}

// The category menu drops down from its button: its left edge under the button's, below the button,
// or above it where the screen ends below; never over the button nor elsewhere on the screen.
TEST_F(XvqContentPagesTest, CategoryMenuDropsDownFromItsButton)
{
    auto page = makePage(XvqPage::FeediTunesInfo);
    ASSERT_NE(page, nullptr);
    PodcastRecord record;
    page->UIUpdate(record, context());
    showActive(*page);
    auto* menu = control<QMenu>(*page, "CategoryPopup");
    auto* button = control<QPushButton>(*page, "SeriesCategoryButton");
    ASSERT_TRUE(menu && button);
    // Available geometry leaves out the parts of the screen kept for panels, so the menu must fit
    // inside what is left.
    const QRect screen = window.screen()->availableGeometry();
    for (const bool nearTheBottom : {false, true}) {
        SCOPED_TRACE(nearTheBottom ? "the button near the screen's bottom" : "room below the button");
        // The window moved so that the button's bottom edge lies 20 pixels above the screen's.
        if (nearTheBottom)
            window.move(window.x(), window.y() + screen.bottom() - 20 - button->mapToGlobal(button->rect().bottomLeft()).y());
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }));
        // The button's rectangle in global coordinates, the frame the menu is placed against.
        const QRect under(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect dropped = clickOpensMenu(*button, *menu);
        EXPECT_EQ(dropped.left(), under.left());
        EXPECT_FALSE(dropped.intersects(under)) << "the menu covers its button";
        if (nearTheBottom)
            EXPECT_EQ(dropped.bottom() + 1, under.top());
        else
            EXPECT_EQ(dropped.top(), under.bottom() + 1);
        EXPECT_TRUE(screen.contains(dropped));
    }
}

// For a saved project the upload page shows the feed and page paths in the project's folder. A
// temporary project shows "<Not Specified Yet>" instead. The artwork fields are visible only when
// PodcastType is 1. UIUpdate also writes the file paths into the record by the rule of FeedFolder.
TEST_F(XvqContentPagesTest, UploadPageShowsTheLinksAndPathsOfTheProject)
{
    const struct {
        const char* project;
        const char* feedPath; // under the test folder, or the text shown
        const char* pagePath;
        bool artwork;
    } cases[] = {
        {"show.pdi", "/show.xml", "/show.html", true},
        {"xvqAb12.tmp", "<Not Specified Yet>", "<Not Specified Yet>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        auto page = makePage(XvqPage::Upload);
        ASSERT_NE(page, nullptr);
        PodcastRecord record = hostileRecord();
        record.PodcastType = c.artwork ? 1 : 0;
        record.AudioFilePath = folder + "/audio/Ep 1.mp3";
        record.ItemURL = QStringLiteral("http://example.com/pod/Ep%201.mp3");
        record.FeedURL = QStringLiteral("http://example.com/pod/show.xml");
        record.HTMLFileLink = QStringLiteral("http://example.com/pod/show.html");
        record.FeedImagePath = folder + "/cover.jpg";
        record.FeedImageLink = QStringLiteral("http://example.com/pod/cover.jpg");
        page->UIUpdate(record, context(c.project));
        showActive(*page);
        // The table marks a real path with a leading slash, joined to the test folder; any other
        // text is the placeholder shown as it is.
        const bool saved = QByteArray(c.feedPath).startsWith('/');
        const QString feedPath = saved ? folder + c.feedPath : QString::fromUtf8(c.feedPath);
        const QString pagePath = saved ? folder + c.pagePath : QString::fromUtf8(c.pagePath);
        EXPECT_EQ(control<QLineEdit>(*page, "FeedFilePathEdit")->text(), feedPath);
        EXPECT_EQ(control<QLineEdit>(*page, "HTMLFilePathEdit")->text(), pagePath);
        EXPECT_EQ(control<QLineEdit>(*page, "ItemLinkEdit")->text(), record.ItemURL);
        EXPECT_EQ(control<QLineEdit>(*page, "FeedLinkEdit")->text(), record.FeedURL);
        EXPECT_EQ(control<QLineEdit>(*page, "HTMLFileLinkEdit")->text(), record.HTMLFileLink);
        EXPECT_EQ(control<QLineEdit>(*page, "AudioFilePathEdit")->text(), record.AudioFilePath);
        EXPECT_EQ(control<QLineEdit>(*page, "FeedImagePathEdit")->isVisible(), c.artwork);
        EXPECT_EQ(control<QLineEdit>(*page, "FeedImageLinkEdit")->isVisible(), c.artwork);
        // The stored paths follow one rule: the saved project's folder, else the audio file's.
        const QString output = saved ? folder : folder + "/audio";
        EXPECT_EQ(record.FeedFilePath, output + "/show.xml");
        EXPECT_EQ(record.HTMLFilePath, output + "/show.html");
        EXPECT_TRUE(control<QPushButton>(*page, "UploadButton")->isEnabled());
        // Hides the fixture's window between cases, before the next case builds and shows its own
        // page.
        window.hide();
    }
}

} // namespace
