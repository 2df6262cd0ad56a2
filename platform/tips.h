// The tip of the day without its window: the tips file "tips.txt" in the
// style-set folder, read one line at a time, with the place where the user
// stopped kept across runs in the settings ("FilePos", with the file's time
// in "TimeStamp" so that a new file starts from its beginning), and the
// show-at-start-up choice ("StartUp", 0 shows). The dialog shows tip() and
// calls GetNextTip() for its Next Tip button.
//
// Also the system version code and the last-error message box.
#pragma once

#include <cstdio>
#include <string>

namespace qv {

class TipOfTheDay {
 public:
  static constexpr size_t kMaxTip = 999;  // characters of one tip, line end included

  // Opens the tips file of the style-set folder.
  TipOfTheDay();
  // Opens the given file (for tests and for callers that know the path).
  explicit TipOfTheDay(const std::string& path);
  // Stores the reading position when the file is open.
  ~TipOfTheDay();
  TipOfTheDay(const TipOfTheDay&) = delete;
  TipOfTheDay& operator=(const TipOfTheDay&) = delete;

  // The tips file was opened; without it the tip is the not-found text and
  // Next Tip has nothing to read.
  bool has_file() const { return file_ != nullptr; }
  const std::string& tip() const { return tip_; }
  bool show_at_startup() const { return show_at_startup_; }
  void set_show_at_startup(bool show) { show_at_startup_ = show; }

  // The next line that is a tip (lines beginning with a tab, a line feed, a
  // blank or ";" are skipped), wrapping to the start at the end of the file.
  // A file without any tip gives an empty tip after one pass.
  void GetNextTip();
  // Closing with OK: stores the show-at-start-up choice.
  void StoreStartUp() const;

  static std::string DefaultPath();

 private:
  void open(const std::string& path);
  // One line as a text stream would give it: at most kMaxTip characters,
  // through the line end; false at the end of the file.
  bool read_line(std::string& line);

  std::FILE* file_ = nullptr;
  std::string tip_;
  bool show_at_startup_ = true;
};

// The program's own tips file among its resources.
std::string BundledTipsPath();
// Copies the program's tips file into the style-set folder when that folder
// has none (a file the user put there stays as it is); false when there is
// no folder, no bundled file, or it cannot be written.
bool InstallTipsFile(const std::string& bundled = BundledTipsPath());

// The text of a file time as the settings keep it ("Thu Mar  7 09:05:02 2024").
std::string FileTimeText(long long seconds);

}  // namespace qv

// The version code the frames consult: 8 names a current system (codes below
// 8 name older systems whose bars and screens behave differently).
int GetWindowsVersionCode();

// Shows the system's text for an error number (errno) in a box titled
// "Error"; nothing for 0.
void ShowLastErrorMessage(int error);
