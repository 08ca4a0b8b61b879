/*
 * `push` and `pop` share one mutex and one condition variable. Each change wakes all waiters, so
 * whichever side waits sees room or data. Buffers the encoder is done with are parked and handed
 * back to the mixer to refill.
 */
#include "recorder/mixdown/MixBlockQueue.h"

#include <algorithm>
#include <utility>

namespace recorder {

// A capacity of 0 becomes 1; otherwise `push` would wait forever.
MixBlockQueue::MixBlockQueue(std::size_t capacity)
    : m_capacity(std::max<std::size_t>(1, capacity))
{
}

bool MixBlockQueue::push(std::vector<uint8_t>& block)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_aborted || m_blocks.size() < m_capacity; });
    if (m_aborted)
        return false;
    m_blocks.push_back(std::move(block));
    // `block` is left empty when no spent buffer is there.
    block.clear();
    if (!m_spent.empty()) {
        block = std::move(m_spent.back());
        m_spent.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void MixBlockQueue::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool MixBlockQueue::pop(std::vector<uint8_t>& block)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_aborted || m_finished || !m_blocks.empty(); });
    // Blocks queued before `finish` are still handed out; only a finished, empty queue ends.
    if (m_aborted || m_blocks.empty())
        return false;
    // Only a buffer with storage is kept for reuse.
    if (block.capacity() > 0)
        m_spent.push_back(std::move(block));
    block = std::move(m_blocks.front());
    m_blocks.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void MixBlockQueue::abort()
{
    {
        const std::lock_guard lock(m_mutex);
        m_aborted = true;
    }
    m_changed.notify_all();
}

bool MixBlockQueue::aborted() const
{
    const std::lock_guard lock(m_mutex);
    return m_aborted;
}

} // namespace recorder
