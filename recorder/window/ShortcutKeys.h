#pragma once
// TShortcutKeysForm, "Shortcut Keys Information": the keys of the recording window.

#include <QDialog>

namespace recorder {

class TShortcutKeysForm : public QDialog {
    Q_OBJECT

public:
    explicit TShortcutKeysForm(QWidget* parent = nullptr);
};

} // namespace recorder
