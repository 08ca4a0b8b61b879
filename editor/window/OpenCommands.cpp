/*
 * Runs File > New, File > Open, the recent files and the command-line opens through the workspace,
 * then shows the result and tells the user what the workspace reported. The window side comes in
 * through the wiring: the busy flag brackets each menu command, chooseFormat supplies a new
 * document's format, showCurrentDocument follows every open, and offerPaste follows a successful
 * one. report turns each kind of workspace report into a message. The MP3-component failure
 * becomes a Yes/No question that can open a web page.
 */
#include "editor/window/OpenCommands.h"

#include "editor/ErrCodes.h"
#include "editor/documents/WorkspaceFiles.h"
#include "editor/window/ViewFields.h"

#include "platform/ui/Messages.h"

#include <utility>

namespace {

// The entries alternate between a description and its patterns, all separated by "|".
const QString kOpenFilter =
    QStringLiteral("Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|All Supported Media Types |*.mp3;*.wav");

} // namespace

OpenCommands::OpenCommands(Workspace& workspace, ViewFields& view, ControlPanel& panel,
                           const platform::Messages& messages, OpenCommandsWiring wiring)
    : m_workspace(workspace)
    , m_view(view)
    , m_panel(panel)
    , m_messages(messages)
    , m_wiring(std::move(wiring))
{
}

void OpenCommands::fileNew()
{
    if (m_wiring.busy())
        return;
    m_wiring.setBusy(true);
    NewDocument();
    m_wiring.setBusy(false);
}

std::optional<int> OpenCommands::NewDocument()
{
    const std::optional<WaveFormatEx> format = m_wiring.chooseFormat();
    if (!format)
        return std::nullopt;
    // The chosen format becomes the view's recording format before the document is made, even if
    // making it then fails.
    m_view.setRecordingFormat(*format);
    const WorkspaceResult made = m_workspace.NewDocument(*format);
    report(made);
    m_wiring.showCurrentDocument();
    return made.code;
}

void OpenCommands::fileOpen()
{
    if (m_wiring.busy())
        return;
    m_wiring.setBusy(true);
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = kOpenFilter;
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    request.fileMustExist = true;
    const platform::FileDialogResult chosen = m_messages.interaction().openFile(request);
    // Only the first chosen file is opened.
    if (chosen.accepted && !chosen.files.isEmpty())
        openFromMenu(chosen.files.front());
    m_wiring.setBusy(false);
}

void OpenCommands::OpenRecentFile(const QString& path)
{
    if (m_wiring.busy())
        return;
    m_wiring.setBusy(true);
    openFromMenu(path);
    m_wiring.setBusy(false);
}

void OpenCommands::openFromMenu(const QString& path)
{
    // Upload Podcast is turned off before any menu open, whatever the open's result.
    m_panel.setEnabled(Control::UploadPodcast, false);
    const WorkspaceResult result = m_workspace.openFileFromMenu(path);
    report(result);
    m_wiring.showCurrentDocument();
    if (result.code == 0)
        m_wiring.offerPaste();
}

int OpenCommands::openFile(const QString& path, TrackRole role)
{
    const WorkspaceResult result = m_workspace.OpenFileIntoWorkspace(path, role);
    // For a command-line open, the missing MP3 component is not reported; the caller receives its
    // code.
    if (result.code != kMp3NotConvertible)
        report(result);
    m_wiring.showCurrentDocument();
    if (result.code == 0)
        m_wiring.offerPaste();
    return result.code;
}

void OpenCommands::report(const WorkspaceResult& result)
{
    switch (result.report) {
    case WorkspaceResult::Report::None:
        return;
    case WorkspaceResult::Report::Message:
        // A Message report carrying the MP3 code becomes the question rather than an error box.
        if (result.code == kMp3NotConvertible)
            offerMp3Component();
        else
            m_messages.ShowErrorMessage(result.code, {result.argument});
        return;
    case WorkspaceResult::Report::NoTempSpace:
        m_messages.ShowMessageBox(QString::fromLatin1(kNoTempSpaceText), {}, platform::MB_OK | platform::MB_ICONERROR);
        return;
    case WorkspaceResult::Report::FileInformation:
        // A file-information failure's code is mapped to a message id before it is shown.
        m_messages.ShowErrorMessage(editor::WaveReadErrorToMessageId(result.code));
        return;
    }
}

void OpenCommands::offerMp3Component()
{
    const int answer = m_messages.interaction().messageBox(m_messages.messageText(kMp3NotConvertible),
                                                           m_messages.caption(),
                                                           platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer == platform::IDYES)
        m_wiring.openWebPage(QStringLiteral("products/SupportedComponent.html"));
}
