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
    return editorSettings(settings).readBool({}, kSampleFormValue, samples) == 0 && samples;
}

void PositionFields::setSampleForm(bool samples)
{
    SettingsAccess access = editorSettings(m_settings);
    if (const int code = access.writeBool({}, kSampleFormValue, samples))
        m_messages.ShowErrorMessage(code);
    m_view.setPositionForm(samples);
}

void PositionFields::setText(PositionField field, const QString& text)
{
    m_labels[size_t(field)]->setText(text);
    m_edits[size_t(field)]->setText(text);
}

void PositionFields::setMasks(const QString& inputMask, const QString& emptyText)
{
    for (QLineEdit* edit : m_edits) {
        edit->setInputMask(inputMask);
        edit->setPlaceholderText(emptyText);
    }
}

void PositionFields::leaveEditMode()
{
    for (size_t i = 0; i < m_edits.size(); ++i)
        if (!m_edits[i]->isHidden())
            endEdit(PositionField(i), std::nullopt);
}

bool PositionFields::editable() const
{
    return m_currentDisplay() && !m_transportRunning();
}

void PositionFields::showEdit(PositionField field)
{
    QLineEdit* edit = m_edits[size_t(field)];
    edit->setText(m_labels[size_t(field)]->text());
    edit->show();
    edit->setFocus();
}

void PositionFields::endEdit(PositionField field, const std::optional<QString>& typed)
{
    // Hiding the field takes its focus away, which must not end the edit a second time: the
    // events of a hidden field are not handled.
    m_edits[size_t(field)]->hide();
    if (field == PositionField::Caret)
        m_view.endCaretEdit(typed);
    else
        m_view.endSelectionEdit(field, typed);
    if (QWidget* display = m_currentDisplay())
        display->setFocus();
}

bool PositionFields::endEditOnKey(PositionField field, int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        endEdit(field, m_edits[size_t(field)]->text());
    else if (key == Qt::Key_Escape)
        endEdit(field, std::nullopt);
    else
        return false;
    return true;
}

void PositionFields::PositionBoxClick()
{
    if (!editable())
        return;
    m_view.beginCaretEdit();
    showEdit(PositionField::Caret);
}

void PositionFields::StartSelectionBoxClick()
{
    if (editable())
        showEdit(PositionField::SelectionStart);
}

void PositionFields::EndSelectionBoxClick()
{
    if (editable())
        showEdit(PositionField::SelectionEnd);
}

void PositionFields::PositionMaskEditExit()
{
    endEdit(PositionField::Caret, m_edits[0]->text());
}

void PositionFields::StartSelectionMaskEditExit()
{
    endEdit(PositionField::SelectionStart, m_edits[1]->text());
}

void PositionFields::EndSelectionMaskEditExit()
{
    endEdit(PositionField::SelectionEnd, m_edits[2]->text());
}

bool PositionFields::PositionMaskEditKeyUp(int key)
{
    return endEditOnKey(PositionField::Caret, key);
}

bool PositionFields::StartSelectionMaskEditKeyUp(int key)
{
    return endEditOnKey(PositionField::SelectionStart, key);
}

bool PositionFields::EndSelectionMaskEditKeyUp(int key)
{
    return endEditOnKey(PositionField::SelectionEnd, key);
}

bool PositionFields::eventFilter(QObject* watched, QEvent* event)
{
    // The handlers of each field: a click on its label, leaving its edit field, a key in it. The
    // keys are taken on their press, where the edit field would take Enter itself.
    struct Handlers {
        void (PositionFields::*click)();
        void (PositionFields::*exit)();
        bool (PositionFields::*keyUp)(int key);
    };
    static constexpr std::array<Handlers, 3> kHandlers{{
        {&PositionFields::PositionBoxClick, &PositionFields::PositionMaskEditExit,
         &PositionFields::PositionMaskEditKeyUp},
        {&PositionFields::StartSelectionBoxClick, &PositionFields::StartSelectionMaskEditExit,
         &PositionFields::StartSelectionMaskEditKeyUp},
        {&PositionFields::EndSelectionBoxClick, &PositionFields::EndSelectionMaskEditExit,
         &PositionFields::EndSelectionMaskEditKeyUp},
    }};
    for (size_t i = 0; i < kHandlers.size(); ++i) {
        QLineEdit* edit = m_edits[i];
        if (watched == m_labels[i] && event->type() == QEvent::MouseButtonPress) {
            (this->*kHandlers[i].click)();
            return !edit->isHidden();
        }
        if (watched != edit || edit->isHidden())
            continue;
        if (event->type() == QEvent::KeyPress)
            return (this->*kHandlers[i].keyUp)(static_cast<QKeyEvent*>(event)->key());
        if (event->type() == QEvent::FocusOut)
            (this->*kHandlers[i].exit)();
        break;
    }
    return QObject::eventFilter(watched, event);
}
