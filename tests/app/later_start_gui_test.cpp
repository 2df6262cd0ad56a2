// The program the desktop starts for each file it opens: a later start
// hands its file to the program already running on the display and ends,
// and that program opens the file in a tab of its own; without a runtime
// folder the link lives in a folder of the user's own in the temporary
// folder, and when that folder is not the user's alone every start is a
// program of its own. A client of the link that sends slowly does not hold
// the running program.
#include "app_helpers.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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
  // The socket of the link in the runtime folder or below it, or empty.
  std::string link() const {
    for (const auto& e : fs::recursive_directory_iterator(runtime_))
      if (fs::is_socket(e.symlink_status())) return e.path().string();
    return std::string();
  }
  bool link_made() const { return !link().empty(); }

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

TEST_F(LaterStart, WithoutARuntimeFolderALaterStartHandsItsFileOver) {
  // No runtime folder, and the test's own temporary folder.
  const std::vector<std::string> env{"XDG_RUNTIME_DIR", "TMPDIR=" + runtime_};
  ProgramProcess first(home_, {file("first")}, env);
  wxRect r;
  ASSERT_TRUE(first.outer_rect(r));
  ASSERT_TRUE(pump_until([this] { return link_made(); }));
  const fs::path folder = runtime_ + "/quillvane-" + std::to_string(geteuid());
  EXPECT_EQ(fs::path(link()).parent_path(), folder);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ProgramProcess second(home_, {file("second")}, env);
  int status = -1;
  ASSERT_TRUE(second.wait_exit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(pump_until([this] { return recent_files() == std::vector<std::string>{file("second"), file("first")}; }))
      << (recent_files().empty() ? std::string("none") : recent_files()[0]);
  EXPECT_EQ(main_windows(first), 1);
  EXPECT_TRUE(first.close_and_wait());
}

TEST_F(LaterStart, WithAFolderOthersMayEnterEachStartIsAProgramOfItsOwn) {
  // The folder of the link in the temporary folder is there, but others may
  // enter it: it counts as none, and so does a runtime folder such as it.
  const std::string folder = runtime_ + "/quillvane-" + std::to_string(geteuid());
  fs::create_directory(folder);
  for (const std::string& f : {folder, runtime_})
    fs::permissions(f, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_, "TMPDIR=" + runtime_};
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

// A client of the link that sends a message of 20 bytes at one byte every
// 2 s, 40 s for the whole, and again on a new connection whenever the
// program drops the one before, until it is told to stop.
class SlowClient {
 public:
  explicit SlowClient(const std::string& link)
      : thread_([this, link] {
          const std::string greeting = "QVLINK 1\n/slow.qvf";
          std::unique_lock<std::mutex> lock(mutex_);
          while (!stop_) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, link.c_str(), sizeof a.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
              for (size_t i = 0; i < kBytes && !stop_ && send(fd, &greeting[i % greeting.size()], 1, MSG_NOSIGNAL) == 1;
                   ++i) {
                ++sent_;
                woken_.wait_for(lock, std::chrono::seconds(2));
              }
            close(fd);
            if (!stop_) woken_.wait_for(lock, std::chrono::milliseconds(100));
          }
        }) {}
  ~SlowClient() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    woken_.notify_all();
    thread_.join();
  }
  int sent() const { return sent_; }
  static constexpr size_t kBytes = 20;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stop_ = false;
  std::atomic<int> sent_{0};
  std::thread thread_;
};

TEST_F(LaterStart, AClientThatSendsSlowlyDoesNotHoldTheRunningProgram) {
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  ProgramProcess first(home_, {file("first")}, env);
  wxRect r;
  ASSERT_TRUE(first.outer_rect(r));
  ASSERT_TRUE(pump_until([this] { return link_made(); }));
  SlowClient slow(link());
  ASSERT_TRUE(pump_until([&] { return slow.sent() > 0; }));
  // Held by such a client, a program would answer after the client's 40 s;
  // the later start would give up after its few seconds and run as a
  // program of its own.
  const auto start = std::chrono::steady_clock::now();
  ProgramProcess second(home_, {file("second")}, env);
  int status = -1;
  ASSERT_TRUE(second.wait_exit(status));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(took, std::chrono::seconds(20));
  EXPECT_TRUE(pump_until([this] { return !recent_files().empty() && recent_files()[0] == file("second"); }));
  EXPECT_EQ(main_windows(first), 1);
}

}  // namespace
