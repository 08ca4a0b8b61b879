/*
 * Runs the shared WMA export window with the editor's rules for two exports. exportToWma lets the
 * user name the target. ExportDocumentToWma first checks for the WMA decoder and reads the
 * document file's information, then fixes the target to that file and reselects its encoder and
 * format. Each export builds its own form on the stack from the services held since construction.
 */
#include "editor/export/WmaExportWindow.h"

#include "common/Log.h"
#include "common/WmaToWave.h"
#include "platform/codecs/Plivorn.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QUrl>

#include <memory>

namespace {

constexpr int kCancelled = 129;
const char kCodecQuestion[] =
    "Windows Media Audio9 or later Codec is required to use this functionality.\r\nDo you want to download this "
    "component now?\r\nPlease make sure you are connected to the Internet before pressing the Yes button";

} // namespace

WmaExportWindow::WmaExportWindow(WmaExportServices services)
    : m_services(std::move(services))
{
    // A caller that gives no decoder test gets the codec library's own, so decoderAvailable can
    // always be called later.
    if (!m_services.decoderAvailable)
        m_services.decoderAvailable = platform::codecs::Plivorn::IsWmaDecoderFound;
}

int WmaExportWindow::exportToWma(const QString& workingFile)
{
    TWMAExportForm form(m_services.messages, m_services.settings, m_services.urls, m_services.loader,
                        m_services.parent, WmaExportProgram::Editor);
    bool cancelled = false;
    const int failure = form.ExportFile(workingFile, {}, cancelled);
    // Failures and cancels are not told apart here: both give 129.
    return failure == 0 && !cancelled ? 0 : kCancelled;
}

bool WmaExportWindow::ExportDocumentToWma(const TDocumentRecord& document)
{
    if (!m_services.decoderAvailable()) {
        offerCodec();
        return false;
    }
    auto info = std::make_unique<platform::codecs::WmaFileInfo>();
    // Any nonzero result of the information read is shown as the copy-protection warning, and no
    // window is made.
    if (platform::codecs::Plivorn::GetFileInfo(document.documentFile, info.get()) != 0) {
        m_services.messages.ShowMessageBox(QString::fromLatin1(kCopyProtectedText), {},
                                           platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    TWMAExportForm form(m_services.messages, m_services.settings, m_services.urls, m_services.loader,
                        m_services.parent, WmaExportProgram::Editor);
    form.SetTargetFixed(true);
    // The lists are filled when the window is shown; the file's own encoder and format are chosen
    // then, by name.
    const QString encoder = QString::fromUtf8(info->codecName);
    const QString format = QString::fromUtf8(info->formatName);
    // The lambda captures the form by reference, which holds because ExportFile runs within this
    // scope; the two names are copied in.
    form.SetListsFilled([&form, encoder, format] {
        form.SelectEncoderByName(encoder);
        form.SelectFormatByName(format);
    });
    bool cancelled = false;
    const int failure = form.ExportFile(document.workingFile, document.documentFile, cancelled);
    return failure == 0 && !cancelled;
}

void WmaExportWindow::offerCodec()
{
    const int answer = m_services.messages.ShowMessageBox(QString::fromLatin1(kCodecQuestion),
                                                          QStringLiteral("Codec Not Found"),
                                                          platform::MB_YESNO | platform::MB_ICONINFORMATION);
    // A page that cannot be opened is only logged; the user sees nothing more.
    if (answer == platform::IDYES && !m_services.urls.openUrl(QUrl(QString::fromLatin1(kWmaCodecPage))))
        qCWarning(lcCommon) << "the codec page could not be opened";
}
