/*
 * Builds the Trim Silence dialog from one spin field for the threshold in percent and a button
 * row, and loads the threshold from settings into the rules object. Unlike Insert Silence, OK
 * never keeps this dialog open. The rules take the field's text, the threshold they then hold is
 * stored, and the dialog closes. Cancel restores the field from the rules, so an unconfirmed entry
 * never reaches settings.
 */
#include "editor/dialogs/TrimSilenceForm.h"

#include "editor/dialogs/DialogButtons.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kHelpContext = 19;
}

TTrimSilenceForm::TTrimSilenceForm(platform::SettingsStore& settings, const platform::Messages& messages,
                                   platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_messages(messages)
    , m_rules(readStoredNumber(settings, messages, kTrimSilenceValue, TrimSilenceRules::kDefault))
{
    setObjectName(QStringLiteral("TrimSilenceForm"));
    setWindowTitle(QStringLiteral("Trim Silence"));
    auto* column = new QVBoxLayout(this);
    const SpinField field = makeSpinField(this, "SilencePercentageEdit", QStringLiteral("&Silence (% of Maximum)"));
    m_edit = field.edit;
    m_edit->setText(m_rules.text());
    connectSpinButtons(this, field, m_rules);
    column->addLayout(field.row);
    const DialogButtons buttons = makeDialogButtons(this, help, kHelpContext);
    connect(buttons.ok, &QPushButton::clicked, this, &TTrimSilenceForm::accept);
    column->addLayout(buttons.row);
}

void TTrimSilenceForm::accept()
{
    // When the rules hand back a text, the field shows it before the threshold is stored, so the
    // field and the stored value agree.
    if (const auto text = m_rules.accept(m_edit->text()))
        m_edit->setText(*text);
    writeStoredNumber(m_settings, m_messages, kTrimSilenceValue, m_rules.threshold());
    QDialog::accept();
}

void TTrimSilenceForm::reject()
{
    // Typed text is dropped, so the next showing starts from the threshold the rules hold.
    m_edit->setText(m_rules.text());
    QDialog::reject();
}
