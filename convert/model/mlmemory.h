// Whether the converters may keep freed memory for reuse (element free
// lists, a document's pool block): not under AddressSanitizer.
#pragma once

#include "core/blockpool.h"

constexpr bool kMlReuseMemory = qv::kReuseFreedMemory;
