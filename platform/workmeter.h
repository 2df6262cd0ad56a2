// A count of the steps the library's long loops take: the bytes a reader
// passes over, the elements it builds, the nodes a layout or a writer
// visits. The tests that check how a cost grows with its input compare this
// count at two sizes when the processor does not count instructions for
// them: unlike time, it is the same on every machine, however busy.
//
// A loop adds what it passed over once it is done (one add per loop, not
// per character), so the count costs next to nothing where nobody reads it.
// Each thread counts for itself: no lock, no shared cache line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

inline thread_local std::uint64_t t_work_steps = 0;

// Adds `steps` to this thread's count.
inline void CountWork(std::size_t steps) noexcept { t_work_steps += steps; }

// The steps this thread has counted so far.
inline std::uint64_t WorkSteps() noexcept { return t_work_steps; }

}  // namespace qv
