// The part of a test that runs as a user who is not root ("nobody"), for
// the files that user may not read: the tests run as root here, and root
// reads every file whatever its permissions. The process's effective user
// and groups change (for all its threads) and come back when the object
// goes; its real user stays root, so it can. Run by another user, it
// changes nothing: the files the test makes unreadable are that user's.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qvtest {

class AsUserNotRoot {
 public:
  // `must_reach`: folders the test needs that user to read and enter (its
  // own folder, the program's resources); ok() is false, with why(), when
  // one is closed to the user (a checkout below /root, say).
  explicit AsUserNotRoot(const std::vector<std::string>& must_reach = {}) {
    if (geteuid() != 0) {
      ok_ = true;
      return;
    }
    groups_.resize(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    if (!groups_.empty())
      groups_.resize(static_cast<size_t>(std::max(getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
    dropped_ = true;
    ok_ = setgroups(0, nullptr) == 0 && setegid(gid()) == 0 && seteuid(uid()) == 0;
    if (!ok_) why_ = "the user and groups could not be changed";
    for (const std::string& folder : must_reach) {
      if (ok_ && euidaccess(folder.c_str(), R_OK | X_OK) != 0) {
        ok_ = false;
        why_ = folder + " is closed to the user nobody, as whom the test reads its files";
      }
    }
  }
  ~AsUserNotRoot() {
    if (!dropped_) return;
    // A test process left as another user would fail every later test in
    // ways far from here.
    if (seteuid(0) != 0 || setegid(0) != 0 || setgroups(groups_.size(), groups_.data()) != 0) std::abort();
  }
  AsUserNotRoot(const AsUserNotRoot&) = delete;
  AsUserNotRoot& operator=(const AsUserNotRoot&) = delete;
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }

  // Gives a folder and everything in it to that user, as the files of the
  // user's own home; false when one could not be given.
  static bool give_folder(const std::string& folder) {
    bool all = lchown(folder.c_str(), uid(), gid()) == 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      all = lchown(e.path().c_str(), uid(), gid()) == 0 && all;
    return all;
  }

 private:
  static uid_t uid() {
    if (geteuid() != 0) return geteuid();
    const passwd* pw = getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
  }
  static gid_t gid() {
    if (geteuid() != 0) return getegid();
    const group* gr = getgrnam("nogroup");
    return gr ? gr->gr_gid : 65534;
  }

  std::vector<gid_t> groups_;
  bool dropped_ = false;
  bool ok_ = false;
  std::string why_;
};

}  // namespace qvtest
