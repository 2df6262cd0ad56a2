/*
 * Turns both ways an allocation can fail, the core's thrown unsigned code and std::bad_alloc, into
 * a plain false; any other unsigned code is rethrown unchanged.
 */
#include "document/memory_guard.h"

#include "core/myvm.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace qv {

bool run_while_memory_lasts(const std::function<bool()>& work, bool* out_of_memory) {
  if (out_of_memory) *out_of_memory = false;
  try {
    return work();
  } catch (unsigned code) {
    if (code != kQvErrAlloc) throw;
  } catch (const std::bad_alloc&) {
  }
  if (out_of_memory) *out_of_memory = true;
  return false;
}

const char* out_of_memory_text() { return std::strerror(ENOMEM); }

}  // namespace qv
