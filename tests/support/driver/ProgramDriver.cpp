// A Qt generic plugin that the tests load into the real programs (QT_QPA_GENERIC_PLUGINS=vadriver,
// QT_PLUGIN_PATH naming the tests' plugin folder) to drive them through their own windows, as a
// person would: the test connects to the local socket VA_DRIVER_FOLDER/driver-<program> and sends
// one command a line; each gets one line of answer. Nothing of it is built into the programs.
//
//   ping                      ok
//   enabled NAME              1, 0, or missing: the widget or menu item of that objectName
//   click NAME                ok: a widget is clicked, a menu item triggered (after the answer, so
//                             a modal window it opens does not hold the answer up); disabled,
//                             hidden, blocked while another modal window is in front, or busy
//                             while the program waits for work of its own
//   modal                     objectName<TAB>title of the modal window in front, or none
//   modaltext                 the text of the message box in front
//   button TEXT               ok: clicks the button of the modal window whose caption is TEXT
//                             (without "&")
//   file PATH                 ok: the file dialog in front takes PATH and is accepted
//   title                     the title of the program's visible main window (no modal one)
//   text NAME                 the text of a label (its lines joined), a line edit, or the message of
//                             a status bar
//   type NAME TEXT            ok: replaces the text of a line edit (typed, then left) or a memo
//   row NAME N                ok: selects row N of a list, table or tree
//   key NAME KEY              ok: a key (QKeySequence text, such as "Ctrl+A") pressed on the widget
//   quit                      ok: the program ends its event loop
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

QObject* findNamed(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (auto* widget = top->findChild<QWidget*>(name))
            return widget;
        if (auto* action = top->findChild<QAction*>(name))
            return action;
    }
    return nullptr;
}

bool isEnabled(QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isEnabled();
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isEnabled();
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// The window a widget, or a menu item through its menus, belongs to.
QWidget* ownerWindow(QObject* object)
{
    QWidget* widget = qobject_cast<QWidget*>(object);
    if (auto* action = qobject_cast<QAction*>(object))
        widget = qobject_cast<QWidget*>(action->parent());
    while (qobject_cast<QMenu*>(widget) && widget->parentWidget())
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

// Whether the program is inside an event loop that no modal window runs: a job's wait, which serves
// timers and sockets (this driver's too) but leaves a person's input queued until it ends. A click
// delivered there would run inside the work the program is waiting for.
bool waitingForItsOwnWork()
{
    int modalWindows = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        modalWindows += top->isVisible() && top->isModal();
    return QThread::currentThread()->loopLevel() > 1 + modalWindows;
}

// After the answer has gone: a click may open a modal window whose loop would hold it up.
void later(std::function<void()> body)
{
    QTimer::singleShot(0, qApp, std::move(body));
}

// A person's input: held, as the program holds it, while the program waits for work of its own.
void asInput(std::function<void()> body)
{
    if (!waitingForItsOwnWork()) {
        body();
        return;
    }
    QTimer::singleShot(10, qApp, [body = std::move(body)]() mutable { asInput(std::move(body)); });
}

class ProgramDriver : public QObject {
public:
    ProgramDriver()
    {
        // The program sets itself up first; its name is its file's.
        QTimer::singleShot(0, this, [this] { listen(); });
    }

private:
    void listen()
    {
        const QString folder = qEnvironmentVariable("VA_DRIVER_FOLDER");
        if (folder.isEmpty())
            return;
        const QString name = folder + QStringLiteral("/driver-") + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!m_server.listen(name))
            qWarning("the test driver cannot listen at %s: %s", qPrintable(name), qPrintable(m_server.errorString()));
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    while (socket->canReadLine()) {
                        const QString line = QString::fromUtf8(socket->readLine()).chopped(1);
                        socket->write(run(line).toUtf8() + '\n');
                        socket->flush();
                    }
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString run(const QString& line)
    {
        const int space = line.indexOf(QLatin1Char(' '));
        const QString command = space < 0 ? line : line.left(space);
        const QString argument = space < 0 ? QString() : line.mid(space + 1);
        if (command == QLatin1String("ping"))
            return QStringLiteral("ok");
        if (command == QLatin1String("enabled")) {
            QObject* object = findNamed(argument);
            return object ? (isEnabled(object) ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("missing");
        }
        if (command == QLatin1String("click"))
            return click(argument);
        if (command == QLatin1String("modal")) {
            QWidget* modal = QApplication::activeModalWidget();
            return modal ? modal->objectName() + QLatin1Char('\t') + modal->windowTitle() : QStringLiteral("none");
        }
        if (command == QLatin1String("modaltext")) {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box ? box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QStringLiteral("none");
        }
        if (command == QLatin1String("button"))
            return modalButton(argument);
        if (command == QLatin1String("file")) {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return QStringLiteral("no file dialog");
            later([dialog = QPointer<QFileDialog>(dialog), argument] {
                if (!dialog)
                    return;
                // As typed into the name box: the whole path, whatever the filter shows.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(argument);
                else
                    dialog->selectFile(argument);
                QMetaObject::invokeMethod(dialog.data(), "accept");
            });
            return QStringLiteral("ok");
        }
        if (command == QLatin1String("title")) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isWindow() && !qobject_cast<QDialog*>(top) && top->objectName() != QLatin1String("QMenu"))
                    return top->windowTitle();
            return QStringLiteral("none");
        }
        if (command == QLatin1String("text")) {
            QObject* object = findNamed(argument);
            if (auto* label = qobject_cast<QLabel*>(object))
                return label->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
            if (auto* bar = qobject_cast<QStatusBar*>(object))
                return bar->currentMessage();
            if (auto* edit = qobject_cast<QLineEdit*>(object))
                return edit->text();
            return QStringLiteral("missing");
        }
        if (command == QLatin1String("type")) {
            const int at = argument.indexOf(QLatin1Char(' '));
            QObject* field = findNamed(argument.left(at));
            const QString text = at < 0 ? QString() : argument.mid(at + 1);
            if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
                memo->setPlainText(text);
                return QStringLiteral("ok");
            }
            if (auto* memo = qobject_cast<QTextEdit*>(field)) {
                memo->setPlainText(text);
                return QStringLiteral("ok");
            }
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(field);
            if (!edit)
                return QStringLiteral("missing");
            // As a person types it: the edit signals each change, then that the editing is done
            // (after the answer: what the program does then may open a modal window).
            later([edit, text] {
                if (!edit)
                    return;
                edit->selectAll();
                edit->del();
                QTest::keyClicks(edit, text);
                QMetaObject::invokeMethod(edit, "editingFinished");
            });
            return QStringLiteral("ok");
        }
        if (command == QLatin1String("row")) {
            const int at = argument.indexOf(QLatin1Char(' '));
            auto* view = qobject_cast<QAbstractItemView*>(findNamed(argument.left(at)));
            if (!view || !view->model())
                return QStringLiteral("missing");
            const int row = argument.mid(at + 1).toInt();
            const QModelIndex index = view->model()->index(row, 0);
            if (!index.isValid())
                return QStringLiteral("no row");
            view->setCurrentIndex(index);
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return QStringLiteral("ok");
        }
        if (command == QLatin1String("key")) {
            const int at = argument.indexOf(QLatin1Char(' '));
            QPointer<QWidget> widget = qobject_cast<QWidget*>(findNamed(argument.left(at)));
            const QKeySequence key(argument.mid(at + 1));
            if (!widget || key.isEmpty())
                return QStringLiteral("missing");
            later([widget, key] {
                if (widget)
                    QTest::keyClick(widget, key[0].key(), key[0].keyboardModifiers());
            });
            return QStringLiteral("ok");
        }
        if (command == QLatin1String("quit")) {
            later([] { QCoreApplication::exit(0); });
            return QStringLiteral("ok");
        }
        return QStringLiteral("unknown command");
    }

    QString click(const QString& name)
    {
        QPointer<QObject> object = findNamed(name);
        if (!object)
            return QStringLiteral("missing");
        if (!isEnabled(object))
            return QStringLiteral("disabled");
        if (auto* widget = qobject_cast<QWidget*>(object.data()); widget && !widget->isVisible())
            return QStringLiteral("hidden");
        // A person cannot reach a window under a modal one.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QWidget* owner = ownerWindow(object.data());
            if (owner && owner != modal)
                return QStringLiteral("blocked");
        }
        if (waitingForItsOwnWork())
            return QStringLiteral("busy");
        later([object] {
            asInput([object] {
                if (auto* action = qobject_cast<QAction*>(object.data()))
                    action->trigger();
                else if (auto* widget = qobject_cast<QWidget*>(object.data()))
                    QTest::mouseClick(widget, Qt::LeftButton);
            });
        });
        return QStringLiteral("ok");
    }

    QString modalButton(const QString& text)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return QStringLiteral("none");
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (plain(button->text()) == text && button->isVisible()) {
                later([button = QPointer<QAbstractButton>(button)] {
                    if (button)
                        button->click();
                });
                return QStringLiteral("ok");
            }
        return QStringLiteral("no button");
    }

    QLocalServer m_server;
};

} // namespace

class ProgramDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("vadriver"), Qt::CaseInsensitive) == 0 ? new ProgramDriver : nullptr;
    }
};

#include "ProgramDriver.moc"
