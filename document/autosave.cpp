#include "document/autosave.h"

#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/doc.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"
#include "platform/uihelpers.h"
#include "platform/userdata.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace qv {
namespace {
AutosaveClock& clock_slot() {
  static AutosaveClock c;
  return c;
}
std::function<bool()>& shift_slot() {
  static std::function<bool()> f;
  return f;
}
bool g_armed = false;
// The smallest period the developer setting may ask for.
constexpr int kMinTimerMs = 100;
}  // namespace

void set_autosave_clock(AutosaveClock clock) { clock_slot() = std::move(clock); }
int64_t autosave_now() { return clock_slot() ? clock_slot()() : static_cast<int64_t>(std::time(nullptr)); }
void set_shift_state(std::function<bool()> shift_down) { shift_slot() = std::move(shift_down); }
bool shift_key_down() { return shift_slot() && shift_slot()(); }
bool autosave_armed() { return g_armed; }
void set_autosave_armed(bool armed) { g_armed = armed; }

int AutosaveTimerMs() {
  const int ms = profile().get_int(kAppSection, "AutosaveTimerMs", kAutosaveTimerMs);
  return ms < kMinTimerMs ? kAutosaveTimerMs : ms;
}

}  // namespace qv

namespace {

std::string lock_path_of(const std::string& path) { return path + ".lock"; }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Anything but a regular file at a lock's name (a pipe, say) is left alone
// and counts as held: opening it could wait.
bool foreign_lock(const std::string& lock) {
  struct stat st;
  return ::lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Opens and locks `lock` without waiting. -1 when another holder has it (or
// it cannot be made). The lock is checked to still be the file at the path:
// a recovery may have removed the file between our open and our lock.
int take_lock(const std::string& lock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (foreign_lock(lock)) return -1;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::stat(lock.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  return -1;
}

// Whether some open file (another instance, or another record of this one)
// holds the lock of an autosave file.
bool lock_is_held(const std::string& lock) {
  if (foreign_lock(lock)) return true;
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace

AutosaveRecord::~AutosaveRecord() {
  editor_ = nullptr;
  // The file stays for the next start's recovery; the lock file goes with
  // the lock, so that the recovery need not look at it.
  ReleaseLock(true);
}

void AutosaveRecord::ReleaseLock(bool remove_lock_file) {
  if (lock_fd_ < 0) return;
  if (remove_lock_file && !path_.empty()) ::unlink(lock_path_of(path_).c_str());
  ::close(lock_fd_);
  lock_fd_ = -1;
}

void AutosaveRecord::Start(ceqn_editor* editor) {
  if (on()) Delete();
  editor_ = GetAutoRecoverSetting() ? editor : nullptr;
}

bool AutosaveRecord::MakeFileName() {
  std::string folder;
  if (!GetAutoRecoveryFolder(folder)) return false;
  for (int n = 1; n <= qv::kAutosaveMaxCounter; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d.qvf", static_cast<int32_t>(qv::autosave_now()), n);
    const std::string path = folder + name;
    if (exists(path)) continue;
    const int fd = take_lock(lock_path_of(path));
    if (fd < 0) continue;
    if (exists(path)) {
      // Another instance named it between our look and our lock and has
      // since let go: it is a file for the recovery, not ours.
      ::close(fd);
      continue;
    }
    ReleaseLock(true);
    path_ = path;
    lock_fd_ = fd;
    return true;
  }
  return false;
}

bool AutosaveRecord::SaveIfDue() {
  if (!on()) return false;
  if (!editor_->autosave_pending) return true;
  const int64_t now = qv::autosave_now();
  // Compared as unsigned 32-bit seconds, so that a clock set back does not
  // stop the saves for good.
  if (static_cast<uint32_t>(last_save_) + static_cast<uint32_t>(qv::kAutosaveMinGapSeconds) >
      static_cast<uint32_t>(now))
    return true;
  last_save_ = now;
  mystring text;
  if (!ceqn_export_mgr::write_document(editor_, text)) return false;
  if (path_.empty() && !MakeFileName()) return false;
  std::string error;
  if (!qv::write_file_replacing(path_, std::string_view(text.data() ? text.data() : "", text.length()), error))
    return false;
  // Only a written file settles the changes: a failed save is tried again at
  // the next tick.
  editor_->autosave_pending = 0;
  return true;
}

bool AutosaveRecord::Delete() {
  if (!on()) return false;
  if (!path_.empty()) ::unlink(path_.c_str());
  ReleaseLock(true);
  path_.clear();
  editor_ = nullptr;
  return true;
}

bool AutosaveRecord::Adopt(const std::string& path, int lock_fd) {
  if (!on() || !path_.empty() || lock_fd < 0) return false;
  path_ = path;
  lock_fd_ = lock_fd;
  return true;
}

void AutosaveTick(const std::vector<CQuillvaneDoc*>& open) {
  if (!qv::autosave_armed()) {
    qv::set_autosave_armed(true);
    return;
  }
  for (CQuillvaneDoc* d : open)
    if (d && d->autosave_pending) d->autosave.SaveIfDue();
}

bool ProbeEquationFile(const std::string& path, bool& empty) {
  empty = true;
  std::vector<uint8_t> bytes;
  if (!qv::read_file_bytes(path, bytes, static_cast<size_t>(qv::max_qvf_bytes()))) return false;
  ceqn_import_mgr reader;
  mybufferinputstream stream(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return false;
  empty = !(root->child || root->next);
  delete_node_tree(root);
  return true;
}

int RecoverAutosaved(const std::function<CQuillvaneDoc*()>& file_new) {
  std::string folder;
  if (!GetAutoRecoveryFolder(folder)) return 0;
  std::vector<std::string> paths;
  std::vector<std::string> stale_locks;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const std::string path = folder + name;
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) {
        // A lock left without its file by a killed instance.
        const std::string file = path.substr(0, path.size() - 5);
        if (!exists(file)) stale_locks.push_back(path);
        continue;
      }
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".qvf") != 0) continue;
      // A running instance's file is its own.
      if (lock_is_held(lock_path_of(path))) continue;
      if (paths.size() < static_cast<size_t>(qv::kRecoverMaxFiles)) paths.push_back(path);
    }
    ::closedir(dir);
  }
  for (const std::string& lock : stale_locks) {
    const int fd = take_lock(lock);
    if (fd < 0) continue;
    if (!exists(lock.substr(0, lock.size() - 5))) ::unlink(lock.c_str());
    ::close(fd);
  }
  int opened = 0;
  for (const std::string& path : paths) {
    // Holding the lock while reading and deleting keeps a starting instance
    // from taking the name meanwhile.
    const int fd = take_lock(lock_path_of(path));
    if (fd < 0) continue;
    bool empty = true;
    bool adopted = false;
    if (!qv::shift_key_down() && ProbeEquationFile(path, empty) && !empty) {
      std::vector<uint8_t> bytes;
      CQuillvaneDoc* doc = file_new ? file_new() : nullptr;
      if (doc && qv::read_file_bytes(path, bytes, static_cast<size_t>(qv::max_qvf_bytes())) &&
          doc->LoadQvfStream(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        ++opened;
        char title[64];
        std::snprintf(title, sizeof title, "%s-%d", "Recovered Equation", opened);
        // A title and no path: Save asks where the equation goes. It counts
        // as changed, so that closing asks before it is lost again, and it
        // is autosaved anew at the next tick.
        doc->path_name.clear();
        doc->SetTitle(title);
        doc->modified = 1;
        doc->autosave_pending = 1;
        doc->SetModifiedFlag(true);
        doc->UpdateAfterChange(nullptr, false, true, true, false);
        // Until then, and until the document closes, the file it came from
        // stays its autosave file.
        adopted = doc->autosave.Adopt(path, fd);
      }
    }
    if (adopted) continue;
    ::unlink(path.c_str());
    ::unlink(lock_path_of(path).c_str());
    ::close(fd);
  }
  return opened;
}
