#pragma once
// TWMAExportFormForBurn: the WMA export window of a batch, shown once per document. The first
// document waits for the user's encoder, format and Export; the later ones start by themselves
// with the same choices and finish without a success box. A Cancel ends the batch.

#include "common/ExportToWma.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {
class Messages;
class SettingsStore;
class UrlOpener;
} // namespace platform

class TWMAExportFormForBurn {
public:
    TWMAExportFormForBurn(const platform::Messages& messages, platform::SettingsStore& settings,
                          platform::UrlOpener& urls, QWidget* parent,
                          WmaLibraryLoader loader = platform::codecs::loadWmaEncoderLibrary);

    // A batch begins: its first window waits for Export.
    void startBatch();

    // Exports source to target in the window: 0 when the WMA was written; otherwise the cancel
    // report or the failure report tells why. A source whose format cannot be read, or lists that
    // cannot be filled for it, show nothing: the batch names the document when it ends.
    int Prepare(const QString& target, const QString& source);

    bool cancelReport() const { return m_cancelReport; }
    // The code of the last failure (a source or list that could not be prepared, or the export's),
    // 0 for none.
    int failureReport() const { return m_failureReport; }
    void resetReports();

    // Called with each window just before it shows, its lists filled (tests drive it).
    void setWindowShown(std::function<void(TWMAExportForm&)> shown) { m_shown = std::move(shown); }

private:
    const platform::Messages& m_messages;
    platform::SettingsStore& m_settings;
    platform::UrlOpener& m_urls;
    QWidget* m_parent;
    WmaLibraryLoader m_loader;
    bool m_autoStart = false;
    bool m_cancelReport = false;
    int m_failureReport = 0;
    // The choices of the export before, kept where the next document's lists have them too.
    QString m_encoder;
    QString m_format;
    std::function<void(TWMAExportForm&)> m_shown;
};
