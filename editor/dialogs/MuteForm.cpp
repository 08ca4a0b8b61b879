/*
 * Builds the mute dialog's three radio buttons and keeps their state in a MuteRules. A button
 * turned on records its choice as shown, OK stores that choice, and Cancel restores the stored
 * choice and rechecks its button.
 */
#include "editor/dialogs/MuteForm.h"

#include "editor/dialogs/DialogButtons.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The help context handed to the dialog's Help button.
constexpr int kHelpContext = 31;
}

TMuteForm::TMuteForm(bool mono, platform::HelpOpener* help, QWidget* parent)
    : QDialog(parent)
    , m_rules(mono)
{
    setObjectName(QStringLiteral("MuteForm"));
    setWindowTitle(QStringLiteral("Wave Mute"));
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("[ Stereo Options ]"), this);
    group->setObjectName(QStringLiteral("StereoOptionsGroupBox"));
    auto* choices = new QVBoxLayout(group);
    const auto choice = [&](const char* name, const QString& caption, MuteChannels channels) {
        auto* button = new QRadioButton(caption, group);
        button->setObjectName(QString::fromLatin1(name));
        // For a mono document every button is disabled, which leaves Both checked.
        button->setEnabled(m_rules.choicesEnabled());
        choices->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this, channels](bool on) {
            // Only the button turned on reports; the sibling turned off by radio exclusivity is
            // ignored.
            if (on)
                m_rules.show(channels);
        });
        return button;
    };
    m_both = choice("BothChannelsRadioButton", QStringLiteral("Apply to &Both Channels"), MuteChannels::Both);
    m_left = choice("LeftChannelRadioButton", QStringLiteral("Apply to &Left Channel Only"), MuteChannels::Left);
    m_right = choice("RightChannelRadioButton", QStringLiteral("Apply to &Right Channel Only"), MuteChannels::Right);
    column->addWidget(group);
    const DialogButtons buttons = makeDialogButtons(this, help, kHelpContext);
    connect(buttons.ok, &QPushButton::clicked, this, &TMuteForm::accept);
    column->addLayout(buttons.row);
    // Checks the button for the rules' shown choice, which is Both on a new dialog. setChecked
    // fires toggled, which only writes the same choice back.
    showChoice();
}

void TMuteForm::showChoice()
{
    switch (m_rules.shown()) {
    case MuteChannels::Both: m_both->setChecked(true); break;
    case MuteChannels::Left: m_left->setChecked(true); break;
    case MuteChannels::Right: m_right->setChecked(true); break;
    }
}

void TMuteForm::accept()
{
    m_rules.accept();
    QDialog::accept();
}

void TMuteForm::reject()
{
    m_rules.cancel();
    // Cancel first resets the shown choice to the stored one and then rechecks that button, so a
    // later exec of this dialog opens on the last choice confirmed with OK.
    showChoice();
    QDialog::reject();
}
