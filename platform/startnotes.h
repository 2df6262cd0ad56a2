// The program's own files that it could not read while it started (the
// settings file, the user colour file, clip files) and what it did with
// each. They are gathered while the program starts and told in one message
// once its window is up: a file of the user's is never passed over, moved
// aside or left unwritten without a word.
#pragma once

#include <string>
#include <vector>

namespace qv {

struct StartNote {
  std::string path;  // the file, as the program names it
  std::string what;  // why it could not be read and what was done, in sentences
};

// Notes a file while the program starts (from the first note of the
// process until end_start_notes); nothing otherwise, so that a file read
// later is not told as one of the start's.
void note_unreadable_at_start(const std::string& path, const std::string& what);
// The start has begun again (a later start in the same process): notes are
// gathered from here on.
void begin_start_notes();
// The notes gathered, emptied; later notes are not gathered until the next
// begin_start_notes.
std::vector<StartNote> end_start_notes();
// The one message that tells them: every file by its path, each with what
// was done with it. Empty for no notes.
std::string start_notes_text(const std::vector<StartNote>& notes);

}  // namespace qv
