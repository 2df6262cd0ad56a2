#include "platform/instancelink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace qv {

namespace {

// What a later start sends: this line, then each path ended by a zero byte.
// The running program answers with the acknowledgement once it has them.
constexpr char kGreeting[] = "QVLINK 1\n";
constexpr char kAcknowledgement[] = "OK\n";
constexpr size_t kMessageMax = 64 * 1024;
constexpr size_t kPathsMax = 256;
// How long either side waits for the other to send.
constexpr int kPatienceMs = 3000;
constexpr int kBacklog = 8;
constexpr mode_t kSocketMode = 0600;
constexpr mode_t kOthersBits = 077;

// A runtime folder only this user may enter.
bool private_folder(const char* dir) {
  struct stat st {};
  if (!dir || dir[0] != '/' || stat(dir, &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & kOthersBits) == 0;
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

// A socket connected to `path`, or -1 with errno telling why.
int connect_to(const std::string& path) {
  sockaddr_un a;
  if (!address_of(path, a)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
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

void set_patience(int fd) {
  timeval tv {};
  tv.tv_sec = kPatienceMs / 1000;
  tv.tv_usec = (kPatienceMs % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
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

// Everything the peer sends until it ends its side, at most `max` bytes;
// false on a timeout, an error or more than `max`.
bool receive_all(int fd, size_t max, std::string& out) {
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (out.size() + static_cast<size_t>(n) > max) return false;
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
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (!private_folder(dir)) return std::string();
  const std::string path = std::string(dir) + "/quillvane-" + display_tag() + ".sock";
  sockaddr_un a;
  return address_of(path, a) ? path : std::string();
}

bool hand_to_running_program(const std::string& link, const std::vector<std::string>& paths) {
  if (link.empty() || paths.empty()) return false;
  std::string message = kGreeting;
  for (const std::string& p : paths) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(p, ec).lexically_normal().string();
    if (ec || absolute.empty() || absolute.find('\0') != std::string::npos) return false;
    message += absolute;
    message += '\0';
  }
  if (message.size() > kMessageMax) return false;
  const int fd = connect_to(link);
  if (fd < 0) return false;
  set_patience(fd);
  std::string answer;
  const bool ok = peer_runs_as(fd, geteuid()) && send_all(fd, message) && shutdown(fd, SHUT_WR) == 0 &&
                  receive_all(fd, sizeof kAcknowledgement, answer) && answer == kAcknowledgement;
  ::close(fd);
  return ok;
}

InstanceLinkServer::~InstanceLinkServer() { close(); }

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
  return true;
}

void InstanceLinkServer::take_paths(std::vector<std::string>& paths) {
  if (fd_ < 0) return;
  const uid_t expected = expected_uid_ == static_cast<uid_t>(-1) ? geteuid() : expected_uid_;
  for (;;) {
    const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0 && errno == EINTR) continue;
    if (c < 0) return;  // none left waiting
    set_patience(c);
    std::string message;
    if (peer_runs_as(c, expected) && receive_all(c, kMessageMax, message) && parse_link_message(message, paths))
      send_all(c, kAcknowledgement);
    ::close(c);
  }
}

void InstanceLinkServer::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  // The name is removed only while it is still this program's socket.
  struct stat st {};
  if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_ino == inode_) unlink(path_.c_str());
  path_.clear();
}

}  // namespace qv
