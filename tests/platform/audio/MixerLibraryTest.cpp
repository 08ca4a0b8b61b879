// The mixer library on the mixer in memory: volume values, result codes, channel layouts, the
// single record source, and which changes are reported. The same rules against the sound server
// are in MixerContractTest.cpp.
#include "platform/audio/FakeMixerBackend.h"
#include "platform/audio/MixerLibrary.h"

#include "tests/platform/audio/MessageRecorder.h"
#include "tests/platform/audio/PulseTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

using namespace platform::audio;
using testsupport::MessageRecorder;

namespace {

constexpr auto Out = MixerDirection::Output;
constexpr auto In = MixerDirection::Input;
constexpr auto L = ChannelSide::Left;
constexpr auto R = ChannelSide::Right;
constexpr auto O = ChannelSide::Other;
// The server's volume for 100 %. valueFromVolume maps it to 65535, and anything above it maps to
// 65535 too, so the library never reports or writes amplification.
constexpr uint32_t Norm = MixerBackend::NormalVolume;

// Builds a device as the fake mixer lists it. `sides` gives each channel's place, and `volumes` is
// left empty unless the caller gives one per channel.
MixerDevice device(const QString& name, const QString& description, std::vector<ChannelSide> sides,
                   std::vector<uint32_t> volumes = {})
{
    MixerDevice d;
    d.name = name;
    d.description = description;
    d.sides = std::move(sides);
    d.volumes = std::move(volumes);
    return d;
}

// Each test gets a fresh fake mixer and a library over it. The fake stays reachable through
// `fake`, so a test can change devices, defaults and volumes behind the library's back.
class MixerOnFake : public testing::Test {
protected:
    void SetUp() override { build(); }

    // A new library on a new mixer with two outputs and two inputs.
    void build()
    {
        // The old library goes first, so it and any thread it started are gone before the fake it
        // watched is replaced.
        mixer.reset();
        fake = std::make_shared<FakeMixerBackend>();
        // The library lists devices by name, not by the order they were added. Outputs: 0 =
        // headphones, 1 = speakers. Inputs: 0 = line, 1 = mic.
        fake->addDevice(Out, device("speakers", "Speakers", {L, R}));
        fake->addDevice(Out, device("headphones", "Headphones", {L, R}));
        fake->addDevice(In, device("mic", "Microphone", {O}));
        fake->addDevice(In, device("line", "Line In", {L, R}));
        // Index -1 selects these defaults: speakers for output, line for input.
        fake->setDefaultDevice(Out, "speakers");
        fake->setDefaultDevice(In, "line");
        mixer = std::make_unique<MixerLibrary>(fake);
    }

    // Both steps are needed: the window alone reports nothing, as
    // NothingIsReportedWithoutTheThreadOrAfterDeselecting shows.
    void watch()
    {
        mixer->SetVXMixCallbackWindow(&window);
        mixer->CreateVXMixCallbackThread();
    }

    // Gives the library's thread time to report what it would report.
    void settle() { pulsetest::waitUntil([] { return false; }, 150); }

    // Replaced by build() in SetUp; only the object made there is ever used.
    std::shared_ptr<FakeMixerBackend> fake = std::make_shared<FakeMixerBackend>();
    std::unique_ptr<MixerLibrary> mixer;
    // Collects the library's messages with their thread and parameters, and counts them per
    // message number.
    MessageRecorder window;
};

} // namespace

// Reads map onto 0..65535 with no rounding loss. Every value written comes back unchanged, and
// every volume at or above Norm reads 65535.
TEST(MixerVolumeValue, MapsTheServersVolumeOntoTheBoundsExactly)
{
    struct Case {
        uint32_t volume, value;
    };
    const Case cases[] = {
        {0, 0}, {1, 1}, {32768, 32768}, {Norm - 1, 65534}, {Norm, 65535}, {Norm * 3 / 2, 65535}, {0xFFFFFFFF, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixerLibrary::valueFromVolume(c.volume), c.value) << c.volume;
    EXPECT_EQ(MixerLibrary::volumeFromValue(65535), Norm);
    EXPECT_EQ(MixerLibrary::volumeFromValue(70000), Norm); // clamped: never amplifies
    // Every one of the 65536 values, not a sample of them, must survive volumeFromValue then
    // valueFromVolume unchanged.
    for (uint32_t value = 0; value <= 65535; ++value)
        ASSERT_EQ(MixerLibrary::valueFromVolume(MixerLibrary::volumeFromValue(value)), value);
}

// Index 0 is the first name in order, not the first added or the default. -1 picks the default
// device.
TEST_F(MixerOnFake, DevicesAreCountedAndSelectedByIndexInNameOrder)
{
    EXPECT_EQ(mixer->GetNumberOfOutputDevices(), 2);
    EXPECT_EQ(mixer->GetNumberOfInputDevices(), 2);
    QString name;
    ASSERT_EQ(mixer->SelectInputDevice(0), 0);
    ASSERT_EQ(mixer->GetInputSourceDescription(0, &name), 0);
    EXPECT_EQ(name, "Line In"); // "line" sorts before "mic"
    ASSERT_EQ(mixer->SelectInputDevice(-1), 0);
    ASSERT_EQ(mixer->GetInputSourceDescription(0, &name), 0);
    EXPECT_EQ(name, "Line In"); // the default
    ASSERT_EQ(mixer->SelectInputDevice(1), 0);
    ASSERT_EQ(mixer->GetInputSourceDescription(0, &name), 0);
    EXPECT_EQ(name, "Microphone");
}

// The codes, as these cases fix them: output side 103 bad index, 104 device gone, 105 no server,
// 106 none selected, 115 bounds without a device. Input side 111, 112, 113, 114 and 116 match
// these. 108 is a refused change, 109 a bad argument.
TEST_F(MixerOnFake, CallsGiveTheCodeOfWhatIsWrong)
{
    uint32_t a = 0, b = 0;
    int n = 0;
    QString text;
    struct Case {
        const char* what;
        std::function<void()> before;
        std::function<int()> call;
        int code;
    };
    // Index 0 on each side: headphones and line, neither of them the default.
    const auto selectBoth = [&] {
        mixer->SelectOutputDevice(0);
        mixer->SelectInputDevice(0);
    };
    // Removes exactly the two devices selectBoth chose, so later calls find their selection gone
    // rather than never made.
    const auto goneBoth = [&] {
        selectBoth();
        fake->removeDevice(Out, "headphones");
        fake->removeDevice(In, "line");
    };
    const Case cases[] = {
        {"output volume, none selected", {}, [&] { return mixer->GetCurrentOutputVolSetting(2, &a, &b); }, 106},
        {"set output volume, none selected", {}, [&] { return mixer->SetCurrentOutputVolSetting(2, 1, 1); }, 106},
        {"output bounds, none selected", {}, [&] { return mixer->GetOutputVolumeBounds(nullptr, &a); }, 115},
        {"input volume, none selected", {}, [&] { return mixer->GetCurrentInputVolSetting(2, &a, &b); }, 114},
        {"input bounds, none selected", {}, [&] { return mixer->GetInputVolumeBounds(nullptr, &a); }, 116},
        {"sources, none selected", {}, [&] { return mixer->GetNumberOfInputSources(&n); }, 114},
        {"output index too large", {}, [&] { return mixer->SelectOutputDevice(2); }, 103},
        {"output index below -1", {}, [&] { return mixer->SelectOutputDevice(-2); }, 103},
        {"input index too large", {}, [&] { return mixer->SelectInputDevice(2); }, 111},
        {"default output missing", [&] { fake->setDefaultDevice(Out, "unplugged"); },
         [&] { return mixer->SelectOutputDevice(-1); }, 103},
        {"default input missing", [&] { fake->setDefaultDevice(In, {}); }, [&] { return mixer->SelectInputDevice(-1); }, 111},
        {"output gone", goneBoth, [&] { return mixer->GetCurrentOutputVolSetting(2, &a, &b); }, 104},
        {"set output gone", goneBoth, [&] { return mixer->SetCurrentOutputVolSetting(2, 1, 1); }, 104},
        {"output bounds gone", goneBoth, [&] { return mixer->GetOutputVolumeBounds(&a, &b); }, 115},
        {"input gone", goneBoth, [&] { return mixer->GetCurrentInputVolSetting(1, &a, nullptr); }, 112},
        {"source name gone", goneBoth, [&] { return mixer->GetInputSourceDescription(0, &text); }, 112},
        {"input bounds gone", goneBoth, [&] { return mixer->GetInputVolumeBounds(&a, &b); }, 116},
        {"three channels", selectBoth, [&] { return mixer->GetCurrentOutputVolSetting(3, &a, &b); }, 109},
        {"no right out argument", selectBoth, [&] { return mixer->GetCurrentInputVolSetting(2, &a, nullptr); }, 109},
        {"set zero channels", selectBoth, [&] { return mixer->SetCurrentInputVolSetting(0, 1, 1); }, 109},
        {"source 1 of 1", selectBoth, [&] { return mixer->SelectInputSource(1); }, 109},
        {"no count argument", selectBoth, [&] { return mixer->GetNumberOfInputSources(nullptr); }, 109},
        {"server refuses", [&] { selectBoth(); fake->setRefusingChanges(true); },
         [&] { return mixer->SetCurrentOutputVolSetting(2, 1, 1); }, 108},
        {"no server, select output", [&] { fake->setServerRunning(false); },
         [&] { return mixer->SelectOutputDevice(0); }, 105},
        {"no server, select input", [&] { fake->setServerRunning(false); }, [&] { return mixer->SelectInputDevice(0); }, 113},
        {"no server, output volume", [&] { selectBoth(); fake->setServerRunning(false); },
         [&] { return mixer->GetCurrentOutputVolSetting(2, &a, &b); }, 105},
        {"no server, set input volume", [&] { selectBoth(); fake->setServerRunning(false); },
         [&] { return mixer->SetCurrentInputVolSetting(2, 1, 1); }, 113},
        {"no server, output count", [&] { fake->setServerRunning(false); }, [&] { return mixer->GetNumberOfOutputDevices(); }, 0},
        {"deselected output", [&] { selectBoth(); mixer->DeselectOutputDevice(); },
         [&] { return mixer->GetCurrentOutputVolSetting(2, &a, &b); }, 106},
        {"deselected input", [&] { selectBoth(); mixer->DeselectInputDevice(); },
         [&] { return mixer->GetMicrophoneSourceIndex(&n); }, 114},
    };
    // build() runs before every case, so a removed device, a stopped server or a refusing fake
    // from one case never reaches the next.
    for (const Case& c : cases) {
        build();
        if (c.before)
            c.before();
        EXPECT_EQ(c.call(), c.code) << c.what;
    }
}

// Reads take the louder channel of each side. Writes set every channel of a side, and the sideless
// channels take the louder of the two values. Example 5.1: left channels quarter and half read
// 32768, right quarter and 0 read 16384. Setting 30000/50000 writes v30k to left, v50k to right
// and v50k to centre and bass.
TEST_F(MixerOnFake, ChannelLayoutsMapOntoLeftAndRight)
{
    // These read back as 32768 and 16384, the values the cases expect.
    const uint32_t half = Norm / 2, quarter = Norm / 4;
    struct Case {
        const char* what;
        std::vector<ChannelSide> sides;
        std::vector<uint32_t> volumes;
        int channels;
        int code;
        uint32_t left, right; // read back
        uint32_t setLeft, setRight;
        std::vector<uint32_t> written;
    };
    // The exact volumes that 30000 and 50000 become, so the written vectors can be compared with
    // no tolerance.
    const uint32_t v30k = MixerLibrary::volumeFromValue(30000), v50k = MixerLibrary::volumeFromValue(50000);
    const Case cases[] = {
        {"stereo", {L, R}, {half, quarter}, 2, 0, 32768, 16384, 30000, 50000, {v30k, v50k}},
        {"stereo read as one", {L, R}, {half, quarter}, 1, 0, 32768, 32768, 30000, 0, {v30k, v30k}},
        {"mono", {O}, {half}, 1, 0, 32768, 32768, 50000, 0, {v50k}},
        {"mono asked for two", {O}, {half}, 2, 107, 0, 0, 1, 1, {half}},
        {"above 100 % reads as the maximum", {L, R}, {Norm * 2, Norm}, 2, 0, 65535, 65535, 65535, 70000, {Norm, Norm}},
        {"5.1: front and rear per side, centre and bass take the louder",
         {L, R, O, O, L, R}, {quarter, quarter, 0, 0, half, 0}, 2, 0, 32768, 16384, 30000, 50000,
         {v30k, v50k, v50k, v50k, v30k, v50k}},
        {"no sides: first and second channel", {O, O, O}, {half, quarter, Norm}, 2, 0, 32768, 16384, 30000, 50000,
         {v30k, v50k, v50k}},
    };
    for (const Case& c : cases) {
        // "z_layout" sorts after headphones and speakers, so it is always output index 2.
        fake->addDevice(Out, device("z_layout", "Layout", c.sides, c.volumes));
        ASSERT_EQ(mixer->SelectOutputDevice(2), 0);
        uint32_t left = 0, right = 0;
        EXPECT_EQ(mixer->GetCurrentOutputVolSetting(c.channels, &left, &right), c.code) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(left, c.left) << c.what;
            EXPECT_EQ(right, c.right) << c.what;
        }
        // A one-channel write copies setLeft to every channel; setRight is ignored. A refused
        // layout (107) writes nothing, so the mono case keeps its volume of half.
        EXPECT_EQ(mixer->SetCurrentOutputVolSetting(c.channels, c.setLeft, c.setRight), c.code) << c.what;
        EXPECT_EQ(fake->device(Out, "z_layout").volumes, c.written) << c.what;
        // Removed again so the next case's device is once more the only one at index 2.
        fake->removeDevice(Out, "z_layout");
    }
}

TEST_F(MixerOnFake, TheInputDeviceIsItsOwnSingleSource)
{
    // Seventy characters: the description read back is cut to its first 64.
    const QString longName = QString(70, QChar('n'));
    // "a_long" sorts first, so index 0 is this device and not the line input.
    fake->addDevice(In, device("a_long", longName, {L, R}));
    ASSERT_EQ(mixer->SelectInputDevice(0), 0);
    int count = -1, microphone = -1;
    QString name;
    EXPECT_EQ(mixer->GetNumberOfInputSources(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mixer->GetInputSourceDescription(0, &name), 0);
    EXPECT_EQ(name, longName.left(64));
    // One source only: index 1 is never selected.
    EXPECT_TRUE(mixer->IsCurrentInputSourceSelected(0));
    EXPECT_FALSE(mixer->IsCurrentInputSourceSelected(1));
    EXPECT_EQ(mixer->SelectInputSource(0), 0);
    EXPECT_EQ(mixer->GetMicrophoneSourceIndex(&microphone), 0);
    EXPECT_EQ(microphone, 0);
    // Starting values that the call must overwrite, so a call that wrote neither would fail.
    uint32_t minimum = 1, maximum = 0;
    EXPECT_EQ(mixer->GetInputVolumeBounds(&minimum, &maximum), 0);
    EXPECT_EQ(minimum, 0u);
    EXPECT_EQ(maximum, 65535u);
}

// Changes to the selected devices are reported as 0x7E9 for output volume, 0x7EA for input volume
// and 0x7EB for the input's port. The library's own writes, and changes to devices not chosen, are
// not reported.
TEST_F(MixerOnFake, ReportsOtherProgramsChangesButNotItsOwn)
{
    watch();
    // Index 0 is headphones, not the default speakers, so the outside change to speakers below is
    // to another device.
    ASSERT_EQ(mixer->SelectOutputDevice(0), 0); // headphones
    ASSERT_EQ(mixer->SelectInputDevice(-1), 0); // the default: line
    ASSERT_EQ(mixer->SetCurrentOutputVolSetting(2, 1000, 2000), 0);
    ASSERT_EQ(mixer->SetCurrentInputVolSetting(1, 3000, 0), 0);
    fake->setVolumesFromOutside(Out, "speakers", {1, 1}); // not the chosen device
    fake->setPort(In, "mic", "jack");                    // nor this one
    // Waits long enough for any message the library might wrongly send.
    settle();
    EXPECT_TRUE(window.messages.empty());

    fake->setVolumesFromOutside(Out, "headphones", {Norm / 2, Norm / 2});
    ASSERT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7E9) == 1; }));
    uint32_t left = 0, right = 0;
    EXPECT_EQ(mixer->GetCurrentOutputVolSetting(2, &left, &right), 0);
    EXPECT_EQ(left, 32768u);

    fake->setVolumesFromOutside(In, "line", {Norm, Norm / 4});
    ASSERT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7EA) == 1; }));

    fake->setPort(In, "line", "rear jack");
    ASSERT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7EB) == 1; }));

    // The input follows the default device: a new default is a new source, with its own volume.
    fake->setDefaultDevice(In, "mic");
    // A new default input brings a source message and a volume message, because it is another
    // device with its own volume.
    ASSERT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7EB) == 2 && window.count(0x7EA) == 2; }));
    QString name;
    EXPECT_EQ(mixer->GetInputSourceDescription(0, &name), 0);
    EXPECT_EQ(name, "Microphone");

    settle();
    // One 0x7E9, two 0x7EA and two 0x7EB; the library's own two writes added none.
    ASSERT_EQ(window.messages.size(), 5u);
    for (const MessageRecorder::Message& m : window.messages) {
        // Messages reach the recorder on the test's thread, not on the library's watching thread,
        // and carry no parameters.
        EXPECT_EQ(m.thread, QThread::currentThread());
        EXPECT_EQ(m.wParam, 0);
        EXPECT_EQ(m.lParam, 0);
    }
}

// The mixer in memory, whose writes are held on their way: a look at the device that comes while one
// is (another program changed something meanwhile) still reads the volume from before it.
class HeldWrites : public MixerBackend {
public:
    // Wraps the shared fake, so the test still drives outside changes through `fake` while the
    // library sees only this backend.
    explicit HeldWrites(std::shared_ptr<FakeMixerBackend> fake)
        : m_fake(std::move(fake))
    {
    }
    // Every listing made while writes are held counts as a look at the devices.
    Result devices(MixerDirection direction, MixerDeviceList* list) override
    {
        const Result result = m_fake->devices(direction, list);
        if (m_holding)
            ++m_looks;
        return result;
    }
    // With holding on, the write is delayed. First an outside change makes the library list the
    // devices and read the old volume; then the write goes through.
    Result setVolumes(MixerDirection direction, const QString& name, const std::vector<uint32_t>& volumes) override
    {
        if (m_holding) {
            // Another program's change to another device brings the library to look.
            const int looks = m_looks;
            // Speakers is not the selected device, so this change alone is not news. It only makes
            // the library look.
            m_fake->setVolumesFromOutside(direction, QStringLiteral("speakers"), {7, 7});
            EXPECT_TRUE(pulsetest::waitUntil([&] { return m_looks > looks; })) << "the library never looked";
            // Time for the library to compare what it read, before the write arrives.
            QThread::msleep(100);
        }
        return m_fake->setVolumes(direction, name, volumes);
    }
    void watch(std::function<void(MixerDirection)> changed) override { m_fake->watch(std::move(changed)); }

    // Set by the test thread while the library's thread calls devices(), hence atomic.
    std::atomic<bool> m_holding{false};

private:
    std::shared_ptr<FakeMixerBackend> m_fake;
    // Raised on the library's watching thread and read by the waiting loop in setVolumes.
    std::atomic<int> m_looks{0};
};

// Our own write is never news, also when the library looks at the device while the write is still on
// its way and reads the volume from before it.
TEST_F(MixerOnFake, AWriteOnItsWayIsNotTakenForAnotherProgramsChange)
{
    auto held = std::make_shared<HeldWrites>(fake);
    // The fixture's library is replaced by one over the holding backend; `fake` still holds the
    // devices.
    mixer = std::make_unique<MixerLibrary>(held);
    watch();
    ASSERT_EQ(mixer->SelectOutputDevice(0), 0); // headphones
    held->m_holding = true;
    // Returns only after the held write has gone through.
    ASSERT_EQ(mixer->SetCurrentOutputVolSetting(2, 1000, 2000), 0);
    held->m_holding = false;
    settle();
    // The look during the write saw headphones at their old volume. That must not count as another
    // program's change.
    EXPECT_TRUE(window.messages.empty()) << window.messages.size() << " reported";
    // Another program's change still arrives, once.
    fake->setVolumesFromOutside(Out, "headphones", {Norm / 2, Norm / 2});
    ASSERT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7E9) == 1; }));
    settle();
    EXPECT_EQ(window.messages.size(), 1u);
}

// A refused write must not change the volume the library believes the device has. Otherwise the
// same volume set later from outside would be mistaken for its own.
TEST_F(MixerOnFake, ARefusedWriteLeavesTheKnownVolume)
{
    watch();
    ASSERT_EQ(mixer->SelectOutputDevice(0), 0);
    fake->setRefusingChanges(true);
    // 108 is the code for a change the server refuses.
    ASSERT_EQ(mixer->SetCurrentOutputVolSetting(2, 1000, 1000), 108);
    fake->setRefusingChanges(false);
    // Another program sets what this mixer failed to write: that is news.
    const uint32_t volume = MixerLibrary::volumeFromValue(1000);
    fake->setVolumesFromOutside(Out, "headphones", {volume, volume});
    EXPECT_TRUE(pulsetest::waitUntil([&] { return window.count(0x7E9) == 1; }));
}

TEST_F(MixerOnFake, NothingIsReportedWithoutTheThreadOrAfterDeselecting)
{
    mixer->SetVXMixCallbackWindow(&window);
    ASSERT_EQ(mixer->SelectOutputDevice(0), 0);
    // No thread has been created yet, so this change goes unreported.
    fake->setVolumesFromOutside(Out, "headphones", {1, 1});
    settle();
    EXPECT_TRUE(window.messages.empty()); // no thread yet

    mixer->CreateVXMixCallbackThread();
    // The thread now runs, but no output is selected, so the next change is not news.
    mixer->DeselectOutputDevice();
    fake->setVolumesFromOutside(Out, "headphones", {2, 2});
    settle();
    EXPECT_TRUE(window.messages.empty());
}

// The library is destroyed while another thread keeps changing the watched device's volume.
TEST_F(MixerOnFake, ClosesWhileOtherProgramsKeepChangingVolumes)
{
    watch();
    ASSERT_EQ(mixer->SelectOutputDevice(0), 0);
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (uint32_t v = 0; !stop; ++v)
            fake->setVolumesFromOutside(Out, "headphones", {v % Norm, v % Norm});
    });
    QThread::msleep(50);
    // Destroying the library must stop its watching while changes keep arriving; the writer thread
    // is stopped only afterwards.
    mixer.reset();
    stop = true;
    other.join();
    settle();
    EXPECT_TRUE(window.messages.empty()); // what was posted but not delivered went with the library
}
