// The main window's recording, level test, level meters and clip lamps. A recording into an
// empty document is written into its working file; into a document with audio it is written into
// a take file of its own and inserted at the caret when it stops, as a paste of that file with its
// undo step, so the document's audio is never at stake while the take is written.
#include "editor/window/MainForm.h"

#include "editor/window/MainFormParts.h"

#include "editor/ErrCodes.h"
#include "editor/documents/WorkspaceFiles.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/wave/WaveUtil.h"
#include "controls/CoolButton.h"
#include "controls/EQMeter.h"
#include "platform/audio/AudioEngine.h"
#include "platform/base/Colors.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

using namespace controls;

namespace {

// Ticks of the position timer between two changes of the "Recording" label.
constexpr int kBlinkTicks = 5;
// Message ids: the first is the yes/no/cancel question asked before recording into a document with
// audio, and the second is the error shown when a take's file cannot be read.
constexpr int kRecordInCurrentFile = 433;
constexpr int kClipFileSize = 370;
// The no-sample texts of the display and overview while recording and after it.
const QString kRecordingText = QStringLiteral("Recording...");
const QString kNoSampleText = QStringLiteral("No sample present");

void setLampColor(QLabel* lamp, const QColor& color)
{
    // The lamp's colour is the Window role of its own palette.
    QPalette palette = lamp->palette();
    palette.setColor(QPalette::Window, color);
    lamp->setPalette(palette);
}

} // namespace

void TMainForm::startStopRecordingButtonClick()
{
    // Recording can neither start nor stop while playback runs or is paused.
    if (!m_services.engine || m_transport == TransportState::Playing || m_transport == TransportState::Paused)
        return;
    auto* button = qobject_cast<TCoolButton*>(controlWidget(Control::Record));
    if (m_transport == TransportState::Recording) {
        // Stopping goes ahead even while busy, because a running recording holds the busy flag
        // itself.
        stopRecordingNow();
        setBusy(false);
        return;
    }
    if (busy())
        return;
    if (!m_workspace.documents().current()) {
        // With no current document, a new one is made first; if none results, the Record button is
        // raised again and nothing starts.
        fileNew();
        if (!m_workspace.documents().current()) {
            if (button)
                button->setDown(false);
            return;
        }
    }
    startRecording();
}

void TMainForm::startRecording()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    TDocumentRecord* document = m_workspace.documents().current();
    if (!engine || !document)
        return;
    auto* button = qobject_cast<TCoolButton*>(controlWidget(Control::Record));
    // A recording keeps the busy flag until it stops; one that does not start clears it when this
    // call set it.
    const bool setBusyHere = !busy();
    setBusy(true);
    // Each early exit raises the Record button and clears busy only when this call set it.
    const auto refuse = [this, button, setBusyHere] {
        if (button)
            button->setDown(false);
        if (setBusyHere)
            setBusy(false);
    };

    std::optional<InsertTake> insert;
    if (!document->isEmpty()) {
        const platform::Messages& messages = m_services.messages;
        const int answer = messages.interaction().messageBox(
            messages.messageText(kRecordInCurrentFile), messages.caption(),
            platform::MB_YESNOCANCEL | platform::MB_ICONINFORMATION);
        // Yes records a take that is inserted at the caret, No records into a new empty document
        // in a chosen format, and any other answer refuses.
        if (answer == platform::IDYES) {
            TQzv32WaveDisplay* display = currentDisplay();
            if (!display || !readyForEditing(*document)) {
                refuse();
                return;
            }
            // The take gets a reserved name in the working file's folder.
            ReservedFiles names(QFileInfo(document->workingFile).absolutePath());
            const QString take = names.reserve();
            if (take.isEmpty()) {
                qCWarning(lcCommon) << "no name for a take:" << names.error();
                m_services.messages.ShowErrorMessage(kNoTempName);
                refuse();
                return;
            }
            names.release();
            // The caret is taken now, so stopRecordingNow inserts the take where the recording
            // began.
            insert = InsertTake{take, display->CaretPositionBySamples()};
        } else if (answer == platform::IDNO) {
            const std::optional<WaveFormatEx> format = m_services.chooseFormat(this);
            // No format means no new document; the default result is then never reported.
            const WorkspaceResult made = format ? m_workspace.newDocument(*format) : WorkspaceResult{};
            if (format) {
                m_view.setRecordingFormat(*format);
                reportWorkspace(made);
                showCurrentDocument();
            }
            document = m_workspace.documents().current();
            // The new document must have been made, be current and be empty; otherwise nothing
            // starts.
            if (!format || made.code != 0 || !document || !document->isEmpty()) {
                refuse();
                return;
            }
        } else {
            refuse();
            return;
        }
    } else if (!readyForEditing(*document)) {
        refuse();
        return;
    }

    if (m_transport == TransportState::LevelTest)
        stopLevelTestNow();
    engine->SetCallbackWindow(this);
    const WaveFormatEx& format = document->waveFormat;
    const QString file = insert ? insert->file : document->workingFile;
    // Records with the document's own rate, depth and channels into either the take or the working
    // file.
    if (const int code = engine->AudioStartRecord(file, format.samplesPerSec, format.bitsPerSample,
                                                  format.channels, 0)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        // Only a take file is removed on failure; the working file is left as it is.
        if (insert)
            QFile::remove(insert->file);
        refuse();
        return;
    }
    // Transport state, timer and label change only after the engine has started; m_insertTake
    // tells the stop where the take goes.
    m_insertTake = insert;
    m_transport = TransportState::Recording;
    m_blink = 0;
    m_playRecTimer.start();
    m_recordingLabel->setText(QStringLiteral("Recording"));
    m_recordingLabel->show();
    if (DocumentViews* views = viewsOf(document)) {
        views->display->setNoSamplePresentText(kRecordingText);
        views->overview->setNoSamplePresentText(kRecordingText);
    }
    if (button)
        button->setDown(true);
    applyControlState(ControlState::RecordingStarted);
}

void TMainForm::stopRecording()
{
    // Unlike stopRecordingNow, this also clears the busy flag that the recording held.
    if (m_transport != TransportState::Recording)
        return;
    stopRecordingNow();
    setBusy(false);
}

void TMainForm::stopRecordingNow()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine || m_transport != TransportState::Recording)
        return;
    // A take the input ended (gone, failed) or that could not be written on keeps what reached
    // the file: the code is told, and the take goes into the document all the same.
    if (const int code = engine->AudioStopRecord())
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
    m_transport = TransportState::Stopped;
    m_playRecTimer.stop();
    m_recordingLabel->hide();
    metersOff();
    // The position readout goes back to 0 frames.
    m_view.showCaretPosition(0, kPositionFrames);
    // Taking the take out of the member means a later stop can never insert it again.
    const std::optional<InsertTake> insert = std::exchange(m_insertTake, std::nullopt);
    auto* button = qobject_cast<TCoolButton*>(controlWidget(Control::Record));
    if (button)
        button->setDown(false);

    TDocumentRecord* document = m_workspace.documents().current();
    DocumentViews* views = viewsOf(document);
    if (views) {
        views->display->setNoSamplePresentText(kNoSampleText);
        views->overview->setNoSamplePresentText(kNoSampleText);
    }
    if (!document || !views) {
        // With no document or views there is nothing to update; the level test is only restarted
        // if wanted.
        testLevelsWhenAlwaysWanted();
        return;
    }

    // What reached the take's file is the user's: a take that does not go in is kept and its
    // place told.
    const auto tellTakeKept = [this](const QString& take) {
        m_services.messages.ShowMessageBox(
            QStringLiteral("Your recording could not be inserted. It was kept in %1.").arg(take), {},
            platform::MB_OK | platform::MB_ICONERROR);
    };
    if (insert) {
        platform::audio::AudioFileInfo take;
        if (platform::audio::readAudioFileInfo(insert->file, take) != 0) {
            qCWarning(lcCommon) << "the take" << insert->file << "cannot be read";
            m_services.messages.ShowErrorMessage(kClipFileSize);
            // A take that cannot be read is kept and its place told if it has any bytes; an empty
            // one is deleted.
            if (QFileInfo(insert->file).size() > 0)
                tellTakeKept(insert->file);
            else
                QFile::remove(insert->file);
        } else if (take.frames == 0) {
            // A take of zero frames is deleted and nothing is inserted.
            QFile::remove(insert->file);
        } else {
            // The take goes in at the caret the recording started at, not over a selection made
            // meanwhile.
            views->view->clearSelection();
            views->view->setCaret(uint32_t(insert->position));
            // paste returns 0 on success, and only then is the take deleted. The inserted audio is
            // then selected: caret 1000 and a 500-frame take select 1000..1500.
            if (m_edit.paste(*document, insert->file) == 0) {
                QFile::remove(insert->file);
                m_view.setSelection(uint32_t(insert->position), uint32_t(insert->position + take.frames));
            } else {
                tellTakeKept(insert->file);
            }
        }
    } else {
        FileInformation info;
        // For a recording into the document itself, the working file's header is read again; on
        // failure the old info stays and the error is shown.
        if (const int code = readWaveFileInformation(document->workingFile, info)) {
            m_services.messages.ShowErrorMessage(editor::WaveReadErrorToMessageId(code));
        } else {
            document->info = info;
            document->rebuildWaveFormat();
        }
        // The peaks are rebuilt, and the display ends at its maximum zoom.
        EditRefresh refresh;
        refresh.peaks = EditRefresh::Peaks::Rebuild;
        refresh.atMaxZoom = true;
        refreshViews(*document, refresh);
        // An unchanged document that now holds audio becomes modified; an untitled one stays
        // untitled.
        if (document->saveState == SaveState::Unchanged && !document->isEmpty())
            document->saveState = SaveState::Modified;
    }
    // The recording's controls come back, then those of the document as it now is.
    applyControlState(ControlState::RecordingEnded);
    updateDocumentControls();
    if (!document->isEmpty())
        m_panel.setEnabled(Control::SaveAsPodcast, true);
    setWindowTitle(::windowCaption(document));
    m_view.updateStatusBar();
    // Level test restarts last, after the document's controls are back.
    testLevelsWhenAlwaysWanted();
}

// --- Level test ---

void TMainForm::startLevelTest()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine)
        return;
    // An empty call list means the transport rules allow no level test from the present state.
    if (transportStep({m_transport, false, false, false}, TransportCommand::LevelTest).calls.empty())
        return;
    const WaveFormatEx format = recordingFormat();
    if (const int code =
            engine->AudioStartRecordLevelTest(format.samplesPerSec, format.bitsPerSample, format.channels)) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    // The state changes only once the engine has started the test.
    m_transport = TransportState::LevelTest;
    m_playRecTimer.start();
}

void TMainForm::stopLevelTestNow()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine || m_transport != TransportState::LevelTest)
        return;
    // State and timer are reset before the engine stops, so a failing stop still leaves the window
    // stopped; the meters are then not cleared.
    m_transport = TransportState::Stopped;
    m_playRecTimer.stop();
    if (const int code = engine->AudioStopRecordLevelTest()) {
        ShowMappedError(m_services.messages, code, editor::PlayerErrorToMessageId);
        return;
    }
    metersOff();
}

void TMainForm::stopLevelTest()
{
    stopLevelTestNow();
}

void TMainForm::releaseDevices()
{
    // The level test is stopped last, so one restarted by the recording's stop through
    // testLevelsWhenAlwaysWanted is ended as well.
    stopPlaybackNow();
    stopRecording();
    stopLevelTestNow();
}

void TMainForm::testLevelsWhenAlwaysWanted()
{
    // The callback may be empty, and then no test starts.
    if (m_services.alwaysTestLevels && m_services.alwaysTestLevels())
        startLevelTest();
}

void TMainForm::recSettingsButtonClick()
{
    if (busy())
        return;
    const std::optional<WaveFormatEx> format = m_services.chooseFormat(this);
    if (!format)
        return;
    // The chosen format becomes the recording format, and an untitled empty document takes it too,
    // so its first recording uses it.
    m_view.setRecordingFormat(*format);
    TDocumentRecord* document = m_workspace.documents().current();
    if (document && document->saveState == SaveState::Untitled && document->isEmpty()) {
        document->info.samplesPerSec = format->samplesPerSec;
        document->info.bitsPerSample = format->bitsPerSample;
        document->info.channels = format->channels;
        document->rebuildWaveFormat();
    }
    m_view.updateStatusBar();
}

// --- Meters and clip lamps ---

void TMainForm::playRecTimerTick()
{
    platform::audio::AudioEngine* engine = m_services.engine;
    if (!engine)
        return;
    int left = 0;
    int right = 0;
    // Levels stay 0 when paused or stopped, so those ticks zero the meters.
    switch (m_transport) {
    case TransportState::Recording:
        m_view.showCaretPosition(uint32_t(engine->AudioGetRecordPosition(kPositionFrames)), kPositionFrames);
        engine->AudioGetRecordLevel(&left, &right);
        // The label switches between "Recording" and empty every kBlinkTicks ticks: ticks 1 to 4
        // only count, and tick 5 switches and resets the count.
        if (++m_blink >= kBlinkTicks) {
            m_blink = 0;
            m_recordingLabel->setText(m_recordingLabel->text().isEmpty() ? QStringLiteral("Recording") : QString());
        }
        break;
    case TransportState::LevelTest:
        engine->AudioGetRecordLevel(&left, &right);
        break;
    case TransportState::Playing:
        showTransportPosition(engine->AudioGetPosition(kPositionFrames));
        engine->AudioGetPlaybackLevel(&left, &right);
        break;
    case TransportState::Paused:
    case TransportState::Stopped:
        break;
    }
    m_meters[0]->setBarValue(0, left);
    m_meters[1]->setBarValue(0, right);
    for (TEQMeter* meter : m_meters)
        meter->Decay();
    // Clip lamps are judged only while recording, testing or playing.
    if (m_transport == TransportState::Stopped || m_transport == TransportState::Paused)
        return;
    if (m_lamps.levels(left, right)) {
        showLamps();
        // Starting the clipping timer again while it runs restarts its wait, so a lamp stays lit
        // until the levels stop clipping for a whole period.
        m_clippingTimer.start();
    }
}

void TMainForm::clippingTimerTick()
{
    // The timer is stopped here, so each clip lights the lamps for one period only.
    m_clippingTimer.stop();
    m_lamps.off();
    showLamps();
}

void TMainForm::metersOff()
{
    // Clears both meters and the lamps, and stops any pending lamp timeout.
    for (TEQMeter* meter : m_meters)
        meter->setBarValue(0, 0);
    m_clippingTimer.stop();
    m_lamps.off();
    showLamps();
}

void TMainForm::showLamps()
{
    // Two lamps, 0 and 1, take the colour their lit state picks.
    for (int i = 0; i < 2; ++i)
        setLampColor(m_lampLabels[size_t(i)], m_lamps.lit(i) ? m_clipOn : m_clipOff);
}

void TMainForm::applyTransportColors()
{
    // Lamp colours are cached here, so showLamps only reads them.
    m_clipOn = platform::colorFromRef(m_colorScheme.GetSchemeColor(EditorColor::ClippingLightOn));
    m_clipOff = platform::colorFromRef(m_colorScheme.GetSchemeColor(EditorColor::ClippingLightOff));
    const QColor background = platform::colorFromRef(m_colorScheme.GetSchemeColor(EditorColor::LedBackground));
    for (TEQMeter* meter : m_meters)
        meter->setBgColor(background);
    showLamps();
}
