// Clip files and clip folders, without any window: what the Clips window's
// grid keeps on disk and in which order.
//
// A clip is an equation fragment kept as its QVF text in "<name>.qvc":
// a little-endian unsigned 32-bit count N followed by exactly N bytes of
// text. A folder's "Clips.lst" names its clips one per line ("%s\n") in the
// user's order; files it does not list follow in directory order.
//
// Names are matched against the files without regard to ASCII case (a list
// written on a case-blind system still finds "Title-1.qvc"), and a clip
// always keeps the name its file has on disk. Every name that becomes part
// of a path passes IsValidStoredName, so no name reaches outside its folder.
// Nothing here replaces an existing file: new clip files are created
// exclusively and renames refuse an existing target.
#pragma once

#include "platform/safefile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kClipEnding = ".qvc";
inline constexpr std::string_view kClipListName = "Clips.lst";
// Largest text a clip file may hold; longer counts mark a damaged file.
inline constexpr uint64_t kMaxClipTextBytes = uint64_t{16} << 20;
// The most a folder's clips take when the Clips window shows them: each
// clip's text, and kClipCardBytes for the card picture it is shown on
// (110 x 85 pixels of 4 bytes). 64 MiB holds some 1,500 clips of a common
// size (a few KB of text each) or four of the largest, and keeps a folder
// filled by mistake from taking the memory of the whole machine at start.
// Clips past it are left out of the window and kept as they are.
inline constexpr uint64_t kMaxClipFolderBytes = uint64_t{64} << 20;
inline constexpr uint64_t kClipCardBytes = 110 * 85 * 4;
// How many of the clips left out of a folder its message names.
inline constexpr size_t kLeftOutClipsNamed = 10;
// Base of a clip name when the text carries no usable title.
inline constexpr std::string_view kDefaultClipBase = "clip";

struct Clip {
  std::string name;  // the file name without ".qvc", as on disk
  std::string text;  // the QVF text, bytes exactly as stored
};

// A valid clip name: one file name together with ".qvc".
bool IsValidClipName(std::string_view name);
// A valid clip folder name (a subfolder of the Clips folder).
bool IsValidClipFolderName(std::string_view name);
// A clip name base made from an equation's title: bad bytes become "_",
// blanks at either end go, and the result is cut on a UTF-8 character
// boundary so that a "-<number>" suffix and ".qvc" still fit one file name.
// An empty result gives kDefaultClipBase.
std::string CleanClipTitle(std::string_view title);

// The text of a clip file; false when it cannot be read or its length is
// not exactly N + 4 with N at most kMaxClipTextBytes. `why` tells which:
// Ok for a file that was read and is no clip, else why it could not be
// read (errno set); a symbolic link is not followed (NotRegular, ELOOP).
bool ReadClipFile(const std::string& path, std::string& text, FileRead* why = nullptr);
// Creates the clip file; false when a file is already there, the text is
// too long to be read back, or it cannot be written (no partial file stays).
bool WriteClipFile(const std::string& path, std::string_view text);

// The names "Clips.lst" holds: lines ended by a line feed (a carriage
// return before it is dropped), empty lines skipped, a last line without a
// line feed taken as it is. Absent file: none.
std::vector<std::string> ParseClipList(std::string_view bytes);
std::string FormatClipList(const std::vector<Clip>& clips);

// The ordered clips of one folder and every change to them. Each change
// that succeeds rewrites "Clips.lst" at once (through a temporary file), so
// grid and disk agree even when the program ends without closing.
class ClipFolder {
 public:
  // Loads `folder` (a path ending in "/"): listed names first in list
  // order, then the rest in directory order. Clip files that cannot be read
  // are left out and kept as they are. A "Clips.lst" too large for any list
  // is moved aside ("Clips.lst.unreadable"); one that cannot be read at all
  // is kept as it is and not written while the folder is loaded. Clips past
  // kMaxClipFolderBytes are left out unread and kept, and stay in the list
  // the folder writes. Each such file is told (platform/startnotes.h).
  void load(const std::string& folder);
  const std::string& path() const { return folder_; }
  const std::vector<Clip>& clips() const { return clips_; }
  // The names on disk of the clips left out for the bound, in load order.
  const std::vector<std::string>& left_out() const { return left_out_; }
  size_t size() const { return clips_.size(); }

  // "%s%c%i": base, '-' and 1, 2, 3, ... - the first name no file of the
  // folder has (compared without regard to ASCII case).
  std::string unique_name(std::string_view base) const;
  // Adds a clip named after `title` (cleaned, made unique) at `index`
  // (clamped; SIZE_MAX = the end). False when its file cannot be written:
  // nothing is added then. `at` receives the clip's index.
  bool add(std::string_view text, std::string_view title, size_t index, size_t* at = nullptr);
  // Renames clip `index` to the text the user typed, cut at its first line
  // break. False (the clip keeps its name) when the name is empty or
  // invalid, another clip file has it, or the file cannot be moved.
  bool rename(size_t index, std::string_view typed);
  // Deletes the clip's file and the clip. False when the file cannot be
  // deleted: the clip stays, so grid and disk never disagree.
  bool remove(size_t index);
  // Orders by name compared byte by byte after ASCII lower-casing.
  void sort(bool descending);
  // Moves clip `source` to drop position `target` (an index, or size() for
  // after the last). Returns the clip's new index, or `source` when nothing
  // moved.
  size_t move(size_t source, size_t target);
  // Writes "Clips.lst" (the clips, then those left out for the bound);
  // false when it cannot be written.
  bool save_list() const;

 private:
  std::string clip_path(std::string_view name) const;
  // The name on disk of the clip file matching `name` without regard to
  // ASCII case (an exact match preferred), or empty.
  std::string find_on_disk(std::string_view name) const;

  std::string folder_;
  std::vector<Clip> clips_;
  std::vector<std::string> left_out_;
  bool keep_list_ = false;  // "Clips.lst" could not be read: never written over
};

// The clip folder manager's operations on the named subfolders of the
// Clips folder. Each answers 0 or the id of the message to show; a failure
// changes nothing on disk.
inline constexpr int kMsgEnterFolderName = 59515;   // "Please enter a folder name"
inline constexpr int kMsgFolderExists = 59509;      // "Folder already exists"
inline constexpr int kMsgFolderCreateFailed = 59510;
inline constexpr int kMsgFolderRenameFailed = 59511;
inline constexpr int kMsgFolderDeleteFailed = 59512;
// A new folder holding an empty "Clips.lst".
int CreateClipFolder(std::string_view name);
// Moves a folder to a new name; never onto an existing folder or file.
int RenameClipFolder(std::string_view old_name, std::string_view new_name);
// Deletes a folder and its files. A folder holding a subfolder is left
// whole: deleting some files first would lose clips for nothing.
int DeleteClipFolder(std::string_view name);

}  // namespace qv
