/*
 * Streams a range of frames from a frame reader through a ring buffer that a background thread
 * keeps filled. Each WaveSource reads its ring full on the constructing thread and then registers
 * with the Prefetcher. The Prefetcher's thread calls fillSome on every registered source in
 * rounds, under m_mutex, and sleeps on a futex word when no source read anything. The consumer's
 * read copies frames out of the ring and wakes the thread once the ring falls below half. On a
 * non-real-time source, read also waits on a round counter until more data arrives. The thread
 * starts with the first added source and is joined when the last one is removed.
 */
#include "platform/audio/WaveSource.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace platform::audio {

namespace {

// kLargestPart caps one read. fillSome does not read until kSmallestPart bytes fit, or until the
// whole rest of the range fits, so a nearly full ring is not topped up in tiny reads.
constexpr int64_t kLargestPart = 128 * 1024;
constexpr int64_t kSmallestPart = 16 * 1024;

// About two seconds of audio, so a stalled disk is bridged without holding much memory per pad. The
// ring's size is a power of two, so its free space always splits at a frame's border.
std::size_t ringBytes(const StreamFormat& format)
{
    // For example, 44100 Hz with 4-byte frames gives 44100 * 4 * 2 = 352800 bytes; low rates are
    // raised to the 64 KiB floor.
    return std::max<std::size_t>(64 * 1024, std::size_t(format.rate) * std::size_t(format.frameBytes()) * 2);
}

// The futex system call acts on the raw 32-bit word, so the atomic must have exactly that size and
// need no lock.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

uint32_t* futexWord(std::atomic<uint32_t>& word)
{
    return reinterpret_cast<uint32_t*>(&word);
}

} // namespace

Prefetcher::Prefetcher() = default;

Prefetcher::~Prefetcher()
{
    stopThread();
}

void Prefetcher::stopThread()
{
    // The thread is moved out under the lock and joined after it is released, because run() takes
    // m_mutex on every loop and joining while holding it would deadlock.
    std::thread finished;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        finished = std::move(m_thread);
    }
    if (finished.joinable()) {
        // Without the wake, the thread would stay asleep until its 20 ms timeout before it sees
        // m_stop.
        wake();
        finished.join();
    }
}

void Prefetcher::add(WaveSource* source)
{
    {
        const std::lock_guard lock(m_mutex);
        m_sources.push_back(source);
        if (!m_thread.joinable()) {
            // This restarts the thread after stopThread has joined an earlier one.
            m_stop = false;
            m_thread = std::thread([this] { run(); });
        }
    }
    wake();
}

void Prefetcher::remove(WaveSource* source)
{
    bool last = false;
    {
        const std::lock_guard lock(m_mutex);
        // run() holds m_mutex while it calls fillSome, so once this erase returns, the thread is
        // not inside this source's fillSome.
        std::erase(m_sources, source);
        last = m_sources.empty();
    }
    if (last)
        stopThread();
}

// Called from the audio callback: one system call at most, and only when the thread may sleep.
void Prefetcher::wake()
{
    // Only the change from 0 to 1 makes the system call; further wakes before the thread clears
    // the flag cost nothing.
    if (m_wake.exchange(1, std::memory_order_release) == 0)
        ::syscall(SYS_futex, futexWord(m_wake), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

uint64_t Prefetcher::dataRound()
{
    const std::lock_guard lock(m_dataMutex);
    return m_dataRounds;
}

void Prefetcher::waitForData(uint64_t seenRound)
{
    std::unique_lock lock(m_dataMutex);
    // The 5 ms limit bounds a missed notify; read then checks the ring again either way.
    m_dataArrived.wait_for(lock, std::chrono::milliseconds(5), [&] { return m_dataRounds != seenRound; });
}

void Prefetcher::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        bool worked = false;
        for (WaveSource* source : m_sources)
            worked |= source->fillSome();
        if (worked) {
            {
                const std::lock_guard data(m_dataMutex);
                ++m_dataRounds;
            }
            m_dataArrived.notify_all();
            // After a round that read something, the thread goes round again without sleeping,
            // until no source has room.
            continue;
        }
        lock.unlock();
        // Consumers wake the thread when a ring has room; the timeout only bounds a missed wake. A
        // futex, not a timed semaphore wait: the library's spins and yields on every wait before it
        // sleeps, hundreds of times a second while the pads play.
        if (m_wake.exchange(0, std::memory_order_acquire) == 0) {
            const timespec timeout{0, 20'000'000};
            ::syscall(SYS_futex, futexWord(m_wake), FUTEX_WAIT_PRIVATE, 0, &timeout, nullptr, 0);
            (void)m_wake.exchange(0, std::memory_order_acquire);
        }
        lock.lock();
    }
}

WaveSource::WaveSource(PcmWave wave, int64_t first, int64_t end, bool loop, Prefetcher& prefetcher, bool realTime)
    : WaveSource(std::make_unique<PcmWaveReader>(std::move(wave)), first, end, loop, prefetcher, realTime)
{
}

WaveSource::WaveSource(std::unique_ptr<FrameReader> reader, int64_t first, int64_t end, bool loop,
                       Prefetcher& prefetcher, bool realTime)
    : m_reader(std::move(reader))
    , m_first(first)
    , m_end(end)
    , m_loop(loop)
    , m_frameBytes(m_reader->format().frameBytes())
    , m_realTime(realTime)
    , m_prefetcher(prefetcher)
    , m_ring(ringBytes(m_reader->format()))
    , m_next(first)
    , m_done(first >= end)
{
    // The ring is filled before add, while the thread cannot yet touch this source.
    while (fillSome()) {
    }
    m_prefetcher.add(this);
}

WaveSource::~WaveSource()
{
    m_prefetcher.remove(this);
}

int64_t WaveSource::readFrames(uint8_t* out, int64_t frames, bool* failed)
{
    int64_t got = 0;
    while (got < frames) {
        const int64_t n = m_reader->read(out + got * m_frameBytes, frames - got);
        // The reader returns 0 at its end and a negative value on failure.
        if (n <= 0) {
            *failed = n < 0;
            break;
        }
        got += n;
    }
    return got;
}

bool WaveSource::fillSome()
{
    if (m_done.load(std::memory_order_relaxed))
        return false;
    RingBuffer::Region first, second;
    m_ring.writeRegions(first, second);
    const int64_t free = int64_t(first.size + second.size) / m_frameBytes * m_frameBytes;
    const int64_t remaining = (m_end - m_next) * m_frameBytes;
    const int64_t want = std::min({free, remaining, kLargestPart / m_frameBytes * m_frameBytes});
    // Example: with 10 KiB left in the range and 100 KiB free, want is 10 KiB and the read goes
    // ahead. With 8 KiB free and 100 KiB left, 8 KiB is below 16 KiB, so the read waits.
    if (want <= 0 || want < std::min(remaining, kSmallestPart))
        return false;

    bool failed = false;
    if (!m_placed) {
        failed = !m_reader->seek(m_next);
        m_placed = !failed;
    }
    // The frames go into the region before the wrap first, then into the one after it.
    const int64_t intoFirst = std::min<int64_t>(want, int64_t(first.size)) / m_frameBytes;
    int64_t read = failed ? 0 : readFrames(first.data, intoFirst, &failed);
    if (read == intoFirst && want / m_frameBytes > intoFirst)
        read += readFrames(second.data, want / m_frameBytes - intoFirst, &failed);
    // On a short read, what was read is committed and the source is marked done. It returns true
    // so that waiting consumers are notified.
    if (read * m_frameBytes != want) {
        qCWarning(lcPlatform) << "cannot read on in" << m_reader->name() << "at frame" << m_next + read
                              << (failed ? "- it failed there" : "- it ends there");
        m_ring.commit(std::size_t(read * m_frameBytes));
        m_done.store(true, std::memory_order_release);
        return true;
    }
    m_ring.commit(std::size_t(want));
    m_next += read;
    if (m_next == m_end) {
        if (m_loop) {
            // The next part seeks back to m_first, because m_placed is now false.
            m_next = m_first;
            m_placed = false;
        } else {
            m_done.store(true, std::memory_order_release);
        }
    }
    return true;
}

void WaveSource::skip(int64_t frames)
{
    m_skip += frames;
}

bool WaveSource::atEnd() const
{
    return m_done.load(std::memory_order_acquire) && m_ring.readAvailable() < std::size_t(m_frameBytes);
}

int64_t WaveSource::read(void* out, int64_t frames)
{
    auto* bytes = static_cast<uint8_t*>(out);
    int64_t got = 0;
    for (;;) {
        const uint64_t round = m_realTime ? 0 : m_prefetcher.dataRound();
        // m_done is loaded before the ring is measured. If it is true, the count taken after it
        // includes every frame that fillSome will ever commit.
        const bool done = m_done.load(std::memory_order_acquire);
        int64_t available = int64_t(m_ring.readAvailable()) / m_frameBytes;
        if (m_skip > 0) {
            const int64_t passed = std::min(m_skip, available);
            m_ring.skip(std::size_t(passed * m_frameBytes));
            m_skip -= passed;
            available -= passed;
        }
        // Frames are copied only once every frame to skip has been passed over.
        if (m_skip == 0) {
            const int64_t n = std::min(frames - got, available);
            m_ring.read(bytes + got * m_frameBytes, std::size_t(n * m_frameBytes));
            got += n;
            available -= n;
        }
        if (got == frames || (done && available == 0) || m_realTime)
            break;
        m_prefetcher.wake();
        m_prefetcher.waitForData(round);
    }
    // Waking at half capacity gives the thread half a ring of time to read before the ring runs
    // dry.
    if (m_ring.readAvailable() < m_ring.capacity() / 2 && !m_done.load(std::memory_order_relaxed))
        m_prefetcher.wake();
    return got;
}

} // namespace platform::audio
