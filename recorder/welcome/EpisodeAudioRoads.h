#pragma once
// The roads the recorder lends the podcast builder's audio page: the recording window on the
// episode's file, the editor on it, and the call log window.
#include "podcast/builder/XvqPageWidget.h"

#include <functional>

class QWidget;

namespace recorder {

struct RecordingWindowServices;

// Runs the recording window on the episode's audio file (RecordAudioFile): the tracks kept beside
// it ("_V" and "_M" + its name less its extension + ".wav") are both reopened, else the user says
// where the file goes (a track, or the editor, which ends the road). The window runs modally with
// the devices of inputDevice and outputDevice; the result is the file it mixed down, empty when none.
// setProgressOwner gives the progress window its owner while the window lives (and null after).
QString RecordAudioFile(const RecordingWindowServices& services, int inputDevice, int outputDevice,
                        const std::function<void(QWidget*)>& setProgressOwner, const QString& audioPath);

// The track files kept beside a mix, by the names the save roads give them.
struct KeptTracks {
    QString voice;
    QString music;
};
KeptTracks keptTracksOf(const QString& mixPath);

// Starts the editor on file with "/NormalTrack"; message 506 when it is not installed.
void editInEditor(const platform::Messages& messages, const QString& file,
                  const std::function<bool(const QString&, const QStringList&)>& start);

} // namespace recorder
