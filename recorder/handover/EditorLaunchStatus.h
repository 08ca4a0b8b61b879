#pragma once
// TEditorLaunchStatusForm: "Launching Zuq Editor. Please Wait..." while the editor starts. It
// closes as soon as the editor's window is there, or after 15 seconds. When an editor runs already
// the program is started without it: the running editor takes the file over from the new start.
//
// Whether the editor's window is there is asked on a thread of its own every 50 ms, so the window
// never waits for the answer; the window's 50 ms timer shows the dots and reads the answer.

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class QLabel;

namespace platform {
class Messages;
}

namespace recorder {

struct EditorLaunchServices {
    // Whether an editor window is there; called on another thread.
    std::function<bool()> editorRunning;
    // Starts the program detached from the recorder: false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
    std::chrono::milliseconds limit{15000};
    // Shows message 235 when no thread can wait for the editor's window; none: the log alone.
    const platform::Messages* messages = nullptr;
    // Runs body on a new thread; throws std::system_error when the system has none to give.
    std::function<std::thread(std::function<void()> body)> startThread = [](std::function<void()> body) {
        return std::thread(std::move(body));
    };
};

// Starts the program with QProcess::startDetached in the user's home folder.
bool startDetachedProgram(const QString& program, const QStringList& arguments);

class TEditorLaunchStatusForm : public QDialog {
    Q_OBJECT

public:
    TEditorLaunchStatusForm(EditorLaunchServices services, QWidget* parent = nullptr);
    ~TEditorLaunchStatusForm() override;

    // Starts the editor and, when none ran, waits for its window: false when the program could not
    // be started (logged; the caller tells the user). Without a thread to wait on, message 235 says
    // so and the window stays until it is closed or its limit has passed; the editor starts all the
    // same.
    bool LaunchEditor(const QString& program, const QStringList& arguments);
    // Whether the last launch saw the editor's window appear.
    bool editorFound() const { return m_found.load(); }

protected:
    void done(int result) override;

private:
    void tick();
    void stopProbe();

    EditorLaunchServices m_services;
    QLabel* m_dots = nullptr;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    int m_dotCount = 0;
    std::thread m_probe;
    std::atomic<bool> m_found{false};
    std::atomic<bool> m_stop{false};
};

} // namespace recorder
