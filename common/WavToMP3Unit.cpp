/*
 * A modal dialog that converts one WAV into an MP3 with either the lame encoder or the system
 * codec, at a bit rate the user picks. ConvertWaveToMp3 has to run first: it checks the WAV, asks
 * each encoder which rates it takes, and fills both lists, restoring a stored choice.
 * ShowWaveToMp3Conversion then runs the dialog and returns its outcome. Start runs the encoding on
 * a worker thread. A timer polls the worker's progress every half second, either from
 * m_words.percent (lame) or from the codec's status call. The worker posts its result to
 * workerEnded on the GUI thread, and Cancel, Escape, closing and the destructor all stop it
 * through m_words.abort, plus codecStop for the system codec.
 */
#include "common/WavToMP3Unit.h"

#include "common/Log.h"

#include "common/RecorderPreferences.h"
#include "platform/wave/WaveUtil.h"
#include "platform/base/Colors.h"
#include "platform/files/FileIo.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>


namespace {

constexpr uint32_t kBarColor = 0x008000; // $00BBGGRR: dark green
// How often pollPercent updates the bar while the worker runs.
constexpr int kPercentIntervalMs = 500;
// The outcome of a cancelled conversion: the same value CopyFileWithProgress returns when it is
// cancelled, and what ShowWaveToMp3Conversion reports as cancelled.
constexpr int kCancelled = 129;
constexpr int kNoComponentQuestion = 229;
constexpr int kCodecCannotMessage = 230;
constexpr int kRateNotPossibleMessage = 233;
constexpr int kNoStatusMessage = 234;
constexpr int kNoThreadMessage = 235;
// Value names under m_program.settingsKey; startClicked writes them and ConvertWaveToMp3 reads
// them back.
constexpr char kCodecValue[] = "MP3 Export Codec";
constexpr char kBitRateValue[] = "MP3 Export BitRate";
constexpr char kWarningText[]
    = "The currently selected MP3 encoder and bitrate does not provide optimum quality for music files. To get a "
      "better quality MP3 file, please use a different MP3 converter. For more information Click Here:";

} // namespace

TWaveToMP3ConversionForm::TWaveToMP3ConversionForm(const platform::Messages& messages,
                                                   platform::SettingsStore& settings, platform::UrlOpener& urls,
                                                   Mp3EncoderCalls calls, QWidget* parent, Mp3DialogProgram program)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_messages(messages)
    , m_settings(settings)
    , m_urls(urls)
    , m_calls(std::move(calls))
    , m_program(std::move(program))
{
    // An empty key falls back to the recorder's key, so every dialog stores its choice somewhere.
    if (m_program.settingsKey.isEmpty())
        m_program.settingsKey = QString::fromLatin1(kRecorderSettingsKey);
    setObjectName(QStringLiteral("WaveToMP3ConversionForm"));
    setWindowTitle(m_program.caption);

    CodecNamesComboBox = new QComboBox(this);
    CodecNamesComboBox->setObjectName(QStringLiteral("CodecNamesComboBox"));
    BitRateComboBox = new QComboBox(this);
    BitRateComboBox->setObjectName(QStringLiteral("BitRateComboBox"));
    auto* codecLabel = new QLabel(QStringLiteral("&Encoder:"), this);
    codecLabel->setBuddy(CodecNamesComboBox);
    auto* rateLabel = new QLabel(QStringLiteral("&Bit rate (kbit/s):"), this);
    rateLabel->setBuddy(BitRateComboBox);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    // Only the chunk is styled, so the bar's frame keeps the platform look.
    ProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(platform::colorFromRef(kBarColor).name()));

    WarningImage = new QLabel(this);
    WarningImage->setObjectName(QStringLiteral("WarningImage"));
    WarningImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    WarningMessage = new QLabel(QString::fromLatin1(kWarningText), this);
    WarningMessage->setObjectName(QStringLiteral("WarningMessage"));
    WarningMessage->setWordWrap(true);
    WebPageUrl = new QLabel(QStringLiteral("<a href=\"page\">Click Here</a>"), this);
    WebPageUrl->setObjectName(QStringLiteral("WebPageUrl"));
    connect(WebPageUrl, &QLabel::linkActivated, this, [this] {
        if (!m_urls.openUrl(QUrl(QString::fromLatin1(kMp3ComponentPage))))
            qCWarning(lcCommon) << "the MP3 component page could not be opened";
    });

    StartButton = new QPushButton(QStringLiteral("&Start"), this);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    StartButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(StartButton, &QPushButton::clicked, this, &TWaveToMP3ConversionForm::startClicked);
    connect(CancelButton, &QPushButton::clicked, this, &TWaveToMP3ConversionForm::cancelClicked);
    // A user's encoder change preselects the last (highest-index) rate of the new encoder.
    connect(CodecNamesComboBox, &QComboBox::textActivated, this,
            [this](const QString& codec) { fillRates(codec, true); });

    PercentTimer = new QTimer(this);
    PercentTimer->setObjectName(QStringLiteral("PercentTimer"));
    PercentTimer->setInterval(kPercentIntervalMs);
    // The timer runs only from startClicked until workerEnded, or until a status failure in
    // pollPercent stops it.
    connect(PercentTimer, &QTimer::timeout, this, &TWaveToMP3ConversionForm::pollPercent);

    auto* choices = new QGridLayout;
    choices->addWidget(codecLabel, 0, 0);
    choices->addWidget(CodecNamesComboBox, 0, 1);
    choices->addWidget(rateLabel, 1, 0);
    choices->addWidget(BitRateComboBox, 1, 1);
    choices->setColumnStretch(1, 1);
    auto* warningText = new QVBoxLayout;
    warningText->setSpacing(4);
    warningText->addWidget(WarningMessage);
    warningText->addWidget(WebPageUrl);
    auto* warning = new QHBoxLayout;
    warning->addWidget(WarningImage, 0, Qt::AlignTop);
    warning->addLayout(warningText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StartButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(ProgressBar1);
    layout->addLayout(warning);
    layout->addLayout(buttons);
    setFixedWidth(400);
}

TWaveToMP3ConversionForm::~TWaveToMP3ConversionForm()
{
    // Without a worker there is nothing to stop.
    if (running()) {
        m_words.abort = true;
        if (!m_lameInUse)
            m_calls.codecStop();
        // The worker still uses m_calls and m_words, and a joinable std::thread must not be
        // destroyed, so the destructor waits for the encoder to notice the abort.
        m_thread.join();
    }
}

// Returns 0 when at least one encoder accepts at least one rate for source, else -1 after a
// message; the dialog must not be shown after -1.
int TWaveToMP3ConversionForm::ConvertWaveToMp3(const QString& source, const QString& target)
{
    const bool lame = m_calls.lamePresent();
    PercentTimer->stop();
    ProgressBar1->setValue(0);
    m_source = source;
    if (const int code = ReadWaveFormat(source, nullptr, nullptr)) {
        // The editor's text for a file that is no WAV names the encoder that cannot take it.
        m_messages.ShowErrorMessage(code, {QString::fromLatin1(kLameCodecName)});
        return -1;
    }
    m_target = target;
    CodecNamesComboBox->clear();

    // The codec's verdict is asked for even with lame present, since codecAccepts still offers
    // codec rates when it is 0.
    const int found = m_calls.codecFound(source);
    if (!lame) {
        // Without lame, these two codecFound codes lead to offering the component page instead of
        // an error.
        if (found == 436 || found == 438) {
            offerComponent();
            return -1;
        }
        if (found != 0) {
            m_messages.ShowErrorMessage(kCodecCannotMessage);
            return -1;
        }
    }

    // A WAV the probe cannot read is reported once, not for every rate.
    int probeFailure = LameProbe::Ok;
    const auto lameAccepts = [&](int kbps) {
        bool supported = false;
        // After the first probe failure every later rate is answered false without another call,
        // so a damaged WAV yields one message below and an empty lame list.
        if (probeFailure == LameProbe::Ok)
            probeFailure = m_calls.lameRateSupported(source, kbps, &supported);
        return supported;
    };
    const auto codecAccepts = [&](int kbps) {
        bool supported = false;
        // The codec takes bits per second: 128 kbit/s is asked as 128000.
        return found == 0 && m_calls.codecRateSupported(source, uint32_t(kbps) * 1000, &supported) == 0 && supported;
    };
    m_choices = buildMp3CodecChoices(lame, lameAccepts, codecAccepts);
    if (probeFailure != LameProbe::Ok) {
        const char* text = probeFailure == LameProbe::NotOpened ? kLameNotOpenedMessage : kLameFileReadErrorMessage;
        m_messages.ShowMessageBox(QString::fromLatin1(text), {}, platform::MB_OK | platform::MB_ICONERROR);
    }
    // Neither encoder took any rate, so there is nothing to choose from.
    if (m_choices.lameRates.isEmpty() && m_choices.codecRates.isEmpty()) {
        if (editorRules())
            offerComponent();
        else
            m_messages.ShowErrorMessage(kCodecCannotMessage);
        return -1;
    }
    CodecNamesComboBox->addItems(m_choices.codecNames);
    CodecNamesComboBox->setCurrentIndex(0);
    // The first encoder starts on its first rate.
    fillRates(CodecNamesComboBox->currentText(), false);
    // The system codec is not what music deserves, which the warning says.
    const bool warn = editorRules() ? showsQualityWarning(m_choices) : !lame;
    WarningImage->setVisible(warn);
    WarningMessage->setVisible(warn);
    WebPageUrl->setVisible(warn);

    // A stored encoder that is not offered this time (missing from codecNames) is ignored, and the
    // defaults above stay.
    const auto storedCodec = m_settings.readString(m_program.settingsKey, QString::fromLatin1(kCodecValue));
    const qsizetype stored = storedCodec.ok() ? m_choices.codecNames.indexOf(storedCodec.value) : -1;
    if (stored >= 0) {
        CodecNamesComboBox->setCurrentIndex(int(stored));
        // The editor changes the encoder as the user would (its highest rate), then takes the
        // stored rate where the encoder offers it.
        fillRates(CodecNamesComboBox->currentText(), editorRules());
        const auto storedRate = m_settings.readInteger(m_program.settingsKey, QString::fromLatin1(kBitRateValue));
        const int rateIndex = storedRate.ok() ? BitRateComboBox->findData(int(storedRate.value)) : -1;
        // Outside the editor the stored rate is not restored here; showEvent chooses the rate
        // through shownRateIndex.
        if (editorRules() && rateIndex >= 0)
            BitRateComboBox->setCurrentIndex(rateIndex);
    }
    return 0;
}

void TWaveToMP3ConversionForm::offerComponent()
{
    const int answer = m_messages.ShowMessageBox(m_messages.messageText(kNoComponentQuestion), {},
                                                 platform::MB_YESNO | platform::MB_ICONQUESTION);
    // A failed page open is only logged; the caller still gets -1.
    if (answer == platform::IDYES && !m_urls.openUrl(QUrl(QString::fromLatin1(kMp3ComponentPage))))
        qCWarning(lcCommon) << "the MP3 component page could not be opened";
}

// Rebuilds the rate list from m_choices, with each item's data holding its rate in kbit/s for
// startClicked and findData.
void TWaveToMP3ConversionForm::fillRates(const QString& codec, bool highest)
{
    BitRateComboBox->clear();
    const QList<int>& rates = ratesOfCodec(m_choices, codec);
    for (const int rate : rates)
        BitRateComboBox->addItem(QString::number(rate), rate);
    // With an empty list both choices leave no selection: -1 directly, or 0, which an empty combo
    // box ignores.
    BitRateComboBox->setCurrentIndex(highest ? int(rates.size()) - 1 : 0);
    // A Start button without a rate stays disabled, and startClicked checks this again.
    StartButton->setEnabled(!rates.isEmpty());
}

int TWaveToMP3ConversionForm::ShowWaveToMp3Conversion(const QString& mode, bool& cancelled, int bitRate)
{
    m_mode = mode;
    m_presetRate = bitRate;
    m_outcome = 0;
    m_words.abort = false;
    // In Save mode the lists are locked, because showEvent tries to start at once with the run's
    // encoder and bitRate.
    const bool save = mode.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0;
    CodecNamesComboBox->setEnabled(!save);
    BitRateComboBox->setEnabled(!save);
    // Blocks until workerEnded or cancelClicked closes the dialog, and m_outcome is read only
    // after that.
    exec();
    cancelled = m_outcome == kCancelled;
    return m_outcome;
}

void TWaveToMP3ConversionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Outside the editor the rate is chosen here, when the dialog appears.
    if (!editorRules()) {
        const QList<int>& rates = ratesOfCodec(m_choices, CodecNamesComboBox->currentText());
        BitRateComboBox->setCurrentIndex(shownRateIndex(rates));
    }
    if (m_mode.compare(QLatin1String("Save"), Qt::CaseInsensitive) != 0)
        return;
    // Save mode reuses the encoder of an earlier conversion in this run, chosen by saveModeCodec
    // from the remembered codec and whether lame is present.
    const QString codec = saveModeCodec(mp3CodecUsedThisRun(), m_calls.lamePresent());
    bool supported = false;
    // The lame probe takes kbit/s while the codec takes bit/s. A negative preset rate is clamped
    // to 0 before it is multiplied by 1000.
    if (isLameCodec(codec))
        m_calls.lameRateSupported(m_source, m_presetRate, &supported);
    else if (!codec.isEmpty())
        supported = m_calls.codecRateSupported(m_source, uint32_t(std::max(0, m_presetRate)) * 1000, &supported) == 0
                    && supported;
    const qsizetype codecIndex = m_choices.codecNames.indexOf(codec);
    const qsizetype rateIndex = ratesOfCodec(m_choices, codec).indexOf(m_presetRate);
    if (supported && codecIndex >= 0 && rateIndex >= 0) {
        CodecNamesComboBox->setCurrentIndex(int(codecIndex));
        fillRates(codec, false);
        BitRateComboBox->setCurrentIndex(int(rateIndex));
        // The start is queued so it runs inside exec's event loop after the window has appeared,
        // not within showEvent.
        QMetaObject::invokeMethod(this, &TWaveToMP3ConversionForm::startClicked, Qt::QueuedConnection);
    } else {
        // If the preset cannot be used, the user has to choose, so the lists locked in Save mode
        // are unlocked.
        CodecNamesComboBox->setEnabled(true);
        BitRateComboBox->setEnabled(true);
    }
}

void TWaveToMP3ConversionForm::startClicked()
{
    // Guards against a second worker, for example from the queued start in showEvent meeting a
    // click.
    if (running() || !StartButton->isEnabled() || BitRateComboBox->currentIndex() < 0)
        return;
    const QFileInfo target(m_target);
    // A read-only target gets its owner write permission so the encoder can replace it; if this
    // fails, the encoder reports the failure.
    if (target.exists() && !target.isWritable())
        QFile::setPermissions(m_target, QFile::permissions(m_target) | QFileDevice::WriteOwner);
    ProgressBar1->setValue(0);
    const QString codec = CodecNamesComboBox->currentText();
    m_rate = BitRateComboBox->currentData().toInt();
    const QString& key = m_program.settingsKey;
    // A failure to store the choice is only logged; the conversion still starts.
    if (!m_settings.writeString(key, QString::fromLatin1(kCodecValue), codec)
        || !m_settings.writeInteger(key, QString::fromLatin1(kBitRateValue), m_rate))
        qCWarning(lcCommon) << "the MP3 encoder choice could not be stored";
    // Fixes for this run where pollPercent reads progress and whether cancelClicked and the
    // destructor must call codecStop.
    m_lameInUse = isLameCodec(codec);
    // Remembered for a later Save-mode dialog in showEvent.
    setMp3CodecUsedThisRun(codec);
    m_outcome = 0;
    m_words.abort = false;
    m_words.percent = 0;
    StartButton->setEnabled(false);
    CodecNamesComboBox->setEnabled(false);
    BitRateComboBox->setEnabled(false);
    PercentTimer->start();

    // source, target, rate and lame are copied so the worker never reads members the GUI thread
    // may change. m_words is shared on purpose for abort and percent.
    const auto work = [this, source = m_source, target = m_target, rate = m_rate, lame = m_lameInUse] {
        int code = 0;
        if (lame)
            code = m_calls.lameEncode(source, target, rate, &m_words);
        else
            code = rate > 0 ? m_calls.codecConvert(source, target, uint32_t(rate) * 1000) : LameCode::BitRateTooHigh;
        // The result goes back through the event loop, so workerEnded and every widget change run
        // on the GUI thread.
        QMetaObject::invokeMethod(this, [this, code] { workerEnded(code); }, Qt::QueuedConnection);
    };
    try {
        m_thread = std::thread(work);
    } catch (const std::system_error& error) {
        // If no thread starts, the timer is stopped and Start is enabled again.
        qCWarning(lcCommon) << "no worker for the MP3 conversion:" << error.what();
        PercentTimer->stop();
        StartButton->setEnabled(true);
        m_messages.ShowErrorMessage(kNoThreadMessage);
    }
}

// Runs on the GUI thread every kPercentIntervalMs while the worker works.
void TWaveToMP3ConversionForm::pollPercent()
{
    if (m_lameInUse) {
        ProgressBar1->setValue(m_words.percent.load(std::memory_order_relaxed));
        return;
    }
    int percent = 0;
    // A failing status call is treated like a user's cancel after its message, so the worker still
    // ends through workerEnded.
    if (m_calls.codecStatus(&percent) != 0) {
        PercentTimer->stop();
        m_messages.ShowErrorMessage(kNoStatusMessage);
        cancelClicked();
        return;
    }
    // A value of 100 or more is not shown; the bar keeps its last value until workerEnded.
    if (percent < 100)
        ProgressBar1->setValue(percent);
}

// Runs on the GUI thread once per worker, posted as the worker's last act, so the join below
// returns at once or nearly so.
void TWaveToMP3ConversionForm::workerEnded(int code)
{
    m_thread.join();
    PercentTimer->stop();
    // Read before the checks: a finished conversion still counts as success even if the user
    // cancelled too late.
    const bool stopAsked = m_words.abort.load();
    if (code == LameCode::Ok) {
        ProgressBar1->setValue(0);
        m_outcome = 0;
        accept();
        return;
    }
    // A requested stop takes precedence over any failure code the worker returned.
    if (stopAsked || code == LameCode::Aborted) {
        // The editor tells the user that the conversion under way was given up.
        if (const int id = editorRules() && m_program.failureMessageId ? m_program.failureMessageId(LameCode::Aborted)
                                                                        : 0)
            m_messages.ShowErrorMessage(id);
        m_outcome = kCancelled;
        // The base reject is called because the overridden reject would route back to
        // cancelClicked.
        QDialog::reject();
        return;
    }
    // The dialog stays open and m_outcome is not set, so the user can try again.
    if (code == LameCode::BitRateTooHigh) {
        // Another rate or encoder may do: the choice is open again.
        StartButton->setEnabled(true);
        CodecNamesComboBox->setEnabled(true);
        BitRateComboBox->setEnabled(true);
        m_messages.ShowMessageById(kRateNotPossibleMessage, {m_rate}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Any other failure closes the dialog with the encoder's code as the outcome.
    showFailure(code);
    m_outcome = code;
    QDialog::reject();
}

void TWaveToMP3ConversionForm::showFailure(int code)
{
    // Logged in every case, even when no message box follows.
    qCWarning(lcCommon) << "MP3 conversion of" << m_source << "to" << m_target << "failed with code" << code;
    if (!editorRules()) {
        showRecorderMp3Failure(m_messages, code, m_target);
        return;
    }
    // A folder that cannot be written in is told as such, in both programs; the encoder's own text
    // blames another application.
    if (code == LameCode::CannotCreate) {
        if (const QString why = platform::writeRefusal(m_target); !why.isEmpty()) {
            m_messages.ShowMessageBox(why, {}, platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
    }
    // A text naming a program ("not supported by %s") names the encoder.
    if (const int id = m_program.failureMessageId ? m_program.failureMessageId(code) : 0)
        m_messages.ShowErrorMessage(id, {CodecNamesComboBox->currentText()});
}

// Sets the outcome first, so a worker that ends with any code other than Ok still reports a cancel
// (workerEnded sets it again through the stop flag).
void TWaveToMP3ConversionForm::cancelClicked()
{
    m_outcome = kCancelled;
    // Without a worker the dialog closes at once.
    if (!running()) {
        QDialog::reject();
        return;
    }
    // The worker's end closes the window; the encoder stops at its next block.
    CancelButton->setEnabled(false);
    // lame reads the flag itself, while the system codec also needs codecStop.
    m_words.abort = true;
    if (!m_lameInUse)
        m_calls.codecStop();
}

// Escape and the window's close go through here as well, so the dialog never closes while a worker
// runs.
void TWaveToMP3ConversionForm::reject()
{
    cancelClicked();
}

