#include "platform/tips.h"

#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/profile.h"
#include "platform/resourcedir.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr const char* kNotFound = "Tips file not found in the [Quillvane User Data v7] directory.";
constexpr const char* kTrouble = "Trouble reading the tips file";

void trouble() { host().message_box(kTrouble, "", MB_OK); }

// Comment lines and empty lines (also an empty line ended by CR LF).
bool is_comment_start(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ';'; }

}  // namespace

std::string FileTimeText(long long seconds) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  return format("%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday % 7], months[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

std::string TipOfTheDay::DefaultPath() {
  std::string folder = GetStyleSetsFolder();
  return folder.empty() ? std::string() : folder + "tips.txt";
}

std::string BundledTipsPath() { return qv::resource_dir() + "/tips.txt"; }

bool InstallTipsFile(const std::string& bundled) {
  const std::string target = TipOfTheDay::DefaultPath();
  if (target.empty()) return false;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0) {
    // The user's own file stays; one the tip of the day cannot read (a
    // folder, a file the user may not read) is told with the start's other
    // files instead of showing only as "not found" in the tip's window.
    FileRead why = FileRead::Ok;
    if (std::FILE* f = fopen_regular_file(target, &why)) {
      std::fclose(f);
    } else {
      note_unreadable_at_start(target, unreadable_reason(why, errno) +
                                           " It is kept as it is, and the tip of the day shows no tips from it.");
    }
    return true;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  return read_file_bytes(bundled, bytes) && write_file_replacing(target, bytes, error);
}

TipOfTheDay::TipOfTheDay() { open(DefaultPath()); }

TipOfTheDay::TipOfTheDay(const std::string& path) { open(path); }

void TipOfTheDay::open(const std::string& path) {
  ProfileStore& p = profile();
  show_at_startup_ = p.get_int(kAppSection, "StartUp", 0) == 0;
  long long start = p.get_int(kAppSection, "FilePos", 0);

  if (!path.empty()) file_ = fopen_regular_file(path);
  if (!file_) {
    tip_ = kNotFound;
    return;
  }
  // The file's time tells a new tips file from the one last read; a new
  // one is read from its beginning.
  struct stat st;
  if (fstat(fileno(file_), &st) == 0) {
    std::string stamp = FileTimeText(static_cast<long long>(st.st_mtime));
    if (stamp != p.get_string(kAppSection, "TimeStamp", "")) {
      p.write_string(kAppSection, "TimeStamp", stamp);
      start = 0;
    }
  }
  if (start < 0 || std::fseek(file_, static_cast<long>(start), SEEK_SET) != 0) {
    trouble();
    return;
  }
  GetNextTip();
}

TipOfTheDay::~TipOfTheDay() {
  if (!file_) return;
  long pos = std::ftell(file_);
  if (pos >= 0 && pos <= 0x7FFFFFFF) profile().write_int(kAppSection, "FilePos", static_cast<int>(pos));
  std::fclose(file_);
}

bool TipOfTheDay::read_line(std::string& line) {
  line.clear();
  int c;
  while (line.size() < kMaxTip && (c = std::getc(file_)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

void TipOfTheDay::GetNextTip() {
  tip_.clear();
  if (!file_) return;
  bool wrapped = false;
  std::string line;
  for (;;) {
    if (!read_line(line)) {
      // Once round the whole file without a tip is enough.
      if (wrapped) return;
      std::clearerr(file_);
      if (std::fseek(file_, 0, SEEK_SET) != 0) {
        trouble();
        return;
      }
      wrapped = true;
      continue;
    }
    if (is_comment_start(line[0])) continue;
    // The tip is shown as text: it ends at a NUL, and a CR LF line end reads
    // as LF.
    line.resize(std::strlen(line.c_str()));
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') line.erase(line.size() - 2, 1);
    tip_ = line;
    return;
  }
}

void TipOfTheDay::StoreStartUp() const { profile().write_int(kAppSection, "StartUp", show_at_startup_ ? 0 : 1); }

}  // namespace qv

int GetWindowsVersionCode() { return 8; }

void ShowLastErrorMessage(int error) {
  if (error == 0) return;
  const char* text = strerrordesc_np(error);
  std::string message = text ? std::string(text) : qv::format("Error message 0x%lx not found", static_cast<unsigned long>(error));
  qv::host().message_box(message, "Error", qv::MB_OK | qv::MB_ICONINFORMATION);
}
