#include "platform/startnotes.h"

#include "platform/filenames.h"
#include "platform/host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace qv {

namespace {
// Not reset with the rest of the process's state: the settings file is read
// before a start resets it, and its note belongs to that start.
struct Notes {
  bool gathering = true;
  std::vector<StartNote> list;
};
Notes& notes() {
  static Notes n;
  return n;
}

// How many names "NAME.unreadable", "-2", ... a file set aside tries.
constexpr int kAsideTries = 100;
constexpr const char* kAsideSuffix = ".unreadable";

// A message box grows with its text and is not scrolled: the files are
// told in full while their text takes at most about this many lines of the
// box (at least one file is), and the others folder by folder, by their
// count and first names, so that the box and its OK button stay on the
// screen however many files there are.
constexpr size_t kToldLines = 40;
// Characters of a line of the box, fewer rather than more: long names
// break at their slashes.
constexpr size_t kLineChars = 56;
constexpr size_t kNamesOfTheRest = 3;

// The lines a paragraph of text takes in the box, about.
size_t lines_of(const std::string& text) {
  size_t lines = 0, start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines += std::max<size_t>(1, (end - start + kLineChars - 1) / kLineChars);
    start = end + 1;
  }
  return lines;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::string folder = folder_of(path);
  return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

// The notes in the order they came while they fit the box, then the
// others folder by folder.
std::string notes_body(const std::vector<StartNote>& list) {
  std::string text;
  size_t lines = 0, told = 0;
  for (; told < list.size(); ++told) {
    const std::string note = FileNameForMessage(list[told].path) + "\n" + list[told].what;
    const size_t more = lines_of(note) + 1;  // and the blank line before it
    if (told > 0 && lines + more > kToldLines) break;
    lines += more;
    text += "\n\n" + note;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // the names of the rest in each
  for (size_t i = told; i < list.size(); ++i) {
    const std::string folder = folder_of(list[i].path);
    auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
    if (it == folders.end()) it = folders.insert(folders.end(), {folder, {}});
    it->second.push_back(name_of(list[i].path));
  }
  for (const auto& [folder, names] : folders) {
    const size_t n = names.size();
    text += "\n\n" + FileNameForMessage(folder) + "\n" + std::to_string(n) + (n == 1 ? " more file" : " more files") +
            " in this folder " + (n == 1 ? "was" : "were") + " not read in full: ";
    for (size_t i = 0; i < n && i < kNamesOfTheRest; ++i) text += (i ? ", " : "") + FileNameForMessage(names[i]);
    if (n > kNamesOfTheRest) text += ", and " + std::to_string(n - kNamesOfTheRest) + " more";
    text += n == 1 ? ". It was not deleted or written over; if it was set aside, \".unreadable\" is in its name "
                     "now."
                   : ". None of them was deleted or written over; any set aside has \".unreadable\" in its name "
                     "now.";
  }
  return text;
}
}  // namespace

void note_unreadable_at_start(const std::string& path, const std::string& what) {
  if (!notes().gathering) return;
  for (const StartNote& n : notes().list)
    if (n.path == path) return;  // read twice while starting: told once
  notes().list.push_back({path, what});
}

void tell_unreadable(const std::vector<StartNote>& files) {
  if (files.empty()) return;
  if (notes().gathering) {
    for (const StartNote& n : files) note_unreadable_at_start(n.path, n.what);
    return;
  }
  const std::string text = (files.size() == 1 ? "A file the program did not read in full:"
                                              : "Files the program did not read in full:") +
                           notes_body(files);
  host().message_box(text, "", MB_OK | MB_ICONWARNING);
}

void begin_start_notes() { notes().gathering = true; }

std::vector<StartNote> end_start_notes() {
  notes().gathering = false;
  return std::exchange(notes().list, {});
}

std::string start_notes_text(const std::vector<StartNote>& list) {
  if (list.empty()) return std::string();
  return (list.size() == 1 ? "A file the program did not read in full when it started:"
                           : "Files the program did not read in full when it started:") +
         notes_body(list);
}

std::string unreadable_reason(FileRead why, int err) {
  switch (why) {
    case FileRead::NotRegular:
      if (err == EISDIR) return "It is a folder, not a file.";
      if (err == ELOOP) return "It is a symbolic link, which is not followed here.";
      return "It is not a regular file (a device, a pipe or a socket).";
    case FileRead::TooLarge: return "It is larger than any file of its kind.";
    case FileRead::NotOwned: return "It belongs to another user, so it is not read here.";
    case FileRead::NoAccess:
    case FileRead::Failed:
      if (err == EACCES || err == EPERM) return "Reading it was not permitted.";
      break;
    case FileRead::Ok:
    case FileRead::Missing: break;
  }
  if (!err) return "It could not be read.";
  std::string text = std::strerror(err);
  if (!text.empty() && text.back() != '.') text += '.';
  return "It could not be read: " + text;
}

namespace {
// The n-th name tried for a file set aside: the mark (and "-n" after the
// first) goes between `stem` and `ending`.
std::string aside_name(const std::string& stem, const std::string& ending, int n) {
  return stem + kAsideSuffix + (n == 1 ? std::string() : "-" + std::to_string(n)) + ending;
}

std::string move_to_aside_name(const std::string& path, const std::string& stem, const std::string& ending) {
  for (int n = 1; n <= kAsideTries; ++n) {
    const std::string to = aside_name(stem, ending, n);
    if (RenameNoReplace(path, to)) return to;
  }
  return std::string();
}
}  // namespace

std::string move_aside(const std::string& path) { return move_to_aside_name(path, path, std::string()); }

std::string move_aside_keeping_ending(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot that starts the name ("/x/.qvf") begins no ending.
  const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= name_start) return move_aside(path);
  return move_to_aside_name(path, path.substr(0, dot), path.substr(dot));
}

bool is_moved_aside_name(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string stem = name.substr(0, dot);
  // "-2" ... "-100" after the mark.
  const size_t dash = stem.rfind('-');
  if (dash != std::string::npos && dash + 1 < stem.size() &&
      stem.find_first_not_of("0123456789", dash + 1) == std::string::npos)
    stem.erase(dash);
  const std::string mark = kAsideSuffix;
  return stem.size() > mark.size() && stem.compare(stem.size() - mark.size(), mark.size(), mark) == 0;
}

}  // namespace qv
