#pragma once
// The editor's "Preferences" window: a General page (the temporary folder and the music library
// folder, each with "&Default" and "&Browse...", the level-test switch and the song-information
// dialog's switch) and a Devices page (the recording and playback devices), with OK, Cancel and
// Help. It shows the state of EditorPreferences and hands OK to it; Cancel and any other way of
// closing put the controls back to the stored state.

#include "common/PreferencesPages.h"

#include <QDialog>

class EditorPreferences;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class HelpOpener;
}

namespace editor {

class TPreferencesForm : public QDialog {
    Q_OBJECT

public:
    // preferences must be loaded already and outlive the window. help may be null (no help).
    TPreferencesForm(EditorPreferences& preferences, platform::HelpOpener* help, QWidget* parent = nullptr);

    // Shows the window modally on its General or Devices page: true after OK.
    bool showOn(bool devicesPage);

    QTabWidget* PageControl = nullptr;
    QLineEdit* TempPathEdit = nullptr;
    QPushButton* DefaultButton = nullptr;
    QPushButton* BrowseButton = nullptr;
    QLineEdit* RipPathEdit = nullptr;
    QPushButton* RipDefaultButton = nullptr;
    QPushButton* RipBrowseButton = nullptr;
    QCheckBox* AlwaysTestLevelsCheckBox = nullptr;
    QCheckBox* ShowSongInfoCheckBox = nullptr;
    QComboBox* InputDevicesComboBox = nullptr;
    QComboBox* OutputDevicesComboBox = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGeneralPage();
    QWidget* makeDevicesPage();
    // The device lists as the preferences have them now.
    // The controls from the stored state.
    void restore();

    EditorPreferences& m_preferences;
    platform::HelpOpener* m_help;
    preferences_ui::DevicesPage m_devices;
};

} // namespace editor
