// The check of a name the user types for a file the program keeps in one of
// its folders (a style set, a clip): the name becomes one file name in that
// folder, so it may not name another folder or a parent, and holds nothing a
// file name cannot.
#pragma once

#include <string_view>

namespace qv {

// True when `name` can be used as one file name: not empty, not "." or
// "..", and without "/", NUL or control characters (bytes 1-31 and 127).
// Bytes of the code page above 127 are allowed.
bool IsValidFileName(std::string_view name);

}  // namespace qv
