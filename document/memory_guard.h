// Memory running out in the middle of a user's operation. The core throws
// its failure code kQvErrAlloc (core/myvm.h), the converters and the
// standard library std::bad_alloc; the document's opens, imports and
// exports run their work through here, so that such a failure ends the
// operation with a report instead of leaving the program.
#pragma once

#include <functional>

namespace qv {

// Runs `work` and answers what it answers; false, with `out_of_memory` set
// when given, when memory ran out in it. Other failures pass on.
bool run_while_memory_lasts(const std::function<bool()>& work, bool* out_of_memory = nullptr);

// What the reports of such a failure say.
const char* out_of_memory_text();

}  // namespace qv
