/*
 * Builds the batch export's first dialog and carries the run's BatchChoices in and out of it. Show
 * copies the choices into the controls, falling back to the temporary folder when no folder was
 * chosen yet, and runs the dialog modally. accept writes the choices back only once the folder
 * field names an existing folder. The combo box's index maps straight onto BatchFormat, and the
 * tag editing box is enabled only while MP3 is selected. Cancel leaves the choices as Show left
 * them.
 */
#include "editor/export/BatchProcessParamSelectionUnit.h"

#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 61;
}

TBatchProcessParamSelectionForm::TBatchProcessParamSelectionForm(const platform::Messages& messages,
                                                                 BatchChoices& choices,
                                                                 std::function<QString()> tempFolder,
                                                                 platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_choices(choices)
    , m_tempFolder(std::move(tempFolder))
{
    setObjectName(QStringLiteral("BatchProcessParamSelectionForm"));
    setWindowTitle(m_messages.caption() + QStringLiteral(" Batch Processing"));
    auto* label =
        new QLabel(QStringLiteral("Batch Export will save all the currently opened files to selected format:"), this);
    label->setWordWrap(true);
    FormatSelectionComboBox = new QComboBox(this);
    FormatSelectionComboBox->setObjectName(QStringLiteral("FormatSelectionComboBox"));
    // The items follow the enum's order, MP3 at 0 and WMA at 1, because Show and accept cast
    // directly between the index and BatchFormat.
    FormatSelectionComboBox->addItems({QStringLiteral("MP3"), QStringLiteral("WMA")});
    SaveLocationEditBox = new QLineEdit(this);
    SaveLocationEditBox->setObjectName(QStringLiteral("SaveLocationEditBox"));
    BrowseButton = new QPushButton(QStringLiteral("..."), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setToolTip(QStringLiteral("Choose the folder"));
    BrowseButton->setAccessibleName(QStringLiteral("Choose the folder"));
    DefaultButton = new QPushButton(QStringLiteral("Default"), this);
    DefaultButton->setObjectName(QStringLiteral("DefaultButton"));
    EditMp3TagInfoCheckBox = new QCheckBox(QStringLiteral("Edit &ID3 Tag for each file"), this);
    EditMp3TagInfoCheckBox->setObjectName(QStringLiteral("EditMp3TagInfoCheckBox"));
    Overwrightcheckbox = new QCheckBox(QStringLiteral("&Overwrite existing files"), this);
    Overwrightcheckbox->setObjectName(QStringLiteral("Overwrightcheckbox"));
    Button1 = new QPushButton(QStringLiteral("&Next"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    HelpBtn = new QPushButton(QStringLiteral("&Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    // Without a help opener the Help button stays disabled, and the click handler checks for null
    // again.
    HelpBtn->setEnabled(help != nullptr);

    auto* formatLabel = new QLabel(QStringLiteral("&Format:"), this);
    formatLabel->setBuddy(FormatSelectionComboBox);
    auto* folderLabel = new QLabel(QStringLiteral("&Save location:"), this);
    folderLabel->setBuddy(SaveLocationEditBox);
    auto* grid = new QGridLayout;
    grid->addWidget(formatLabel, 0, 0);
    grid->addWidget(FormatSelectionComboBox, 0, 1, 1, 3);
    grid->addWidget(folderLabel, 1, 0);
    grid->addWidget(SaveLocationEditBox, 1, 1);
    grid->addWidget(BrowseButton, 1, 2);
    grid->addWidget(DefaultButton, 1, 3);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(HelpBtn);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addLayout(grid);
    column->addWidget(EditMp3TagInfoCheckBox);
    column->addWidget(Overwrightcheckbox);
    column->addLayout(buttons);
    setMinimumWidth(480);

    // Changing the format enables or disables the tag box at once.
    connect(FormatSelectionComboBox, &QComboBox::currentIndexChanged, this, [this] { formatChanged(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { browse(); });
    // Default asks for the temporary folder on each click, so a changed preference shows up, and
    // it replaces whatever was typed.
    connect(DefaultButton, &QPushButton::clicked, this,
            [this] { SaveLocationEditBox->setText(QDir::toNativeSeparators(m_tempFolder())); });
    connect(Button1, &QPushButton::clicked, this, &TBatchProcessParamSelectionForm::accept);
    connect(Button2, &QPushButton::clicked, this, &TBatchProcessParamSelectionForm::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [help] {
        if (help)
            help->showContext(QStringLiteral("ZuqEditor.chm"), kHelpContext);
    });
}

bool TBatchProcessParamSelectionForm::Show()
{
    // An empty folder is replaced in the choices themselves before the dialog runs, so the
    // replacement sticks even when the user cancels.
    if (m_choices.folder.isEmpty())
        m_choices.folder = m_tempFolder();
    SaveLocationEditBox->setText(QDir::toNativeSeparators(m_choices.folder));
    EditMp3TagInfoCheckBox->setChecked(m_choices.editTags);
    Overwrightcheckbox->setChecked(m_choices.overwrite);
    FormatSelectionComboBox->setCurrentIndex(int(m_choices.format));
    // Called directly because setCurrentIndex emits no signal when the index is already set, which
    // would leave the tag box as the last showing left it.
    formatChanged();
    // Accepted comes only through the accept override below, so true means the choices were
    // written.
    return exec() == QDialog::Accepted;
}

void TBatchProcessParamSelectionForm::formatChanged()
{
    EditMp3TagInfoCheckBox->setEnabled(FormatSelectionComboBox->currentIndex() == int(BatchFormat::Mp3));
}

void TBatchProcessParamSelectionForm::browse()
{
    // The folder picker starts at whatever the field holds, and no result leaves the field as it
    // was.
    const std::optional<QString> folder = m_messages.interaction().chooseFolder(
        QStringLiteral("Select a folder to save your files."), SaveLocationEditBox->text());
    if (folder)
        SaveLocationEditBox->setText(QDir::toNativeSeparators(*folder));
}

void TBatchProcessParamSelectionForm::accept()
{
    // The text is trimmed and stored with forward slashes, undoing the native separators the field
    // shows.
    const QString folder = QDir::fromNativeSeparators(SaveLocationEditBox->text().trimmed());
    // An empty field, or a path that is missing or is not a folder, keeps the dialog open with the
    // focus back on the field.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        m_messages.ShowMessageBox(QString::fromLatin1(kBatchFolderMissingText), {},
                                  platform::MB_OK | platform::MB_ICONERROR);
        SaveLocationEditBox->setFocus();
        return;
    }
    m_choices.folder = folder;
    // editTags is stored even for WMA, where the batch does not use it.
    m_choices.format = BatchFormat(FormatSelectionComboBox->currentIndex());
    m_choices.editTags = EditMp3TagInfoCheckBox->isChecked();
    m_choices.overwrite = Overwrightcheckbox->isChecked();
    QDialog::accept();
}
