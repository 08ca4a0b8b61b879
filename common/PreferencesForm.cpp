/*
 * Builds the recorder's preferences dialog from the shared preferences_ui pieces and keeps its
 * controls in step with RecorderPreferences. restore() copies the stored state into the controls
 * at construction, on each show, after a successful OK and on Cancel, so edits never outlive a
 * closing of the window. accept() gathers the controls into a RecorderPreferencesChoice and closes
 * the window only when RecorderPreferences takes it.
 */
#include "common/PreferencesForm.h"

#include "common/PreferencesPages.h"
#include "common/RecorderPreferences.h"
#include "platform/ui/HelpOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TPreferencesForm::TPreferencesForm(RecorderPreferences& preferences, platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_preferences(preferences)
    , m_help(help)
{
    setWindowTitle(QStringLiteral("Preferences"));

    PageControl = new QTabWidget(this);
    PageControl->addTab(makeGeneralPage(), QStringLiteral("General"));
    PageControl->addTab(makeDevicesPage(), QStringLiteral("Devices"));

    const preferences_ui::DialogButtons buttons = preferences_ui::makeDialogButtons(this, m_help != nullptr);
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    HelpButton = buttons.help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons.row);

    // m_help is used without a check: makeDialogButtons disables Help when m_help is null, and a
    // disabled button emits no clicks.
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        m_help->showContext(RecorderPreferences::helpFile(), RecorderPreferences::kHelpContext);
    });
    // Runs once both pages exist, since it sets controls on each of them.
    restore();
}

QWidget* TPreferencesForm::makeGeneralPage()
{
    auto* page = new QWidget;
    const preferences_ui::FolderGroup temp =
        preferences_ui::makeFolderGroup(QStringLiteral("Temporary Files"), page,
                                        {"TempPathEdit", "DefaultButton", "BrowseButton"},
                                        QStringLiteral("&Default"), QStringLiteral("Browse..."));
    TempPathEdit = temp.field;
    DefaultButton = temp.defaultButton;
    BrowseButton = temp.browseButton;
    // The buttons only change the field's text; nothing reaches the preferences before OK.
    preferences_ui::connectFolderButtons(temp, &RecorderPreferences::defaultFolderText, m_preferences);

    AlwaysTestLevelsCheckBox = new QCheckBox(QStringLiteral("&Always Show Test Levels"), page);
    AlwaysTestLevelsCheckBox->setObjectName(QStringLiteral("AlwaysTestLevelsCheckBox"));
    PreventSaturationCheckBox = new QCheckBox(QStringLiteral("&Prevent Saturation"), page);
    PreventSaturationCheckBox->setObjectName(QStringLiteral("PreventSaturationCheckBox"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(temp.group);
    layout->addWidget(AlwaysTestLevelsCheckBox);
    layout->addWidget(PreventSaturationCheckBox);
    layout->addStretch();
    return page;
}

QWidget* TPreferencesForm::makeDevicesPage()
{
    m_devices = preferences_ui::makeDevicesPage(QStringLiteral("Recording Device:"), QStringLiteral("Playback Device:"));
    InputDevicesComboBox = m_devices.input;
    OutputDevicesComboBox = m_devices.output;
    // The lists are filled once, at construction; restore() only selects entries in them.
    preferences_ui::fillDevices(m_devices, m_preferences);
    return m_devices.page;
}

void TPreferencesForm::restore()
{
    TempPathEdit->setText(m_preferences.tempFolder().field());
    AlwaysTestLevelsCheckBox->setChecked(m_preferences.GetAlwaysTestLevels());
    PreventSaturationCheckBox->setChecked(m_preferences.GetPreventSaturation());
    preferences_ui::restoreDevices(m_devices, m_preferences);
}

void TPreferencesForm::showEvent(QShowEvent* event)
{
    // Comes before restore() so the field reads the folder in use and not one pending for the next
    // start.
    m_preferences.showCurrentTempFolder();
    restore();
    QDialog::showEvent(event);
}

void TPreferencesForm::accept()
{
    RecorderPreferencesChoice choice;
    choice.tempFolder = TempPathEdit->text();
    choice.alwaysTestLevels = AlwaysTestLevelsCheckBox->isChecked();
    choice.preventSaturation = PreventSaturationCheckBox->isChecked();
    choice.inputPosition = InputDevicesComboBox->currentIndex();
    choice.outputPosition = OutputDevicesComboBox->currentIndex();
    // When the choice is refused the window stays open with the controls as the user left them.
    if (!m_preferences.accept(choice))
        return;
    // The controls are reloaded from the stored state, so they show what was stored, such as the
    // folder with its trailing "/".
    restore();
    QDialog::accept();
}

void TPreferencesForm::reject()
{
    restore();
    QDialog::reject();
}
