/*
 * A modal dialog lists a FormatChoice's entries in a combo box. AudioShowConvertDialog prepares
 * the choice from the caller's buffer and shows the dialog. On OK it hands the picked index back,
 * and the choice writes its record into the caller's buffer.
 */
#include "editor/dialogs/FormatChoiceForm.h"

#include "editor/dialogs/ChooseFormatHelpForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

using platform::codecs::FormatChoice;

TFormatChoiceForm::TFormatChoiceForm(const FormatChoice& choice, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormatChoiceForm"));
    setWindowTitle(caption);
    auto* form = new QFormLayout(this);
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("AttributesComboBox"));
    for (const FormatChoice::Entry& entry : choice.formats())
        m_formats->addItem(entry.text);
    // Starts on the choice's own selection, and the items are added in formats() order, so the
    // combo index is an index into choice.formats().
    m_formats->setCurrentIndex(choice.selected());
    m_formats->setMaxVisibleItems(16);
    form->addRow(QStringLiteral("&Attributes:"), m_formats);

    auto* row = new QHBoxLayout;
    row->addStretch();
    const auto button = [&](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        // No button is auto-default and only OK is the default, so Enter accepts whichever button
        // has focus.
        made->setAutoDefault(false);
        row->addWidget(made);
        return made;
    };
    QPushButton* ok = button("OkButton", QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button("CancelButton", QStringLiteral("Cancel")), &QPushButton::clicked, this, &QDialog::reject);
    // The help dialog opens modally over this dialog and returns to it when closed.
    connect(button("HelpButton", QStringLiteral("&Help")), &QPushButton::clicked, this, [this] {
        TChooseFormatHelpForm help(this);
        help.exec();
    });
    form->addRow(row);
}

int TFormatChoiceForm::selected() const
{
    return m_formats->currentIndex();
}

int TFormatChoiceForm::AudioShowConvertDialog(QWidget* parent, const QString& caption, uint8_t* buffer,
                                              uint32_t* sizeCell, uint32_t flags, const WaveFormatEx* source)
{
    FormatChoice choice(source, buffer, sizeCell, flags);
    // A nonzero code from prepare is returned at once, and no dialog is shown.
    if (const int code = choice.prepare(sizeCell))
        return code;
    TFormatChoiceForm dialog(choice, caption, parent);
    // Cancel skips select and accept and returns FormatChoice's cancel code.
    if (dialog.exec() != QDialog::Accepted)
        return FormatChoice::cancel();
    // The combo index goes back to the choice, which writes its record through buffer and sizeCell
    // and returns the result code.
    choice.select(dialog.selected());
    return choice.accept(buffer, sizeCell);
}
