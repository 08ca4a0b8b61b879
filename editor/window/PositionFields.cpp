/*
 * Shows the caret position and the selection's start and end as three sunken labels, each with a
 * hidden line edit stacked in the same 110×24 cell. Pressing a label while a display exists and
 * the transport is not running shows its edit, filled with the label's text. Return, Enter or loss
 * of focus hands the text to the view; Escape hands none. Index 0 is the caret and goes to
 * endCaretEdit, while indexes 1 and 2 go to endSelectionEdit as PositionField values, so the order
 * of the arrays must match that enum. The sample-form choice is kept in the editor settings and
 * passed to the view.
 */
#include "editor/window/PositionFields.h"

#include "common/EditorPreferences.h"
#include "common/SettingsAccess.h"
#include "platform/ui/Messages.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <optional>
#include <utility>

namespace {

constexpr char kSampleFormValue[] = "Position Display in Sample Format";

SettingsAccess editorSettings(platform::SettingsStore& store)
{
    return SettingsAccess(store, QString::fromLatin1(kEditorSettingsKey), {185, 186, 187});
}

} // namespace

PositionFields::PositionFields(QWidget& parent, QBoxLayout& column, ViewFields& view,
                               platform::SettingsStore& settings, const platform::Messages& messages,
                               std::function<QWidget*()> currentDisplay, std::function<bool()> transportRunning)
    : m_view(view)
    , m_settings(settings)
    , m_messages(messages)
    , m_currentDisplay(std::move(currentDisplay))
    , m_transportRunning(std::move(transportRunning))
{
    auto* row = new QHBoxLayout;
    const std::array<const char*, 3> labels{"PositionBox", "StartSelectionBox", "EndSelectionBox"};
    const std::array<const char*, 3> edits{"PositionMaskEdit", "StartSelectionMaskEdit", "EndSelectionMaskEdit"};
    const std::array<QString, 3> captions{QStringLiteral("Position:"), QStringLiteral("Selection Start:"),
                                          QStringLiteral("Selection End:")};
    for (size_t i = 0; i < 3; ++i) {
        row->addWidget(new QLabel(captions[i], &parent));
        auto* field = new QWidget(&parent);
        field->setFixedSize(110, 24);
        m_labels[i] = new QLabel(field);
        m_labels[i]->setObjectName(QString::fromLatin1(labels[i]));
        m_labels[i]->setFrameShape(QFrame::Panel);
        m_labels[i]->setFrameShadow(QFrame::Sunken);
        m_labels[i]->setGeometry(0, 0, 110, 24);
        m_labels[i]->installEventFilter(this);
        m_edits[i] = new QLineEdit(field);
        m_edits[i]->setObjectName(QString::fromLatin1(edits[i]));
        m_edits[i]->setGeometry(0, 0, 110, 24);
        m_edits[i]->hide();
        m_edits[i]->installEventFilter(this);
        row->addWidget(field);
        row->addSpacing(12);
    }
    row->addStretch();
    column.addLayout(row);
}

bool PositionFields::storedSampleForm(platform::SettingsStore& settings)
{
    bool samples = false;
    // A failed read or a false value both give false.
    return editorSettings(settings).readBool({}, kSampleFormValue, samples) == 0 && samples;
}

void PositionFields::setSampleForm(bool samples)
{
    SettingsAccess access = editorSettings(m_settings);
    // A failed write is reported, but the view still switches form.
    if (const int code = access.writeBool({}, kSampleFormValue, samples))
        m_messages.ShowErrorMessage(code);
    m_view.setPositionForm(samples);
}

void PositionFields::setText(PositionField field, const QString& text)
{
    // The label and its edit are given the same text, so the hidden edit stays in step with the
    // label.
    m_labels[size_t(field)]->setText(text);
    m_edits[size_t(field)]->setText(text);
}

void PositionFields::setMasks(const QString& inputMask, const QString& emptyText)
{
    // Only the edits take the mask and the placeholder text; the labels show plain text.
    for (QLineEdit* edit : m_edits) {
        edit->setInputMask(inputMask);
        edit->setPlaceholderText(emptyText);
    }
}

void PositionFields::leaveEditMode()
{
    // Each edit still shown is ended with no text, as Escape would end it, and focus goes back to
    // the display.
    for (size_t i = 0; i < m_edits.size(); ++i) {
        if (m_edits[i]->isHidden())
            continue;
        m_edits[i]->hide();
        if (i == 0)
            m_view.endCaretEdit(std::nullopt);
        else
            m_view.endSelectionEdit(PositionField(i), std::nullopt);
        if (QWidget* display = m_currentDisplay())
            display->setFocus();
    }
}

bool PositionFields::eventFilter(QObject* watched, QEvent* event)
{
    for (size_t i = 0; i < 3; ++i) {
        QLineEdit* edit = m_edits[i];
        // A press on a label opens its edit only while a display exists and the transport is
        // stopped.
        if (watched == m_labels[i] && event->type() == QEvent::MouseButtonPress && m_currentDisplay()
            && !m_transportRunning()) {
            // Only the caret field needs a begin call; the selection fields start editing at once.
            if (i == 0)
                m_view.beginCaretEdit();
            edit->setText(m_labels[i]->text());
            edit->show();
            edit->setFocus();
            return true;
        }
        // A hidden field is not being edited: hiding it below takes its focus away, which must not
        // end the edit a second time.
        if (watched != edit || edit->isHidden())
            continue;
        // The outer optional tells whether the edit ended; the inner one holds the text, or none
        // for Escape.
        std::optional<std::optional<QString>> ended;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ended = std::optional<QString>(edit->text());
            else if (key == Qt::Key_Escape)
                ended = std::optional<QString>();
        } else if (event->type() == QEvent::FocusOut) {
            ended = std::optional<QString>(edit->text());
        }
        if (!ended)
            continue;
        edit->hide();
        if (i == 0)
            m_view.endCaretEdit(*ended);
        else
            m_view.endSelectionEdit(PositionField(i), *ended);
        if (QWidget* display = m_currentDisplay())
            display->setFocus();
        // Key presses are consumed, so Return and Escape go no further; a focus loss is still
        // passed on to the edit.
        return event->type() == QEvent::KeyPress;
    }
    return QObject::eventFilter(watched, event);
}
