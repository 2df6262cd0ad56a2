// File names between the file system and the toolkit. A name on Linux is
// bytes, UTF-8 by custom but not by rule: a file copied from an old disk or
// an archive may have a name that is not UTF-8 at all. The program keeps
// names as the file system's bytes; the toolkit's text holds them through
// its file-name conversion, which keeps any bytes and gives them back
// unchanged, and a name is shown to the user with what is not UTF-8 as
// U+FFFD.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

namespace qvapp {

// The message for a name the toolkit cannot hold (an encoding of file names
// other than UTF-8 that lacks a character for some of its bytes).
constexpr char kUnreadableFileName[] = "The file's name cannot be read in the file system's encoding.";

// The toolkit's text of a name of the file system's bytes; empty for an
// empty name, or one the file-name conversion cannot hold.
wxString PathToWx(const std::string& path);
// The file system's bytes of a name the toolkit gives (dialogs, drops);
// empty when it has none.
std::string PathFromWx(const wxString& path);
// A name as the user reads it (titles, menus).
wxString PathForDisplay(const std::string& path);
// The same in the program's code page, for its messages, on one line (a
// control character shown as its escape, qv::FileNameForMessage).
std::string PathForMessage(const std::string& path);

// The command line's arguments, without the program's name, as the program
// received them: main() keeps them, and hands the toolkit only those it can
// take as its text (it would leave out the others, with a warning). Once the
// toolkit has taken its own options out, CommandLineArguments gives the
// program's arguments as bytes, in their order, with those the toolkit
// never saw in their places; `left` is what the toolkit left of the ones it
// was handed.
void KeepCommandLine(const std::vector<std::string>& args);
bool ToolkitTakesArgument(const std::string& arg);
std::vector<std::string> CommandLineArguments(const std::vector<wxString>& left);

}  // namespace qvapp
