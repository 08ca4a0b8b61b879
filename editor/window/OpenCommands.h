#pragma once
// File > New and File > Open, and the opening of a command line's files, without the windows: the
// format or file asked, the workspace's open, and what it reports to the user (its message, the
// lack of room in the temporary folder, the file information's failure, or the question about the
// missing MP3 component).

#include "editor/documents/Workspace.h"
#include "editor/window/ControlStates.h"

#include "platform/wave/WaveFormat.h"

#include <QString>

#include <functional>
#include <optional>

class ViewFields;

namespace platform {
class Messages;
}

struct OpenCommandsWiring {
    // The main window's busy flag.
    std::function<bool()> busy;
    std::function<void(bool)> setBusy;
    // The recording-format dialog: the format chosen, none on Cancel.
    std::function<std::optional<WaveFormatEx>()> chooseFormat;
    // The current document's page, caption, fields and controls.
    std::function<void()> showCurrentDocument;
    // A file was opened: Paste is offered while the clipboard holds audio.
    std::function<void()> offerPaste;
    // Opens the maker's web page at the path.
    std::function<void(const QString& path)> openWebPage;
};

class OpenCommands {
public:
    // The workspace, view, panel and messages outlive the commands.
    OpenCommands(Workspace& workspace, ViewFields& view, ControlPanel& panel, const platform::Messages& messages,
                 OpenCommandsWiring wiring);

    // File > New: nothing while busy.
    void fileNew();
    // A new document in the format the user chooses, shown: none when the user cancelled, else the
    // workspace's code (its failure told).
    std::optional<int> NewDocument();
    // File > Open: nothing while busy.
    void fileOpen();
    // A recent file of the File menu: nothing while busy (a recording keeps the window busy).
    void OpenRecentFile(const QString& path);
    // Opens a file of a command line as the recorder's track of the role: 0 or the workspace's code,
    // told unless it is the missing MP3 component's.
    int openFile(const QString& path, TrackRole role);
    // Tells what an open of the workspace reports.
    void report(const WorkspaceResult& result);
    // The question about the missing MP3 component; Yes opens the maker's page about it.
    void offerMp3Component();

private:
    // Opens the file as the only document, as File > Open does.
    void openFromMenu(const QString& path);

    Workspace& m_workspace;
    ViewFields& m_view;
    ControlPanel& m_panel;
    const platform::Messages& m_messages;
    OpenCommandsWiring m_wiring;
};
