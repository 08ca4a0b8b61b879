#pragma once
// How the recorder starts the editor: the editor's program beside the recorder's own, and its
// command line of a file, "/NoSplash" and the switch that tells the editor whose file it is.

#include <QString>
#include <QStringList>

namespace recorder {

enum class TrackSwitch { Voice, Music, Normal };

// "/VoiceTrack", "/MusicTrack" or "/NormalTrack".
QString trackSwitchText(TrackSwitch trackSwitch);

// The file (possibly empty: the editor then opens nothing), "/NoSplash" and the switch, each one
// argument, so a name with blanks or quotes reaches the editor as it is.
QStringList editorArguments(const QString& file, TrackSwitch trackSwitch);

// The editor's program in the program folder.
QString editorProgramPath();

} // namespace recorder
