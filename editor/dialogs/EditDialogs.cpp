/*
 * Runs the Edit menu's parameter dialogs. Each click hands runEdit a lambda that shows a modal
 * dialog over m_parent and returns 0 when the dialog is not accepted; otherwise it returns the
 * code of the matching EditCommands call on the document that runEdit passes in. Insert Silence
 * first makes a document when none is open, and afterwards selects the inserted range in the view
 * fields. Change Format goes through a FormatConversion made on first use, whose format dialog is
 * TFormatChoiceForm fed with the current document's wave format.
 */
#include "editor/dialogs/EditDialogs.h"

#include "editor/dialogs/FormatChoiceForm.h"
#include "editor/dialogs/MuteForm.h"
#include "editor/dialogs/SilenceForm.h"
#include "editor/dialogs/TrimSilenceForm.h"
#include "editor/edits/EditCommands.h"
#include "editor/edits/FormatConversion.h"
#include "editor/window/ViewFields.h"

#include "platform/base/Rounding.h"
#include "platform/codecs/VXFmtHlp.h"

#include <algorithm>
#include <utility>

namespace {

// The two captions passed to every RunFormatConversion call made here.
const QString kChooseFormatCaption = QStringLiteral("Choose Format");
const QString kChangingFormatCaption = QStringLiteral("Changing Format...");

} // namespace

EditDialogs::EditDialogs(QWidget& parent, EditCommands& edit, ViewFields& view, EditDialogServices services)
    : m_parent(parent)
    , m_edit(edit)
    , m_view(view)
    , m_services(std::move(services))
{
}

EditDialogs::~EditDialogs() = default;

void EditDialogs::EditMuteMenuClick()
{
    m_services.runEdit([this](TDocumentRecord& document) {
        TMuteForm dialog(document.waveFormat.channels == 1, m_services.help, &m_parent);
        // A dialog that is not accepted ends the edit with 0, the same code the insert below
        // treats as success.
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // The enum's values (Both 3, Left 1, Right 2) are passed on as plain ints.
        return m_edit.MuteRange(document, int(dialog.channels()));
    });
}

void EditDialogs::EditTrimSilenceMenuClick()
{
    m_services.runEdit([this](TDocumentRecord& document) {
        TTrimSilenceForm dialog(m_services.settings, m_services.messages, m_services.help, &m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        return m_edit.TrimSilenceRange(document, dialog.threshold());
    });
}

void EditDialogs::EditInsertSilenceMenuClick()
{
    // Checked before NewDocument, so a busy editor does not get a new document. runEdit does
    // nothing without a document, so making one first is what lets the edit run.
    if (m_services.busy())
        return;
    // Silence can start a document: without one, one is made as File > New makes it.
    if (!m_services.currentDocument())
        m_services.NewDocument();
    m_services.runEdit([this](TDocumentRecord& document) {
        TInsertSilenceForm dialog(m_services.settings, m_services.messages, m_services.help, &m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // Seconds become whole milliseconds, with ties rounded to even: 2 s gives 2000.
        const int64_t durationMs = platform::roundHalfEven(dialog.silenceTime() * 1000);
        std::pair<int64_t, int64_t> silence;
        const int code = m_edit.InsertSilenceAtCaret(document, durationMs, &silence);
        // The silence is selected only after a successful insert while a view is open.
        if (code == 0 && m_services.currentView()) {
            const auto total = int64_t(m_services.currentView()->totalSamples());
            // The inserted range is clamped to the view's sample count before narrowing to
            // uint32_t, so the selection never reaches past the waveform.
            const auto start = uint32_t(std::min(silence.first, total));
            const auto end = uint32_t(std::min(silence.second, total));
            m_view.setSelection(start, end);
            m_view.WaveformBaseSelection(start, end);
        }
        return code;
    });
}

FormatConversion& EditDialogs::conversion()
{
    // The format library is made first because the conversion is constructed with a reference to
    // it. The header declares m_formatLibrary before m_conversion, so the library is destroyed
    // after the conversion.
    if (!m_conversion) {
        m_formatLibrary = std::make_unique<platform::codecs::VXFmtHlp>();
        m_conversion = std::make_unique<FormatConversion>(
            m_services.runner, m_services.messages, m_services.settings, *m_formatLibrary,
            [this](const QString& caption, uint8_t* buffer, uint32_t* sizeCell, uint32_t flags) {
                // Looked up at each call, not when the conversion is made, so the dialog gets the
                // wave format of whichever document is current then, or null.
                const TDocumentRecord* document = m_services.currentDocument();
                return TFormatChoiceForm::AudioShowConvertDialog(&m_parent, caption, buffer, sizeCell, flags,
                                                                 document ? &document->waveFormat : nullptr);
            });
    }
    return *m_conversion;
}

void EditDialogs::EditChangeFormatMenuClick()
{
    m_services.runEdit([this](TDocumentRecord& document) {
        // ApplyFormatChange supplies the source and output strings. The conversion runs through
        // the lazily made FormatConversion, and its result becomes the edit's code.
        return m_edit.ApplyFormatChange(document, [this](const QString& source, const QString& output) {
            return conversion().RunFormatConversion(source, output, {}, true, kChooseFormatCaption,
                                                    kChangingFormatCaption);
        });
    });
}
