// The recording window's commands that leave it for another road (Welcome Screen, Launch Podcast
// Builder, Upload), File > New, the Fade, Set Colors and Help menus and the maker's web pages.
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/Log.h"
#include "recorder/tracks/FadeIn.h"
#include "recorder/welcome/NextAction.h"
#include "recorder/pads/MusicPadPanel.h"
#include "recorder/transport/PlaybackControls.h"
#include "recorder/window/FileSaveDialog.h"
#include "recorder/window/LeaveRules.h"
#include "recorder/window/ShortcutKeys.h"

#include "common/ErrCodes.h"
#include "common/WebLink.h"
#include "controls/Color.h"
#include "controls/CoolButton.h"
#include "controls/CoolSliderV.h"
#include "controls/EQMeter.h"
#include "controls/Waveform.h"
#include "platform/base/Colors.h"
#include "platform/ui/HelpOpener.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UrlOpener.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>

namespace recorder {

namespace {

// The help file that the Index and Contents items open.
const QString kHelpFile = QStringLiteral("WexoRavadur.chm");

} // namespace

// onTrigger casts each control to a QAction without a check, so these controls must be menu
// actions; Upload is a TCoolButton and is connected through OnClick.
void TLiveOvedubbingForm::createLeavingCommands()
{
    const auto onTrigger = [this](Control control, void (TLiveOvedubbingForm::*command)()) {
        connect(static_cast<QAction*>(m_controls[std::size_t(control)]), &QAction::triggered, this, command);
    };
    onTrigger(Control::FileNewMenu, &TLiveOvedubbingForm::FileNewMenuClick);
    onTrigger(Control::WelcomeScreen, &TLiveOvedubbingForm::WelcomeScreenClick);
    onTrigger(Control::LaunchXVQOption, &TLiveOvedubbingForm::LaunchXVQOptionClick);
    onTrigger(Control::ViewSetColorsMenu, &TLiveOvedubbingForm::ViewSetColorsMenuClick);
    // Fade In and Fade Out share one window, told apart by the flag.
    connect(static_cast<QAction*>(m_controls[std::size_t(Control::FadeInMenu)]), &QAction::triggered, this,
            [this] { showFadeWindow(true); });
    connect(static_cast<QAction*>(m_controls[std::size_t(Control::FadeOutMenu)]), &QAction::triggered, this,
            [this] { showFadeWindow(false); });
    connect(static_cast<controls::TCoolButton*>(m_controls[std::size_t(Control::UploadButton)]),
            &controls::TCoolButton::OnClick, this, &TLiveOvedubbingForm::UploadButtonClick);
}

// Each item gets an object name so it can be found later by name, and its handler is moved into
// the connection. The Index and Contents items do nothing when no URL service exists.
void TLiveOvedubbingForm::createHelpMenu()
{
    QMenu* help = m_menuBar->addMenu(QStringLiteral("&Help"));
    help->menuAction()->setObjectName(QStringLiteral("HelpMenu"));
    const auto item = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return action;
    };
    item(help, "HelpIndexMenu", QStringLiteral("I&ndex"), [this] {
        if (m_services.urls)
            platform::HelpOpener(*m_services.urls, m_services.messages.interaction(), m_services.messages.caption())
                .showIndex(kHelpFile);
    });
    item(help, "HelpContentsMenu", QStringLiteral("&Contents"), [this] {
        if (m_services.urls)
            platform::HelpOpener(*m_services.urls, m_services.messages.interaction(), m_services.messages.caption())
                .showDefaultTopic(kHelpFile);
    });
    item(help, "HelpShortcutKeysMenu", QStringLiteral("&Keyboard Shortcut"), [this] {
        TShortcutKeysForm keys(this);
        keys.exec();
    });
    help->addSeparator();
    // The maker's base address; each page path is appended to it.
    const QString maker = QString::fromLatin1(common::kMakerWebAddress);
    item(help, "HelpOnlineTutorialMenu", QStringLiteral("&Online Tutorial..."),
         [this, maker] { openWebPage(maker + QStringLiteral("/howto/intro_setting.html")); });
    item(help, "HelpFreeDemoCDMenu", QStringLiteral("&Get Free Demo CD..."),
         [this, maker] { openWebPage(maker + QStringLiteral("/products/freedemoCD.html")); });
    item(help, "HelpFreeInternetSpaceMenu", QStringLiteral("&Get Free Internet Space..."), [this] {
        openWebPage(QString::fromLatin1(common::kWebSpaceWebAddress) + QStringLiteral("/free_ftp_space.html"));
    });
    item(help, "HelpPolicyMenu", QStringLiteral("Po&licy..."),
         [this, maker] { openWebPage(maker + QStringLiteral("/policy.html")); });
    help->setToolTipsVisible(true);

    // The maker's menu: support, home page and products.
    QMenu* makerMenu = nullptr;
    // The maker's menu is found by object name among the menu bar's top-level actions; with
    // several, the last one wins. Without it, the support, home and products entries are never
    // added.
    for (QAction* top : m_menuBar->actions())
        if (top->objectName() == QLatin1String("MakerMenu"))
            makerMenu = top->menu();
    if (!makerMenu)
        return;
    // The support entry is enabled only here, once its page is connected.
    if (auto* support = makerMenu->findChild<QAction*>(QStringLiteral("ContactSupportMenu"))) {
        support->setEnabled(true);
        connect(support, &QAction::triggered, this, [this, maker] { openWebPage(maker + QStringLiteral("/support/")); });
    }
    item(makerMenu, "MakerHomeMenu", QStringLiteral("Vexal Audio &Home Page..."),
         [this, maker] { openWebPage(maker + QStringLiteral("/")); });
    item(makerMenu, "MakerProductsMenu", QStringLiteral("Vexal Audio &Products..."),
         [this, maker] { openWebPage(maker + QStringLiteral("/products/")); });
}

// The affiliate lookups get null outputs, so nothing found there is reported.
void TLiveOvedubbingForm::openWebPage(const QString& address)
{
    // No affiliate code stored is the usual case, not a failure to tell.
    const QString link = common::MakeWebLink(address, m_services.settings, nullptr, nullptr);
    // With no URL service, or when no browser opens, the link is only logged; the user sees
    // nothing.
    if (!m_services.urls || !m_services.urls->openUrl(QUrl(link)))
        qCWarning(lcRecorder) << "no browser opened" << link;
}

// --- Leaving ---

bool TLiveOvedubbingForm::recordingNow() const
{
    return m_voiceRecording || m_musicRecording;
}

// True when no track is open or a mix file is already saved. Otherwise only Cancel stops the
// leaving, so both Yes and No go on.
bool TLiveOvedubbingForm::askSaveUnlessMixed()
{
    const bool anyTrack = m_roads.track(TrackSide::Voice) || m_roads.track(TrackSide::Music);
    if (!anyTrack || !m_roads.mixedFile().path.isEmpty())
        return true;
    return AskSaveBeforeLeaving() != SaveChoice::Cancel;
}

// m_leaving is set before close so the close handler does not ask again. It is cleared when the
// close is refused, so a later close asks as usual.
void TLiveOvedubbingForm::leaveWith(const QString& nextAction)
{
    setNextAction(nextAction);
    // The tracks are unloaded without asking again: the user has answered already.
    m_leaving = true;
    if (!close())
        m_leaving = false;
}

// A running take blocks leaving.
void TLiveOvedubbingForm::WelcomeScreenClick()
{
    if (recordingNow() || !askSaveUnlessMixed())
        return;
    leaveWith(QString(kStayOnWelcomeScreen));
}

// The builder's next action is made from the saved mix path, which may be empty.
void TLiveOvedubbingForm::LaunchXVQOptionClick()
{
    if (recordingNow() || !askSaveUnlessMixed())
        return;
    leaveWith(builderNextAction(m_roads.mixedFile().path));
}

// The facts decide the road. A mix counts as saved when one is held in memory or a mix path is
// recorded, and the in-memory saved path is preferred for the upload.
void TLiveOvedubbingForm::UploadButtonClick()
{
    UploadFacts facts;
    facts.recordingOrPlaying = recordingNow() || m_playback->transport().playing();
    facts.voice = m_roads.track(TrackSide::Voice).has_value();
    facts.music = m_roads.track(TrackSide::Music).has_value();
    facts.mixSaved = m_mix.has_value() || !m_roads.mixedFile().path.isEmpty();
    facts.mixStale = m_mix && m_mix->state == kMixStale;
    const QString mixPath = m_mix ? m_mix->savedPath : m_roads.mixedFile().path;
    const platform::Messages& messages = m_services.messages;
    switch (uploadRoad(facts)) {
    case UploadRoad::Refused:
        return;
    case UploadRoad::NoRecording:
        messages.ShowMessageBox(
            QStringLiteral("You have not made a recording yet. A podcast must first be recorded before uploading"), {},
            platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    // A changed single track must be saved first: Cancel or No stops the upload.
    case UploadRoad::SingleTrack: {
        const TrackSide side = facts.voice ? TrackSide::Voice : TrackSide::Music;
        if (m_roads.track(side)->state == kTrackChanged) {
            const int choice = AskSaveBeforeLeaving();
            if (choice == SaveChoice::Cancel || choice == SaveChoice::No)
                return;
        }
        const std::optional<TrackRecord>& track = m_roads.track(side);
        // The record is read again because saving may have changed it; the upload goes on only
        // with an unchanged track that has a saved path.
        if (!track || track->state == kTrackChanged || track->savedPath.isEmpty())
            return;
        leaveWith(track->savedPath);
        return;
    }
    case UploadRoad::Mix:
        leaveWith(mixPath);
        return;
    // No uploads the existing mix as it is. Yes remixes into the mix file and leaves only if that
    // succeeds.
    case UploadRoad::StaleMix:
        if (messages.ShowMessageBox(QStringLiteral("You have changed your Voice or Music Track, \nDo you want to save "
                                                   "these changes to the mix file before uploading?"),
                                    {}, platform::MB_YESNO | platform::MB_ICONQUESTION)
            == platform::IDNO) {
            leaveWith(mixPath);
            return;
        }
        if (RemixToMixFile())
            leaveWith(m_mix->savedPath);
        return;
    // The upload goes on only when the user agrees, the mixdown succeeds and a mix is then held.
    case UploadRoad::MixFirst:
        if (messages.ShowMessageBox(QStringLiteral("Recording must be saved as a mixed track before uploading. Please "
                                                   "click Yes to save mixed track."),
                                    {}, platform::MB_YESNO | platform::MB_ICONQUESTION)
                == platform::IDYES
            && MixDownToNewFile() && m_mix)
            leaveWith(m_mix->savedPath);
        return;
    }
}

// --- File > New, Fade, Set Colors ---

void TLiveOvedubbingForm::FileNewMenuClick()
{
    // A running take blocks a new podcast, and so does any nonzero return from CloseTracks when a
    // track is open.
    if (recordingNow())
        return;
    if ((m_roads.track(TrackSide::Voice) || m_roads.track(TrackSide::Music)) && CloseTracks() != 0)
        return;
    RunPodcastWizard();
}

// The last used pad files are loaded from the settings before the wizard sees them. With no wizard
// service, or a cancelled wizard, the recording format is reset to a default one and nullopt is
// returned.
std::optional<WaveFormatEx> TLiveOvedubbingForm::RunPodcastWizard()
{
    MusicPads& pads = m_pads->pads();
    WizardStart start;
    pads.LoadLastUsedPadFiles(m_services.settings);
    start.storedPaths = pads.storedPaths();
    start.storedCaptions = pads.storedCaptions();
    start.settings = &m_services.settings;
    start.messages = &m_services.messages;
    const std::optional<PodcastWizardResult> result =
        m_services.podcastWizard ? m_services.podcastWizard(this, start) : std::nullopt;
    if (!result) {
        m_roads.setRecordingFormat(WaveFormatEx());
        return std::nullopt;
    }
    const WaveFormatEx& format = result->format;
    // The pads play into takes of the new format: they are made again in it.
    if (format != m_roads.previousRecordingFormat())
        pads.ConvertSegmentsToFormat(format);
    m_roads.setRecordingFormat(format);
    // The status bar shows the wizard's new rate, channels and bits before the pads are applied.
    ShowStatusFormat(0, format.samplesPerSec, false, format.channels, format.bitsPerSample);
    applyWizardPads(pads, *result);
    return format;
}

// The fade window runs modally; nothing is read back from it here.
void TLiveOvedubbingForm::showFadeWindow(bool fadeIn)
{
    TFadeInOutForm fade(fadeIn ? QStringLiteral("Fade In") : QStringLiteral("Fade Out"),
                        fadeIn ? QStringLiteral("Fade In Time :") : QStringLiteral("Fade Out Time :"), this);
    fade.exec();
}

void TLiveOvedubbingForm::ViewSetColorsMenuClick()
{
    // The displays show their own colours again, without the fader's tint.
    if (m_fader->Position() != 0) {
        // Centring the fader through applyRow removes its tint from the displays before the colour
        // dialog opens.
        ControlStateRow row;
        ControlChange centre;
        centre.value = 0;
        row.changes.emplace_back(Control::RecordingRightVolumeTrackBar, centre);
        applyRow(row);
    }
    // The help opener is made only when a URL service exists; otherwise the dialog gets no help.
    std::optional<platform::HelpOpener> help;
    if (m_services.urls)
        help.emplace(*m_services.urls, m_services.messages.interaction(), m_services.messages.caption());
    controls::TColorForm dialog(m_colorScheme, help ? &*help : nullptr, this);
    dialog.setObjectName(QStringLiteral("ColorForm"));
    if (m_services.pickColor)
        dialog.setColorPicker(m_services.pickColor);
    // Colours are applied on each apply signal and again when the dialog is accepted.
    connect(&dialog, &controls::TColorForm::applied, this, [this] { ApplyDisplayColors(); });
    if (dialog.exec() == QDialog::Accepted)
        ApplyDisplayColors();
}

// Both displays are redrawn at their current zoom and position. Each clip lamp takes the on or off
// colour according to whether its meter's first bar clips.
void TLiveOvedubbingForm::ApplyDisplayColors()
{
    applyColorScheme();
    for (controls::TQzv32WaveDisplay* shown : {m_voiceDisplay, m_musicDisplay})
        shown->DrawView(shown->ZoomLevel(), shown->LeftSamplePos());
    for (std::size_t i = 0; i < m_clipLamps.size(); ++i) {
        const int element =
            clips(m_meters[i]->barValue(0)) ? controls::RecorderColor::ClippingLightOn : controls::RecorderColor::ClippingLightOff;
        QPalette palette = m_clipLamps[i]->palette();
        palette.setColor(QPalette::Window, platform::colorFromRef(m_colorScheme.GetSchemeColor(element)));
        m_clipLamps[i]->setPalette(palette);
    }
}

// Restores the window to normal state at its minimum size and centres its frame on its screen's
// available area. Example: with a minimum size of 800×600 and margins of 8, 8, 31 and 8, the frame
// is 816×639; on a 1920×1040 area its top-left goes to (552, 200), and the client rectangle is
// passed from there.
void TLiveOvedubbingForm::showMinimumSize()
{
    showNormal();
    resize(minimumSize());
    if (const QScreen* shown = screen()) {
        QRect framed(QPoint(), minimumSize().grownBy(frameMargins()));
        framed.moveCenter(shown->availableGeometry().center());
        placeFrame(QRect(framed.topLeft(), minimumSize()), {shown->availableGeometry()});
    }
}

} // namespace recorder
