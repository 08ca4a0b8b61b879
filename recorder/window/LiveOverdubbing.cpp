/*
 * Builds and runs the recording window. It creates the menus, track displays, rulers, position
 * slider, side column, transport rows, pad panel and status bar, registers each state-switched
 * widget or menu item in m_controls under its Control index, and keeps designed rectangles for
 * layOut. Control states reach the widgets only through applyRow, which updates m_panel first and
 * then copies each changed field onto the registered object. Loading runs through m_roads, which
 * is built with the window and m_busy; the window answers it by opening, reloading, converting and
 * closing track displays. Closing checks the busy flag and asks about unsaved tracks, then saves
 * mixer settings, colours and placement.
 */
#include "recorder/window/LiveOverdubbing.h"

#include "recorder/effects/EffectsPanel.h"
#include "recorder/effects/EffectsTreeView.h"

#include "recorder/window/ApplyTrackLayout.h"
#include "recorder/window/ControlAvailability.h"
#include "recorder/window/FileSaveDialog.h"
#include "recorder/tracks/FormatConvertForm.h"
#include "recorder/window/ResizeLayout.h"
#include "recorder/Log.h"
#include "recorder/pads/MusicPadPanel.h"
#include "recorder/welcome/NextAction.h"
#include "recorder/transport/PlaybackControls.h"
#include "recorder/takes/RecordingControls.h"
#include "recorder/window/ShowStatusFormat.h"
#include "controls/PeakDisplay.h"
#include "recorder/tracks/TrackSave.h"
#include "recorder/window/WebEQSliderV.h"
#include "recorder/window/WindowPlacement.h"

#include "common/ErrCodes.h"
#include "common/PositionBox.h"
#include "common/RecorderPreferences.h"
#include "platform/wave/WaveFormat.h"
#include "platform/wave/WaveUtil.h"
#include "controls/ColorScheme.h"
#include "controls/CoolButton.h"
#include "controls/CoolSliderH.h"
#include "controls/CoolSliderV.h"
#include "controls/EQBmpBtn.h"
#include "controls/EQGroupBox.h"
#include "controls/EQMeter.h"
#include "controls/Scale.h"
#include "controls/Waveform.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/MusicTrackLibrary.h"
#include "platform/base/Colors.h"
#include "platform/codecs/VXFmtHlp.h"
#include "platform/ui/Messages.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace recorder {

using namespace controls;

namespace {

// The tracks of the load road as the format conversion window sees them.
class RoadTracks : public ConvertTracks {
public:
    // Wraps the road by reference; convertTrackFormat makes one on its stack, so it lives only for
    // one conversion.
    explicit RoadTracks(TrackRoads& roads)
        : m_roads(roads)
    {
    }
    QString workingPath(Track track) const override
    {
        // A side with no track reads as an empty path.
        const std::optional<TrackRecord>& record = m_roads.track(side(track));
        return record ? record->workingPath : QString();
    }
    void setWorkingPath(Track track, const QString& path) override { m_roads.setWorkingPath(side(track), path); }

private:
    // Every track that is not Voice maps to the music side.
    static TrackSide side(Track track) { return track == Track::Voice ? TrackSide::Voice : TrackSide::Music; }

    TrackRoads& m_roads;
};

// The window as designed, in client coordinates. A resize moves what lies below the tracks down
// and what lies right of them across; the rules of ResizeLayout place the rest.
constexpr int kDesignedWidth = 1000;
constexpr int kDesignedHeight = 800;
constexpr int kMenuHeight = 24;

// Rectangles are x, y, width and height in the designed 1000 by 800 client area; layOut adds the
// extra width dx and height dy to them before resizeLayout places the result.
constexpr QRect kVoiceDisplay(10, 30, 760, 190);
constexpr QRect kViewRuler(10, 220, 760, 24);
constexpr QRect kMusicDisplay(10, 244, 760, 190);
constexpr QRect kSpaceBar(850, 220, 140, 24);
constexpr QRect kFaderFrame(786, 174, 44, 104);
constexpr QRect kMixLabel(778, 155, 60, 16);
constexpr QRect kMixButton(778, 283, 60, 24);
constexpr QRect kPositionSlider(10, 440, 970, 20);
constexpr QRect kFullRuler(10, 462, 970, 24);
constexpr QRect kStatusBar(10, 774, 970, 22);
constexpr QRect kPadPanel(90, 560, 600, 150);

// Rows under the tracks (moved down by a taller window) and the column right of them (moved
// across by a wider one).
constexpr int kTransportTop = 494;
// The file row sits 32 pixels below the transport row; both move down with the window's extra
// height.
constexpr int kFileRowTop = 526;
// The side column starts right of the fader frame, which ends at 830, and of the displays, which
// end at 770.
constexpr int kSideColumnLeft = 850;
// The top 30 pixels of this height hold the Locate Music button; the effects tree gets the other
// 240.
constexpr int kEffectsTreeHeight = 270;

// Shown whenever the busy flag refuses to let the window or its tracks close.
constexpr int kBusyMessage = 434;

const QColor kSpaceBarColor = platform::colorFromRef(0x008000);

// A face for the pad buttons, drawn for the pad's size.
QImage padFace(QSize size, const QColor& top, const QColor& bottom, const QColor& border)
{
    // Premultiplied ARGB cleared to transparent, so the corners outside the rounded rectangle stay
    // see-through over the panel.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset and one-pixel-smaller size keep the antialiased border inside the image
    // rather than clipped at its edges; the corners have a radius of 4.
    path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);
    painter.setPen(border);
    painter.drawPath(path);
    return image;
}

// Centres the text; callers that need an object name set it themselves.
QLabel* caption(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Layout zooms are 64-bit and rulers take 32-bit values: a negative zoom becomes 0 and one beyond
// the 32-bit range becomes its maximum; SyncRuler then raises 0 to 1.
uint32_t clampedZoom(int64_t zoom)
{
    return uint32_t(std::clamp<int64_t>(zoom, 0, std::numeric_limits<uint32_t>::max()));
}

} // namespace

void usePreferences(RecordingWindowServices& services, RecorderPreferences& preferences)
{
    // Each service reads the preferences when it is called, not when it is set, and keeps a
    // reference to them: the preferences must outlive every copy of services.
    services.tempFolder = [&preferences] { return preferences.GetTempPath(); };
    services.preventSaturation = [&preferences] { return preferences.GetPreventSaturation(); };
    services.alwaysTestLevels = [&preferences] { return preferences.GetAlwaysTestLevels(); };
    services.outputDevice = [&preferences] { return preferences.GetOutputDeviceIndex(); };
    services.preferences = &preferences;
}

TLiveOvedubbingForm::TLiveOvedubbingForm(const RecordingWindowServices& services, QWidget* parent)
    : TCoolForm(parent)
    , m_services(services)
    , m_colorScheme(SchemeProgram::Recorder, services.settings, services.messages)
    , m_loadServices(services.runner, services.messages)
    , m_roads(m_loadServices, m_busy, *this)
{
    // The window starts with no next action offered to the welcome window.
    clearNextAction();
    m_loadServices.tempFolder = m_services.tempFolder;
    // The file information road returns the engine's result code as an int; ReloadVoiceTrack
    // treats any nonzero code as a failure.
    m_loadServices.fileInfo = [this](const QString& file, platform::audio::AudioFileInfo& info) {
        return int(m_services.engine.AudioGetFileInfo(&info, file, 0, 0));
    };
    m_loadServices.openWebLink = [this](const QString& address) { openWebPage(address); };
    m_loadServices.mp3DecoderFound = m_services.mp3DecoderFound;
    m_loadServices.mp3ComponentAsked = m_services.mp3ComponentAsked;
    setObjectName(QStringLiteral("LiveOvedubbingForm"));
    setWindowFlag(Qt::Window);
    // The program's name is in the caption; an application display name would make the platform
    // append it to every caption again.
    showCaption(QString());
    setAcceptDrops(true);

    // Widgets are created first: SetControlState further down reaches them through m_controls.
    createMenus();
    createTrackArea();
    createSideControls();
    createTransport();
    createPadPanel();
    createStatusBar();
    connectFader();
    connectRecordDevice();
    createVolumeControls();
    connectMixDown();

    // The designed size is both the minimum and the first size, so layOut's dx and dy start at 0
    // and never go negative.
    setMinimumSize(designedSize());
    resize(designedSize());
    m_voiceDisplay->setShowCaret(true);
    m_musicDisplay->setShowCaret(true);
    ShowStatusFormat(0, 0, true, 0, 0);
    // From here the engine and the music library report to this window; the destructor unhooks
    // both.
    m_services.engine.SetCallbackWindow(this);
    m_services.musicLibrary.SetCallbackWindowHandle(this);
    // The controllers are made after every control exists, and the destructor deletes them first,
    // in reverse order.
    m_playback = new PlaybackControls(*this, m_services.engine, m_services.messages, m_services.preventSaturation);
    m_recording = new RecordingControls(*this, m_services);
    m_pads = new MusicPadPanel(*this, m_services);
    new EffectsPanel(*this, m_services);
    createEditorHandOver();
    createLeavingCommands();
    createHelpMenu();
    // The placement sets whether the Full Screen and Minimum Size items are on, so it runs after
    // createMenus.
    RestoreWindowPlacement();
    // The empty window: the NoTrack state, with position 0 shown in the box's current unit.
    SetControlState(ControlState::NoTrack);
    ShowPosition(0, kPositionFrames);
}

TLiveOvedubbingForm::~TLiveOvedubbingForm()
{
    // The take and the playback end, and their controllers stop watching the controls, while every
    // control is still there.
    delete m_pads;
    delete m_recording;
    delete m_playback;
    // Once these are cleared, neither the engine nor the music library has this window as its
    // callback target.
    m_services.engine.SetCallbackWindow(nullptr);
    m_services.musicLibrary.SetCallbackWindowHandle(nullptr);
}

QSize TLiveOvedubbingForm::designedSize()
{
    return QSize(kDesignedWidth, kDesignedHeight);
}

void TLiveOvedubbingForm::createMenus()
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    // Names each menu item after its Control and stores it at that index, so the state table can
    // switch it like any widget.
    auto add = [this](QMenu* menu, Control control, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(controlName(control)));
        m_controls[std::size_t(control)] = action;
        return action;
    };

    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    add(file, Control::FileNewMenu, QStringLiteral("&New"));
    connect(add(file, Control::FileOpenMenu, QStringLiteral("&Open ...")), &QAction::triggered, this,
            [this] { m_roads.FileOpenMenuClick(); });
    connect(add(file, Control::OpenVoiceTrack, QStringLiteral("Import Voice Track ...")), &QAction::triggered, this,
            [this] { m_roads.OpenVoiceTrackClick(); });
    connect(add(file, Control::OpenMusicTrack, QStringLiteral("Import Music Track ...")), &QAction::triggered, this,
            [this] { m_roads.OpenMusicTrackClick(); });
    // The VoIP submenu is registered as one control through its menu action: switching it covers
    // both items, which are not in m_controls themselves.
    QMenu* calls = file->addMenu(QStringLiteral("Import Vo&IP Conversation"));
    calls->menuAction()->setObjectName(QString::fromLatin1(controlName(Control::OpenConversationMenu)));
    m_controls[std::size_t(Control::OpenConversationMenu)] = calls->menuAction();
    QAction* inVoice = calls->addAction(QStringLiteral("Import Voice Track ..."));
    inVoice->setObjectName(QStringLiteral("InVoiceTrack"));
    connect(inVoice, &QAction::triggered, this, &TLiveOvedubbingForm::InVoiceTrackClick);
    QAction* inMusic = calls->addAction(QStringLiteral("Import Music Track ..."));
    inMusic->setObjectName(QStringLiteral("InMusicTrack"));
    connect(inMusic, &QAction::triggered, this, &TLiveOvedubbingForm::InMusicTrackClick);
    // The call recorder is started from the call log window: File does not offer it, though the
    // control states still switch its command.
    auto* launchCallRecorder = new QAction(QStringLiteral("Launch Callorix"), this);
    launchCallRecorder->setObjectName(QString::fromLatin1(controlName(Control::RecordVoIPConversation)));
    m_controls[std::size_t(Control::RecordVoIPConversation)] = launchCallRecorder;
    connect(launchCallRecorder, &QAction::triggered, this, &TLiveOvedubbingForm::RecordVoIPConversationClick);
    file->addSeparator();
    connect(add(file, Control::FileSaveVoiceTrackMenu, QStringLiteral("Save &Voice Track ...")), &QAction::triggered,
            this, [this] { SaveVoiceTrack(); });
    connect(add(file, Control::FileSaveMusicTrackMenu, QStringLiteral("Save &Music Track ...")), &QAction::triggered,
            this, [this] { SaveMusicTrack(); });
    add(file, Control::FileMixDownToNewFileMenu, QStringLiteral("Save Mixed Track"))
        ->setToolTip(QStringLiteral("Mix the voice and music tracks down to a new file"));
    connect(add(file, Control::FileCloseMenu, QStringLiteral("&Close")), &QAction::triggered, this,
            [this] { CloseTracks(); });
    file->addSeparator();
    add(file, Control::OpenInEditor, QStringLiteral("Open File in Editor ..."));
    add(file, Control::FileLaunchEditorMenu, QStringLiteral("Launch &Editor"));
    add(file, Control::LaunchXVQOption, QStringLiteral("Launch Xvq"))
        ->setToolTip(QStringLiteral("Leave the recording for the podcast builder"));
    add(file, Control::WelcomeScreen, QStringLiteral("&Welcome Screen..."));
    file->addSeparator();
    connect(add(file, Control::FilePreferencesMenu, QStringLiteral("P&references ...")), &QAction::triggered, this,
            [this] { FilePreferencesMenuClick(); });
    add(file, Control::FileExitMenu, QStringLiteral("E&xit"));
    // Exit goes through close(), so closeEvent's busy check and save question apply to it as they
    // do to the close box.
    connect(static_cast<QAction*>(m_controls[std::size_t(Control::FileExitMenu)]), &QAction::triggered, this,
            &QWidget::close);

    QMenu* view = m_menuBar->addMenu(QStringLiteral("&View"));
    add(view, Control::ViewZoomInMenu, QStringLiteral("Zoom &In"));
    add(view, Control::ViewZoomOutMenu, QStringLiteral("Zoom &Out"));
    add(view, Control::ViewZoomToExtentsMenu, QStringLiteral("Zoom To E&xtents"));
    view->addSeparator();
    QMenu* positions = view->addMenu(QStringLiteral("&Position Displays"));
    positions->menuAction()->setObjectName(QString::fromLatin1(controlName(Control::ViewPositionDisplaysMenu)));
    m_controls[std::size_t(Control::ViewPositionDisplaysMenu)] = positions->menuAction();
    m_positionUnitGroup = new QActionGroup(this);
    // Each unit item carries its unit as data; Minutes / Seconds starts checked.
    const std::pair<const char*, int> units[] = {{"&Minutes / Seconds", kPositionMilliseconds},
                                                 {"&Sample Number", kPositionFrames}};
    for (const auto& [text, unit] : units) {
        QAction* action = positions->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        action->setChecked(unit == kPositionMilliseconds);
        action->setData(unit);
        m_positionUnitGroup->addAction(action);
    }
    // Read back from the checked item, so m_positionUnit starts as kPositionMilliseconds.
    m_positionUnit = m_positionUnitGroup->checkedAction()->data().toInt();
    connect(m_positionUnitGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { setPositionUnit(action->data().toInt()); });
    add(view, Control::ViewSetColorsMenu, QStringLiteral("Set &Colors ..."));
    view->addSeparator();
    m_fullScreenMenu = view->addAction(QStringLiteral("&Full Screen"));
    m_fullScreenMenu->setObjectName(QStringLiteral("ViewFullScreenMenu"));
    m_minimumSizeMenu = view->addAction(QStringLiteral("&Minimum Size"));
    m_minimumSizeMenu->setObjectName(QStringLiteral("ViewMinimumSizeMenu"));
    // The items follow the window's state (changeEvent), however the window got it.
    connect(m_fullScreenMenu, &QAction::triggered, this, &QWidget::showMaximized);
    connect(m_minimumSizeMenu, &QAction::triggered, this, &TLiveOvedubbingForm::showMinimumSize);

    QMenu* playback = m_menuBar->addMenu(QStringLiteral("&Playback"));
    add(playback, Control::PlaybackVoiceTrackMenu, QStringLiteral("&Voice Track"));
    // Only the mixed item is checkable.
    add(playback, Control::PlaybackMixedTrackMenu, QStringLiteral("Mi&xed Track"))->setCheckable(true);
    add(playback, Control::PlaybackMusicTrackMenu, QStringLiteral("&Music Track"));
    playback->addSeparator();
    add(playback, Control::PlaybackPauseMenu, QStringLiteral("&Pause"));
    add(playback, Control::PlaybackStopMenu, QStringLiteral("S&top"));
    add(playback, Control::PlaybackSkipToStartMenu, QStringLiteral("Skip to &Start"));
    add(playback, Control::PlaybackSkipToEndMenu, QStringLiteral("Skip to &End"));
    add(playback, Control::PlaybackRewindMenu, QStringLiteral("Re&wind"));
    add(playback, Control::PlaybackFastForwardMenu, QStringLiteral("Fast &Forward"));

    QMenu* fade = m_menuBar->addMenu(QStringLiteral("F&ade"));
    add(fade, Control::FadeInMenu, QStringLiteral("Fade &In"));
    add(fade, Control::FadeOutMenu, QStringLiteral("Fade &Out"));

    QMenu* edit = m_menuBar->addMenu(QStringLiteral("&Edit"));
    add(edit, Control::EditVoiceTrackMenu, QStringLiteral("Edit &Voice Track"));
    add(edit, Control::EditMusicTrackMenu, QStringLiteral("Edit &Music Track"));
    add(edit, Control::EditMixedTrackMenu, QStringLiteral("Edit Mi&xed Track"));
    // The tooltips say why an item is off.
    for (QMenu* menu : {file, view, playback, fade, edit})
        menu->setToolTipsVisible(true);

    // The support item is created disabled, and nothing in this file enables it.
    QMenu* maker = m_menuBar->addMenu(QStringLiteral("Vexal Audio"));
    maker->menuAction()->setObjectName(QStringLiteral("MakerMenu"));
    QAction* support = maker->addAction(QStringLiteral("Contact Vexal Audio &Support..."));
    support->setObjectName(QStringLiteral("ContactSupportMenu"));
    support->setEnabled(false);
}

void TLiveOvedubbingForm::createTrackArea()
{
    // The voice track shows in the control named PreRecordedWaveDisplay and the music track in
    // RecordingWaveDisplay; the state table addresses them by those names.
    auto display = [this](Control control) {
        auto* d = new TQzv32WaveDisplay(this);
        d->setObjectName(QString::fromLatin1(controlName(control)));
        m_controls[std::size_t(control)] = d;
        return d;
    };
    m_voiceDisplay = display(Control::PreRecordedWaveDisplay);
    m_musicDisplay = display(Control::RecordingWaveDisplay);

    m_viewRuler = new TQzv32Scale(this);
    m_viewRuler->setObjectName(QStringLiteral("CurrentViewScale"));
    m_fullRuler = new TQzv32Scale(this);
    m_fullRuler->setObjectName(QStringLiteral("CurrentPositionScale"));

    m_positionSlider = new TCoolSliderH(ControlVariant::Recorder, this);
    m_positionSlider->setObjectName(QString::fromLatin1(controlName(Control::CurrentPositionTrackBar)));
    // The fixed range of 0 to 32,767; layOutSliderAndRulers sets it again, with the selection and
    // steps, when a track is laid out.
    m_positionSlider->setRange(0, kSliderMax);
    m_controls[std::size_t(Control::CurrentPositionTrackBar)] = m_positionSlider;

    m_spaceBar = new QProgressBar(this);
    m_spaceBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_spaceBar->setTextVisible(false);
    m_spaceBar->setRange(0, 100);

    m_faderFrame = new QFrame(this);
    m_faderFrame->setObjectName(QStringLiteral("FaderFrame"));
    m_faderFrame->setFrameShape(QFrame::StyledPanel);
    m_faderFrame->setFrameShadow(QFrame::Sunken);
    m_fader = new TCoolSliderV(ControlVariant::Recorder, this);
    m_fader->setObjectName(QString::fromLatin1(controlName(Control::RecordingRightVolumeTrackBar)));
    // The fader runs from -100 to 100; applyRow hands its position to m_faderControl whenever a
    // row sets it.
    m_fader->setRange(-100, 100);
    m_fader->setToolTip(QStringLiteral("Fader Track Bar. Fades out one of the Tracks."));
    m_controls[std::size_t(Control::RecordingRightVolumeTrackBar)] = m_fader;
    m_mixLabel = caption(this, QStringLiteral("MIX"));
    m_mixLabel->setObjectName(QStringLiteral("MixLabel"));
    // Built through coolButton, so the Mix button is also the ReMixButton control.
    m_mixButton = coolButton(Control::ReMixButton, "Mix");
}

TCoolButton* TLiveOvedubbingForm::coolButton(Control control, const char* text)
{
    // Parents, names and registers the button under its Control; the caller places it.
    auto* button = new TCoolButton(ControlVariant::Recorder, this);
    button->setObjectName(QString::fromLatin1(controlName(control)));
    button->setCaption(QString::fromLatin1(text));
    button->setTransparent(true);
    m_controls[std::size_t(control)] = button;
    return button;
}

void TLiveOvedubbingForm::anchor(QWidget* widget, const QRect& designed, Anchor how)
{
    // The designed rectangle is kept, not the current one: layOut recomputes every anchored widget
    // from it, so shifts never add up over several resizes.
    widget->setGeometry(designed);
    m_anchored.push_back({widget, designed, how});
}

void TLiveOvedubbingForm::createSideControls()
{
    const int x = kSideColumnLeft;
    // The Voice and Music captions head the two trim sliders, 40 pixels apart.
    anchor(caption(this, QStringLiteral("Voice")), QRect(x, 30, 40, 14), Anchor::Right);
    anchor(caption(this, QStringLiteral("Music")), QRect(x + 40, 30, 40, 14), Anchor::Right);
    const std::tuple<Control, int, const char*> trims[] = {{Control::VoiceVolumeSlider, x + 5, "Voice Trim Slider"},
                                                           {Control::MusicVolumeSlider, x + 45, "Music Trim Slider"}};
    for (const auto& [control, left, hint] : trims) {
        auto* trim = new TWebEQSliderV(this);
        trim->setObjectName(QString::fromLatin1(controlName(control)));
        trim->setToolTip(QString::fromLatin1(hint));
        // Trims run from -100 to 100, like the fader.
        trim->setRange(-100, 100);
        trim->setImageType(1);
        trim->setScaleType(2);
        anchor(trim, QRect(left, 48, 30, 140), Anchor::Right);
        m_controls[std::size_t(control)] = trim;
    }
    const std::pair<const char*, const char*> meters[] = {{"EQMeter1", "LeftChannelClipping"},
                                                          {"EQMeter2", "RightChannelClipping"}};
    // Two meter columns 20 pixels apart, each with a clip lamp above its meter: the first at x +
    // 95, the second at x + 115.
    for (int i = 0; i < 2; ++i) {
        auto* lamp = new QLabel(this);
        m_clipLamps[std::size_t(i)] = lamp;
        lamp->setObjectName(QString::fromLatin1(meters[i].second));
        lamp->setAutoFillBackground(true);
        lamp->setFrameShape(QFrame::Box);
        anchor(lamp, QRect(x + 95 + i * 20, 32, 14, 10), Anchor::Right);
        auto* meter = new TEQMeter(this);
        m_meters[std::size_t(i)] = meter;
        meter->setObjectName(QString::fromLatin1(meters[i].first));
        meter->setInteraction(nullptr);
        anchor(meter, QRect(x + 95 + i * 20, 48, 14, 140), Anchor::Right);
    }

    struct Button {
        Control control;
        const char* caption;
        QRect rect;
    };
    const Button buttons[] = {
        {Control::StartStopRecordingButton, "Voice && Music", QRect(x, 252, 140, 26)},
        {Control::VoiceRecordButton, "Voice", QRect(x, 282, 68, 26)},
        {Control::MusicRecordButton, "Music", QRect(x + 72, 282, 68, 26)},
        {Control::PauseRecordingButton, "Pause", QRect(x, 312, 68, 26)},
        {Control::RecSourceButton, "Rec Device", QRect(x + 72, 312, 68, 26)},
    };
    for (const Button& b : buttons)
        anchor(coolButton(b.control, b.caption), b.rect, Anchor::Right);
    auto* recording = caption(this, QStringLiteral("Recording"));
    recording->setObjectName(QStringLiteral("RecordingLabel"));
    anchor(recording, QRect(x, 344, 140, 20), Anchor::Right);
    // The Recording label starts hidden.
    recording->hide();

    // "Locate Music" is not one of the controls the states switch: it refuses while recording or
    // playing by itself.
    auto* locate = new TCoolButton(ControlVariant::Recorder, this);
    locate->setObjectName(QStringLiteral("SetRootCoolButton"));
    locate->setCaption(QStringLiteral("Locate Music"));
    locate->setTransparent(true);
    // Anchored Right, this button only moves across: it keeps y 494 even when a taller window
    // moves the transport row down.
    anchor(locate, QRect(x, kTransportTop, 140, 26), Anchor::Right);
    auto* effects = new EffectsTreeView(this);
    // RightAndBottom moves the tree both ways; anchors only translate, so its size stays as
    // designed.
    anchor(effects, QRect(x, kTransportTop + 30, 140, kEffectsTreeHeight - 30), Anchor::RightAndBottom);
    m_controls[std::size_t(Control::EffectsTreeView)] = effects;
}

void TLiveOvedubbingForm::createTransport()
{
    struct Button {
        Control control;
        const char* caption;
        QRect rect;
        const char* hint = nullptr; // the tooltip; a sign for a caption is explained by one
    };
    const Button buttons[] = {
        {Control::PreRecordedPlayBtn, "Play Voice", QRect(10, kTransportTop, 80, 26)},
        {Control::RecordingPlayBtn, "Play Music", QRect(94, kTransportTop, 80, 26)},
        {Control::MixedPlayBtn, "Play Mix", QRect(178, kTransportTop, 80, 26)},
        {Control::PauseBtn, "Pause", QRect(262, kTransportTop, 56, 26), "Pause playback - P"},
        {Control::StopBtn, "Stop", QRect(322, kTransportTop, 56, 26), "Stop Playback - T"},
        {Control::SkipToStartBtn, "|<", QRect(382, kTransportTop, 40, 26), "Skip to Start"},
        {Control::RewindBtn, "<<", QRect(426, kTransportTop, 40, 26), "Rewind - W"},
        {Control::ForwardBtn, ">>", QRect(470, kTransportTop, 40, 26), "Fast Forward - F"},
        {Control::SkipToEndBtn, ">|", QRect(514, kTransportTop, 40, 26), "Skip to End"},
        {Control::UploadButton, "Upload Podcast", QRect(700, kTransportTop, 120, 26),
         "Leave the recording for the podcast builder with the file to publish"},
        {Control::SaveVoiceTrackButton, "Save Voice", QRect(10, kFileRowTop, 90, 26)},
        {Control::SaveMusicTrackButton, "Save Music", QRect(104, kFileRowTop, 90, 26)},
        {Control::MixDownToNewFileButton, "Mix down to new file", QRect(198, kFileRowTop, 136, 26),
         "Mix the voice and music tracks down to a new file"},
        // "Voice", "Music" and "Mixed" under the "Edit Track" label.
        {Control::EditVoiceTrackCoolButton, "Voice", QRect(412, kFileRowTop, 60, 26),
         "Edit the voice track in Zuq Editor"},
        {Control::EditMusicTrackCoolButton, "Music", QRect(476, kFileRowTop, 60, 26),
         "Edit the music track in Zuq Editor"},
        {Control::EditMixTrackCoolButton, "Mixed", QRect(540, kFileRowTop, 60, 26),
         "Edit the mixed file in Zuq Editor"},
        // The zoom buttons sit 190 pixels right of where the form first had them.
        {Control::ZoomInButton, "+", QRect(640, kFileRowTop, 40, 26), "Zoom In"},
        {Control::ZoomOutButton, "-", QRect(684, kFileRowTop, 40, 26), "Zoom Out"},
        {Control::ZoomToExtentsButton, "[ ]", QRect(728, kFileRowTop, 68, 26), "Zoom To Extents"},
    };
    // Transport and file-row buttons are anchored Bottom: they follow the height only and keep
    // their x.
    for (const Button& b : buttons) {
        TCoolButton* button = coolButton(b.control, b.caption);
        if (b.hint)
            button->setToolTip(QString::fromLatin1(b.hint));
        anchor(button, b.rect, Anchor::Bottom);
    }
    auto* editTrack = caption(this, QStringLiteral("Edit Track"));
    editTrack->setObjectName(QStringLiteral("EditTrackLabel"));
    editTrack->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    anchor(editTrack, QRect(340, kFileRowTop, 66, 26), Anchor::Bottom);
    // Of these buttons, only the two save buttons are connected here.
    connect(static_cast<TCoolButton*>(m_controls[std::size_t(Control::SaveVoiceTrackButton)]), &TCoolButton::OnClick,
            this, [this] { SaveVoiceTrack(); });
    connect(static_cast<TCoolButton*>(m_controls[std::size_t(Control::SaveMusicTrackButton)]), &TCoolButton::OnClick,
            this, [this] { SaveMusicTrack(); });

    // The position box, whose mask and text ShowPosition sets.
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(controlName(Control::PositionMaskEdit)));
    box->setAlignment(Qt::AlignCenter);
    anchor(box, QRect(562, kTransportTop, 120, 26), Anchor::Bottom);
    m_controls[std::size_t(Control::PositionMaskEdit)] = box;
}

void TLiveOvedubbingForm::createPadPanel()
{
    // The pad panel is not anchored: layOut places it from resizeLayout's padPanel rectangle.
    m_padPanel = new TEQGroupBox(this);
    TEQGroupBox* panel = m_padPanel;
    panel->setObjectName(QStringLiteral("FunctionEffectPanel"));
    panel->setCaption(QStringLiteral("Music Segments [Press Esc To Stop Music]"));
    panel->setGeometry(kPadPanel);
    panel->setBackPicture(padFace(QSize(64, 64), QColor(0xF7, 0xF9, 0xFB), QColor(0xE2, 0xE7, 0xED), QColor(0xF7, 0xF9, 0xFB)));
    const QRect inside = panel->contentsRect();
    constexpr int gap = 6, columns = 6, rows = 2, rowHeight = 38;
    // Six pads and seven gaps share the contents width: a width of 588 pixels gives (588 - 42) / 6
    // = 91 pixels per pad; the rows are 38 pixels high.
    const QSize padSize((inside.width() - (columns + 1) * gap) / columns, rowHeight);
    const QImage up = padFace(padSize, QColor(0xFF, 0xFF, 0xFF), QColor(0xDD, 0xE3, 0xEA), QColor(0x8E, 0x99, 0xA6));
    const QImage down = padFace(padSize, QColor(0xC9, 0xDC, 0xF4), QColor(0xDD, 0xE8, 0xF6), QColor(0x2A, 0x5F, 0xA8));
    const QImage dis = padFace(padSize, QColor(0xF0, 0xF2, 0xF4), QColor(0xF0, 0xF2, 0xF4), QColor(0xC4, 0xCB, 0xD3));
    // Twelve toggle pads named F1 to F12: pad i sits in column i % 6 and row i / 6, so F8 (i = 7)
    // is the second pad of the second row.
    for (int i = 0; i < columns * rows; ++i) {
        auto* pad = new TEQBmpButton(panel);
        pad->setObjectName(QStringLiteral("F%1EffectButton").arg(i + 1));
        pad->setUpImage(up);
        pad->setDownImage(down);
        pad->setDisImage(dis);
        pad->setCaption(QStringLiteral("F%1").arg(i + 1));
        pad->setGlyphLeft(4);
        pad->setToggleButton(true);
        pad->setGeometry(inside.left() + gap + (i % columns) * (padSize.width() + gap),
                         inside.top() + gap + (i / columns) * (rowHeight + gap), padSize.width(), padSize.height());
    }
    // The pad list's Save button is not one of the controls the states switch.
    auto* save = new TCoolButton(ControlVariant::Recorder, panel);
    save->setObjectName(QStringLiteral("SaveMusicList"));
    save->setCaption(QStringLiteral("Save"));
    save->setTransparent(true);
    // Load, Current and Stop All Segments are registered controls; Save is not. The number is each
    // button's column in the row.
    const std::pair<TCoolButton*, int> buttons[] = {
        {coolButton(Control::LoadMusicList, "Load"), 0},
        {save, 1},
        {coolButton(Control::CurrentMusicTrackPlaybackCoolButton, "Current"), 2},
        {coolButton(Control::StopAllTracksCoolButton, "Stop All Segments"), 3}};
    // The button row starts below the two pad rows and their gaps.
    const int top = inside.top() + gap + rows * (rowHeight + gap);
    // Four buttons and five gaps share the width.
    const int width = (inside.width() - 5 * gap) / 4;
    for (const auto& [button, column] : buttons) {
        // coolButton parented these buttons to the form; moving them into the panel makes their
        // geometry panel coordinates.
        button->setParent(panel);
        button->setGeometry(inside.left() + gap + column * (width + gap), top, width, 26);
    }
}

void TLiveOvedubbingForm::createStatusBar()
{
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    // One width per panel: kStatusPanelCount must not exceed these five entries.
    const int widths[] = {90, 70, 70, 90, 110};
    for (int i = 0; i < kStatusPanelCount; ++i) {
        auto* panel = new QLabel(m_statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        m_statusBar->addWidget(panel);
        m_statusPanels[std::size_t(i)] = panel;
    }
}

void TLiveOvedubbingForm::layOut()
{
    // A 1200 by 900 window gives dx 200 and dy 100; a window below the designed size gives 0.
    const int dx = std::max(0, width() - kDesignedWidth);
    const int dy = std::max(0, height() - kDesignedHeight);
    m_menuBar->setGeometry(0, 0, width(), kMenuHeight);
    for (const Anchored& a : m_anchored) {
        // Right moves across by dx only, Bottom moves down by dy only, and RightAndBottom moves
        // both ways.
        const bool right = a.how != Anchor::Bottom;
        const bool bottom = a.how != Anchor::Right;
        a.widget->setGeometry(a.designed.translated(right ? dx : 0, bottom ? dy : 0));
    }

    // Taller tracks share the height; the view ruler stays between them.
    ResizeInput in;
    in.clientWidth = width();
    in.voiceDisplay = kVoiceDisplay.adjusted(0, 0, dx, 0);
    // The view ruler moves down by half the extra height: with dy 100 its top goes from 220 to
    // 270.
    in.viewRuler = kViewRuler.adjusted(0, 0, dx, 0).translated(0, dy / 2);
    in.musicDisplay = kMusicDisplay.adjusted(0, 0, dx, dy);
    in.spaceBar = kSpaceBar.translated(dx, 0);
    in.faderFrame = kFaderFrame.translated(dx, 0);
    in.mixButton = kMixButton.translated(dx, 0);
    in.mixLabel = kMixLabel.translated(dx, 0);
    in.positionSlider = kPositionSlider.translated(0, dy);
    in.fullRuler = kFullRuler.translated(0, dy);
    in.statusBar = kStatusBar.translated(0, dy);
    in.padPanel = kPadPanel.translated(0, dy);
    const ResizeLayout out = resizeLayout(in);

    m_voiceDisplay->setGeometry(out.voiceDisplay);
    // The view ruler takes the input rectangle itself; resizeLayout places the rest.
    m_viewRuler->setGeometry(in.viewRuler);
    m_musicDisplay->setGeometry(out.musicDisplay);
    m_spaceBar->setGeometry(out.spaceBar);
    m_faderFrame->setGeometry(out.faderFrame);
    m_fader->setGeometry(out.fader);
    m_mixButton->setGeometry(out.mixButton);
    m_mixLabel->setGeometry(out.mixLabel);
    m_positionSlider->setGeometry(out.positionSlider);
    m_fullRuler->setGeometry(out.fullRuler);
    m_statusBar->setGeometry(out.statusBar);
    m_padPanel->setGeometry(out.padPanel);
    // The displays draw again at their zoom; the rulers and the slider's selection follow at once.
    for (TQzv32WaveDisplay* display : {m_voiceDisplay, m_musicDisplay})
        display->DrawView(display->ZoomLevel(), display->LeftSamplePos());
    followTrackView();
    placeMixProgress();
}

void TLiveOvedubbingForm::followTrackView()
{
    // The voice display leads; the music display alone when there is no voice track.
    const TQzv32WaveDisplay* lead = trackDisplay();
    // With no track, there is nothing for the rulers or the slider to follow.
    if (!lead)
        return;
    const TrackLayout layout = trackLayout(lead->TotalSamples(), m_viewRuler->width(), m_fullRuler->width());
    // The view ruler shows what the display shows; the full ruler covers the whole track from
    // sample 0.
    SyncRuler(*m_viewRuler, lead->ZoomLevel(), lead->format(), lead->LeftSamplePos());
    SyncRuler(*m_fullRuler, clampedZoom(layout.fullRulerZoom), lead->format(), 0);
    // The selection marks the visible part in slider steps: with 100,000 frames, a view from
    // 25,000 to 50,000 selects steps 8,192 to 16,384.
    m_positionSlider->setSelection(int(layout.scale.stepAt(lead->LeftSamplePos())),
                                   int(layout.scale.stepAt(lead->RightSamplePos())));
}

void TLiveOvedubbingForm::resizeEvent(QResizeEvent* event)
{
    TCoolForm::resizeEvent(event);
    layOut();
}

TQzv32WaveDisplay* TLiveOvedubbingForm::trackDisplay() const
{
    // A display holds a track when it has a wave file name; the voice display leads when both do.
    if (!m_voiceDisplay->WaveFileName().isEmpty())
        return m_voiceDisplay;
    if (!m_musicDisplay->WaveFileName().isEmpty())
        return m_musicDisplay;
    return nullptr;
}

TQzv32WaveDisplay& TLiveOvedubbingForm::display(TrackSide side) const
{
    return side == TrackSide::Voice ? *m_voiceDisplay : *m_musicDisplay;
}

// Opens the working WAV with its peaks and draws it at the maximum zoom from sample left. Returns
// 0 or the failing code, and on any failure closes the display again so that no half-open wave
// stays.
int TLiveOvedubbingForm::OpenTrackDisplay(TrackSide side, const QString& workingWav, const QString& caption,
                                          uint32_t left)
{
    TQzv32WaveDisplay& shown = display(side);
    controls::PeakDisplayRequest request;
    request.wavFile = workingWav;
    request.caption = caption;
    // Without a temp folder service, the request gets an empty folder.
    request.tempFolder = m_services.tempFolder ? m_services.tempFolder() : QString();
    if (const int code = controls::OpenPeakDisplay(shown, request, m_services.runner, m_services.messages)) {
        shown.CloseWave();
        return code;
    }
    if (const int code = shown.DrawView(shown.MaxZoomLevel(), left)) {
        // A drawing failure is reported here, mapped to a message id; the open step's code is
        // returned without a message from this method.
        ShowMappedError(m_services.messages, code, WaveDisplayErrorToMessageId);
        shown.CloseWave();
        return code;
    }
    return 0;
}

bool TLiveOvedubbingForm::saveTrack(TrackSide side)
{
    return saveTrackOf(side);
}

void TLiveOvedubbingForm::closeTrackDisplay(TrackSide side)
{
    display(side).CloseWave();
}

int TLiveOvedubbingForm::convertTrackFormat(TrackSide side, const QString&, const WaveFormatEx& format)
{
    // The window reads the working WAV from the road's record and puts the converted one there.
    platform::codecs::VXFmtHlp library(m_loadServices.decodeEnvironment);
    // The conversion library is made for this call from the load services' decode environment and
    // lives only as long as the call.
    ConvertProcessCalls calls(library);
    ConvertProcessServices process;
    process.start = [&library](const QString& source, const QString& target, const WaveFormatEx& to,
                               uint32_t* cell) { return library.AudioConvert(source, target, &to, cell, 0); };
    process.library = &calls;
    process.newTempWaveName = [this] {
        return GetTempWaveFileName(m_services.tempFolder ? m_services.tempFolder() : QString());
    };
    RoadTracks tracks(m_roads);
    // The format the window asks for is fixed to the one given. process and tracks refer to locals
    // that live until ConvertTrack returns, and its result is returned as it is.
    TFormatConvertForm window(
        FormatConvertServices{m_services.messages, tracks, process, [format] { return format; }, {}}, this);
    return window.ConvertTrack(side == TrackSide::Voice ? QStringLiteral("Voice Track") : QStringLiteral("Music Track"));
}

void TLiveOvedubbingForm::reloadTrack(TrackSide side)
{
    const std::optional<TrackRecord>& track = m_roads.track(side);
    // No track on that side: nothing to reload.
    if (!track)
        return;
    // This call passes no left sample, unlike ReloadMusicTrack and ReloadVoiceTrack, which keep
    // the current one; any error stays with OpenTrackDisplay.
    OpenTrackDisplay(side, track->workingPath,
                     side == TrackSide::Voice ? QStringLiteral("Building Voice Track Peaks...")
                                              : QStringLiteral("Building Music Track Peaks..."));
}

void TLiveOvedubbingForm::padded(TrackSide)
{
    // No watcher looks for outside edits of the working WAVs, so there is no baseline to move.
}

void TLiveOvedubbingForm::setCaretToStart(TrackSide side)
{
    display(side).setCaretPositionBySamples(0);
}

void TLiveOvedubbingForm::setControlState(ControlState state)
{
    SetControlState(state);
}

void TLiveOvedubbingForm::showTrackLayout(TrackSide side, int64_t)
{
    // The track's length comes from its display, which holds the same file. The control state the
    // road has just applied stays: a layout of type 2 would put the window back to state 2.
    layOutSliderAndRulers(display(side));
    // The position box and the slider return to the start of the new track.
    ShowPosition(0, kPositionFrames);
    m_positionSlider->setPosition(0);
}

bool TLiveOvedubbingForm::closeTracks()
{
    // True only when CloseTracks returned 0: a busy window or a Cancel gives false.
    return CloseTracks() == 0;
}

int TLiveOvedubbingForm::openVoiceDisplay(const QString& workingWav, const QString& caption)
{
    return OpenTrackDisplay(TrackSide::Voice, workingWav, caption);
}

void TLiveOvedubbingForm::showOpenedFile(const QString& fileName)
{
    // Type 2 lays out for the voice display and may switch the control state; the row after it
    // sets the fader to 0 and keeps recording and remixing off for an opened file.
    ApplyTrackLayout(2);
    showCaption(fileName);
    ControlStateRow row;
    ControlChange fader;
    fader.value = 0;
    // Setting the fader's value makes applyRow pass the new position on to m_faderControl.
    row.changes.emplace_back(Control::RecordingRightVolumeTrackBar, fader);
    ControlChange off;
    off.enabled = false;
    for (const Control control : {Control::StartStopRecordingButton, Control::VoiceRecordButton,
                                  Control::MusicRecordButton, Control::ReMixButton})
        row.changes.emplace_back(control, off);
    applyRow(row);
}

void TLiveOvedubbingForm::applyRow(const ControlStateRow& row)
{
    // The panel takes the row first; applyChange then reads the values back from it, so widgets
    // always show the panel's values.
    m_panel.apply(row);
    for (const auto& [control, change] : row.changes)
        applyChange(control, change);
    // The gains follow the fader wherever a row puts it, so a later trim move starts from there.
    const bool faderSet = std::any_of(row.changes.begin(), row.changes.end(), [](const auto& change) {
        // A row counts as setting the fader only when it carries a value for that control.
        return change.first == Control::RecordingRightVolumeTrackBar && change.second.value;
    });
    if (row.applyFader || faderSet)
        m_faderControl.setFader(m_fader->Position());
}

void TLiveOvedubbingForm::ApplyControlChanges(const std::vector<std::pair<Control, ControlChange>>& changes)
{
    // A bare row: no first state, no layout and no applyFader, only the given changes.
    ControlStateRow row;
    row.changes = changes;
    applyRow(row);
}

ControlStateContext TLiveOvedubbingForm::stateContext() const
{
    // Track presence comes from the displays' file names; the recording and remix flags come from
    // the window's members.
    ControlStateContext context;
    context.voiceTrack = !m_voiceDisplay->WaveFileName().isEmpty();
    context.musicTrack = !m_musicDisplay->WaveFileName().isEmpty();
    context.voiceRecording = m_voiceRecording;
    context.musicRecording = m_musicRecording;
    context.remixPlayback = m_remixPlayback;
    return context;
}

void TLiveOvedubbingForm::SetControlState(ControlState state)
{
    // Rows may chain: a row's first state is applied in full, with its own chain, before this
    // row's layout and changes. The table must not let first states form a loop.
    const ControlStateRow row = controlStateRow(state, stateContext());
    if (row.firstState)
        SetControlState(*row.firstState);
    if (row.firstLayout)
        ApplyTrackLayout(row.firstLayout);
    applyRow(row);
}

// Copies what the row changed of one control from the panel onto its widget or menu item.
void TLiveOvedubbingForm::applyChange(Control control, const ControlChange& change)
{
    // The change's flags only say which fields the row set; the values themselves come from
    // m_panel.
    const ControlValue& value = m_panel[control];
    QObject* object = m_controls[std::size_t(control)];
    if (change.enabled) {
        // The table's value stays in the panel; a control the editor locks stays off.
        const bool enabled =
            value.enabled && !(m_controlsLocked && lockedByEditor(control));
        // Menu items are QActions, not widgets, so they are enabled through the action.
        if (auto* action = qobject_cast<QAction*>(object))
            action->setEnabled(enabled);
        else
            static_cast<QWidget*>(object)->setEnabled(enabled);
    }
    // Read-only is cast to a line edit and down to a cool button: the table must set these fields
    // only on such controls.
    if (change.readOnly)
        static_cast<QLineEdit*>(object)->setReadOnly(value.readOnly);
    if (change.down)
        static_cast<TCoolButton*>(object)->setDown(value.down);
    if (change.caption) {
        // A display's caption is the text it shows when it has no samples; every other captioned
        // control is taken as a cool button.
        if (auto* display = qobject_cast<TQzv32WaveDisplay*>(object))
            display->setNoSamplePresentText(value.caption);
        else
            static_cast<TCoolButton*>(object)->setCaption(value.caption);
    }
    if (change.value) {
        // Cool sliders move through their base class; any other valued control is taken as a trim
        // slider.
        if (auto* slider = qobject_cast<CoolSliderBase*>(object))
            slider->setPosition(value.value);
        else
            static_cast<TWebEQSliderV*>(object)->setPosition(value.value);
    }
}

void TLiveOvedubbingForm::ApplyTrackLayout(int type)
{
    // Type 2 lays out the voice display and type 14 the music display; any other type only
    // refreshes the caret position.
    if (type == 2 || type == 14) {
        const TQzv32WaveDisplay* display = type == 2 ? m_voiceDisplay : m_musicDisplay;
        const WaveFormatEx& format = display->format();
        const uint32_t total = display->TotalSamples();
        // The 64-bit product keeps long tracks from overflowing: 441,000 samples at 44,100 per
        // second give 10,000 ms, and a rate of 0 gives 0.
        const uint32_t lengthMs = format.samplesPerSec ? uint32_t(uint64_t(total) * 1000 / format.samplesPerSec) : 0;
        ShowStatusFormat(lengthMs, format.samplesPerSec, false, format.channels, format.bitsPerSample);
        // A type may carry a control state of its own, applied before the slider and rulers are
        // laid out.
        if (const auto state = layoutControlState(type))
            SetControlState(*state);
        layOutSliderAndRulers(*display);
    }
    // The box and the slider show the voice display's caret, mapped to steps with the scale stored
    // last.
    const uint32_t caret = m_voiceDisplay->CaretPositionBySamples();
    ShowPosition(caret, kPositionFrames);
    m_positionSlider->setPosition(int(m_sliderScale.stepAt(caret)));
}

void TLiveOvedubbingForm::layOutSliderAndRulers(const TQzv32WaveDisplay& display)
{
    const TrackLayout layout = trackLayout(display.TotalSamples(), m_viewRuler->width(), m_fullRuler->width());
    // The selection covers every step until followTrackView narrows it to the visible part.
    m_positionSlider->setRange(layout.sliderMin, layout.sliderMax);
    m_positionSlider->setSelection(layout.selectionStart, layout.selectionEnd);
    m_positionSlider->setPageSize(layout.pageSize);
    m_positionSlider->setLineSize(layout.lineSize);
    // Kept so that later caret positions map to steps with this track's scale.
    m_sliderScale = layout.scale;
    // Both rulers start at sample 0 here; followTrackView later moves the view ruler to the
    // display's own zoom and left sample.
    SyncRuler(*m_viewRuler, clampedZoom(layout.viewRulerZoom), display.format(), 0);
    SyncRuler(*m_fullRuler, clampedZoom(layout.fullRulerZoom), display.format(), 0);
}

void TLiveOvedubbingForm::ShowStatusFormat(uint32_t lengthMs, uint32_t sampleRate, bool clear, int channels, int bits)
{
    const StatusPanels panels =
        statusFormatPanels(lengthMs, sampleRate, clear, channels, bits, int(m_voiceDisplay->ZoomLevel()));
    for (int i = 0; i < kStatusPanelCount; ++i)
        m_statusPanels[std::size_t(i)]->setText(panels[std::size_t(i)]);
}

void TLiveOvedubbingForm::ShowPosition(uint32_t position, int unit)
{
    const TQzv32WaveDisplay* display = trackDisplay();
    // With no track, the box gets no format and a total of 0.
    const PositionBox box(m_positionUnit, display ? std::optional(display->format()) : std::nullopt,
                          display ? display->TotalSamples() : 0);
    auto* edit = static_cast<QLineEdit*>(m_controls[std::size_t(Control::PositionMaskEdit)]);
    // Updates made by the program must not reach the box's signal handlers; the blocker lifts when
    // the method returns.
    const QSignalBlocker quiet(edit);
    // The position timer calls this twenty times a second: a mask or text set again unchanged
    // would lay the box out again for nothing.
    if (const QString mask = box.inputMask(); m_positionMask != mask) {
        edit->setInputMask(mask);
        m_positionMask = mask;
    }
    if (const QString text = box.text(position, unit); edit->text() != text)
        edit->setText(text);
}

void TLiveOvedubbingForm::showCaption(const QString& fileName)
{
    const QString title = QString::fromLatin1(kRecorderCaption);
    setWindowTitle(fileName.isEmpty() ? title : QStringLiteral("%1 : %2").arg(title, fileName));
}

void TLiveOvedubbingForm::setPositionUnit(int unit)
{
    m_positionUnit = unit;
    // Rulers show sample numbers for the frames unit and time for any other unit.
    const TFormat format = unit == kPositionFrames ? TFormat::Samples : TFormat::Time;
    m_viewRuler->setFormat(format);
    m_fullRuler->setFormat(format);
    // The box shows the caret again in the new unit, and the status bar the track's format.
    const TQzv32WaveDisplay* display = trackDisplay();
    if (!display) {
        ShowPosition(0, kPositionFrames);
        return;
    }
    ShowPosition(display->CaretPositionBySamples(), kPositionFrames);
    const WaveFormatEx& wave = display->format();
    const uint32_t lengthMs =
        wave.samplesPerSec ? uint32_t(uint64_t(display->TotalSamples()) * 1000 / wave.samplesPerSec) : 0;
    ShowStatusFormat(lengthMs, wave.samplesPerSec, false, wave.channels, wave.bitsPerSample);
}

void TLiveOvedubbingForm::SyncRuler(TQzv32Scale& ruler, uint32_t zoom, const WaveFormatEx& format, uint32_t leftSample)
{
    // A zero zoom is raised to 1, and the ruler is always marked as having data.
    ruler.setZoomLevel(zoom == 0 ? 1 : zoom);
    ruler.setLeftSamplePos(leftSample);
    ruler.SetWaveFormat(format);
    ruler.setIsDataAvailable(true);
}

QMargins TLiveOvedubbingForm::frameMargins() const
{
    // Known once the window is shown (and its frame made); none before.
    const QWindow* shown = windowHandle();
    return shown ? shown->frameMargins() : QMargins();
}

int TLiveOvedubbingForm::SaveWindowPlacement()
{
    WindowPlacement placement;
    placement.state = isMinimized()   ? PlacementState::Minimized
                      : isMaximized() ? PlacementState::Maximized
                                      : PlacementState::Normal;
    // A minimized or maximized window saves its normal geometry, so the size restored later is the
    // normal one.
    const QRect normal = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    // Left and top are where the frame begins, so the title bar comes back where it was.
    const QMargins frame = frameMargins();
    // The saved position is the frame's: a client area at (108, 131) under a frame 8 wide at the
    // left and 31 tall at the top is saved as (100, 100).
    placement.left = normal.left() - frame.left();
    placement.top = normal.top() - frame.top();
    placement.width = normal.width();
    placement.height = normal.height();
    return recorder::SaveWindowPlacement(m_services.settings, placement);
}

int TLiveOvedubbingForm::RestoreWindowPlacement()
{
    RestoredPlacement restored;
    const int result = recorder::RestoreWindowPlacement(m_services.settings, restored);
    // The two View items follow the restored state: only one of them is on.
    m_fullScreenMenu->setEnabled(!restored.maximized);
    m_minimumSizeMenu->setEnabled(restored.maximized);
    if (restored.maximized) {
        setWindowState(Qt::WindowMaximized);
        return result;
    }
    setWindowState(Qt::WindowNoState);
    QPoint at = pos();
    QSize size = this->size();
    // Each missing field keeps the current position or size; a saved size below the minimum is
    // raised to it.
    if (restored.left)
        at.setX(*restored.left);
    if (restored.top)
        at.setY(*restored.top);
    if (restored.width)
        size.setWidth(std::max(*restored.width, minimumWidth()));
    if (restored.height)
        size.setHeight(std::max(*restored.height, minimumHeight()));
    // Each screen's available area, without task bars and docks, is offered to placeOnScreens.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    placeFrame(QRect(at, size), screens);
    return result;
}

void TLiveOvedubbingForm::placeFrame(const QRect& frameAt, const QList<QRect>& screens)
{
    // The frame with its title bar lies on a screen; a window taller or wider than the screen keeps
    // its title bar and left edge there.
    const QMargins frame = frameMargins();
    // The frame is grown by its margins so it is placed whole, then shrunk back to a client size
    // no smaller than the minimum; move() takes the frame's top left.
    const QRect placed = placeOnScreens(QRect(frameAt.topLeft(), frameAt.size().grownBy(frame)), screens);
    resize(placed.size().shrunkBy(frame).expandedTo(minimumSize()));
    move(placed.topLeft());
}

void TLiveOvedubbingForm::showEvent(QShowEvent* event)
{
    TCoolForm::showEvent(event);
    // Meters are set up on every show, when their width is known: one bar as wide as the meter,
    // scaled 0 to 100, with history.
    for (TEQMeter* meter : m_meters) {
        meter->setMin(0);
        meter->setMax(100);
        meter->setBarCount(1);
        meter->setBarWidth(meter->width());
        meter->setSeparation(0);
        meter->setShowHistory(true);
    }
    // A scheme that fails to load leaves the current colours; the space bar's colour is set either
    // way.
    if (m_colorScheme.LoadColorScheme() == ColorSchemeCode::Ok)
        applyColorScheme();
    m_spaceBar->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(kSpaceBarColor.name()));
}

void TLiveOvedubbingForm::applyColorScheme()
{
    auto color = [this](int element) { return platform::colorFromRef(m_colorScheme.GetSchemeColor(element)); };
    for (TQzv32WaveDisplay* display : {m_voiceDisplay, m_musicDisplay}) {
        display->setBackGroundColor(color(RecorderColor::WaveformBackground));
        display->setWaveFormColor(color(RecorderColor::Waveform));
        display->setAxisColor(color(RecorderColor::Axis));
        display->setCaretColor(color(RecorderColor::Cursor));
    }
    const uint32_t background = m_colorScheme.GetSchemeColor(RecorderColor::WaveformBackground);
    // All three fader tints take the waveform background colour.
    m_faderControl.setTintColours(background, background, background);
    // The clip lamps start in their off colour.
    for (QLabel* lamp : m_clipLamps) {
        QPalette palette = lamp->palette();
        palette.setColor(QPalette::Window, color(RecorderColor::ClippingLightOff));
        lamp->setPalette(palette);
    }
}

void TLiveOvedubbingForm::changeEvent(QEvent* event)
{
    TCoolForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The minimiser learns of each state change, with the old state.
    m_programMinimiser.windowStateChanged(static_cast<const QWindowStateChangeEvent*>(event)->oldState());
    // While the window is minimized, the two View items keep what they had before.
    if (!isMinimized()) {
        m_fullScreenMenu->setEnabled(!isMaximized());
        m_minimumSizeMenu->setEnabled(isMaximized());
    }
}

void TLiveOvedubbingForm::closeEvent(QCloseEvent* event)
{
    // A busy window refuses to close with message 434 and stays open.
    if (m_busy.isBusy()) {
        event->ignore();
        m_services.messages.ShowMessageById(kBusyMessage, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Playback and the level test stop before the save question; a Cancel keeps the window open
    // with both stopped.
    m_services.engine.AudioStop();
    m_services.engine.AudioStopRecordLevelTest();
    if (UnloadWaveFile() == SaveChoice::Cancel) {
        event->ignore();
        return;
    }
    // Past the question the tracks are given up: the editor hand-over closes and the pads are
    // told, then mixer settings, colours and placement are saved.
    m_handOver->closeTracks();
    m_pads->windowClosing();
    SaveMixerSettings();
    m_colorScheme.SaveColorScheme();
    SaveWindowPlacement();
    event->accept();
}

} // namespace recorder

namespace recorder {

bool TLiveOvedubbingForm::saveTrackOf(TrackSide side)
{
    // A mutable record is handed to SaveTrack; on success the caption shows the file name of its
    // savedPath.
    std::optional<TrackRecord>& track = m_roads.track(side);
    if (!track)
        return false;
    // No track, or a failed save, returns false and leaves the caption as it was.
    if (!SaveTrack(trackSaveServices(), side, *track, m_lastSaveName))
        return false;
    showCaption(QFileInfo(track->savedPath).fileName());
    return true;
}

bool TLiveOvedubbingForm::SaveVoiceTrack()
{
    return saveTrackOf(TrackSide::Voice);
}

bool TLiveOvedubbingForm::SaveMusicTrack()
{
    return saveTrackOf(TrackSide::Music);
}

// Asks the save question and returns its answer only once the chosen save has succeeded.
int TLiveOvedubbingForm::AskSaveBeforeLeaving()
{
    int choice = SaveChoice::Cancel;
    {
        // The dialog is scoped so that it is gone before any save starts; its buttons follow which
        // tracks the road holds.
        TFileSaveDlg dialog(m_roads.track(TrackSide::Voice).has_value(), m_roads.track(TrackSide::Music).has_value(),
                            this);
        choice = dialog.exec();
    }
    // A save that fails turns the answer into Cancel, so the caller keeps the tracks; No and
    // Cancel pass through.
    if (choice == SaveChoice::SaveMix && !MixDownToNewFile())
        return SaveChoice::Cancel;
    if (choice == SaveChoice::SaveMusic && !SaveMusicTrack())
        return SaveChoice::Cancel;
    if (choice == SaveChoice::SaveVoice && !SaveVoiceTrack())
        return SaveChoice::Cancel;
    return choice;
}

// Returns 0 once both sides are unloaded, or Cancel when the question was cancelled or a chosen
// save failed.
int TLiveOvedubbingForm::UnloadWaveFile()
{
    const std::optional<TrackRecord>& voice = std::as_const(m_roads).track(TrackSide::Voice);
    const std::optional<TrackRecord>& music = std::as_const(m_roads).track(TrackSide::Music);
    // Nothing loaded: nothing to ask about or unload.
    if (!voice && !music)
        return 0;
    // A saved mix (or a file opened as one) keeps the work, unless the tracks changed after it was
    // mixed; otherwise ask before anything unsaved goes.
    if (!m_leaving && (m_roads.mixedFile().path.isEmpty() || (m_mix && m_mix->state == kMixStale))) {
        // The question is asked only when both tracks are loaded or one has changed: a single
        // unchanged track with no mix goes without a question.
        const bool changed = (voice && voice->state == kTrackChanged) || (music && music->state == kTrackChanged);
        if ((voice && music) || changed) {
            const int choice = AskSaveBeforeLeaving();
            if (choice == SaveChoice::Cancel)
                return SaveChoice::Cancel;
            // What was saved on the way out is what the welcome window offers to publish: the new mix
            // of both tracks, or the only track. One track of two saved, or "No", offers nothing.
            if (choice == SaveChoice::SaveMix)
                offerNextAction(m_roads.mixedFile().path);
            else if (choice != SaveChoice::No && !(voice && music))
                offerNextAction((voice ? voice : music)->savedPath);
        }
    }
    // Once the answer is not Cancel, both sides are unloaded whatever it was.
    m_roads.unloadTrack(TrackSide::Voice);
    m_roads.unloadTrack(TrackSide::Music);
    m_faderControl.reset();

    // The zero position in the box's unit, as the empty window shows it.
    ShowPosition(0, kPositionFrames);
    // The slider's selection collapses and the slider turns off until a track is laid out again.
    m_positionSlider->setSelection(0, 0);
    ControlStateRow row;
    ControlChange off;
    off.enabled = false;
    row.changes.emplace_back(Control::CurrentPositionTrackBar, off);
    applyRow(row);
    ShowStatusFormat(0, 0, true, 0, 0);
    showCaption(QString());
    return 0;
}

// Returns 0 after closing, or when nothing was loaded; returns Cancel when the window is busy or
// the question is cancelled.
int TLiveOvedubbingForm::CloseTracks()
{
    // A busy window refuses with message 434 and answers as a Cancel would.
    if (m_busy.isBusy()) {
        m_services.messages.ShowMessageById(kBusyMessage, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return SaveChoice::Cancel;
    }
    // With no track there is nothing to close, and the control state stays as it is.
    if (!m_roads.track(TrackSide::Voice) && !m_roads.track(TrackSide::Music))
        return 0;
    m_services.engine.AudioStop();
    if (UnloadWaveFile() == SaveChoice::Cancel)
        return SaveChoice::Cancel;
    // Unlike closing the window, this keeps the window: the road forgets the closed tracks and the
    // mix state is cleared.
    m_handOver->closeTracks();
    m_roads.forgetClosedTracks();
    m_mix.reset();
    // The window stays: what the save question offered to publish is no longer on the way out.
    clearNextAction();
    // The empty state, then recording and remixing back on and the mix edit controls off.
    SetControlState(ControlState::NoTrack);
    ControlStateRow row;
    ControlChange on, off;
    on.enabled = true;
    off.enabled = false;
    for (const Control control : {Control::StartStopRecordingButton, Control::VoiceRecordButton,
                                  Control::MusicRecordButton, Control::ReMixButton})
        row.changes.emplace_back(control, on);
    for (const Control control : {Control::EditMixTrackCoolButton, Control::EditMixedTrackMenu})
        row.changes.emplace_back(control, off);
    applyRow(row);
    return 0;
}

void TLiveOvedubbingForm::ReloadMusicTrack()
{
    const std::optional<TrackRecord>& music = m_roads.track(TrackSide::Music);
    if (!music)
        return;
    // The reload keeps the current left sample, so the view stays where it was.
    if (OpenTrackDisplay(TrackSide::Music, music->workingPath, QStringLiteral("Building Music Track Peaks..."),
                         m_musicDisplay->LeftSamplePos())
        != 0) {
        // As the voice track: a track that cannot be shown is dropped, and the window shows the other.
        m_handOver->trackGone(TrackSide::Music);
        m_roads.dropTrack(TrackSide::Music);
        SetControlState(ControlState::NoTrack);
        if (m_roads.track(TrackSide::Voice))
            SetControlState(ControlState::VoiceWithoutMusic);
    }
}

void TLiveOvedubbingForm::ReloadVoiceTrack()
{
    std::optional<TrackRecord>& voice = m_roads.track(TrackSide::Voice);
    if (!voice)
        return;
    if (OpenTrackDisplay(TrackSide::Voice, voice->workingPath, QStringLiteral("Building Voice Track Peaks..."),
                         m_voiceDisplay->LeftSamplePos())
        != 0) {
        // The track cannot be shown any more: it is dropped with its working file.
        ControlStateRow row;
        // Before the voice track is dropped, the start button is released with its caption back to
        // "Voice && Music", and pause is turned off.
        ControlChange released;
        released.down = false;
        released.caption = QStringLiteral("Voice && Music");
        row.changes.emplace_back(Control::StartStopRecordingButton, released);
        ControlChange off;
        off.enabled = false;
        row.changes.emplace_back(Control::PauseRecordingButton, off);
        applyRow(row);
        // The editor hand-over hears of the loss before the road drops the record.
        m_handOver->trackGone(TrackSide::Voice);
        m_roads.dropTrack(TrackSide::Voice);
        // The controls as for the music track alone (or none): the empty window's, then the music's.
        SetControlState(ControlState::NoTrack);
        if (m_roads.track(TrackSide::Music))
            SetControlState(ControlState::MusicWithoutVoice);
        return;
    }
    platform::audio::AudioFileInfo info;
    // A failure here closes the display but keeps the road's record; the control state is left as
    // it was.
    if (const int code = m_loadServices.fileInfo(voice->workingPath, info)) {
        ShowMappedError(m_services.messages, code, PlayerErrorToMessageId);
        m_voiceDisplay->CloseWave();
        return;
    }
    voice->fileInfo = info;
    // The record's format is rebuilt as PCM from the file's rate, bits and channels.
    voice->waveFormat = makePcmFormat(info.samplesPerSec, info.bitsPerSample, uint16_t(info.channels));
    // The state is both tracks or voice alone, depending on whether a music track is loaded.
    SetControlState(m_roads.track(TrackSide::Music) ? ControlState::BothTracks : ControlState::VoiceWithoutMusic);
}

} // namespace recorder
