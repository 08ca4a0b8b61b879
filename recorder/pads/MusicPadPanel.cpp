/*
 * Connects the recording window's pad buttons, their shared popup menu, the list load and save
 * buttons and keyboard shortcuts to a MusicPads object that holds the pads' state. The constructor
 * builds the callbacks MusicPads uses for import, conversion, stopping the player, page changes
 * and the stop-all button, then creates it and paints the first page. UpdateSegmentButtons redraws
 * the buttons from MusicPads' slots. The panel filters events of the pads, the form and the whole
 * application. Key releases in the form's window become pad, recording and zoom shortcuts, and a
 * pad-ended message posted to the form goes on to MusicPads.
 */
#include "recorder/pads/MusicPadPanel.h"

#include "recorder/window/LiveOverdubbing.h"
#include "recorder/transport/PlaybackControls.h"
#include "recorder/takes/RecordingControls.h"

#include "common/ErrCodes.h"
#include "controls/CoolButton.h"
#include "controls/EQBmpBtn.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PlayerCodes.h"
#include "platform/base/PostedMessage.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace recorder {

namespace {

using controls::TCoolButton;
using controls::TEQBmpButton;

// Message id shown when assigning a file is refused because the window is busy.
constexpr int kBusyMessage = 434;
// Milliseconds before the first page's labels are repainted after a drop or after a tree drag
// ends.
constexpr int kButtonLabelMs = 2000;
const char kListFilter[] = "MFL Files (*.mfl) | *.mfl";

// The loop picture a looping pad shows: a circling arrow.
QImage loopImage()
{
    // Filled transparent so that only the arrow shows over the button face.
    QImage image(QSize(14, 14), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2A, 0x5F, 0xA8);
    painter.setPen(QPen(ink, 1.6));
    // Qt arc angles are in sixteenths of a degree: the arc starts at 60 degrees and sweeps 290,
    // leaving the gap at the upper right where the head is filled.
    painter.drawArc(QRectF(2, 2, 10, 10), 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(9.5, 0.5);
    head.lineTo(13.5, 3.5);
    head.lineTo(8.5, 5.5);
    head.closeSubpath();
    painter.fillPath(head, ink);
    return image;
}

} // namespace

MusicPadPanel::MusicPadPanel(TLiveOvedubbingForm& form, const RecordingWindowServices& services)
    : QObject(&form)
    , m_form(form)
    , m_services(services)
    , m_loadServices(services.runner, services.messages)
{
    // The import services get file information from the audio engine and open web pages through
    // the form.
    m_loadServices.tempFolder = m_services.tempFolder;
    m_loadServices.fileInfo = [this](const QString& file, platform::audio::AudioFileInfo& info) {
        return int(m_services.engine.AudioGetFileInfo(&info, file, 0, 0));
    };
    m_loadServices.openWebLink = [this](const QString& address) { m_form.openWebPage(address); };
    m_loadServices.mp3DecoderFound = m_services.mp3DecoderFound;
    m_loadServices.mp3ComponentAsked = m_services.mp3ComponentAsked;
    for (int s = 0; s < kPadSlots; ++s) {
        // Buttons are found by object name, F1EffectButton for slot 0 and so on, so slot s matches
        // the F-key that keyReleased maps to it.
        TEQBmpButton* pad = form.findChild<TEQBmpButton*>(QStringLiteral("F%1EffectButton").arg(s + 1));
        m_buttons[std::size_t(s)] = pad;
        connect(pad, &TEQBmpButton::OnClick, this, [this, s] { m_pads->EffectButtonClick(s); });
        pad->installEventFilter(this);
    }

    // A single menu serves every pad; menuAboutToShow works out which pad it was opened from.
    m_menu = new QMenu(&form);
    m_menu->setObjectName(QStringLiteral("specialEffectPopup"));
    m_assignItem = m_menu->addAction(QStringLiteral("Assign Effect"));
    m_assignItem->setObjectName(QStringLiteral("AssignEffectItem"));
    m_loopItem = m_menu->addAction(QStringLiteral("Looping On"));
    m_loopItem->setObjectName(QStringLiteral("LoopingItem"));
    connect(m_menu, &QMenu::aboutToShow, this, &MusicPadPanel::menuAboutToShow);
    connect(m_assignItem, &QAction::triggered, this, &MusicPadPanel::assignClicked);
    connect(m_loopItem, &QAction::triggered, this, &MusicPadPanel::loopClicked);
    for (TEQBmpButton* pad : m_buttons)
        pad->setPopupMenu(m_menu);

    const auto button = [&form](Control control) {
        return form.findChild<TCoolButton*>(QString::fromLatin1(controlName(control)));
    };
    connect(button(Control::LoadMusicList), &TCoolButton::OnClick, this, &MusicPadPanel::loadListClicked);
    connect(form.findChild<TCoolButton*>(QStringLiteral("SaveMusicList")), &TCoolButton::OnClick, this,
            &MusicPadPanel::saveListClicked);
    connect(button(Control::CurrentMusicTrackPlaybackCoolButton), &TCoolButton::OnClick, this,
            [this] { m_pads->CurrentClick(); });
    connect(button(Control::StopAllTracksCoolButton), &TCoolButton::OnClick, this,
            [this] { m_pads->StopAllSegmentsClick(); });

    // MusicPads is owned by the panel, so these callbacks, which capture this, live no longer than
    // the panel.
    MusicPadServices pads(services.musicLibrary, services.messages);
    pads.tempFolder = services.tempFolder;
    pads.freeSpace = services.freeSpace;
    pads.outputDevice = services.outputDevice;
    pads.musicRecording = [this] { return m_form.musicRecording(); };
    pads.recordingFormat = [this] { return m_form.trackRoads().recordingFormat(); };
    // Setting the recording format also updates the format shown in the status bar.
    pads.setRecordingFormat = [this](const WaveFormatEx& format) {
        m_form.trackRoads().setRecordingFormat(format);
        m_form.ShowStatusFormat(0, format.samplesPerSec, false, format.channels, format.bitsPerSample);
    };
    pads.import = [this](const QString& file, QString* working) {
        return importPadFile(m_loadServices, m_form.busyFlag(), file, working);
    };
    pads.convert = [this](const QString& wave, const WaveFormatEx& format, QString* converted) {
        return convertPadWave(m_services.runner, m_services.tempFolder(), wave, format, converted);
    };
    // A playing transport is stopped through the playback command; otherwise the engine is stopped
    // directly, and a nonzero code is shown through the player-error mapping.
    pads.stopPlayer = [this] {
        if (m_form.playback().transport().playing()) {
            m_form.playback().command(TransportCommand::Stop);
            return;
        }
        if (const uint16_t code = m_services.engine.AudioStop())
            ShowMappedError(m_services.messages, code, PlayerErrorToMessageId);
    };
    pads.pageChanged = [this](PadPage page) { UpdateSegmentButtons(page); };
    pads.stopAllEnabled = [this](bool enabled) {
        ControlChange change;
        change.enabled = enabled;
        m_form.ApplyControlChanges({{Control::StopAllTracksCoolButton, change}});
    };
    m_pads = std::make_unique<MusicPads>(std::move(pads));
    // Paints the first page before MusicPads has reported any page change.
    UpdateSegmentButtons(PadPage::First);
    m_buttonLabelTimer.setObjectName(QStringLiteral("ButtonLabelTimer"));
    // Single-shot, and start restarts a running wait, so a run of drops repaints once,
    // kButtonLabelMs after the last one.
    m_buttonLabelTimer.setSingleShot(true);
    m_buttonLabelTimer.setInterval(kButtonLabelMs);
    connect(&m_buttonLabelTimer, &QTimer::timeout, this, [this] { UpdateSegmentButtons(PadPage::First); });

    // The application-wide filter sees key releases of every widget; eventFilter keeps only those
    // inside the form's window.
    form.installEventFilter(this);
    qApp->installEventFilter(this);
}

MusicPadPanel::~MusicPadPanel() = default;

void MusicPadPanel::UpdateSegmentButtons(PadPage page)
{
    // Changes to a page that is not shown are ignored; for example, the label timer's First does
    // nothing while another page is current.
    if (page != m_pads->currentPage())
        return;
    // Built once on first use and shared by every looping pad.
    static const QImage loop = loopImage();
    for (int s = 0; s < kPadSlots; ++s) {
        TEQBmpButton* pad = m_buttons[std::size_t(s)];
        const PadSlot& slot = m_pads->slot(page, s);
        pad->setCaption(m_pads->caption(page, s));
        pad->setToolTip(m_pads->hint(page, s));
        QFont font = pad->font();
        // Bold marks a slot that has a working file, that is, an assigned pad.
        font.setBold(!slot.working.isEmpty());
        pad->setFont(font);
        pad->setPressed(slot.playing);
        pad->setGlyph(slot.loop ? loop : QImage());
        pad->setGlyphDown(slot.loop ? loop : QImage());
    }
}

void MusicPadPanel::menuAboutToShow()
{
    // A menu not opened from one of the pads leaves m_menuSlot at -1 and the items as they were;
    // assignClicked and loopClicked then do nothing.
    const auto* pad = qobject_cast<TEQBmpButton*>(controls::popupComponent(m_menu));
    m_menuSlot = -1;
    for (int s = 0; s < kPadSlots; ++s) {
        if (m_buttons[std::size_t(s)] == pad)
            m_menuSlot = s;
    }
    if (m_menuSlot < 0)
        return;
    const PadSlot& slot = m_pads->slot(m_pads->currentPage(), m_menuSlot);
    // A playing pad can be neither reassigned nor switched between looping and not.
    m_assignItem->setEnabled(!slot.playing);
    m_loopItem->setEnabled(!slot.playing);
    m_assignItem->setText(slot.working.isEmpty() ? QStringLiteral("Assign Effect") : QStringLiteral("Unassign Effect"));
    m_loopItem->setText(slot.loop ? QStringLiteral("Looping Off") : QStringLiteral("Looping On"));
}

void MusicPadPanel::assignClicked()
{
    if (m_menuSlot < 0)
        return;
    // The same item unassigns an assigned pad, matching the text menuAboutToShow gave it.
    if (!m_pads->slot(m_pads->currentPage(), m_menuSlot).working.isEmpty()) {
        m_pads->ClearPad(m_menuSlot);
        return;
    }
    // Only assigning a new file is refused while busy; unassigning above is still allowed.
    if (m_form.busyFlag().isBusy()) {
        m_services.messages.ShowMessageById(kBusyMessage, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Assign Effect");
    request.filter = QStringLiteral("Wave Files (*.wav)|*.wav|MP3 Files (*.mp3)|*.mp3|WMA Files (*.WMA)|*.wma|"
                                    "All Supported Media Types |*.mp3;*.wav;*.wma");
    request.fileMustExist = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(request);
    // Only the first chosen file is used, with an empty caption, whereas a drop passes
    // padCaptionOf(path).
    if (chosen.accepted && !chosen.files.isEmpty())
        m_pads->LoadSegmentFile(m_menuSlot, chosen.files.constFirst(), QString());
}

void MusicPadPanel::loopClicked()
{
    if (m_menuSlot >= 0)
        m_pads->toggleLoop(m_menuSlot);
}

void MusicPadPanel::loadListClicked()
{
    // Every pad stops before the dialog opens, even if the user then cancels.
    m_pads->StopAllPads();
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Open Buttons File");
    request.filter = QString::fromLatin1(kListFilter);
    request.fileMustExist = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().openFile(request);
    if (chosen.accepted && !chosen.files.isEmpty())
        m_pads->loadList(chosen.files.constFirst());
}

void MusicPadPanel::saveListClicked()
{
    // With no pad assigned there is nothing to save, so no dialog is shown.
    if (!m_pads->anyPadAssigned())
        return;
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Save Buttons As");
    request.filter = QString::fromLatin1(kListFilter);
    request.defaultExtension = QStringLiteral("mfl");
    request.overwritePrompt = true;
    const platform::FileDialogResult chosen = m_services.messages.interaction().saveFile(request);
    if (chosen.accepted && !chosen.files.isEmpty())
        m_pads->saveList(chosen.files.constFirst());
}

void MusicPadPanel::windowClosing()
{
    m_pads->StopAllPads();
    // Last-used pad files are saved only when the first page has an assignment.
    if (m_pads->firstPageAssigned())
        m_pads->SaveLastUsedPadFiles(m_services.settings);
}

bool MusicPadPanel::keyReleased(const QKeyEvent& event, QWidget* receiver)
{
    const int key = event.key();
    // Escape and the F-keys are consumed whichever widget has focus.
    if (key == Qt::Key_Escape) {
        m_pads->escape();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        // F1 maps to slot 0 through F12 to slot 11; the key is consumed even when that pad is
        // disabled.
        TEQBmpButton* pad = m_buttons[std::size_t(key - Qt::Key_F1)];
        if (pad->isEnabled())
            m_pads->EffectButtonClick(key - Qt::Key_F1);
        return true;
    }
    // Letters and the keypad belong to a control that takes typing.
    if (qobject_cast<QLineEdit*>(receiver) || qobject_cast<QAbstractItemView*>(receiver))
        return false;
    // Each shortcut acts only when its button is enabled, so a key never does what the disabled
    // button would refuse.
    const auto enabled = [this](Control control) {
        return m_form.findChild<QWidget*>(QString::fromLatin1(controlName(control)))->isEnabled();
    };
    // O, U and R count only off the keypad, and *, + and - only on it.
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    if (key == Qt::Key_O && !keypad && enabled(Control::VoiceRecordButton)) {
        m_form.recording().overdubClicked(OverdubSide::Voice);
        return true;
    }
    if (key == Qt::Key_U && !keypad && enabled(Control::MusicRecordButton)) {
        m_form.recording().overdubClicked(OverdubSide::Music);
        return true;
    }
    // R records both sides at once, and only when voice and music recording are in the same state.
    if (key == Qt::Key_R && !keypad && enabled(Control::StartStopRecordingButton)
        && m_form.voiceRecording() == m_form.musicRecording()) {
        m_form.recording().voiceAndMusicClicked();
        return true;
    }
    const std::pair<int, Control> zooms[] = {{Qt::Key_Asterisk, Control::ZoomToExtentsButton},
                                             {Qt::Key_Plus, Control::ZoomInButton},
                                             {Qt::Key_Minus, Control::ZoomOutButton}};
    for (const auto& [zoomKey, button] : zooms) {
        if (key != zoomKey || !keypad || !enabled(button))
            continue;
        PlaybackControls& playback = m_form.playback();
        if (button == Control::ZoomToExtentsButton)
            playback.zoomToExtents();
        else if (button == Control::ZoomInButton)
            playback.zoomIn();
        else
            playback.zoomOut();
        return true;
    }
    return false;
}

void MusicPadPanel::assignDropped(int slot, const QString& path)
{
    // A drop captions the pad from its path; when the load succeeds the timer repaints the first
    // page's labels after kButtonLabelMs.
    if (m_pads->LoadSegmentFile(slot, path, padCaptionOf(path)))
        m_buttonLabelTimer.start();
}

void MusicPadPanel::treeDrag(bool running)
{
    // While a drag from the tree runs, the repaint waits; it is rearmed when the drag ends.
    if (running)
        m_buttonLabelTimer.stop();
    else
        m_buttonLabelTimer.start();
}

bool MusicPadPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeated releases are dropped so that a held key acts once; keys in other windows
        // are left alone.
        if (!widget || widget->window() != &m_form || key->isAutoRepeat())
            return false;
        return keyReleased(*key, widget);
    }
    default:
        break;
    }
    // Posted messages are handled only when they are sent to the form itself.
    if (watched == &m_form && event->type() == platform::PostedMessage::eventType()) {
        const auto* message = static_cast<const platform::PostedMessage*>(event);
        if (message->message() == platform::audio::kMsgPadEnded) {
            // The message's wParam is passed on as the integer argument of padEnded.
            m_pads->padEnded(int(message->wParam()));
            return true;
        }
    }
    return false;
}

} // namespace recorder
