/*
 * Takes a drop of files on the window when no recording runs. Only the first path counts: it is
 * opened as a document or installed as the encoder. The window is marked busy and playback is
 * stopped while this happens.
 */
#include "editor/window/DroppedFiles.h"

#include "common/DroppedEncoder.h"
#include "common/Log.h"
#include "platform/ui/Messages.h"

DroppedFiles::DroppedFiles(const platform::Messages& messages, DroppedFilesWiring wiring)
    : m_messages(messages)
    , m_wiring(std::move(wiring))
{
}

void DroppedFiles::drop(const QStringList& paths)
{
    if (paths.isEmpty() || m_wiring.recording())
        return;
    m_wiring.setBusy(true);
    m_wiring.StopPlayback();
    const QString& first = paths.constFirst();
    if (droppedFileKind(first) == DroppedFileKind::Other) {
        m_wiring.openFile(first);
    } else {
        // A failed copy is only logged. Every other result is shown to the user as the message
        // with that id.
        const int code = installDroppedEncoder(first, m_wiring.encoderFolder());
        if (code == EncoderInstall::CopyFailed)
            qCWarning(lcCommon) << "the dropped encoder" << first << "was not installed";
        else
            m_messages.ShowMessageById(code, {}, platform::MB_OK);
    }
    m_wiring.setBusy(false);
}
