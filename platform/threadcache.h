// What a thread may keep from one call for the next, and how a reset of the
// process state reaches it.
//
// A per-thread cache keeps only what its next call could make again:
//   - room: buffers, free blocks, spare objects and set-up states, emptied
//     or renewed before each reuse, so that nothing of an earlier call shows;
//   - values derived from a key that is compared whole on every use (a memo),
//     so that a hit gives exactly what working it out would give.
// Never a document's content or a setting that a later call would see in
// place of its own input. Each cache states its bound next to it, as a count
// of entries or of bytes: past it the oldest entry goes or nothing more is
// kept, so that a hostile or long input cannot make a thread hold its size.
//
// reset_process_state() empties every thread's caches: it advances a count
// of resets, and each cache, at its next use on its own thread, finds the
// count changed and empties itself before anything else. A reset's own
// registration could reach only the calling thread's copy; the count reaches
// every thread's without a lock or a list of threads, costs one load per
// use, and a thread that never uses a cache again frees it at its end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qv {

namespace detail {
// Advanced by each reset_process_state(), never otherwise.
extern std::atomic<std::uint64_t> g_process_state_resets;
}  // namespace detail

// True once after each process-state reset for the cache whose count of
// resets seen is `seen`: the caller then empties that cache. For a cache
// that cannot be a ThreadCache (a pool that must stay trivially destructible,
// state spread over several variables).
inline bool ThreadCacheStale(std::uint64_t& seen) noexcept {
  const std::uint64_t now = detail::g_process_state_resets.load(std::memory_order_relaxed);
  if (now == seen) [[likely]] return false;
  seen = now;
  return true;
}

// A value kept per thread (declare it thread_local) and emptied after each
// process-state reset. Emptying calls the value's `EmptyKept()` when it has
// one (for what owns raw memory or outside states), or else puts a
// default-made value in its place, so that its room is given back too.
template <class T>
class ThreadCache {
 public:
  ThreadCache() = default;
  ThreadCache(const ThreadCache&) = delete;
  ThreadCache& operator=(const ThreadCache&) = delete;

  // The thread's value, emptied first when a reset ran since its last use.
  T& get() {
    if (ThreadCacheStale(seen_)) [[unlikely]] {
      if constexpr (requires(T& t) { t.EmptyKept(); }) {
        value_.EmptyKept();
      } else {
        T fresh{};
        using std::swap;
        swap(value_, fresh);
      }
    }
    return value_;
  }

 private:
  T value_{};
  std::uint64_t seen_ = 0;
};

// Gives back the room of `room` (a string or vector a thread keeps between
// calls) once it holds more than `max` elements, so that one long input does
// not stay held by the thread.
template <class Room>
void TrimRoom(Room& room, std::size_t max) {
  if (room.capacity() > max) Room().swap(room);
}

// TrimRoom at the end of the scope, whichever way the scope ends.
template <class Room>
class TrimRoomAtEnd {
 public:
  TrimRoomAtEnd(Room& room, std::size_t max) : room_(room), max_(max) {}
  TrimRoomAtEnd(const TrimRoomAtEnd&) = delete;
  TrimRoomAtEnd& operator=(const TrimRoomAtEnd&) = delete;
  ~TrimRoomAtEnd() { TrimRoom(room_, max_); }

 private:
  Room& room_;
  std::size_t max_;
};

}  // namespace qv
