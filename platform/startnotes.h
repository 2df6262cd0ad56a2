// The files the program did not read in full while it started (the
// settings file, the user colour file, the user item list, clip files and
// their list, the clips past a folder's bound, style sets, the default
// settings file, the tips file, autosaved equations that do not open) and
// what it did with each. They are gathered while the program starts and
// told in one message once its window is up: a file of the user's is never
// passed over, moved aside or left unwritten without a word.
#pragma once

#include "platform/safefile.h"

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
// Files that could not be read: while the program starts, noted as above;
// later (a clip folder the user turns to), told at once in one message.
void tell_unreadable(const std::vector<StartNote>& files);
// The start has begun again (a later start in the same process): notes are
// gathered from here on.
void begin_start_notes();
// The notes gathered, emptied; later notes are not gathered until the next
// begin_start_notes.
std::vector<StartNote> end_start_notes();
// The one message that tells them: each file by its path, with what was
// done with it, as many as fit on a screen in one message box (the first
// one always); the others by their folder, their count and the first
// names. Empty for no notes. tell_unreadable's message is made so too.
std::string start_notes_text(const std::vector<StartNote>& notes);

// Why a read of one of the program's files failed, as a sentence for the
// notes: "Reading it was not permitted.", "It is a folder, not a file.",
// or the system's reason. `err` is the errno of the failure.
std::string unreadable_reason(FileRead why, int err);

// Moves a file the program cannot use out of the way, to "PATH.unreadable"
// (or "PATH.unreadable-2", ...), never over another file, so that the
// program's next write of PATH keeps what the user may still want. The new
// path, or empty when the file could not be moved.
std::string move_aside(const std::string& path);
// The same for a file whose ending says what it holds (an equation's
// ".qvf"): "STEM.unreadable.qvf" (or "STEM.unreadable-2.qvf", ...), so that
// File Open still takes it for what it is. A name without an ending is
// moved as move_aside moves it.
std::string move_aside_keeping_ending(const std::string& path);
// Whether a file name (no folder) is one move_aside_keeping_ending made:
// a folder that looks for its own files by their ending passes these by.
bool is_moved_aside_name(const std::string& name);

}  // namespace qv
