// File locks refused below one folder, as a file system without locks (a
// network share mounted without them) refuses every flock() with ENOLCK.
// The program's code is linked into the test program, so its calls of
// flock() reach the definition below instead of the C library's; every
// other call goes to the system unchanged.
//
// It defines flock(): include it in one source file of a test program only.
#pragma once

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace qvtest {

namespace refused_locks_detail {
// The folder (resolved, with a trailing "/") while locks are refused there.
inline char g_folder[PATH_MAX + 2];
inline std::atomic<bool> g_on{false};
inline std::atomic<int> g_refused{0};

inline bool below_folder(int fd) {
  char link[64], target[PATH_MAX + 1];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strncmp(target, g_folder, std::strlen(g_folder)) == 0;
}
}  // namespace refused_locks_detail

// While the object lives, every lock asked for on a file below `folder` is
// refused (ENOLCK). refused() counts the refusals.
class LocksRefusedIn {
 public:
  explicit LocksRefusedIn(const std::string& folder) {
    char real[PATH_MAX];
    ok_ = ::realpath(folder.c_str(), real) != nullptr;
    if (!ok_) return;
    std::snprintf(refused_locks_detail::g_folder, sizeof refused_locks_detail::g_folder, "%s/", real);
    refused_locks_detail::g_refused = 0;
    refused_locks_detail::g_on = true;
  }
  ~LocksRefusedIn() { refused_locks_detail::g_on = false; }
  LocksRefusedIn(const LocksRefusedIn&) = delete;
  LocksRefusedIn& operator=(const LocksRefusedIn&) = delete;
  bool ok() const { return ok_; }
  int refused() const { return refused_locks_detail::g_refused; }

 private:
  bool ok_ = false;
};

}  // namespace qvtest

extern "C" int flock(int fd, int operation) noexcept {
  if (qvtest::refused_locks_detail::g_on && qvtest::refused_locks_detail::below_folder(fd)) {
    ++qvtest::refused_locks_detail::g_refused;
    errno = ENOLCK;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
