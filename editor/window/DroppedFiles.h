#pragma once
// Files dropped on the editor's main window: the MP3 encoder library, or a zip archive holding it,
// is installed into the program folder; anything else is opened as an audio file, the first one
// only. Nothing is taken while a recording runs.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class Messages;
}

struct DroppedFilesWiring {
    std::function<bool()> recording;
    std::function<void(bool)> setBusy;
    std::function<void()> StopPlayback;
    // Opens the file as a document of its own and tells what went wrong.
    std::function<void(const QString& path)> openFile;
    // Where the encoder library is loaded from.
    std::function<QString()> encoderFolder;
};

class DroppedFiles {
public:
    DroppedFiles(const platform::Messages& messages, DroppedFilesWiring wiring);

    void drop(const QStringList& paths);

private:
    const platform::Messages& m_messages;
    DroppedFilesWiring m_wiring;
};
