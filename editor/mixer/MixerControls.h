#pragma once
// The main window's mixer controls: the record and playback volume and balance sliders on the
// chosen devices, the record source's button and name, and the mixer's news of changes made
// elsewhere. MixerSliders.h holds the arithmetic; a read that fails leaves a slider where it is
// and is logged, a change that fails is told.

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

class QBoxLayout;
class QLabel;
class QSlider;
class QWidget;

namespace platform {
class Messages;
class PostedMessage;
namespace audio {
class MixerLibrary;
}
} // namespace platform

struct MixerServices {
    // The sound card's mixer with the devices chosen; null: the sliders do nothing.
    platform::audio::MixerLibrary* mixer = nullptr;
    // Where the mixer posts its news, which comes back through handle().
    QObject* callbackWindow = nullptr;
    const platform::Messages& messages;
    // A slider was moved: the keys go back to the document's display.
    std::function<void()> sliderMoved;
    // The record source button: the input is chosen on the preferences' Devices page.
    std::function<void()> chooseSource;
};

class MixerControls : public QObject {
public:
    // Adds the sliders, the source button and its label to row, as children of parent.
    MixerControls(QWidget& parent, QBoxLayout& row, const MixerServices& services);

    // The mixer's news of a volume or source changed elsewhere; false for any other message.
    bool handle(const platform::PostedMessage& message);

    // The mixer works on another recording device: its name and volume are shown, or no name when
    // none could be selected.
    void inputDeviceChanged(bool selected);
    // The mixer works on another playback device: its volume is shown.
    void outputDeviceChanged() { read(Side::Playback); }

private:
    // A slider moved by the user: the device takes the volumes it stands for.
    void RecordVolumeTrackBarScroll();
    void RecordBalanceTrackBarScroll();
    void PlaybackVolumeTrackBarScroll();
    void PlaybackBalanceTrackBarScroll();
    void RecSourceButtonClick();

    enum class Side { Playback, Record };
    // The side's volume (and balance) sliders from the device.
    void read(Side side, bool withBalance = true);
    void volumeMoved(Side side);
    void balanceMoved(Side side);
    uint32_t bound(Side side);
    QSlider* volumeSlider(Side side) const { return m_sliders[side == Side::Record ? 0 : 2]; }
    QSlider* balanceSlider(Side side) const { return m_sliders[side == Side::Record ? 1 : 3]; }
    void showSourceName();

    MixerServices m_services;
    // Record volume and balance, playback volume and balance.
    std::array<QSlider*, 4> m_sliders{};
    QLabel* m_sourceLabel = nullptr;
};
