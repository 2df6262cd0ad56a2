// Opening web addresses in the user's browser, and files on disk in the
// desktop's program for them. Only "http://" and
// "https://" addresses open, and they go to the desktop's opener
// (xdg-open) as one argument, never through a shell: an address built from
// a setting and a text cannot become a command. Tests install a recording
// launcher.
#pragma once

#include <functional>
#include <string>

namespace qv {

// Whether the address is one the launcher opens (http or https, no
// control characters or blanks).
bool IsWebAddress(const std::string& url);
// Percent-encodes everything but unreserved characters (RFC 3986).
std::string PercentEncode(const std::string& text);

// Opens the address; false (nothing opened) when it is not a web address
// or the opener cannot be started.
bool OpenWebAddress(const std::string& url);
// Replaces the opener (null: xdg-open). It is only called for addresses
// IsWebAddress accepts.
void set_browser_launcher(std::function<bool(const std::string&)> launcher);

// Opens a file on disk (an absolute path, without control characters) in
// the program the desktop opens such files with (xdg-open, the path as one
// argument); false when it is no such path or the opener cannot be started.
bool OpenLocalFile(const std::string& path);
// Replaces the opener of files (null: xdg-open). It is only called for
// paths OpenLocalFile accepts.
void set_file_opener(std::function<bool(const std::string&)> opener);

// The program's web pages: "https://" + the host of the setting "WebHost"
// of "VEZudiriz" + the path; "" when no valid host is set.
std::string ProgramWebAddress(const std::string& path);

}  // namespace qv
