/*
 * Connects four sliders and a source button to the sound card's mixer. Moving a slider writes
 * volumes to the device. read() sets the sliders back from the device at start, when a device
 * changes, and when the mixer posts news of a change made elsewhere. Sliders are set under a
 * QSignalBlocker, so a read never sets off a write. Each side is read as stereo first and then as
 * one channel, and a one-channel device ignores balance. A failed write or balance read is shown
 * as a message mapped from the mixer's code; a failed read() is only logged.
 */
#include "editor/mixer/MixerControls.h"

#include "editor/mixer/MixerSliders.h"

#include "common/ErrCodes.h"
#include "common/Log.h"
#include "controls/CoolButton.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/base/PostedMessage.h"
#include "platform/ui/Messages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

using namespace controls;
using platform::audio::MixerLibrary;

namespace {

// One side's channel values as read from the mixer, with whether the device turned out to have one
// channel.
struct ChannelValues {
    uint32_t left = 0;
    uint32_t right = 0;
    bool mono = false; // the device has one channel, which both values give
};

// The side's values: both channels of a stereo device, else the one channel's value twice. 0 or
// the mixer's code.
int readVolumes(MixerLibrary& mixer, bool input, ChannelValues& values)
{
    // input chooses between the mixer's input and output calls, so one lambda serves both sides.
    const auto get = [&](int channels, uint32_t* left, uint32_t* right) {
        return input ? mixer.GetCurrentInputVolSetting(channels, left, right)
                     : mixer.GetCurrentOutputVolSetting(channels, left, right);
    };
    values.mono = false;
    // Any nonzero code from the two-channel read marks the device as one channel, whatever the
    // cause; the one-channel read's code is then the result.
    if (get(2, &values.left, &values.right) == 0)
        return 0;
    values.mono = true;
    const int code = get(1, &values.left, nullptr);
    // Copying left into right makes one channel look like equal stereo values to the slider
    // arithmetic.
    values.right = values.left;
    return code;
}

// Every caller passes 1 or 2 channels; with 1, right is given the same value as left.
int writeVolumes(MixerLibrary& mixer, bool input, int channels, uint32_t left, uint32_t right)
{
    return input ? mixer.SetCurrentInputVolSetting(channels, left, right)
                 : mixer.SetCurrentOutputVolSetting(channels, left, right);
}

} // namespace

MixerControls::MixerControls(QWidget& parent, QBoxLayout& row, const MixerServices& services)
    : m_services(services)
{
    // names and moved share m_sliders' order: even indices are volume and odd ones balance, record
    // before playback, which matches volumeSlider and balanceSlider.
    const std::array<const char*, 4> names{"RecordVolumeTrackBar", "RecordBalanceTrackBar", "PlaybackVolumeTrackBar",
                                           "PlaybackBalanceTrackBar"};
    const std::array<void (MixerControls::*)(), 4> moved{
        &MixerControls::RecordVolumeTrackBarScroll, &MixerControls::RecordBalanceTrackBarScroll,
        &MixerControls::PlaybackVolumeTrackBarScroll, &MixerControls::PlaybackBalanceTrackBarScroll};
    for (size_t i = 0; i < m_sliders.size(); ++i) {
        const bool volume = i % 2 == 0;
        const SliderRange range = volume ? kVolumeSliderRange : kBalanceSliderRange;
        auto* slider = new QSlider(volume ? Qt::Vertical : Qt::Horizontal, &parent);
        m_sliders[i] = slider;
        slider->setObjectName(QString::fromLatin1(names[i]));
        slider->setRange(range.min, range.max);
        // The loudest end, the minimum, is at the top.
        slider->setInvertedAppearance(volume);
        // These starting positions stay only until read() loads the device's values, or for good
        // when there is no mixer.
        slider->setValue(volume ? range.min : (range.max - range.min) / 2);
        if (volume)
            slider->setFixedHeight(48);
        else
            slider->setFixedWidth(60);
        // valueChanged also fires when code sets the value, so read() blocks these signals while
        // it sets sliders.
        connect(slider, &QSlider::valueChanged, this, moved[i]);
        row.addWidget(slider);
    }
    auto* source = new TCoolButton(ControlVariant::Editor, &parent);
    source->setObjectName(QStringLiteral("RecSourceButton"));
    source->setCaption(QStringLiteral("Rec Device"));
    source->setTransparent(true);
    source->setMinimumSize(72, 26);
    connect(source, &TCoolButton::OnClick, this, &MixerControls::RecSourceButtonClick);
    row.addWidget(source);
    m_sourceLabel = new QLabel(&parent);
    m_sourceLabel->setObjectName(QStringLiteral("RecSourceLabel"));
    row.addWidget(m_sourceLabel);

    // Without a mixer the sliders keep their starting positions and every handler returns early.
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    // The callback window is set before the news thread is created. If the thread cannot be
    // created, this is logged and the sliders are still read once.
    mixer->SetVXMixCallbackWindow(m_services.callbackWindow);
    if (const int code = mixer->CreateVXMixCallbackThread())
        qCWarning(lcCommon) << "the mixer's news cannot be had:" << code;
    showSourceName();
    read(Side::Record);
    read(Side::Playback);
}

void MixerControls::RecordVolumeTrackBarScroll()
{
    volumeMoved(Side::Record);
}

void MixerControls::RecordBalanceTrackBarScroll()
{
    balanceMoved(Side::Record);
}

void MixerControls::PlaybackVolumeTrackBarScroll()
{
    volumeMoved(Side::Playback);
}

void MixerControls::PlaybackBalanceTrackBarScroll()
{
    balanceMoved(Side::Playback);
}

void MixerControls::RecSourceButtonClick()
{
    // Every input is its own single source: the device is chosen in the preferences.
    m_services.chooseSource();
}

void MixerControls::showSourceName()
{
    QString name;
    // Source 0's description is shown; a failed call, or no mixer, gives an empty name.
    if (m_services.mixer && m_services.mixer->GetInputSourceDescription(0, &name) != 0)
        name.clear();
    m_sourceLabel->setText(name);
}

void MixerControls::inputDeviceChanged(bool selected)
{
    // When no device could be selected, only the name is cleared; the sliders keep their last
    // positions.
    if (!selected) {
        m_sourceLabel->clear();
        return;
    }
    showSourceName();
    read(Side::Record);
}

bool MixerControls::handle(const platform::PostedMessage& message)
{
    namespace news = platform::audio::MixerMessage;
    switch (message.message()) {
    case news::OutputVolumeChanged:
        read(Side::Playback);
        return true;
    case news::InputVolumeChanged:
        read(Side::Record);
        return true;
    case news::RecordSourceChanged: {
        int sources = 0;
        // lParam is the new source's index and is checked against the count. With 2 sources, 0 and
        // 1 pass, while -1 and 2 are ignored.
        if (m_services.mixer && m_services.mixer->GetNumberOfInputSources(&sources) == 0 && message.lParam() >= 0 &&
            message.lParam() < sources) {
            showSourceName();
            // On a source change only the volume slider is read again; the balance slider stays
            // where it is.
            read(Side::Record, false);
        }
        // The message is the mixer's own, so it counts as handled even when nothing is shown.
        return true;
    }
    default:
        return false;
    }
}

// This dereferences the mixer, so every caller checks m_services.mixer first. The bounds call's
// code goes to volumeBound together with the maximum.
uint32_t MixerControls::bound(Side side)
{
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    MixerLibrary& mixer = *m_services.mixer;
    const bool input = side == Side::Record;
    const int code =
        input ? mixer.GetInputVolumeBounds(&minimum, &maximum) : mixer.GetOutputVolumeBounds(&minimum, &maximum);
    return volumeBound(code, maximum, input);
}

void MixerControls::read(Side side, bool withBalance)
{
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    ChannelValues values;
    if (const int code = readVolumes(*mixer, side == Side::Record, values)) {
        qCWarning(lcCommon) << "the mixer's volumes cannot be read:" << code;
        return;
    }
    {
        const QSignalBlocker quiet(volumeSlider(side));
        // The louder channel sets the volume slider: with left 30000 and right 20000, the slider
        // shows 30000 against the side's bound, and the balance slider carries the difference.
        volumeSlider(side)->setValue(volumeSliderPosition(std::max(values.left, values.right), bound(side)));
    }
    if (withBalance) {
        const QSignalBlocker quiet(balanceSlider(side));
        balanceSlider(side)->setValue(balanceSliderPosition(values.left, values.right));
    }
}

void MixerControls::volumeMoved(Side side)
{
    // sliderMoved runs first, even when there is no mixer.
    m_services.sliderMoved();
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    const bool input = side == Side::Record;
    const uint32_t volume = volumeFromSlider(volumeSlider(side)->value(), bound(side));
    ChannelValues present;
    // The present values are read only to learn whether the device has one channel or two.
    readVolumes(*mixer, input, present);
    int code = 0;
    if (present.mono) {
        code = writeVolumes(*mixer, input, 1, volume, volume);
    } else {
        // The new volume is split by the current balance position, so changing the volume keeps
        // the balance.
        const auto [left, right] = splitByBalance(volume, balanceSlider(side)->value());
        code = writeVolumes(*mixer, input, 2, left, right);
    }
    if (code)
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
}

void MixerControls::balanceMoved(Side side)
{
    m_services.sliderMoved();
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    const bool input = side == Side::Record;
    ChannelValues present;
    if (const int code = readVolumes(*mixer, input, present)) {
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
        return;
    }
    // One channel has no balance.
    if (present.mono)
        return;
    // The balance is worked out from the device's present channel values, not from the volume
    // slider.
    const auto [left, right] = volumesForBalance(balanceSlider(side)->value(), present.left, present.right);
    if (const int code = writeVolumes(*mixer, input, 2, left, right))
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
}
