/*
 * Builds the podcast type dialog in code: a label, a combo box with the two types and the first
 * preselected, and OK and Cancel wired to accept and reject. selectedType reads the combo's index
 * after exec.
 */
#include "recorder/welcome/PodcastTypeUnit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace recorder {

TPodcastTypeForm::TPodcastTypeForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PodcastTypeForm"));
    setWindowTitle(QStringLiteral("Select Podcast Type"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("What type of Podcast do you want to create?"), this));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("PodcastTypeBox"));
    m_type->addItems({QStringLiteral("Podcast Basic"), QStringLiteral("Podcast With iTunes Tags")});
    m_type->setCurrentIndex(0);
    layout->addWidget(m_type);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int TPodcastTypeForm::selectedType() const
{
    // The index is the type number: 0 for the first item, 1 for the second.
    return m_type->currentIndex();
}

void TPodcastTypeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to OK after the base handling, so the keyboard starts on OK rather than on the
    // combo box.
    m_ok->setFocus();
}

} // namespace recorder
