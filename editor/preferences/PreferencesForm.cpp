#include "editor/preferences/PreferencesForm.h"

#include "common/EditorPreferences.h"
#include "platform/ui/HelpOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace editor {

namespace {

// A folder's group: its field over its "&Default" and "&Browse..." buttons.
QGroupBox* folderGroup(const QString& title, QWidget* page, QLineEdit*& field, QPushButton*& defaultButton,
                       QPushButton*& browseButton, const char* fieldName, const char* defaultName,
                       const char* browseName, const QString& defaultCaption, const QString& browseCaption)
{
    auto* group = new QGroupBox(title, page);
    field = new QLineEdit(group);
    field->setObjectName(QString::fromLatin1(fieldName));
    field->setMinimumWidth(360);
    defaultButton = new QPushButton(defaultCaption, group);
    defaultButton->setObjectName(QString::fromLatin1(defaultName));
    browseButton = new QPushButton(browseCaption, group);
    browseButton->setObjectName(QString::fromLatin1(browseName));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(defaultButton);
    buttons->addWidget(browseButton);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(field);
    layout->addLayout(buttons);
    return group;
}

} // namespace

TPreferencesForm::TPreferencesForm(EditorPreferences& preferences, platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_preferences(preferences)
    , m_help(help)
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(makeGeneralPage(), QStringLiteral("General"));
    PageControl->addTab(makeDevicesPage(), QStringLiteral("Devices"));

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setEnabled(m_help != nullptr);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {OkButton, CancelButton, HelpButton})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, &TPreferencesForm::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TPreferencesForm::reject);
    connect(HelpButton, &QPushButton::clicked, this,
            [this] { m_help->showContext(EditorPreferences::helpFile(), EditorPreferences::kHelpContext); });
    connect(DefaultButton, &QPushButton::clicked, this,
            [this] { TempPathEdit->setText(EditorPreferences::defaultFolderText()); });
    connect(BrowseButton, &QPushButton::clicked, this,
            [this] { TempPathEdit->setText(m_preferences.browseFolder(TempPathEdit->text())); });
    connect(RipDefaultButton, &QPushButton::clicked, this,
            [this] { RipPathEdit->setText(EditorPreferences::GetDefaultRipFolder()); });
    connect(RipBrowseButton, &QPushButton::clicked, this,
            [this] { RipPathEdit->setText(m_preferences.browseFolder(RipPathEdit->text())); });
    fillDevices();
    restore();
}

QWidget* TPreferencesForm::makeGeneralPage()
{
    auto* page = new QWidget;
    QGroupBox* temp = folderGroup(QStringLiteral("Temporary Files"), page, TempPathEdit, DefaultButton, BrowseButton,
                                  "TempPathEdit", "DefaultButton", "BrowseButton", QStringLiteral("&Default"),
                                  QStringLiteral("&Browse..."));
    QGroupBox* rip = folderGroup(QStringLiteral("Music Library Folder"), page, RipPathEdit, RipDefaultButton,
                                 RipBrowseButton, "RipPathEdit", "RipDefaultButton", "RipBrowseButton",
                                 QStringLiteral("D&efault"), QStringLiteral("B&rowse..."));
    AlwaysTestLevelsCheckBox = new QCheckBox(QStringLiteral("&Always Show Test Levels"), page);
    AlwaysTestLevelsCheckBox->setObjectName(QStringLiteral("AlwaysTestLevelsCheckBox"));
    ShowSongInfoCheckBox = new QCheckBox(QStringLiteral("Show Song &Information Dialog Box"), page);
    ShowSongInfoCheckBox->setObjectName(QStringLiteral("ShowSongInfoCheckBox"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(temp);
    layout->addWidget(rip);
    layout->addWidget(AlwaysTestLevelsCheckBox);
    layout->addWidget(ShowSongInfoCheckBox);
    layout->addStretch();
    return page;
}

QWidget* TPreferencesForm::makeDevicesPage()
{
    auto* page = new QWidget;
    InputDevicesComboBox = new QComboBox(page);
    InputDevicesComboBox->setObjectName(QStringLiteral("InputDevicesComboBox"));
    OutputDevicesComboBox = new QComboBox(page);
    OutputDevicesComboBox->setObjectName(QStringLiteral("OutputDevicesComboBox"));
    auto* layout = new QFormLayout(page);
    layout->addRow(QStringLiteral("&Recording Device:"), InputDevicesComboBox);
    layout->addRow(QStringLiteral("&Playback Device:"), OutputDevicesComboBox);
    return page;
}

void TPreferencesForm::fillDevices()
{
    const auto fill = [](QComboBox* box, const DeviceChoice& devices) {
        box->clear();
        for (const DeviceEntry& entry : devices.entries())
            box->addItem(entry.description);
    };
    fill(InputDevicesComboBox, m_preferences.inputDevices());
    fill(OutputDevicesComboBox, m_preferences.outputDevices());
}

void TPreferencesForm::restore()
{
    TempPathEdit->setText(m_preferences.tempFolder().field());
    RipPathEdit->setText(m_preferences.GetRipFolder());
    AlwaysTestLevelsCheckBox->setChecked(m_preferences.GetAlwaysTestLevels());
    ShowSongInfoCheckBox->setChecked(m_preferences.GetShowSongInfoDialog());
    InputDevicesComboBox->setCurrentIndex(m_preferences.inputDevices().storedPosition());
    OutputDevicesComboBox->setCurrentIndex(m_preferences.outputDevices().storedPosition());
}

bool TPreferencesForm::showOn(bool devicesPage)
{
    PageControl->setCurrentIndex(devicesPage ? 1 : 0);
    return exec() == QDialog::Accepted;
}

void TPreferencesForm::showEvent(QShowEvent* event)
{
    m_preferences.showCurrentTempFolder();
    restore();
    QDialog::showEvent(event);
}

void TPreferencesForm::accept()
{
    EditorPreferencesChoice choice;
    choice.tempFolder = TempPathEdit->text();
    choice.ripFolder = RipPathEdit->text();
    choice.alwaysTestLevels = AlwaysTestLevelsCheckBox->isChecked();
    choice.showSongInfoDialog = ShowSongInfoCheckBox->isChecked();
    choice.inputPosition = InputDevicesComboBox->currentIndex();
    choice.outputPosition = OutputDevicesComboBox->currentIndex();
    if (!m_preferences.accept(choice))
        return;
    restore();
    QDialog::accept();
}

void TPreferencesForm::reject()
{
    restore();
    QDialog::reject();
}

} // namespace editor
