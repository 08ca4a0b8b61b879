/*
 * Gives the podcast builder's audio page its ways into the recording window and the editor.
 * RecordAudioFile builds a recording window and hands it the progress window while it lives. It
 * then loads the episode file's kept tracks or asks which track the file is, runs the window
 * modally and returns the mix path it saved. keptTracksOf derives the kept track paths, and
 * editInEditor starts the external editor.
 */
#include "recorder/welcome/EpisodeAudioRoads.h"

#include "recorder/Log.h"
#include "recorder/handover/EditorCommand.h"
#include "recorder/tracks/ChooseTrack.h"
#include "recorder/welcome/ModalRun.h"
#include "recorder/window/LiveOverdubbing.h"

#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

namespace {

constexpr int kEditorMissing = 506;

} // namespace

// chopped(4) drops a four-character extension: "/eps/show.wav" gives "/eps/_Vshow.wav" and
// "/eps/_Mshow.wav". A name of four characters or fewer gives "_V.wav" and "_M.wav".
KeptTracks keptTracksOf(const QString& mixPath)
{
    const QFileInfo mix(mixPath);
    const QString name = mix.fileName();
    const QString stem = name.size() > 4 ? name.chopped(4) : QString();
    const QDir folder = mix.dir();
    return {folder.filePath(QStringLiteral("_V") + stem + QStringLiteral(".wav")),
            folder.filePath(QStringLiteral("_M") + stem + QStringLiteral(".wav"))};
}

void editInEditor(const platform::Messages& messages, const QString& file,
                  const std::function<bool(const QString&, const QStringList&)>& start)
{
    const QString program = editorProgramPath();
    // Message kEditorMissing appears when the program is not a file, when no start function is
    // given, or when starting fails.
    if (!QFileInfo(program).isFile() || !start || !start(program, editorArguments(file, TrackSwitch::Normal))) {
        qCWarning(lcRecorder).noquote() << "the editor" << program << "is missing or did not start";
        messages.ShowErrorMessage(kEditorMissing);
    }
}

QString RecordAudioFile(const RecordingWindowServices& services, int inputDevice, int outputDevice,
                        const std::function<void(QWidget*)>& setProgressOwner, const QString& audioPath)
{
    TLiveOvedubbingForm window(services);
    window.hideBuilderRoads();
    const auto ownProgress = [&](QWidget* owner) {
        if (setProgressOwner)
            setProgressOwner(owner);
    };
    ownProgress(&window);
    if (const int code = window.InitMixerDevices(inputDevice, outputDevice))
        qCWarning(lcRecorder) << "the recording window's devices are not on the mixer:" << code;
    QString result;
    // The work sits in a lambda so that its early returns (a cancelled choice, the editor road)
    // still reach the reset of the progress owner below.
    const auto run = [&] {
        // A missing audio file skips the loading and opens the window empty.
        if (QFileInfo(audioPath).isFile()) {
            const KeptTracks kept = keptTracksOf(audioPath);
            if (QFileInfo(kept.voice).isFile() && QFileInfo(kept.music).isFile()) {
                window.LoadVoiceAndMusicTracks(kept.voice, kept.music);
                window.setMixTarget(audioPath);
            } else {
                TSelectTrackForm choice(&window);
                if (choice.exec() != QDialog::Accepted)
                    return;
                switch (choice.GetSelectedTrack()) {
                case 1:
                    window.LoadVoiceTrackFile(audioPath);
                    break;
                case 2:
                    window.LoadMusicTrackFile(audioPath);
                    break;
                // Any other choice hands the file to the editor and returns an empty result
                // without running the window.
                default:
                    window.LaunchEditor(audioPath, TrackSwitch::Normal);
                    return;
                }
            }
        }
        runModally(window);
        // The window names its mix only once something was mixed (or the kept tracks were reopened
        // for it): a window that mixed nothing gives nothing back.
        if (window.mixRecord())
            result = window.mixRecord()->savedPath;
    };
    run();
    ownProgress(nullptr);
    return result;
}

} // namespace recorder
