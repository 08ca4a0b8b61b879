/*
 * Takes command lines handed over by a second start and opens them when the host is free. receive
 * parses and queues a line, and schedule posts openWaiting to the event loop. openWaiting runs
 * queued lines one by one while the host is not busy, and busyEnded restarts it for lines left
 * waiting.
 */
#include "editor/start/CommandLineProcessor.h"

#include "editor/documents/Workspace.h"
#include "editor/documents/WorkspaceFiles.h"

#include <QDir>
#include <QFileInfo>

CommandLineHost::~CommandLineHost() = default;

CommandLineProcessor::CommandLineProcessor(CommandLineHost& host)
    : m_host(host)
{
}

bool CommandLineProcessor::receive(const QByteArray& data)
{
    if (m_host.busy() || data.isEmpty())
        return false;
    const platform::ArgumentBlock block = platform::ArgumentBlock::parse(data);
    const bool visible = m_host.mainWindowVisible();
    const EditorCommandLine line = readArgumentBlock(block);
    // A hidden main window accepts only a burn line; any other line is refused.
    if (!line.burn && !visible)
        return false;
    post(line);
    if (visible)
        m_host.raiseMainWindow();
    return true;
}

void CommandLineProcessor::post(EditorCommandLine line)
{
    m_waiting.push_back(std::move(line));
    schedule();
}

void CommandLineProcessor::busyEnded()
{
    if (!m_waiting.empty())
        schedule();
}

void CommandLineProcessor::schedule()
{
    // The call is queued, so opening happens after the current event returns rather than inside
    // receive. A surplus call finds the queue empty.
    QMetaObject::invokeMethod(
        &m_context, [this] { openWaiting(); }, Qt::QueuedConnection);
}

void CommandLineProcessor::openWaiting()
{
    while (!m_waiting.empty() && !m_host.busy()) {
        const EditorCommandLine line = std::move(m_waiting.front());
        m_waiting.pop_front();
        open(line);
    }
}

void CommandLineProcessor::open(const EditorCommandLine& line)
{
    m_host.setBusy(true);
    if (line.musicTrack)
        m_host.enterTrackMode(TrackRole::Music);
    if (line.voiceTrack)
        m_host.enterTrackMode(TrackRole::Voice);
    if (line.normalTrack)
        m_host.enterTrackMode(TrackRole::Normal);
    for (const QString& file : line.files) {
        if (m_host.recording())
            break;
        m_host.setBusy(true);
        m_host.stopPlayback();
        const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        const QString suffix = QFileInfo(path).suffix();
        if (suffix.compare(QLatin1String("plst"), Qt::CaseInsensitive) == 0
            || suffix.compare(QLatin1String("wma"), Qt::CaseInsensitive) == 0) {
            // Imported into an untitled WAV, so that a save asks for a name and never encodes over
            // the user's WMA.
            const int code = m_host.importWma(path);
            // Any failed import stops the remaining files, after offering the decoder component
            // when it is missing.
            if (code == kWmaDecoderMissing)
                m_host.offerWmaComponent();
            if (code != 0)
                break;
        } else if (line.unsaved) {
            m_host.openAsUnsaved(path);
        } else {
            const int code = m_host.openFile(path, line.role());
            if (code == kMp3NotConvertible)
                m_host.offerMp3Component();
            // Only a lack of temporary space stops the remaining files; other failures go on to
            // the next file.
            if (code == kNoTempSpace)
                break;
        }
    }
    // Busy stays set while recording, so openWaiting stops until busyEnded.
    m_host.setBusy(m_host.recording());
}
