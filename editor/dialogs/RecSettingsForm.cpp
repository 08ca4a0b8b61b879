/*
 * Shows a RecSettingsRules in three combo boxes. Each change of rate or bits goes to the rules,
 * which rebuild the lists that depend on it, and showLists copies the lists and indices back into
 * the boxes. m_filling marks those refills so that the boxes' own index signals during them are
 * not fed back into the rules.
 */
#include "editor/dialogs/RecSettingsForm.h"

#include "editor/dialogs/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kHelpContext = 37;
}

bool acceptEveryRecordFormat(const WaveFormatEx&)
{
    return true;
}

TRecSettingsForm::TRecSettingsForm(const RecordFormatQuery& query, platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_query(query)
    , m_rules(supportedRecordFormats(query))
{
    setObjectName(QStringLiteral("RecSettingsForm"));
    setWindowTitle(QStringLiteral("Choose Format"));
    auto* form = new QFormLayout(this);
    // Each call adds one labelled combo box as a new form row.
    const auto list = [&](const char* name, const QString& label) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(140);
        form->addRow(label, box);
        return box;
    };
    m_rate = list("RecordingSamplingRateComboBox", QStringLiteral("&Sampling Rate"));
    m_bits = list("RecordingBitRateComboBox", QStringLiteral("&Bit Rate"));
    m_channels = list("RecordingChannelComboBox", QStringLiteral("&Channels"));
    const DialogButtons buttons = makeDialogButtons(this, help, kHelpContext);
    connect(buttons.ok, &QPushButton::clicked, this, &TRecSettingsForm::accept);
    m_ok = buttons.ok;
    form->addRow(buttons.row);
    // Fills the boxes before the signals are connected, so this first fill cannot reach the rules.
    showLists();

    connect(m_rate, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Ignored during showLists, because clearing and refilling a box emits index changes (-1,
        // then 0) that the user did not make.
        if (m_filling)
            return;
        m_rules.selectRate(index);
        showLists();
    });
    connect(m_bits, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_rules.selectBits(index);
        showLists();
    });
    connect(m_channels, &QComboBox::currentIndexChanged, this, [this](int index) {
        // No other list depends on the channels, so no refill follows.
        if (!m_filling)
            m_rules.selectChannels(index);
    });
}

void TRecSettingsForm::refreshLists()
{
    // Re-queries with the stored query; the rules keep the last accepted format where the new
    // lists offer it.
    m_rules.offer(supportedRecordFormats(m_query));
    showLists();
}

void TRecSettingsForm::showLists()
{
    m_filling = true;
    const auto fill = [](QComboBox* box, const QStringList& items, int index) {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        // A box is cleared only when its texts differ, so an unchanged list keeps its items and
        // only its index is set.
        if (shown != items) {
            box->clear();
            box->addItems(items);
        }
        box->setCurrentIndex(index);
    };
    fill(m_rate, m_rules.rates(), m_rules.rateIndex());
    fill(m_bits, m_rules.bits(), m_rules.bitsIndex());
    fill(m_channels, m_rules.channels(), m_rules.channelsIndex());
    m_filling = false;
}

void TRecSettingsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus moves to OK each time the dialog is shown, after the base handling.
    m_ok->setFocus();
}

void TRecSettingsForm::accept()
{
    // Results are taken from the rules' current lists only on OK; Cancel leaves the results of the
    // last OK.
    m_rules.accept();
    QDialog::accept();
}
