#include "recorder/mixdown/MixDown.h"

#include "recorder/Log.h"
#include "recorder/mixdown/MixTracksToMp3.h"
#include "recorder/tracks/TrackRoads.h"
#include "recorder/tracks/TrackSave.h"

#include "common/AudioFileTag.h"
#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/JobThread.h"
#include "common/Lame_dll.h"
#include "common/Util.h"
#include "platform/codecs/VXMP3WAV.h"
#include "platform/codecs/WmaFormats.h"
#include "platform/files/FileIo.h"
#include "platform/files/PendingFile.h"
#include "platform/files/TempJournal.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

namespace recorder {

namespace {

constexpr char kMixFilter[] = "MP3 Files (*.mp3)|*.mp3|Wave Files (*.wav)|*.wav|WMA Files (*.WMA)|*.wma";
constexpr char kInvalidName[] =
    "Please Enter Valid Filename Without SPACE,$ ,%&?*:/][}{)(^#@!\\+\\|=><; Characters.";
constexpr char kSaturated[] = "Mixed data is saturated. To Prevent Saturation, set value in Preferences Dialogbox.";
// The complete mix could not take the target's place.
constexpr int kCannotPlaceMix = 150;
// A copy's codes (CopyFileWithProgress): the copy could not be created or put in place, a write
// failed (the disk is full).
constexpr int kCopyCannotCreate = 150;
constexpr int kCopyDiskFull = 153;
// How often the window's progress bar follows the worker.
constexpr int kProgressIntervalMs = 50;

QString spacesQuestion()
{
    return QStringLiteral("Some podcast aggregators may not support spaces between words in the audio file name.\n"
                          "We suggest you replace spaces with underscores [ _ ].\n\n")
         + QString(23, QLatin1Char(' ')) + QStringLiteral("Do you want to replace spaces with underscores?");
}

TrackSourceKind kindOfTarget(const QString& target)
{
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix == QLatin1String("mp3"))
        return TrackSourceKind::Mp3;
    if (suffix == QLatin1String("wma"))
        return TrackSourceKind::Wma;
    return TrackSourceKind::Wave;
}

// The save loop: the chosen target with its filter's extension, or nothing when the user cancelled.
std::optional<QString> askMixTarget(const platform::Messages& messages, const QString& lastName)
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save Mix file As");
    request.filter = QString::fromLatin1(kMixFilter);
    request.kind = QString::fromLatin1(platform::kAudioFileKind);
    request.defaultExtension = QStringLiteral("mp3");
    request.overwritePrompt = true;
    request.fileName = proposedSaveName(lastName);
    for (;;) {
        const platform::FileDialogResult chosen = messages.interaction().saveFile(request);
        if (!chosen.accepted || chosen.files.isEmpty())
            return std::nullopt;
        const QFileInfo file(chosen.files.constFirst());
        request.filterIndex = chosen.filterIndex;
        request.fileName = file.fileName();
        request.initialFolder = file.absolutePath();
        switch (checkMixFileName(file.fileName())) {
        case MixNameCheck::Accept: {
            const QString target = withMixExtension(file.filePath(), chosen.filterIndex);
            // The dialog asked before replacing the name typed, not the one with the extension added.
            if (target == file.filePath() || !QFileInfo::exists(target)
                || messages.ShowMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                               .arg(QDir::toNativeSeparators(target)),
                                           {}, platform::MB_YESNO | platform::MB_ICONWARNING)
                       == platform::IDYES)
                return target;
            continue;
        }
        case MixNameCheck::Spaces:
            if (messages.ShowMessageBox(spacesQuestion(), {}, platform::MB_YESNO | platform::MB_ICONQUESTION)
                == platform::IDYES) {
                request.fileName = file.fileName().replace(QLatin1Char(' '), QLatin1Char('_'));
                continue;
            }
            break;
        case MixNameCheck::Invalid:
            break;
        }
        messages.ShowMessageBox(QString::fromLatin1(kInvalidName), {}, platform::MB_OK | platform::MB_ICONERROR);
    }
}

// The mix's own messages; 111, 481 and a stop show nothing here.
void showMixFailure(const platform::Messages& messages, int code, const QString& target)
{
    switch (code) {
    case MixCode::TrackMissing:
    case MixCode::NoTarget:
    case MixCode::CannotOpen:
    case MixCode::NoMemory:
    case MixCode::WriteFailed:
        messages.ShowErrorMessage(code);
        break;
    case MixCode::CannotCreate: {
        const QString why = platform::writeRefusal(target);
        messages.ShowMessageBox(why.isEmpty() ? QStringLiteral("Error : Cannot create the file %1.")
                                                    .arg(QDir::toNativeSeparators(target))
                                              : why,
                                {}, platform::MB_OK | platform::MB_ICONERROR);
        break;
    }
    default:
        break;
    }
}

// The format step's failure, as the mix-down reports it. The MP3 and WMA windows have shown their
// own failures already; only the step's own codes and a cancel are shown here.
void showFormatFailure(const platform::Messages& messages, int code, const QString& source, const QString& target)
{
    switch (code) {
    case SaveCode::SourceMissing:
        messages.ShowErrorMessage(code, {QDir::toNativeSeparators(source)});
        break;
    case SaveCode::Cancelled:
    case SaveCode::BadExtension:
    case SaveCode::CannotConvertFormat:
        messages.ShowErrorMessage(code);
        break;
    default:
        qCWarning(lcRecorder) << "writing the mix as" << target << "failed with code" << code;
        break;
    }
}

// Runs mix on a worker under the window's progress bar, as MixTracksOnWorker describes; targetWav
// is the mix's file, named in its messages.
int runMixOnWorker(const MixDownServices& services, MixDownHost& host, const MixSources& sources,
                   const QString& targetWav, const std::function<int(const MixRequest&, MixProgress&)>& mix)
{
    MixRequest request;
    request.voiceWav = sources.voiceWav;
    request.musicWav = sources.musicWav;
    request.targetWav = targetWav;
    request.fader = sources.fader;
    request.preventSaturation = services.preventSaturation;
    request.afterBlock = services.afterBlock;
    MixProgress progress;
    int code = MixCode::Ok;

    const BusyGuard busy(services.busy);
    host.DisableWindowControls();
    host.showMixProgress([&progress] { progress.stop.store(true, std::memory_order_relaxed); });
    host.setMixProgress(0, 0);
    {
        JobThread worker;
        if (worker.start([&] { code = mix(request, progress); })) {
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(kProgressIntervalMs);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                host.setMixProgress(progress.done.load(std::memory_order_relaxed),
                                    progress.total.load(std::memory_order_relaxed));
                if (worker.finished())
                    loop.quit();
            });
            poll.start();
            if (!worker.finished())
                loop.exec();
            worker.join();
            // The bar ends where the mix ended, whenever the last poll came.
            host.setMixProgress(progress.done.load(), progress.total.load());
        } else {
            qCWarning(lcRecorder) << "no thread could be started for the mix";
            code = MixCode::CannotMix;
        }
    }
    host.showMixProgress({});
    host.RestoreWindowControls();

    showMixFailure(services.messages, code, targetWav);
    if (code == MixCode::Ok && !services.preventSaturation && progress.saturated.load())
        services.messages.ShowMessageBox(QString::fromLatin1(kSaturated), {},
                                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return code;
}

// Writes the mix into the WAV target beside it and puts it in place: the mix's code, or 150 when
// the complete file could not take the target's place.
int mixIntoWave(const MixDownServices& services, MixDownHost& host, const MixSources& sources, const QString& target)
{
    platform::PendingFile pending(target);
    if (!pending.isValid()) {
        qCWarning(lcRecorder).noquote() << "cannot create the mix beside" << target << ":" << pending.errorText();
        showMixFailure(services.messages, MixCode::CannotCreate, target);
        return MixCode::CannotCreate;
    }
    if (const int code = MixTracksOnWorker(services, host, sources, pending.path()))
        return code;
    if (!pending.commit()) {
        qCWarning(lcRecorder).noquote() << "cannot put the mix in place as" << target << ":" << pending.errorText();
        services.messages.ShowErrorMessage(kCannotPlaceMix);
        return kCannotPlaceMix;
    }
    return MixCode::Ok;
}

// Mixes and encodes the MP3 target at once, under the mix's progress bar: 0, 129 when stopped, or a
// code already shown (the mix's own failures as MixTracksOnWorker shows them, then 481 for the
// caller to show; the encoder's in the MP3 window's words).
int mixIntoMp3(const MixDownServices& services, MixDownHost& host, const MixSources& sources, const QString& target)
{
    // As the MP3 window would: the encoder used is the one a later save of this run tries first.
    setMp3CodecUsedThisRun(QString::fromLatin1(kLameCodecName));
    int encoded = LameCode::Ok;
    const auto mixAndEncode = [&](const MixRequest& request, MixProgress& progress) {
        const Mp3MixResult result = MixTracksToMp3(request, target, services.mp3BitRate, progress);
        encoded = result.encode;
        return result.mix;
    };
    const int code = runMixOnWorker(services, host, sources, target, mixAndEncode);
    if (code == MixCode::Cancelled)
        return code;
    if (encoded != LameCode::Ok && encoded != LameCode::Aborted) {
        showRecorderMp3Failure(services.messages, encoded, target);
        return encoded;
    }
    return code == MixCode::Ok ? 0 : MixCode::CannotMix;
}

// Writes the MP3 or WMA target (a WMA with the settings given, when any): an MP3 the MP3 window
// would make without asking is encoded as it is mixed; otherwise the mix goes into a temporary WAV
// that the format step encodes. 0, or a code already shown.
int mixIntoEncoded(const MixDownServices& services, MixDownHost& host, const MixSources& sources,
                   const QString& target, const std::optional<platform::codecs::WmaEncoderSettings>& wmaSettings = {})
{
    if (kindOfTarget(target) == TrackSourceKind::Mp3 && services.mp3WithoutAsking
        && services.mp3WithoutAsking(sources.voiceWav, services.mp3BitRate))
        return mixIntoMp3(services, host, sources, target);
    // Noted in the journal as it is made: a run that ends before the mix is encoded leaves it for
    // the next start to remove.
    const QString temp = GetTempWaveFileName(services.tempFolder);
    if (temp.isEmpty()) {
        services.messages.ShowErrorMessage(LoadCode::NoTempFile);
        return LoadCode::NoTempFile;
    }
    int code = MixTracksOnWorker(services, host, sources, temp);
    if (code == MixCode::Ok) {
        TrackSaveServices save{services.runner, services.messages, services.copy, services.exportMp3,
                               services.exportWma, services.mp3BitRate};
        save.wmaSettings = wmaSettings;
        code = ConvertWaveToTarget(save, temp, target);
        if (code != 0)
            showFormatFailure(services.messages, code, temp, target);
    } else {
        code = code == MixCode::Cancelled ? code : MixCode::CannotMix;
    }
    if (QFile file(temp); file.exists() && !file.remove())
        qCWarning(lcRecorder).noquote() << "cannot remove the temporary mix" << temp << ":" << file.errorString();
    else
        platform::forgetTempFile(temp);
    return code;
}

// Why a kept track's copy failed, in the user's words.
QString keptTrackFailure(int code)
{
    switch (code) {
    case kCopyDiskFull:
        return QStringLiteral("The disk is full.");
    case kCopyCannotCreate:
        return QStringLiteral("The file could not be created there.");
    case kJobBusyCode:
        return QStringLiteral("Another task was running.");
    default:
        return QStringLiteral("Error code %1.").arg(code);
    }
}

// Copies both working tracks beside the mix under the names the podcast builder looks for; the
// mix itself stays saved whatever happens here, and each track that could not be kept is named to
// the user, who still has it in the window.
void keepTracksBeside(const MixDownServices& services, const MixSources& sources, const QString& target)
{
    const KeptTrackNames kept = keptTrackNames(target);
    const struct {
        QString source;
        QString copy;
        const char* caption;
        const char* track;
    } copies[] = {{sources.voiceWav, kept.voice, "Saving Voice Track...", "voice"},
                  {sources.musicWav, kept.music, "Saving Music Track...", "music"}};
    for (const auto& c : copies) {
        const int copied = CopyFileOnWorker(services.runner, c.source, c.copy, QString::fromLatin1(c.caption),
                                            services.copy);
        if (copied == 0)
            continue;
        qCWarning(lcRecorder) << "cannot keep the track" << c.source << "as" << c.copy << ": code" << copied;
        services.messages.ShowMessageBox(
            QStringLiteral("The mix was saved, but the %1 track could not be kept beside it as\n%2\n%3\nThe podcast "
                           "builder looks for that file to reopen the track. The track is still in the recording "
                           "window, where it can be saved.")
                .arg(QString::fromLatin1(c.track), QDir::toNativeSeparators(c.copy), keptTrackFailure(copied)),
            {}, platform::MB_OK | platform::MB_ICONWARNING);
    }
}

} // namespace

MixNameCheck checkMixFileName(const QString& fileName)
{
    const QString special = QString::fromLatin1(kSpecialNameCharacters);
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (special.contains(fileName.at(i)))
            return fileName.at(i) == QLatin1Char(' ') ? MixNameCheck::Spaces : MixNameCheck::Invalid;
    }
    return MixNameCheck::Accept;
}

QString withMixExtension(const QString& path, int filterIndex)
{
    static const char* const extensions[] = {"mp3", "wav", "wma"};
    const char* extension = extensions[filterIndex >= 1 && filterIndex <= 3 ? filterIndex - 1 : 0];
    if (QFileInfo(path).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + QLatin1String(extension);
}

KeptTrackNames keptTrackNames(const QString& target)
{
    const QFileInfo file(target);
    const QString folder = file.path() + QLatin1Char('/');
    const QString name = file.fileName().chopped(std::min<qsizetype>(4, file.fileName().size()));
    return {folder + QStringLiteral("_V") + name + QStringLiteral(".wav"),
            folder + QStringLiteral("_M") + name + QStringLiteral(".wav")};
}

int MixTracksOnWorker(const MixDownServices& services, MixDownHost& host, const MixSources& sources,
                      const QString& targetWav)
{
    return runMixOnWorker(services, host, sources, targetWav, MixTracksToWave);
}

bool MixDownToNewFile(const MixDownServices& services, MixDownHost& host, const MixSources& sources,
                      std::optional<MixRecord>& record, QString& lastName)
{
    if (sources.voiceWav.isEmpty() || sources.musicWav.isEmpty())
        return false;
    if (services.busy.isBusy()) {
        services.messages.ShowMessageById(kJobBusyCode, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    const BusyGuard busy(services.busy);
    MixRecord mix;
    mix.state = kMixBeingMade;

    const std::optional<QString> chosen = askMixTarget(services.messages, lastName);
    if (!chosen)
        return false;
    const QString target = *chosen;
    mix.format = kindOfTarget(target);
    const int code = mix.format == TrackSourceKind::Wave ? mixIntoWave(services, host, sources, target)
                                                         : mixIntoEncoded(services, host, sources, target);
    if (code == MixCode::Cancelled)
        return false;
    // The format step's result alone does not prove the file is there; a missing or empty target
    // is a failed mix, never a saved one.
    if (code == 0 && GetFileSizeByName(target) <= 0) {
        qCWarning(lcRecorder) << "the mix" << target << "is missing or empty after it was written";
        services.messages.ShowErrorMessage(MixCode::CannotMix);
        return false;
    }
    if (code != 0) {
        if (code == MixCode::CannotMix || mix.format == TrackSourceKind::Wave)
            services.messages.ShowErrorMessage(MixCode::CannotMix);
        return false;
    }

    mix.savedPath = target;
    lastName = target;
    if (mix.format != TrackSourceKind::Wma && services.askSongInformation
        && services.askSongInformation(mix.songInfo))
        WriteAudioFileTag(target, mix.songInfo, services.messages);
    mix.state = kMixSaved;
    record = mix;
    host.mixSaved(MixedFile{target, QLatin1Char('.') + QFileInfo(target).suffix(), GetFileSizeByName(target)});

    keepTracksBeside(services, sources, target);
    return true;
}

bool RemixToMixFile(const MixDownServices& services, MixDownHost& host, const MixSources& sources, MixRecord& record)
{
    if (record.savedPath.isEmpty() || sources.voiceWav.isEmpty() || sources.musicWav.isEmpty())
        return false;
    if (services.busy.isBusy()) {
        services.messages.ShowMessageById(kJobBusyCode, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    const BusyGuard busy(services.busy);
    const QString target = record.savedPath;
    MixDownServices resave = services;
    std::optional<platform::codecs::WmaEncoderSettings> wmaSettings;
    if (record.format == TrackSourceKind::Mp3) {
        if (const int rate = platform::codecs::VXMP3WAV::GetBitRateOfMp3File(target); rate > 0)
            resave.mp3BitRate = rate;
    } else if (record.format == TrackSourceKind::Wma) {
        wmaSettings = platform::codecs::readWmaEncoderSettings(target);
        if (!wmaSettings)
            qCWarning(lcRecorder) << "the encoder settings of" << target << "cannot be read: the user picks them";
    }
    const int code = record.format == TrackSourceKind::Wave
                         ? mixIntoWave(resave, host, sources, target)
                         : mixIntoEncoded(resave, host, sources, target, wmaSettings);
    if (code == MixCode::Cancelled || code == SaveCode::Cancelled)
        return false;
    if (code == 0 && GetFileSizeByName(target) <= 0) {
        qCWarning(lcRecorder) << "the mix" << target << "is missing or empty after it was written again";
        services.messages.ShowErrorMessage(MixCode::CannotMix);
        return false;
    }
    if (code != 0) {
        if (code == MixCode::CannotMix || record.format == TrackSourceKind::Wave)
            services.messages.ShowErrorMessage(MixCode::CannotMix);
        return false;
    }
    // The song information given when the mix was first saved goes into the new file; a mix saved
    // without any gets no empty tag.
    const TID3InfoRecord none{};
    if (record.format != TrackSourceKind::Wma && std::memcmp(&record.songInfo, &none, sizeof none) != 0)
        WriteAudioFileTag(target, record.songInfo, services.messages);
    record.state = kMixSaved;
    host.mixSaved(MixedFile{target, QLatin1Char('.') + QFileInfo(target).suffix(), GetFileSizeByName(target)});
    keepTracksBeside(services, sources, target);
    return true;
}

} // namespace recorder
