/*
 * Drives recording and the level test through the audio engine, with the transport's state, timer
 * and meters. A recording either writes straight into an empty document's working file or, after a
 * Yes/No/Cancel question, into a freshly reserved take file. The take file is pasted at the
 * remembered caret when the recording stops. start sets the busy flag, and stopRecording clears
 * it. stop then either inserts the take or rereads the working file's header and refreshes the
 * views. The engine's own end message goes through handle to the same stop path. A level test is
 * stopped before recording and restarted afterwards when the user wants it always.
 */
#include "editor/recording/RecordingControls.h"

#include "editor/ErrCodes.h"
#include "editor/documents/Workspace.h"
#include "editor/documents/WorkspaceFiles.h"
#include "editor/edits/EditCommands.h"
#include "editor/transport/TransportControls.h"
#include "editor/window/ViewFields.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/base/PostedMessage.h"
#include "platform/ui/Messages.h"
#include "platform/wave/WaveUtil.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace {

// Ticks of the position timer between two changes of the "Recording" label.
constexpr int kBlinkTicks = 5;
constexpr int kRecordInCurrentFile = 433;
constexpr int kClipFileSize = 370;
const QString kRecordingLabel = QStringLiteral("Recording");
const QString kRecordingText = QStringLiteral("Recording...");
const QString kNoSampleText = QStringLiteral("No sample present");

} // namespace

RecordingHost::~RecordingHost() = default;

RecordingControls::RecordingControls(RecordingHost& host, EditHost& views, TransportControls& transport,
                                     EditCommands& edit, ViewFields& view, ControlPanel& panel,
                                     const RecordingServices& services)
    : m_host(host)
    , m_views(views)
    , m_transport(transport)
    , m_edit(edit)
    , m_view(view)
    , m_panel(panel)
    , m_services(services)
{
}

bool RecordingControls::recording() const
{
    return m_transport.state() == TransportState::Recording;
}

bool RecordingControls::handle(const platform::PostedMessage& message)
{
    if (message.message() != platform::audio::kMsgRecordingEnded)
        return false;
    qCWarning(lcCommon) << "the recording ended by itself with code" << message.wParam();
    // stopRecording also clears the busy flag that the recording has held since it started.
    stopRecording();
    return true;
}

void RecordingControls::StartStopRecordingButtonClick()
{
    if (!m_services.engine || m_transport.playingOrPaused())
        return;
    // This check comes before the busy check because a running recording itself holds the busy
    // flag.
    if (recording()) {
        stopRecording();
        return;
    }
    if (m_host.busy())
        return;
    if (!m_host.currentDocument()) {
        m_host.setBusy(true);
        m_host.NewDocument();
        m_host.setBusy(false);
        if (!m_host.currentDocument()) {
            // The click may have pressed the button, so it is released when no document could be
            // made.
            m_host.setButtonDown(Control::Record, false);
            return;
        }
    }
    start();
}

void RecordingControls::start()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    TDocumentRecord* document = m_host.currentDocument();
    if (!engine || !document)
        return;
    // A recording keeps the busy flag until it stops; one that does not start clears it when this
    // call set it.
    const bool setBusyHere = !m_host.busy();
    m_host.setBusy(true);
    const auto refuse = [this, setBusyHere] {
        m_host.setButtonDown(Control::Record, false);
        if (setBusyHere)
            m_host.setBusy(false);
    };

    std::optional<InsertTake> insert;
    if (!document->isEmpty()) {
        const platform::Messages& messages = m_services.messages;
        const int answer = messages.interaction().messageBox(
            messages.messageText(kRecordInCurrentFile), messages.caption(),
            platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION);
        // Yes records into a separate take for insertion, No records into a new document, and
        // anything else cancels.
        if (answer == platform::IDYES) {
            const ViewDisplay* display = m_host.currentView();
            if (!display || !m_views.readyForEditing(*document)) {
                refuse();
                return;
            }
            // A free name is reserved beside the working file and then released, because only the
            // name is needed; the engine creates the file itself.
            ReservedFiles names(QFileInfo(document->workingFile).absolutePath());
            const QString take = names.reserve();
            if (take.isEmpty()) {
                qCWarning(lcCommon) << "no name for a take:" << names.error();
                messages.ShowErrorMessage(kNoTempName);
                refuse();
                return;
            }
            names.release();
            insert = InsertTake{take, display->caret()};
        } else if (answer == platform::IDNO) {
            const std::optional<int> made = m_host.NewDocument();
            document = m_host.currentDocument();
            // The new document must have been made with code 0 and still be empty, since it is
            // recorded into directly.
            if (!made || *made != 0 || !document || !document->isEmpty()) {
                refuse();
                return;
            }
        } else {
            refuse();
            return;
        }
    } else if (!m_views.readyForEditing(*document)) {
        refuse();
        return;
    }

    // A value half typed into a field would otherwise be taken while the take runs.
    m_host.leaveFieldEditMode();
    if (m_transport.state() == TransportState::LevelTest)
        stopLevelTest();
    // This is where kMsgRecordingEnded is sent back so that handle can see it.
    engine->SetCallbackWindow(m_services.callbackWindow);
    const WaveFormatEx& format = document->waveFormat;
    const QString file = insert ? insert->file : document->workingFile;
    if (const int code = engine->AudioStartRecord(file, format.samplesPerSec, format.bitsPerSample,
                                                  format.channels, 0)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        // A take file that was never recorded into is removed.
        if (insert)
            QFile::remove(insert->file);
        refuse();
        return;
    }
    // The take is remembered only after the engine started, so stop can pick between insertion and
    // showRecorded.
    m_insertTake = insert;
    m_transport.setState(TransportState::Recording);
    // The blink count restarts with the label lit, so the first change comes kBlinkTicks ticks
    // later.
    m_blink = 0;
    m_transport.startPolling();
    m_labelLit = true;
    m_host.showRecordingLabel(kRecordingLabel);
    m_host.showNoSampleText(*document, kRecordingText);
    m_host.setButtonDown(Control::Record, true);
    m_host.applyControlState(ControlState::RecordingStarted);
}

void RecordingControls::stopRecording()
{
    if (!recording())
        return;
    stop();
    m_host.setBusy(false);
}

void RecordingControls::stop()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine || !recording())
        return;
    // A take the input ended (gone, failed) or that could not be written on keeps what reached
    // the file: the code is told, and the take goes into the document all the same.
    if (const int code = engine->AudioStopRecord())
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
    m_transport.setState(TransportState::Stopped);
    m_transport.stopPolling();
    m_host.showRecordingLabel(std::nullopt);
    m_transport.metersOff();
    // Resets the position field that showProgress kept updating.
    m_view.ShowCaretPosition(0, kPositionFrames);
    m_host.setButtonDown(Control::Record, false);

    TDocumentRecord* document = m_host.currentDocument();
    ViewDisplay* display = m_host.currentView();
    if (display)
        m_host.showNoSampleText(*document, kNoSampleText);
    if (!document || !display) {
        // Without a document and view, the pending take is forgotten and nothing is inserted.
        m_insertTake.reset();
        testLevelsWhenAlwaysWanted();
        return;
    }
    if (m_insertTake)
        insertTake(*document, *display);
    else
        showRecorded(*document);
    // The recording's controls come back, then those of the document as it now is.
    m_host.applyControlState(ControlState::RecordingEnded);
    m_host.updateDocumentControls();
    if (!document->isEmpty())
        m_panel.setEnabled(Control::SaveAsPodcast, true);
    m_host.showCaption(document);
    m_view.UpdateStatusBar();
    testLevelsWhenAlwaysWanted();
}

void RecordingControls::insertTake(TDocumentRecord& document, ViewDisplay& display)
{
    // Clearing the member before the work means no later stop sees this take again.
    const InsertTake insert = *std::exchange(m_insertTake, std::nullopt);
    // What reached the take's file is the user's: a take that does not go in is kept and its
    // place told.
    const auto tellTakeKept = [this](const QString& take) {
        m_services.messages.ShowMessageBox(
            QStringLiteral("Your recording could not be inserted. It was kept in %1.").arg(take), {},
            platform::MB_OK | platform::MB_ICONERROR);
    };
    platform::audio::AudioFileInfo take;
    if (platform::audio::readAudioFileInfo(insert.file, take) != 0) {
        qCWarning(lcCommon) << "the take" << insert.file << "cannot be read";
        m_services.messages.ShowErrorMessage(kClipFileSize);
        // A non-empty unreadable take is kept for the user, and an empty one is deleted.
        if (QFileInfo(insert.file).size() > 0)
            tellTakeKept(insert.file);
        else
            QFile::remove(insert.file);
    } else if (take.frames == 0) {
        QFile::remove(insert.file);
    } else {
        // The take goes in at the caret the recording started at, not over a selection made
        // meanwhile.
        display.clearSelection();
        display.setCaret(uint32_t(insert.position));
        if (m_edit.PasteAtCaret(document, insert.file) == 0) {
            QFile::remove(insert.file);
            // The inserted audio is left selected. For example, position 1000 with 500 frames
            // selects 1000 to 1500.
            m_view.setSelection(uint32_t(insert.position), uint32_t(insert.position + take.frames));
        } else {
            // On a failed paste the file is kept, and its path is shown so the audio is not lost.
            tellTakeKept(insert.file);
        }
    }
}

void RecordingControls::showRecorded(TDocumentRecord& document)
{
    FileInformation info;
    if (const int code = ReadWaveHeader(document.workingFile, info)) {
        m_services.messages.ShowErrorMessage(editor::WaveReadErrorToMessageId(code));
    } else {
        // The document takes its format from the header the engine wrote, replacing the one it had
        // before recording.
        document.info = info;
        document.rebuildWaveFormat();
    }
    EditRefresh refresh;
    refresh.peaks = EditRefresh::Peaks::Rebuild;
    refresh.atMaxZoom = true;
    m_views.refreshViews(document, refresh);
    // Only an unchanged document is marked modified, so an untitled one keeps that state.
    if (document.saveState == SaveState::Unchanged && !document.isEmpty())
        document.saveState = SaveState::Modified;
}

void RecordingControls::RecSettingsButtonClick()
{
    if (m_host.busy())
        return;
    const std::optional<WaveFormatEx> format = m_host.chooseRecordingFormat();
    if (!format)
        return;
    m_view.setRecordingFormat(*format);
    TDocumentRecord* document = m_host.currentDocument();
    // Only an untitled empty document adopts the format, because a document with audio or a saved
    // file keeps its own.
    if (document && document->saveState == SaveState::Untitled && document->isEmpty()) {
        document->info.samplesPerSec = format->samplesPerSec;
        document->info.bitsPerSample = format->bitsPerSample;
        document->info.channels = format->channels;
        document->rebuildWaveFormat();
    }
    m_view.UpdateStatusBar();
}

void RecordingControls::showProgress()
{
    m_view.ShowCaretPosition(uint32_t(m_services.engine->AudioGetRecordPosition(kPositionFrames)), kPositionFrames);
    // With kBlinkTicks 5, the label flips every 5 ticks, so one on-and-off cycle takes 10 ticks.
    if (++m_blink >= kBlinkTicks) {
        m_blink = 0;
        m_labelLit = !m_labelLit;
        m_host.showRecordingLabel(m_labelLit ? kRecordingLabel : QString());
    }
}

// --- Level test ---

void RecordingControls::startLevelTest()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine)
        return;
    // transportStep is asked from the current state with its three flags false, and an empty list
    // of calls means the test is not allowed now.
    if (transportStep({m_transport.state(), false, false, false}, TransportCommand::LevelTest).calls.empty())
        return;
    const WaveFormatEx format = m_services.recordingFormat();
    if (const int code =
            engine->AudioStartRecordLevelTest(format.samplesPerSec, format.bitsPerSample, format.channels)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    m_transport.setState(TransportState::LevelTest);
    m_transport.startPolling();
}

void RecordingControls::stopLevelTest()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine || m_transport.state() != TransportState::LevelTest)
        return;
    // State and polling stop before the engine call, and the meters switch off only when the
    // engine stopped without a code.
    m_transport.setState(TransportState::Stopped);
    m_transport.stopPolling();
    if (const int code = engine->AudioStopRecordLevelTest()) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    m_transport.metersOff();
}

void RecordingControls::testLevelsWhenAlwaysWanted()
{
    // A null callback counts as off.
    if (m_services.alwaysTestLevels && m_services.alwaysTestLevels())
        startLevelTest();
}
