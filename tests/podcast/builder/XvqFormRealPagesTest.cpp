// The builder window on its real pages: a new podcast with iTunes tags filled in page by page with
// Next, each page kept as a picture, and saved into a project that holds what was typed.
#include "tests/podcast/XvqFormSupport.h"

#include "podcast/project/ProjectFile.h"

#include <QFileInfo>
#include <QPlainTextEdit>

using namespace podcast;
using namespace xvqtest;

namespace {

// Adds a helper that types into a named field of the window; makeWindow gets createXvqPage as its
// page factory, so the pages typed into are the ones that factory builds.
class XvqFormRealPagesTest : public XvqFormTest {
protected:
    // Fails unless the field exists, is enabled and is not read-only, then types the text as key
    // clicks into the focused field, so the page sees the same key events a user would send; an
    // ASSERT here leaves only this helper, and gtest still marks the test as failed.
    void type(QWidget& window, const char* name, const QString& text)
    {
        QWidget* field = named<QWidget>(window, QString::fromLatin1(name));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isEnabled()) << name;
        // A widget without a "readOnly" property yields an invalid QVariant here, whose toBool()
        // is false, so such fields pass this check.
        ASSERT_FALSE(field->property("readOnly").toBool()) << name;
        field->setFocus();
        QTest::keyClicks(field, text);
    }
};

// One step of the walk: the page that must be shown, the fields typed into on it in order, and the
// button that leaves it.
struct PageFill {
    XvqPage page;
    std::vector<std::pair<const char*, QString>> fields;
    // A null pointer ends the walk on this page without clicking anything.
    const char* next; // the page's Next button
};

TEST_F(XvqFormRealPagesTest, ANewPodcastIsFilledInAndSaved)
{
    const QString wave = makeWave("kitchen-talk-01.wav");
    auto window = makeWindow(createXvqPage);
    // Type 1 is the type whose walk includes both iTunes pages, so the entries below must list
    // them; the window must open straight on the audio-file page with the wave already chosen.
    ASSERT_TRUE(window->prepareForNewPodcast(wave, 1));
    window->show();
    ASSERT_EQ(shownPage(*window), XvqPage::AudioFile);

    // Order matters: each entry's Next button must lead to the next entry's page, which the loop
    // checks before it types anything.
    const PageFill fills[] = {
        {XvqPage::AudioFile, {}, "AudioNextButton"},
        {XvqPage::HostSelection, {}, "HostNextButton"},
        {XvqPage::FeedInfo,
         {{"FeedNameEdit", "kitchen"},
          {"FeedTitleEdit", "Kitchen Talk"},
          {"FeedDescriptionMemo", "Two cooks talk about pots, pans and the food in between."},
          {"WebmasterEdit", "web@example.org"},
          {"EditorEdit", "anna@example.org"},
          {"CopyrightEdit", "2026 Anna Cook"}},
         "FeedNextButton"},
        {XvqPage::FeediTunesInfo,
         {{"FeedSubtitleEdit", "Cooking, plainly"},
          {"FeedOwnerEdit", "Anna Cook"},
          {"FeedOwnerEmailEdit", "anna@example.org"},
          {"FeedSummaryMemo", "A weekly half hour from a small kitchen."}},
         "iTunesFeedNextButton"},
        {XvqPage::PodcastItemInfo,
         {{"ItemTitleEdit", "Pots and Pans"}, {"ItemDescriptionMemo", "Which pan for which dish, and why."}},
         "ItemNextButton"},
        {XvqPage::ItemiTunesInfo, {{"ItemAuthorEdit", "Anna Cook"}}, "iTunesItemNextButton"},
        {XvqPage::FTPInfo, {}, "FTPNextButton"},
        {XvqPage::Upload, {}, nullptr},
    };
    for (const PageFill& fill : fills) {
        // Names the page in every failure raised in this pass of the loop.
        SCOPED_TRACE(xvqPageName(fill.page).toStdString());
        ASSERT_EQ(shownPage(*window), fill.page);
        for (const auto& [name, text] : fill.fields)
            type(*window, name, text);
        // The picture is taken after typing, so it shows the page filled in.
        saveScreenshot(*window, QStringLiteral("TXvqForm-") + xvqPageName(fill.page));
        if (fill.next)
            click(*window, QString::fromLatin1(fill.next));
    }
    // Typing into the pages marks the project as changed, unlike only showing them.
    EXPECT_TRUE(window->changed());

    const QString target = path("kitchen.pdi");
    // Exactly one save dialog with this caption is expected, and it is answered with the target
    // path.
    interaction.expectSaveFile({true, {target}, 1}, QStringLiteral("Save Podcast As"));
    click(*window, QStringLiteral("SaveButton"));
    EXPECT_TRUE(interaction.allConsumed());
    // The name the dialog was offered ends in "kitchen.pdi", matching the feed name typed on the
    // feed page.
    EXPECT_TRUE(interaction.prompts().back().request.fileName.endsWith(QStringLiteral("kitchen.pdi")));

    PodcastRecord saved;
    // The settings and episode 1 are read separately; if either read fails, the test stops,
    // because the field checks below would then mean nothing.
    ASSERT_EQ(ReadPDISettings(target, saved), PdiOk);
    ASSERT_EQ(ReadPDIItem(target, 1, saved), PdiOk);
    EXPECT_EQ(saved.PodcastType, 1);
    // "kitchen" was typed, and "kitchen.xml" is what is stored.
    EXPECT_EQ(saved.FeedName, "kitchen.xml");
    EXPECT_EQ(saved.FeedTitle, "Kitchen Talk");
    EXPECT_EQ(saved.FeedOwner, "Anna Cook");
    EXPECT_EQ(saved.ItemTitle, "Pots and Pans");
    EXPECT_EQ(saved.ItemAuthor, "Anna Cook");
    EXPECT_EQ(saved.AudioFilePath, wave);
    // Saving leaves no temporary project behind and clears the changed state.
    EXPECT_TRUE(tempProjects().isEmpty());
    EXPECT_FALSE(window->changed());
}

} // namespace
