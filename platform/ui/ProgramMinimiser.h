#pragma once
// Minimising a main window of the program (the recording window, the podcast builder) minimises the
// whole program, as the window's system menu always has: every other window of the program in sight
// goes down with it, and restoring the window brings each of them back in the state it had. Nothing
// is closed or hidden by it: the windows and their work stay as they were.

#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

namespace platform {

class ProgramMinimiser {
public:
    explicit ProgramMinimiser(QWidget& window)
        : m_window(window)
    {
    }

    // The window's state changed from old to the one it has now.
    void windowStateChanged(Qt::WindowStates old);

private:
    QWidget& m_window;
    // The windows minimised with it, and the states they had.
    std::vector<std::pair<QPointer<QWidget>, Qt::WindowStates>> m_minimised;
};

} // namespace platform
