// File faults as a user meets them. The superuser may write any file and any
// folder, so a test of a read-only file or folder runs the step that must
// be refused as a user who is not root: "nobody" when the tests run as
// root, else the test's own user. The files that user is to own (a folder
// it writes in, its own read-only file) are given to it first.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace qvtest {

// The ids of the user who is not root; false when the system has no such
// user to switch to.
inline bool UserWhoIsNotRoot(uid_t* uid, gid_t* gid) {
  if (::geteuid() != 0) {
    *uid = ::geteuid();
    *gid = ::getegid();
    return true;
  }
  const passwd* user = ::getpwnam("nobody");
  if (!user || user->pw_uid == 0) return false;
  *uid = user->pw_uid;
  const group* nogroup = ::getgrnam("nogroup");
  *gid = nogroup ? nogroup->gr_gid : user->pw_gid;
  return true;
}

// Makes `path` the user's own (nothing to do when the test is that user).
inline bool GiveToUser(const std::string& path) {
  uid_t uid;
  gid_t gid;
  if (!UserWhoIsNotRoot(&uid, &gid)) return false;
  return ::geteuid() != 0 || ::chown(path.c_str(), uid, gid) == 0;
}

// What a shell command line starts with to run its program as that user.
inline std::string AsUserPrefix() {
  return ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
}

// Runs `body` in a child process as that user; what it returned (0 to 255),
// or -1 when the child could not become the user or did not exit by itself.
inline int RunAsUser(const std::function<int()>& body) {
  uid_t uid;
  gid_t gid;
  if (!UserWhoIsNotRoot(&uid, &gid)) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                             ::setresuid(uid, uid, uid) != 0))
      std::_Exit(255);
    std::_Exit(body() & 0xFF);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace qvtest
