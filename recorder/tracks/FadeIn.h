#pragma once
// TFadeInOutForm, "Fade In" or "Fade Out": a fade time typed as seconds and milliseconds
// ("ss:mmm"); OK closes it.
#include <QDialog>

namespace recorder {

class TFadeInOutForm : public QDialog {
    Q_OBJECT

public:
    explicit TFadeInOutForm(QWidget* parent = nullptr);
    // The window for a fade out, or in with its own caption and label.
    TFadeInOutForm(const QString& caption, const QString& label, QWidget* parent = nullptr);
};

} // namespace recorder
