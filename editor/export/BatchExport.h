#pragma once
// Batch Export without its windows: every open document saved as an MP3 or exported as a WMA into
// one folder, in list order. The MP3 batch asks for the encoder and rate once and uses them for
// the later documents, which then go by their MP3s; the WMA batch exports the working files and
// leaves the documents as they are. Existing files are kept unless the user chose to overwrite
// them; every file written is complete (the export windows write beside the target and rename),
// and a batch that ends early leaves the files finished so far.

#include "editor/documents/DocumentList.h"
#include "editor/documents/WorkspaceFiles.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace platform {
class Messages;
}

// "One or more files with the same name already existing at the Save location so files not saved."
inline constexpr int kBatchFilesSkipped = 542;
// "All opened files converted successfully."
inline constexpr int kBatchAllConverted = 543;
inline constexpr char kBatchNoSpaceText[] =
    "Warning : There is not enough free space on your save location. It is recommended to make more free space "
    "available, and try again.?";
inline constexpr char kBatchFailedFilesText[] = "The following files couldnot be converted:";
inline constexpr char kBatchFailedFilesCaption[] = "Conversion Error.";

enum class BatchFormat { Mp3 = 0, Wma = 1 };

// The batch dialog's choices, kept for the program's run.
struct BatchChoices {
    QString folder;
    BatchFormat format = BatchFormat::Mp3;
    bool editTags = false;  // the song information dialog for each document (MP3 only)
    bool overwrite = false; // existing files are replaced
};

// The file a document goes to: the folder, the document file's name without its extension (the
// part after its last "."), and the extension given (".mp3", ".wma").
QString batchTargetName(const QString& folder, const QString& documentFile, const QString& extension);

// Kilobytes the batch may need, 320 kbit/s of every document's length with a tenth more (an MP3 is
// never larger); a document whose format has a zero field counts nothing.
int64_t batchSpaceNeededKb(const DocumentList& documents);

// What the batch asks of the main window.
class BatchExportHost {
public:
    virtual ~BatchExportHost();
    virtual DocumentList& documents() = 0;
    // Makes the document at index current and shows it.
    virtual void makeCurrent(int index) = 0;
    // The song information dialog on the current document, its "Do not show" box off.
    virtual void editSongInfo(TDocumentRecord& document) = 0;
    // The document now goes by its MP3 (caption, button, menu item).
    virtual void documentRenamed(TDocumentRecord& document) = 0;
};

// The export windows of the batch.
class BatchExportWindows {
public:
    virtual ~BatchExportWindows();
    // The MP3 export window prepared for source and target with the tag: 0, or -1 when it cannot
    // make an MP3 (told).
    virtual int prepareMp3(const QString& source, const QString& target, const editor::TID3v2* tag) = 0;
    // Shows it: the user chooses for the first document, the later ones start at once at bitRate.
    // 0 when the MP3 was written, with *rateUsed its rate; else it was not (cancelled, or told).
    virtual int showMp3(bool first, int bitRate, int* rateUsed) = 0;
    // A WMA batch begins: its first window waits for the user's choice.
    virtual void startWmaBatch() = 0;
    // One document's WMA export.
    struct WmaOutcome {
        enum class Kind { Done, Failed, Cancelled };
        Kind kind = Kind::Done;
        int code = 0; // the failure's code
    };
    virtual WmaOutcome exportWma(const QString& source, const QString& target) = 0;
};

struct BatchExportServices {
    const platform::Messages& messages;
    FreeBytesProbe freeBytes = freeBytesOnDrive;
};

class BatchExport {
public:
    BatchExport(BatchExportHost& host, BatchExportWindows& windows, BatchExportServices services);

    // Runs the batch with the choices. The current document is current again afterwards.
    void run(const BatchChoices& choices);

    // The targets written by the last run, in order.
    const QStringList& written() const { return m_written; }

private:
    void runMp3(const BatchChoices& choices);
    void runWma(const BatchChoices& choices);
    // A batch that stops before its end says how far it came.
    void tellStopped(int exported);

    BatchExportHost& m_host;
    BatchExportWindows& m_windows;
    BatchExportServices m_services;
    QStringList m_written;
};
