#include "document/autosave.h"

#include "core/ceq.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/codepage.h"
#include "platform/filenames.h"
#include "platform/host.h"
#include "platform/limits.h"
#include "platform/numfmt.h"
#include "platform/processstate.h"
#include "platform/profile.h"
#include "platform/qvflimits.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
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
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>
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
// A failed autosave has been told, and none has worked since: a disk that
// stays full is told once, not at every tick.
bool g_failure_told = false;
const ProcessStateReset kFailureToldReset(StateLayer::Document, "whether a failed autosave was told",
                                          [] { g_failure_told = false; });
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

// Removes the lock file this call made at `lock` (open as `fd`) and could
// not lock: only while the name still stands for that file.
void remove_made_lock(const std::string& lock, int fd) {
  struct stat held, named;
  if (::fstat(fd, &held) == 0 && ::lstat(lock.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
      held.st_dev == named.st_dev)
    ::unlink(lock.c_str());
}

// Opens and locks `lock` without waiting. -1 when another holder has it (or
// it cannot be made). The lock is checked to still be the file at the path:
// a recovery may have removed the file between our open and our lock.
// `refused` gets the system's reason when no lock can be made there (a
// folder the user may not write, a file system without locks), and 0 when
// another holder has it. A lock file made here that takes no lock is
// removed again: a folder whose file system refuses locks is left as it
// was, however often the autosave tries.
int take_lock(const std::string& lock, int* refused = nullptr) {
  // Another holder is no fault of the folder's.
  const auto fail = [refused](int err) {
    if (refused) *refused = err == EWOULDBLOCK ? 0 : err;
    return -1;
  };
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (foreign_lock(lock)) return fail(0);
    bool made = true;
    int fd = ::open(lock.c_str(), kFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = ::open(lock.c_str(), kFlags);
      // Gone between the two opens (a recovery let go of it): again.
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) return fail(errno);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      // Held by another: its file, which stays. Refused: nobody holds it.
      if (made && err != EWOULDBLOCK) remove_made_lock(lock, fd);
      ::close(fd);
      return fail(err);
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::stat(lock.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  return fail(0);
}

// Whether some open file (another instance, or another record of this one)
// holds the lock of an autosave file. Where no lock can be had at all (a
// file system without locks) nobody holds it: the recovery then names the
// file as one it cannot take.
bool lock_is_held(const std::string& lock) {
  if (foreign_lock(lock)) return true;
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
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
  failure_told_ = false;
  if (!GetAutoRecoveryFolder(folder)) {
    const int err = errno;
    if (!qv::user_data_refusal().empty()) {
      // The folder's own message said why, and that nothing is autosaved.
      failure_ = qv::user_data_refusal();
      failure_told_ = true;
      return false;
    }
    failure_ = "The folder AutoRecovery of the user-data folder could not be made";
    failure_ += err ? ": " + std::string(std::strerror(err)) + "." : std::string(".");
    return false;
  }
  int refused = 0;  // why the last lock could not be made, when the system said
  for (int n = 1; n <= qv::kAutosaveMaxCounter; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d.qvf", static_cast<int32_t>(qv::autosave_now()), n);
    const std::string path = folder + name;
    if (exists(path)) continue;
    int err = 0;
    const int fd = take_lock(lock_path_of(path), &err);
    if (fd < 0) {
      if (err) refused = err;
      // A link planted at one name is that name's; any other refusal (a
      // folder the user may not write, a file system without locks) is
      // the folder's, and the next name would meet it as well.
      if (err && err != ELOOP) break;
      continue;
    }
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
  failure_ = qv::FileNameForMessage(folder) + "\n";
  failure_ += refused ? "No file can be made there: " + std::string(std::strerror(refused)) + "."
                      : std::string("Every name for a file of this second is taken.");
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
  failure_told_ = false;
  mystring text;
  if (!ceqn_export_mgr::write_document(editor_, text)) {
    failure_ = "The equation could not be written as QVF text.";
    return false;
  }
  if (path_.empty() && !MakeFileName()) return false;
  std::string error;
  // The file is the program's own, by a name it made: a link put there is
  // never written through.
  if (!qv::write_own_file_replacing(path_, std::string_view(text.data() ? text.data() : "", text.length()), error)) {
    failure_ = qv::FileNameForMessage(path_) + "\n" + error;
    if (!failure_.empty() && failure_.back() != '.') failure_ += '.';
    return false;
  }
  // Only a written file settles the changes: a failed save is tried again at
  // the next tick.
  editor_->autosave_pending = 0;
  failure_.clear();
  qv::g_failure_told = false;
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
  std::string told;
  bool told_already = false;
  for (CQuillvaneDoc* d : open) {
    if (!d || !d->autosave_pending || d->autosave.SaveIfDue()) continue;
    told_already = told_already || d->autosave.failure_told();
    if (told.empty() && !d->autosave.failure().empty() && !d->autosave.failure_told())
      told = qv::format("The equation \"%s\" could not be autosaved:\n\n%s",
                        qv::FileNameForMessage(d->doc_title).c_str(),
                        d->autosave.failure().c_str());
  }
  // A failure another message told counts as told here.
  if (told_already) qv::g_failure_told = true;
  // Once, until an autosave works again: the next tick would only say the
  // same (and a box already up must not be joined by another).
  if (told.empty() || qv::g_failure_told) return;
  qv::g_failure_told = true;
  qv::host().message_box(told + "\n\nUntil autosave works again, a crash loses the changes made since the last "
                                "save: save your work with File > Save. Autosave goes on trying, and this is said "
                                "again only after it has worked in between.",
                         "", qv::MB_OK | qv::MB_ICONWARNING);
}

namespace {

// Reads QVF text as the recovery does: whether it reads, and whether its
// equation holds anything. `reader` keeps why it did not read.
bool probe_equation(const std::string& bytes, ceqn_import_mgr& reader, bool& empty) {
  empty = true;
  // No text is no equation (and a stream over no bytes refuses to be made).
  if (bytes.empty()) return false;
  mybufferinputstream stream(bytes.data(), bytes.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return false;
  empty = !(root->child || root->next);
  delete_node_tree(root);
  return true;
}

// The settings file the user edits to change a setting, as a message names it.
std::string settings_file_name() {
  if (const auto* ini = dynamic_cast<const qv::IniProfileStore*>(&qv::profile())) return ini->path();
  return qv::default_profile_path();
}

constexpr uint64_t kMiB = uint64_t{1} << 20;

// Why an autosave file larger than the size limit was not opened, and how
// the user opens it where it is kept (`where`): it is still their equation,
// as far as anyone knows.
std::string too_large_reason(const std::string& path, const std::string& where) {
  struct stat st {};
  const uint64_t size = ::stat(where.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  std::string why = qv::format("It is larger (%.1f MiB) than the equation files the program opens (setting "
                               "\"MaxQvfFileMB\", now %d MiB), so it was not opened.",
                               static_cast<double>(size) / static_cast<double>(kMiB), qv::max_qvf_megabytes());
  why += where != path ? " It was moved to " + qv::FileNameForMessage(where) + "." : std::string(" It is left where it is.");
  const uint64_t needed = (size + kMiB - 1) / kMiB;
  if (needed > static_cast<uint64_t>(qv::kMaxQvfMegabytesCeiling))
    return why + qv::format(" It is larger than any equation file the program opens (%d MiB).",
                            qv::kMaxQvfMegabytesCeiling);
  return why + qv::format(" To open it, end the editor, set MaxQvfFileMB=%llu in the section [%s] of %s, start the "
                          "editor again and open %s with File > Open.",
                          static_cast<unsigned long long>(needed), qv::kAppSection,
                          qv::FileNameForMessage(settings_file_name()).c_str(), qv::FileNameForMessage(where).c_str());
}

// Why QVF text that the reader refused was not opened.
std::string unread_equation_reason(const ceqn_import_mgr& reader) {
  if (reader.error_code == kQvErrTooLarge)
    return qv::format("It holds more than %lld elements, more than the program opens in one equation.",
                      static_cast<long long>(qv::max_qvf_nodes()));
  std::string why = qv::format("It holds no equation the program can read (error %u at byte %zu", reader.error_code,
                               reader.error_offset);
  if (reader.error_too_deep) why += qv::format(": it nests deeper than %d levels", qv::kMaxNestingDepth);
  else if (!reader.error_reason.empty()) why += ": " + reader.error_reason;
  return why + ").";
}

// An autosave file the recovery could not open goes out of the recovery's
// way under a name that still opens as an equation, and the start's message
// names it: it may be all that is left of the user's last work. Where it
// went; the path itself when it could not be moved.
std::string keep_aside(const std::string& path) {
  const std::string to = qv::move_aside_keeping_ending(path);
  return to.empty() ? path : to;
}

void note_kept(const std::string& path, const std::string& where, const std::string& why) {
  qv::note_unreadable_at_start(path, where == path ? why + " It could not be moved aside: it is left as it is."
                                                   : why + " It was moved to " + qv::FileNameForMessage(where) + ".");
}

}  // namespace

bool ProbeEquationFile(const std::string& path, bool& empty) {
  empty = true;
  std::string bytes;
  if (qv::read_regular_file(path, bytes, qv::max_qvf_bytes()) != qv::FileRead::Ok) return false;
  ceqn_import_mgr reader;
  return probe_equation(bytes, reader, empty);
}

int RecoverAutosaved(const std::function<CQuillvaneDoc*()>& file_new) {
  std::string folder;
  if (!GetAutoRecoveryFolder(folder)) return 0;
  std::set<std::string> first;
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
      // Kept aside by an earlier start, and named then.
      if (qv::is_moved_aside_name(name)) continue;
      // A running instance's file is its own.
      if (lock_is_held(lock_path_of(path))) continue;
      // The first by name, which begins with the second the file was
      // named: the oldest equations come back first, and the start's
      // message names the files in an order the user can follow in the
      // folder. Only as many are held as are recovered.
      first.insert(path);
      if (first.size() > static_cast<size_t>(qv::kRecoverMaxFiles)) first.erase(std::prev(first.end()));
    }
    ::closedir(dir);
  }
  const std::vector<std::string> paths(first.begin(), first.end());
  for (const std::string& lock : stale_locks) {
    int refused = 0;
    const int fd = take_lock(lock, &refused);
    if (fd < 0) {
      // Where no lock can be had at all (a file system without locks), no
      // instance holds this one: it is a leftover, as the many that earlier
      // versions left there at every tick. A link at the name is left alone.
      struct stat st;
      if ((refused == ENOLCK || refused == EOPNOTSUPP) && ::lstat(lock.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          !exists(lock.substr(0, lock.size() - 5)))
        ::unlink(lock.c_str());
      continue;
    }
    if (!exists(lock.substr(0, lock.size() - 5))) ::unlink(lock.c_str());
    ::close(fd);
  }
  int opened = 0;
  for (const std::string& path : paths) {
    // Holding the lock while reading and deleting keeps a starting instance
    // from taking the name meanwhile.
    int refused = 0;
    const int fd = take_lock(lock_path_of(path), &refused);
    if (fd < 0) {
      // Held by a running instance: its own. A folder that takes no lock
      // (one the user may not write) leaves the file unread, but not untold.
      if (refused)
        qv::note_unreadable_at_start(path, "No lock for it can be made in its folder (" +
                                               std::string(std::strerror(refused)) +
                                               "), so it was not opened. It is left as it is: open it with File > "
                                               "Open.");
      continue;
    }
    const auto let_go = [&] {
      ::unlink(lock_path_of(path).c_str());
      ::close(fd);
    };
    // Only a regular file of the user's own is read: a pipe is never
    // opened, a link never followed (the file it points to would become
    // this document's autosave file, and be written over), and none is read
    // past the size the program opens.
    std::string bytes;
    const qv::FileRead read = qv::read_own_regular_file(path, bytes, qv::max_qvf_bytes());
    const int err = errno;
    if (read == qv::FileRead::Missing) {
      let_go();
      continue;
    }
    // What cannot be read is not known to hold nothing: it is never deleted.
    if (read == qv::FileRead::TooLarge) {
      const std::string where = keep_aside(path);
      qv::note_unreadable_at_start(path, too_large_reason(path, where));
      let_go();
      continue;
    }
    if (read != qv::FileRead::Ok) {
      note_kept(path, keep_aside(path), qv::unreadable_reason(read, err) + " It was not opened.");
      let_go();
      continue;
    }
    bool empty = true;
    ceqn_import_mgr reader;
    if (!bytes.empty() && !probe_equation(bytes, reader, empty)) {
      note_kept(path, keep_aside(path), unread_equation_reason(reader));
      let_go();
      continue;
    }
    // Nothing in it, or thrown away by the user holding Shift.
    if (empty || qv::shift_key_down()) {
      ::unlink(path.c_str());
      let_go();
      continue;
    }
    CQuillvaneDoc* doc = file_new ? file_new() : nullptr;
    if (!doc || !doc->LoadQvfStream(bytes.data(), bytes.size())) {
      // It read a moment ago (memory ran out, say): the next start tries
      // again.
      qv::note_unreadable_at_start(path, "It could not be opened now. It is left as it is for the next start.");
      let_go();
      continue;
    }
    ++opened;
    char title[64];
    std::snprintf(title, sizeof title, "%s-%d", "Recovered Equation", opened);
    // A title and no path: Save asks where the equation goes. It counts as
    // changed, so that closing asks before it is lost again, and it is
    // autosaved anew at the next tick.
    doc->path_name.clear();
    doc->SetTitle(title);
    doc->modified = 1;
    doc->autosave_pending = 1;
    doc->SetModifiedFlag(true);
    doc->UpdateAfterChange(nullptr, false, true, true, false);
    // Until then, and until the document closes, the file it came from
    // stays its autosave file.
    if (!doc->autosave.Adopt(path, fd)) {
      // Autosave is off for it: the document holds the equation now.
      ::unlink(path.c_str());
      let_go();
    }
  }
  return opened;
}
