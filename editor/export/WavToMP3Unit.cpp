/*
 * Builds the editor's MP3 export window and its encoder calls over the LAME wrapper.
 * editorMp3EncoderCalls wraps the wrapper's presence test, bit-rate check and encoding as
 * callbacks. Mp3ExportWindow makes a new conversion form on each PrepareMp3Export, using those
 * calls and the editor's caption, settings key and failure messages, and ShowMp3ExportDialog then
 * runs that form. The form is kept between the two calls and is deleted on the next prepare or
 * with the window; exportForSave runs both steps in order.
 */
#include "editor/export/WavToMP3Unit.h"

#include "editor/export/Mp3ExportRules.h"

#include "common/EditorPreferences.h"
#include "platform/base/ProgramFolder.h"
#include "platform/codecs/Kestrune.h"

Mp3EncoderCalls editorMp3EncoderCalls(std::optional<editor::TID3v2> tag)
{
    Mp3EncoderCalls calls;
    calls.lamePresent = [] { return platform::codecs::FindLAMEEncoder(platform::programFolder()) == 0; };
    // The check itself cannot fail, because an unreadable or non-PCM WAV only reports unsupported,
    // so the probe result is always Ok.
    calls.lameRateSupported = [](const QString& wav, int kbps, bool* supported) {
        *supported = IsLameBitrateSupported(wav, kbps);
        return int(LameProbe::Ok);
    };
    calls.lameEncode = [tag = std::move(tag)](const QString& wav, const QString& mp3, int kbps, Mp3EncodeWords* words) {
        Mp3EncodeProgress progress;
        if (words) {
            // The encoder's progress and the form's abort flag meet through the atomics in words;
            // without words the encode runs with no progress and no cancel.
            progress.percent = [words](int percent) { words->percent.store(percent, std::memory_order_relaxed); };
            progress.cancelled = [words] { return words->abort.load(); };
        }
        // A negative rate is clamped to 0 before the conversion to unsigned.
        return LameEncodeWaveFile(wav, mp3, uint32_t(std::max(kbps, 0)), tag ? &*tag : nullptr, progress);
    };
    return calls;
}

Mp3ExportWindow::Mp3ExportWindow(const platform::Messages& messages, platform::SettingsStore& settings,
                                 platform::UrlOpener& urls, QWidget* parent,
                                 std::function<Mp3EncoderCalls(std::optional<editor::TID3v2>)> calls)
    : m_messages(messages)
    , m_settings(settings)
    , m_urls(urls)
    , m_parent(parent)
    , m_calls(calls ? std::move(calls) : editorMp3EncoderCalls)
{
}

Mp3ExportWindow::~Mp3ExportWindow()
{
    delete m_form;
}

int Mp3ExportWindow::PrepareMp3Export(const QString& source, const QString& target, const editor::TID3v2* tag)
{
    delete m_form;
    Mp3DialogProgram program;
    program.kind = Mp3DialogProgram::Kind::Editor;
    program.caption = QString::fromLatin1(kEditorMp3Caption);
    program.settingsKey = QString::fromLatin1(kEditorSettingsKey);
    program.failureMessageId = mp3ExportFailureMessageId;
    m_form = new TWaveToMP3ConversionForm(m_messages, m_settings, m_urls,
                                          m_calls(tag ? std::optional(*tag) : std::nullopt), m_parent, program);
    // Any nonzero result of the form's conversion step is folded into -1.
    return m_form->ConvertWaveToMp3(source, target) == 0 ? 0 : -1;
}

int Mp3ExportWindow::ShowMp3ExportDialog(const QString& mode, int& cancelled, int bitRate)
{
    cancelled = 0;
    // Without a prepared form the call reports a cancel and cancelled stays 0; the QPointer also
    // becomes null once the form has been destroyed.
    if (!m_form)
        return kCancelled;
    bool wasCancelled = false;
    const int outcome = m_form->ShowWaveToMp3Conversion(mode, wasCancelled, bitRate);
    cancelled = wasCancelled ? 1 : 0;
    return outcome;
}

int Mp3ExportWindow::bitRateUsed() const
{
    return m_form ? m_form->bitRateUsed() : 0;
}

int Mp3ExportWindow::exportForSave(const Mp3ExportRequest& request, int32_t* bitRate)
{
    if (PrepareMp3Export(request.source, request.target, request.tag) != 0)
        return kCancelled;
    int cancelled = 0;
    const QString mode = request.mode == SaveMode::Save ? QStringLiteral("Save") : QStringLiteral("SaveAs");
    if (ShowMp3ExportDialog(mode, cancelled, request.documentBitRate) != 0)
        return kCancelled;
    *bitRate = bitRateUsed();
    return 0;
}
