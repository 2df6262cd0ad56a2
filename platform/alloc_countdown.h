// A countdown that makes one allocation fail as memory running out does, so
// that tests reach the code that handles it. Only test builds ask it (the
// build switch QV_ALLOC_COUNTDOWN): the core's allocator (core/myvm.cpp) and
// the allocator of the converters' element trees (convert/model/
// mlelement.cpp) call tick() before each block they hand out. Only the
// calling thread's allocations are counted, so a thread the program starts
// (the font set-up's) changes nothing.
#pragma once

namespace qv::alloc_countdown {

// Arms the countdown: the calling thread's allocation number `n` from now on
// fails (1 is the next one); with `persistent`, every allocation after it
// fails too, until disarmed. 0 disarms.
void arm(long n, bool persistent = false);
void disarm();
// Whether an allocation failed since the countdown was last armed.
bool fired();
// Counts one allocation of the calling thread down: true when it is to fail.
bool tick();

}  // namespace qv::alloc_countdown
