#include "recorder/welcome/ModalRun.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace recorder {

namespace {

// Ends the loop when the window is no longer shown: it closed. A minimised window is hidden from
// the screen too, but stays visible to Qt, and its work goes on; restoring it shows it again.
class CloseWatcher : public QObject {
public:
    CloseWatcher(QWidget& window, QEventLoop& loop)
        : m_window(window)
        , m_loop(loop)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !m_window.isVisible())
            m_loop.quit();
        return false;
    }

private:
    QWidget& m_window;
    QEventLoop& m_loop;
};

} // namespace

void runModally(QWidget& window)
{
    QEventLoop loop;
    CloseWatcher watcher(window, loop);
    window.installEventFilter(&watcher);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    if (window.isVisible())
        loop.exec(QEventLoop::DialogExec);
    window.removeEventFilter(&watcher);
}

} // namespace recorder
