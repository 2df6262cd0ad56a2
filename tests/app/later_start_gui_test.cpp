// The program the desktop starts for each file it opens: a later start
// hands its file to the program already running on the display and ends,
// and that program opens the file in a tab of its own; without a runtime
// folder every start is a program of its own.
#include "app_helpers.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace at;

class LaterStart : public UnderWindowManager {
 protected:
  void SetUp() override {
    UnderWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    home_ = dir() + "/home";
    fs::create_directories(home_);
    // A short name: a socket's path holds at most 107 bytes.
    char name[] = "/tmp/qv-runtime.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    runtime_ = name;
    for (const char* name : {"first", "second"})
      std::ofstream(file(name), std::ios::binary)
          << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(" << name[0] << ")}}";
  }
  void TearDown() override {
    if (!runtime_.empty()) fs::remove_all(runtime_);
    UnderWindowManager::TearDown();
  }
  std::string file(const std::string& name) const { return dir() + "/" + name + ".qvf"; }
  // The recent files the running program has written, first one first.
  std::vector<std::string> recent_files() const {
    qv::IniProfileStore settings(home_ + "/quillvane/settings.ini");
    std::vector<std::string> out;
    for (int i = 1; i <= 4; ++i) {
      const std::string f = settings.get_string("Recent File List", "File" + std::to_string(i));
      if (!f.empty()) out.push_back(f);
    }
    return out;
  }
  // The windows of a program with the program's title: its main window and
  // its message boxes.
  static int main_windows(ProgramProcess& p) {
    int n = 0;
    for (const std::string& t : p.stacked_titles()) n += t == kTitle;
    return n;
  }
  static constexpr const char* kTitle = "Quillvane Sorrel v8.32";
  bool link_made() const {
    for (const auto& e : fs::directory_iterator(runtime_))
      if (fs::is_socket(e.status())) return true;
    return false;
  }

  std::string home_, runtime_;
};

TEST_F(LaterStart, TwoStartsWithAFileEachGiveOneProgramWithTwoTabs) {
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  ProgramProcess first(home_, {file("first")}, env);
  wxRect r;
  ASSERT_TRUE(first.outer_rect(r));
  ASSERT_TRUE(pump_until([this] { return link_made(); }));
  ProgramProcess second(home_, {file("second")}, env);
  int status = -1;
  // The later start ends by itself, at once, without a window.
  ASSERT_TRUE(second.wait_exit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The running program opened the file: its recent files hold both.
  EXPECT_TRUE(pump_until([this] { return recent_files() == std::vector<std::string>{file("second"), file("first")}; }))
      << (recent_files().empty() ? std::string("none") : recent_files()[0]);
  EXPECT_EQ(main_windows(first), 1);
  // Its window has held still (its new tab shown) when the picture is taken.
  ASSERT_TRUE(first.outer_rect(r));
  screenshot("later-start-two-tabs", r);
  // A file that is not there gets the running program's usual message.
  ProgramProcess third(home_, {dir() + "/missing.qvf"}, env);
  ASSERT_TRUE(third.wait_exit(status));
  EXPECT_TRUE(pump_until([&] { return main_windows(first) == 2; })) << "no message";
  screenshot("later-start-missing-file", r);
  EXPECT_TRUE(first.log_complaints().empty()) << first.log_complaints().front();
}

TEST_F(LaterStart, WithoutARuntimeFolderEachStartIsAProgramOfItsOwn) {
  // A runtime folder others may enter counts as none.
  fs::permissions(runtime_, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  ProgramProcess first(home_, {file("first")}, env);
  wxRect r;
  ASSERT_TRUE(first.outer_rect(r));
  ProgramProcess second(home_, {file("second")}, env);
  wxRect r2;
  EXPECT_TRUE(second.outer_rect(r2));
  EXPECT_FALSE(link_made());
  EXPECT_TRUE(second.close_and_wait());
  EXPECT_TRUE(first.close_and_wait());
}

}  // namespace
