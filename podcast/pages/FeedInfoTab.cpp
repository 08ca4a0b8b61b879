/*
 * Builds the feed page as a grid of caption, field and optional example labels, and moves the
 * feed's values between a PodcastRecord and those fields. The example labels stay hidden until
 * their field takes the focus, which an event filter on every listed field detects. The feed
 * address field is read-only and is recomputed from the web link and the feed name while the name
 * is typed and when its editing ends. Gather refuses a feed name that is not a plain file name,
 * derives the feed's file paths and links, and keeps the stored language unless the user picked a
 * different line. The two e-mail fields are emptied when left holding text that is not an address.
 */
#include "podcast/pages/FeedInfoTab.h"

#include "common/FeedText.h"
#include "podcast/builder/XvqPageRules.h"
#include "podcast/project/ProjectFile.h"
#include "podcast/builder/XvqPageSupport.h"
#include "podcast/builder/XvqRules.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace podcast {

namespace {

// Message code passed to showXvqError when an e-mail field holds no valid address.
constexpr int kIncorrectEmailMessage = 1032;
// 1440 minutes is 24 hours, the largest time to live the spin box accepts.
constexpr int kMaximumTtlMinutes = 1440;

QLabel* hintLabel(const char* name, const QString& text, QWidget* parent)
{
    QLabel* label = namedLabel(name, text, parent);
    // The examples come and go with the focus; the layout keeps their room.
    QSizePolicy policy = label->sizePolicy();
    // Keeping the size of hidden labels stops the grid's columns from shifting each time the focus
    // moves and examples appear or vanish.
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

} // namespace

FeedInfoTab::FeedInfoTab(QWidget* parent) : XvqPageWidget(XvqPage::FeedInfo, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // row is captured by reference, so each call places caption in column 0, field in column 1,
    // optional hint in column 2, then moves to the next row.
    const auto addRow = [&](const QString& caption, QWidget* field, QLabel* hint = nullptr) {
        grid->addWidget(buddyLabel(caption, field, this), row, 0);
        grid->addWidget(field, row, 1);
        if (hint != nullptr)
            grid->addWidget(hint, row, 2);
        ++row;
    };
    m_webLink = namedReadOnlyEdit("WebLinkEdit", this);
    addRow(tr("Web Link :"), m_webLink);
    m_feedName = namedEdit("FeedNameEdit", this);
    QLabel* nameExample = hintLabel("FeedNameExampleLabel", tr("*Eg: Interviews"), this);
    QLabel* nameHint = hintLabel("FeedNameHintLabel", tr("(Hint : No Spaces)"), this);
    addRow(tr("Feed &Name :"), m_feedName, nameExample);
    m_feedUrl = namedReadOnlyEdit("FeedURLEdit", this);
    // The name's hint sits on the address row, beside the field the name changes; m_hints ties it
    // to the name field, so both name labels show together.
    addRow(tr("Feed Address :"), m_feedUrl, nameHint);
    m_title = namedEdit("FeedTitleEdit", this);
    QLabel* titleExample = hintLabel("FeedTitleExampleLabel", tr("*Eg: Interview Series"), this);
    addRow(tr("Feed &Title :"), m_title, titleExample);
    m_description = namedMemo("FeedDescriptionMemo", this);
    QLabel* descriptionExample =
        hintLabel("FeedDescriptionExampleLabel", tr("*Eg:This is series of interviews by XYZ"), this);
    addRow(tr("&Description :"), m_description, descriptionExample);
    m_webmaster = namedEdit("WebmasterEdit", this);
    QLabel* webmasterExample = hintLabel("WebmasterExampleLabel", tr("*Eg: webmaster@example.com"), this);
    addRow(tr("&Webmaster :"), m_webmaster, webmasterExample);
    m_editor = namedEdit("EditorEdit", this);
    QLabel* editorExample = hintLabel("EditorExampleLabel", tr("*Eg: editor@example.com"), this);
    addRow(tr("&Editor :"), m_editor, editorExample);
    m_copyright = namedEdit("CopyrightEdit", this);
    addRow(tr("&Copyright :"), m_copyright);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("LanguageComboBox"));
    m_language->addItems(LanguageLines());
    addRow(tr("&Language :"), m_language);
    m_ttl = new QSpinBox(this);
    m_ttl->setObjectName(QStringLiteral("TTLSpinEdit"));
    m_ttl->setRange(0, kMaximumTtlMinutes);
    addRow(tr("T&TL (minutes) :"), m_ttl);
    // Only the field column takes the extra width.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 1);

    QPushButton* back = namedButton("FeedBackButton", tr("< &Back"), this);
    QPushButton* next = namedButton("FeedNextButton", tr("&Next >"), this);
    addNavigationRow(layout, back, next);
    setNavigationButtons(back, next);

    // Fields with an empty label list are still filtered, so focusing them hides every example
    // instead of leaving the last ones showing.
    m_hints = {
        {m_feedName, {nameExample, nameHint}},
        {m_title, {titleExample}},
        {m_description, {descriptionExample}},
        {m_webmaster, {webmasterExample}},
        {m_editor, {editorExample}},
        {m_copyright, {}},
        {m_language, {}},
        {m_ttl, {}},
    };
    for (const Hint& hint : m_hints)
        hint.field->installEventFilter(this);

    reportEdits(m_feedName, SIGNAL(textChanged(QString)));
    reportEdits(m_title, SIGNAL(textChanged(QString)));
    reportEdits(m_description, SIGNAL(textChanged()));
    reportEdits(m_webmaster, SIGNAL(textChanged(QString)));
    reportEdits(m_editor, SIGNAL(textChanged(QString)));
    reportEdits(m_copyright, SIGNAL(textChanged(QString)));
    reportEdits(m_language, SIGNAL(currentIndexChanged(int)));
    reportEdits(m_ttl, SIGNAL(valueChanged(int)));
    connect(m_feedName, &QLineEdit::editingFinished, this, &FeedInfoTab::FeedNameEditExit);
    connect(m_feedName, &QLineEdit::textEdited, this, &FeedInfoTab::FeedNameEditKeyUp);
    connect(m_webmaster, &QLineEdit::editingFinished, this, [this] { checkEmail(m_webmaster); });
    connect(m_editor, &QLineEdit::editingFinished, this, [this] { checkEmail(m_editor); });
}

bool FeedInfoTab::eventFilter(QObject* watched, QEvent* event)
{
    // Only FocusIn acts here; the event is still passed on to the base filter, never consumed.
    if (event->type() == QEvent::FocusIn)
        showHints(watched);
    return XvqPageWidget::eventFilter(watched, event);
}

void FeedInfoTab::showHints(QObject* field)
{
    // Everything is hidden first and only then the focused field's labels shown, so the result
    // does not depend on the order of m_hints.
    for (const Hint& hint : m_hints) {
        for (QLabel* label : hint.labels)
            label->hide();
    }
    for (const Hint& hint : m_hints) {
        if (hint.field == field) {
            for (QLabel* label : hint.labels)
                label->show();
        }
    }
}

void FeedInfoTab::UIUpdate(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    // The guard lives until the method returns, so it covers every field set below.
    const FillGuard guard(*this);
    m_webLink->setText(record.WebsiteLink);
    m_feedName->setText(record.FeedName);
    // Set before shownFeedAddress is called, which falls back to it when the web link field,
    // filled just above, is empty.
    m_storedFeedUrl = record.FeedURL;
    m_feedUrl->setText(shownFeedAddress(record.FeedName));
    m_title->setText(record.FeedTitle);
    m_description->setPlainText(record.FeedDescription);
    // Once the project is saved, its feed keeps its name: the feed is already published under it.
    m_feedName->setEnabled(IsTemporaryProject(context.projectPath) || record.FeedName.isEmpty());
    m_webmaster->setText(record.SeriesWebMaster);
    m_editor->setText(record.SeriesEditor);
    m_copyright->setText(record.SeriesCopyright);
    m_ttl->setValue(record.SeriesTTL);
    selectLanguage(record.SeriesLanguage);
}

void FeedInfoTab::selectLanguage(const QString& stored)
{
    // Drops a line an earlier fill added for an unknown language, so the list is back to the
    // standard lines before matching.
    while (m_language->count() > LanguageLines().size())
        m_language->removeItem(m_language->count() - 1);
    m_storedLanguage = stored.trimmed();
    const int index = LanguageLineIndex(stored);
    // A negative index means the list has no matching line; the stored text is then appended and
    // selected.
    if (index >= 0) {
        m_language->setCurrentIndex(index);
    } else {
        // A language the list does not know stays the project's: it is shown and kept, not replaced.
        m_language->addItem(m_storedLanguage);
        m_language->setCurrentIndex(m_language->count() - 1);
    }
    // Remembered so Gather can tell whether the user moved off the line shown at fill time.
    m_storedLanguageIndex = m_language->currentIndex();
}

QString FeedInfoTab::shownFeedAddress(const QString& feedName) const
{
    // Example: with no web link the stored feed URL is shown unchanged; with one, the address is
    // WebLinkOfFile(link, name) for the name given.
    return m_webLink->text().isEmpty() ? m_storedFeedUrl : WebLinkOfFile(m_webLink->text(), feedName);
}

StepVerdict FeedInfoTab::Gather(PodcastRecord& record, const XvqContext& context)
{
    m_context = context;
    record.FeedTitle = m_title->text().trimmed();
    record.FeedDescription = m_description->toPlainText().trimmed();
    const QString feedName = NormaliseFeedName(m_feedName->text());
    // An empty name passes. On refusal the title and description are already written to the
    // record, but FeedName and everything after it are not.
    if (!feedName.isEmpty() && !IsPlainFileName(feedName)) {
        refuseFeedName();
        return StepVerdict::StayOnLeftPage;
    }
    record.FeedName = feedName;
    const FeedPaths paths =
        FeedPathsFor(FeedFolder(context.projectPath, record.AudioFilePath), record.FeedName, record.WebsiteLink);
    record.FeedFilePath = paths.FeedFilePath;
    record.HTMLFilePath = paths.HTMLFilePath;
    record.HTMLFileName = paths.HTMLFileName;
    // Without a host's web link the project keeps the addresses it has (the link of a feed opened).
    if (!record.WebsiteLink.isEmpty()) {
        record.FeedURL = paths.FeedURL;
        record.HTMLFileLink = paths.HTMLFileLink;
    }
    record.SeriesWebMaster = m_webmaster->text().trimmed();
    record.SeriesCopyright = m_copyright->text().trimmed();
    record.SeriesEditor = m_editor->text().trimmed();
    // Example: stored "en-us" has no line, so it is appended and selected; left as is, the record
    // keeps "en-us", while picking another line stores that line's trimmed text.
    const bool languageKept = !m_storedLanguage.isEmpty() && m_language->currentIndex() == m_storedLanguageIndex;
    record.SeriesLanguage = languageKept ? m_storedLanguage : m_language->currentText().trimmed();
    record.SeriesTTL = m_ttl->value();
    return StepVerdict::Proceed;
}

void FeedInfoTab::FeedNameEditExit()
{
    const QString name = NormaliseFeedName(m_feedName->text());
    // The text is set only when normalising changed it, so an unchanged name raises no extra
    // textChanged.
    if (name != m_feedName->text())
        m_feedName->setText(name);
    // The address is refreshed with the normalised name, which may differ from what was shown
    // while typing.
    m_feedUrl->setText(shownFeedAddress(name));
    if (!name.isEmpty() && !IsPlainFileName(name)) {
        refuseFeedName();
        return;
    }
    // Characters feed readers handle badly only warn: the name is kept and the focus returned to
    // it.
    if (HasAggregatorUnsafeCharacters(name)) {
        showXvqMessage(m_context, QString::fromLatin1(kAggregatorWarning), platform::MB_OK | platform::MB_ICONWARNING);
        m_feedName->setFocus();
    }
}

void FeedInfoTab::refuseFeedName()
{
    showXvqError(m_context, PdiFeedNameNotPlain);
    m_feedName->setFocus();
}

void FeedInfoTab::FeedNameEditKeyUp()
{
    // While typing the address uses the trimmed text, not yet normalised; normalising happens when
    // editing ends.
    m_feedUrl->setText(shownFeedAddress(m_feedName->text().trimmed()));
}

void FeedInfoTab::checkEmail(QLineEdit* field)
{
    const QString text = field->text().trimmed();
    // An empty field is allowed; only non-empty text that IsValidEmail rejects is removed.
    if (text.isEmpty() || common::IsValidEmail(text))
        return;
    // The text is cleared before the error is shown, so the field is already empty when the
    // message appears and focus returns.
    field->clear();
    showXvqError(m_context, kIncorrectEmailMessage);
    field->setFocus();
}

} // namespace podcast
