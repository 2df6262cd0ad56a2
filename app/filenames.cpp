/*
 * Converts file names between the file system's bytes and the toolkit's text, and recovers the
 * program's arguments as bytes by matching the kept command line against what the toolkit left.
 */
#include "app/filenames.h"
#include "platform/codepage.h"
#include "platform/filenames.h"

#include <wx/strconv.h>

namespace qvapp {

namespace {
std::vector<std::string> g_command_line;
}  // namespace

wxString PathToWx(const std::string& path) {
  if (path.empty()) return wxString();
  return wxString(path.data(), wxConvFile, path.size());
}

std::string PathFromWx(const wxString& path) {
  const wxCharBuffer bytes = path.fn_str();
  return bytes ? std::string(bytes.data(), bytes.length()) : std::string();
}

wxString PathForDisplay(const std::string& path) {
  return wxString::FromUTF8(qv::utf16_to_utf8(qv::utf8_to_utf16(path)));
}

std::string PathForMessage(const std::string& path) { return qv::FileNameForMessage(path); }

void KeepCommandLine(const std::vector<std::string>& args) { g_command_line = args; }

bool ToolkitTakesArgument(const std::string& arg) {
  // The zero byte is looked for first, as c_str() would end the conversion there and leave the
  // rest untested.
  return arg.find('\0') == std::string::npos && static_cast<bool>(wxConvLocal.cMB2WC(arg.c_str()));
}

std::vector<std::string> CommandLineArguments(const std::vector<wxString>& left) {
  std::vector<std::string> out;
  // Advances only on a match: with "--x", "a" kept and "a" left, "--x" differs from left[0] and is
  // dropped, then "a" matches.
  size_t next = 0;
  for (const std::string& arg : g_command_line) {
    if (!ToolkitTakesArgument(arg)) {
      out.push_back(arg);
    } else if (next < left.size() && left[next] == wxString(arg.c_str(), wxConvLocal)) {
      out.push_back(arg);
      ++next;
    }
    // Else the toolkit took it as an option of its own.
  }
  return out;
}

}  // namespace qvapp
