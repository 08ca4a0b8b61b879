#pragma once
// The main window's commands of exporting and song information: File > Export > To WMA, File >
// Load From > From WMA, File > Batch Export and Change Song Information, with the windows they
// show; and the MP3 and WMA export windows and the song information dialog that the saves show
// (SaveServices). What they need of the main window comes through ExportCommandsHost.

#include "editor/documents/Workspace.h"
#include "editor/export/BatchExport.h"
#include "editor/export/ExportToWmaForBurn.h"
#include "editor/export/WavToMP3Unit.h"
#include "editor/export/WmaExportWindow.h"
#include "editor/save/DocumentSave.h"
#include "editor/songinfo/SongInfo.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class HelpOpener;
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

class ExportCommandsHost {
public:
    virtual ~ExportCommandsHost();
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual bool recording() const = 0;
    virtual void stopPlayback() = 0;
    // The document's working file holds its audio (its background copy waited for).
    virtual bool readyForEditing(TDocumentRecord& document) = 0;
    virtual void reportWorkspace(const WorkspaceResult& result) = 0;
    // The current document's page, caption, fields and controls.
    virtual void showCurrentDocument() = 0;
    // The document goes by a new name: its button shows it.
    virtual void documentRenamed(const TDocumentRecord& document) = 0;
};

struct ExportCommandsServices {
    const platform::Messages& messages;
    platform::SettingsStore& settings;
    platform::UrlOpener& urls;
    platform::HelpOpener* help = nullptr;
    std::function<QString()> tempFolder;
    SongInfoPreference songInfoPreference;
    // Whether this system decodes WMA.
    std::function<bool()> wmaDecoderAvailable;
    WmaLibraryLoader wmaLoader = platform::codecs::loadWmaEncoderLibrary;
    // The year the song information offers for a document without tags.
    std::function<int()> currentYear;
    FreeBytesProbe freeBytes = freeBytesOnDrive;
    // The encoders of the MP3 export window (tests); by default the editor's.
    std::function<Mp3EncoderCalls(std::optional<editor::TID3v2>)> mp3Calls = {};
    // The windows show over it.
    QWidget* parent = nullptr;
};

class ExportCommands : private BatchExportHost, private BatchExportWindows {
public:
    // host and workspace outlive the commands.
    ExportCommands(ExportCommandsHost& host, Workspace& workspace, ExportCommandsServices services);
    ~ExportCommands() override;

    // File > Export > To WMA: the current document's working file exported to a WMA the user names.
    void exportToWma();
    // File > Load From > From WMA: a WMA file the user picks, imported as a new unsaved document
    // named after it.
    void importFromWma();
    // A WMA file or playlist (".plst") of the command line imported as a new untitled document: 0,
    // kWmaDecoderMissing, or the code of a failure already told.
    int importWma(const QString& path);
    // File > Batch Export.
    void batchExport();
    // Change Song Information: the dialog on the current document, unless a recording runs.
    void songInfo();

    // The saves' windows (SaveServices).
    int exportMp3(const Mp3ExportRequest& request, int32_t* bitRate);
    bool exportDocumentToWma(TDocumentRecord& document);
    // Save As first shows the song information dialog while the user wants it.
    void songInfoBeforeSaveAs(TDocumentRecord& document);
    // The question about the missing WMA codec; Yes opens its page.
    void offerWmaCodec();

    // The batch's WMA window (tests drive it).
    TWMAExportFormForBurn& burnWindow() { return m_burn; }

private:
    // BatchExportHost
    DocumentList& documents() override { return m_workspace.documents(); }
    void makeCurrent(int index) override;
    void editSongInfo(TDocumentRecord& document) override;
    void documentRenamed(TDocumentRecord& document) override { m_host.documentRenamed(document); }
    // BatchExportWindows
    int prepareMp3(const QString& source, const QString& target, const editor::TID3v2* tag) override;
    int showMp3(bool first, int bitRate, int* rateUsed) override;
    void startWmaBatch() override { m_burn.startBatch(); }
    WmaOutcome exportWma(const QString& source, const QString& target) override;

    // Runs the command with the busy flag set and playback stopped; nothing while busy or recording.
    bool begin();

    ExportCommandsHost& m_host;
    Workspace& m_workspace;
    ExportCommandsServices m_services;
    std::unique_ptr<TSongInfoForm> m_songInfo;
    Mp3ExportWindow m_mp3;
    WmaExportWindow m_wma;
    TWMAExportFormForBurn m_burn;
    BatchChoices m_batchChoices;
    BatchExport m_batch;
};
