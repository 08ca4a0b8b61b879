#pragma once
// The pieces both programs' preferences windows are made of, so that they look and behave alike:
// a folder group (its field over "Default" and "Browse..."), the Devices page, the row of OK,
// Cancel and Help, and the filling of the device lists from the stored preferences.

#include <QString>

class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class DeviceChoice;
class PreferencesCore;

namespace preferences_ui {

struct FolderGroup {
    QGroupBox* group = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* defaultButton = nullptr;
    QPushButton* browseButton = nullptr;
};

// Object names of a folder group's controls, for the tests and the help's context.
struct FolderGroupNames {
    const char* field;
    const char* defaultButton;
    const char* browseButton;
};

// "Default" puts defaultText() into the field; "Browse..." puts browse(field's text) there.
FolderGroup makeFolderGroup(const QString& title, QWidget* page, const FolderGroupNames& names,
                            const QString& defaultCaption, const QString& browseCaption);
void connectFolderButtons(const FolderGroup& group, QString (*defaultText)(), const PreferencesCore& preferences);

struct DevicesPage {
    QWidget* page = nullptr;
    QComboBox* input = nullptr;
    QComboBox* output = nullptr;
};

DevicesPage makeDevicesPage(const QString& inputLabel, const QString& outputLabel);
// The lists hold the devices the preferences know of now.
void fillDevices(const DevicesPage& page, const PreferencesCore& preferences);
// The lists show the stored choices.
void restoreDevices(const DevicesPage& page, const PreferencesCore& preferences);

struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    QHBoxLayout* row = nullptr;
};

// OK (the default), Cancel and "&Help" at the right, wired to the dialog's accept and reject;
// Help is off when there is no help to show.
DialogButtons makeDialogButtons(QDialog* dialog, bool helpAvailable);

} // namespace preferences_ui
