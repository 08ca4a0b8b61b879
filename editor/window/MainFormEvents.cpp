// The main window's events from outside its controls: files dropped on it, its state changed by
// the window manager, and the program's modal windows coming and going; and the start of another
// program.
#include "editor/window/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments, QDir::homePath());
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    // The file manager waits for the drop to end: the files are taken once it has.
    QMetaObject::invokeMethod(this, [this, paths] { m_drops.drop(paths); }, Qt::QueuedConnection);
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized())
        return;
    if (auto* fullScreen = findChild<QAction*>(QStringLiteral("ViewFillScreenMenu")))
        fullScreen->setEnabled(!isMaximized());
    if (auto* minimumSize = findChild<QAction*>(QStringLiteral("ViewMinimumSizeMenu")))
        minimumSize->setEnabled(isMaximized());
}

void TMainForm::modalWindowShownOrHidden(const QWidget& window, bool shown)
{
    if (&window == this || !window.isWindow() || !window.isModal())
        return;
    if (shown) {
        // The keyboard was this program's when the window came up: it comes back here after.
        m_keyboardLent = m_keyboardLent || QApplication::activeWindow() != nullptr;
        return;
    }
    if (!m_keyboardLent)
        return;
    // Checked once the hiding is over: a modal window may follow at once (the progress window after
    // a dialog), and the keyboard stays with it until it closes in turn.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_keyboardLent || QApplication::activeModalWidget())
                return;
            m_keyboardLent = false;
            if (isVisible() && !isActiveWindow())
                activateWindow();
        },
        Qt::QueuedConnection);
}
