/*
 * Checks an address or a path, then hands it to an installed replacement or, without one, to
 * xdg-open as a child process. The two replacements sit in function-local statics, one for
 * addresses and one for files, and the checks run before either is called. Program addresses are
 * put together from a host in the settings.
 */
#include "platform/browser.h"

#include "platform/appsettings.h"
#include "platform/profile.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <thread>

extern char** environ;

namespace qv {
namespace {

std::function<bool(const std::string&)>& launcher_slot() {
  static std::function<bool(const std::string&)> f;
  return f;
}

std::function<bool(const std::string&)>& file_opener_slot() {
  static std::function<bool(const std::string&)> f;
  return f;
}

constexpr size_t kMaxHostLength = 253;

// Only the text is lowered, so the prefix must be given in lower case.
bool starts_with_ci(const std::string& s, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool spawn_opener(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = -1;
  // Success means that the process was started; what the opener does with its argument afterwards
  // is not reported.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  // The opener may run as long as the browser it starts: it is reaped
  // aside, so that the program never waits for it.
  std::thread([pid] {
    int status = 0;
    // Without this wait the ended child would stay as a zombie. The pid is captured by value
    // because the function has returned by then.
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  size_t rest = 0;
  if (starts_with_ci(url, "https://")) rest = 8;
  else if (starts_with_ci(url, "http://")) rest = 7;
  else return false;
  // A bare scheme with nothing after it is refused.
  if (url.size() == rest) return false;
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for the percent sign, two hex digits and the closing NUL: a blank becomes %20.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

void set_browser_launcher(std::function<bool(const std::string&)> launcher) {
  launcher_slot() = std::move(launcher);
}

bool OpenWebAddress(const std::string& url) {
  if (!IsWebAddress(url)) return false;
  return launcher_slot() ? launcher_slot()(url) : spawn_opener(url);
}

void set_file_opener(std::function<bool(const std::string&)> opener) { file_opener_slot() = std::move(opener); }

bool OpenLocalFile(const std::string& path) {
  // Absolute, so that the opener never reads it as one of its options.
  if (path.empty() || path[0] != '/') return false;
  for (unsigned char c : path)
    if (c < ' ' || c == 0x7F) return false;
  return file_opener_slot() ? file_opener_slot()(path) : spawn_opener(path);
}

std::string ProgramWebAddress(const std::string& path) {
  const std::string host = profile().get_string(kAppSection, "WebHost", "");
  if (host.empty() || host.size() > kMaxHostLength) return std::string();
  // The colon lets a port through. A slash or an at sign is refused, so the setting can name only
  // a host; the path is appended unchanged and must bring its own leading slash.
  for (unsigned char c : host)
    if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':')) return std::string();
  return "https://" + host + path;
}

}  // namespace qv
