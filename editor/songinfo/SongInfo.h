#pragma once
// TSongInfoForm, "Enter Song Information": edits the song information of the current document. OK
// puts the fields into the document's tags (they belong to the document from then on) and, when
// the document's file is saved, writes them into it at once; otherwise the next save does.

#include "editor/documents/DocumentRecord.h"
#include "editor/songinfo/SongInfoRules.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class HelpOpener;
class Messages;
} // namespace platform

// The preference "Song Info Dialog": whether the dialog shows before Save As.
struct SongInfoPreference {
    std::function<bool()> get;
    std::function<void(bool show)> set;
};

class TSongInfoForm : public QDialog {
    Q_OBJECT

public:
    // help may be null (the Help button is then disabled).
    TSongInfoForm(const platform::Messages& messages, SongInfoPreference preference, platform::HelpOpener* help,
                  QWidget* parent = nullptr);

    // Shows the dialog modally for the document: 1 after OK, 2 after Cancel. currentYear is the
    // year offered for a document without tags.
    int Show(TDocumentRecord& document, int currentYear);

    QLineEdit* titleEdit = nullptr;
    QLineEdit* artistEdit = nullptr;
    QLineEdit* albumEdit = nullptr;
    QLineEdit* composerEdit = nullptr;
    QLineEdit* yearEdit = nullptr;
    QLineEdit* commentEdit = nullptr;
    QLineEdit* languageEdit = nullptr;
    QLineEdit* copyrightEdit = nullptr;
    QLineEdit* linkEdit = nullptr;
    QComboBox* genreComboBox = nullptr;
    QSpinBox* TrackEdit = nullptr;
    QCheckBox* SongInfoCheckBox = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* HelpButton = nullptr;

public slots:
    void accept() override;

private:
    void showFields(const SongInfoFields& fields);
    SongInfoFields fields() const;

    const platform::Messages& m_messages;
    SongInfoPreference m_preference;
    TDocumentRecord* m_document = nullptr;
    bool m_changed = false;
};
