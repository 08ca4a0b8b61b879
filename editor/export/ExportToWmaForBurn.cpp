/*
 * Runs one shared WMA export window per document of a batch, and keeps the first window's encoder,
 * format and auto-start in member state for the later calls. startBatch clears that state. Each
 * Prepare builds a fresh window, reselects the remembered choices once its lists are filled, and
 * records the outcome in the cancel and failure reports, which the caller reads after the call.
 */
#include "editor/export/ExportToWmaForBurn.h"

#include <QComboBox>

TWMAExportFormForBurn::TWMAExportFormForBurn(const platform::Messages& messages, platform::SettingsStore& settings,
                                             platform::UrlOpener& urls, QWidget* parent, WmaLibraryLoader loader)
    : m_messages(messages)
    , m_settings(settings)
    , m_urls(urls)
    , m_parent(parent)
    , m_loader(std::move(loader))
{
}

void TWMAExportFormForBurn::startBatch()
{
    m_autoStart = false;
    m_encoder.clear();
    m_format.clear();
    resetReports();
}

void TWMAExportFormForBurn::resetReports()
{
    m_cancelReport = false;
    m_failureReport = 0;
}

int TWMAExportFormForBurn::Prepare(const QString& target, const QString& source)
{
    TWMAExportForm form(m_messages, m_settings, m_urls, m_loader, m_parent, WmaExportProgram::EditorBatch);
    form.setWindowTitle(QStringLiteral("Export Sound to WMA"));
    form.SetTargetFixed(true);
    form.SetAutoStart(m_autoStart);
    // The names are applied only when they are non-empty, so the first window of a batch keeps the
    // window's own defaults.
    form.SetListsFilled([this, &form] {
        if (!m_encoder.isEmpty())
            form.SelectEncoderByName(m_encoder);
        if (!m_format.isEmpty())
            form.SelectFormatByName(m_format);
        if (m_shown)
            m_shown(form);
    });
    form.SetExportStarted([this, &form] {
        // The first Export starts the batch: no window of it, this one included, shows a success box.
        m_autoStart = true;
        form.SetAutoStart(true);
        m_encoder = form.encoderCombo->currentText();
        m_format = form.outputFormatCombo->currentText();
    });
    bool cancelled = false;
    // A failure code takes precedence over cancelled: a failed export returns its code even when
    // the window also reports a cancel.
    const int failure = form.ExportFile(source, target, cancelled);
    if (failure != 0) {
        m_failureReport = failure;
        // Without the library no later document can be exported either: the batch ends.
        if (failure == kWmaLibraryMissing)
            m_cancelReport = true;
        return failure;
    }
    if (cancelled) {
        m_cancelReport = true;
        return 129;
    }
    return 0;
}
