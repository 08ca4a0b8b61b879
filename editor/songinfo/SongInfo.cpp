/*
 * A modal dialog that edits a document's song information. The constructor builds the fields. Show
 * fills them from songInfoShown and runs the dialog. accept checks the track, puts the fields into
 * the tags with applySongInfo and, when writesSongInfoNow allows, writes them into the saved file.
 * m_document is set only while Show runs. m_changed records whether the user edited a field after
 * the fields were filled.
 */
#include "editor/songinfo/SongInfo.h"

#include "editor/documents/DocumentTags.h"

#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int kHelpContext = 62;
// The spin field takes what an ID3v2 track byte holds, so a number past 100 reaches the check.
constexpr int kTrackFieldMaximum = 255;

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

TSongInfoForm::TSongInfoForm(const platform::Messages& messages, SongInfoPreference preference,
                             platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_preference(std::move(preference))
{
    setObjectName(QStringLiteral("SongInfoForm"));
    setWindowTitle(QStringLiteral("Enter Song Information"));
    titleEdit = makeEdit(this, "titleEdit");
    artistEdit = makeEdit(this, "artistEdit");
    albumEdit = makeEdit(this, "albumEdit");
    composerEdit = makeEdit(this, "composerEdit");
    yearEdit = makeEdit(this, "yearEdit");
    yearEdit->setMaxLength(4);
    // A year is typed in digits; one read from a tag is shown as it stands.
    yearEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), yearEdit));
    commentEdit = makeEdit(this, "commentEdit");
    languageEdit = makeEdit(this, "languageEdit");
    copyrightEdit = makeEdit(this, "copyrightEdit");
    linkEdit = makeEdit(this, "linkEdit");
    genreComboBox = new QComboBox(this);
    genreComboBox->setObjectName(QStringLiteral("genreComboBox"));
    genreComboBox->setEditable(true);
    // A typed genre stays only as the box's text: the list keeps the genre table's names, which
    // Show reloads each time.
    genreComboBox->setInsertPolicy(QComboBox::NoInsert);
    TrackEdit = new QSpinBox(this);
    TrackEdit->setObjectName(QStringLiteral("TrackEdit"));
    TrackEdit->setRange(0, kTrackFieldMaximum);
    SongInfoCheckBox = new QCheckBox(QStringLiteral("Do not show song information dialog box again"), this);
    SongInfoCheckBox->setObjectName(QStringLiteral("SongInfoCheckBox"));

    auto* form = new QFormLayout;
    const auto row = [&](const QString& label, QWidget* field) { form->addRow(label, field); };
    row(QStringLiteral("&Title:"), titleEdit);
    row(QStringLiteral("&Artist:"), artistEdit);
    row(QStringLiteral("Al&bum:"), albumEdit);
    row(QStringLiteral("Co&mposer:"), composerEdit);
    auto* yearAndTrack = new QHBoxLayout;
    yearAndTrack->addWidget(yearEdit);
    yearAndTrack->addSpacing(12);
    yearAndTrack->addWidget(TrackEdit);
    yearAndTrack->addStretch();
    auto* yearLabel = new QLabel(QStringLiteral("&Year / Track:"), this);
    // The row holds a layout rather than one field, so the label needs its buddy set for its
    // shortcut to reach the year.
    yearLabel->setBuddy(yearEdit);
    form->addRow(yearLabel, yearAndTrack);
    row(QStringLiteral("&Genre:"), genreComboBox);
    row(QStringLiteral("&Description:"), commentEdit);
    row(QStringLiteral("&Language:"), languageEdit);
    row(QStringLiteral("Co&pyright:"), copyrightEdit);
    row(QStringLiteral("&Link:"), linkEdit);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setEnabled(help != nullptr);
    connect(Button1, &QPushButton::clicked, this, &TSongInfoForm::accept);
    connect(cancelButton, &QPushButton::clicked, this, &TSongInfoForm::reject);
    connect(HelpButton, &QPushButton::clicked, this, [help] {
        if (help)
            help->showContext(QStringLiteral("ZuqEditor.chm"), kHelpContext);
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(HelpButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(SongInfoCheckBox);
    column->addLayout(buttons);
    setMinimumWidth(460);
    // Tab follows the rows as they are laid out, the track beside the year.
    QWidget* const order[] = {titleEdit, artistEdit, albumEdit, composerEdit, yearEdit,
                              TrackEdit, genreComboBox, commentEdit, languageEdit, copyrightEdit,
                              linkEdit, SongInfoCheckBox, Button1, cancelButton, HelpButton};
    // Each widget is put after the one before it, so the fifteen entries give fourteen links.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // findChildren searches all descendants, so the editors inside the genre and track boxes count
    // too. textEdited fires on typing only, never on setText.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    // These two signals also fire on changes made by code, which is why Show and showFields block
    // them while filling the fields.
    connect(genreComboBox, &QComboBox::currentTextChanged, this, [this] { m_changed = true; });
    connect(TrackEdit, &QSpinBox::valueChanged, this, [this] { m_changed = true; });
}

int TSongInfoForm::Show(TDocumentRecord& document, int currentYear)
{
    m_document = &document;
    // The box is the inverse of the preference: a getter returning true leaves it unchecked, and
    // with no getter it shows checked.
    SongInfoCheckBox->setChecked(!(m_preference.get && m_preference.get()));
    setWindowTitle(QStringLiteral("Enter Song Information : ") + QFileInfo(document.documentFile).fileName());
    // The genre list is rebuilt on every Show, sorted without regard to case, with no item chosen
    // and empty text, all under blocked signals.
    genreComboBox->blockSignals(true);
    genreComboBox->clear();
    QStringList genres = editor::TID3v1::GenreNames();
    genres.sort(Qt::CaseInsensitive);
    genreComboBox->addItems(genres);
    genreComboBox->setCurrentIndex(-1);
    genreComboBox->setEditText({});
    genreComboBox->blockSignals(false);
    showFields(songInfoShown(document, currentYear));
    // This is reset after the fields are shown, so only the user's later edits count as changes.
    m_changed = false;
    titleEdit->setFocus();
    // Only accept leads to Accepted, so OK with a track above the maximum keeps the dialog open
    // and never returns 1.
    const int result = exec() == QDialog::Accepted ? 1 : 2;
    m_document = nullptr;
    return result;
}

void TSongInfoForm::showFields(const SongInfoFields& fields)
{
    const QSignalBlocker blockGenre(genreComboBox);
    const QSignalBlocker blockTrack(TrackEdit);
    titleEdit->setText(fields.title);
    artistEdit->setText(fields.artist);
    albumEdit->setText(fields.album);
    composerEdit->setText(fields.composer);
    yearEdit->setText(fields.year);
    commentEdit->setText(fields.comment);
    languageEdit->setText(fields.language);
    copyrightEdit->setText(fields.copyright);
    linkEdit->setText(fields.link);
    // MatchFixedString compares without case, so a tag's "rock" selects "Rock". setEditText then
    // shows the tag's own text, and a genre outside the list keeps index -1 with its text shown.
    const int genre = genreComboBox->findText(fields.genre, Qt::MatchFixedString);
    genreComboBox->setCurrentIndex(genre);
    genreComboBox->setEditText(fields.genre);
    TrackEdit->setValue(fields.track);
}

SongInfoFields TSongInfoForm::fields() const
{
    SongInfoFields fields;
    fields.title = titleEdit->text();
    fields.artist = artistEdit->text();
    fields.album = albumEdit->text();
    fields.composer = composerEdit->text();
    fields.year = yearEdit->text();
    fields.comment = commentEdit->text();
    fields.language = languageEdit->text();
    fields.copyright = copyrightEdit->text();
    fields.link = linkEdit->text();
    fields.genre = genreComboBox->currentText();
    fields.track = TrackEdit->value();
    return fields;
}

void TSongInfoForm::accept()
{
    if (!m_document) {
        QDialog::accept();
        return;
    }
    // A track from 101 to 255 is refused with a message and nothing is applied. For example, 150
    // keeps the dialog open and 100 passes.
    if (TrackEdit->value() > kSongInfoMaxTrack) {
        m_messages.ShowMessageBox(QString::fromLatin1(kSongInfoTrackText), {},
                                  platform::MB_OK | platform::MB_ICONERROR);
        TrackEdit->setFocus();
        return;
    }
    // The fields go into the tags on every OK, changed or not. The write below happens only for a
    // saved document whose fields were edited.
    applySongInfo(*m_document, fields());
    if (writesSongInfoNow(*m_document, m_changed)) {
        const int code = writeSongInfoNow(*m_document);
        // Either failure is only reported: the dialog still closes, and the tags stay in the
        // document for the next save.
        if (code == kCannotSaveWaveTag)
            m_messages.ShowErrorMessage(code);
        else if (code != 0)
            m_messages.ShowMessageBox(QString::fromLatin1(kCannotSaveTagText), {},
                                      platform::MB_OK | platform::MB_ICONERROR);
    }
    // The preference is stored on OK only, and Cancel leaves it as it was. A checked box stores
    // false.
    if (m_preference.set)
        m_preference.set(!SongInfoCheckBox->isChecked());
    QDialog::accept();
}
