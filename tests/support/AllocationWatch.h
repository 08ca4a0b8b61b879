#pragma once
// What the heap does while a piece of work runs, seen through the sanitizers' allocation hooks
// (builds with clang's AddressSanitizer or ThreadSanitizer, such as the tests' AddressSanitizer
// tree): the largest single allocation and the most bytes held at once beyond what was held when
// the work began.

#include <cstddef>
#include <functional>

namespace testsupport {

struct AllocationPeak {
    size_t largest = 0;  // bytes of the largest single allocation
    size_t mostHeld = 0; // the most bytes the work held at once
};

// Whether this build can watch allocations; a test that needs it skips otherwise.
bool allocationsWatched();

// Runs work on this thread and reports its allocations (those of other threads meanwhile count
// too). Nothing is watched without the hooks: the peak is then all zeros.
AllocationPeak watchAllocations(const std::function<void()>& work);

} // namespace testsupport
