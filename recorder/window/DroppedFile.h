#pragma once
// What a drop of files on the recording window does. Only one file is taken: the encoder library or
// a zip archive holding it is installed; an MP3, WAV or WMA file goes on the pad under the mouse when
// that pad is not playing; any other file cannot be used.
#include <QString>

namespace recorder {

enum class DropAction {
    Ignore,          // not one file, a folder, or an audio file off a free pad
    Busy,            // message 434: the window is busy
    InstallEncoder,  // the encoder library, or a zip archive (which may hold it)
    AssignPad,       // the pad under the mouse gets the file
    NotConvertible,  // message 313
};

struct DroppedFiles {
    int count = 0;      // items dropped
    QString path;       // the first of them
    bool isFolder = false;
    bool overPad = false;  // the drop point lies on a pad button
    bool padPlaying = false;
    bool busy = false;
};

DropAction decideDrop(const DroppedFiles& drop);

} // namespace recorder
