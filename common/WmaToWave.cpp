/*
 * Imports a WMA file or playlist into a working WAV. It checks the decoder, the file's information
 * and the temporary drive's room before anything starts. It then runs a WmaImportJob while the
 * inherited progress dialog loops until the job posts its end. percent() and cancelJob() report on
 * and stop the current job, and do nothing when none exists.
 */
#include "common/WmaToWave.h"

#include "common/Log.h"
#include "common/Util.h"
#include "platform/codecs/Playlist.h"
#include "platform/codecs/Plivorn.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QFile>
#include <QProgressBar>
#include <QUrl>

using platform::codecs::Plivorn;
namespace PlivornState = platform::codecs::PlivornState;
using platform::codecs::WmaFileInfo;

namespace {

const char kCodecQuestion[] =
    "Windows Media Audio9 Codec is required to use this functionality.\r\nDo you want to download this component "
    "now?\r\nPlease make sure you are connected to the Internet before pressing the Yes button";
const char kCopyProtection[] = "Warning: Cannot open file. The file has Copy protection";
const char kNoTempSpace[] = "Warning : There is not enough free space on your temporary drive. It is recommended to "
                            "make more free space available, and try again.";

} // namespace

TWmatoWaveForm::TWmatoWaveForm(const platform::Messages& messages, platform::UrlOpener& urlOpener,
                               WmaImportServices services, QWidget* parent)
    : ImportProgressDialog(parent)
    , m_messages(messages)
    , m_urlOpener(urlOpener)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("WmatoWaveForm"));
    setWindowTitle(QStringLiteral("Importing WMA File "));
}

TWmatoWaveForm::~TWmatoWaveForm() = default;

int TWmatoWaveForm::ConvertWmaToWave(const QString& wma, const QString& wav)
{
    // Resets the bar so a value left over from an earlier import does not show.
    ProgressBar->setValue(0);
    // The target is a working file made for this import: it goes whenever the import does not run.
    const auto refuse = [&wav] {
        QFile::remove(wav);
        return kWmaImportFailed;
    };
    // The import fails even when the user answers Yes. The page is only opened, and a failure to
    // open it is logged, not shown.
    if (!m_services.decoderAvailable()) {
        const int answer = m_messages.ShowMessageBox(QString::fromLatin1(kCodecQuestion), {},
                                                     platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer == platform::IDYES && !m_urlOpener.openUrl(QUrl(QString::fromLatin1(kWmaCodecPage))))
            qCWarning(lcCommon) << "the codec page could not be opened";
        return refuse();
    }
    // A playlist ("@" and its path) has no information of its own: the decoder checks the room
    // its files need.
    if (!platform::codecs::isPlaylistSource(wma)) {
        auto info = std::make_unique<WmaFileInfo>();
        // Any non-zero result from GetFileInfo is reported to the user as copy protection.
        if (Plivorn::GetFileInfo(wma, info.get()) != 0) {
            m_messages.ShowMessageBox(QString::fromLatin1(kCopyProtection), {},
                                      platform::MB_OK | platform::MB_ICONERROR);
            return refuse();
        }
        WaveFormatEx format = m_services.recordingFormat();
        // A recording format with a zero sample rate is replaced by 44100 Hz, 16-bit stereo, for
        // the space estimate only.
        if (format.samplesPerSec == 0)
            format = makePcmFormat(44100, 16, 2);
        const int64_t needed = wmaSpaceNeeded(GetFileSizeByName(wma), info->bitRate, info->durationMs, format);
        const int64_t free = m_services.freeSpace(m_services.tempFolder());
        // A negative free-space result means unknown and lets the import go on. Only a known
        // shortfall refuses.
        if (free >= 0 && free < needed) {
            m_messages.ShowMessageBox(QString::fromLatin1(kNoTempSpace), {}, platform::MB_OK | platform::MB_ICONERROR);
            return refuse();
        }
    }

    // Each call makes a new job and drops the one from the previous import.
    m_job = std::make_unique<WmaImportJob>(m_services.environment, m_starter);
    // The end callback posts to the GUI thread, which is what lets runUntilEnded return.
    if (!m_job->start(wma, wav, [this] { postEnded(); })) {
        m_messages.ShowErrorMessage(kWmaImportFailed);
        return kWmaImportFailed;
    }
    runUntilEnded();
    // wait() follows the loop so that the state read next is the worker's final one.
    m_job->wait();
    const int32_t state = m_job->state();
    if (state == PlivornState::Failed)
        m_messages.ShowErrorMessage(kWmaImportFailed);
    else if (state == PlivornState::Cancelled)
        m_messages.ShowErrorMessage(kWmaImportAbortedMessageId);
    // The job's final state is returned as it is. Failed and Cancelled have already been shown to
    // the user.
    return state;
}

int TWmatoWaveForm::percent() const
{
    if (!m_job)
        return 0;
    // Reports 100 once the job has Finished, whatever its own percent says, so the bar ends full.
    return m_job->state() == PlivornState::Finished ? 100 : m_job->percent();
}

void TWmatoWaveForm::cancelJob()
{
    if (m_job)
        m_job->cancel();
}
