/*
 * Runs the whole close-down through CloseDownHost calls, walking the documents from the highest
 * index down, so a close that drops its document from the list leaves the indexes still to visit
 * unchanged.
 */
#include "editor/save/CloseDown.h"

#include "editor/documents/Workspace.h"

CloseDownHost::~CloseDownHost() = default;

bool FormClose(CloseDownHost& host)
{
    host.setBusy(true);
    host.StopPlayback();
    host.stopRecording();
    for (int index = host.documentCount() - 1; index >= 0; --index) {
        if (host.CloseDocumentAt(index) == kCancelled) {
            host.showMainWindow();
            host.setBusy(false);
            return false;
        }
    }
    host.stopLevelTest();
    if (const int failure = host.saveSettings())
        host.showError(failure);
    host.releaseDevices();
    host.setBusy(false);
    return true;
}
