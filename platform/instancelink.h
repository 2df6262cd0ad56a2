// One running program per user and display for the files the desktop opens:
// the first program listens on a socket in the user's runtime folder, and a
// later start that names files hands their paths to it and ends, as the
// shell's open requests reach a running program on other systems.
//
// The socket lives in $XDG_RUNTIME_DIR, which must be a folder of the user's
// own that no one else may enter. Without one (a plain X session, ssh -X, a
// container) it lives in a folder "quillvane-UID" of the temporary folder
// ($TMPDIR, else /tmp), which the first program makes with mode 0700 and
// which must again be the user's own that no one else may enter; when that
// folder is someone else's, there is no link and every start is a program
// of its own. The socket file has mode 0600, and each side checks that the
// other runs as the same user. A socket left behind by a program that ended
// without removing it is replaced.
//
// The running program reads later starts without ever waiting for one: its
// window keeps answering beside a client that sends slowly or never ends.
// It serves the link on a thread of its own, so that a later start is
// answered also while the window is busy (reading or laying out a large
// equation): the paths wait for the window, the start does not. A crowd of
// local clients that connect and hold or trickle cannot keep a start out:
// every new connection is read at once, and the ones waiting longest make
// room; a start whose connection was closed unanswered tries again within
// its patience, and runs as a program of its own only when none listens
// or none answers in that time.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace qv {

// How long either side of the link waits for the other: a later start for
// the running program's answer (over as many connections as it takes), the
// running program for a whole message. The answer comes from the serving
// thread in milliseconds; the rest is room for a loaded machine.
constexpr std::chrono::milliseconds kLinkPatience{10000};

// The socket's path for this user and display, or empty when there is no
// usable folder for it. May make the temporary folder's "quillvane-UID".
std::string instance_link_path();

// A later start: hands the paths (made absolute) to the program listening
// at `link`, as many messages as they take (parse_link_message's bounds).
// True when it took them all; false when no program listens, it runs as
// another user, or it does not answer within a few seconds. `handed` (when
// given) counts the paths it took, the first ones: a part it did not take
// leaves the rest for the caller.
bool hand_to_running_program(const std::string& link, const std::vector<std::string>& paths,
                             size_t* handed = nullptr);

// The paths of a later start's message (appended to `paths`), or false when
// the bytes are not such a message: a greeting line, then absolute paths
// each ended by a zero byte, at most 256 of them in at most 64 KiB.
bool parse_link_message(const std::string& message, std::vector<std::string>& paths);

// The listening side, owned by the running program.
class InstanceLinkServer {
 public:
  InstanceLinkServer() = default;
  ~InstanceLinkServer();
  InstanceLinkServer(const InstanceLinkServer&) = delete;
  InstanceLinkServer& operator=(const InstanceLinkServer&) = delete;

  // Listens at `link`, replacing a socket nobody listens on. False when
  // another program listens there, or something other than a socket holds
  // the name (it is left alone), or the socket cannot be made.
  bool listen(const std::string& link);
  // The descriptor to watch, -1 when not listening: it is readable while a
  // later start waits to be taken, a connection has sent more, or a
  // connection's time is up; take_paths then has something to do.
  int fd() const { return poll_fd_; }
  // Appends the paths of the messages that have arrived whole, and answers
  // their senders. Never waits: it takes the new connections (up to a
  // number; more wait for the next call), reads what each open connection
  // has sent so far, and drops a connection whose whole message has not
  // come within the patience, one of another user, a message that is not
  // the program's, and, beyond the open ones allowed, those that have
  // waited longest.
  void take_paths(std::vector<std::string>& paths);
  // From now on serves the link on a thread of its own: `deliver` gets the
  // paths of each message that arrived whole, on that thread, right after
  // its sender was answered. False when not listening or already serving.
  // take_paths is then the thread's alone.
  bool serve_in_background(std::function<void(std::vector<std::string>)> deliver);
  // Ends the serving thread (close does too).
  void stop_serving();
  // Closes the socket and the open connections and removes the socket's
  // file.
  void close();
  // The user a peer must run as (the program's own unless a test says
  // otherwise).
  void set_expected_uid(uid_t uid) { expected_uid_ = uid; }
  // How long a connection has for its whole message (tests shorten it).
  void set_patience(std::chrono::milliseconds patience) { patience_ = patience; }
  // The connections whose messages have not yet come whole.
  size_t open_connections() const { return open_.size(); }

 private:
  struct Connection {
    int fd;
    std::string message;
    std::chrono::steady_clock::time_point deadline;
  };
  void take_new_connections();
  void drop(Connection& c);
  void arm_timer();

  int fd_ = -1;
  int poll_fd_ = -1;
  int timer_fd_ = -1;
  int stop_fd_ = -1;
  std::thread serving_;
  std::vector<Connection> open_;
  std::string path_;
  ino_t inode_ = 0;
  uid_t expected_uid_ = static_cast<uid_t>(-1);
  std::chrono::milliseconds patience_ = kLinkPatience;
};

}  // namespace qv
