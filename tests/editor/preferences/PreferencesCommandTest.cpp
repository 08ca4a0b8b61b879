// File > Preferences... and the Rec Device button without the window: the page asked for, what a
// new choice of device does to the mixer (with the next device tried when one cannot be
// selected), to the recording formats and to the level test, and when the command does nothing.
#include "editor/preferences/PreferencesCommand.h"

#include "common/EditorMessages.h"
#include "common/EditorPreferences.h"
#include "editor/ErrCodes.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/FakeMixerBackend.h"
#include "platform/audio/MixerLibrary.h"
#include "platform/audio/VirtualBackend.h"
#include "platform/settings/MemorySettingsStore.h"
#include "platform/ui/Messages.h"
#include "tests/support/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace platform::audio;

namespace {

// Builds a two-channel mixer device, left and right, each at half of NormalVolume.
MixerDevice device(const QString& name, const QString& description)
{
    MixerDevice d;
    d.name = name;
    d.description = description;
    d.sides = {ChannelSide::Left, ChannelSide::Right};
    d.volumes = {MixerBackend::NormalVolume / 2, MixerBackend::NormalVolume / 2};
    return d;
}

// Logs each call the command makes as a phrase in calls, so a test compares the whole sequence;
// the flags answer the command's questions. A null choose makes showPreferences return false, as
// Cancel does.
struct RecordingHost : PreferencesHost {
    bool busy() const override { return busyFlag; }
    void setBusy(bool on) override
    {
        busyFlag = on;
        calls << (on ? "busy" : "idle");
    }
    bool recording() const override { return isRecording; }
    bool playingOrPaused() const override { return isPlaying; }
    bool showPreferences(bool devicesPage) override
    {
        calls << (devicesPage ? "window on Devices" : "window on General");
        return choose ? choose() : false;
    }
    bool levelTestRunning() const override { return levelTest; }
    void stopLevelTest() override
    {
        levelTest = false;
        calls << "stop level test";
    }
    void startLevelTest() override
    {
        levelTest = true;
        calls << "start level test";
    }
    void StopPlayback() override { calls << "stop playback"; }
    void recordingDeviceChanged(bool selected) override
    {
        calls << (selected ? "recording device shown" : "no recording device");
    }
    void playbackDeviceChanged() override { calls << "playback device shown"; }

    bool busyFlag = false;
    bool isRecording = false;
    bool isPlaying = false;
    bool levelTest = false;
    std::function<bool()> choose; // the window's OK with a choice; null: Cancel
    QStringList calls;
};

class PreferencesCommandTest : public testing::Test {
protected:
    // Positions chosen in the tests refer to these engine lists: input 1 is Microphone, input 2
    // the headset, output 1 Speakers.
    void SetUp() override
    {
        // Both list the server's devices in its order.
        backend.setInputDevices({{"line", "Line In"}, {"mic", "Microphone"}, {"usb", "USB Headset"}});
        backend.setOutputDevices({{"phones", "Headphones"}, {"speakers", "Speakers"}});
        // The mixer sees one input fewer than the engine: the headset is gone from it.
        mixerBackend->addDevice(MixerDirection::Input, device("mic", "Microphone"));
        mixerBackend->addDevice(MixerDirection::Input, device("line", "Line In"));
        mixerBackend->addDevice(MixerDirection::Output, device("speakers", "Speakers"));
        mixerBackend->addDevice(MixerDirection::Output, device("phones", "Headphones"));
        mixer = std::make_unique<MixerLibrary>(mixerBackend);
        // Loaded before any test so the stored positions the tests read are set.
        preferences.load();
    }
    void TearDown() override { EXPECT_TRUE(interaction.allConsumed()); }

    // The window's OK with the entries of the device lists at these positions.
    std::function<bool()> choose(int input, int output, bool alwaysTestLevels = false)
    {
        return [=, this] {
            EditorPreferencesChoice choice;
            choice.tempFolder = preferences.GetTempPath();
            choice.ripFolder = preferences.GetRipFolder();
            choice.alwaysTestLevels = alwaysTestLevels;
            choice.inputPosition = input;
            choice.outputPosition = output;
            return preferences.accept(choice);
        };
    }

    // The description the mixer gives for input source 0.
    QString mixerInput()
    {
        QString name;
        mixer->GetInputSourceDescription(0, &name);
        return name;
    }

    VirtualBackend backend;
    AudioEngine engine{backend};
    testsupport::ScriptedInteraction interaction;
    platform::Messages messages = makeEditorMessages(interaction);
    platform::MemorySettingsStore store;
    EditorPreferences preferences{store, engine, messages, editor::PlayerErrorToMessageId};
    std::shared_ptr<FakeMixerBackend> mixerBackend = std::make_shared<FakeMixerBackend>();
    std::unique_ptr<MixerLibrary> mixer;
    RecordingHost host;
    // Built with no mixer, so none of its runs touch a mixer.
    PreferencesCommand command{host, preferences, nullptr, messages};
};

} // namespace

TEST_F(PreferencesCommandTest, ANewDeviceGoesToTheMixerAndTheLevelTestStartsAgain)
{
    PreferencesCommand withMixer(host, preferences, mixer.get(), messages);
    ASSERT_EQ(selectMixerDevice(*mixer, DeviceDirection::Input, -1), 0);
    ASSERT_EQ(selectMixerDevice(*mixer, DeviceDirection::Output, -1), 0);
    host.levelTest = true;
    // Microphone and Speakers with level testing on: the test is stopped before the devices change
    // and started again after both are shown.
    host.choose = choose(1, 1, true);
    withMixer.FilePreferencesMenuClick(true);
    EXPECT_EQ(host.calls, (QStringList{"busy", "window on Devices", "stop level test", "recording device shown",
                                       "stop playback", "playback device shown", "start level test", "idle"}));
    EXPECT_EQ(mixerInput(), "Microphone");

    // The headset the mixer does not have: its first device is taken instead.
    host.calls.clear();
    // Output stays at position 1, so no playback steps appear, and with the level-test flag off
    // the test is not restarted.
    host.choose = choose(2, 1, false);
    withMixer.FilePreferencesMenuClick(false);
    EXPECT_EQ(host.calls, (QStringList{"busy", "window on General", "stop level test", "recording device shown",
                                       "idle"}));
    EXPECT_EQ(mixerInput(), "Line In");
    EXPECT_EQ(preferences.inputDevices().storedName(), "usb") << "the choice stays the user's";
}

TEST_F(PreferencesCommandTest, NothingChangesWithoutOkOrWhileBusy)
{
    struct Case {
        const char* name;
        bool busy;
        bool recording;
        bool playing;
        bool ok;
        QStringList calls;
    };
    // While busy, recording or playing the command does nothing, not even showing the window;
    // Cancel shows it between busy and idle only.
    const Case cases[] = {
        {"busy", true, false, false, true, {}},
        {"recording", false, true, false, true, {}},
        {"playing", false, false, true, true, {}},
        {"cancelled", false, false, false, false, {"busy", "window on General", "idle"}},
        {"OK without a change", false, false, false, true, {"busy", "window on General", "stop level test", "idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.calls.clear();
        host.busyFlag = c.busy;
        host.isRecording = c.recording;
        host.isPlaying = c.playing;
        const int input = preferences.inputDevices().storedPosition();
        const int output = preferences.outputDevices().storedPosition();
        // Choosing the stored positions makes OK a choice with no change; the level test is still
        // stopped.
        host.choose = c.ok ? choose(input, output) : std::function<bool()>();
        command.FilePreferencesMenuClick(false);
        EXPECT_EQ(host.calls, c.calls);
    }
}

TEST_F(PreferencesCommandTest, AMixerWithoutDevicesIsTold)
{
    auto empty = std::make_shared<FakeMixerBackend>();
    MixerLibrary none(empty);
    PreferencesCommand withEmptyMixer(host, preferences, &none, messages);
    // Both expected messages are answered OK in this order; the host is still told of each device,
    // and the preferences keep positions 1 and 0.
    host.choose = choose(1, 0);
    interaction.expectMessageBox(platform::IDOK, "Mixer Error");
    interaction.expectMessageBox(platform::IDOK, "Invalid output device index");
    withEmptyMixer.FilePreferencesMenuClick(true);
    EXPECT_TRUE(host.calls.contains("no recording device"));
    EXPECT_TRUE(host.calls.contains("playback device shown"));
    EXPECT_EQ(mixerDeviceIndex(preferences, DeviceDirection::Input), 1);
    EXPECT_EQ(mixerDeviceIndex(preferences, DeviceDirection::Output), 0);
}
