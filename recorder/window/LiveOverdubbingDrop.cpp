// Files dropped on the recording window: the encoder library or a zip archive holding it is
// installed where the programs look for the encoder; an audio file goes on the free pad under the
// mouse; anything else gets its message. Nothing is taken while the window is busy.
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/Log.h"
#include "recorder/pads/MusicPadPanel.h"
#include "recorder/window/DroppedFile.h"

#include "common/DroppedEncoder.h"
#include "controls/EQBmpBtn.h"
#include "controls/EQGroupBox.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

namespace recorder {

namespace {

constexpr int kBusyMessage = 434;
constexpr int kNotConvertible = 313;

QStringList localFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

void TLiveOvedubbingForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TLiveOvedubbingForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TLiveOvedubbingForm::dropEvent(QDropEvent* event)
{
    const QStringList paths = localFiles(event->mimeData());
    const QPoint pos = event->position().toPoint();
    event->acceptProposedAction();
    // The file manager waits for the drop to end: the files are taken once it has.
    QMetaObject::invokeMethod(this, [this, paths, pos] { takeDroppedFiles(paths, pos); }, Qt::QueuedConnection);
}

int TLiveOvedubbingForm::padSlotAt(const QPoint& pos) const
{
    if (!m_padPanel->isVisible() || !m_padPanel->geometry().contains(pos))
        return -1;
    for (QWidget* child = childAt(pos); child && child != this; child = child->parentWidget()) {
        for (int slot = 0; slot < kPadSlots; ++slot) {
            if (child == m_pads->button(slot))
                return slot;
        }
    }
    return -1;
}

void TLiveOvedubbingForm::takeDroppedFiles(const QStringList& paths, const QPoint& pos)
{
    DroppedFiles drop;
    drop.busy = m_busy.isBusy();
    drop.count = int(paths.size());
    if (!paths.isEmpty()) {
        drop.path = paths.constFirst();
        drop.isFolder = QFileInfo(drop.path).isDir();
    }
    const int slot = padSlotAt(pos);
    drop.overPad = slot >= 0;
    MusicPads& pads = m_pads->pads();
    drop.padPlaying = drop.overPad && pads.slot(pads.currentPage(), slot).playing;

    const platform::Messages& messages = m_services.messages;
    switch (decideDrop(drop)) {
    case DropAction::Ignore:
        return;
    case DropAction::Busy:
        messages.ShowMessageById(kBusyMessage, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    case DropAction::NotConvertible:
        messages.ShowErrorMessage(kNotConvertible);
        return;
    case DropAction::AssignPad:
        m_pads->assignDropped(slot, drop.path);
        return;
    case DropAction::InstallEncoder:
        break;
    }
    const BusyGuard busy(m_busy);
    const int code = installDroppedEncoder(drop.path, encoderInstallFolder());
    if (code == EncoderInstall::CopyFailed)
        qCWarning(lcRecorder) << "the dropped encoder" << drop.path << "was not installed";
    else
        messages.ShowMessageById(code, {}, platform::MB_OK);
}

} // namespace recorder
