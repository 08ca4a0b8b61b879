#pragma once
// File > "Save As Podcast..." and "Upload Podcast...": the current document's file goes to the
// recorder, which makes a new podcast of it in its podcast builder (as a start of the recorder
// with an audio file does), on its way to the upload for Upload Podcast. A document with unsaved
// changes is saved first, as File > Save does; the recorder is started beside the editor, and a
// recorder that runs already takes the file from that start.

#include "editor/documents/DocumentRecord.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Messages;
}

struct PodcastCommandsWiring {
    std::function<TDocumentRecord*()> currentDocument;
    // File > Save on the current document.
    std::function<void()> save;
    // Starts the program detached from the editor: false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
};

class PodcastCommands {
public:
    PodcastCommands(const platform::Messages& messages, PodcastCommandsWiring wiring);

    void saveAsPodcast() { handToRecorder(false); }
    void uploadPodcast() { handToRecorder(true); }

private:
    void handToRecorder(bool upload);

    const platform::Messages& m_messages;
    PodcastCommandsWiring m_wiring;
};

// The recorder's program beside the editor's.
QString recorderProgramPath();
