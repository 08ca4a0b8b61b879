/*
 * Builds the episode iTunes page: a form of line edits, a summary memo, a read-only length field
 * and two check boxes, with back and next buttons. UIUpdate copies the record's episode fields
 * into the widgets while a FillGuard is held. Gather copies them back, turning each check box into
 * yes/no text through YesNo. Every editable widget is handed to reportEdits, and the keywords
 * field is also normalised once its editing ends.
 */
#include "podcast/pages/ItemiTunesInfoTab.h"

#include "podcast/builder/XvqPageRules.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

ItemiTunesInfoTab::ItemiTunesInfoTab(QWidget* parent) : XvqPageWidget(XvqPage::ItemiTunesInfo, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_author = namedEdit("ItemAuthorEdit", this);
    form->addRow(tr("&Author :"), m_author);
    m_subtitle = namedEdit("ItemSubtitleEdit", this);
    form->addRow(tr("&Subtitle :"), m_subtitle);
    m_keywords = namedEdit("PodcastSearchEdit", this);
    form->addRow(tr("&Keywords :"), m_keywords);
    m_summary = namedMemo("ItemSummaryMemo", this);
    form->addRow(tr("Su&mmary :"), m_summary);
    // The length comes from the audio file, or, for an episode whose audio is only on the server, from
    // its feed: it is shown, not typed, and gathered from the record.
    m_duration = namedReadOnlyEdit("DurationEdit", this);
    form->addRow(tr("Duration :"), m_duration);
    layout->addLayout(form, 1);
    m_explicit = new QCheckBox(tr("Contains Explicit Information"), this);
    m_explicit->setObjectName(QStringLiteral("ItemExplicitCheckBox"));
    layout->addWidget(m_explicit);
    m_block = new QCheckBox(tr("Prevent Podcast Item"), this);
    m_block->setObjectName(QStringLiteral("ItemBlockCheckBox"));
    layout->addWidget(m_block);

    QPushButton* back = namedButton("iTunesItemBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("iTunesItemNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    // The memo's textChanged has no argument, unlike QLineEdit's, so the signal strings differ; a
    // mismatched SIGNAL string fails to connect at run time and gives no build error.
    reportEdits(m_author, SIGNAL(textChanged(QString)));
    reportEdits(m_subtitle, SIGNAL(textChanged(QString)));
    reportEdits(m_keywords, SIGNAL(textChanged(QString)));
    reportEdits(m_summary, SIGNAL(textChanged()));
    reportEdits(m_explicit, SIGNAL(toggled(bool)));
    reportEdits(m_block, SIGNAL(toggled(bool)));
    // editingFinished fires on Return or when focus leaves the field, so keywords are normalised
    // once per visit, not on every keystroke.
    connect(m_keywords, &QLineEdit::editingFinished, this, &ItemiTunesInfoTab::PodcastSearchEditExit);
}

void ItemiTunesInfoTab::PodcastSearchEditExit()
{
    const QString keywords = NormaliseKeywords(m_keywords->text());
    // The field is rewritten only when normalising changed the text, so leaving it untouched
    // raises no textChanged and reportEdits sees no edit.
    if (keywords != m_keywords->text())
        m_keywords->setText(keywords);
}

void ItemiTunesInfoTab::UIUpdate(PodcastRecord& record, const XvqContext&)
{
    // The guard lives until the function returns, so it spans every setText and setChecked below.
    const FillGuard guard(*this);
    m_author->setText(record.ItemAuthor);
    m_subtitle->setText(record.ItemSubtitle);
    m_keywords->setText(record.ItemKeywords);
    m_summary->setPlainText(record.ItemSummary);
    // Recomputed from the record on each fill, not read from ItemDuration; Gather stores the same
    // computation, so the shown and stored text agree.
    m_duration->setText(EpisodeDurationText(record));
    m_explicit->setChecked(IsYes(record.ItemExplicit));
    m_block->setChecked(IsYes(record.ItemBlock));
}

StepVerdict ItemiTunesInfoTab::Gather(PodcastRecord& record, const XvqContext&)
{
    record.ItemAuthor = m_author->text();
    record.ItemSubtitle = m_subtitle->text();
    record.ItemKeywords = m_keywords->text();
    record.ItemSummary = m_summary->toPlainText();
    // Taken from the record again rather than from the read-only field, so nothing typed can reach
    // ItemDuration.
    record.ItemDuration = EpisodeDurationText(record);
    record.ItemExplicit = YesNo(m_explicit->isChecked());
    record.ItemBlock = YesNo(m_block->isChecked());
    // Any entry is accepted; this page never holds the user back.
    return StepVerdict::Proceed;
}

} // namespace podcast
