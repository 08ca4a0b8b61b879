/*
 * Saves a document as WAV or MP3 with its song information, and reverts it. DocumentSaver::save
 * chooses the audio source (the working file or the document file) and, for Save As or an untitled
 * document, asks for a target through the dialog. It then hands off to saveWave, saveMp3 or the
 * WMA export window. The free helpers do the file work: they write into a PendingFile and commit
 * only at the end. The document record is changed only after a step has returned 0, so any failure
 * or cancel leaves it describing the old file.
 */
#include "editor/save/DocumentSave.h"

#include "editor/documents/DocumentTags.h"
#include "editor/documents/Workspace.h"

#include "common/JobRunner.h"
#include "common/Lame_dll.h"
#include "common/Log.h"
#include "common/SettingsAccess.h"
#include "platform/wave/WaveRead.h"
#include "platform/codecs/Kestrune.h"
#include "platform/codecs/TagFile.h"
#include "platform/files/FileIo.h"
#include "platform/files/PendingFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using platform::PendingFile;
namespace codecs = platform::codecs;

// True only while the shared cancel word still holds JobState::Running; any other state stops the
// work. The acquire load lets a worker see the value another thread stored.
bool goOn(const std::atomic<int32_t>& cancelWord)
{
    return cancelWord.load(std::memory_order_acquire) == int32_t(JobState::Running);
}

// Both startFolder and rememberFolder build the access here, so reading and writing the folder
// report the same message ids for the same kind of failure.
SettingsAccess saveFolderSettings(platform::SettingsStore& store)
{
    // 183: the key cannot be made, 185: the value cannot be read or written.
    return SettingsAccess(store, QString::fromLatin1(kFirstTimeSavingKey), {183, 185, 185});
}

} // namespace

// Prefers the ID3v2 tag. An ID3v1-only document gets its tag converted, so both save paths work
// from one ID3v2 value.
std::optional<editor::TID3v2> documentTag(const TDocumentRecord& document)
{
    if (document.id3v2)
        return document.id3v2;
    if (document.id3v1)
        return id3v2Of(*document.id3v1);
    return std::nullopt;
}

// For example, "song.WAV" with ".wav" stays as it is, "song" becomes "song.wav", and "song.mp3"
// with ".wav" becomes "song.mp3.wav".
QString withExtension(const QString& chosen, const QString& extension)
{
    return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
}

int LameEncodeWaveFile(const QString& source, const QString& target, uint32_t bitRate, const editor::TID3v2* tag,
                       const Mp3EncodeProgress& progress)
{
    // A missing cancelled callback means the encoding is never cancelled.
    const auto cancelled = [&progress] { return progress.cancelled && progress.cancelled(); };
    if (!QFileInfo(source).isFile())
        return LameCode::WaveMissing;
    TWaveReader reader;
    // A formatTag of 1 is plain PCM in the WAVE format. Any compressed or float WAV is refused
    // before the encoder sees it.
    if (OpenWaveForRead(source, reader) != WaveReadCode::Ok || reader.format.formatTag != 1) {
        qCWarning(lcCommon) << "cannot read" << source << "as a PCM WAV to encode it";
        return LameCode::NotPcm;
    }
    const uint32_t rate = reader.format.samplesPerSec;
    // Low sample rates cap the bit rate. For example, 22,050 Hz at 192 kbit/s is refused here,
    // while 44,100 Hz passes any rate on to the encoder.
    if (rate >= 8000 && rate <= 22050 && bitRate > 160)
        return LameCode::BitRateTooHigh;
    codecs::LameSettings settings;
    settings.bitRate = bitRate;
    codecs::LameConversionHandle conversion;
    if (const int code = codecs::InitLAMEWaveMP3Conversion({}, reader.format, settings, conversion)) {
        qCWarning(lcCommon) << "the MP3 encoder refused" << source << "with code" << code;
        return code;
    }
    uint32_t outputSize = 0;
    uint32_t inputSize = 0;
    if (const int code = codecs::GetSuggestedLengthOfBuffersForLame(settings, reader.format, &outputSize, &inputSize))
        return code;
    // Everything below writes only to the pending path. Nothing reaches target before
    // pending.commit() at the very end, so each early return leaves target untouched.
    PendingFile pending(target);
    QFile out(pending.path());
    if (!pending.isValid() || !out.open(QIODevice::WriteOnly)) {
        qCWarning(lcCommon).noquote() << "cannot write the MP3 beside" << target << pending.errorText();
        return LameCode::CannotCreate;
    }
    // The audio's first frame, which the information frame replaces at the end, follows the tag.
    const QByteArray tagBytes = tag ? tag->TagBytes() : QByteArray();
    if (out.write(tagBytes) != tagBytes.size())
        return kMp3WriteFailed;
    std::vector<char> input(inputSize);
    std::vector<char> output(outputSize);
    const int64_t total = reader.dataSize;
    int shown = -1;
    // Reads the PCM data in chunks of at most inputSize bytes. For example, 10,000 bytes with an
    // inputSize of 4,608 go as 4,608, 4,608 and 784.
    for (int64_t done = 0; done < total;) {
        if (cancelled())
            return LameCode::Aborted;
        const int64_t want = std::min<int64_t>(inputSize, total - done);
        if (reader.handle->read(input.data(), want) != want) {
            qCWarning(lcCommon) << source << "ended early";
            return LameCode::ReadError;
        }
        uint32_t made = 0;
        if (const int code = codecs::LAMEConvertWaveMP3(conversion.get(), input.data(), output.data(), uint32_t(want),
                                                        &made))
            return code;
        if (out.write(output.data(), made) != made)
            return kMp3WriteFailed;
        done += want;
        // The multiplication is done in 64 bits so large files cannot overflow. shown makes the
        // callback fire only when the whole percent rises: 3,000 of 10,000 bytes gives 30,
        // reported once.
        const int percent = int(done * 100 / total);
        if (percent > shown && progress.percent) {
            shown = percent;
            progress.percent(percent);
        }
    }
    // Drains the frames the encoder still holds after the last chunk.
    uint32_t made = 0;
    if (const int code = codecs::LAMEFlushWaveMP3Conversion(conversion.get(), output.data(), &made))
        return code;
    if (out.write(output.data(), made) != made)
        return kMp3WriteFailed;
    if (const int code = codecs::LAMEGetInfoFrame(conversion.get(), output.data(), &made))
        return code;
    // The information frame overwrites the start of the audio right after the tag. The size check
    // makes sure that region was written: a 1,000-byte tag and a 417-byte frame need the file to
    // be at least 1,417 bytes long.
    if (tagBytes.size() + int64_t(made) > out.pos() || !out.seek(tagBytes.size())
        || out.write(output.data(), made) != made || !out.flush())
        return kMp3WriteFailed;
    out.close();
    // The ID3v1 form is added after the file is closed, through its own write on the pending path.
    if (tag && !id3v1Of(*tag).SaveToFile(pending.path()))
        return kMp3WriteFailed;
    // A cancel that arrives after the file is complete still discards it instead of replacing
    // target.
    if (cancelled())
        return LameCode::Aborted;
    return pending.commit() ? 0 : kMp3WriteFailed;
}

// Only kCancelled from the copy passes through as cancelled. Every other non-zero copy result, a
// failed tag write or a failed commit becomes kCannotSaveFile.
int copyWaveWithTag(const QString& source, const QString& target, const editor::TID3v2* tag,
                    std::atomic<int32_t>& percent, const std::atomic<int32_t>& cancelWord, const CopyFunction& copy)
{
    PendingFile pending(target);
    if (!pending.isValid()) {
        qCWarning(lcCommon).noquote() << "cannot write beside" << target << pending.errorText();
        return kCannotSaveFile;
    }
    // The copy is a scratch one: the flush comes once, when the whole new file is there.
    const int copied = copy(source, pending.path(), percent, cancelWord);
    if (copied == kCancelled)
        return kCancelled;
    if (copied != 0)
        return kCannotSaveFile;
    // The new file is no user's yet: its tag goes in without the audio being written again.
    if (tag && codecs::writeNewWaveTagChunk(pending.path(), tag->TagBytes()) != codecs::TagFileCode::Ok) {
        qCWarning(lcCommon) << "cannot write the song information into" << target;
        return kCannotSaveFile;
    }
    // This is the last cancel check. Past it, the commit replaces target.
    if (!goOn(cancelWord))
        return kCancelled;
    return pending.commit() ? 0 : kCannotSaveFile;
}

// Truncates rather than deletes, so the file names stay in use. It skips empty names and files
// that do not exist, and still tries the second file after the first one fails.
bool emptyUndoAndRedo(const TDocumentRecord& document)
{
    bool emptied = true;
    for (const QString& file : {document.undoFile, document.redoFile}) {
        if (file.isEmpty() || !QFile::exists(file))
            continue;
        if (!QFile::resize(file, 0)) {
            qCWarning(lcCommon) << "cannot empty" << file;
            emptied = false;
        }
    }
    return emptied;
}

DocumentSaver::DocumentSaver(SaveServices services)
    : m_services(std::move(services))
{
}

// Falls back to the music folder when the key does not exist yet, the value cannot be read, or the
// stored folder is empty.
QString DocumentSaver::startFolder() const
{
    platform::SettingsStore& store = m_services.settings;
    if (!store.keyExists(QString::fromLatin1(kFirstTimeSavingKey)))
        return m_services.musicFolder();
    QString folder;
    if (saveFolderSettings(store).readString({}, QString::fromLatin1(kSaveFolderValue), folder) != 0 ||
        folder.isEmpty())
        return m_services.musicFolder();
    return folder;
}

// Stores the folder of the chosen file, not the file itself. A failure to write it is shown, but
// the save goes on.
void DocumentSaver::rememberFolder(const QString& chosenFile)
{
    SettingsAccess access = saveFolderSettings(m_services.settings);
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (const int code = access.writeString({}, QString::fromLatin1(kSaveFolderValue), folder))
        m_services.messages.ShowErrorMessage(code);
}

std::optional<DocumentSaver::Chosen> DocumentSaver::askTarget(const TDocumentRecord& document, SaveMode mode)
{
    platform::FileDialogRequest request;
    request.title = mode == SaveMode::SaveAs ? QStringLiteral("Save As") : QStringLiteral("Save");
    request.filter = QString::fromLatin1(kSaveFilter);
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    request.initialFolder = startFolder();
    // Only Save As of a document that already has a file proposes a name, its base name without
    // the extension. An untitled document starts blank.
    if (mode == SaveMode::SaveAs && document.saveState != SaveState::Untitled)
        request.fileName = QFileInfo(document.documentFile).completeBaseName();
    request.defaultExtension = QStringLiteral("wav");
    request.overwritePrompt = true;
    const platform::FileDialogResult result = m_services.messages.interaction().saveFile(request);
    if (!result.accepted || result.files.isEmpty())
        return std::nullopt;
    const QString typed = result.files.front();
    // The folder is remembered even if the user then declines to replace the file with the added
    // extension.
    rememberFolder(typed);
    // Filter index 2 is the second pair in kSaveFilter, the MP3 one. Any other index saves as WAV.
    const bool mp3 = result.filterIndex == 2;
    const QString target = withExtension(typed, mp3 ? QStringLiteral(".mp3") : QStringLiteral(".wav"));
    // The dialog asked before replacing the name typed, not the one with the extension added.
    if (target != typed && QFileInfo::exists(target) &&
        m_services.messages.ShowMessageBox(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(target)), {},
            platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES)
        return std::nullopt;
    return Chosen{target, mp3};
}

int DocumentSaver::save(TDocumentRecord& document, SaveMode mode)
{
    // Save on an unchanged document returns 0 without writing anything. Save As always writes.
    if (mode == SaveMode::Save && document.saveState == SaveState::Unchanged)
        return 0;
    const bool untitled = document.saveState == SaveState::Untitled;
    // An untitled document has no document file, and a compressed one was decoded into its working
    // file when it was opened: their audio is in the working file alone. A WAV whose working copy is
    // not there is saved from its own file.
    const bool fromWorkingFile =
        untitled || document.sourceKind != SourceKind::Wave || m_services.workingFileReady(document);
    const QString source = fromWorkingFile ? document.workingFile : document.documentFile;
    // Runs before the dialog, and so before saveWave or saveMp3 read the document's tag.
    if (mode == SaveMode::SaveAs && m_services.askSongInfo)
        m_services.askSongInfo(document);
    // An untitled document goes through the dialog even for Save, and may come out as an MP3.
    if (mode == SaveMode::SaveAs || untitled) {
        const std::optional<Chosen> chosen = askTarget(document, mode);
        if (!chosen)
            return kCancelled;
        if (chosen->mp3)
            return saveMp3(document, source, chosen->path, SaveMode::SaveAs);
        return saveWave(document, source, chosen->path);
    }
    // A titled Save keeps the document's own kind. MP3 goes back through the export window in Save
    // mode. Wave, and every kind not listed, is copied over the document file.
    switch (document.sourceKind) {
    case SourceKind::Mp3:
        return saveMp3(document, source, document.documentFile, SaveMode::Save);
    case SourceKind::Wma:
        // The WMA is written anew from the working file by the WMA export window, which tells
        // every failure itself.
        if (!m_services.exportWma || !m_services.exportWma(document))
            return kCancelled;
        // Only the save state changes here; the document keeps its file name and kind.
        document.saveState = SaveState::Unchanged;
        return 0;
    default:
        return saveWave(document, source, document.documentFile);
    }
}

int DocumentSaver::saveWave(TDocumentRecord& document, const QString& source, const QString& target)
{
    // The tag is computed once and captured by reference. The copy lambda runs inside
    // CopyFileOnWorker, which returns before tag goes out of scope.
    const std::optional<editor::TID3v2> tag = documentTag(document);
    const CopyFunction copy = [this, &tag](const QString& from, const QString& to, std::atomic<int32_t>& percent,
                                           const std::atomic<int32_t>& cancelWord) {
        return copyWaveWithTag(from, to, tag ? &*tag : nullptr, percent, cancelWord, m_services.copy);
    };
    const int code =
        CopyFileOnWorker(m_services.runner, source, target, QString::fromLatin1(kSavingWaveCaption), copy);
    if (code == kCancelled)
        return kCancelled;
    // failedSave may show a reason of its own and turn the failure into kCancelled, so the caller
    // does not show a second message.
    if (code != 0)
        return failedSave(target);
    document.documentFile = target;
    document.sourceKind = SourceKind::Wave;
    document.sourceBitRate = 0;
    document.saveState = SaveState::Unchanged;
    // A WAV keeps its song information as an ID3v2 tag alone.
    document.id3v2 = tag;
    document.id3v1.reset();
    return 0;
}

int DocumentSaver::saveMp3(TDocumentRecord& document, const QString& source, const QString& target, SaveMode mode)
{
    const std::optional<editor::TID3v2> tag = documentTag(document);
    Mp3ExportRequest request;
    request.source = source;
    request.target = target;
    request.mode = mode;
    // A rate is passed on only when the document came from an MP3. Otherwise the export window
    // gets 0.
    request.documentBitRate = document.sourceKind == SourceKind::Mp3 ? document.sourceBitRate : 0;
    request.tag = tag ? &*tag : nullptr;
    int32_t bitRate = 0;
    // A missing window or any non-zero result becomes kCancelled, because the window has already
    // told the user why.
    if (!m_services.exportMp3 || m_services.exportMp3(request, &bitRate) != 0)
        return kCancelled;
    document.documentFile = target;
    document.sourceKind = SourceKind::Mp3;
    document.sourceBitRate = bitRate;
    document.saveState = SaveState::Unchanged;
    // The MP3 holds both tags now, as an MP3 opened with them would.
    if (tag) {
        document.id3v2 = tag;
        document.id3v1 = id3v1Of(*tag);
    }
    return 0;
}

// An empty refusal means writeRefusal found no particular reason. The generic id is then returned
// for the caller to show.
int DocumentSaver::failedSave(const QString& target) const
{
    const QString why = platform::writeRefusal(target);
    if (why.isEmpty())
        return kCannotSaveFile;
    m_services.messages.ShowMessageBox(why, {}, platform::MB_OK | platform::MB_ICONERROR);
    return kCancelled;
}

int DocumentSaver::revert(TDocumentRecord& document)
{
    // Read before anything is replaced: a file that cannot be read leaves the edits as they are.
    FileInformation info;
    // Reads the information first, so a file that cannot be read fails before the working file is
    // touched.
    if (const int read = readWaveFileInformation(document.documentFile, info)) {
        qCWarning(lcCommon) << document.documentFile << "cannot be read to revert to it:" << read;
        return kCannotRevert;
    }
    const int code = CopyFileOnWorker(m_services.runner, document.documentFile, document.workingFile,
                                      QString::fromLatin1(kRevertingCaption), CopyScratchFileWithProgress);
    if (code == kCancelled)
        return kCancelled;
    if (code != 0)
        return kCannotRevert;
    // The record is updated only after the copy has succeeded. A cancelled or failed copy leaves
    // the old information and save state.
    document.info = info;
    document.rebuildWaveFormat();
    document.saveState = SaveState::Unchanged;
    emptyUndoAndRedo(document);
    return 0;
}
