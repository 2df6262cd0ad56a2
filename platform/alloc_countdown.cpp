/*
 * Keeps a countdown for each thread: after arm(3), two calls of tick pass and the third reports a
 * failure.
 */
#include "platform/alloc_countdown.h"

namespace qv::alloc_countdown {

namespace {
thread_local long t_left = 0;
thread_local bool t_persistent = false;
thread_local bool t_fired = false;
}  // namespace

void arm(long n, bool persistent) {
  t_left = n > 0 ? n : 0;
  t_persistent = persistent;
  t_fired = false;
}

void disarm() { arm(0); }

bool fired() { return t_fired; }

bool tick() {
  if (t_left <= 0) return false;
  if (t_left > 1) {
    --t_left;
    return false;
  }
  // A persistent countdown stays at 1, so each later tick fails too.
  if (!t_persistent) t_left = 0;
  t_fired = true;
  return true;
}

}  // namespace qv::alloc_countdown
