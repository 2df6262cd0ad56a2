#include "platform/userdata.h"

#include "platform/filenames.h"
#include "platform/safefile.h"

#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/processstate.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// The desktop's list of user folders is a few lines long.
constexpr uint64_t kMaxUserDirsBytes = uint64_t(1) << 20;

constexpr const char* kUserDataName = "Quillvane User Data v7";
constexpr const char* kFailureMessage =
    "Can not create [Quillvane User Data v7] folder! \nPlease make sure that you have the right privilege to create a folder in the "
    "current location.";

bool g_failure_shown = false;
// Why the user-data folder's path was refused, as the message told it;
// empty while it is not.
std::string g_refusal;
bool g_have_dtd = false;
std::string g_dtd;

bool is_dir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder exists afterwards (it may have been made meanwhile by another
// process), or false.
bool ensure_dir(const std::string& path) {
  if (is_dir(path)) return true;
  if (mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && is_dir(path);
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string home_folder() {
  std::string home = env("HOME");
  if (!home.empty()) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  std::string buf(16384, '\0');
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

// A value of user-dirs.dirs: "$HOME/..." or an absolute path, in double
// quotes, with backslash escapes. Anything else is not a folder we take.
std::string user_dirs_value(const std::string& raw, const std::string& home) {
  std::string v = raw;
  size_t a = v.find_first_not_of(" \t");
  size_t b = v.find_last_not_of(" \t\r");
  if (a == std::string::npos) return {};
  v = v.substr(a, b - a + 1);
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return {};
  std::string s;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    s += v[i];
  }
  if (s.compare(0, 5, "$HOME") == 0 && (s.size() == 5 || s[5] == '/')) {
    if (home.empty()) return {};
    return home + s.substr(5);
  }
  if (!s.empty() && s[0] == '/') return s;
  return {};
}

std::string documents_from_user_dirs(const std::string& home) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') {
    if (home.empty()) return {};
    config = home + "/.config";
  }
  std::string text;
  if (qv::read_regular_file(config + "/user-dirs.dirs", text, kMaxUserDirsBytes) != qv::FileRead::Ok) return {};
  std::istringstream in(text);
  std::string line, found;
  while (std::getline(in, line)) {
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') continue;
    static const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(a, key.size(), key) != 0) continue;
    // Like the shell that sources the file: the last assignment counts.
    found = user_dirs_value(line.substr(a + key.size()), home);
  }
  return found;
}

std::string strip_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == "/") p.clear();  // joined with "/" below
  return p;
}

std::string program_folder() {
  std::string buf(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  buf.resize(static_cast<size_t>(n));
  return buf;
}

bool fail_root(std::string& path) {
  if (!g_failure_shown) {
    g_failure_shown = true;
    qv::host().message_box(kFailureMessage, "", qv::MB_OK);
  }
  path.clear();
  return false;
}

// A path the saves would refuse (another user's link in a folder anyone may
// write to, on the way to the folder): nothing is made through it, and the
// user hears why once a run.
bool refuse_root(std::string& path, const std::string& why) {
  g_refusal = why;
  if (!g_failure_shown) {
    g_failure_shown = true;
    qv::host().message_box("The folder where the editor keeps your clips, style sets, colours and autosaved equations "
                           "is not used:\n\n" +
                               why +
                               "\n\nUntil this is mended, nothing is kept there and nothing is autosaved: save your "
                               "work with File > Save.",
                           "", qv::MB_OK | qv::MB_ICONWARNING);
  }
  path.clear();
  return false;
}

// The root, made level by level below `base` (which exists already or is
// made first), once the whole path down to `below` (a subfolder's path
// relative to the root, or empty) has passed the saves' check of links.
bool make_root(std::string& path, const std::string& base, const std::vector<const char*>& levels,
               const std::string& below) {
  std::string p = base;
  for (const char* level : levels) p += std::string("/") + level;
  std::string why;
  if (!qv::links_may_be_followed(p + "/" + below, why)) return refuse_root(path, why);
  g_refusal.clear();
  p = base;
  if (!p.empty() && !ensure_dir(p)) return fail_root(path);
  for (const char* level : levels) {
    p += '/';
    p += level;
    if (!ensure_dir(p)) return fail_root(path);
  }
  path = p + '/';
  return true;
}

// The root for a subfolder `below` of it (empty: the root itself).
bool user_data_root(std::string& path, const std::string& below) {
  path.clear();
  std::string docs = GetDocumentsFolder();
  if (!docs.empty())
    return make_root(path, strip_trailing_slashes(docs),
                     {"Quillvane Equation Editor", "Quillvane Sorrel", kUserDataName}, below);
  std::string folder = program_folder();
  if (!CutAtLastBackslash(folder)) {
    // Shown whatever the once-per-run flag says: nothing else explains why
    // no file can be kept.
    qv::host().message_box(kFailureMessage, "", qv::MB_OK);
    return false;
  }
  return make_root(path, folder, {kUserDataName}, below);
}

bool subfolder(std::string& path, const std::string& sub) {
  if (!user_data_root(path, sub)) return false;
  path += sub;
  if (ensure_dir(path)) return true;
  path.clear();
  return false;
}

bool write_whole_file(const std::string& path, const std::string& bytes) {
  // Through the safe save: a failed write never leaves a cut-off file, and a
  // written one is on disk before it is used.
  std::string error;
  return qv::write_file_replacing(path, bytes, error);
}

}  // namespace

std::string GetDocumentsFolder() {
  std::string home = home_folder();
  std::string docs = documents_from_user_dirs(home);
  if (docs.empty()) {
    std::string e = env("XDG_DOCUMENTS_DIR");
    if (!e.empty() && e[0] == '/') docs = e;
  }
  if (docs.empty()) docs = home;
  if (docs.empty()) return {};
  std::string s = strip_trailing_slashes(docs);
  return s.empty() ? "/" : s;
}

bool GetUserDataFolder(std::string& path) { return user_data_root(path, ""); }

bool GetClipsFolder(std::string& path, std::string_view name) {
  if (name.empty()) return subfolder(path, "Clips/");
  if (!qv::IsValidStoredName(name, 0)) {
    path.clear();
    return false;
  }
  // The Clips folder itself first: a named folder's creation makes one level.
  std::string clips;
  if (!subfolder(clips, "Clips/")) {
    path.clear();
    return false;
  }
  return subfolder(path, "Clips/" + std::string(name) + "/");
}

bool GetStyleSetsFolder(std::string& path) {
  const CImportExportOptions& opts = qv::impexp_options();
  if (opts.UseDefaultPathStyleSet == 1) {
    std::string own = opts.GetDefaultPathStyleSet();
    if (own.size() > 2 && is_dir(own)) {
      path = own;
      if (path.back() != '/') path += '/';
      return true;
    }
  }
  return subfolder(path, "StyleSets/");
}

std::string GetStyleSetsFolder() {
  std::string path;
  GetStyleSetsFolder(path);
  return path;
}

bool GetColorFolder(std::string& path) { return subfolder(path, "Color/"); }
bool GetTemporaryFolder(std::string& path) { return subfolder(path, "Temporary/"); }
bool GetAutoRecoveryFolder(std::string& path) { return subfolder(path, "AutoRecovery/"); }

bool GetMathMLDtdPath(std::string& path) {
  if (!GetUserDataFolder(path)) return false;
  path += "MATHML.DTD";
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) return true;
  if (!g_have_dtd || !write_whole_file(path, g_dtd)) {
    path.clear();
    return false;
  }
  return true;
}

bool CutAtLastBackslash(std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  path.resize(slash);
  return true;
}

namespace qv {

void SetMathMLDtdResource(std::string_view bytes) {
  g_dtd.assign(bytes);
  g_have_dtd = true;
}

std::vector<std::string> ListClipFolders(bool sorted) {
  std::vector<std::string> names;
  std::string clips;
  if (!GetClipsFolder(clips)) return names;
  DIR* dir = opendir(clips.c_str());
  if (!dir) return names;
  while (struct dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (is_dir(clips + name)) names.push_back(name);
  }
  closedir(dir);
  if (sorted) std::sort(names.begin(), names.end());
  return names;
}

const std::string& user_data_refusal() { return g_refusal; }

void reset_userdata_state() {
  g_failure_shown = false;
  g_refusal.clear();
  g_have_dtd = false;
  g_dtd.clear();
}

}  // namespace qv

namespace {
const qv::ProcessStateReset kReset(qv::StateLayer::Platform, "the user-data folders' failure notice, the MathML declarations", qv::reset_userdata_state);
}  // namespace
