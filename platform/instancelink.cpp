#include "platform/instancelink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <thread>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv {

namespace {

// What a later start sends: this line, then each path ended by a zero byte.
// The running program answers with the acknowledgement once it has them.
constexpr char kGreeting[] = "QVLINK 1\n";
constexpr char kAcknowledgement[] = "OK\n";
// Said to a message the program does not take (another user's, or not the
// program's form), so that the start does not try again.
constexpr char kRefusal[] = "NO\n";
constexpr size_t kMessageMax = 64 * 1024;
constexpr size_t kPathsMax = 256;
// Starts queue up to the system's limit rather than wait to be let in.
constexpr int kBacklog = SOMAXCONN;
// New connections taken at one wake-up; more wait for the next.
constexpr int kAcceptsPerWake = 64;
// Connections kept waiting for the rest of their messages. A new one is
// always taken and read at once (a later start has sent its whole message
// by then, so it is answered in the same pass); beyond this many, the
// connections waiting longest are dropped, so that a crowd of clients that
// hold or trickle never keeps a later start out.
constexpr size_t kOpenMax = 16;
// A later start tries again when the program closed its connection without
// an answer (a crowd pushed it out), until its patience is spent.
constexpr std::chrono::milliseconds kRetryPause{50};
constexpr mode_t kSocketMode = 0600;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kOthersBits = 077;

bool usable_folder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & kOthersBits) == 0;
}

// A runtime folder only this user may enter.
bool private_folder(const char* dir) {
  struct stat st {};
  return dir && dir[0] == '/' && stat(dir, &st) == 0 && usable_folder(st);
}

// The user's folder in the temporary folder `tmp` (an absolute path).
std::string temporary_folder_name(const std::string& tmp) {
  return tmp + (tmp.back() == '/' ? "" : "/") + "quillvane-" + std::to_string(geteuid());
}

// That folder, made when missing; empty when it cannot be made or is not
// the user's alone. A name someone else took first (a folder, or a link to
// one) is never used.
std::string private_temporary_folder(const std::string& tmp) {
  const std::string dir = temporary_folder_name(tmp);
  if (mkdir(dir.c_str(), kFolderMode) != 0 && errno != EEXIST) return std::string();
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && usable_folder(st) ? dir : std::string();
}

// The display the program shows its windows on, as a part of a file name: a
// start on another display gets a program of its own.
std::string display_tag() {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) d = std::getenv("WAYLAND_DISPLAY");
  std::string tag = d && *d ? d : "none";
  for (char& c : tag)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'))
      c = '_';
  return tag;
}

bool address_of(const std::string& path, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, path.data(), path.size());
  return true;
}

// A later start's waits: for the connection (a program that takes none
// fills its queue), for sending and for the answer.
void set_patience(int fd, std::chrono::milliseconds patience) {
  timeval tv {};
  tv.tv_sec = static_cast<time_t>(patience.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((patience.count() % 1000) * 1000);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// A socket connected to `path`, or -1 with errno telling why.
int connect_to(const std::string& path, std::chrono::milliseconds patience = kLinkPatience) {
  sockaddr_un a;
  if (!address_of(path, a)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  set_patience(fd, std::max(patience, std::chrono::milliseconds(1)));
  int r;
  do r = connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int why = errno;
    ::close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

bool peer_runs_as(int fd, uid_t uid) {
  ucred cred {};
  socklen_t size = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && size == sizeof cred && cred.uid == uid;
}

bool send_all(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

enum class Received { Whole, More, Failed };

// What the peer has sent so far, appended to `out` (at most `max` bytes in
// all): Whole once it has ended its side, More when the rest has not come
// yet (only on a socket that does not wait), Failed on a timeout, an error
// or more than `max`.
Received receive(int fd, size_t max, std::string& out) {
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? Received::More : Received::Failed;
    if (n == 0) return Received::Whole;
    if (out.size() + static_cast<size_t>(n) > max) return Received::Failed;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

bool parse_link_message(const std::string& message, std::vector<std::string>& paths) {
  const size_t head = sizeof kGreeting - 1;
  if (message.compare(0, head, kGreeting) != 0) return false;
  std::vector<std::string> got;
  size_t at = head;
  while (at < message.size()) {
    const size_t end = message.find('\0', at);
    if (end == std::string::npos) return false;
    std::string path = message.substr(at, end - at);
    if (path.empty() || path[0] != '/' || got.size() >= kPathsMax) return false;
    got.push_back(std::move(path));
    at = end + 1;
  }
  paths.insert(paths.end(), got.begin(), got.end());
  return true;
}

std::string instance_link_path() {
  const std::string name = "/quillvane-" + display_tag() + ".sock";
  sockaddr_un a;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (private_folder(runtime) && address_of(runtime + name, a)) return runtime + name;
  // Without one: the user's folder in the temporary folder, or in /tmp when
  // the socket's name would be too long there.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  if (!address_of(temporary_folder_name(base) + name, a)) base = "/tmp";
  const std::string dir = private_temporary_folder(base);
  return !dir.empty() && address_of(dir + name, a) ? dir + name : std::string();
}

namespace {

// One message to the program listening at `link`: true when it took it.
bool send_message(const std::string& link, const std::string& message) {
  // While a program listens, the start keeps trying within its patience: a
  // connection closed without an answer (pushed out by a crowd of other
  // clients) is made again. No program listening ends it at once.
  const auto end = std::chrono::steady_clock::now() + kLinkPatience;
  for (;;) {
    const int fd = connect_to(
        link, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()));
    if (fd < 0) {
      if (errno == ECONNREFUSED || errno == ENOENT || errno == ENAMETOOLONG || errno == ENOTSOCK ||
          errno == EACCES || std::chrono::steady_clock::now() >= end)
        return false;
    } else {
      if (!peer_runs_as(fd, geteuid())) {
        ::close(fd);
        return false;
      }
      std::string answer;
      const bool ok = send_all(fd, message) && shutdown(fd, SHUT_WR) == 0 &&
                      receive(fd, sizeof kAcknowledgement, answer) == Received::Whole && answer == kAcknowledgement;
      ::close(fd);
      if (ok) return true;
      if (answer == kRefusal) return false;
      if (std::chrono::steady_clock::now() >= end) return false;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

bool hand_to_running_program(const std::string& link, const std::vector<std::string>& paths, size_t* handed) {
  if (handed) *handed = 0;
  if (link.empty() || paths.empty()) return false;
  std::vector<std::string> absolute;
  absolute.reserve(paths.size());
  for (const std::string& p : paths) {
    std::error_code ec;
    std::string a = std::filesystem::absolute(p, ec).lexically_normal().string();
    if (ec || a.empty() || a.find('\0') != std::string::npos) return false;
    absolute.push_back(std::move(a));
  }
  // More paths than one message holds go in parts, each a message of its
  // own, in their order.
  size_t done = 0;
  while (done < absolute.size()) {
    std::string message = kGreeting;
    size_t n = 0;
    while (done + n < absolute.size() && n < kPathsMax &&
           message.size() + absolute[done + n].size() + 1 <= kMessageMax) {
      message += absolute[done + n];
      message += '\0';
      ++n;
    }
    // A single path longer than a message holds.
    if (n == 0 || !send_message(link, message)) return false;
    done += n;
    if (handed) *handed = done;
  }
  return true;
}

InstanceLinkServer::~InstanceLinkServer() { close(); }

bool InstanceLinkServer::serve_in_background(std::function<void(std::vector<std::string>)> deliver) {
  if (fd_ < 0 || serving_.joinable()) return false;
  stop_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  epoll_event in {};
  in.events = EPOLLIN;
  in.data.fd = stop_fd_;
  if (stop_fd_ < 0 || epoll_ctl(poll_fd_, EPOLL_CTL_ADD, stop_fd_, &in) != 0) {
    if (stop_fd_ >= 0) ::close(stop_fd_);
    stop_fd_ = -1;
    return false;
  }
  serving_ = std::thread([this, deliver = std::move(deliver)] {
    for (;;) {
      epoll_event events[8];
      const int n = epoll_wait(poll_fd_, events, 8, -1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return;
      for (int i = 0; i < n; ++i)
        if (events[i].data.fd == stop_fd_) return;
      std::vector<std::string> paths;
      take_paths(paths);
      if (!paths.empty()) deliver(std::move(paths));
    }
  });
  return true;
}

void InstanceLinkServer::stop_serving() {
  if (!serving_.joinable()) return;
  const uint64_t one = 1;
  if (write(stop_fd_, &one, sizeof one) != sizeof one) {
    // An eventfd takes a write until its count is near 2^64: not reached.
  }
  serving_.join();
  epoll_ctl(poll_fd_, EPOLL_CTL_DEL, stop_fd_, nullptr);
  ::close(stop_fd_);
  stop_fd_ = -1;
}

bool InstanceLinkServer::listen(const std::string& link) {
  close();
  sockaddr_un a;
  if (!address_of(link, a)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // Made for this user alone from the start, not opened up and closed after.
  const mode_t old_mask = umask(kOthersBits);
  int r = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  if (r != 0 && errno == EADDRINUSE) {
    // A socket of this user that nobody answers on is a program's that
    // ended without removing it; anything else at the name stays.
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid()) {
      const int probe = connect_to(link);
      if (probe >= 0) {
        ::close(probe);
      } else if (errno == ECONNREFUSED && unlink(link.c_str()) == 0) {
        r = bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
      }
    }
  }
  umask(old_mask);
  struct stat made {};
  if (r != 0 || chmod(link.c_str(), kSocketMode) != 0 || lstat(link.c_str(), &made) != 0 || ::listen(fd, kBacklog) != 0) {
    if (r == 0) unlink(link.c_str());
    ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = link;
  inode_ = made.st_ino;
  // One descriptor to watch for the socket, every open connection and the
  // earliest deadline.
  poll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  timer_fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  epoll_event in {};
  in.events = EPOLLIN;
  in.data.fd = fd_;
  bool watched = poll_fd_ >= 0 && timer_fd_ >= 0 && epoll_ctl(poll_fd_, EPOLL_CTL_ADD, fd_, &in) == 0;
  in.data.fd = timer_fd_;
  watched = watched && epoll_ctl(poll_fd_, EPOLL_CTL_ADD, timer_fd_, &in) == 0;
  if (!watched) {
    close();
    return false;
  }
  return true;
}

void InstanceLinkServer::take_new_connections() {
  const uid_t expected = expected_uid_ == static_cast<uid_t>(-1) ? geteuid() : expected_uid_;
  for (int taken = 0; taken < kAcceptsPerWake;) {
    const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (c < 0 && errno == EINTR) continue;
    if (c < 0) return;  // none left waiting
    ++taken;
    epoll_event in {};
    in.events = EPOLLIN;
    in.data.fd = c;
    if (!peer_runs_as(c, expected) || epoll_ctl(poll_fd_, EPOLL_CTL_ADD, c, &in) != 0) {
      send(c, kRefusal, sizeof kRefusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      ::close(c);
      continue;
    }
    open_.push_back(Connection{c, std::string(), std::chrono::steady_clock::now() + patience_});
  }
}

void InstanceLinkServer::drop(Connection& c) {
  epoll_ctl(poll_fd_, EPOLL_CTL_DEL, c.fd, nullptr);
  ::close(c.fd);
  c.fd = -1;
}

void InstanceLinkServer::arm_timer() {
  itimerspec when {};
  if (!open_.empty()) {
    auto first = open_.front().deadline;
    for (const Connection& c : open_) first = std::min(first, c.deadline);
    // A deadline already passed still wakes the program (a zero time would
    // disarm the timer).
    const auto left = std::max<std::chrono::nanoseconds>(first - std::chrono::steady_clock::now(),
                                                         std::chrono::nanoseconds(1));
    when.it_value.tv_sec = static_cast<time_t>(left.count() / 1000000000);
    when.it_value.tv_nsec = static_cast<long>(left.count() % 1000000000);
  }
  timerfd_settime(timer_fd_, 0, &when, nullptr);
}

void InstanceLinkServer::take_paths(std::vector<std::string>& paths) {
  if (fd_ < 0) return;
  uint64_t expirations = 0;
  while (read(timer_fd_, &expirations, sizeof expirations) > 0) {
  }
  take_new_connections();
  const auto now = std::chrono::steady_clock::now();
  for (Connection& c : open_) {
    const Received r = receive(c.fd, kMessageMax, c.message);
    if (r == Received::Whole) {
      const bool taken = parse_link_message(c.message, paths);
      const std::string_view answer = taken ? kAcknowledgement : kRefusal;
      send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    if (r != Received::More || now >= c.deadline) drop(c);
  }
  std::erase_if(open_, [](const Connection& c) { return c.fd < 0; });
  // Over the limit, the connections that have waited longest go (they come
  // first: each is added with the same patience from its own start).
  if (open_.size() > kOpenMax) {
    const auto excess = static_cast<ptrdiff_t>(open_.size() - kOpenMax);
    for (auto it = open_.begin(); it != open_.begin() + excess; ++it) drop(*it);
    open_.erase(open_.begin(), open_.begin() + excess);
  }
  arm_timer();
}

void InstanceLinkServer::close() {
  stop_serving();
  for (Connection& c : open_) ::close(c.fd);
  open_.clear();
  for (int* fd : {&poll_fd_, &timer_fd_})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  // The name is removed only while it is still this program's socket.
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_) unlink(path_.c_str());
  path_.clear();
}

}  // namespace qv
