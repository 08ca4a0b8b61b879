#pragma once
// TBatchProcessParamSelectionForm: the batch export's first dialog, where the user picks the
// format, the folder the files go to and two options. Next takes them only for a folder that
// exists; they are kept for the program's run.

#include "editor/export/BatchExport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform {
class HelpOpener;
class Messages;
} // namespace platform

inline constexpr char kBatchFolderMissingText[] =
    "Error: Output file path does not exist, please choose another location.";

class TBatchProcessParamSelectionForm : public QDialog {
    Q_OBJECT

public:
    // choices are the run's, read when the dialog shows and written by Next; tempFolder gives the
    // preferences' temporary folder (the default folder). help may be null.
    TBatchProcessParamSelectionForm(const platform::Messages& messages, BatchChoices& choices,
                                    std::function<QString()> tempFolder, platform::HelpOpener* help,
                                    QWidget* parent = nullptr);

    // Shows the dialog modally: true when Next stored the choices.
    bool Show();

    QComboBox* FormatSelectionComboBox = nullptr;
    QLineEdit* SaveLocationEditBox = nullptr;
    QPushButton* BrowseButton = nullptr;
    QPushButton* DefaultButton = nullptr;
    QCheckBox* EditMp3TagInfoCheckBox = nullptr;
    QCheckBox* Overwrightcheckbox = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* HelpBtn = nullptr;

public slots:
    void accept() override;

private:
    void formatChanged();
    void browse();

    const platform::Messages& m_messages;
    BatchChoices& m_choices;
    std::function<QString()> m_tempFolder;
};
