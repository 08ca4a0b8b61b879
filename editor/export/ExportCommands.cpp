/*
 * Carries out the export, import and song information commands, and serves as both the host and
 * the export windows of the batch. exportToWma, importFromWma and batchExport go through begin,
 * which refuses while busy or recording, stops playback and sets the busy flag; each clears the
 * flag on every path after that. The batch's callbacks come back here: documents and current
 * document from the workspace, the song information dialog, and the MP3 and burn WMA windows,
 * whose reports are turned into the outcomes BatchExport expects. Missing services get defaults:
 * the song information preference, the current year and the WMA decoder check.
 */
#include "editor/export/ExportCommands.h"

#include "editor/export/BatchProcessParamSelectionUnit.h"
#include "editor/start/CommandLineProcessor.h"

#include "common/Log.h"
#include "common/WmaToWave.h"
#include "platform/codecs/Playlist.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QUrl>

namespace {

// Asked by offerWmaCodec with Yes and No buttons.
const char kCodecQuestion[] =
    "Windows Media Audio9 or later Codec is required to use this functionality.\r\nDo you want to download this "
    "component now?\r\nPlease make sure you are connected to the Internet before pressing the Yes button";

// Turns a refused playlist's status into the message shown. The playlist is named by its file name
// alone, and list.problem supplies the entry for a missing or refused one; Ok gives an empty text.
QString playlistProblem(const platform::codecs::Playlist& list, const QString& path)
{
    using Status = platform::codecs::Playlist::Status;
    const QString name = QFileInfo(path).fileName();
    switch (list.status) {
    case Status::Ok: return {};
    case Status::CannotRead: return QStringLiteral("The playlist %1 cannot be read as a playlist.").arg(name);
    case Status::Empty: return QStringLiteral("The playlist %1 names no file.").arg(name);
    case Status::TooMany:
        return QStringLiteral("The playlist %1 names more than %2 files.")
            .arg(name)
            .arg(platform::codecs::kMaxPlaylistEntries);
    case Status::EntryMissing:
        return QStringLiteral("The playlist %1 names \"%2\", which is not a file that can be read.")
            .arg(name, list.problem);
    case Status::EntryRefused:
        return QStringLiteral("The playlist %1 names \"%2\", which is a playlist itself.").arg(name, list.problem);
    }
    return {};
}

} // namespace

ExportCommandsHost::~ExportCommandsHost() = default;

namespace {

// The preference kept for the run alone, on at first.
SongInfoPreference withPreference(SongInfoPreference preference)
{
    // A preference given with both functions is kept. Otherwise both are replaced together by one
    // flag shared through the shared_ptr, so what set stores, get returns, in every copy.
    if (preference.get && preference.set)
        return preference;
    auto show = std::make_shared<bool>(true);
    return {[show] { return *show; }, [show](bool on) { *show = on; }};
}

} // namespace

ExportCommands::ExportCommands(ExportCommandsHost& host, Workspace& workspace, ExportCommandsServices services)
    : m_host(host)
    , m_workspace(workspace)
    , m_services([&services] {
        services.songInfoPreference = withPreference(std::move(services.songInfoPreference));
        return std::move(services);
    }())
    , m_songInfo(std::make_unique<TSongInfoForm>(m_services.messages, m_services.songInfoPreference,
                                                 m_services.help, m_services.parent))
    , m_mp3(m_services.messages, m_services.settings, m_services.urls, m_services.parent, m_services.mp3Calls)
    , m_wma({m_services.messages, m_services.settings, m_services.urls, m_services.parent, m_services.wmaLoader,
             m_services.wmaDecoderAvailable})
    , m_burn(m_services.messages, m_services.settings, m_services.urls, m_services.parent, m_services.wmaLoader)
    , m_batch(*this, *this, {m_services.messages, m_services.freeBytes})
{
    // Without a clock, the song information offers the year from the system date.
    if (!m_services.currentYear)
        m_services.currentYear = [] { return QDate::currentDate().year(); };
    if (!m_services.wmaDecoderAvailable)
        m_services.wmaDecoderAvailable = platform::codecs::Plivorn::IsWmaDecoderFound;
}

ExportCommands::~ExportCommands() = default;

bool ExportCommands::begin()
{
    if (m_host.busy() || m_host.recording())
        return false;
    // Playback stops only once the command is allowed to run.
    m_host.stopPlayback();
    m_host.setBusy(true);
    return true;
}

void ExportCommands::exportToWma()
{
    // With no current document the method returns before begin, so the busy flag is not touched.
    TDocumentRecord* document = m_workspace.documents().current();
    if (!document || !begin())
        return;
    // When the working file is not ready nothing is exported, yet the busy flag is still cleared.
    if (m_host.readyForEditing(*document))
        m_wma.exportToWma(document->workingFile);
    m_host.setBusy(false);
}

void ExportCommands::importFromWma()
{
    if (!begin())
        return;
    // Without a WMA decoder the user is only offered the codec's page, and no file dialog opens.
    if (!m_services.wmaDecoderAvailable()) {
        offerWmaCodec();
        m_host.setBusy(false);
        return;
    }
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("WMA Files (*.WMA)|*.wma");
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(request);
    if (chosen.accepted && !chosen.files.isEmpty()) {
        // Only the first file chosen is imported. Its name keeps everything before the last dot,
        // so "live.set.wma" gives "live.set.wav".
        const QString wma = chosen.files.constFirst();
        const QString name = QFileInfo(wma).completeBaseName() + QStringLiteral(".wav");
        m_host.reportWorkspace(m_workspace.importAsUnsaved(wma, name));
        m_host.showCurrentDocument();
    }
    m_host.setBusy(false);
}

int ExportCommands::importWma(const QString& path)
{
    // Unlike the menu commands, this path neither checks nor sets the busy flag.
    if (!m_services.wmaDecoderAvailable())
        return kWmaDecoderMissing;
    // A ".plst" suffix in any case marks a playlist, which is read and checked first. A refused
    // playlist is reported, and the method returns kWmaNotReadable without touching the workspace.
    const bool playlist = QFileInfo(path).suffix().compare(QLatin1String("plst"), Qt::CaseInsensitive) == 0;
    if (playlist) {
        const platform::codecs::Playlist list = platform::codecs::readPlaylist(path);
        if (list.status != platform::codecs::Playlist::Status::Ok) {
            qCWarning(lcCommon) << "playlist" << path << "refused:" << int(list.status) << list.problem;
            m_services.messages.ShowMessageBox(playlistProblem(list, path), {},
                                               platform::MB_OK | platform::MB_ICONERROR);
            return kWmaNotReadable;
        }
    }
    // A checked playlist reaches the workspace as its path prefixed with "@". The workspace's code
    // is returned after it has been reported.
    const WorkspaceResult result = m_workspace.importAsUnsaved(playlist ? QStringLiteral("@") + path : path);
    m_host.reportWorkspace(result);
    m_host.showCurrentDocument();
    return result.code;
}

void ExportCommands::offerWmaCodec()
{
    const int answer = m_services.messages.ShowMessageBox(QString::fromLatin1(kCodecQuestion),
                                                          QStringLiteral("Codec Not Found"),
                                                          platform::MB_YESNO | platform::MB_ICONINFORMATION);
    // Only Yes opens the page; a page that cannot be opened is logged, not shown to the user.
    if (answer == platform::IDYES && !m_services.urls.openUrl(QUrl(QString::fromLatin1(kWmaCodecPage))))
        qCWarning(lcCommon) << "the codec page could not be opened";
}

void ExportCommands::batchExport()
{
    // An empty list returns before begin, so no dialog appears and the busy flag is untouched.
    if (m_workspace.documents().isEmpty() || !begin())
        return;
    TBatchProcessParamSelectionForm dialog(m_services.messages, m_batchChoices, m_services.tempFolder,
                                           m_services.help, m_services.parent);
    if (dialog.Show()) {
        DocumentList& list = m_workspace.documents();
        bool ready = true;
        // The check stops at the first document that is not ready, and then no batch runs at all,
        // though the current document is still shown.
        for (int i = 0; i < list.count() && ready; ++i)
            ready = m_host.readyForEditing(*list.at(i));
        if (ready)
            m_batch.run(m_batchChoices);
        m_host.showCurrentDocument();
    }
    m_host.setBusy(false);
}

void ExportCommands::songInfo()
{
    TDocumentRecord* document = m_workspace.documents().current();
    if (!document || m_host.recording())
        return;
    // This does not use begin: only a recording keeps the dialog from showing.
    m_songInfo->Show(*document, m_services.currentYear());
}

int ExportCommands::exportMp3(const Mp3ExportRequest& request, int32_t* bitRate)
{
    return m_mp3.exportForSave(request, bitRate);
}

bool ExportCommands::exportDocumentToWma(TDocumentRecord& document)
{
    return m_wma.ExportDocumentToWma(document);
}

void ExportCommands::songInfoBeforeSaveAs(TDocumentRecord& document)
{
    // The dialog shows only when the preference has a getter and it returns true.
    if (m_services.songInfoPreference.get && m_services.songInfoPreference.get())
        m_songInfo->Show(document, m_services.currentYear());
}

void ExportCommands::makeCurrent(int index)
{
    // The page is refreshed only when setCurrent gives 0.
    if (m_workspace.documents().setCurrent(index) == 0)
        m_host.showCurrentDocument();
}

void ExportCommands::editSongInfo(TDocumentRecord& document)
{
    // The batch asks for each document: the dialog's "Do not show" box is not offered meanwhile.
    m_songInfo->SongInfoCheckBox->setEnabled(false);
    m_songInfo->Show(document, m_services.currentYear());
    // Enabled again once Show returns, so the other callers of m_songInfo offer the box.
    m_songInfo->SongInfoCheckBox->setEnabled(true);
}

int ExportCommands::prepareMp3(const QString& source, const QString& target, const editor::TID3v2* tag)
{
    return m_mp3.PrepareMp3Export(source, target, tag);
}

int ExportCommands::showMp3(bool first, int bitRate, int* rateUsed)
{
    int cancelled = 0;
    // The first document opens in "SaveAs" mode, where the user chooses; later ones open in "Save"
    // mode at bitRate. rateUsed is written even when no MP3 was made, and runMp3 reads it only on
    // success.
    const int outcome =
        m_mp3.ShowMp3ExportDialog(first ? QStringLiteral("SaveAs") : QStringLiteral("Save"), cancelled, bitRate);
    *rateUsed = m_mp3.bitRateUsed();
    return outcome;
}

BatchExportWindows::WmaOutcome ExportCommands::exportWma(const QString& source, const QString& target)
{
    // The reports are cleared before each document, so the previous document's cancel or failure
    // cannot be read again.
    m_burn.resetReports();
    const int code = m_burn.Prepare(target, source);
    // A cancel is checked before the code, so it counts as Cancelled whatever Prepare returned.
    if (m_burn.cancelReport())
        return {WmaOutcome::Kind::Cancelled, 0};
    if (code != 0)
        return {WmaOutcome::Kind::Failed, m_burn.failureReport()};
    return {WmaOutcome::Kind::Done, 0};
}
