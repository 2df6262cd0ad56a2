#include "platform/startnotes.h"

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
}  // namespace

void note_unreadable_at_start(const std::string& path, const std::string& what) {
  if (!notes().gathering) return;
  for (const StartNote& n : notes().list)
    if (n.path == path) return;  // read twice while starting: told once
  notes().list.push_back({path, what});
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

}  // namespace qv
