#pragma once
// Saving a document's edits to its file or to a new one, as WAV or MP3 with its song information,
// and reverting them, without the windows.
//
// The user's file is never at risk: the new content is written beside it under a temporary name,
// tag included, flushed to the disk, and only then renamed over it. A save that fails (a full disk,
// a folder that cannot be written) or is cancelled leaves the old file as it was.

#include "editor/documents/DocumentRecord.h"
#include "editor/tags/ID3v2.h"

#include "common/CopyJob.h"
#include "common/Util.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class JobRunner;

namespace platform {
class Messages;
class SettingsStore;
} // namespace platform

enum class SaveMode {
    Save = 1,   // over the document file (a dialog only for an untitled document)
    SaveAs = 2, // under a name the user chooses
};

// "Error : Cannot save file to disk. Please make sure that there is enough room on disk ..."
inline constexpr int kCannotSaveFile = 146;
// "Error : Cannot revert the changes. ..."
inline constexpr int kCannotRevert = 142;
inline constexpr char kSavingWaveCaption[] = "Saving wave file...";
inline constexpr char kSavingMp3Caption[] = "Saving MP3 file...";
inline constexpr char kRevertingCaption[] = "Reverting the changes...";
inline constexpr char kSaveFilter[] = "Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3";
// Where the save dialog's folder is kept; the key does not exist before the first save with a dialog.
inline constexpr char kFirstTimeSavingKey[] = "\\Software\\Vexal Audio\\Zuq Editor\\First Time Saving";
inline constexpr char kSaveFolderValue[] = "Directroy";

// The song information a save writes: the document's ID3v2 tag, or its ID3v1 tag made into an
// ID3v2 one; none when it holds neither.
std::optional<editor::TID3v2> documentTag(const TDocumentRecord& document);

// The chosen name with the extension (".wav", ".mp3") added unless it already ends so, in any case.
QString withExtension(const QString& chosen, const QString& extension);

// What the MP3 encoding of a save reports besides its percent, and what stops it.
struct Mp3EncodeProgress {
    std::function<void(int percent)> percent;
    std::function<bool()> cancelled;
};

// A write of the MP3 that failed: the disk is full or the file cannot be written on.
inline constexpr int kMp3WriteFailed = 496;

// Encodes a PCM WAV into an MP3 at bitRate kbit/s through the editor's LAME wrapper, the tag's bytes
// (when given) in front of the audio and its ID3v1 form at the end, the audio beginning with the
// encoder's information frame so that players decode exactly the WAV's length; written as a new file beside
// target and put in its place when complete and on the disk. The wrapper's codes (LameCode): 0,
// 406 a rate above 160 kbit/s at 8,000 to 22,050 Hz, 500 no source, 501 not a PCM WAV the wrapper
// reads, 502 refused, 503 no encoder library, 504 out of memory, 505 the source ended early, 506 the
// encoder failed, 507 cancelled, 508 the MP3 cannot be created beside target, kMp3WriteFailed.
int LameEncodeWaveFile(const QString& source, const QString& target, uint32_t bitRate, const editor::TID3v2* tag,
                       const Mp3EncodeProgress& progress = {});

// Copies a WAV to target with the tag as its "id3 " chunk, the same way: 0, 129, or kCannotSaveFile.
int copyWaveWithTag(const QString& source, const QString& target, const editor::TID3v2* tag,
                    std::atomic<int32_t>& percent, const std::atomic<int32_t>& cancelWord,
                    const CopyFunction& copy = CopyScratchFileWithProgress);

// The MP3 of a save, made through the MP3 export window.
struct Mp3ExportRequest {
    QString source;                    // the WAV with the document's audio
    QString target;                    // the MP3 to write (or replace)
    SaveMode mode = SaveMode::SaveAs;  // Save: the window starts by itself when it can keep the rate
    int32_t documentBitRate = 0;       // kbit/s of the MP3 the document was opened from; 0 for none
    const editor::TID3v2* tag = nullptr;
};
// 0 when the MP3 was written (*bitRate the rate it has); 129 when nothing was written: the user
// cancelled, or the window told why it could not.
using Mp3ExportFunction = std::function<int(const Mp3ExportRequest& request, int32_t* bitRate)>;

struct SaveServices {
    const platform::Messages& messages;
    platform::SettingsStore& settings;
    JobRunner& runner;
    // Where the first save dialog opens.
    std::function<QString()> musicFolder;
    // Whether the document's working file holds its audio (waiting for its copy is allowed): the
    // save reads the working file, else the document file.
    std::function<bool(TDocumentRecord&)> workingFileReady;
    // The copy of a WAV into the new file, beside the target (replaceable so tests can fail it).
    CopyFunction copy = CopyScratchFileWithProgress;
    // The MP3 export window; null: no MP3 is written (129).
    Mp3ExportFunction exportMp3 = {};
    // The WMA export window over the document's working file and its WMA file: true when the WMA
    // was written; null: no WMA is written (129).
    std::function<bool(TDocumentRecord&)> exportWma = {};
    // The song information dialog that Save As shows first while the user wants it; null: none.
    std::function<void(TDocumentRecord&)> askSongInfo = {};
};

class DocumentSaver {
public:
    explicit DocumentSaver(SaveServices services);

    // Saves the document: 0 saved (the document then names the file saved, its save state is
    // Unchanged and its kind the file's), 129 cancelled or refused with its reason already shown
    // (by the MP3 or WMA export window), else a message id not yet shown. A document without
    // changes is not saved again by Save. The old file stays as it was unless 0 is returned.
    int save(TDocumentRecord& document, SaveMode mode);

    // Copies the document file over the working file again: 0 (the document is Unchanged and its
    // information read again; the undo and redo files are emptied), 129, or kCannotRevert.
    int revert(TDocumentRecord& document);

private:
    // The save dialog: the file to write (the chosen name with its filter's extension) and whether
    // the MP3 filter was chosen; none when cancelled, or when the extension added names a file
    // the user does not want replaced.
    struct Chosen {
        QString path;
        bool mp3 = false;
    };
    std::optional<Chosen> askTarget(const TDocumentRecord& document, SaveMode mode);
    QString startFolder() const;
    void rememberFolder(const QString& chosenFile);
    int saveWave(TDocumentRecord& document, const QString& source, const QString& target);
    int saveMp3(TDocumentRecord& document, const QString& source, const QString& target, SaveMode mode);
    // A save into target failed: a folder that is read-only or not the user's to write in is told
    // as such, naming it (129 then), any other failure is kCannotSaveFile, not yet shown.
    int failedSave(const QString& target) const;

    SaveServices m_services;
};

// The undo and redo files of the document emptied (their names stay reserved): nothing to undo or
// redo. False when one could not be emptied (logged).
bool emptyUndoAndRedo(const TDocumentRecord& document);
