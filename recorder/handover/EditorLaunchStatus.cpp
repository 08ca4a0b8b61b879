/*
 * Shows a modal wait box while the editor starts. A probe thread polls editorRunning every 50 ms
 * and raises m_found, while a GUI timer at the same pace animates the dots and accepts once
 * m_found is set or rejects when the limit has passed. done stops both the timer and the probe.
 */
#include "recorder/handover/EditorLaunchStatus.h"

#include "recorder/Log.h"

#include "common/ErrCodes.h"
#include "platform/ui/Messages.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

namespace recorder {

namespace {

constexpr int kTickMs = 50;
// "Error: The system might be low on resources. Please close other applications and try again."
constexpr int kLowOnResources = 235;

} // namespace

bool startDetachedProgram(const QString& program, const QStringList& arguments)
{
    // The editor runs detached, with the user's home folder as its working folder.
    return QProcess::startDetached(program, arguments, QDir::homePath());
}

TEditorLaunchStatusForm::TEditorLaunchStatusForm(EditorLaunchServices services, QWidget* parent)
    : QDialog(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("EditorLaunchStatusForm"));
    setWindowTitle(QString::fromLatin1(kRecorderCaption));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    auto* label = new QLabel(QStringLiteral("Launching Zuq Editor. Please Wait..."), this);
    label->setObjectName(QStringLiteral("Label1"));
    column->addWidget(label);
    m_dots = new QLabel(this);
    m_dots->setObjectName(QStringLiteral("Label2"));
    m_dots->setAlignment(Qt::AlignCenter);
    // The dots change width; the label keeps the width of the longest.
    m_dots->setMinimumWidth(m_dots->fontMetrics().horizontalAdvance(QStringLiteral("......")));
    column->addWidget(m_dots);
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

TEditorLaunchStatusForm::~TEditorLaunchStatusForm()
{
    stopProbe();
}

bool TEditorLaunchStatusForm::LaunchEditor(const QString& program, const QStringList& arguments)
{
    m_found.store(false);
    const auto editorRunning = m_services.editorRunning;
    // An editor that is already up needs no wait box, so the result is just whether the start
    // worked.
    if (editorRunning && editorRunning()) {
        m_found.store(true);
        return m_services.start(program, arguments);
    }
    if (!m_services.start(program, arguments)) {
        qCWarning(lcRecorder) << "the editor" << program << "could not be started";
        return false;
    }
    m_stop.store(false);
    try {
        m_probe = m_services.startThread([this, editorRunning] {
            while (!m_stop.load()) {
                if (editorRunning && editorRunning()) {
                    m_found.store(true);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
            }
        });
    } catch (const std::system_error& error) {
        // The editor is starting all the same; nothing can see its window appear.
        qCWarning(lcRecorder) << "no thread to wait for the editor:" << error.what();
        if (m_services.messages)
            m_services.messages->ShowErrorMessage(kLowOnResources);
    }
    // With no probe thread, m_found stays false and the box closes only when the limit passes.
    m_elapsed.start();
    m_dotCount = 0;
    tick();
    m_timer.start();
    // This blocks until tick accepts or rejects. Either way the launch counts as done and true is
    // returned.
    exec();
    return true;
}

void TEditorLaunchStatusForm::tick()
{
    // Counts 1 to 5 and then starts again. The text is padded to six characters, so a count of 3
    // shows three dots and three blanks.
    m_dotCount = m_dotCount % 5 + 1;
    m_dots->setText(QString(m_dotCount, QLatin1Char('.')).leftJustified(6, QLatin1Char(' ')));
    // A found editor wins over an expired limit in the same tick. hasExpired takes the limit's
    // count as milliseconds.
    if (m_found.load())
        accept();
    else if (m_elapsed.hasExpired(m_services.limit.count()))
        reject();
}

void TEditorLaunchStatusForm::done(int result)
{
    // Both accept and reject come through here, so the timer and the probe end with the box.
    m_timer.stop();
    stopProbe();
    QDialog::done(result);
}

void TEditorLaunchStatusForm::stopProbe()
{
    m_stop.store(true);
    // After one join nothing is joinable, so a second call, as from the destructor, does nothing.
    if (m_probe.joinable())
        m_probe.join();
}

} // namespace recorder
