#include "platform/startnotes.h"

#include "platform/clipfolder.h"
#include "platform/host.h"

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
  std::string text = files.size() == 1 ? "A file of the program's could not be read:"
                                       : "Files of the program's could not be read:";
  for (const StartNote& n : files) text += "\n\n" + n.path + "\n" + n.what;
  host().message_box(text, "", MB_OK | MB_ICONWARNING);
}

void begin_start_notes() { notes().gathering = true; }

std::vector<StartNote> end_start_notes() {
  notes().gathering = false;
  return std::exchange(notes().list, {});
}

std::string start_notes_text(const std::vector<StartNote>& list) {
  if (list.empty()) return std::string();
  std::string text = list.size() == 1 ? "A file of the program's could not be read when it started:"
                                      : "Files of the program's could not be read when it started:";
  for (const StartNote& n : list) text += "\n\n" + n.path + "\n" + n.what;
  return text;
}

std::string unreadable_reason(FileRead why, int err) {
  switch (why) {
    case FileRead::NotRegular:
      if (err == EISDIR) return "It is a folder, not a file.";
      if (err == ELOOP) return "It is a symbolic link, which is not followed here.";
      return "It is not a regular file (a device, a pipe or a socket).";
    case FileRead::TooLarge: return "It is larger than any file of its kind.";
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

std::string move_aside(const std::string& path) {
  for (int n = 1; n <= kAsideTries; ++n) {
    const std::string to = path + kAsideSuffix + (n == 1 ? std::string() : "-" + std::to_string(n));
    if (RenameNoReplace(path, to)) return to;
  }
  return std::string();
}

}  // namespace qv
