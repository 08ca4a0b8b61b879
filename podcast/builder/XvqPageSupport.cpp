/*
 * Builds the named controls that the content pages are made of, and routes their messages through
 * the context's messages object. Each helper creates a Qt widget under parent and sets its object
 * name from the given Latin-1 name. The message helpers fall back to the podcast log when the
 * context holds no messages object.
 */
#include "podcast/builder/XvqPageSupport.h"

#include "platform/ui/Messages.h"
#include "podcast/Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace podcast {

int showXvqMessage(const XvqContext& context, const QString& text, unsigned flags)
{
    if (context.messages == nullptr) {
        qCWarning(lcPodcast) << "builder message without a window to show it:" << text;
        // With no window, the answer is IDCANCEL, the same as a cancelled box, so a caller that
        // asked a question takes no action.
        return platform::IDCANCEL;
    }
    return context.messages->ShowMessageBox(text, QString::fromLatin1(kXvqCaption), flags);
}

void showXvqError(const XvqContext& context, int id)
{
    if (context.messages == nullptr) {
        qCWarning(lcPodcast) << "builder message" << id << "without a window to show it";
        return;
    }
    context.messages->ShowErrorMessage(id);
}

QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit* namedEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLineEdit* namedReadOnlyEdit(const char* name, QWidget* parent)
{
    QLineEdit* edit = namedEdit(name, parent);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* namedMemo(const char* name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    // Tab moves the focus to the next field instead of typing a tab character into the text.
    memo->setTabChangesFocus(true);
    return memo;
}

QLabel* namedLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* buddyLabel(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    // The buddy makes the caption's & accelerator focus the field. This label gets no object name.
    label->setBuddy(field);
    return label;
}

void addNavigationRow(QBoxLayout* layout, QPushButton* back, QPushButton* next)
{
    // The stretch pushes Next to the right edge; without Next the row holds only Back and the
    // stretch. The row goes into layout, which takes it over.
    auto* row = new QHBoxLayout;
    row->addWidget(back);
    row->addStretch(1);
    if (next != nullptr)
        row->addWidget(next);
    layout->addLayout(row);
}

} // namespace podcast
