#pragma once
// File > Preferences... and the Rec Device button without the windows: the window shown on its
// General or Devices page, and a new choice of device applied to the sound card's mixer (the next
// device tried when the chosen one cannot be selected), to the recording-format dialog and to the
// level test.

#include "common/PreferencesCore.h"

namespace platform {
class Messages;
namespace audio {
class MixerLibrary;
}
} // namespace platform

class EditorPreferences;

// The main window's side of the command.
class PreferencesHost {
public:
    virtual ~PreferencesHost();
    virtual bool busy() const = 0;
    virtual void setBusy(bool busy) = 0;
    virtual bool recording() const = 0;
    virtual bool playingOrPaused() const = 0;
    // Shows the preferences window modally on its General or Devices page: true after OK.
    virtual bool showPreferences(bool devicesPage) = 0;
    virtual bool levelTestRunning() const = 0;
    virtual void stopLevelTest() = 0;
    virtual void startLevelTest() = 0;
    virtual void StopPlayback() = 0;
    // Another recording device: the recording-format dialog's lists are made for it, and the record
    // source's name and volume are read from the mixer's device (selected false: none could be
    // selected, the name is cleared).
    virtual void recordingDeviceChanged(bool selected) = 0;
    // Another playback device: the playback volume is read from the mixer's device.
    virtual void playbackDeviceChanged() = 0;
};

// The device of the preferences as the mixer knows it: -1 follows the system's preferred device.
int mixerDeviceIndex(PreferencesCore& preferences, DeviceDirection direction);

// Selects the device in the mixer, else the first of its devices that can be selected: 0, or the
// mixer's code of the last failure.
int selectMixerDevice(platform::audio::MixerLibrary& mixer, DeviceDirection direction, int index);

class PreferencesCommand {
public:
    // mixer may be null: the devices are then only the engine's. Everything outlives the command.
    PreferencesCommand(PreferencesHost& host, EditorPreferences& preferences, platform::audio::MixerLibrary* mixer,
                       const platform::Messages& messages);

    // File > Preferences... (General page) and the Rec Device button (Devices page): nothing while
    // busy, recording or playing.
    void FilePreferencesMenuClick(bool devicesPage);

private:
    PreferencesHost& m_host;
    EditorPreferences& m_preferences;
    platform::audio::MixerLibrary* m_mixer;
    const platform::Messages& m_messages;
};
