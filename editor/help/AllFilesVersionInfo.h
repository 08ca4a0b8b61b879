#pragma once
// TVersionInfoForm, "File Versions Info...": the program files of the program folder and its
// subfolders with their versions, which the user can copy to the clipboard.

#include <QDialog>

class QPushButton;
class QTreeWidget;

class TVersionInfoForm : public QDialog {
    Q_OBJECT

public:
    // folder: where the files are listed; empty: the program folder.
    explicit TVersionInfoForm(QWidget* parent = nullptr, QString folder = {});

    QTreeWidget* VersionInfoListView = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CopyButtonClick();

    QString m_folder;
};
