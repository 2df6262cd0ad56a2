#include "platform/profile.h"

#include "platform/numfmt.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qv {
namespace {

// A settings file holds some kilobytes; a file far larger is none of ours.
constexpr uint64_t kMaxSettingsFileBytes = uint64_t(16) << 20;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool iequals(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// Escapes bytes that would break a line of the file: the backslash, control
// bytes, '=' (in keys) and brackets at the start of a key.
std::string escape(const std::string& s, bool is_key) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = s[i];
    bool special = c < 0x20 || c == 0x7F || c == '\\' || (is_key && (c == '=' || (i == 0 && (c == '[' || c == ';' || c == '#')))) ||
                   ((i == 0 || i + 1 == s.size()) && c == ' ');
    if (special) {
      out += format("\\x%02X", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() + 0 && s[i + 1] == 'x' && hexval(s[i + 2]) >= 0 && hexval(s[i + 3]) >= 0) {
      out += static_cast<char>(hexval(s[i + 2]) * 16 + hexval(s[i + 3]));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool make_dirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !make_dirs(dir.substr(0, slash))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::unique_ptr<ProfileStore>& current() {
  static std::unique_ptr<ProfileStore> store = std::make_unique<MemoryProfileStore>();
  return store;
}

}  // namespace

int ProfileStore::get_int(const std::string& section, const std::string& key, int def) const {
  auto v = get(section, key);
  if (!v) return def;
  std::string t = trim(*v);
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    unsigned long long x = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      int h = hexval(t[i]);
      if (h < 0 || x > 0xFFFFFFFFULL) return def;
      x = x * 16 + h;
    }
    if (x > 0xFFFFFFFFULL) return def;
    return static_cast<int>(static_cast<uint32_t>(x));
  }
  long long x;
  if (!parse_int_strict(t.c_str(), x)) return def;
  // Stored values are 32-bit; larger texts are not values we wrote.
  if (x < -2147483648LL || x > 4294967295LL) return def;
  return static_cast<int>(static_cast<uint32_t>(x));
}

std::string ProfileStore::get_string(const std::string& section, const std::string& key, const std::string& def) const {
  auto v = get(section, key);
  return v ? *v : def;
}

bool ProfileStore::get_binary(const std::string& section, const std::string& key, std::vector<uint8_t>& out) const {
  auto v = get(section, key);
  if (!v || v->size() % 2) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(v->size() / 2);
  for (size_t i = 0; i < v->size(); i += 2) {
    int a = hexval((*v)[i]), b = hexval((*v)[i + 1]);
    if (a < 0 || b < 0) return false;
    bytes.push_back(static_cast<uint8_t>(a * 16 + b));
  }
  out = std::move(bytes);
  return true;
}

bool ProfileStore::write_int(const std::string& section, const std::string& key, int value) {
  return set(section, key, format("%d", value));
}

bool ProfileStore::write_string(const std::string& section, const std::string& key, const std::string& value) {
  return set(section, key, value);
}

bool ProfileStore::write_binary(const std::string& section, const std::string& key, const std::vector<uint8_t>& bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) hex += format("%02X", b);
  return set(section, key, hex);
}

MemoryProfileStore::Section* MemoryProfileStore::find_section(const std::string& name) {
  for (auto& s : sections_)
    if (iequals(s.name, name)) return &s;
  return nullptr;
}

const MemoryProfileStore::Section* MemoryProfileStore::find_section(const std::string& name) const {
  for (auto& s : sections_)
    if (iequals(s.name, name)) return &s;
  return nullptr;
}

std::optional<std::string> MemoryProfileStore::get(const std::string& section, const std::string& key) const {
  const Section* s = find_section(section);
  if (!s) return std::nullopt;
  for (auto& e : s->entries)
    if (iequals(e.key, key)) return e.value;
  return std::nullopt;
}

bool MemoryProfileStore::set(const std::string& section, const std::string& key, const std::string& value) {
  if (section.empty() || key.empty()) return false;
  Section* s = find_section(section);
  if (!s) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (auto& e : s->entries) {
    if (iequals(e.key, key)) {
      e.value = value;
      return true;
    }
  }
  s->entries.push_back({key, value});
  return true;
}

bool MemoryProfileStore::remove(const std::string& section, const std::string& key) {
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (!iequals(sections_[i].name, section)) continue;
    if (key.empty()) {
      sections_.erase(sections_.begin() + i);
      return true;
    }
    auto& ent = sections_[i].entries;
    for (size_t j = 0; j < ent.size(); ++j) {
      if (iequals(ent[j].key, key)) {
        ent.erase(ent.begin() + j);
        return true;
      }
    }
    return false;
  }
  return false;
}

std::vector<std::string> MemoryProfileStore::keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const Section* s = find_section(section))
    for (auto& e : s->entries) out.push_back(e.key);
  return out;
}

namespace {

// Hands each line of a settings text that says something (not blank, not a
// comment), trimmed, to `take` until it answers false; whether it took all.
template <typename Take>
bool for_each_setting_line(const std::string& text, Take take) {
  // A UTF-8 byte-order mark, which many editors put at the start of a file
  // they save, is no part of the first line.
  size_t pos = text.compare(0, kUtf8Bom.size(), kUtf8Bom) == 0 ? kUtf8Bom.size() : 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (!take(t)) return false;
  }
  return true;
}

// Whether every line of a settings text is one the store understands (a
// blank, a comment, a section, a key and its value in a section): a store
// that skipped the rest would write the file back without them.
bool understood(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  bool in_section = false;
  return for_each_setting_line(text, [&](const std::string& t) {
    if (t[0] == '[') {
      const size_t close = t.find(']');
      in_section = true;
      return close != std::string::npos && close != 1;
    }
    const size_t eq = t.find('=');
    return in_section && eq != std::string::npos && eq != 0;
  });
}

// How many names "settings.ini.unreadable", "-2", ... a copy kept beside tries.
constexpr int kUnreadableTries = 9;

}  // namespace

IniProfileStore::IniProfileStore(std::string path) : path_(std::move(path)) {
  std::string text;
  const FileRead r = read_regular_file(path_, text, kMaxSettingsFileBytes);
  const int err = errno;
  if (r == FileRead::Missing) return;
  if (r == FileRead::Ok) {
    parse(text);
    if (understood(text)) return;
    // What is understood is used; the next write would drop the rest, so
    // the file as it was is kept beside it first.
    const std::string kept = keep_copy(text);
    note_unreadable_at_start(path_, kept.empty() ? "It holds lines that are no settings, and no copy of it could be "
                                                   "made: it is left as it is, and no setting changed in this run "
                                                   "is kept."
                                                 : "It holds lines that are no settings: they are left out, and the "
                                                   "file as it was is kept as " + kept + ".");
    if (kept.empty()) frozen_ = true;
    return;
  }
  if (r == FileRead::TooLarge) {
    // Far larger than any settings file: none of it is used, and it is
    // moved aside where no write replaces it.
    const std::string why =
        "It is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) + " MiB, more than any settings file.";
    const std::string to = move_aside(path_);
    if (!to.empty()) {
      note_unreadable_at_start(path_, why + " It was moved to " + to + ", and the program starts with its default settings.");
      return;
    }
    frozen_ = true;
    note_unreadable_at_start(path_, why + " It is left as it is: the program starts with its default settings and "
                                          "keeps none that change in this run.");
    return;
  }
  // Not a file to read or to move (a folder, a device) or one the user may
  // not read: left as it is, and never written.
  frozen_ = true;
  note_unreadable_at_start(path_, unreadable_reason(r, err) +
                                      " It is left as it is: the program starts with its default settings and keeps "
                                      "none that change in this run.");
}

std::string IniProfileStore::keep_copy(const std::string& text) const {
  for (int n = 1; n <= kUnreadableTries; ++n) {
    const std::string to = path_ + ".unreadable" + (n == 1 ? std::string() : "-" + std::to_string(n));
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) continue;
    std::string error;
    if (write_file_replacing(to, text, error)) return to;
  }
  return std::string();
}

void IniProfileStore::parse(const std::string& text) {
  sections_.clear();
  std::string current;
  for_each_setting_line(text, [&](const std::string& t) {
    if (t[0] == '[') {
      const size_t close = t.find(']');
      current = close == std::string::npos ? "" : unescape(t.substr(1, close - 1));
      return true;
    }
    const size_t eq = t.find('=');
    if (current.empty() || eq == std::string::npos || eq == 0) return true;
    MemoryProfileStore::set(current, unescape(trim(t.substr(0, eq))), unescape(t.substr(eq + 1)));
    return true;
  });
}

std::string IniProfileStore::serialise() const {
  std::string out;
  for (auto& s : sections_) {
    out += '[';
    out += escape(s.name, true);
    out += "]\n";
    for (auto& e : s.entries) {
      out += escape(e.key, true);
      out += '=';
      out += escape(e.value, false);
      out += '\n';
    }
    out += "\n";
  }
  return out;
}

bool IniProfileStore::flush() {
  size_t slash = path_.find_last_of('/');
  if (slash != std::string::npos && !make_dirs(path_.substr(0, slash))) return false;
  std::string error;
  return write_file_replacing(path_, serialise(), error);
}

bool IniProfileStore::reload() {
  std::vector<uint8_t> bytes;
  if (!read_file_bytes(path_, bytes, kMaxSettingsFileBytes)) {
    // A file that is not there (yet) is an empty store; one that cannot be
    // read must not be replaced by what this process alone knows.
    if (errno == ENOENT) return true;
    return false;
  }
  parse(std::string(bytes.begin(), bytes.end()));
  return true;
}

// Another process (a second window, a command-line run) may have written
// the file since this one read it: each change is made to the file as it is
// now, under a lock on its folder, so that neither loses the other's keys.
template <class Change>
bool IniProfileStore::change_locked(Change change) {
  if (frozen_) {
    // The file could not be read and stays as it is: changes hold in memory.
    bool changed = false;
    return change(&changed);
  }
  size_t slash = path_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
  if (!make_dirs(folder)) return false;
  const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock >= 0) {
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  bool ok = reload();
  bool changed = false;
  if (ok) ok = change(&changed);
  if (ok && changed) ok = flush();
  if (lock >= 0) ::close(lock);
  return ok;
}

bool IniProfileStore::set(const std::string& section, const std::string& key, const std::string& value) {
  auto old = get(section, key);
  if (old && *old == value) return true;
  return change_locked([&](bool* changed) {
    auto now = get(section, key);
    if (now && *now == value) return true;
    *changed = true;
    return MemoryProfileStore::set(section, key, value);
  });
}

bool IniProfileStore::remove(const std::string& section, const std::string& key) {
  return change_locked([&](bool* changed) {
    if (!MemoryProfileStore::remove(section, key)) return false;
    *changed = true;
    return true;
  });
}

std::string default_profile_path() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/quillvane/settings.ini";
}

ProfileStore& profile() { return *current(); }

void set_profile(std::unique_ptr<ProfileStore> store) {
  current() = store ? std::move(store) : std::make_unique<MemoryProfileStore>();
}

}  // namespace qv
