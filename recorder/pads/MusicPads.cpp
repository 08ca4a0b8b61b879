/*
 * Keeps three pages of pad slots, each holding a working wave copy of a source file, a caption, a
 * loop flag and a playing flag, and drives the music-track library from them. Firing a pad either
 * mixes it into a running music recording or opens a temporary take, which ends once no pad plays.
 * Assigning a file imports it through the services and converts it to the recording format when
 * one is set; choosing a format later rebuilds every assigned pad. Pad lists go to INI files with
 * one section, and the last-used pads go to the settings store, read first and restored
 * afterwards. Page changes and the Stop All button's state reach the window through optional
 * callbacks.
 */
#include "recorder/pads/MusicPads.h"

#include "recorder/Log.h"
#include "recorder/tracks/TrackLoader.h"

#include "common/ErrCodes.h"
#include "common/JobRunner.h"
#include "common/RegistryUtil.h"
#include "common/Util.h"
#include "platform/wave/WaveUtil.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/codecs/PcmConversion.h"
#include "platform/files/AtomicFile.h"
#include "platform/settings/IniDocument.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace recorder {

namespace {

// A code equal to this sets m_importCancelled, which makes the remaining assign calls of a batch
// return at once.
constexpr int kCancelled = 129;
// The window keeps its page labels hidden and its page timer off, so the first page is the one in use.
constexpr PadPage kCurrentPage = PadPage::First;
// The only section a pad list has; loadList refuses any file without it.
const char kListSection[] = "FirstPage";
// Appended to kRegistryUtilBaseKey to form the settings key of the last-used pads.
const char kLastUsedSubKey[] = "\\LastUsedFile\\FirstPage";

// The conversion report lists the pages in this order.
constexpr std::array<std::pair<PadPage, const char*>, kPadPages> kConvertOrder = {
    {{PadPage::First, "First Page :"}, {PadPage::Control, "Ctrl Page :"}, {PadPage::Shift, "Shift Page :"}}};

// Gives the file name without its folder and with whitespace trimmed, used as the pad's hint.
QString trimmedFileName(const QString& path)
{
    return QFileInfo(path).fileName().trimmed();
}

// Only these four fields are compared, so formats that differ in any other field still count as
// equal and are not converted.
bool samePcmShape(const WaveFormatEx& a, const WaveFormatEx& b)
{
    return a.formatTag == b.formatTag && a.samplesPerSec == b.samplesPerSec && a.bitsPerSample == b.bitsPerSample
        && a.channels == b.channels;
}

// A pad that does not stop is no failure the user can act on; the log keeps it.
void logStopCode(const char* call, uint16_t code)
{
    // Zero means the call succeeded, so nothing is logged.
    if (code)
        qCWarning(lcRecorder) << call << "failed with code" << code;
}

void removeFile(const QString& path)
{
    // An empty path or an absent file is skipped quietly; a failed delete is only logged, so
    // callers still go on clearing the slot.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
        qCWarning(lcRecorder) << "cannot delete the pad file" << path;
}

} // namespace

// Gives the flat index the library knows a pad by; pages count from 1, so the first page's slots
// map to 0 to kPadSlots-1. With twelve slots, slot 3 on the page whose value is 2 gives 15.
int padIndex(PadPage page, int slot)
{
    return slot + kPadSlots * (int(page) - 1);
}

// Slot 0 gives "F1", slot 11 gives "F12".
QString defaultPadCaption(int slot)
{
    return QStringLiteral("F%1").arg(slot + 1);
}

// Takes the file name up to its first dot and keeps at most 8 characters: "Drum loop.final.wav"
// gives "Drum loop", then "Drum loo". With no dot indexOf returns -1 and left(-1) keeps the whole
// name.
QString padCaptionOf(const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    return name.left(name.indexOf(QLatin1Char('.'))).left(8);
}

QString lastUsedPadsKey()
{
    return QString::fromLatin1(kRegistryUtilBaseKey) + QString::fromLatin1(kLastUsedSubKey);
}

// Loads the file as a pad file with a progress caption naming it; only on a zero code is *working
// written, otherwise it is left as it was and the loader's code is returned.
int importPadFile(TrackLoadServices& services, BusyFlag& busy, const QString& file, QString* working)
{
    TrackRecord loaded;
    LoadOptions options;
    options.copyCaption = QStringLiteral("Loading File... ") + QFileInfo(file).fileName();
    options.padFile = true;
    const int code = LoadMusicFile(file, services, busy, loaded, options);
    if (code == 0)
        *working = loaded.workingPath;
    return code;
}

// Converts the wave into a temporary PCM file in the folder, running the conversion as a worker
// job; the code is captured by reference so the conversion's result survives the callback.
int convertPadWave(JobRunner& runner, const QString& folder, const QString& wave, const WaveFormatEx& format,
                   QString* converted)
{
    int code = 0;
    *converted = ConvertToPcmTempFile(
        wave, format, [&folder] { return GetTempWaveFileName(folder); },
        [&runner, &code](const QString& source, const QString& target, const WaveFormatEx& to) {
            TJobRecord job(JobKind::CancelOnly);
            const int started = runner.runOnWorker(
                job, QStringLiteral("Converting loaded files format. Please Wait..."), false, [&](TJobRecord& j) {
                    const int own = platform::codecs::ACMAudioConvertFormatPCM(source, target, to);
                    // ownResult keeps the converter's own code, and the job is marked Done only
                    // when that code is zero.
                    j.ownResult.store(own);
                    j.finish(own == 0 ? JobState::Done : JobState::Failed);
                });
            // A nonzero launch code means the job gave no result of its own, so that code is kept
            // instead.
            code = started != 0 ? started : job.result();
            return code;
        });
    // An empty result with no error code is turned into NoTempFile, so callers never see success
    // without a file.
    return converted->isEmpty() && code == 0 ? int(LoadCode::NoTempFile) : code;
}

MusicPads::MusicPads(MusicPadServices services)
    : m_services(std::move(services))
{
}

// Stops a running take and deletes its file, then deletes every pad's working copy; the source
// files are not touched.
MusicPads::~MusicPads()
{
    if (m_active) {
        logStopCode("StopPlaybackOfAllTracks", m_services.library.StopPlaybackOfAllTracks());
        m_services.library.StopMusicTrackRecording();
        removeFile(m_takePath);
    }
    for (auto& page : m_pages) {
        for (PadSlot& pad : page)
            removeFile(pad.working);
    }
}

QString MusicPads::caption(PadPage page, int s) const
{
    const PadSlot& pad = slot(page, s);
    return pad.caption.isEmpty() ? defaultPadCaption(s) : pad.caption;
}

QString MusicPads::hint(PadPage page, int s) const
{
    return trimmedFileName(slot(page, s).source);
}

// A pad counts as assigned by its working copy, not by its source path.
bool MusicPads::anyPadAssigned() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& page) {
        return std::any_of(page.begin(), page.end(), [](const PadSlot& pad) { return !pad.working.isEmpty(); });
    });
}

bool MusicPads::firstPageAssigned() const
{
    const auto& page = m_pages[pageRow(PadPage::First)];
    return std::any_of(page.begin(), page.end(), [](const PadSlot& pad) { return !pad.working.isEmpty(); });
}

bool MusicPads::anyPlaying() const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& page) {
        return std::any_of(page.begin(), page.end(), [](const PadSlot& pad) { return pad.playing; });
    });
}

PadPage MusicPads::currentPage() const
{
    return kCurrentPage;
}

void MusicPads::changed(PadPage page)
{
    if (m_services.pageChanged)
        m_services.pageChanged(page);
}

void MusicPads::setStopAll(bool enabled)
{
    if (m_services.stopAllEnabled)
        m_services.stopAllEnabled(enabled);
}

// Toggles a slot of the current page. The playing flag flips before the library call so the
// refresh shows the new state, and the failed lambda turns it back, refreshes and shows the error
// mapped by PlayerErrorToMessageId. During a music recording the pad is mixed into it; otherwise
// the first pad to fire opens a temporary take that later pads share.
void MusicPads::EffectButtonClick(int s)
{
    if (s < 0 || s >= kPadSlots)
        return;
    PadSlot& pad = at(kCurrentPage, s);
    // An empty pad still refreshes the page, so its button is drawn unpressed again.
    if (pad.working.isEmpty()) {
        changed(kCurrentPage);
        return;
    }
    const bool wasPlaying = pad.playing;
    pad.playing = !wasPlaying;
    changed(kCurrentPage);
    const int index = padIndex(kCurrentPage, s);
    platform::audio::MusicTrackLibrary& library = m_services.library;
    const auto failed = [&](uint16_t code) {
        at(kCurrentPage, s).playing = false;
        changed(kCurrentPage);
        ShowMappedError(m_services.messages, code, PlayerErrorToMessageId);
    };

    if (m_services.musicRecording && m_services.musicRecording()) {
        if (wasPlaying) {
            // Stopping during a music recording ends no take, since none was opened for it.
            logStopCode("StopMixFile", library.StopMixFile(index));
            return;
        }
        // Stop All is enabled before mixing here, whereas the take path enables it only after the
        // mix starts.
        setStopAll(true);
        if (const uint16_t code = library.MixFileWithMusicTrack(pad.working, index, pad.loop ? 1 : 0))
            failed(code);
        return;
    }
    if (wasPlaying) {
        stopOne(index);
        return;
    }
    // m_active means a take is already open, so only the first firing pad starts one.
    if (!m_active && !startTemporaryTake()) {
        at(kCurrentPage, s).playing = false;
        changed(kCurrentPage);
        return;
    }
    // Starting the take may have converted the pads to a new recording format, or freed this one.
    PadSlot& started = at(kCurrentPage, s);
    // The conversion in startTemporaryTake may have freed this pad; the take ends if nothing else
    // plays.
    if (started.working.isEmpty()) {
        started.playing = false;
        changed(kCurrentPage);
        if (!anyPlaying())
            endTemporaryTake();
        return;
    }
    // If the mix fails and this was the only pad, the take opened for it is ended again.
    if (const uint16_t code = library.MixFileWithMusicTrack(started.working, index, started.loop ? 1 : 0)) {
        failed(code);
        if (!anyPlaying())
            endTemporaryTake();
        return;
    }
    setStopAll(true);
}

// Refuses when free space is known and at or below kPadSpaceBytes (a negative value means unknown
// and passes), picks a take file and makes sure a recording format exists. With none set, a
// default PCM format is stored and all pads are converted to it, which can free pads. m_takePath
// and m_active are set only after the library has prepared the take.
bool MusicPads::startTemporaryTake()
{
    const QString folder = m_services.tempFolder();
    const int64_t freeBytes = m_services.freeSpace ? m_services.freeSpace(folder) : -1;
    if (freeBytes >= 0 && freeBytes <= kPadSpaceBytes) {
        m_services.messages.ShowMessageBox(QStringLiteral("Insufficent Disk Space."), {},
                                           platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    const QString path = takeFileName(folder);
    if (path.isEmpty()) {
        m_services.messages.ShowErrorMessage(LoadCode::NoTempFile);
        return false;
    }
    WaveFormatEx format = m_services.recordingFormat();
    // A zero sample rate means no recording format has been chosen yet.
    if (format.samplesPerSec == 0) {
        format = makePcmFormat(44100, 16, 2);
        m_services.setRecordingFormat(format);
        ConvertSegmentsToFormat(format);
    }
    const int device = m_services.outputDevice ? m_services.outputDevice() : -1;
    if (const uint16_t code = m_services.library.PrepareMusicTrack(path, format, device)) {
        // A take that fails to start leaves no file behind.
        removeFile(path);
        ShowMappedError(m_services.messages, code, PlayerErrorToMessageId);
        return false;
    }
    m_takePath = path;
    m_active = true;
    return true;
}

// Does nothing without a take, so callers may call it freely; a stop code is only logged, and Stop
// All is disabled.
void MusicPads::endTemporaryTake()
{
    if (!m_active)
        return;
    if (const uint16_t code = m_services.library.StopMusicTrackRecording())
        qCWarning(lcRecorder) << "the pads' temporary take ended with code" << code;
    removeFile(m_takePath);
    m_takePath.clear();
    m_active = false;
    setStopAll(false);
}

void MusicPads::stopOne(int index)
{
    logStopCode("StopMixFile", m_services.library.StopMixFile(index));
    if (!anyPlaying())
        endTemporaryTake();
}

// The library reports a pad's end by its flat index; the page and slot are the inverse of
// padIndex, so with twelve slots index 15 gives page value 2, slot 3. Indexes out of range are
// ignored.
void MusicPads::padEnded(int index)
{
    if (index < 0 || index >= kPadSlots * kPadPages)
        return;
    const auto page = PadPage(index / kPadSlots + 1);
    at(page, index % kPadSlots).playing = false;
    changed(page);
    // The buttons show the first page, so it is refreshed as well when a pad of another page
    // ended.
    if (page != PadPage::First)
        changed(PadPage::First);
    if (m_active && !anyPlaying())
        endTemporaryTake();
}

// Only with an open take are the tracks stopped and the playing flags cleared; the stopPlayer
// callback runs in either case.
void MusicPads::StopAllPads()
{
    if (m_active) {
        logStopCode("StopPlaybackOfAllTracks", m_services.library.StopPlaybackOfAllTracks());
        for (auto& page : m_pages) {
            for (PadSlot& pad : page)
                pad.playing = false;
        }
        for (int p = 1; p <= kPadPages; ++p)
            changed(PadPage(p));
        endTemporaryTake();
    }
    if (m_services.stopPlayer)
        m_services.stopPlayer();
}

// Without a take the library stops all tracks, but the pads' playing flags are not cleared here.
void MusicPads::StopAllSegmentsClick()
{
    if (m_active)
        StopAllPads();
    else
        logStopCode("StopPlaybackOfAllTracks", m_services.library.StopPlaybackOfAllTracks());
    setStopAll(false);
}

void MusicPads::CurrentClick()
{
    logStopCode("StopPlaybackOfCurrentMixingTrack", m_services.library.StopPlaybackOfCurrentMixingTrack());
}

// During a music recording Esc stops only the current mixing track; otherwise it stops every pad
// and the player.
void MusicPads::escape()
{
    if (m_services.musicRecording && m_services.musicRecording())
        logStopCode("StopPlaybackOfCurrentMixingTrack", m_services.library.StopPlaybackOfCurrentMixingTrack());
    else
        StopAllPads();
}

// Clears every playing flag, refreshing the pages only if one was set; endTemporaryTake does
// nothing when no take is open.
void MusicPads::recordingEnded()
{
    // Pads fired during a voice take played on their own, on that take's clock, which has stopped.
    if (m_active)
        logStopCode("StopPlaybackOfAllTracks", m_services.library.StopPlaybackOfAllTracks());
    bool any = false;
    for (auto& page : m_pages) {
        for (PadSlot& pad : page) {
            any = any || pad.playing;
            pad.playing = false;
        }
    }
    if (any) {
        for (int p = 1; p <= kPadPages; ++p)
            changed(PadPage(p));
    }
    endTemporaryTake();
    setStopAll(false);
}

// The loop flag is kept, so a file assigned later loops as the slot did.
void MusicPads::freeSlot(PadSlot& pad)
{
    removeFile(pad.working);
    pad.working.clear();
    pad.source.clear();
    pad.caption.clear();
}

void MusicPads::showIncompatible(const QString& file) const
{
    const QString text = QStringLiteral("The file ") + file + QStringLiteral(" has incompatible file format.");
    m_services.messages.ShowMessageBox(text, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
}

// Imports the file, then, when a recording format is set, checks the import's format and converts
// it if it differs, deleting the intermediate import either way. With no format set the import is
// kept as it is, and startTemporaryTake converts all pads once it chooses one.
int MusicPads::makeWorkingWave(const QString& file, QString* working)
{
    QString made;
    if (const int code = m_services.import(file, &made))
        return code;
    const WaveFormatEx wanted = m_services.recordingFormat();
    if (wanted.samplesPerSec != 0) {
        WaveFormatEx format;
        // An unreadable wave header is reported as incompatible and returns FormatNotConverted.
        if (ReadWaveFormat(made, nullptr, &format) != 0) {
            removeFile(made);
            showIncompatible(file);
            return LoadCode::FormatNotConverted;
        }
        if (!samePcmShape(format, wanted)) {
            QString converted;
            const int code = m_services.convert(made, wanted, &converted);
            removeFile(made);
            if (code != 0 || converted.isEmpty()) {
                qCWarning(lcRecorder) << "the pad file" << file << "was not converted, code" << code;
                showIncompatible(file);
                // The converter's own code is returned when there is one.
                return code != 0 ? code : LoadCode::FormatNotConverted;
            }
            made = converted;
        }
    }
    *working = made;
    return 0;
}

// Clears the cancel flag first, so a batch cancelled earlier does not block this single
// assignment.
bool MusicPads::LoadSegmentFile(int s, const QString& file, const QString& caption)
{
    m_importCancelled = false;
    return assign(s, file, caption);
}

// Assigns a file to a slot of the current page. An empty path only clears the slot and returns
// false, which is how lists and restores empty the pads they do not name. Any failure also clears
// the slot, so the old file is lost too; while m_importCancelled is set every call returns false
// and leaves the slot alone.
bool MusicPads::assign(int s, const QString& file, const QString& caption)
{
    if (s < 0 || s >= kPadSlots || m_importCancelled)
        return false;
    if (file.isEmpty()) {
        ClearPad(s);
        return false;
    }
    if (!QFileInfo(file).isFile()) {
        m_services.messages.ShowErrorMessage(LoadCode::FileMissing, {file});
        ClearPad(s);
        return false;
    }
    QString working;
    if (const int code = makeWorkingWave(file, &working)) {
        // Remembers a cancel so the rest of the batch is skipped.
        m_importCancelled = code == kCancelled;
        ClearPad(s);
        return false;
    }
    PadSlot& pad = at(kCurrentPage, s);
    removeFile(pad.working);
    pad.working = working;
    // An empty caption falls back to the one taken from the file name.
    pad.caption = caption.isEmpty() ? padCaptionOf(file) : caption;
    pad.source = file;
    changed(kCurrentPage);
    return true;
}

void MusicPads::ClearPad(int s)
{
    if (s < 0 || s >= kPadSlots)
        return;
    freeSlot(at(kCurrentPage, s));
    changed(kCurrentPage);
}

// The loop flag is passed only when a pad starts mixing, so a pad already playing keeps its mode
// until it is fired again.
void MusicPads::toggleLoop(int s)
{
    if (s < 0 || s >= kPadSlots)
        return;
    PadSlot& pad = at(kCurrentPage, s);
    pad.loop = !pad.loop;
    changed(kCurrentPage);
}

// Rebuilds every assigned pad whose working copy does not match the format: its source is imported
// again and converted, and the new copy replaces the old one. Only sources with a wav, mp3 or wma
// extension, in any case, can be rebuilt. Any failure, an unreadable working copy included, frees
// the pad and lists it under its page's title. The report holds every page title, but it is shown
// only when some pad failed.
void MusicPads::ConvertSegmentsToFormat(const WaveFormatEx& format)
{
    QStringList report;
    bool anyFailed = false;
    for (const auto& [page, title] : kConvertOrder) {
        report << QString::fromLatin1(title);
        for (int s = 0; s < kPadSlots; ++s) {
            PadSlot& pad = at(page, s);
            if (pad.working.isEmpty())
                continue;
            WaveFormatEx current;
            bool ok = ReadWaveFormat(pad.working, nullptr, &current) == 0;
            if (ok && !samePcmShape(current, format)) {
                const QString extension = QFileInfo(pad.source).suffix().toLower();
                QString intermediate;
                QString converted;
                ok = (extension == QLatin1String("wav") || extension == QLatin1String("mp3")
                      || extension == QLatin1String("wma"))
                    && QFileInfo(pad.source).isFile() && m_services.import(pad.source, &intermediate) == 0
                    && m_services.convert(intermediate, format, &converted) == 0 && !converted.isEmpty();
                // The intermediate import is deleted whether or not the conversion succeeded.
                removeFile(intermediate);
                if (ok) {
                    removeFile(pad.working);
                    pad.working = converted;
                }
            }
            if (!ok) {
                qCWarning(lcRecorder) << "the pad" << defaultPadCaption(s) << "of page" << int(page)
                                      << "could not be made again from" << pad.source;
                freeSlot(pad);
                report << QStringLiteral("   F%1").arg(s + 1);
                anyFailed = true;
            }
        }
        changed(page);
    }
    if (!anyFailed)
        return;
    const QString text = QStringLiteral("Some files could not be changed into the compatible formats for mixing "
                                        "purposes.\nPlease check the following: \n")
        + report.join(QLatin1Char('\n'));
    m_services.messages.ShowMessageBox(text, {}, platform::MB_OK | platform::MB_ICONWARNING);
}

// Refuses when no pad on any page is assigned, though only the first page is written: PathN holds
// the source and ButtonN the caption, empty for a slot without a working copy.
bool MusicPads::saveList(const QString& path)
{
    if (!anyPadAssigned())
        return false;
    platform::IniDocument list;
    const QString section = QString::fromLatin1(kListSection);
    for (int s = 0; s < kPadSlots; ++s) {
        const PadSlot& pad = slot(PadPage::First, s);
        list.setValue(section, QStringLiteral("Path%1").arg(s), pad.source);
        list.setValue(section, QStringLiteral("Button%1").arg(s), pad.working.isEmpty() ? QString() : pad.caption);
    }
    QString error;
    if (!platform::writeFileAtomically(path, list.toBytes(), &error)) {
        qCWarning(lcRecorder) << "cannot save the pad list" << path << error;
        m_services.messages.ShowMessageBox(QStringLiteral("The pad list could not be saved to %1: %2").arg(path, error),
                                           {}, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    return true;
}

// A file is refused before any pad changes when it cannot be opened, exceeds the INI size limit,
// reads short, holds a NUL byte or lacks the section. Paths whose files are absent become empty,
// so those pads are cleared and every slot of the first page is replaced.
bool MusicPads::loadList(const QString& path)
{
    const auto refuse = [&](const char* why) {
        qCWarning(lcRecorder) << "the pad list" << path << "was not loaded:" << why;
        m_services.messages.ShowMessageBox(
            QStringLiteral("The file %1 is not a pad list that can be read. The pads stay as they are.").arg(path), {},
            platform::MB_OK | platform::MB_ICONERROR);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse("it cannot be opened");
    if (file.size() > platform::IniFile::maxFileSize)
        return refuse("it is too large");
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return refuse("it cannot be read");
    if (bytes.contains('\0'))
        return refuse("it holds binary data");
    const platform::IniDocument list = platform::IniDocument::fromBytes(bytes);
    const QString section = QString::fromLatin1(kListSection);
    if (!list.sectionExists(section))
        return refuse("it has no FirstPage section");

    std::array<QString, kPadSlots> paths;
    std::array<QString, kPadSlots> captions;
    for (int s = 0; s < kPadSlots; ++s) {
        const QString listed = list.value(section, QStringLiteral("Path%1").arg(s)).value_or(QString());
        paths[std::size_t(s)] = QFileInfo(listed).isFile() ? listed : QString();
        captions[std::size_t(s)] = list.value(section, QStringLiteral("Button%1").arg(s)).value_or(QString());
        if (!listed.isEmpty() && paths[std::size_t(s)].isEmpty())
            qCInfo(lcRecorder) << "the pad list names a file that is not there:" << listed;
    }
    assignFirstPage(paths, captions);
    return true;
}

// The cancel flag is cleared before and after the batch, so a cancel skips only the rest of this
// batch and never a later assignment.
void MusicPads::assignFirstPage(const std::array<QString, kPadSlots>& paths,
                                const std::array<QString, kPadSlots>& captions)
{
    m_importCancelled = false;
    for (int s = 0; s < kPadSlots; ++s)
        assign(s, paths[std::size_t(s)], captions[std::size_t(s)]);
    m_importCancelled = false;
    changed(PadPage::First);
}

// Writes every slot, empty ones included, so older entries are overwritten; the write comes before
// && so a failure does not skip the remaining writes.
bool MusicPads::SaveLastUsedPadFiles(platform::SettingsStore& store) const
{
    const QString key = lastUsedPadsKey();
    bool ok = true;
    for (int s = 0; s < kPadSlots; ++s) {
        const PadSlot& pad = slot(PadPage::First, s);
        ok = store.writeString(key, QStringLiteral("File Path %1").arg(s), pad.source) && ok;
        const QString caption = pad.working.isEmpty() ? QString() : pad.caption;
        ok = store.writeString(key, QStringLiteral("Button caption %1").arg(s), caption) && ok;
    }
    if (!ok)
        qCWarning(lcRecorder) << "the last-used pads could not all be stored";
    return ok;
}

// Returns 0 when the key is absent, otherwise the number of slots with a stored path.
int MusicPads::LoadLastUsedPadFiles(const platform::SettingsStore& store)
{
    if (!store.keyExists(lastUsedPadsKey()))
        return 0;
    return ReadLastUsedPadFiles(store);
}

// Values that cannot be read become empty strings; the results wait in m_storedPaths and
// m_storedCaptions for RestoreLastUsedPadFiles, which must come after this.
int MusicPads::ReadLastUsedPadFiles(const platform::SettingsStore& store)
{
    const QString key = lastUsedPadsKey();
    int stored = 0;
    for (int s = 0; s < kPadSlots; ++s) {
        const auto path = store.readString(key, QStringLiteral("File Path %1").arg(s));
        const auto caption = store.readString(key, QStringLiteral("Button caption %1").arg(s));
        m_storedPaths[std::size_t(s)] = path.ok() ? path.value : QString();
        m_storedCaptions[std::size_t(s)] = caption.ok() ? caption.value : QString();
        stored += m_storedPaths[std::size_t(s)].isEmpty() ? 0 : 1;
    }
    return stored;
}

// A slot whose use entry is false has its stored entry cleared, so the assign that follows clears
// that pad.
void MusicPads::RestoreLastUsedPadFiles(const std::array<bool, kPadSlots>& use)
{
    m_importCancelled = false;
    for (int s = 0; s < kPadSlots; ++s) {
        if (!use[std::size_t(s)]) {
            m_storedPaths[std::size_t(s)].clear();
            m_storedCaptions[std::size_t(s)].clear();
        }
        assign(s, m_storedPaths[std::size_t(s)], m_storedCaptions[std::size_t(s)]);
    }
    m_importCancelled = false;
    changed(PadPage::First);
}

} // namespace recorder
