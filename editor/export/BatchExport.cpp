/*
 * Carries out a batch export over the host's document list. run first compares the target folder's
 * free space with an estimate, then hands over to the MP3 or the WMA pass. Each pass walks the
 * documents in list order and skips targets that already exist unless overwriting was chosen. Each
 * document is made current before its export window runs, and the document that was current before
 * becomes current again at the end. The MP3 pass reuses the first document's bit rate and points
 * each exported document at its MP3, while the WMA pass collects failures and keeps going;
 * m_written gathers every target written.
 */
#include "editor/export/BatchExport.h"

#include "editor/documents/DocumentTags.h"

#include "common/Log.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>

BatchExportHost::~BatchExportHost() = default;
BatchExportWindows::~BatchExportWindows() = default;

// Only the last dot counts, and a dot at position 0 is kept, so "take.1.wav" gives "take.1.mp3"
// while ".wav" gives ".wav.mp3".
QString batchTargetName(const QString& folder, const QString& documentFile, const QString& extension)
{
    QString name = QFileInfo(documentFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return QDir(folder).filePath(name + extension);
}

int64_t batchSpaceNeededKb(const DocumentList& documents)
{
    int64_t kilobytes = 0;
    for (int i = 0; i < documents.count(); ++i) {
        const TDocumentRecord& document = *documents.at(i);
        const WaveFormatEx& format = document.waveFormat;
        const int64_t perSecond = int64_t(format.channels) * format.samplesPerSec * format.bitsPerSample;
        if (perSecond <= 0)
            continue;
        // The bits per second are channels × rate × bits, e.g. 2 × 44100 × 16 = 1,411,200; a
        // 10,584,000-byte file lasts 60 s, and 60 s at 320 kbit/s is 10,584,000 × 320 / 1,411,200
        // = 2400 KB.
        kilobytes += QFileInfo(document.workingFile).size() * 320 / perSecond;
    }
    // The tenth is added by integer division, so 2400 KB becomes 2640.
    return kilobytes + kilobytes / 10;
}

BatchExport::BatchExport(BatchExportHost& host, BatchExportWindows& windows, BatchExportServices services)
    : m_host(host)
    , m_windows(windows)
    , m_services(std::move(services))
{
}

void BatchExport::run(const BatchChoices& choices)
{
    // Cleared first so that written() covers only this run, even when the run returns early.
    m_written.clear();
    DocumentList& documents = m_host.documents();
    if (documents.isEmpty())
        return;
    const int64_t free = m_services.freeBytes(choices.folder);
    // A negative answer from the probe skips the check; otherwise the free bytes are compared in
    // thousands, the unit of the estimate.
    if (free >= 0 && free / 1000 < batchSpaceNeededKb(documents)) {
        m_services.messages.ShowMessageBox(QString::fromLatin1(kBatchNoSpaceText), {},
                                           platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    if (choices.format == BatchFormat::Wma)
        runWma(choices);
    else
        runMp3(choices);
}

void BatchExport::runMp3(const BatchChoices& choices)
{
    DocumentList& documents = m_host.documents();
    const int previous = documents.currentIndex();
    bool skipped = false;
    // first stays true until an export succeeds, so skipped documents leave the choice of encoder
    // and rate to the next document actually exported.
    bool first = true;
    int rate = 0;
    int exported = 0;
    for (int i = 0; i < documents.count(); ++i) {
        TDocumentRecord& document = *documents.at(i);
        const QString target = batchTargetName(choices.folder, document.documentFile, QStringLiteral(".mp3"));
        if (!choices.overwrite && QFileInfo::exists(target)) {
            skipped = true;
            continue;
        }
        m_host.makeCurrent(i);
        if (choices.editTags)
            m_host.editSongInfo(document);
        // The MP3 carries the document's song information whether or not it was edited here.
        const std::optional<editor::TID3v2> tag = document.id3v2 ? document.id3v2
                                                  : document.id3v1 ? std::optional(id3v2Of(*document.id3v1))
                                                                   : std::nullopt;
        int used = 0;
        // Either call failing, a cancel included, ends the whole batch; the MP3s written so far
        // stay, and the previous document is made current again.
        if (m_windows.prepareMp3(document.workingFile, target, tag ? &*tag : nullptr) != 0
            || m_windows.showMp3(first, rate, &used) != 0) {
            m_host.makeCurrent(previous);
            tellStopped(exported);
            return;
        }
        // Only the first document's rate is kept; later documents are handed it, and showMp3
        // starts them at once.
        if (first)
            rate = used;
        first = false;
        ++exported;
        m_written << target;
        // The document now refers to its MP3 by file, kind, rate and an unchanged save state. Both
        // tag versions come from one tag, so they agree.
        document.documentFile = target;
        document.sourceKind = SourceKind::Mp3;
        document.sourceBitRate = used;
        document.saveState = SaveState::Unchanged;
        if (tag) {
            document.id3v2 = tag;
            document.id3v1 = id3v1Of(*tag);
        }
        document.displayName = QFileInfo(target).fileName();
        document.shownAs = TrackRole::Normal;
        m_host.documentRenamed(document);
    }
    m_host.makeCurrent(previous);
    // One skip is enough for the skipped message, even when every other file was converted.
    m_services.messages.ShowMessageById(skipped ? kBatchFilesSkipped : kBatchAllConverted, {}, platform::MB_OK);
}

void BatchExport::runWma(const BatchChoices& choices)
{
    DocumentList& documents = m_host.documents();
    const int previous = documents.currentIndex();
    // Called once, before the loop, so that only the first WMA window waits for the user.
    m_windows.startWmaBatch();
    bool skipped = false;
    QStringList failed;
    int exported = 0;
    for (int i = 0; i < documents.count(); ++i) {
        const TDocumentRecord& document = *documents.at(i);
        const QString target = batchTargetName(choices.folder, document.documentFile, QStringLiteral(".wma"));
        if (!choices.overwrite && QFileInfo::exists(target)) {
            skipped = true;
            continue;
        }
        m_host.makeCurrent(i);
        const BatchExportWindows::WmaOutcome outcome = m_windows.exportWma(document.workingFile, target);
        if (outcome.kind == BatchExportWindows::WmaOutcome::Kind::Cancelled) {
            m_host.makeCurrent(previous);
            tellStopped(exported);
            return;
        }
        // A failure is logged and listed under the document's file name, and the batch goes on;
        // this pass never changes the documents.
        if (outcome.kind == BatchExportWindows::WmaOutcome::Kind::Failed) {
            qCWarning(lcCommon) << "the batch could not export" << document.documentFile << "code" << outcome.code;
            failed << QFileInfo(document.documentFile).fileName();
            continue;
        }
        ++exported;
        m_written << target;
    }
    if (!failed.isEmpty()) {
        QString text = QString::fromLatin1(kBatchFailedFilesText);
        for (qsizetype n = 0; n < failed.size(); ++n)
            text += QStringLiteral("\n(%1) %2").arg(n + 1).arg(failed[n]);
        // The caption runs the product's title and the words together.
        const QString caption = m_services.messages.caption() + QString::fromLatin1(kBatchFailedFilesCaption);
        m_services.messages.ShowMessageBox(text, caption, platform::MB_OK | platform::MB_ICONWARNING);
    }
    m_host.makeCurrent(previous);
    // With skips only the skipped message follows. With failures and no skips the failure list is
    // the last message, and the success message needs neither.
    if (skipped)
        m_services.messages.ShowMessageById(kBatchFilesSkipped, {}, platform::MB_OK);
    else if (failed.isEmpty())
        m_services.messages.ShowMessageById(kBatchAllConverted, {}, platform::MB_OK);
}

void BatchExport::tellStopped(int exported)
{
    // total counts every document, skipped ones included, so "2 of 5" can mean two exported, one
    // skipped and a stop on the fourth.
    const int total = m_host.documents().count();
    m_services.messages.ShowMessageBox(
        QStringLiteral("Batch Export stopped: %1 of %2 files were exported.").arg(exported).arg(total), {},
        platform::MB_OK | platform::MB_ICONINFORMATION);
}
