#include "platform/ui/ProgramMinimiser.h"

#include <QApplication>

namespace platform {

namespace {

// The program's own windows and dialogs; menus, tool tips and other passing windows are left alone.
bool isProgramWindow(const QWidget& widget)
{
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

} // namespace

void ProgramMinimiser::windowStateChanged(Qt::WindowStates old)
{
    const bool wasMinimised = old.testFlag(Qt::WindowMinimized);
    const bool minimised = m_window.isMinimized();
    if (!wasMinimised && minimised) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == &m_window || !isProgramWindow(*other) || !other->isVisible() || other->isMinimized())
                continue;
            m_minimised.emplace_back(other, other->windowState());
            other->setWindowState(other->windowState() | Qt::WindowMinimized);
        }
    } else if (wasMinimised && !minimised) {
        // A window the user restored or closed meanwhile is left as it is.
        for (const auto& [other, state] : std::exchange(m_minimised, {})) {
            if (other && other->isVisible() && other->isMinimized())
                other->setWindowState(state);
        }
    }
}

} // namespace platform
