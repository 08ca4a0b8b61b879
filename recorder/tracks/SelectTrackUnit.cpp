/*
 * A modal Yes/No/Cancel question with two radio buttons for the track; each button ends exec with
 * its TrackChoice code, and showEvent locks the radios to the only track present when one is
 * missing.
 */
#include "recorder/tracks/SelectTrackUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace recorder {

TChooseTrackForm::TChooseTrackForm(bool voiceTrack, bool musicTrack, QWidget* parent)
    : QDialog(parent)
    , m_voiceTrack(voiceTrack)
    , m_musicTrack(musicTrack)
{
    setObjectName(QStringLiteral("ChooseTrackForm"));
    setWindowTitle(QStringLiteral("Choose Track"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Do you want to load ?"), this));
    m_voice = new QRadioButton(QStringLiteral("Voice Track "), this);
    m_voice->setObjectName(QStringLiteral("VoiceTrackRadio"));
    m_voice->setChecked(true);
    m_music = new QRadioButton(QStringLiteral("Music Track"), this);
    m_music->setObjectName(QStringLiteral("MusicTrackRadio"));
    layout->addWidget(m_voice);
    layout->addWidget(m_music);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    // Each caption maps to its result; the object name drops the accelerator, so "&Yes" becomes
    // "YesButton".
    const std::pair<const char*, int> buttons[] = {{"&Yes", TrackChoice::Yes}, {"&No", TrackChoice::No},
                                                   {"&Cancel", TrackChoice::Cancel}};
    for (const auto& [caption, answer] : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(caption), this);
        button->setObjectName(QString::fromLatin1(caption).remove(QLatin1Char('&')) + QStringLiteral("Button"));
        // Not auto-default, so focus alone does not make a button the one Enter presses.
        button->setAutoDefault(false);
        row->addWidget(button);
        // The init-capture copies the structured binding, which a C++17 lambda cannot capture
        // directly.
        connect(button, &QPushButton::clicked, this, [this, answer = answer] { done(answer); });
    }
}

bool TChooseTrackForm::voiceChosen() const
{
    return m_voice->isChecked();
}

void TChooseTrackForm::reject()
{
    // Escape and the close box end with Cancel (2) rather than QDialog's Rejected (0).
    done(TrackChoice::Cancel);
}

void TChooseTrackForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_voiceTrack && m_musicTrack)
        return;
    // The one track there is the one checked; a missing voice track leaves the music track.
    const bool voice = m_voiceTrack;
    m_voice->setEnabled(voice);
    m_music->setEnabled(!voice);
    m_voice->setChecked(voice);
    m_music->setChecked(!voice);
}

} // namespace recorder
