// Counts the heap allocations a piece of work makes, in the normal and the
// sanitizer builds alike: a check of "this costs no allocation per entry"
// that does not depend on the machine's speed.
#pragma once

#include <cstddef>
#include <functional>

namespace qvtest {

// The number of allocations `work` makes on this thread's heap calls, or
// -1 when the build cannot count them.
long CountAllocations(const std::function<void()>& work);

}  // namespace qvtest
