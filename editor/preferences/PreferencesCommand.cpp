/*
 * Applies the outcome of the preferences window to the running editor. The command snapshots the
 * stored input and output choices, shows the window, and after OK compares the snapshots to find a
 * changed device. It then selects that device in the mixer, falling back to any other device that
 * can be selected, and tells the host so it reloads names and volumes. The level test is stopped
 * around the change and restarted when it is always wanted. The host's busy flag is held for the
 * whole command.
 */
#include "editor/preferences/PreferencesCommand.h"

#include "common/EditorPreferences.h"
#include "common/ErrCodes.h"
#include "common/Log.h"
#include "platform/audio/MixerLibrary.h"

#include <utility>

PreferencesHost::~PreferencesHost() = default;

int mixerDeviceIndex(PreferencesCore& preferences, DeviceDirection direction)
{
    const bool input = direction == DeviceDirection::Input;
    const DeviceChoice& choice = input ? preferences.inputDevices() : preferences.outputDevices();
    // A negative stored index means no particular device was chosen.
    if (choice.storedIndex() < 0)
        return -1;
    return input ? preferences.GetInputDeviceIndex() : preferences.GetOutputDeviceIndex();
}

int selectMixerDevice(platform::audio::MixerLibrary& mixer, DeviceDirection direction, int index)
{
    const bool input = direction == DeviceDirection::Input;
    const auto select = [&](int i) { return input ? mixer.SelectInputDevice(i) : mixer.SelectOutputDevice(i); };
    int result = select(index);
    const int count = input ? mixer.GetNumberOfInputDevices() : mixer.GetNumberOfOutputDevices();
    // Candidates are tried in ascending order, skipping the one that already failed. For example,
    // index 2 failing with four devices tries 0, 1 and 3, stopping at the first success. Index -1
    // never matches, so every device is tried.
    for (int i = 0; result != 0 && i < count; ++i) {
        if (i == index)
            continue;
        result = select(i);
        if (result == 0)
            qCInfo(lcCommon) << "the mixer took device" << i << "in place of" << index;
    }
    return result;
}

PreferencesCommand::PreferencesCommand(PreferencesHost& host, EditorPreferences& preferences,
                                       platform::audio::MixerLibrary* mixer, const platform::Messages& messages)
    : m_host(host)
    , m_preferences(preferences)
    , m_mixer(mixer)
    , m_messages(messages)
{
}

void PreferencesCommand::FilePreferencesMenuClick(bool devicesPage)
{
    if (m_host.busy() || m_host.recording() || m_host.playingOrPaused())
        return;
    m_host.setBusy(true);
    // Both index and name are compared, so a different device that lands at the same position
    // still counts as a change.
    const auto stored = [](const DeviceChoice& choice) { return std::pair(choice.storedIndex(), choice.storedName()); };
    const auto input = stored(m_preferences.inputDevices());
    const auto output = stored(m_preferences.outputDevices());
    // On Cancel, nothing was changed, so only the busy flag is cleared.
    if (!m_host.showPreferences(devicesPage)) {
        m_host.setBusy(false);
        return;
    }
    // The engine takes a new input for its next capture: a running level test starts again on it.
    m_host.stopLevelTest();
    if (stored(m_preferences.inputDevices()) != input) {
        int code = 0;
        if (m_mixer) {
            code = selectMixerDevice(*m_mixer, DeviceDirection::Input,
                                     mixerDeviceIndex(m_preferences, DeviceDirection::Input));
            if (code != 0)
                ShowMappedError(m_messages, code, MixerErrorToMessageId);
        }
        // Without a mixer, code stays 0 and the host treats the new input as selected.
        m_host.recordingDeviceChanged(code == 0);
    }
    if (stored(m_preferences.outputDevices()) != output) {
        // Playback is stopped before its device changes under it.
        m_host.StopPlayback();
        if (m_mixer) {
            if (const int code = selectMixerDevice(*m_mixer, DeviceDirection::Output,
                                                   mixerDeviceIndex(m_preferences, DeviceDirection::Output)))
                ShowMappedError(m_messages, code, MixerErrorToMessageId);
        }
        m_host.playbackDeviceChanged();
    }
    // This also restarts a test that was stopped above only because OK was pressed.
    if (m_preferences.GetAlwaysTestLevels() && !m_host.levelTestRunning())
        m_host.startLevelTest();
    m_host.setBusy(false);
}
