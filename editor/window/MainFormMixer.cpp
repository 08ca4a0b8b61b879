// The main window's mixer controls: the record and playback volume and balance sliders on the
// chosen devices, the record source's name, and the mixer's news of changes made elsewhere.
// MixerSliders.h holds the arithmetic; a read that fails leaves a slider where it is and is
// logged, a change that fails is told.
#include "editor/window/MainForm.h"

#include "editor/window/MainFormParts.h"
#include "editor/transport/MixerSliders.h"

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

// One side's channel values as readVolumes leaves them; mono tells the movers whether to write one
// channel or two.
struct ChannelValues {
    uint32_t left = 0;
    uint32_t right = 0;
    bool mono = false; // the device has one channel, which both values give
};

// The side's values: both channels of a stereo device, else the one channel's value twice. 0 or
// the mixer's code.
int readVolumes(MixerLibrary& mixer, bool input, ChannelValues& values)
{
    // Picks the input or output getter once, so the stereo try and the one-channel fallback share
    // one call; channels is the count asked of the mixer.
    const auto get = [&](int channels, uint32_t* left, uint32_t* right) {
        return input ? mixer.GetCurrentInputVolSetting(channels, left, right)
                     : mixer.GetCurrentOutputVolSetting(channels, left, right);
    };
    // Stereo is tried first; a 0 code means both channels came back and the side counts as stereo.
    values.mono = false;
    if (get(2, &values.left, &values.right) == 0)
        return 0;
    // Any nonzero code from the two-channel read is taken as a one-channel device, and only the
    // second read's code is returned, so a side that fails both reads is reported as mono with
    // that second code.
    values.mono = true;
    const int code = get(1, &values.left, nullptr);
    // Right mirrors left, so callers that take the louder channel or a balance see an even pair.
    values.right = values.left;
    return code;
}

// Returns the mixer's code, 0 when the setter succeeded.
int writeVolumes(MixerLibrary& mixer, bool input, int channels, uint32_t left, uint32_t right)
{
    return input ? mixer.SetCurrentInputVolSetting(channels, left, right)
                 : mixer.SetCurrentOutputVolSetting(channels, left, right);
}

} // namespace

// The slider loop relies on index order: even indexes are volume sliders and indexes 0 and 1 are
// the record side. For example, index 3 is odd and not below 2, so it becomes the playback balance
// slider named PlaybackBalanceTrackBar.
void TMainForm::createMixerControls(QWidget* parent, QBoxLayout* row)
{
    const std::array<const char*, 4> names{"RecordVolumeTrackBar", "RecordBalanceTrackBar", "PlaybackVolumeTrackBar",
                                           "PlaybackBalanceTrackBar"};
    for (size_t i = 0; i < m_mixerSliders.size(); ++i) {
        const bool volume = i % 2 == 0;
        const SliderRange range = volume ? kVolumeSliderRange : kBalanceSliderRange;
        auto* slider = new QSlider(volume ? Qt::Vertical : Qt::Horizontal, parent);
        m_mixerSliders[i] = slider;
        slider->setObjectName(QString::fromLatin1(names[i]));
        slider->setRange(range.min, range.max);
        // The loudest end, the minimum, is at the top.
        slider->setInvertedAppearance(volume);
        // A volume slider starts at its range's minimum, which the inverted appearance puts at the
        // top; a balance slider starts at half the range's span.
        slider->setValue(volume ? range.min : (range.max - range.min) / 2);
        if (volume)
            slider->setFixedHeight(48);
        else
            slider->setFixedWidth(60);
        const MixerSide side = i < 2 ? MixerSide::Record : MixerSide::Playback;
        // Each lambda captures its own side and kind by value, so every slider reports only to its
        // own side; readMixerSide blocks these signals while it places a slider, so a read from
        // the mixer is not written back.
        connect(slider, &QSlider::valueChanged, this, [this, side, volume] {
            if (volume)
                mixerVolumeMoved(side);
            else
                mixerBalanceMoved(side);
        });
        row->addWidget(slider);
    }
    auto* source = new TCoolButton(ControlVariant::Editor, parent);
    source->setObjectName(QStringLiteral("RecSourceButton"));
    source->setCaption(QStringLiteral("Rec Device"));
    source->setTransparent(true);
    source->setMinimumSize(72, 26);
    // Every input is its own single source: the device is chosen in the preferences.
    connect(source, &TCoolButton::OnClick, this, [this] { notAvailable(QStringLiteral("Preferences")); });
    row->addWidget(source);
    m_sourceLabel = new QLabel(parent);
    m_sourceLabel->setObjectName(QStringLiteral("RecSourceLabel"));
    row->addWidget(m_sourceLabel);

    // Without a mixer the widgets still exist, but nothing is read and no news is asked for.
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    // The window is registered before the news thread starts. A thread that cannot start is only
    // logged; the sliders and the source name are still read once here.
    mixer->SetVXMixCallbackWindow(this);
    if (const int code = mixer->CreateVXMixCallbackThread())
        qCWarning(lcCommon) << "the mixer's news cannot be had:" << code;
    showSourceName();
    readMixerSide(MixerSide::Record);
    readMixerSide(MixerSide::Playback);
}

void TMainForm::showSourceName()
{
    // Always asks for input source 0; on a failed read any partial text is cleared, so the label
    // goes blank.
    QString name;
    if (m_services.mixer && m_services.mixer->GetInputSourceDescription(0, &name) != 0)
        name.clear();
    m_sourceLabel->setText(name);
}

// Returns true for the three mixer news kinds, whatever came of handling them, and false for any
// other message.
bool TMainForm::mixerMessage(const platform::PostedMessage& message)
{
    namespace news = platform::audio::MixerMessage;
    switch (message.message()) {
    case news::OutputVolumeChanged:
        readMixerSide(MixerSide::Playback);
        return true;
    case news::InputVolumeChanged:
        readMixerSide(MixerSide::Record);
        return true;
    case news::RecordSourceChanged: {
        int sources = 0;
        // The source index in lParam must lie in 0..sources-1 and the count must be read;
        // otherwise the news is dropped, though still reported as handled.
        if (m_services.mixer && m_services.mixer->GetNumberOfInputSources(&sources) == 0 && message.lParam() >= 0 &&
            message.lParam() < sources) {
            showSourceName();
            // Only the volume slider is read again here; the balance slider keeps its position.
            readMixerSide(MixerSide::Record, false);
        }
        return true;
    }
    default:
        return false;
    }
}

// Dereferences the mixer without a check, so callers must have found m_services.mixer non-null
// first, as readMixerSide and mixerVolumeMoved do.
uint32_t TMainForm::mixerBound(MixerSide side)
{
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    MixerLibrary& mixer = *m_services.mixer;
    const bool input = side == MixerSide::Record;
    const int code =
        input ? mixer.GetInputVolumeBounds(&minimum, &maximum) : mixer.GetOutputVolumeBounds(&minimum, &maximum);
    return volumeBound(code, maximum, input);
}

void TMainForm::readMixerSide(MixerSide side, bool withBalance)
{
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    ChannelValues values;
    // A failed read is only logged, and both sliders stay where they are.
    if (const int code = readVolumes(*mixer, side == MixerSide::Record, values)) {
        qCWarning(lcCommon) << "the mixer's volumes cannot be read:" << code;
        return;
    }
    {
        const QSignalBlocker quiet(volumeSlider(side));
        // The slider follows the louder channel: left 30000 and right 20000 place it by 30000.
        volumeSlider(side)->setValue(volumeSliderPosition(std::max(values.left, values.right), mixerBound(side)));
    }
    if (withBalance) {
        const QSignalBlocker quiet(balanceSlider(side));
        balanceSlider(side)->setValue(balanceSliderPosition(values.left, values.right));
    }
}

void TMainForm::mixerVolumeMoved(MixerSide side)
{
    // Focus goes back to the current display after a slider move.
    if (TQzv32WaveDisplay* display = currentDisplay())
        display->setFocus();
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    const bool input = side == MixerSide::Record;
    const uint32_t volume = volumeFromSlider(volumeSlider(side)->value(), mixerBound(side));
    ChannelValues present;
    // The read's code is ignored; it only decides mono. If both reads fail, mono is true and one
    // channel is written.
    readVolumes(*mixer, input, present);
    int code = 0;
    if (present.mono) {
        code = writeVolumes(*mixer, input, 1, volume, volume);
    } else {
        // A stereo side splits the new volume between its channels by the balance slider's present
        // position.
        const auto [left, right] = splitByBalance(volume, balanceSlider(side)->value());
        code = writeVolumes(*mixer, input, 2, left, right);
    }
    if (code)
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
}

void TMainForm::mixerBalanceMoved(MixerSide side)
{
    if (TQzv32WaveDisplay* display = currentDisplay())
        display->setFocus();
    MixerLibrary* mixer = m_services.mixer;
    if (!mixer)
        return;
    const bool input = side == MixerSide::Record;
    ChannelValues present;
    // Unlike readMixerSide, a failed read here is shown to the user, and nothing is written.
    if (const int code = readVolumes(*mixer, input, present)) {
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
        return;
    }
    // One channel has no balance.
    if (present.mono)
        return;
    // The new pair comes from the balance position and the channels' present values.
    const auto [left, right] = volumesForBalance(balanceSlider(side)->value(), present.left, present.right);
    if (const int code = writeVolumes(*mixer, input, 2, left, right))
        ShowMappedError(m_services.messages, code, MixerErrorToMessageId);
}
