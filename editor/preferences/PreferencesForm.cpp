/*
 * A modal tabbed dialog that mirrors EditorPreferences. Construction builds the General page, then
 * the Devices page, then the button row, and fills every control from the stored state. Each
 * showing refreshes the controls again. OK gathers the controls into one EditorPreferencesChoice
 * and lets the preferences accept or refuse it. The window closes only on acceptance. Cancel
 * resets the controls before closing.
 */
#include "editor/preferences/PreferencesForm.h"

#include "common/EditorPreferences.h"
#include "common/PreferencesPages.h"
#include "platform/ui/HelpOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace editor {

TPreferencesForm::TPreferencesForm(EditorPreferences& preferences, platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_preferences(preferences)
    , m_help(help)
{
    setObjectName(QStringLiteral("PreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // showOn relies on this order: tab 0 is General and tab 1 is Devices.
    PageControl->addTab(makeGeneralPage(), QStringLiteral("General"));
    PageControl->addTab(makeDevicesPage(), QStringLiteral("Devices"));

    // makeDialogButtons is told whether a help opener exists.
    const preferences_ui::DialogButtons buttons = preferences_ui::makeDialogButtons(this, m_help != nullptr);
    OkButton = buttons.ok;
    CancelButton = buttons.cancel;
    HelpButton = buttons.help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons.row);

    connect(HelpButton, &QPushButton::clicked, this,
            [this] { m_help->showContext(EditorPreferences::helpFile(), EditorPreferences::kHelpContext); });
    // The controls start from the stored preferences before the first showing.
    restore();
}

QWidget* TPreferencesForm::makeGeneralPage()
{
    auto* page = new QWidget;
    // The two folder groups use distinct accelerator letters (D and B here, e and r below) so they
    // don't clash on one page.
    const preferences_ui::FolderGroup temp =
        preferences_ui::makeFolderGroup(QStringLiteral("Temporary Files"), page,
                                        {"TempPathEdit", "DefaultButton", "BrowseButton"},
                                        QStringLiteral("&Default"), QStringLiteral("&Browse..."));
    TempPathEdit = temp.field;
    DefaultButton = temp.defaultButton;
    BrowseButton = temp.browseButton;
    // Each group's default button takes its text from its own getter: defaultFolderText for the
    // temporary folder and GetDefaultRipFolder for the library folder.
    preferences_ui::connectFolderButtons(temp, &EditorPreferences::defaultFolderText, m_preferences);
    const preferences_ui::FolderGroup rip =
        preferences_ui::makeFolderGroup(QStringLiteral("Music Library Folder"), page,
                                        {"RipPathEdit", "RipDefaultButton", "RipBrowseButton"},
                                        QStringLiteral("D&efault"), QStringLiteral("B&rowse..."));
    RipPathEdit = rip.field;
    RipDefaultButton = rip.defaultButton;
    RipBrowseButton = rip.browseButton;
    preferences_ui::connectFolderButtons(rip, &EditorPreferences::GetDefaultRipFolder, m_preferences);
    AlwaysTestLevelsCheckBox = new QCheckBox(QStringLiteral("&Always Show Test Levels"), page);
    AlwaysTestLevelsCheckBox->setObjectName(QStringLiteral("AlwaysTestLevelsCheckBox"));
    ShowSongInfoCheckBox = new QCheckBox(QStringLiteral("Show Song &Information Dialog Box"), page);
    ShowSongInfoCheckBox->setObjectName(QStringLiteral("ShowSongInfoCheckBox"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(temp.group);
    layout->addWidget(rip.group);
    layout->addWidget(AlwaysTestLevelsCheckBox);
    layout->addWidget(ShowSongInfoCheckBox);
    layout->addStretch();
    return page;
}

QWidget* TPreferencesForm::makeDevicesPage()
{
    // m_devices is kept so restore can reselect the stored devices in these lists.
    m_devices = preferences_ui::makeDevicesPage(QStringLiteral("&Recording Device:"), QStringLiteral("&Playback Device:"));
    InputDevicesComboBox = m_devices.input;
    OutputDevicesComboBox = m_devices.output;
    preferences_ui::fillDevices(m_devices, m_preferences);
    return m_devices.page;
}

void TPreferencesForm::restore()
{
    TempPathEdit->setText(m_preferences.tempFolder().field());
    RipPathEdit->setText(m_preferences.GetRipFolder());
    AlwaysTestLevelsCheckBox->setChecked(m_preferences.GetAlwaysTestLevels());
    ShowSongInfoCheckBox->setChecked(m_preferences.GetShowSongInfoDialog());
    preferences_ui::restoreDevices(m_devices, m_preferences);
}

bool TPreferencesForm::showOn(bool devicesPage)
{
    // The page is chosen before exec, which blocks until the dialog is accepted or rejected.
    PageControl->setCurrentIndex(devicesPage ? 1 : 0);
    return exec() == QDialog::Accepted;
}

void TPreferencesForm::showEvent(QShowEvent* event)
{
    // Runs before restore, which then reads the temporary folder's field through
    // tempFolder().field().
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
    // Devices are passed as list positions, and the preferences map them back to devices.
    choice.inputPosition = InputDevicesComboBox->currentIndex();
    choice.outputPosition = OutputDevicesComboBox->currentIndex();
    // On refusal the dialog stays open with what the user entered.
    if (!m_preferences.accept(choice))
        return;
    // After acceptance, the controls show the state as the preferences now store it.
    restore();
    QDialog::accept();
}

void TPreferencesForm::reject()
{
    // Without this, edits left after Cancel would show on the next showing until showEvent ran.
    restore();
    QDialog::reject();
}

} // namespace editor
