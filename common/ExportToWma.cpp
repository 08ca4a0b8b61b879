/*
 * Runs a dialog that converts a WAV file to WMA through an encoder library loaded at construction.
 * ExportFile reads the source format and lists only encoders offering a destination format for it.
 * It fills the chosen encoder's formats, then runs the dialog modally. Export checks the name, and
 * startExport runs ConvertFileToWMA on a std::thread that shares four atomics with the dialog:
 * progress, state, cancel flag and error. A QTimer polls the state, joins the worker once it
 * reports an end and tells the outcome, while closeAttempt stores the choices and refuses to close
 * during a run.
 */
#include "common/ExportToWma.h"

#include "common/EditorPreferences.h"
#include "common/Log.h"
#include "common/RecorderPreferences.h"
#include "platform/wave/WaveUtil.h"
#include "common/WmaExportRules.h"
#include "common/WmaToWave.h"
#include "platform/base/Colors.h"
#include "platform/files/FileIo.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

using platform::codecs::WmaCode::Ok;
namespace WmaState = platform::codecs::WmaState;

namespace {

constexpr uint32_t kBarColor = 0x008000; // $00BBGGRR: dark green
constexpr int kTimerIntervalMs = 500;
// The editor polls the worker five times as often as the recorder.
constexpr int kEditorTimerIntervalMs = 100;
constexpr char kEncoderIndexValue[] = "Last WMA Encoder Index Selected";
constexpr char kEditorHelpFile[] = "ZuqEditor.chm";
const char kEditorCodecQuestion[] =
    "Windows Media Audio9 or later Codec is required to use this functionality.\r\nDo you want to download this "
    "component now?\r\nPlease make sure you are connected to the Internet before pressing the Yes button.";
// Shown when no worker thread can be started for the export.
constexpr int kNoThreadMessage = 235;
// Shown when the rate or format choice cannot be written to the settings.
constexpr int kRegistryWriteMessage = 187;
constexpr char kRateValue[] = "Last WMA Sampling Rate Selected";
constexpr char kFormatValue[] = "Last WMA Format Index Selected";
constexpr char kHelpFile[] = "WexoRavadur.chm";
constexpr int kHelpContext = 50;
const char kCodecQuestion[] =
    "Windows Media Audio9 Codec is required to use this functionality.\r\nDo you want to download this component "
    "now?\r\nPlease make sure you are connected to the Internet before pressing the Yes button";

} // namespace

// The loader runs once, here. A null library is remembered as kWmaLibraryMissing, and ExportFile
// returns that before anything dereferences m_library.
TWMAExportForm::TWMAExportForm(const platform::Messages& messages, platform::SettingsStore& settings,
                               platform::UrlOpener& urls, const WmaLibraryLoader& loader, QWidget* parent,
                               WmaExportProgram program)
    : QDialog(parent)
    , m_messages(messages)
    , m_settings(settings)
    , m_urls(urls)
    , m_library(loader())
    , m_loadResult(m_library ? 0 : kWmaLibraryMissing)
    , m_program(program)
{
    setObjectName(QStringLiteral("WMAExportForm"));
    setWindowTitle(editorRules() ? QStringLiteral("Export Sound to WMA") : QStringLiteral("Export to WMA"));

    exportFileNameEdit = new QLineEdit(this);
    exportFileNameEdit->setObjectName(QStringLiteral("exportFileNameEdit"));
    BrowseButton = new QPushButton(QStringLiteral("&Browse..."), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    encoderCombo = new QComboBox(this);
    encoderCombo->setObjectName(QStringLiteral("encoderCombo"));
    outputFormatCombo = new QComboBox(this);
    outputFormatCombo->setObjectName(QStringLiteral("outputFormatCombo"));
    auto* fileLabel = new QLabel(QStringLiteral("&File name:"), this);
    fileLabel->setBuddy(exportFileNameEdit);
    auto* encoderLabel = new QLabel(QStringLiteral("E&ncoder:"), this);
    encoderLabel->setBuddy(encoderCombo);
    auto* formatLabel = new QLabel(QStringLiteral("&Output format:"), this);
    formatLabel->setBuddy(outputFormatCombo);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The 0..100 range matches what timerTick writes: the worker's progress while running, 100 on
    // finish, 0 once it has ended.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(platform::colorFromRef(kBarColor).name()));

    ExportButton = new QPushButton(QStringLiteral("&Export"), this);
    ExportButton->setObjectName(QStringLiteral("ExportButton"));
    ExportButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("&Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    connect(ExportButton, &QPushButton::clicked, this, &TWMAExportForm::exportClicked);
    connect(CancelButton, &QPushButton::clicked, this, &TWMAExportForm::cancelClicked);
    connect(BrowseButton, &QPushButton::clicked, this, &TWMAExportForm::browseClicked);
    // Each program opens its own help file, at the same context.
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        platform::HelpOpener(m_urls, m_messages.interaction(), m_messages.caption())
            .showContext(QString::fromLatin1(editorRules() ? kEditorHelpFile : kHelpFile), kHelpContext);
    });
    // A user's encoder choice refills the format list. On failure the message is shown and the
    // list stays empty.
    connect(encoderCombo, &QComboBox::textActivated, this, [this] {
        if (const int id = fillFormats())
            m_messages.ShowErrorMessage(id);
    });

    conversionTimer = new QTimer(this);
    conversionTimer->setObjectName(QStringLiteral("conversionTimer"));
    conversionTimer->setInterval(editorRules() ? kEditorTimerIntervalMs : kTimerIntervalMs);
    connect(conversionTimer, &QTimer::timeout, this, &TWMAExportForm::timerTick);

    auto* grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(exportFileNameEdit, 0, 1);
    grid->addWidget(BrowseButton, 0, 2);
    grid->addWidget(encoderLabel, 1, 0);
    grid->addWidget(encoderCombo, 1, 1, 1, 2);
    grid->addWidget(formatLabel, 2, 0);
    grid->addWidget(outputFormatCombo, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ExportButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ProgressBar1);
    layout->addLayout(buttons);
    setMinimumWidth(480);
}

TWMAExportForm::~TWMAExportForm()
{
    // Destroying a joinable std::thread calls std::terminate, so the library is first asked to
    // stop and its worker is then awaited.
    if (running()) {
        m_cancel.store(1);
        m_thread.join();
    }
}

// Every per-export field is reset, so one window can serve several calls, such as each document of
// a batch.
int TWMAExportForm::ExportFile(const QString& source, const QString& target, bool& cancelled)
{
    cancelled = false;
    m_cancelled = false;
    m_failure = 0;
    m_source = source;
    m_target = target;
    // Without the library nothing below can run: the user is offered it instead.
    if (m_loadResult != 0) {
        const QString question = QString::fromLatin1(editorRules() ? kEditorCodecQuestion : kCodecQuestion);
        const QString caption = editorRules() ? QStringLiteral("Codec Not Found") : QString();
        const int answer =
            m_messages.ShowMessageBox(question, caption, platform::MB_YESNO | platform::MB_ICONQUESTION);
        if (answer == platform::IDYES && !m_urls.openUrl(QUrl(QString::fromLatin1(kWmaCodecPage))))
            qCWarning(lcCommon) << "the codec page could not be opened";
        return m_loadResult;
    }
    // m_format is what the encoder and format queries below are asked about, so it must be read
    // first.
    if (const int code = ReadWaveFormat(source, nullptr, &m_format)) {
        tellUnprepared(code);
        return code;
    }
    // fillFormats runs only when fillEncoders returned 0, and the first nonzero id is the one told
    // and returned.
    if (int id = fillEncoders(); id != 0 || (id = fillFormats()) != 0) {
        tellUnprepared(id);
        return id;
    }
    // The hook runs after both lists exist and before the window shows, so a caller can select by
    // name there.
    if (m_listsFilled)
        m_listsFilled();
    SetExportFileName(target);
    setControlsEnabled(true);
    conversionTimer->stop();
    ProgressBar1->setValue(0);
    // The call is queued so that it runs inside exec()'s event loop, once the window is up,
    // instead of before exec starts.
    if (m_autoStart)
        QMetaObject::invokeMethod(
            this, [this] { startExport(exportFileNameEdit->text().trimmed()); }, Qt::QueuedConnection);
    // exec blocks until closeAttempt reaches QDialog::reject. Its result is ignored, and the
    // outcome is taken from m_cancelled and m_failure.
    exec();
    cancelled = m_cancelled;
    return m_failure;
}

void TWMAExportForm::tellUnprepared(int id)
{
    // A batch lists the documents it could not export once it ends, instead of a box for each.
    if (m_program == WmaExportProgram::EditorBatch) {
        qCWarning(lcCommon) << "the WMA export of" << m_source << "could not be prepared, code" << id;
        return;
    }
    m_messages.ShowErrorMessage(id);
}

int TWMAExportForm::fillEncoders()
{
    encoderCombo->clear();
    int count = 0;
    // A code that the map turns into 0 falls back to CannotLoad.
    if (const int code = m_library->GetNumEncodersSupported(&count))
        return wmaErrorMessageId(code) ? wmaErrorMessageId(code) : WmaExportMessage::CannotLoad;
    const int cannotLoad = editorRules() ? EditorWmaMessage::CannotLoad : WmaExportMessage::CannotLoad;
    for (int index = 0; index < count; ++index) {
        QString name;
        int formats = 0;
        if (const int code = m_library->GetEncoderDetail(index, &name))
            return messageOf(code) ? messageOf(code) : cannotLoad;
        // A failing format query skips that encoder instead of ending the fill.
        if (m_library->GetNumDestFormatsSupported(name, m_format, &formats) == Ok && formats > 0)
            encoderCombo->addItem(name);
    }
    if (encoderCombo->count() == 0)
        return editorRules() ? EditorWmaMessage::NoEncoder : WmaExportMessage::NoFormat;
    // The editor takes the last encoder once an encoder index has been stored, the first before.
    const bool last = !editorRules()
                      || m_settings.readInteger(settingsKey(), QString::fromLatin1(kEncoderIndexValue)).ok();
    encoderCombo->setCurrentIndex(last ? encoderCombo->count() - 1 : 0);
    return 0;
}

int TWMAExportForm::messageOf(int code) const
{
    if (!editorRules())
        return wmaErrorMessageId(code);
    return editorWmaErrorMessageId(code, m_program == WmaExportProgram::Editor);
}

QString TWMAExportForm::settingsKey() const
{
    return QString::fromLatin1(editorRules() ? kEditorSettingsKey : kRecorderSettingsKey);
}

int TWMAExportForm::fillFormats()
{
    // The list is cleared first, so a failure below leaves it empty or holding only the formats
    // read so far.
    outputFormatCombo->clear();
    const QString encoder = encoderCombo->currentText();
    int count = 0;
    const int noFormat = editorRules() ? EditorWmaMessage::NoFormat : WmaExportMessage::NoFormat;
    if (m_library->GetNumDestFormatsSupported(encoder, m_format, &count) != Ok || count <= 0)
        return noFormat;
    for (int index = 0; index < count; ++index) {
        QString text;
        if (m_library->GetDestFormatDetail(encoder, m_format, index, &text) != Ok)
            return noFormat;
        outputFormatCombo->addItem(text);
    }
    const QString key = settingsKey();
    const auto rate = m_settings.readInteger(key, QString::fromLatin1(kRateValue));
    const auto index = m_settings.readInteger(key, QString::fromLatin1(kFormatValue));
    // Stored values that cannot be read are passed as absent, and chooseWmaFormat picks the index
    // from them, the source's rate and the count.
    outputFormatCombo->setCurrentIndex(chooseWmaFormat(rate.ok() ? std::optional(rate.value) : std::nullopt,
                                                       index.ok() ? std::optional(index.value) : std::nullopt,
                                                       m_format.samplesPerSec, count));
    // closeAttempt stores this rate, so the next export sees the rate of the last source whose
    // formats were listed.
    m_rememberedRate = m_format.samplesPerSec;
    return 0;
}

void TWMAExportForm::SetExportFileName(const QString& fileName)
{
    exportFileNameEdit->setText(fileName);
}

void TWMAExportForm::SetTargetFixed(bool fixed)
{
    m_targetFixed = fixed;
    // While a worker runs, the controls stay disabled whatever the fixed flag is.
    setControlsEnabled(!running());
}

void TWMAExportForm::SelectEncoderByName(const QString& name)
{
    // Qt::MatchFixedString matches the whole text, ignoring case.
    const int index = encoderCombo->findText(name, Qt::MatchFixedString);
    // Formats are refilled only on a real change, so reselecting the current encoder keeps the
    // chosen format.
    if (index >= 0 && index != encoderCombo->currentIndex()) {
        encoderCombo->setCurrentIndex(index);
        if (const int id = fillFormats())
            m_messages.ShowErrorMessage(id);
    }
}

void TWMAExportForm::SelectFormatByName(const QString& name)
{
    const int index = outputFormatCombo->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        outputFormatCombo->setCurrentIndex(index);
}

void TWMAExportForm::setControlsEnabled(bool enabled)
{
    exportFileNameEdit->setEnabled(enabled);
    // A fixed name stays visible but read-only, and browsing is turned off with it.
    exportFileNameEdit->setReadOnly(m_targetFixed);
    encoderCombo->setEnabled(enabled);
    outputFormatCombo->setEnabled(enabled);
    BrowseButton->setEnabled(enabled && !m_targetFixed);
    ExportButton->setEnabled(enabled);
}

void TWMAExportForm::exportClicked()
{
    // This guards against a second worker while one is still joinable.
    if (running())
        return;
    const QString target = acceptedTarget();
    if (!target.isEmpty())
        startExport(target);
}

QString TWMAExportForm::acceptedTarget()
{
    QString target = exportFileNameEdit->text().trimmed();
    const unsigned errorBox = platform::MB_OK | platform::MB_ICONERROR;
    if (m_program == WmaExportProgram::Editor && target.isEmpty()) {
        m_messages.ShowMessageBox(QStringLiteral("Enter File Name to export!"), QStringLiteral("Error"), errorBox);
        exportFileNameEdit->setFocus();
        return {};
    }
    if (m_program == WmaExportProgram::Editor) {
        // The editor never refuses a name for its extension; it adds ".wma" through
        // withWmaExtension instead.
        target = withWmaExtension(target);
    } else if (!isWmaFileName(target)) {
        // The recorder and a batch refuse the name, each with its own wording.
        const QString text = m_program == WmaExportProgram::Recorder
                                 ? QStringLiteral("Invalid FileName.  Select other file to export.")
                                 : QStringLiteral("Invalid FileName..Select other file to export!");
        m_messages.ShowMessageBox(text, QStringLiteral("Error"), errorBox);
        return {};
    }
    // The editor asks before it replaces a file, unless the caller named the file to write.
    if (editorRules() && !m_targetFixed && QFileInfo::exists(target)) {
        const QString question = QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(target);
        if (m_messages.ShowMessageBox(question, QStringLiteral("Choose an Output Filename"),
                                      platform::MB_YESNO | platform::MB_ICONWARNING)
            != platform::IDYES) {
            // Answering anything but Yes opens the file dialog and starts nothing, so the user
            // presses Export again with the new name.
            browseClicked();
            return {};
        }
    }
    return target;
}

void TWMAExportForm::startExport(const QString& target)
{
    // The queued auto-start can arrive with an empty name, or while a worker runs; both are
    // ignored here.
    if (running() || target.isEmpty())
        return;
    m_target = target;
    SetExportFileName(target);
    m_failure = 0;
    // The combo values are read here on the GUI thread and handed over by value, so the worker
    // never touches a widget.
    const int formatIndex = outputFormatCombo->currentIndex();
    const QString encoder = encoderCombo->currentText();
    // The atomics are reset before the timer starts, so an end state left by an earlier export
    // cannot be read as this one's.
    m_progress.store(0);
    m_state.store(0);
    m_cancel.store(0);
    m_error.store(0);
    setControlsEnabled(false);
    conversionTimer->start();
    if (m_exportStarted)
        m_exportStarted();
    try {
        // The worker reaches m_library and the atomics through this, so the dialog must outlive
        // it. The destructor's join ensures that.
        m_thread = std::thread([this, source = m_source, target, formatIndex, encoder] {
            const int code = m_library->ConvertFileToWMA(source, target, formatIndex, encoder, &m_progress, &m_state,
                                                         &m_cancel, &m_error);
            // A call that failed without saying so in the state word still ends the export.
            const int32_t state = m_state.load();
            const bool over = state == WmaState::Cancelled || state == WmaState::Finished || state == WmaState::Failed;
            // The library's own end state, when it set one, is kept along with its error.
            if (code != Ok && !over) {
                m_error.store(code);
                m_state.store(WmaState::Failed);
            }
        });
    } catch (const std::system_error& error) {
        qCWarning(lcCommon) << "no worker for the WMA export:" << error.what();
        conversionTimer->stop();
        setControlsEnabled(true);
        m_messages.ShowErrorMessage(kNoThreadMessage);
    }
}

void TWMAExportForm::timerTick()
{
    const int32_t state = m_state.load();
    if (state == WmaState::Running) {
        ProgressBar1->setValue(m_progress.load());
        return;
    }
    // Any other state, such as one before the library reports running, waits for the next tick.
    if (state != WmaState::Failed && state != WmaState::Cancelled && state != WmaState::Finished)
        return;
    if (state == WmaState::Finished)
        ProgressBar1->setValue(100);
    // The end state can be written before ConvertFileToWMA returns, so this join may wait briefly
    // for the rest of the worker.
    m_thread.join();
    conversionTimer->stop();
    ProgressBar1->setValue(0);
    const unsigned information = platform::MB_OK | platform::MB_ICONINFORMATION;
    if (state == WmaState::Failed) {
        const int code = m_error.load();
        const int id = messageOf(code);
        qCWarning(lcCommon) << "WMA export of" << m_source << "failed with code" << code;
        // Never silent, never 0: the user and the caller must not take it for a finished export.
        const int told = id ? id : (editorRules() ? EditorWmaMessage::WriteError : WmaExportMessage::WriteError);
        // A folder on a read-only disk or not the user's to write in is named as such.
        const QString refusal = platform::writeRefusal(m_target);
        // Only an in-use or write-error message can be replaced by the folder's refusal text;
        // every other failure shows its own message.
        const bool writeFailure = editorRules()
                                      ? told == EditorWmaMessage::FileInUse || told == EditorWmaMessage::WriteError
                                      : told == WmaExportMessage::FileInUse || told == WmaExportMessage::WriteError;
        if (writeFailure && !refusal.isEmpty())
            m_messages.ShowMessageBox(refusal, {}, platform::MB_OK | platform::MB_ICONERROR);
        else
            m_messages.ShowErrorMessage(told);
        // ExportFile returns this value once the window closes.
        m_failure = told;
        // The worker is already joined, so running() is false and Export can start a new one.
        if (m_program == WmaExportProgram::Editor) {
            // Another encoder, format or name may do.
            m_state.store(WmaState::Idle);
            setControlsEnabled(true);
            return;
        }
    } else if (state == WmaState::Cancelled) {
        // ExportFile reports this as a cancel with 0, not as a failure.
        m_cancelled = true;
        if (editorRules())
            m_messages.ShowMessageBox(QStringLiteral("Conversion Process Aborted!"), QStringLiteral("Warning!"),
                                      platform::MB_OK | platform::MB_ICONWARNING);
    } else if (m_autoStart) {
        // An export that started by itself (a re-save with kept settings, a batch's later
        // documents) ends as quietly as it began.
    } else if (m_program == WmaExportProgram::Recorder) {
        m_messages.ShowMessageBox(QStringLiteral("Exported to file %1 successfully.").arg(m_target),
                                  QStringLiteral("Export Successful"), information);
    } else if (m_program == WmaExportProgram::Editor) {
        m_messages.ShowMessageBox(QStringLiteral("Exported to file %1 Successfully!").arg(m_target),
                                  QStringLiteral("Export Successful!"), information);
    } else {
        m_messages.ShowMessageBox(QStringLiteral("File: %1 Exported Successfully!").arg(m_target),
                                  QStringLiteral("Export Successful!"), information);
    }
    // With the worker joined, this close attempt ends exec().
    closeAttempt();
}

void TWMAExportForm::cancelClicked()
{
    if (running()) {
        // The library stops and reports it; the timer then closes the window.
        m_cancel.store(1);
        return;
    }
    // Cancel before any export counts as the user cancelling.
    m_cancelled = true;
    closeAttempt();
}

void TWMAExportForm::reject()
{
    // During a run m_cancelled is left alone: a cancel comes only from the library's Cancelled
    // state.
    if (!running())
        m_cancelled = true;
    closeAttempt();
}

void TWMAExportForm::closeAttempt()
{
    const QString key = settingsKey();
    // The choices are written on every attempt, refused ones included. When the rate write fails,
    // the format index is not written.
    if (!m_settings.writeInteger(key, QString::fromLatin1(kRateValue), int32_t(m_rememberedRate))
        || !m_settings.writeInteger(key, QString::fromLatin1(kFormatValue), outputFormatCombo->currentIndex()))
        m_messages.ShowErrorMessage(kRegistryWriteMessage);
    if (!running()) {
        QDialog::reject();
        return;
    }
    // Once a cancel is pending, further attempts wait silently for the timer to close the window.
    if (m_cancel.load() == 0)
        m_messages.ShowMessageBox(
            editorRules() ? QStringLiteral("Conversion Process is active. You can not close!")
                          : QStringLiteral("Conversion Process is active. You cannot close at this time."),
            QStringLiteral("Warning!"), platform::MB_OK | platform::MB_ICONWARNING);
}

void TWMAExportForm::browseClicked()
{
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Choose an Output Filename");
    request.filter = QStringLiteral("WMA Files (*.wma)|*.wma");
    request.defaultExtension = QStringLiteral("wma");
    request.overwritePrompt = true;
    request.fileName = exportFileNameEdit->text();
    // The filter uses the platform's "description|pattern" form, and the dialog itself asks before
    // overwriting.
    const platform::FileDialogResult chosen = m_messages.interaction().saveFile(request);
    // A name picked here still gets ".wma" if the dialog returned it without the extension.
    if (chosen.accepted && !chosen.files.isEmpty())
        SetExportFileName(withWmaExtension(chosen.files.constFirst()));
}
