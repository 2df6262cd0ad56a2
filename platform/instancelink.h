// One running program per user and display for the files the desktop opens:
// the first program listens on a socket in the user's runtime folder, and a
// later start that names files hands their paths to it and ends, as the
// shell's open requests reach a running program on other systems.
//
// The socket lives in $XDG_RUNTIME_DIR, which must be a folder of the user's
// own that no one else may enter; without one there is no link and every
// start is a program of its own. The socket file has mode 0600, and each
// side checks that the other runs as the same user. A socket left behind by
// a program that ended without removing it is replaced.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace qv {

// The socket's path for this user and display, or empty when there is no
// usable runtime folder.
std::string instance_link_path();

// A later start: hands the paths (made absolute) to the program listening
// at `link`. True when it took them; false when no program listens, it runs
// as another user, or it does not answer within a few seconds.
bool hand_to_running_program(const std::string& link, const std::vector<std::string>& paths);

// The paths of a later start's message (appended to `paths`), or false when
// the bytes are not such a message: a greeting line, then absolute paths
// each ended by a zero byte, at most 256 of them.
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
  // The listening socket (to watch for connections), -1 when not listening.
  int fd() const { return fd_; }
  // Takes the waiting connections and appends the paths they hand over.
  // Connections of another user, and messages that are not the program's,
  // are refused and closed. Never blocks for long: each connection has a
  // few seconds to send.
  void take_paths(std::vector<std::string>& paths);
  // Closes the socket and removes its file.
  void close();
  // The user a peer must run as (the program's own unless a test says
  // otherwise).
  void set_expected_uid(uid_t uid) { expected_uid_ = uid; }

 private:
  int fd_ = -1;
  std::string path_;
  ino_t inode_ = 0;
  uid_t expected_uid_ = static_cast<uid_t>(-1);
};

}  // namespace qv
