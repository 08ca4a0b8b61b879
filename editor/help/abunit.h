#pragma once
// TAboutBox, the editor's about window: the edition picture with the product version, the maker's
// web address and the credit line; a click on the picture closes it, the web address opens the
// maker's home page, and "Show File &Versions..." lists the versions of the program folder's files.

#include <QDialog>

class QLabel;
class QPushButton;

namespace editor {
class WebLinks;
}

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    // links may be null: the web address then opens nothing.
    TAboutBox(const editor::WebLinks* links, QWidget* parent = nullptr);

    QLabel* EditionImage = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* WebLabel = nullptr;
    QLabel* CreditLabel = nullptr;
    QPushButton* GetVersionInfoButton = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The maker's home page, with the affiliate code.
    void WebLabelClick();
    void GetVersionInfoButtonClick();

    const editor::WebLinks* m_links;
};
