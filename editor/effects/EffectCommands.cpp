/*
 * Runs an effect module chosen by menu entry on the current document. The module's settings dialog
 * is shown first, sized to the working file's format. The processing then runs inside
 * EditCommands::applyEffect, which supplies the output path, as a worker job with an abort action
 * that calls the module's AbortEffectProcessing. Nonzero codes are turned into shown messages
 * through show(), while cancels travel back as JobCode::Cancelled without a message at most steps.
 */
#include "editor/effects/EffectCommands.h"

#include "editor/ErrCodes.h"
#include "editor/documents/WaveRead.h"

#include "common/JobRunner.h"
#include "common/Log.h"
#include "platform/ui/Messages.h"
#include "platform/wave/WaveFormat.h"

#include <algorithm>

namespace {

// The wave format record as the dialog entry takes it: four 32-bit words and one 16-bit word, in
// the order of its bytes.
struct FormatWords {
    // Bytes are packed little-endian, so word 0 is bytes 0–3; the serialized record must be at
    // least 18 bytes, as bytes 16 and 17 form last.
    uint32_t words[4] = {};
    uint16_t last = 0;
};

FormatWords formatWords(const WaveFormatEx& format)
{
    uint8_t bytes[kWaveFormatSize];
    serializeWaveFormat(format, bytes);
    FormatWords result;
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            result.words[word] |= uint32_t(bytes[4 * word + byte]) << (8 * byte);
    result.last = uint16_t(bytes[16] | (bytes[17] << 8));
    return result;
}

} // namespace

EffectCommandsHost::~EffectCommandsHost() = default;

EffectCommands::EffectCommands(EffectCommandsHost& host, EditHost& edits, EditCommands& commands, JobRunner& runner,
                               const platform::Messages& messages, ControlPanel& panel)
    : m_host(host)
    , m_edits(edits)
    , m_commands(commands)
    , m_runner(runner)
    , m_messages(messages)
    , m_panel(panel)
{
}

void EffectCommands::show(int id) const
{
    // 0 means success, so job results can be passed straight in.
    if (id != 0)
        m_messages.ShowErrorMessage(id);
}

int EffectCommands::ShowEffectSettings(TEffectModule& module)
{
    TDocumentRecord* document = m_host.currentDocument();
    // Refusals return Cancelled without any message.
    if (!document || m_host.transportBusy() || !m_edits.readyForEditing(*document))
        return JobCode::Cancelled;

    // The dialog is made for the format the working file has now.
    TWaveReader reader;
    const int opened = editor::OpenWaveForRead(document->workingFile, reader);
    // Only the header fields filled in by the open are used, so the file is closed at once.
    editor::CloseWaveForRead(reader.handle);
    // A data chunk shorter than one block, such as 3 bytes when blockAlign is 4, counts as no
    // data.
    if (opened == WaveReadCode::NoData || (opened == WaveReadCode::Ok && reader.dataSize < reader.format.blockAlign)) {
        show(EffectRunCode::NoData);
        return EffectRunCode::NoData;
    }
    if (opened != WaveReadCode::Ok) {
        qCWarning(lcCommon) << "the working file" << document->workingFile << "cannot be read for an effect:" << opened;
        const int id = editor::WaveReadErrorToMessageId(opened);
        show(id);
        return id;
    }

    const FormatWords words = formatWords(reader.format);
    // The QByteArray keeps the UTF-8 name alive for the whole dialog call.
    const QByteArray engine = module.engineLibraryName.toUtf8();
    QWidget* owner = m_host.dialogOwner();
    const int32_t code = module.ShowEffectDialog(owner, owner, engine.constData(), words.words[0], words.words[1],
                                                 words.words[2], words.words[3], words.last, module.parameters());
    if (code == EffectCode::Ok)
        return 0;
    const int id = EffectErrorToMessageId(code);
    // A cancelled dialog, or a code that maps to 0, is reported as Cancelled and nothing is shown.
    if (id == JobCode::Cancelled || id == 0)
        return JobCode::Cancelled;
    qCWarning(lcCommon) << "effect" << module.effectName << "dialog failed:" << code;
    show(id);
    return id;
}

int EffectCommands::RunEffectJob(TEffectModule& module, const QString& caption, const EffectRun& run)
{
    TJobRecord job(JobKind::Effect);
    const int started = m_runner.runOnWorker(
        job, caption, true,
        [&run](TJobRecord& worker) {
            // A cancel asked before the worker begins skips the processing altogether.
            if (worker.currentState() == JobState::CancelAsked) {
                worker.ownResult.store(JobCode::Cancelled);
                worker.finish(JobState::Cancelled);
                return;
            }
            const int result = DoEffectProcessing(run, worker);
            worker.ownResult.store(result);
            // Result 0 maps to Done, Cancelled to Cancelled, and every other result to Failed.
            worker.finish(result == 0                    ? JobState::Done
                          : result == JobCode::Cancelled ? JobState::Cancelled
                                                         : JobState::Failed);
        },
        [&module] { module.AbortEffectProcessing(module.parameters()); });
    if (started != 0) {
        show(started);
        return started;
    }
    const int result = job.result();
    // show() skips 0, so a success shows nothing.
    show(result);
    return result;
}

int EffectCommands::CommonMenuClick(const void* entry)
{
    TEffectModule* module = m_modules.byMenuEntry(entry);
    // An unknown entry or an inert effect does nothing and counts as success.
    if (!module || isInertEffect(module->effectName))
        return 0;
    if (const int code = ShowEffectSettings(*module))
        return code;
    TDocumentRecord* document = m_host.currentDocument();
    // The document is looked up again after the dialog; if there is none, Cancelled is returned
    // unshown.
    if (!document)
        return JobCode::Cancelled;

    const EditView view = m_edits.editView();
    const int64_t start = std::min(view.selectionStart, view.selectionEnd);
    const int64_t end = std::max(view.selectionStart, view.selectionEnd);
    EditRefresh refresh{EditRefresh::Peaks::Rebuild, 0, 0, start};
    // After the effect, the views reselect the same ordered range, with the total sample count
    // given alongside.
    refresh.keepSelection = EditRefresh::Selection{start, end, view.totalSamples};
    const QString caption = QStringLiteral("Applying %1 effect...").arg(module->effectName);
    const int code = m_commands.applyEffect(
        *document,
        [&](const QString& output) {
            return RunEffectJob(*module, caption, EffectRun{module, document->workingFile, output, start, end});
        },
        refresh);
    if (code == JobCode::Cancelled) {
        // The document is as it was; Undo is no longer offered until the next edit.
        m_panel.setEnabled(Control::Undo, false);
        m_host.panelChanged();
    }
    return code;
}
