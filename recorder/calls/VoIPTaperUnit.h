#pragma once
// TVoIPTaperForm, "Callorix Archives": the call recorder's log in a grid, from which the user picks
// one call; its recording file is what the recorder or the podcast builder then loads. "Launch
// Callorix" starts the call recorder when it is installed beside the programs.
#include "recorder/calls/Conversation_Info.h"

#include <QDialog>

#include <functional>
#include <optional>

class QPushButton;
class QTableWidget;

namespace platform {
class Messages;
}

namespace recorder {

// Starts a program detached, with no arguments: false when it could not be started.
using StartCallRecorder = std::function<bool(const QString& program)>;

// The call recorder's program in the program folder.
QString callRecorderProgram();
// RecordVoIPConversationClick: starts the call recorder, or shows message 508 when it is not
// installed (or did not start). True when it was started.
bool launchCallRecorder(const platform::Messages& messages, const StartCallRecorder& start);

class TVoIPTaperForm : public QDialog {
    Q_OBJECT

public:
    TVoIPTaperForm(const platform::Messages& messages, StartCallRecorder start, QWidget* parent = nullptr);

    // Reads the log at logPath into the grid ("No Conversation Found." when it has no line); true.
    bool AppInitialize(const QString& logPath);
    // After OK: the call that "Import" took.
    const std::optional<ConversationRecord>& chosenCall() const { return m_chosen; }

private:
    void fillGrid();
    void ImportClick();
    void LaunchCallorixClick();

    const platform::Messages& m_messages;
    StartCallRecorder m_start;
    ConversationInfo m_log;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_import = nullptr;
    std::optional<ConversationRecord> m_chosen;
};

// The modal road of an import: the call log window on the user's log. The recording file of the
// call the user imported (empty when the chosen line names none); nothing when cancelled.
std::optional<QString> chooseRecordedCall(const platform::Messages& messages, const StartCallRecorder& start,
                                          QWidget* parent);

} // namespace recorder
