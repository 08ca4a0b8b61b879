/*
 * Builds the episode page: a read-only link, the title, a description memo and a publication-date
 * picker, with back and next buttons. UIUpdate writes derived values into the record before
 * showing them: the audio link and, when UseID3Tag is set, the title and description from the tag.
 * Gather trims the texts and stores the date. m_unreadableDate and m_shownDate are set in UIUpdate
 * and read in Gather, so a stored date that cannot be parsed survives the round trip unless the
 * user moves the picker.
 */
#include "podcast/pages/PodcastItemInfoTab.h"

#include "common/FeedText.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

namespace {

// The most of the tag's title and comment that becomes the episode's title and description.
constexpr qsizetype kTagTextLength = 260;

} // namespace

PodcastItemInfoTab::PodcastItemInfoTab(QWidget* parent) : XvqPageWidget(XvqPage::PodcastItemInfo, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_link = namedReadOnlyEdit("ItemURLEdit", this);
    form->addRow(tr("Podcast Episode Link :"), m_link);
    m_title = namedEdit("ItemTitleEdit", this);
    form->addRow(tr("Episode &Title :"), m_title);
    m_description = namedMemo("ItemDescriptionMemo", this);
    form->addRow(tr("Episode &Description :"), m_description);
    m_date = new QDateTimeEdit(this);
    m_date->setObjectName(QStringLiteral("PubDateTimePicker"));
    m_date->setCalendarPopup(true);
    // Month first, 24-hour clock with seconds; this governs display only, since the stored form
    // comes from StoredDateTime.
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    form->addRow(tr("&Publication Date :"), m_date);
    layout->addLayout(form, 1);

    QPushButton* back = namedButton("ItemBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("ItemNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    reportEdits(m_title, SIGNAL(textChanged(QString)));
    reportEdits(m_description, SIGNAL(textChanged()));
    // The link is read-only and so is not reported.
    reportEdits(m_date, SIGNAL(dateTimeChanged(QDateTime)));
}

void PodcastItemInfoTab::UIUpdate(PodcastRecord& record, const XvqContext&)
{
    const FillGuard guard(*this);
    // The fill changes the record: ItemURL is derived again each time the page is shown.
    record.ItemURL = EpisodeAudioLink(record);
    m_link->setText(record.ItemURL);
    if (record.UseID3Tag) {
        // With the tag in use, its text replaces whatever title and description the record held,
        // on every fill; a 300-character comment keeps its first 260 characters, and a shorter one
        // is kept whole.
        record.ItemTitle = platform::codecs::songInfoText(record.SongInfo.title).left(kTagTextLength);
        record.ItemDescription = platform::codecs::songInfoText(record.SongInfo.comment).left(kTagTextLength);
    }
    m_title->setText(record.ItemTitle);
    m_description->setPlainText(record.ItemDescription);
    const QDateTime stored = common::ReadFeedDate(record.ItemDateTime);
    // An empty or unreadable date shows the current feed time instead; either value is converted
    // to local time for the picker.
    m_date->setDateTime((stored.isValid() ? stored : common::feedNow()).toLocalTime());
    // A date that cannot be read stays the episode's until another is chosen here: the feed
    // reports it rather than giving the episode the date of today.
    m_unreadableDate = stored.isValid() ? QString() : record.ItemDateTime.trimmed();
    // Read back from the picker after setting it, so the comparison in Gather is against exactly
    // what the picker holds.
    m_shownDate = m_date->dateTime();
    m_date->setToolTip(m_unreadableDate.isEmpty()
                           ? QString()
                           : tr("The stored date \"%1\" cannot be read. It is kept until a date is chosen here.")
                                 .arg(m_unreadableDate));
}

StepVerdict PodcastItemInfoTab::Gather(PodcastRecord& record, const XvqContext&)
{
    record.ItemTitle = m_title->text().trimmed();
    record.ItemDescription = m_description->toPlainText().trimmed();
    // A readable stored date is always rewritten in StoredDateTime form. An unreadable one is
    // rewritten only when the picker moved. Example: stored "garbage" shows today's time; pressing
    // Next untouched keeps "garbage", while choosing any date stores that date.
    if (m_unreadableDate.isEmpty() || m_date->dateTime() != m_shownDate)
        record.ItemDateTime = StoredDateTime(m_date->dateTime());
    return StepVerdict::Proceed;
}

} // namespace podcast
