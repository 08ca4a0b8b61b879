/*
 * Builds the overwrite question as a fixed-size dialog holding a wrapping message and four answer
 * buttons. Each button ends the modal loop with its OverwriteAnswer number. AskOverwrite reuses
 * one dialog for every file by replacing its text.
 */
#include "podcast/upload/FileOverwriteUnit.h"

#include "podcast/upload/UploadSequence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace podcast {

TOverwriteMessageForm::TOverwriteMessageForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OverwriteMessageForm"));
    setWindowTitle(tr("File Already Exists"));
    // CustomizeWindowHint with only WindowTitleHint asks for a title bar without the default
    // window buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    MessageLabel = new QLabel(tr("File Already Exists."), this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setMinimumWidth(360);
    auto* buttons = new QHBoxLayout;
    const auto add = [&](const char* name, const QString& caption, int answer) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        // done(answer) makes exec() return this button's number.
        connect(button, &QPushButton::clicked, this, [this, answer] { done(answer); });
        buttons->addWidget(button);
        return button;
    };
    QPushButton* yesToAll = add("YesToAllButton", tr("Yes To &All"), OverwriteYesToAll);
    add("YesButton", tr("&Yes"), OverwriteYes);
    add("NoButton", tr("&No"), OverwriteNo);
    add("CancelButton", tr("&Cancel"), OverwriteCancel);
    // Enter gives Yes To All.
    yesToAll->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessageLabel);
    layout->addLayout(buttons);
    // The dialog takes the size its layout needs, so a longer message makes it taller.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TOverwriteMessageForm::reject()
{
    done(OverwriteCancel);
}

int AskOverwrite(TOverwriteMessageForm& dialog, const QString& message)
{
    dialog.MessageLabel->setText(message);
    return dialog.exec();
}

} // namespace podcast
