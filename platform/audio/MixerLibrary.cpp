/*
 * Keeps, for each direction, one selected device under m_mutex and answers every volume and source
 * call by resolving that selection against a fresh device list from the backend. select records
 * the device's name, volumes and port as known, and setVolume records the new volumes before
 * writing them. The watcher thread is woken by changed(), which the backend calls and each write
 * calls when it ends. It runs check, which compares a fresh resolve with what is known and posts
 * the differences. Each Selection's generation and writing count let check drop a read that raced
 * a selection or a write. No news is posted until CreateVXMixCallbackThread has run.
 */
#include "platform/audio/MixerLibrary.h"

#include "platform/base/Rounding.h"

#include <algorithm>
#include <utility>

namespace platform::audio {

namespace {

// The result codes that differ only by direction, so the shared routines pick the input or output
// variant with one lookup.
struct Codes {
    int listUnreadable, invalidIndex, deviceGone, noServer, noneSelected, boundsUnreadable;
};

const Codes& codes(MixerDirection direction)
{
    // Built once as function-local statics; any direction other than Output gets the input set.
    static const Codes output{MixerCode::OutputListUnreadable, MixerCode::InvalidOutputIndex,
                              MixerCode::OutputDeviceGone,     MixerCode::NoServerForOutput,
                              MixerCode::NoOutputSelected,     MixerCode::OutputBoundsUnreadable};
    static const Codes input{MixerCode::InputListUnreadable, MixerCode::InvalidInputIndex,
                             MixerCode::InputDeviceGone,     MixerCode::NoServerForInput,
                             MixerCode::NoInputSelected,     MixerCode::InputBoundsUnreadable};
    return direction == MixerDirection::Output ? output : input;
}

// The selection is written by the watcher thread and read by the caller's. Its strings are copied
// in and out whole rather than shared: the last holder of shared string data frees it inside Qt,
// where ThreadSanitizer cannot see the reference count that orders the free after the other
// thread's release.
QString unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}

// The channels of each side; a device whose channels have no side uses its first two as left and
// right.
struct Sides {
    std::vector<size_t> left, right;
};

Sides sidesOf(const MixerDevice& device)
{
    Sides sides;
    // Only indexes present in both vectors are looked at, so channels past the end of sides belong
    // to neither side.
    for (size_t i = 0; i < device.sides.size() && i < device.volumes.size(); ++i) {
        if (device.sides[i] == ChannelSide::Left)
            sides.left.push_back(i);
        else if (device.sides[i] == ChannelSide::Right)
            sides.right.push_back(i);
    }
    // The fallback also applies when just one side has channels: sides {Left, other} still give
    // left {0} and right {1}. Callers reach this only after checking for at least two volumes, so
    // both fallback indexes are valid.
    if (sides.left.empty() || sides.right.empty()) {
        sides.left = {0};
        sides.right = {1};
    }
    return sides;
}

// Returns 0 for an empty channel list; every index must lie within volumes.
uint32_t loudest(const std::vector<uint32_t>& volumes, const std::vector<size_t>& channels)
{
    uint32_t volume = 0;
    for (size_t channel : channels)
        volume = std::max(volume, volumes[channel]);
    return volume;
}

} // namespace

uint32_t MixerLibrary::valueFromVolume(uint32_t volume)
{
    // Widening to 64 bits keeps volume times 65535 from overflowing, and the min turns any volume
    // above NormalVolume into 65535, so a device at 150 % reads 65535.
    const int64_t value = divRoundHalfEven(int64_t(volume) * VolumeMaximum, MixerBackend::NormalVolume);
    return uint32_t(std::min<int64_t>(value, VolumeMaximum));
}

uint32_t MixerLibrary::volumeFromValue(uint32_t value)
{
    // Clamping before scaling keeps the product in range and makes any value above 65535 write
    // exactly NormalVolume; 0 maps to 0.
    const int64_t clamped = std::min<uint32_t>(value, VolumeMaximum);
    return uint32_t(divRoundHalfEven(clamped * MixerBackend::NormalVolume, VolumeMaximum));
}

MixerLibrary::MixerLibrary(std::shared_ptr<MixerBackend> backend)
    : m_backend(std::move(backend))
{
}

MixerLibrary::~MixerLibrary()
{
    // The backend is given an empty callback first, so it is no longer handed this object; only
    // then is the thread told to stop and joined, and the selections are reset after the join.
    m_backend->watch({});
    {
        std::lock_guard lock(m_watchMutex);
        m_stop = true;
    }
    m_watchWake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    DeselectInputDevice();
    DeselectOutputDevice();
}

MixerLibrary::Selection& MixerLibrary::selection(MixerDirection direction)
{
    return direction == MixerDirection::Output ? m_output : m_input;
}

int MixerLibrary::SetVXMixCallbackWindow(QObject* receiver)
{
    m_poster.setReceiver(receiver);
    return MixerCode::Ok;
}

int MixerLibrary::CreateVXMixCallbackThread()
{
    // A second call returns Ok without starting another thread or registering the callback again.
    if (m_watcher.joinable())
        return MixerCode::Ok;
    m_watcher = std::thread([this] { watchLoop(); });
    m_backend->watch([this](MixerDirection direction) { changed(direction); });
    return MixerCode::Ok;
}

int MixerLibrary::numberOfDevices(MixerDirection direction)
{
    MixerDeviceList list;
    // Every count fetches a fresh list, and any backend failure, including no server, reads as
    // zero devices.
    if (m_backend->devices(direction, &list) != MixerBackend::Result::Ok)
        return 0;
    return int(list.devices.size());
}

int MixerLibrary::GetNumberOfInputDevices()
{
    return numberOfDevices(MixerDirection::Input);
}

int MixerLibrary::GetNumberOfOutputDevices()
{
    return numberOfDevices(MixerDirection::Output);
}

int MixerLibrary::select(MixerDirection direction, int index)
{
    const Codes& code = codes(direction);
    MixerDeviceList list;
    // The list is fetched before m_mutex is taken, so the backend is never called under the lock.
    switch (m_backend->devices(direction, &list)) {
    case MixerBackend::Result::Ok:
        break;
    case MixerBackend::Result::NoServer:
        return code.noServer;
    default:
        return code.listUnreadable;
    }
    const MixerDevice* device = nullptr;
    if (index == -1) {
        // The loop does not stop at a match, so if several entries share the default's name the
        // last one is chosen; an empty list or no match leaves device null.
        for (const MixerDevice& d : list.devices) {
            if (d.name == list.defaultName)
                device = &d;
        }
    } else if (index >= 0 && size_t(index) < list.devices.size()) {
        device = &list.devices[size_t(index)];
    }
    if (!device)
        return code.invalidIndex;

    // Storing the device's current volumes and port as known means check reports only changes made
    // after this selection. Bumping generation makes a check that read before it discard its
    // result.
    std::lock_guard lock(m_mutex);
    Selection& s = selection(direction);
    s.selected = true;
    s.followsDefault = index == -1;
    s.name = unshared(device->name);
    s.knownVolumes = device->volumes;
    s.knownPort = unshared(device->port);
    ++s.generation;
    return MixerCode::Ok;
}

int MixerLibrary::deselect(MixerDirection direction)
{
    std::lock_guard lock(m_mutex);
    Selection& s = selection(direction);
    // Everything is reset except generation, which keeps counting up, and writing, because a
    // setVolume still in flight will decrement it; zeroing it here would let it go negative.
    const uint64_t generation = s.generation + 1;
    const int writing = s.writing;
    s = {};
    s.generation = generation;
    s.writing = writing;
    return MixerCode::Ok;
}

int MixerLibrary::SelectInputDevice(int index)
{
    return select(MixerDirection::Input, index);
}

int MixerLibrary::DeselectInputDevice()
{
    return deselect(MixerDirection::Input);
}

int MixerLibrary::SelectOutputDevice(int index)
{
    return select(MixerDirection::Output, index);
}

int MixerLibrary::DeselectOutputDevice()
{
    return deselect(MixerDirection::Output);
}

MixerLibrary::Resolved MixerLibrary::resolve(MixerDirection direction)
{
    const Codes& code = codes(direction);
    Selection chosen;
    {
        std::lock_guard lock(m_mutex);
        chosen = selection(direction);
        // The assignment above shares the string data; copying again while the lock is still held
        // detaches it before another thread can write the selection.
        chosen.name = unshared(chosen.name);
        chosen.knownPort = unshared(chosen.knownPort);
    }
    if (!chosen.selected)
        return {code.noneSelected, {}};
    MixerDeviceList list;
    switch (m_backend->devices(direction, &list)) {
    case MixerBackend::Result::Ok:
        break;
    case MixerBackend::Result::NoServer:
        return {code.noServer, {}};
    default:
        return {code.listUnreadable, {}};
    }
    // A selection that follows the default uses the default name of this fresh list, so a changed
    // default is picked up here.
    const QString name = chosen.followsDefault ? list.defaultName : chosen.name;
    for (MixerDevice& device : list.devices) {
        // An empty name never matches, so an input following the default when there is no default
        // reports deviceGone.
        if (device.name == name && !name.isEmpty())
            return {MixerCode::Ok, std::move(device)};
    }
    return {code.deviceGone, {}};
}

MixerLibrary::Resolved MixerLibrary::inputSource(int index)
{
    // The device is resolved before the index is checked, so a missing selection or device reports
    // its own code rather than BadArgument.
    Resolved resolved = resolve(MixerDirection::Input);
    if (resolved.code == MixerCode::Ok && index != 0)
        resolved.code = MixerCode::BadArgument;
    return resolved;
}

int MixerLibrary::GetNumberOfInputSources(int* count)
{
    if (!count)
        return MixerCode::BadArgument;
    const Resolved resolved = inputSource(0);
    *count = resolved.code == MixerCode::Ok ? 1 : 0;
    return resolved.code;
}

int MixerLibrary::GetInputSourceDescription(int index, QString* text)
{
    if (!text)
        return MixerCode::BadArgument;
    const Resolved resolved = inputSource(index);
    if (resolved.code == MixerCode::Ok)
        *text = resolved.device.description.left(SourceNameLength);
    return resolved.code;
}

bool MixerLibrary::IsCurrentInputSourceSelected(int index)
{
    return inputSource(index).code == MixerCode::Ok;
}

int MixerLibrary::SelectInputSource(int index)
{
    // There is nothing to switch: selecting succeeds only for index 0 on an input that resolves.
    return inputSource(index).code;
}

int MixerLibrary::GetMicrophoneSourceIndex(int* index)
{
    if (!index)
        return MixerCode::BadArgument;
    const int code = inputSource(0).code;
    if (code == MixerCode::Ok)
        *index = 0;
    return code;
}

int MixerLibrary::bounds(MixerDirection direction, uint32_t* minimum, uint32_t* maximum)
{
    // Every resolve failure, including no server, becomes the direction's bounds code; the bounds
    // themselves are fixed.
    if (resolve(direction).code != MixerCode::Ok)
        return codes(direction).boundsUnreadable;
    if (minimum)
        *minimum = 0;
    if (maximum)
        *maximum = VolumeMaximum;
    return MixerCode::Ok;
}

int MixerLibrary::GetInputVolumeBounds(uint32_t* minimum, uint32_t* maximum)
{
    return bounds(MixerDirection::Input, minimum, maximum);
}

int MixerLibrary::GetOutputVolumeBounds(uint32_t* minimum, uint32_t* maximum)
{
    return bounds(MixerDirection::Output, minimum, maximum);
}

int MixerLibrary::getVolume(MixerDirection direction, int channels, uint32_t* left, uint32_t* right)
{
    if ((channels != 1 && channels != 2) || !left || (channels == 2 && !right))
        return MixerCode::BadArgument;
    const Resolved resolved = resolve(direction);
    if (resolved.code != MixerCode::Ok)
        return resolved.code;
    const std::vector<uint32_t>& volumes = resolved.device.volumes;
    // A device with no volume entries cannot be read at all. Two channels need at least two
    // entries, which also makes sidesOf's fallback indexes valid.
    if (volumes.empty() || (channels == 2 && volumes.size() < 2))
        return MixerCode::NoControlForChannels;
    if (channels == 1) {
        *left = valueFromVolume(*std::max_element(volumes.begin(), volumes.end()));
        if (right)
            *right = *left;
        return MixerCode::Ok;
    }
    // With sides {Left, Right, Left} and raw volumes {10, 20, 30}, left comes from 30 and right
    // from 20.
    const Sides sides = sidesOf(resolved.device);
    *left = valueFromVolume(loudest(volumes, sides.left));
    *right = valueFromVolume(loudest(volumes, sides.right));
    return MixerCode::Ok;
}

int MixerLibrary::setVolume(MixerDirection direction, int channels, uint32_t left, uint32_t right)
{
    if (channels != 1 && channels != 2)
        return MixerCode::BadArgument;
    const Resolved resolved = resolve(direction);
    if (resolved.code != MixerCode::Ok)
        return resolved.code;
    const MixerDevice& device = resolved.device;
    const size_t count = device.volumes.size();
    if (count == 0 || (channels == 2 && count < 2))
        return MixerCode::NoControlForChannels;

    // Every channel starts at left's level, which is the whole result for 1 channel, where right
    // is ignored.
    std::vector<uint32_t> volumes(count, volumeFromValue(left));
    if (channels == 2) {
        const Sides sides = sidesOf(device);
        // Channels on neither side take the louder value: left 100 and right 200 on a {Left,
        // Right, other} device write the volumes of 100, 200 and 200.
        std::fill(volumes.begin(), volumes.end(), volumeFromValue(std::max(left, right)));
        for (size_t channel : sides.left)
            volumes[channel] = volumeFromValue(left);
        for (size_t channel : sides.right)
            volumes[channel] = volumeFromValue(right);
    }

    // Known before it is written, so that the server's report of it is not taken as news.
    std::vector<uint32_t> before;
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        Selection& s = selection(direction);
        before = s.knownVolumes;
        s.knownVolumes = volumes;
        generation = ++s.generation;
        // While writing is above zero, check ignores whatever it reads.
        ++s.writing;
    }
    // The backend call is made outside m_mutex, so check can run meanwhile.
    const MixerBackend::Result result = m_backend->setVolumes(direction, device.name, volumes);
    {
        // A look at the device that began while this was written may have seen the old volume.
        std::lock_guard lock(m_mutex);
        Selection& s = selection(direction);
        // The old known volumes come back only if nothing touched the selection during the write;
        // a select or another write in between has left its own known volumes.
        if (result != MixerBackend::Result::Ok && s.generation == generation)
            s.knownVolumes = before;
        // Bumped again so that a check that read the device during the write discards that read.
        ++s.generation;
        --s.writing;
    }
    // A look that came while the write was on its way was put off until now.
    changed(direction);
    if (result == MixerBackend::Result::Ok)
        return MixerCode::Ok;
    // Any backend failure other than NoServer or NoDevice becomes ChangeRefused.
    switch (result) {
    case MixerBackend::Result::NoServer:
        return codes(direction).noServer;
    case MixerBackend::Result::NoDevice:
        return codes(direction).deviceGone;
    default:
        return MixerCode::ChangeRefused;
    }
}

int MixerLibrary::GetCurrentInputVolSetting(int channels, uint32_t* left, uint32_t* right)
{
    return getVolume(MixerDirection::Input, channels, left, right);
}

int MixerLibrary::SetCurrentInputVolSetting(int channels, uint32_t left, uint32_t right)
{
    return setVolume(MixerDirection::Input, channels, left, right);
}

int MixerLibrary::GetCurrentOutputVolSetting(int channels, uint32_t* left, uint32_t* right)
{
    return getVolume(MixerDirection::Output, channels, left, right);
}

int MixerLibrary::SetCurrentOutputVolSetting(int channels, uint32_t left, uint32_t right)
{
    return setVolume(MixerDirection::Output, channels, left, right);
}

// Only sets a flag, so several changes before the watcher wakes merge into one check per
// direction.
void MixerLibrary::changed(MixerDirection direction)
{
    {
        std::lock_guard lock(m_watchMutex);
        (direction == MixerDirection::Output ? m_outputChanged : m_inputChanged) = true;
    }
    m_watchWake.notify_one();
}

void MixerLibrary::watchLoop()
{
    std::unique_lock lock(m_watchMutex);
    for (;;) {
        // m_stop wins over pending flags, so changes still queued at destruction are dropped.
        m_watchWake.wait(lock, [this] { return m_stop || m_outputChanged || m_inputChanged; });
        if (m_stop)
            return;
        const bool output = std::exchange(m_outputChanged, false);
        const bool input = std::exchange(m_inputChanged, false);
        // check runs without m_watchMutex, so changed() calls from the backend or from check
        // itself never wait for a check to finish.
        lock.unlock();
        if (output)
            check(MixerDirection::Output);
        if (input)
            check(MixerDirection::Input);
        lock.lock();
    }
}

// Compares the chosen device with what this mixer last knew of it and reports the differences.
void MixerLibrary::check(MixerDirection direction)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        const Selection& s = selection(direction);
        // With nothing selected there is nothing to compare, and no list is fetched.
        if (!s.selected)
            return;
        generation = s.generation;
    }
    // resolve runs outside m_mutex, so the selection may change meanwhile; the generation taken
    // above shows whether it did.
    const Resolved resolved = resolve(direction);
    // A failed resolve posts nothing and leaves the known state as it was.
    if (resolved.code != MixerCode::Ok)
        return;

    bool volumeChanged = false;
    bool sourceChanged = false;
    {
        std::lock_guard lock(m_mutex);
        Selection& s = selection(direction);
        // While our own write is on its way, the device may still show the volume before it,
        // which is no news: the write's end looks again.
        if (s.writing > 0)
            return;
        if (s.generation != generation) {
            // Selected again or written meanwhile: what was read may be older than what is known.
            changed(direction);
            return;
        }
        volumeChanged = resolved.device.volumes != s.knownVolumes;
        sourceChanged = resolved.device.name != s.name || resolved.device.port != s.knownPort;
        // The known state is updated whenever the read is current, so each difference is posted
        // once.
        s.knownVolumes = resolved.device.volumes;
        s.name = unshared(resolved.device.name);
        s.knownPort = unshared(resolved.device.port);
    }
    // Only inputs post source news; an output's name and port are recorded but never reported.
    if (direction == MixerDirection::Input && sourceChanged)
        m_poster.post(MixerMessage::RecordSourceChanged, 0, 0);
    if (volumeChanged)
        m_poster.post(direction == MixerDirection::Output ? MixerMessage::OutputVolumeChanged
                                                          : MixerMessage::InputVolumeChanged);
}

} // namespace platform::audio
