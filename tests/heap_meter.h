// What a piece of work does with the heap, in numbers that do not depend on
// the machine's speed: how many allocations it makes ("this costs no
// allocation per entry") and the most memory it holds at once ("this reads
// in memory proportional to its input").
#pragma once

#include <functional>

namespace qvtest {

// The number of allocations `work` makes on this thread's heap calls, or
// -1 when the build cannot count them.
long CountAllocations(const std::function<void()>& work);

// The peak of the bytes `work` held on the heap at once (as the allocator
// sized its blocks), or -1 when the build cannot measure it (the sanitizer
// builds, whose allocator is their own).
long long PeakHeapBytes(const std::function<void()>& work);

// The bytes `work` left held on the heap when it ended (what it allocated
// and did not free: what a thread keeps for its next call), or -1 when the
// build cannot measure it.
long long HeldHeapBytes(const std::function<void()>& work);

}  // namespace qvtest
