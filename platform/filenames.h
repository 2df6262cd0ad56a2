// The check of a name the user types for a file the program keeps in one of
// its folders (a style set, a clip): the name becomes one file name in that
// folder, so it may not name another folder or a parent, and holds nothing a
// file name cannot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// True when `name` can be used as one file name: not empty, not "." or
// "..", and without "/", NUL or control characters (bytes 1-31 and 127).
// Bytes of the code page above 127 are allowed.
bool IsValidFileName(std::string_view name);

// Longest file name the Linux file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;

// The one check of a name the program stores as a file or folder name it
// later reads back by that name (a clip with its ending, a clip folder):
// IsValidFileName, no blank at either end (such names look equal to their
// trimmed form in every list), and short enough that the name followed by an
// ending of `ending_bytes` bytes is still one file name.
bool IsValidStoredName(std::string_view name, size_t ending_bytes);

// Cuts `text` to at most `max_bytes` bytes without splitting a UTF-8
// character (a cut never leaves a lead byte without its continuation bytes).
std::string_view CutUtf8(std::string_view text, size_t max_bytes);

// A file name (any bytes) as one line of a message or of output: each
// control character it holds (a line end, which would start a line of its
// own, a carriage return, an escape) written as "\n", "\r", "\t" or
// "\xHH", and a backslash doubled, so that every name shows as one line
// and no two names show alike. The other bytes stay as they are.
std::string EscapedFileName(std::string_view name);
// The same in the code page of the program's messages.
std::string FileNameForMessage(std::string_view name);

}  // namespace qv
