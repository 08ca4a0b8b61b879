// The recording window's mix-down: its button and menu item, the window's controls while a mix runs,
// and the progress bar with its stop button in the time ruler's place.
#include "recorder/window/LiveOverdubbing.h"

#include "common/ErrCodes.h"
#include "controls/CoolButton.h"
#include "controls/Scale.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace recorder {

namespace {

// The progress bar's steps, whatever the mix's size.
constexpr int kProgressSteps = 1000;
constexpr int kStopButtonWidth = 80;

} // namespace

// The menu item and the cool button both lead to MixDownToNewFile. The static casts assume that
// those control slots hold a QAction and a TCoolButton.
void TLiveOvedubbingForm::connectMixDown()
{
    connect(static_cast<QAction*>(m_controls[std::size_t(Control::FileMixDownToNewFileMenu)]), &QAction::triggered,
            this, [this] { MixDownToNewFile(); });
    connect(static_cast<controls::TCoolButton*>(m_controls[std::size_t(Control::MixDownToNewFileButton)]),
            &controls::TCoolButton::OnClick, this, [this] { MixDownToNewFile(); });
    // The stop button is made once, as a hidden child of the window. showMixProgress shows it and
    // placeMixProgress puts it in the ruler's place.
    m_mixStop = new QPushButton(QStringLiteral("Stop Mixing"), this);
    m_mixStop->setObjectName(QStringLiteral("StopMixButton"));
    m_mixStop->hide();
    connect(m_mixStop, &QPushButton::clicked, this, [this] {
        // Clicks while no mix is running do nothing, because showMixProgress clears the request
        // when the mix ends.
        if (m_mixStopRequest)
            m_mixStopRequest();
    });
}

MixSources TLiveOvedubbingForm::mixSources() const
{
    const std::optional<TrackRecord>& voice = m_roads.track(TrackSide::Voice);
    const std::optional<TrackRecord>& music = m_roads.track(TrackSide::Music);
    MixSources sources;
    // Without both tracks the sources keep empty paths, and the callers test the voice path for
    // that.
    if (!voice || !music)
        return sources;
    sources.voiceWav = voice->workingPath;
    sources.musicWav = music->workingPath;
    // Fade automation is copied only when the fader control has some; otherwise the sources keep
    // their default.
    if (const TMixFade* automation = m_faderControl.automation())
        sources.fader.automation = *automation;
    sources.fader.fader = m_faderControl.fader();
    sources.fader.voiceTrim = m_faderControl.voiceTrim();
    sources.fader.musicTrim = m_faderControl.musicTrim();
    return sources;
}

MixDownServices TLiveOvedubbingForm::mixDownServices()
{
    MixDownServices services{m_services.messages, m_services.runner, m_busy};
    // With no temp-folder provider the folder is empty, and with no saturation callback prevention
    // is off.
    services.tempFolder = m_services.tempFolder ? m_services.tempFolder() : QString();
    services.preventSaturation = m_services.preventSaturation && m_services.preventSaturation();
    // The save-related fields come from trackSaveServices, so the mix's MP3 rate follows the
    // loaded tracks.
    const TrackSaveServices save = trackSaveServices();
    services.askSongInformation = save.askSongInformation;
    services.copy = save.copy;
    services.exportMp3 = save.exportMp3;
    services.exportWma = save.exportWma;
    services.mp3BitRate = save.mp3BitRate;
    services.afterBlock = m_services.mixAfterBlock;
    return services;
}

bool TLiveOvedubbingForm::MixDownToNewFile()
{
    const MixSources sources = mixSources();
    if (sources.voiceWav.isEmpty())
        return false;
    return recorder::MixDownToNewFile(mixDownServices(), *this, sources, m_mix, m_lastSaveName);
}

bool TLiveOvedubbingForm::RemixToMixFile()
{
    // Only a saved mix whose tracks changed since is mixed again.
    const MixSources sources = mixSources();
    // A remix needs both tracks and a mix that was saved to a path and was marked stale since
    // then.
    if (sources.voiceWav.isEmpty() || !m_mix || m_mix->state != kMixStale || m_mix->savedPath.isEmpty())
        return false;
    return recorder::RemixToMixFile(mixDownServices(), *this, sources, *m_mix);
}

void TLiveOvedubbingForm::markMixStale()
{
    // Only a saved mix turns stale; a mix in any other state, or no mix at all, is left unchanged.
    if (m_mix && m_mix->state == kMixSaved)
        m_mix->state = kMixStale;
}

void TLiveOvedubbingForm::DisableWindowControls()
{
    m_disabledWidgets.clear();
    m_disabledMenus.clear();
    // Only direct children are visited. Widgets that were already disabled are not recorded, so
    // RestoreWindowControls leaves them disabled. The space bar and the stop button stay live to
    // show and stop the mix.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_spaceBar || child == m_mixStop || child->isWindow() || child->testAttribute(Qt::WA_Disabled))
            continue;
        m_disabledWidgets.emplace_back(child);
        child->setEnabled(false);
    }
    for (QAction* menu : m_menuBar->actions()) {
        if (!menu->isEnabled())
            continue;
        m_disabledMenus.emplace_back(menu);
        menu->setEnabled(false);
    }
}

// The QPointers turn null if their widget or action was deleted meanwhile, and such entries are
// skipped.
void TLiveOvedubbingForm::RestoreWindowControls()
{
    for (const QPointer<QWidget>& widget : m_disabledWidgets) {
        if (widget)
            widget->setEnabled(true);
    }
    for (const QPointer<QAction>& menu : m_disabledMenus) {
        if (menu)
            menu->setEnabled(true);
    }
    m_disabledWidgets.clear();
    m_disabledMenus.clear();
}

void TLiveOvedubbingForm::showMixProgress(const std::function<void()>& stop)
{
    m_mixStopRequest = stop;
    // A null stop callback ends the progress display: the bar gets back its 0 to 100 range, the
    // ruler returns and the window is laid out again.
    if (!stop) {
        m_mixStop->hide();
        m_spaceBar->setRange(0, 100);
        m_spaceBar->setValue(0);
        m_viewRuler->show();
        layOut();
        return;
    }
    m_viewRuler->hide();
    m_spaceBar->setRange(0, kProgressSteps);
    m_spaceBar->setValue(0);
    placeMixProgress();
    m_mixStop->show();
    // The stop button is raised so that it draws above the bar it sits next to.
    m_mixStop->raise();
}

void TLiveOvedubbingForm::placeMixProgress()
{
    // Nothing is placed while no mix is running, so a resize then leaves the normal layout alone.
    if (!m_mixStopRequest)
        return;
    const QRect ruler = m_viewRuler->geometry();
    // For a ruler spanning x 0 to 599, the bar spans 0 to 515 and the button spans 520 to 599,
    // which leaves a 4-pixel gap.
    m_spaceBar->setGeometry(ruler.adjusted(0, 0, -kStopButtonWidth - 4, 0));
    m_mixStop->setGeometry(ruler.right() - kStopButtonWidth + 1, ruler.top(), kStopButtonWidth, ruler.height());
}

void TLiveOvedubbingForm::setMixProgress(int64_t done, int64_t total)
{
    // Scales the progress to 1000 steps. For example, 3 of 12 done gives 250, and a total of zero
    // shows an empty bar.
    m_spaceBar->setValue(total > 0 ? int(done * kProgressSteps / total) : 0);
}

void TLiveOvedubbingForm::mixSaved(const MixedFile& mixed)
{
    showCaption(QFileInfo(mixed.path).fileName());
    m_roads.setMixedFile(mixed);
    ControlStateRow row;
    ControlChange on;
    on.enabled = true;
    // The mixed-track edit button and menu are only enabled here; nothing in this method disables
    // them.
    for (const Control control : {Control::EditMixTrackCoolButton, Control::EditMixedTrackMenu})
        row.changes.emplace_back(control, on);
    applyRow(row);
}

} // namespace recorder
