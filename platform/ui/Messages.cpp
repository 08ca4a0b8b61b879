/*
 * Looks up message texts by id, formats them with any arguments, and shows them through the
 * Interaction passed in, under the program's caption unless another is given. ShowErrorMessage
 * picks the icon, ShowMessageById resolves the text, and ShowMessageBox checks the thread before
 * the call reaches the Interaction.
 */
#include "platform/ui/Messages.h"

#include "platform/base/Log.h"
#include "platform/ui/MessageBoxButtons.h"

#include <QCoreApplication>
#include <QThread>

#include <utility>

namespace platform {

bool isGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // False while no application object exists, so boxes are refused until it is created.
    return app && QThread::currentThread() == app->thread();
}

Messages::Messages(StringTable table, Interaction& interaction, QString caption, QList<int> cancelIds)
    : m_table(std::move(table))
    , m_interaction(interaction)
    , m_caption(std::move(caption))
    , m_cancelIds(std::move(cancelIds))
{
}

void Messages::ShowErrorMessage(int id, const MessageArgs& args) const
{
    // Ids listed in cancelIds get the warning icon and every other id the error icon; the only
    // button is OK either way.
    ShowMessageById(id, args, MB_OK | (m_cancelIds.contains(id) ? MB_ICONWARNING : MB_ICONERROR));
}

void Messages::ShowMessageById(int id, const MessageArgs& args, unsigned flags) const
{
    const QString text = messageText(id, args);
    if (text.isEmpty()) {
        qCWarning(lcPlatform) << "message" << id << "has no text; nothing shown";
        return;
    }
    ShowMessageBox(text, m_caption, flags);
}

int Messages::ShowMessageBox(const QString& text, const QString& caption, unsigned flags) const
{
    if (!isGuiThread()) {
        qCCritical(lcPlatform).noquote() << "message box refused outside the GUI thread:" << text;
        // The caller receives the answer that dismissing the box would give, so it goes on as if
        // the user had closed it.
        return dismissAnswer(flags);
    }
    return m_interaction.messageBox(text, caption.isEmpty() ? m_caption : caption, flags);
}

QString Messages::messageText(int id, const MessageArgs& args) const
{
    const QString text = m_table.text(id);
    return args.isEmpty() ? text : formatMessage(text, args);
}

} // namespace platform
