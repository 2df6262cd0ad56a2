// Measures the most heap memory a piece of work holds at once, beyond what
// was held when it started: a check of "this reads in memory proportional to
// its input" that does not depend on the machine's speed.
#pragma once

#include <functional>

namespace qvtest {

// The peak of the bytes `work` held on the heap at once (as the allocator
// sized its blocks), or -1 when the build cannot measure it (the sanitizer
// builds, whose allocator is their own).
long long PeakHeapBytes(const std::function<void()>& work);

}  // namespace qvtest
