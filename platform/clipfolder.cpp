/*
 * Stores clips as small counted files and keeps their order in a list file beside them.
 * ClipFolder::load resolves the listed names against the directory, reads the files through
 * ReadClipFile and fills clips_; add, rename and remove change the disk first, then clips_, and
 * end with save_list. load must come first, since add and save_list refuse while folder_ is empty.
 * keep_list_ decides whether the list may be written, and left_out_ carries names that are saved
 * but not shown. The functions at the end handle whole folders and share no state with the class.
 */
#include "platform/clipfolder.h"

#include "platform/filenames.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace qv {

namespace {

constexpr size_t kCountBytes = 4;
// Room kept after a title base for "-" and the largest int's digits.
constexpr size_t kSuffixRoom = 11;
constexpr char kSuffixSeparator = '-';

// Leaves bytes outside A-Z alone and ignores the locale, so the bytes of a multi-byte UTF-8
// character are never altered.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The clip names of the folder's ".qvc" files (ending matched without
// regard to case), in directory order.
std::vector<std::string> clip_files(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened looks the same as an empty one to the callers.
  if (!dir) return names;
  while (struct dirent* e = readdir(dir)) {
    std::string_view n = e->d_name;
    // A file called just ".qvc" has no name before its ending and is skipped. The file type is not
    // looked at here: a directory named "x.qvc" still counts as a taken name, and ReadClipFile is
    // what refuses it.
    if (n.size() <= kClipEnding.size()) continue;
    std::string_view stem = n.substr(0, n.size() - kClipEnding.size());
    if (!same_ignoring_ascii_case(n.substr(stem.size()), kClipEnding)) continue;
    if (!IsValidClipName(stem)) continue;
    // The stem points into the directory entry, which the next readdir may overwrite, so the name
    // is copied here.
    names.emplace_back(stem);
  }
  closedir(dir);
  return names;
}

// Loops because read may deliver fewer bytes than asked. End of file before n bytes is a failure,
// while n = 0 succeeds without reading, as for a clip with empty text.
bool read_exact(int fd, char* p, size_t n) {
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

bool IsValidClipName(std::string_view name) { return IsValidStoredName(name, kClipEnding.size()); }

bool IsValidClipFolderName(std::string_view name) { return IsValidStoredName(name, 0); }

std::string CleanClipTitle(std::string_view title) {
  std::string out(title);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '/' || c < 32 || c == 127) ch = '_';
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return std::string(kDefaultClipBase);
  out.erase(0, first);
  out = std::string(CutUtf8(out, kMaxFileNameBytes - kClipEnding.size() - kSuffixRoom));
  // Trimmed after the cut, since cutting a long title can leave a blank at its new end.
  out.erase(out.find_last_not_of(' ') + 1);
  // "." and ".." stay harmless once the suffix follows, but a base that is
  // only dots reads like a path step in every listing.
  if (out.find_first_not_of('.') == std::string::npos) return std::string(kDefaultClipBase);
  return out;
}

bool ReadClipFile(const std::string& path, std::string& text, FileRead* why) {
  // Sets errno last, so that the close before it cannot change what the caller reads.
  auto fail = [why](FileRead r, int err) {
    if (why) *why = r;
    errno = err;
    return false;
  };
  // Without waiting: a pipe named like a clip must not hold the program
  // until something writes to it.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    // A link is not followed (ELOOP); a socket cannot be opened (ENXIO).
    return fail(err == ENOENT                   ? FileRead::Missing
                : err == ELOOP || err == ENXIO ? FileRead::NotRegular
                                               : FileRead::NoAccess,
                err);
  }
  struct stat st {};
  // st starts zeroed, so a failed fstat falls to EINVAL below rather than testing an unset mode.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return fail(FileRead::NotRegular, err);
  }
  unsigned char head[kCountBytes];
  // End of file does not set errno; clearing it first lets the check after the close tell a short
  // file from a read error.
  errno = 0;
  bool ok = read_exact(fd, reinterpret_cast<char*>(head), kCountBytes);
  if (ok) {
    // The count is little-endian: bytes 05 01 00 00 give 5 + 256 = 261, and the file must then be
    // exactly 265 bytes long.
    const uint64_t n = uint64_t{head[0]} | uint64_t{head[1]} << 8 | uint64_t{head[2]} << 16 |
                       uint64_t{head[3]} << 24;
    // Both sides in 64 bits: a count near 2^32 must not wrap into a match.
    ok = n <= kMaxClipTextBytes && static_cast<uint64_t>(st.st_size) == n + kCountBytes;
    if (ok) {
      // Read into a local buffer, so the caller's text stays untouched unless the whole clip
      // arrives.
      std::string buf(static_cast<size_t>(n), '\0');
      ok = read_exact(fd, buf.data(), buf.size());
      if (ok) text = std::move(buf);
    }
  }
  const int err = errno;
  close(fd);
  // A read the system refused, as against a file too short for its count.
  if (!ok && err != 0) return fail(FileRead::Failed, err);
  // The file was read, or its length refused it (it is no clip then).
  if (why) *why = FileRead::Ok;
  return ok;
}

bool WriteClipFile(const std::string& path, std::string_view text) {
  if (text.size() > kMaxClipTextBytes) return false;
  const auto n = static_cast<uint32_t>(text.size());
  // Lowest byte first, the order ReadClipFile expects: 261 bytes of text start with 05 01 00 00.
  // The size check above keeps the count well within 32 bits.
  std::string bytes = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                       static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  bytes.append(text);
  std::string error;
  return write_new_file(path, bytes, error);
}

std::vector<std::string> ParseClipList(std::string_view bytes) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    std::string_view line = bytes.substr(start, end == std::string_view::npos ? end : end - start);
    // Only a line ended by a line feed loses its carriage return: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

std::string FormatClipList(const std::vector<Clip>& clips) {
  std::string out;
  for (const Clip& c : clips) {
    out += c.name;
    out += '\n';
  }
  return out;
}

std::string ClipFolder::clip_path(std::string_view name) const { return folder_ + std::string(name) + std::string(kClipEnding); }

std::string ClipFolder::find_on_disk(std::string_view name) const {
  std::string found;
  for (const std::string& n : clip_files(folder_)) {
    // An exact match ends the search at once; otherwise the first name in directory order that
    // differs only in case is returned after all have been seen.
    if (n == name) return n;
    if (found.empty() && same_ignoring_ascii_case(n, name)) found = n;
  }
  return found;
}

void ClipFolder::load(const std::string& folder) {
  folder_ = folder;
  clips_.clear();
  left_out_.clear();
  keep_list_ = false;
  if (folder_.empty()) return;
  std::vector<StartNote> unreadable;
  const std::string list_path = folder_ + std::string(kClipListName);
  std::string list_bytes;
  std::vector<std::string> listed;
  const FileRead list_read = read_regular_file(list_path, list_bytes, kMaxClipTextBytes);
  // Saved right away, because the calls that follow may change errno before the message is built.
  const int list_err = errno;
  if (list_read == FileRead::Ok) {
    listed = ParseClipList(list_bytes);
  } else if (list_read == FileRead::TooLarge) {
    // Far larger than a list of names: the next change writes the list
    // anew, so the file goes where no write replaces it.
    const std::string why = "It is larger than any list of clips.";
    const std::string to = move_aside(list_path);
    // The oversized file is still in place, so save_list must not replace it. After a successful
    // move the name is free and the list may be written again.
    if (to.empty()) keep_list_ = true;
    unreadable.push_back({list_path, to.empty() ? why + " It is left as it is: the clips are shown in the folder's "
                                                        "order, and an order changed in this run is not kept."
                                                  : why + " It was moved to " + to +
                                                        ", and the clips are shown in the folder's order."});
  } else if (list_read != FileRead::Missing) {
    keep_list_ = true;
    unreadable.push_back({list_path, unreadable_reason(list_read, list_err) +
                                         " It is left as it is: the clips are shown in the folder's order, and an "
                                         "order changed in this run is not kept."});
  }
  const std::vector<std::string> on_disk = clip_files(folder_);
  // Filled before a file is read, so a name listed twice, or in two spellings that match one file,
  // is loaded or reported once. It also makes the second pass skip what the list already placed.
  std::unordered_set<std::string> taken;  // names on disk already loaded
  uint64_t shown_bytes = 0;              // what the clips loaded take, cards included
  auto load_one = [&](const std::string& disk_name) {
    if (!taken.insert(disk_name).second) return;
    // Sized before it is read: a clip past the bound costs nothing. (A file
    // no clip's length fits is refused by the read below.)
    struct stat st;
    // The cost of a clip is its file size plus its card: a 5,000-byte file counts 5,000 + 37,400 =
    // 42,400 bytes. A clip left out adds nothing to the sum, so a smaller one after it may still
    // be shown.
    if (lstat(clip_path(disk_name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) <= kMaxClipTextBytes + kCountBytes &&
        shown_bytes + static_cast<uint64_t>(st.st_size) + kClipCardBytes > kMaxClipFolderBytes) {
      left_out_.push_back(disk_name);
      return;
    }
    Clip c;
    FileRead why = FileRead::Ok;
    if (!ReadClipFile(clip_path(disk_name), c.text, &why)) {
      const int err = errno;
      if (why == FileRead::Missing) return;  // gone since the folder was listed
      unreadable.push_back({clip_path(disk_name), why == FileRead::Ok
                                                      ? "It is no clip the program can read: it is left out of "
                                                        "the clips and kept as it is."
                                                      : unreadable_reason(why, err) +
                                                            " It is left out of the clips and kept as it is."});
      return;
    }
    c.name = disk_name;
    // Text plus count equals the file size, so this adds what the check above weighed.
    shown_bytes += c.text.size() + kCountBytes + kClipCardBytes;
    clips_.push_back(std::move(c));
  };
  for (const std::string& name : listed) {
    const std::string* match = nullptr;
    // Same preference as find_on_disk, but against the one directory listing taken above, so the
    // folder is not read again for each listed name. A listed name without a file is dropped.
    for (const std::string& n : on_disk) {
      if (n == name) {
        match = &n;
        break;
      }
      if (!match && same_ignoring_ascii_case(n, name)) match = &n;
    }
    if (match) load_one(*match);
  }
  // Files the list does not mention follow in directory order.
  for (const std::string& n : on_disk) load_one(n);
  if (!left_out_.empty()) {
    std::string names;
    // With 12 clips left out, ten are named and the message ends in "and 2 more".
    for (size_t i = 0; i < left_out_.size() && i < kLeftOutClipsNamed; ++i)
      names += (i ? ", " : "") + FileNameForMessage(left_out_[i] + std::string(kClipEnding));
    if (left_out_.size() > kLeftOutClipsNamed) names += ", and " + std::to_string(left_out_.size() - kLeftOutClipsNamed) + " more";
    unreadable.push_back(
        {folder_, "Its clips take more than the " + std::to_string(kMaxClipFolderBytes >> 20) +
                      " MiB the Clips window shows of one folder (the text of each clip and " +
                      std::to_string(kClipCardBytes / 1000) + " KB for its card). " +
                      (left_out_.size() == 1 ? "This clip is" : std::to_string(left_out_.size()) + " clips are") +
                      " left out of the window and kept as they are: " + names +
                      ". To see them, move some clip files into another clip folder."});
  }
  tell_unreadable(unreadable);
}

// Names in use come from the disk and from clips_, so a clip whose file has vanished still holds
// its name. The first gap is taken: with "Title-1" and "title-3" present, the base "Title" gives
// "Title-2".
std::string ClipFolder::unique_name(std::string_view base) const {
  std::unordered_set<std::string> used;
  for (const std::string& n : clip_files(folder_)) used.insert(lower(n));
  for (const Clip& c : clips_) used.insert(lower(c.name));
  for (int i = 1;; ++i) {
    char buf[kMaxFileNameBytes + 32];
    // The precision argument is needed because a string_view has no closing NUL.
    snprintf(buf, sizeof buf, "%.*s%c%i", static_cast<int>(base.size()), base.data(), kSuffixSeparator, i);
    if (!used.count(lower(buf))) return buf;
  }
}

bool ClipFolder::add(std::string_view text, std::string_view title, size_t index, size_t* at) {
  if (folder_.empty()) return false;
  const std::string name = unique_name(CleanClipTitle(title));
  // The file is written before the grid changes, so a failure leaves both as they were.
  if (!IsValidClipName(name) || !WriteClipFile(clip_path(name), text)) return false;
  index = std::min(index, clips_.size());
  clips_.insert(clips_.begin() + static_cast<std::ptrdiff_t>(index), Clip{name, std::string(text)});
  if (at) *at = index;
  // The result is not passed on: a clip can be added even while keep_list_ stops the list from
  // being written.
  save_list();
  return true;
}

bool ClipFolder::rename(size_t index, std::string_view typed) {
  if (index >= clips_.size()) return false;
  std::string_view name = typed.substr(0, typed.find_first_of("\r\n"));
  if (!IsValidClipName(name)) return false;
  Clip& clip = clips_[index];
  if (name == clip.name) return true;
  // Another clip whose name differs only in case would make the list
  // ambiguous; the clip's own file may change its case.
  const std::string other = find_on_disk(name);
  // Renaming "abc" to "ABC" finds the clip's own file "abc", which is allowed; finding any other
  // file refuses the name.
  if (!other.empty() && other != clip.name) return false;
  // Covers clips still in the grid whose files are gone from the disk, which find_on_disk cannot
  // see.
  for (size_t i = 0; i < clips_.size(); ++i)
    if (i != index && same_ignoring_ascii_case(clips_[i].name, name)) return false;
  if (!RenameNoReplace(clip_path(clip.name), clip_path(name))) return false;
  clip.name = std::string(name);
  save_list();
  return true;
}

bool ClipFolder::remove(size_t index) {
  if (index >= clips_.size()) return false;
  const std::string path = clip_path(clips_[index].name);
  // A file already gone counts as deleted, otherwise its clip could never be taken out of the
  // grid.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  clips_.erase(clips_.begin() + static_cast<std::ptrdiff_t>(index));
  save_list();
  return true;
}

void ClipFolder::sort(bool descending) {
  // Descending swaps the operands instead of negating the result, which keeps the ordering strict
  // for equal names. Names differing only in case keep their present order either way. Digits
  // compare as bytes, so "Title-10" comes before "Title-2" when ascending.
  std::stable_sort(clips_.begin(), clips_.end(), [descending](const Clip& a, const Clip& b) {
    const std::string la = lower(a.name), lb = lower(b.name);
    return descending ? lb < la : la < lb;
  });
  save_list();
}

size_t ClipFolder::move(size_t source, size_t target) {
  if (source >= clips_.size()) return source;
  target = std::min(target, clips_.size());
  // Dropping on the clip itself or on the gap right after it leaves the
  // order as it is.
  if (target == source || target == source + 1) return source;
  Clip c = std::move(clips_[source]);
  clips_.erase(clips_.begin() + static_cast<std::ptrdiff_t>(source));
  // target counts gaps before the removal, so those past the source shift down by one. Moving clip
  // 0 of A B C D to gap 3 leaves B C D, inserts at 2 and gives B C A D.
  if (target > source) --target;
  clips_.insert(clips_.begin() + static_cast<std::ptrdiff_t>(target), std::move(c));
  save_list();
  return target;
}

bool ClipFolder::save_list() const {
  if (folder_.empty() || keep_list_) return false;
  // The clips left out stay in the user's order, after those shown.
  std::string list = FormatClipList(clips_);
  // Without these names the next load would treat the files as unlisted and put them in directory
  // order.
  for (const std::string& name : left_out_) list += name + '\n';
  std::string error;
  return write_file_replacing(folder_ + std::string(kClipListName), list, error);
}

namespace {

// The Clips folder path followed by `name` (no trailing "/"), or empty.
std::string folder_path(std::string_view name) {
  std::string clips;
  if (!GetClipsFolder(clips)) return {};
  // Joined without a separator, so the Clips folder path has to end in "/". The callers check the
  // name before it gets here.
  return clips + std::string(name);
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat makes a dangling symbolic link count as existing. Any failure answers false, so this
  // serves to choose a message; mkdir and RenameNoReplace make the final decision.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

int CreateClipFolder(std::string_view name) {
  if (name.empty()) return kMsgEnterFolderName;
  if (!IsValidClipFolderName(name)) return kMsgFolderCreateFailed;
  const std::string path = folder_path(name);
  if (path.empty()) return kMsgFolderCreateFailed;
  if (exists(path)) return kMsgFolderExists;
  // EEXIST here means the name was taken after the check above.
  if (mkdir(path.c_str(), 0777) != 0) return errno == EEXIST ? kMsgFolderExists : kMsgFolderCreateFailed;
  std::string error;
  if (!write_file_replacing(path + "/" + std::string(kClipListName), std::string_view(), error)) {
    // Takes the new folder away again, so a failed creation does not block the name on the next
    // try.
    rmdir(path.c_str());
    return kMsgFolderCreateFailed;
  }
  return 0;
}

int RenameClipFolder(std::string_view old_name, std::string_view new_name) {
  if (new_name.empty()) return kMsgEnterFolderName;
  if (!IsValidClipFolderName(old_name) || !IsValidClipFolderName(new_name)) return kMsgFolderRenameFailed;
  const std::string from = folder_path(old_name), to = folder_path(new_name);
  if (from.empty() || to.empty()) return kMsgFolderRenameFailed;
  if (exists(to)) return kMsgFolderExists;
  return RenameNoReplace(from, to) ? 0 : kMsgFolderRenameFailed;
}

int DeleteClipFolder(std::string_view name) {
  if (!IsValidClipFolderName(name)) return kMsgFolderDeleteFailed;
  const std::string path = folder_path(name);
  if (path.empty()) return kMsgFolderDeleteFailed;
  std::vector<std::string> files;
  DIR* dir = opendir(path.c_str());
  if (!dir) return kMsgFolderDeleteFailed;
  bool has_subfolder = false;
  // The names are gathered first and nothing is deleted until the whole folder has been seen, so a
  // subfolder found last still leaves every file in place.
  while (struct dirent* e = readdir(dir)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat st;
    // An entry that cannot be examined is treated like a subfolder and stops the deletion. A link
    // to a directory counts as a file: only the link is removed.
    if (lstat((path + "/" + n).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) has_subfolder = true;
    files.push_back(n);
  }
  closedir(dir);
  if (has_subfolder) return kMsgFolderDeleteFailed;
  for (const std::string& n : files)
    if (unlink((path + "/" + n).c_str()) != 0) return kMsgFolderDeleteFailed;
  // rmdir succeeds only on an empty folder, so a file that appeared after the scan survives and
  // the failure is reported.
  return rmdir(path.c_str()) == 0 ? 0 : kMsgFolderDeleteFailed;
}

}  // namespace qv
