// File faults as a user meets them. Root reads and writes every file and
// folder whatever its permission bits, so the step of a test that must be
// refused runs without root's rights over files: a process of root's that
// lacks CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH and CAP_FOWNER meets the
// permission bits exactly as any other user does (its own file of mode 0444
// is not written, a folder of 0555 takes no new file, a file of mode 0 is
// not read). It is still root otherwise, so it reaches the build, the
// program's resources and the test's folders wherever the checkout lies,
// below a folder closed to other users (/root, say) as well, which a switch
// to another user ("nobody") cannot; and the files the test made are its
// own, as the files a user makes read-only are. When
// the tests run as another user, nothing changes: the files are that
// user's, and the bits hold already.
//
// Three forms, by where the code under test runs:
// - AsUserNotRoot: in the test's process, on the calling thread (and the
//   threads it starts while the object lives); the rights come back when
//   the object goes. Capabilities belong to a thread: code that reads the
//   files on a thread started earlier, or a program this process starts,
//   has them all. access() too answers as root (it asks for the real user
//   with the rights the process may take back); the program asks with
//   faccessat(..., AT_EACCESS), which answers for the rights in force.
// - RunAsUser: in a child process, which gives the rights up for good: a
//   program it starts does not get them back.
// - ShellAsUser: a shell command line run so.
#pragma once

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace qvtest {

namespace as_user_detail {

// The rights that pass over permission bits: writing and reading any file,
// entering and listing any folder, changing the mode of another's file.
constexpr int kFileRights[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

struct Capabilities {
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};

  bool read() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
  }
  bool write() const {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }
  bool effective(int cap) const { return (data[CAP_TO_INDEX(cap)].effective & CAP_TO_MASK(cap)) != 0; }
  void set_effective(int cap, bool on) {
    if (on)
      data[CAP_TO_INDEX(cap)].effective |= CAP_TO_MASK(cap);
    else
      data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
  }
  // In the effective, permitted and inheritable sets at once.
  void set_everywhere(int cap, bool on) {
    set_effective(cap, on);
    for (__u32* set : {&data[CAP_TO_INDEX(cap)].permitted, &data[CAP_TO_INDEX(cap)].inheritable})
      *set = on ? (*set | CAP_TO_MASK(cap)) : (*set & ~CAP_TO_MASK(cap));
  }
  bool any_file_right() const {
    for (int cap : kFileRights)
      if (effective(cap)) return true;
    return false;
  }
};

// Gives the file rights up for good in this process: a program run by root
// gets the bounding set as its rights, so they leave that set too.
inline bool DropFileRightsForGood() {
  for (int cap : kFileRights)
    if (::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) == 1 && ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0) return false;
  Capabilities caps;
  if (!caps.read()) return false;
  for (int cap : kFileRights) caps.set_everywhere(cap, false);
  return caps.write() && caps.read() && !caps.any_file_right();
}

// Runs `body` in a child process that `become` made ready (false: it could
// not); what `body` returned (0 to 254), or -1.
inline int RunInChild(bool (*become)(), const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!become()) std::_Exit(255);
    std::_Exit(body() & 0xFF);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace as_user_detail

// Root's rights over files left aside on this thread while the object
// lives. ok() is false, with why(), when they could not be.
class AsUserNotRoot {
 public:
  AsUserNotRoot() {
    if (::geteuid() != 0) {
      ok_ = true;
      return;
    }
    if (!before_.read()) {
      why_ = "the process's capabilities could not be read";
      return;
    }
    as_user_detail::Capabilities without = before_;
    for (int cap : as_user_detail::kFileRights) without.set_effective(cap, false);
    changed_ = true;
    as_user_detail::Capabilities now;
    ok_ = without.write() && now.read() && !now.any_file_right();
    if (!ok_) why_ = "root's rights over files could not be left aside";
  }
  ~AsUserNotRoot() {
    // A test process left without them would fail later tests in ways far
    // from here.
    if (changed_ && !before_.write()) std::abort();
  }
  AsUserNotRoot(const AsUserNotRoot&) = delete;
  AsUserNotRoot& operator=(const AsUserNotRoot&) = delete;
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

 private:
  as_user_detail::Capabilities before_;
  bool changed_ = false;
  bool ok_ = false;
  std::string why_;
};

// Runs `body` in a child process without root's rights over files; what it
// returned (0 to 254), or -1 when the child could not give them up or did
// not exit by itself.
inline int RunAsUser(const std::function<int()>& body) {
  return as_user_detail::RunInChild([] { return ::geteuid() != 0 || as_user_detail::DropFileRightsForGood(); }, body);
}

// A shell command line's exit status, run without root's rights over files
// (its redirections too); -1 as for RunAsUser.
inline int ShellAsUser(const std::string& line) {
  return RunAsUser([&] {
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
}

// The ids of a user who is not root: the test's own, or "nobody" when the
// tests run as root; false when the system has no such user.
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

// Runs `body` in a child process whose user is that user, for what the
// system spares root alone rather than for a file fault: the bound on a
// user's processes (RLIMIT_NPROC), which never holds root back. Switched
// from root, the child keeps root's rights over files, also in the programs
// it starts, so that it reaches the build wherever the checkout lies.
// Answers as RunAsUser.
inline int RunAsOtherThanRoot(const std::function<int()>& body) {
  return as_user_detail::RunInChild(
      [] {
        uid_t uid;
        gid_t gid;
        if (!UserWhoIsNotRoot(&uid, &gid)) return false;
        if (::geteuid() != 0) return true;
        // Kept through the change of user, then handed on through exec as
        // ambient rights.
        constexpr int kKept[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
        if (::prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || ::setgroups(0, nullptr) != 0 ||
            ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
          return false;
        as_user_detail::Capabilities caps;
        for (int cap : kKept) caps.set_everywhere(cap, true);
        if (!caps.write()) return false;
        for (int cap : kKept)
          if (::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, cap, 0, 0) != 0) return false;
        return true;
      },
      body);
}

// Makes a symbolic link `link` that points at `target` as a third user
// would plant it: made by a process of the user who is not root
// ("nobody"), so that the link is that user's. Only root can do it for
// another user: false when the tests do not run as root, or the link
// could not be made.
inline bool PlantLinkAsAnotherUser(const std::string& target, const std::string& link) {
  if (::geteuid() != 0) return false;
  return RunAsOtherThanRoot([&] { return ::symlink(target.c_str(), link.c_str()) == 0 ? 0 : 1; }) == 0;
}

}  // namespace qvtest
