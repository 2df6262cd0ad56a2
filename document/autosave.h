// Autosave and recovery. While "CheckAutoRecover2" is on, the main frame's
// timer saves the active document's equation, when it has changes not yet
// autosaved, into a file of its own in the user-data folder's AutoRecovery/
// subfolder; a normal close deletes that file. Files still there at the next
// start belong to runs that ended without closing their documents: the start
// opens them as new documents titled "Recovered Equation-N", each of which
// keeps its file as its own autosave file until it closes.
//
// Safety beyond the plain scheme:
// - every save goes through the safe save (temporary file and rename), so a
//   crash during a save leaves the previous autosave whole, and it never
//   writes through a symbolic link;
// - the pending flag is cleared only after the file was written, so a failed
//   save (a full disk, a folder that went away) is tried again at the next
//   tick;
// - each record holds a lock (flock) on a companion file "<name>.lock" for
//   as long as it owns its autosave file; the recovery leaves alone the
//   files whose lock another running instance holds;
// - a recovered document gets a title and no path, so Save asks where;
// - a file the recovery cannot open is kept aside and named, never deleted;
// - a save that fails is told once, and again only after one has worked.
//
// The clock and the Shift key are seams, so that tests can drive both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ceqn_editor;
class CQuillvaneDoc;

namespace qv {

// Seconds of the wall clock (time(nullptr)); tests install their own.
using AutosaveClock = std::function<int64_t()>;
void set_autosave_clock(AutosaveClock clock);
int64_t autosave_now();

// Whether Shift is held down now (the start's recovery then discards).
void set_shift_state(std::function<bool()> shift_down);
bool shift_key_down();

// The timer's period (15 s); the developer setting "AutosaveTimerMs" of
// "VEZudiriz" (at least 100) shortens it for tests.
constexpr int kAutosaveTimerId = 5;
constexpr int kAutosaveTimerMs = 15000;
int AutosaveTimerMs();
// A document is saved again at most this often.
constexpr int64_t kAutosaveMinGapSeconds = 15;
// Names per second tried before giving up, and files recovered per start.
constexpr int kAutosaveMaxCounter = 99;
constexpr int kRecoverMaxFiles = 100;

// The "armed" flag of the timer: 0 makes the next tick only arm it, so that a
// full period passes after the frame's creation and after each close.
bool autosave_armed();
void set_autosave_armed(bool armed);

}  // namespace qv

class AutosaveRecord {
 public:
  AutosaveRecord() = default;
  // The file stays (the document did not close normally); the lock goes.
  ~AutosaveRecord();
  AutosaveRecord(const AutosaveRecord&) = delete;
  AutosaveRecord& operator=(const AutosaveRecord&) = delete;

  // Arms the record for an editor (a document made new or opened): an old
  // file goes; on only while "CheckAutoRecover2" is set.
  void Start(ceqn_editor* editor);
  // False when the record is off or the save failed; true when nothing was
  // due or the file was written.
  bool SaveIfDue();
  // Names the file ("<folder><time>-<n>.qvf", n from 1 to 99, the first free
  // name whose lock this record gets); false when none is free or there is
  // no folder.
  bool MakeFileName();
  // Deletes the file and switches the record off; false when it was off.
  bool Delete();
  // Takes over a recovered autosave file and the lock held on it, so that
  // the file stays until the document closes (a second crash before the
  // next save then loses nothing). False, taking nothing, when the record
  // is off or already owns a file.
  bool Adopt(const std::string& path, int lock_fd);

  bool on() const { return editor_ != nullptr; }
  const std::string& path() const { return path_; }
  // Why the last save failed, for the user: the file or folder and the
  // system's reason (empty once a save has worked).
  const std::string& failure() const { return failure_; }
  // Whether another message has told the user of that failure already (the
  // user-data folder's, when its path was refused).
  bool failure_told() const { return failure_told_; }
  int64_t last_save() const { return last_save_; }

 private:
  void ReleaseLock(bool remove_lock_file);

  ceqn_editor* editor_ = nullptr;
  std::string path_;
  int64_t last_save_ = 0;
  int lock_fd_ = -1;
  std::string failure_;
  bool failure_told_ = false;
};

// The timer's tick: arms on the first tick, else saves every open document
// that has pending changes (not only the active one: a recovered equation
// stands behind the new document opened after it). A save that fails (a
// full disk, a folder the user may not write) is told in a message once;
// further failures are told again only after a save has worked.
void AutosaveTick(const std::vector<CQuillvaneDoc*>& open);

// Whether a file reads whole as QVF text; `empty` is then whether its
// equation holds nothing (no first child and no sibling of the root).
// Unreadable or unparsable files give false with `empty` true.
bool ProbeEquationFile(const std::string& path, bool& empty);

// The start's recovery: at most 100 "*.qvf" files of the autosave folder
// whose lock no running instance holds, the first by name (the oldest), in
// that order, each (unless Shift is down, or its
// equation is empty) opened in a document that `file_new` makes and titled
// "Recovered Equation-N". The file of an opened equation becomes its
// document's autosave file (deleted when the document closes); a file that
// holds nothing, or one Shift threw away, is deleted. A file that does not
// read (too large, damaged, not permitted, no regular file, a symbolic
// link, which is never followed, another user's file) is never
// deleted: it is moved to "NAME.unreadable.qvf", which later recoveries
// pass by, and named in the start's message (platform/startnotes.h), with
// how to open it when it is only too large. Returns how many documents
// were opened.
int RecoverAutosaved(const std::function<CQuillvaneDoc*()>& file_new);
