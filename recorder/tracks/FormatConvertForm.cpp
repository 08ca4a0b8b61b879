/*
 * A modal wait window that runs one format conversion per exec: run resets the state and blocks in
 * exec, showEvent defers startWork to the event loop, startWork either calls the pad-file service
 * or starts a FormatConversionJob, the ShowProgress timer turns the spinner and polls the job in
 * tick, and finishWork stores the result code and accepts the dialog. m_working is true only
 * between run and finishWork; while it is true startWork may begin and reject refuses to close.
 */
#include "recorder/tracks/FormatConvertForm.h"

#include "recorder/Log.h"

#include "platform/ui/Messages.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace recorder {

namespace {

// Only the voice and music modes name a track, whose working WAV is both the job's source and what
// finishWork replaces; the final return covers values outside the enum.
std::optional<ConvertTracks::Track> trackOf(ConvertMode mode)
{
    switch (mode) {
    case ConvertMode::VoiceTrack: return ConvertTracks::Track::Voice;
    case ConvertMode::MusicTrack: return ConvertTracks::Track::Music;
    case ConvertMode::PadFiles:
    case ConvertMode::OneFile: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Under CustomizeWindowHint the title hint alone gives a title bar with no close button; the timer
// is only created here and is started by startWork.
TFormatConvertForm::TFormatConvertForm(FormatConvertServices services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("FormatConvertForm"));
    setWindowTitle(QStringLiteral("Converting format..."));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(360, 96);

    StaticText1 = new QLabel(this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setAlignment(Qt::AlignCenter);
    StatusProgressLabel = new QLabel(QStringLiteral("\\"), this);
    StatusProgressLabel->setObjectName(QStringLiteral("StatusProgressLabel"));
    StatusProgressLabel->setAlignment(Qt::AlignCenter);
    QFont bold = StatusProgressLabel->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    StatusProgressLabel->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(StaticText1);
    layout->addWidget(StatusProgressLabel);
    layout->addStretch();

    ShowProgress = new QTimer(this);
    ShowProgress->setObjectName(QStringLiteral("ShowProgress"));
    ShowProgress->setInterval(kSpinnerIntervalMs);
    connect(ShowProgress, &QTimer::timeout, this, &TFormatConvertForm::tick);
}

TFormatConvertForm::~TFormatConvertForm() = default;

int TFormatConvertForm::ConvertTrack(const QString& kind)
{
    const std::optional<ConvertMode> mode = convertModeOfKind(kind);
    if (!mode) {
        qCWarning(lcRecorder) << "no format conversion for the kind" << kind;
        return 0;
    }
    run(*mode);
    // m_code stays 0 when no job was made, so a track with no working path, or the pad-file mode,
    // yields 0 and shows nothing.
    const int id = formatConversionMessageId(m_code);
    if (id != 0)
        m_services.messages.ShowErrorMessage(id);
    return id;
}

QString TFormatConvertForm::ConvertFile(const QString& source, const WaveFormatEx& format)
{
    m_source = source;
    m_format = format;
    run(ConvertMode::OneFile);
    return m_job ? m_job->resultFile() : QString();
}

void TFormatConvertForm::run(ConvertMode mode)
{
    m_mode = mode;
    m_code = 0;
    // Clearing the job and code lets the same form run again; exec blocks until finishWork
    // accepts.
    m_job.reset();
    StaticText1->clear();
    StatusProgressLabel->setText(QStringLiteral("\\"));
    m_working = true;
    exec();
}

void TFormatConvertForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The work starts once the window has been painted.
    if (m_working)
        QTimer::singleShot(0, this, &TFormatConvertForm::startWork);
}

void TFormatConvertForm::startWork()
{
    // A later show event, or one after the work has ended, must not start a second job.
    if (!m_working || m_job)
        return;
    StaticText1->setText(convertModeMessage(m_mode));
    ShowProgress->start();
    if (m_mode == ConvertMode::PadFiles) {
        if (m_services.convertPadFiles)
            m_services.convertPadFiles();
        finishWork();
        return;
    }
    QString source = m_source;
    WaveFormatEx format = m_format;
    if (const auto track = trackOf(m_mode)) {
        source = m_services.tracks.workingPath(*track);
        format = m_services.recordingFormat();
        if (source.isEmpty()) {
            finishWork();
            return;
        }
    }
    m_job = std::make_unique<FormatConversionJob>(m_services.process);
    // A job that fails to start still ends through finishWork, which takes its code from the job.
    if (!m_job->start(source, format))
        finishWork();
}

void TFormatConvertForm::tick()
{
    StatusProgressLabel->setText(nextSpinnerText(StatusProgressLabel->text()));
    // A true poll means the job is over; it is only checked on timer ticks.
    if (m_job && m_job->poll())
        finishWork();
}

void TFormatConvertForm::finishWork()
{
    ShowProgress->stop();
    if (m_job) {
        if (const auto track = trackOf(m_mode))
            m_code = replaceTrackWorkingWave(m_services.tracks, *track, *m_job);
        else
            m_code = m_job->code();
    }
    // Clearing the flag makes any later startWork do nothing and lets reject close the window
    // again.
    m_working = false;
    // Closed from the event loop, so a job that ends at once still lets the window show first.
    QTimer::singleShot(0, this, &QDialog::accept);
}

void TFormatConvertForm::reject()
{
    // Escape or a close while the job runs is ignored, so the deferred accept is the only way out
    // then.
    if (!m_working)
        QDialog::reject();
}

} // namespace recorder
