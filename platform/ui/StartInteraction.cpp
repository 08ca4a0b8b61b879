/*
 * Wraps another Interaction and forwards every prompt to it unchanged, except message boxes whose
 * text exactly matches one held by holdTexts: those are only logged and never reach the inner
 * interaction.
 */
#include "platform/ui/StartInteraction.h"

#include "platform/base/Log.h"

namespace platform {

StartInteraction::StartInteraction(Interaction& inner)
    : m_inner(inner)
{
}

int StartInteraction::messageBox(const QString& text, const QString& caption, unsigned flags)
{
    if (m_held.contains(text)) {
        qCWarning(lcPlatform).noquote() << "not shown while starting:" << text;
        // Callers see the suppressed box as cancelled, so code that checks for a particular button
        // takes its cancel path.
        return IDCANCEL;
    }
    return m_inner.messageBox(text, caption, flags);
}

FileDialogResult StartInteraction::openFile(const FileDialogRequest& request)
{
    return m_inner.openFile(request);
}

FileDialogResult StartInteraction::saveFile(const FileDialogRequest& request)
{
    return m_inner.saveFile(request);
}

std::optional<QString> StartInteraction::chooseFolder(const QString& title, const QString& startFolder)
{
    return m_inner.chooseFolder(title, startFolder);
}

} // namespace platform
