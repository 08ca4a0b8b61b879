/*
 * Sends the current document's saved file to the external recorder program, with an extra switch
 * when the user also wants the upload. A document with unsaved edits, or whose file is gone, is
 * first saved through the wiring's save. The recorder is started only if the document then counts
 * as saved.
 */
#include "editor/save/PodcastCommands.h"

#include "common/Log.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Read by the recorder's start after the file (RecorderStart.h): the podcast goes on to the upload.
constexpr char kUploadPodcastSwitch[] = "/UploadPodcast";

// A document also needs saving when its state is unchanged but its file no longer exists on disk.
bool needsSaving(const TDocumentRecord& document)
{
    return document.saveState != SaveState::Unchanged || !QFileInfo(document.documentFile).isFile();
}

} // namespace

QString recorderProgramPath()
{
    return platform::programFile(QStringLiteral("WexoRavadur"));
}

PodcastCommands::PodcastCommands(const platform::Messages& messages, PodcastCommandsWiring wiring)
    : m_messages(messages)
    , m_wiring(std::move(wiring))
{
}

void PodcastCommands::handToRecorder(bool upload)
{
    TDocumentRecord* document = m_wiring.currentDocument();
    if (!document)
        return;
    // The current document is fetched again after the save. If it is gone, or still unsaved
    // because the save was cancelled or failed, nothing is started.
    if (needsSaving(*document)) {
        m_wiring.save();
        document = m_wiring.currentDocument();
        // A save the user cancelled, or one that failed (and said so), keeps the podcast back.
        if (!document || needsSaving(*document))
            return;
    }
    const QString program = recorderProgramPath();
    if (!QFileInfo(program).isFile()) {
        qCWarning(lcCommon) << "no recorder at" << program;
        m_messages.ShowMessageBox(QStringLiteral("Could not locate Wexo Ravadur on your machine. Please reinstall the "
                                                 "program."),
                                  {}, platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // The document's file comes first; the upload switch, when asked for, follows it.
    QStringList arguments{document->documentFile};
    if (upload)
        arguments << QString::fromLatin1(kUploadPodcastSwitch);
    if (!m_wiring.start(program, arguments))
        m_messages.ShowMessageBox(
            QStringLiteral("Wexo Ravadur could not be started from\n%1").arg(QDir::toNativeSeparators(program)), {},
            platform::MB_OK | platform::MB_ICONERROR);
}
