/*
 * Runs the modal song-information window for one record. The constructor limits each text field to
 * its record field's width and marks m_changed on user edits. Each show reloads the fields from
 * the record through fieldsFromRecord. OK checks the track, writes the fields back through
 * recordFromFields and accepts. makeSongInformationAsker wraps one run of the window into the
 * function that the save roads call.
 */
#include "recorder/export/ID3Information.h"

#include "recorder/export/ID3InfoRules.h"

#include "common/ErrCodes.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace recorder {

namespace {

constexpr char kHelpFile[] = "Xvq.chm";
// Passed with kHelpFile to HelpOpener; it is used only after the default topic has opened.
constexpr int kHelpContext = 47;
// Set in the constructor and again in the asker.
constexpr char kSongInformationCaption[] = "Enter Song Information";

// Room for every text of a field (its width less the terminating zero); the record cuts the UTF-8
// bytes again on a character boundary.
template <std::size_t N>
constexpr int fieldLength(const char (&)[N])
{
    // N counts the terminating zero, so a char[31] field allows 30.
    return int(N) - 1;
}

} // namespace

TID3InfoForm::TID3InfoForm(const platform::Messages& messages, platform::UrlOpener& urls, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_urls(urls)
{
    setObjectName(QStringLiteral("ID3InfoForm"));
    setWindowTitle(QString::fromLatin1(kSongInformationCaption));
    // Value-initialised only so that fieldLength can read the sizes of its arrays; its contents
    // are never used.
    const TID3InfoRecord widths{};
    const auto edit = [this](const char* name, int length) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setMaxLength(length);
        // textEdited fires only on user typing, not on setText, so loading the fields does not set
        // the flag.
        connect(line, &QLineEdit::textEdited, this, [this] { m_changed = true; });
        return line;
    };
    titleEdit = edit("titleEdit", fieldLength(widths.title));
    artistEdit = edit("artistEdit", fieldLength(widths.artist));
    albumEdit = edit("albumEdit", fieldLength(widths.album));
    yearEdit = edit("yearEdit", fieldLength(widths.year));
    commentEdit = edit("commentEdit", fieldLength(widths.comment));
    composerEdit = edit("composerEdit", fieldLength(widths.composer));
    copyrightEdit = edit("copyrightEdit", fieldLength(widths.copyright));
    languageEdit = edit("languageEdit", fieldLength(widths.language));
    linkEdit = edit("linkEdit", fieldLength(widths.link));

    genreComboBox = new QComboBox(this);
    genreComboBox->setObjectName(QStringLiteral("genreComboBox"));
    genreComboBox->setEditable(true);
    // A typed genre is not added to the list, but currentText still returns it on OK.
    genreComboBox->setInsertPolicy(QComboBox::NoInsert);
    genreComboBox->addItems(id3GenreNames());
    genreComboBox->lineEdit()->setMaxLength(fieldLength(widths.genre));
    // currentTextChanged also fires when loadFields sets the genre, which is one reason loadFields
    // clears the flag last.
    connect(genreComboBox, &QComboBox::currentTextChanged, this, [this] { m_changed = true; });

    TrackEdit = new QSpinBox(this);
    TrackEdit->setObjectName(QStringLiteral("TrackEdit"));
    // Wider than the valid range, so that a number out of it is typed and then refused on OK.
    TrackEdit->setRange(-999, 999);
    // valueChanged also fires on setValue during loading; loadFields clears the flag afterwards.
    connect(TrackEdit, &QSpinBox::valueChanged, this, [this] { m_changed = true; });

    ID3CheckBox = new QCheckBox(QStringLiteral("Use ID3 Tag Information to Autofill Podcast Information"), this);
    ID3CheckBox->setObjectName(QStringLiteral("ID3CheckBox"));
    RequiredLabel = new QLabel(QStringLiteral("Red indicates a required field"), this);
    RequiredLabel->setObjectName(QStringLiteral("RequiredLabel"));
    RequiredLabel->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Title:"), titleEdit);
    form->addRow(QStringLiteral("&Artist:"), artistEdit);
    form->addRow(QStringLiteral("Al&bum:"), albumEdit);
    form->addRow(QStringLiteral("&Year:"), yearEdit);
    form->addRow(QStringLiteral("&Genre:"), genreComboBox);
    form->addRow(QStringLiteral("T&rack:"), TrackEdit);
    form->addRow(QStringLiteral("Co&mment:"), commentEdit);
    form->addRow(QStringLiteral("Com&poser:"), composerEdit);
    form->addRow(QStringLiteral("Cop&yright:"), copyrightEdit);
    form->addRow(QStringLiteral("&Language:"), languageEdit);
    form->addRow(QStringLiteral("L&ink:"), linkEdit);

    auto* buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Enter triggers OK, so it goes through the track check too.
    OKButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    connect(OKButton, &QPushButton::clicked, this, &TID3InfoForm::okClicked);
    // Cancel leaves the record untouched; only okClicked writes to it.
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TID3InfoForm::helpClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ID3CheckBox);
    layout->addWidget(RequiredLabel);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

void TID3InfoForm::SetTagTarget(TID3InfoRecord* record, bool showAutofill, bool autofill)
{
    // Only stored here; the fields load on the next show, so this must be called before the window
    // is shown.
    m_record = record;
    m_autofill = autofill;
    ID3CheckBox->setVisible(showAutofill);
}

bool TID3InfoForm::autofillChecked() const
{
    return ID3CheckBox->isChecked();
}

void TID3InfoForm::showEvent(QShowEvent* event)
{
    // Loaded before the base showEvent so the window appears already filled; each show reloads and
    // drops edits not confirmed with OK.
    loadFields();
    QDialog::showEvent(event);
}

void TID3InfoForm::loadFields()
{
    const ID3InfoFields fields = fieldsFromRecord(m_record, QDate::currentDate().year());
    titleEdit->setText(fields.title);
    artistEdit->setText(fields.artist);
    albumEdit->setText(fields.album);
    yearEdit->setText(fields.year);
    commentEdit->setText(fields.comment);
    composerEdit->setText(fields.composer);
    copyrightEdit->setText(fields.copyright);
    languageEdit->setText(fields.language);
    linkEdit->setText(fields.link);
    TrackEdit->setValue(fields.track);
    const int genre = genreIndexOf(fields.genre);
    // A listed genre selects its item; any other text, such as "Podcast", becomes the edit text.
    if (genre >= 0)
        genreComboBox->setCurrentIndex(genre);
    else
        genreComboBox->setEditText(fields.genre);
    ID3CheckBox->setChecked(m_autofill);
    titleEdit->setFocus();
    // Cleared last because the genre and track setters above emit signals that set it.
    m_changed = false;
}

void TID3InfoForm::okClicked()
{
    // Commits text typed into the spin box but not yet parsed, so a typed "150" is seen as 150,
    // fails the range check, and the window stays open with the track focused.
    TrackEdit->interpretText();
    if (!trackNumberValid(TrackEdit->value())) {
        m_messages.ShowMessageBox(QString::fromLatin1(kBadTrackMessage), QString::fromLatin1(kRecorderCaption),
                                  platform::MB_OK | platform::MB_ICONERROR);
        TrackEdit->setFocus();
        return;
    }
    // Without a record, OK still checks the track and accepts, but fills nothing.
    if (m_record) {
        ID3InfoFields fields;
        fields.title = titleEdit->text();
        fields.artist = artistEdit->text();
        fields.album = albumEdit->text();
        fields.year = yearEdit->text();
        // currentText returns the typed text even when it is not a list item.
        fields.genre = genreComboBox->currentText();
        fields.comment = commentEdit->text();
        fields.composer = composerEdit->text();
        fields.copyright = copyrightEdit->text();
        fields.language = languageEdit->text();
        fields.link = linkEdit->text();
        fields.track = TrackEdit->value();
        recordFromFields(fields, *m_record);
    }
    accept();
}

void TID3InfoForm::helpClicked()
{
    platform::HelpOpener help(m_urls, m_messages.interaction(), m_messages.caption());
    // The context topic is opened only when the default topic opened.
    if (help.showDefaultTopic(QString::fromLatin1(kHelpFile)))
        help.showContext(QString::fromLatin1(kHelpFile), kHelpContext);
}

AskSongInformationFn makeSongInformationAsker(QWidget* parent, const platform::Messages& messages,
                                              platform::UrlOpener& urls)
{
    // messages and urls are captured by reference, so both must outlive the returned function.
    return [parent, &messages, &urls](TID3InfoRecord& info) {
        TID3InfoForm form(messages, urls, parent);
        form.setWindowTitle(QString::fromLatin1(kSongInformationCaption));
        // The autofill box is hidden and starts unticked.
        form.SetTagTarget(&info, false);
        // True only after OK passed the track check, when info has been filled in place.
        return form.exec() == QDialog::Accepted;
    };
}

} // namespace recorder
