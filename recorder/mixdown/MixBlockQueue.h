#pragma once
// The few mixed blocks between the mixer and the encoder of an MP3 mix-down: the mixer waits while
// the queue is full, the encoder while it is empty, so neither runs far ahead of the other and the
// memory stays a few blocks whatever the mix's length. Either side can abort, which ends both at
// once; the mixer's finish lets the encoder take what is queued, then tells it the end.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace recorder {

class MixBlockQueue {
public:
    explicit MixBlockQueue(std::size_t capacity);

    // The mixer: queues block, waiting while the queue is full, and hands back a spent block to
    // fill next (its content is not kept). False when the queue was aborted.
    bool push(std::vector<uint8_t>& block);
    // No more blocks will come.
    void finish();

    // The encoder: the next block into block (the one given back is kept for the mixer to fill),
    // waiting while the queue is empty. False after the last block of a finished queue, or at once
    // when the queue was aborted.
    bool pop(std::vector<uint8_t>& block);

    // Either side: both stop waiting and get false from now on.
    void abort();
    bool aborted() const;

private:
    const std::size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<uint8_t>> m_blocks;
    std::vector<std::vector<uint8_t>> m_spent;
    bool m_finished = false;
    bool m_aborted = false;
};

} // namespace recorder
