// Named pipes that nobody writes to, for the tests of the readers that must
// refuse them. A thread of the test watches them: a reader that opens one
// (an open that waits for a writer) is noticed and let go at once, with an
// empty pipe, so that a program that would hang shows as a failure of the
// test instead of holding it. The watch asks the pipe, not the clock: it
// sees exactly when someone holds the pipe open for reading.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

class WatchedFifos {
 public:
  // Makes a pipe at each path (replacing what stands there) and starts
  // watching them.
  explicit WatchedFifos(std::vector<std::string> paths)
      : paths_(std::move(paths)), opened_(std::make_unique<std::atomic<bool>[]>(paths_.size())) {
    for (const std::string& p : paths_) {
      ::unlink(p.c_str());
      made_ = ::mkfifo(p.c_str(), 0600) == 0 && made_;
    }
    watch_ = std::thread([this] { run(); });
  }
  ~WatchedFifos() {
    stop_ = true;
    watch_.join();
    for (const std::string& p : paths_) ::unlink(p.c_str());
  }
  WatchedFifos(const WatchedFifos&) = delete;
  WatchedFifos& operator=(const WatchedFifos&) = delete;

  // Whether every pipe was made.
  bool made() const { return made_; }
  const std::vector<std::string>& paths() const { return paths_; }
  // The pipes some reader opened since the watch began.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < paths_.size(); ++i)
      if (opened_[i]) out.push_back(paths_[i]);
    return out;
  }

 private:
  void run() {
    while (!stop_) {
      for (size_t i = 0; i < paths_.size(); ++i) {
        // Opening for writing without waiting works only while a reader
        // holds the pipe: that reader then finds the pipe's end at once.
        const int fd = ::open(paths_[i].c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          opened_[i] = true;
          ::close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  const std::vector<std::string> paths_;
  std::unique_ptr<std::atomic<bool>[]> opened_;
  bool made_ = true;
  std::atomic<bool> stop_{false};
  std::thread watch_;
};

// Everything a path may name that is no regular file, each under the names
// given (with their endings, which choose a reader): "pipe-NAME" (a watched
// pipe), "device-NAME" (a link to the endless /dev/zero), "folder-NAME" and
// "socket-NAME" (a listening socket), in `folder`.
class NonRegularFiles {
 public:
  NonRegularFiles(const std::string& folder, const std::vector<std::string>& names)
      : pipes_(with_prefix(folder, "pipe-", names)) {
    made_ = pipes_.made();
    for (const std::string& n : names) {
      const std::string device = folder + "/device-" + n, dir = folder + "/folder-" + n, sock = folder + "/socket-" + n;
      std::error_code ec;
      std::filesystem::remove_all(device, ec);
      std::filesystem::remove_all(dir, ec);
      std::filesystem::remove_all(sock, ec);
      made_ = ::symlink("/dev/zero", device.c_str()) == 0 && std::filesystem::create_directory(dir, ec) && made_;
      // A socket's address holds at most 107 bytes: it is bound through
      // the folder's descriptor, whatever the folder's own path.
      const int at = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      const std::string address = "/proc/self/fd/" + std::to_string(at) + "/socket-" + n;
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      made_ = at >= 0 && fd >= 0 && address.size() < sizeof a.sun_path && made_;
      if (made_) {
        std::memcpy(a.sun_path, address.c_str(), address.size());
        made_ = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
      }
      if (fd >= 0) sockets_.push_back(fd);
      if (at >= 0) ::close(at);
      for (const std::string* p : {&device, &dir, &sock}) others_.push_back(*p);
    }
  }
  ~NonRegularFiles() {
    for (int fd : sockets_) ::close(fd);
    std::error_code ec;
    for (const std::string& p : others_) std::filesystem::remove_all(p, ec);
  }
  NonRegularFiles(const NonRegularFiles&) = delete;
  NonRegularFiles& operator=(const NonRegularFiles&) = delete;

  bool made() const { return made_; }
  // Every path made, the pipes first.
  std::vector<std::string> paths() const {
    std::vector<std::string> all = pipes_.paths();
    all.insert(all.end(), others_.begin(), others_.end());
    return all;
  }
  // The pipes some reader opened.
  std::vector<std::string> opened() const { return pipes_.opened(); }

 private:
  static std::vector<std::string> with_prefix(const std::string& folder, const char* prefix,
                                              const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& n : names) out.push_back(folder + "/" + prefix + n);
    return out;
  }
  WatchedFifos pipes_;
  std::vector<std::string> others_;
  std::vector<int> sockets_;
  bool made_ = true;
};

}  // namespace qvtest
