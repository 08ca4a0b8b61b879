/*
 * Sends every event delivered through notify to deliverReportingExceptions, so that an exception
 * escaping a handler becomes a false result for that event rather than ending the program.
 */
#include "editor/start/EditorApplication.h"

#include "common/Log.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <exception>

bool deliverReportingExceptions(const std::function<bool()>& deliver, const platform::Messages* messages)
{
    try {
        return deliver();
    } catch (const std::exception& error) {
        // The exception's what() is read as local 8-bit text, and that same text goes both to the
        // log and to the message box.
        const QString text = QString::fromLocal8Bit(error.what());
        qCCritical(lcCommon).noquote() << "an event's handling failed:" << text;
        if (messages)
            messages->interaction().messageBox(text, messages->caption(), platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
}

EditorApplication::EditorApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool EditorApplication::notify(QObject* receiver, QEvent* event)
{
    // m_messages is read at each delivery, so a call to setMessages takes effect from the next
    // event on.
    return deliverReportingExceptions([&] { return QApplication::notify(receiver, event); }, m_messages);
}
