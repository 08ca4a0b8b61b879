#pragma once
// The main window's three position fields: the caret's position and the selection's start and
// end, each a sunken label that a click turns into an edit field while a document is shown and
// nothing plays or records (the position timer would move the caret under the typing). Enter
// or leaving the field hands the typed text to the view's rules (ViewFields), Escape hands none.
// The form of the positions (time or sample numbers) is kept in the editor's settings.

#include "editor/window/ViewFields.h"

#include <QObject>

#include <array>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace platform {
class Messages;
class SettingsStore;
} // namespace platform

class PositionFields : public QObject {
public:
    // Adds the fields to column, as children of parent. currentDisplay: the current document's
    // display, which takes the keys back after an edit; null without one. transportRunning: whether
    // a playback (paused or not) or a recording runs. The settings and the messages outlive the
    // fields.
    PositionFields(QWidget& parent, QBoxLayout& column, ViewFields& view, platform::SettingsStore& settings,
                   const platform::Messages& messages, std::function<QWidget*()> currentDisplay,
                   std::function<bool()> transportRunning);

    // Whether positions show as sample numbers, as the settings say; a value that cannot be read
    // gives the time form.
    static bool storedSampleForm(platform::SettingsStore& settings);
    // View > Minutes / Seconds (false) or Sample Number (true): kept in the settings (a failure is
    // told) and shown at once.
    void setSampleForm(bool samples);

    // A field's label and its edit field.
    void setText(PositionField field, const QString& text);
    // A field being edited goes back to its label without taking what was typed (playback starts).
    void leaveEditMode();

    // The edit mask of the three edit fields and the text an empty field shows.
    void setMasks(const QString& inputMask, const QString& emptyText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ViewFields& m_view;
    platform::SettingsStore& m_settings;
    const platform::Messages& m_messages;
    std::function<QWidget*()> m_currentDisplay;
    std::function<bool()> m_transportRunning;
    std::array<QLabel*, 3> m_labels{};
    std::array<QLineEdit*, 3> m_edits{};
};
