/*
 * Builds a modal dialog with a label and a masked time field in one row and an OK button that
 * accepts. The parameterless constructor passes the fade-in caption and label.
 */
#include "recorder/tracks/FadeIn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

TFadeInOutForm::TFadeInOutForm(QWidget* parent)
    : TFadeInOutForm(QStringLiteral("Fade In"), QStringLiteral("Fade In Time (ss:mmm) :"), parent)
{
}

TFadeInOutForm::TFadeInOutForm(const QString& caption, const QString& label, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FadeInOutForm"));
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto* text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("FadeTimeLabel"));
    row->addWidget(text);
    auto* time = new QLineEdit(this);
    time->setObjectName(QStringLiteral("FadeTimeEdit"));
    // Each 9 of the mask takes one required digit, so a complete entry is two digits, a colon and
    // three digits.
    time->setInputMask(QStringLiteral("99:999"));
    row->addWidget(time);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace recorder
