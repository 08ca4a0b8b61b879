/*
 * Measures heap use while a function runs, through the sanitizer runtime's malloc and free hooks
 * where the build has them. The hooks are installed once, on the first watch, and stay in. An
 * atomic flag lets them count only while work() runs, and each watch resets the counters first.
 * Without the hooks both functions still run the work and report zeros.
 */
#include "tests/support/AllocationWatch.h"

#include <atomic>
#include <algorithm>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VA_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VA_SANITIZED 1
#endif
// The hooks' header comes with clang's runtimes; gcc ships none.
#if defined(VA_SANITIZED) && __has_include(<sanitizer/allocator_interface.h>)
#define VA_ALLOCATION_HOOKS 1
#include <sanitizer/allocator_interface.h>
#endif

namespace testsupport {

#ifdef VA_ALLOCATION_HOOKS

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};
// Bytes allocated less bytes freed since the watch began; a block held from before and freed
// meanwhile counts against it.
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_mostHeld{0};

// Lifts peak to value unless it is already higher; compare_exchange_weak reloads seen on failure,
// so a larger value stored meanwhile by another thread ends the loop.
void raise(std::atomic<int64_t>& peak, int64_t value)
{
    int64_t seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

void noteAllocation(const volatile void*, size_t size)
{
    if (!g_watching.load(std::memory_order_relaxed))
        return;
    size_t largest = g_largest.load(std::memory_order_relaxed);
    while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
    // fetch_add gives the count before this block, so adding size gives the bytes held now: with
    // 100 held, a 50-byte block raises the peak to 150.
    raise(g_mostHeld, g_held.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size));
}

void noteFree(const volatile void* pointer)
{
    // Called before the block is given back: its size is still known.
    if (!g_watching.load(std::memory_order_relaxed) || !pointer)
        return;
    const void* block = const_cast<const void*>(pointer);
    // Only blocks of the sanitizer's own allocator have a size to take off.
    if (__sanitizer_get_ownership(block))
        g_held.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

} // namespace

bool allocationsWatched()
{
    return true;
}

AllocationPeak watchAllocations(const std::function<void()>& work)
{
    // A function-local static, so the hooks are installed on the first call only; the runtime's
    // zero answer means they could not be installed.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);
    if (installed == 0)
        return {};
    g_largest = 0;
    g_held = 0;
    g_mostHeld = 0;
    g_watching = true;
    work();
    g_watching = false;
    return AllocationPeak{g_largest.load(), size_t(std::max<int64_t>(0, g_mostHeld.load()))};
}

#else

bool allocationsWatched()
{
    return false;
}

AllocationPeak watchAllocations(const std::function<void()>& work)
{
    work();
    return {};
}

#endif

} // namespace testsupport
