// The program the desktop starts for each file it opens: a later start
// hands its file to the program already running on the display and ends,
// and that program opens the file in a tab of its own; without a runtime
// folder the link lives in a folder of the user's own in the temporary
// folder, and when that folder is not the user's alone every start is a
// program of its own. A client of the link that sends slowly does not hold
// the running program.
#include "app_helpers.h"

#include "app/docview.h"
#include "app/doctabs.h"
#include "app/frames.h"
#include "app/ids.h"
#include "document/commands.h"
#include "document/doc.h"
#include "document/memory_guard.h"
#include "platform/instancelink.h"
#include "platform/openbudget.h"
#include "platform/profile.h"
#include "platform/safefile.h"
#include "tests/scaling.h"
#include "tests/resident_memory.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/aui/tabmdi.h>
#include <wx/menu.h>

#include <stdlib.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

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
  // Starts the program with the file `first` (in `program`), then a later
  // start with `second`: the later start ends by itself, at once, without
  // a window, and the one program opens the file (its recent files hold
  // both).
  void hand_over(std::optional<ProgramProcess>& program, const std::string& first, const std::string& second,
                 const std::vector<std::string>& env) {
    program.emplace(home_, std::vector<std::string>{first}, env);
    wxRect r;
    ASSERT_TRUE(program->outer_rect(r));
    ASSERT_TRUE(pump_until([this] { return link_made(); }));
    ProgramProcess later(home_, {second}, env);
    int status = -1;
    ASSERT_TRUE(later.wait_exit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(pump_until([&] { return recent_files() == std::vector<std::string>{second, first}; }))
        << (recent_files().empty() ? std::string("none") : recent_files()[0]);
    EXPECT_EQ(main_windows(*program), 1);
  }

  std::string home_, runtime_;
};

TEST_F(LaterStart, TwoStartsWithAFileEachGiveOneProgramWithTwoTabs) {
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  std::optional<ProgramProcess> first;
  ASSERT_NO_FATAL_FAILURE(hand_over(first, file("first"), file("second"), env));
  wxRect r;
  // Its window has held still (its new tab shown) when the picture is taken.
  ASSERT_TRUE(first->outer_rect(r));
  screenshot("later-start-two-tabs", r);
  // A file that is not there gets the running program's usual message.
  ProgramProcess third(home_, {dir() + "/missing.qvf"}, env);
  int status = -1;
  ASSERT_TRUE(third.wait_exit(status));
  EXPECT_TRUE(pump_until([&] { return main_windows(*first) == 2; })) << "no message";
  screenshot("later-start-missing-file", r);
  EXPECT_TRUE(first->log_complaints().empty()) << first->log_complaints().front();
}

// Several files on the command line all open, at a first start and at a
// later one, which hands every one of them over; a name with no file gets
// one message.
TEST_F(LaterStart, EveryFileOfTheCommandLineOpens) {
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  std::ofstream(file("third"), std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(t)}}";
  ProgramProcess program(home_, {file("first"), file("second")}, env);
  wxRect r;
  ASSERT_TRUE(program.outer_rect(r));
  EXPECT_TRUE(pump_until([&] { return recent_files() == std::vector<std::string>{file("second"), file("first")}; }));
  EXPECT_EQ(main_windows(program), 1) << "a message at the first start";
  ASSERT_TRUE(pump_until([this] { return link_made(); }));
  ProgramProcess later(home_, {file("third"), dir() + "/missing.qvf"}, env);
  int status = -1;
  ASSERT_TRUE(later.wait_exit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(pump_until([&] {
    return recent_files() == std::vector<std::string>{file("third"), file("second"), file("first")};
  }));
  EXPECT_TRUE(pump_until([&] { return main_windows(program) == 2; })) << "no message for the missing file";
  screenshot("later-start-several-files", r);
  EXPECT_TRUE(program.log_complaints().empty()) << program.log_complaints().front();
}

TEST_F(LaterStart, AFileNameOfAnyBytesOpensFromTheCommandLineAndALaterStart) {
  // Names that are not UTF-8, as a file copied from an old disk may have.
  const std::string first = dir() + "/first\xff.qvf", second = dir() + "/second\xe9\xfe.qvf";
  fs::copy_file(file("first"), first);
  fs::copy_file(file("second"), second);
  // The running program opens both, under their own names.
  std::optional<ProgramProcess> program;
  ASSERT_NO_FATAL_FAILURE(hand_over(program, first, second, {"XDG_RUNTIME_DIR=" + runtime_}));
  EXPECT_TRUE(program->log_complaints().empty()) << program->log_complaints().front();
}

// A pipe handed over by a later start is refused at once with a message:
// the running program never waits for a writer, and opens the next file
// handed over.
TEST_F(LaterStart, APipeHandedOverIsRefusedAndTheProgramGoesOn) {
  const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime_};
  qvtest::WatchedFifos pipe({dir() + "/pipe.qvf"});
  ASSERT_TRUE(pipe.made());
  ProgramProcess first(home_, {file("first")}, env);
  wxRect r;
  ASSERT_TRUE(first.outer_rect(r));
  ASSERT_TRUE(pump_until([this] { return link_made(); }));
  int status = -1;
  ProgramProcess second(home_, {dir() + "/pipe.qvf"}, env);
  ASSERT_TRUE(second.wait_exit(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(pump_until([&] { return main_windows(first) == 2; })) << "no message";
  screenshot("later-start-pipe", r);
  ProgramProcess third(home_, {file("second")}, env);
  ASSERT_TRUE(third.wait_exit(status));
  EXPECT_TRUE(pump_until([this] { return !recent_files().empty() && recent_files()[0] == file("second"); }))
      << (recent_files().empty() ? std::string("none") : recent_files()[0]);
  EXPECT_TRUE(pipe.opened().empty()) << "the pipe was opened";
  EXPECT_TRUE(first.log_complaints().empty()) << first.log_complaints().front();
}

TEST_F(LaterStart, WithoutARuntimeFolderALaterStartHandsItsFileOver) {
  // No runtime folder, and the test's own temporary folder.
  std::optional<ProgramProcess> first;
  ASSERT_NO_FATAL_FAILURE(hand_over(first, file("first"), file("second"), {"XDG_RUNTIME_DIR", "TMPDIR=" + runtime_}));
  // The link lives in a folder of the user's own there, for the user alone.
  const fs::path folder = runtime_ + "/quillvane-" + std::to_string(geteuid());
  EXPECT_EQ(fs::path(link()).parent_path(), folder);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(first->close_and_wait());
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

// The program started in the test's own process, listening in a runtime
// folder of the test's own; what a later start hands over comes through the
// socket from another thread, as from another process.
class HandedPaths : public Skeleton {
 protected:
  void SetUp() override {
    Skeleton::SetUp();
    char name[] = "/tmp/qv-runtime.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    runtime_ = name;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    before_start();
    ASSERT_TRUE(theApp().Start({}));
    ASSERT_TRUE(window_painted());
    theApp().ListenForLaterStarts();
    ASSERT_TRUE(fs::is_socket(qv::instance_link_path()));
  }
  void TearDown() override {
    Skeleton::TearDown();
    if (old_runtime_) setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    if (!runtime_.empty()) fs::remove_all(runtime_);
  }
  // Hands the paths over as a later start does; whether the program took
  // them.
  static bool hand_over(const std::vector<std::string>& paths) {
    auto later = std::async(std::launch::async, [&] { return qv::hand_to_running_program(qv::instance_link_path(), paths); });
    pump_until([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return later.get();
  }
  static std::vector<std::string> open_paths() {
    std::vector<std::string> out;
    for (CMyDocument* d : theApp().doc_manager->AllDocuments()) out.push_back(d->core->path_name);
    return out;
  }
  static bool is_open(const std::string& path) {
    const std::vector<std::string> open = open_paths();
    return std::find(open.begin(), open.end(), path) != open.end();
  }
  static void write_equation(const std::string& path) {
    std::ofstream(path, std::ios::binary) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(x)}}";
  }

  // Hands the paths over from a later start (a second process of the
  // program) and waits for the message the window gives at the end.
  void hand_over_from_a_later_start(const std::vector<std::string>& paths) {
    host.messages.clear();
    ProgramProcess later(dir() + "/later-home", paths, {"XDG_RUNTIME_DIR=" + runtime_});
    int status = -1;
    ASSERT_TRUE(later.wait_exit(status)) << "the later start became a program of its own";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); })) << "no message";
    ASSERT_TRUE(pump_until([&] { return active_window() && active_window()->picture(); }));
    drain_events();
  }
  // What a test sets up before the program starts.
  virtual void before_start() {}

  std::string runtime_;
  std::optional<std::string> old_runtime_;
};

TEST_F(HandedPaths, AFileNameOfAnyBytesOpensOrGetsOneClearMessage) {
  // Names that are not UTF-8: one that is there, and the form of a fuzzing
  // finding, whose file is not there.
  const std::string there = dir() + "/eq\xff\xfe.qvf";
  const std::string missing = dir() + "/bad\xff\xfe.qvf";
  write_equation(there);
  ASSERT_TRUE(hand_over({there}));
  ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == there; }));
  EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
  // The tab shows the name, what is not UTF-8 as U+FFFD.
  EXPECT_EQ(active_doc()->GetTitle(), wxString::FromUTF8("eq\xef\xbf\xbd\xef\xbf\xbd.qvf"));
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  ASSERT_TRUE(hand_over({missing}));
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); }));
  drain_events();
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("No such file or directory"), std::string::npos) << host.messages[0].text;
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
}

// A later start is answered while the window is busy: here the window's
// own thread hands the file over and takes no event until the answer has
// come; the file opens once the window is free again.
TEST_F(HandedPaths, ALaterStartIsAnsweredWhileTheWindowIsBusy) {
  const std::string path = dir() + "/busy.qvf";
  write_equation(path);
  EXPECT_TRUE(qv::hand_to_running_program(qv::instance_link_path(), {path}));
  EXPECT_FALSE(is_open(path));
  ASSERT_TRUE(pump_until([&] { return is_open(path); }));
}

// A file a later start (a second process of the program) hands over that
// is refused (not an equation, a folder, not there) gets its message and
// leaves the window as it was: no empty "Equation" tab for it, as after
// File Open of the same file.
TEST_F(HandedPaths, ARefusedFileOfALaterStartLeavesNoTab) {
  const std::string bad = dir() + "/not-an-equation.qvf";
  std::ofstream(bad) << "not an equation";
  const std::string cut = dir() + "/cut.qvf", empty = dir() + "/empty.qvf";
  std::ofstream(cut) << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{";
  std::ofstream{empty};
  const std::string folder = dir() + "/folder.qvf";
  fs::create_directory(folder);
  const std::string missing = dir() + "/missing.qvf";
  // A text its reader cannot read: that reader's reason and place.
  const std::string tex = dir() + "/bad.tex";
  std::ofstream(tex) << "\\[\\frac{a}{\\]";
  auto* tabs = dynamic_cast<wxAuiMDIClientWindow*>(GetMainFrame()->GetClientWindow());
  ASSERT_NE(tabs, nullptr);
  const size_t pages = tabs->GetPageCount();
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  // The message and the reason each file gets.
  const std::string format = "\n\nThis file has incorrect Quillvane Format.\n\n";
  const std::pair<std::string, std::string> cases[] = {
      {bad, bad + format + "The text ends before its equation does (error 4 at byte 15)."},
      {cut, cut + format + "The text ends before its equation does (error 4 at byte " +
                std::to_string(fs::file_size(cut)) + ")."},
      {empty, empty + format + "The file is empty."},
      {folder, folder + "\n\n" + qv::kNotRegularFileText},
      {missing, missing + "\n\nNo such file or directory"},
      {tex, "Error while Importing LaTeX!!\nThe group opened by \"{\" at byte 10 is not closed before the math ends "
            "from " + tex + "."}};
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    host.messages.clear();
    ProgramProcess later(dir() + "/later-home", {path}, {"XDG_RUNTIME_DIR=" + runtime_});
    ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); })) << "no message";
    int status = -1;
    ASSERT_TRUE(later.wait_exit(status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    drain_events();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, message);
    EXPECT_EQ(tabs->GetPageCount(), pages);
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
  }
  // The same file chosen from the recent-file list: its message, no tab,
  // and the entry stays (the file is there).
  host.messages.clear();
  theApp().AddRecentFile(bad);
  wxMenu* owner = nullptr;
  const int recent = qvapp::wx_id_of(qv::ID_FILE_MRU_FILE1);
  ASSERT_NE(GetMainFrame()->GetMenuBar()->FindItem(recent, &owner), nullptr);
  ASSERT_TRUE(owner->SendEvent(recent));
  ASSERT_TRUE(pump_until([&] { return !host.messages.empty(); })) << "no message";
  drain_events();
  EXPECT_EQ(tabs->GetPageCount(), pages);
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
  ASSERT_FALSE(theApp().recent_files.files().empty());
  EXPECT_EQ(theApp().recent_files.files()[0], bad);
}

// A later start (a second process of the program) with more files than one
// message of the link holds hands them all over, in parts, and ends: the
// files that are there open, and every one that is not is named or counted.
TEST_F(HandedPaths, ALaterStartWithMoreFilesThanAMessageHoldsHandsThemAllOver) {
  const std::string first = dir() + "/first.qvf", last = dir() + "/last.qvf";
  write_equation(first);
  write_equation(last);
  std::vector<std::string> paths{first};
  while (paths.size() < 256) paths.push_back(dir() + "/missing-" + std::to_string(paths.size()) + ".qvf");
  paths.push_back(last);
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  ProgramProcess later(dir() + "/later-home", paths, {"XDG_RUNTIME_DIR=" + runtime_});
  int status = -1;
  ASSERT_TRUE(later.wait_exit(status)) << "the later start became a program of its own";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(pump_until([&] { return is_open(first) && is_open(last) && !host.messages.empty(); }));
  drain_events();
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents + 2);
  // The 255 missing files: those named, and the others counted.
  size_t named = 0, counted = 0;
  for (const auto& m : host.messages) {
    std::istringstream lines(m.text);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind(dir() + "/missing-", 0) == 0) ++named;
      if (line.rfind("and ", 0) == 0) counted += std::stoul(line.substr(4));
    }
  }
  EXPECT_EQ(named + counted, 255u) << host.messages[0].text;
}

// A later start hands over more files than the program keeps documents open
// at once (lowered here to 20 more than the one open): the first open, the
// rest are named in one message and left as they are. The documents behind
// the tab shown keep no pictures of their windows' size and cost a small
// part of what two such pictures would (4 MB); the tab of another document,
// clicked, shows its equation; once a document is closed, a file left out
// opens.
TEST_F(HandedPaths, PastTheDocumentsKeptOpenTheFilesAreNamedAndTheRestCostLittle) {
  constexpr size_t kOpened = 20, kLeft = 6;
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  theApp().max_documents = documents + kOpened;
  std::vector<std::string> paths;
  for (size_t i = 0; i < kOpened + kLeft; ++i) {
    paths.push_back(dir() + "/handed-" + std::to_string(100 + i) + ".qvf");
    write_equation(paths.back());
  }
  // The first file opened and shown: from here on, one document at a time
  // has its pictures, as after the hand-over.
  ASSERT_TRUE(hand_over({paths[0]}));
  ASSERT_TRUE(pump_until([&] { return is_open(paths[0]) && active_window() && active_window()->picture(); }));
  drain_events();
  ASSERT_TRUE(host.messages.empty()) << host.messages.front().text;
  const long long before = qvtest::resident_anonymous_bytes();
  ASSERT_NO_FATAL_FAILURE(hand_over_from_a_later_start(std::vector<std::string>(paths.begin() + 1, paths.end())));
  ASSERT_EQ(host.messages.size(), 1u);
  std::string expected = "These files were not opened: " + std::to_string(documents + kOpened) +
                         " documents are open, as many as the program keeps open at once. Close some of them, then "
                         "open these files again.\n";
  for (size_t i = kOpened; i < paths.size(); ++i) expected += "\n" + paths[i];
  EXPECT_EQ(host.messages[0].text, expected);
  ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), documents + kOpened);
  for (size_t i = 0; i < kOpened; ++i) EXPECT_TRUE(is_open(paths[i])) << paths[i];
  // Only the document shown has pictures.
  auto pictures_of = [](CMyDocument* d) {
    auto* v = dynamic_cast<CMyView*>(d->GetFirstView());
    return v && v->core && v->window && (v->core->buffer_dc || v->window->picture());
  };
  CMyDocument* shown = active_doc();
  for (CMyDocument* d : theApp().doc_manager->AllDocuments())
    EXPECT_EQ(pictures_of(d), d == shown) << d->core->path_name;
  const double each = double(qvtest::resident_anonymous_bytes() - before) / (kOpened - 1);
  std::printf("[  memory  ] a document handed over: %.0f bytes resident\n", each);
  RecordProperty("handed_document_resident_bytes", static_cast<int>(each));
  EXPECT_LT(each, 1024 * 1024.0);
  // A click on the tab of another document: its equation is drawn again,
  // and the document shown before lets its pictures go.
  auto* tabs = dynamic_cast<wxAuiMDIClientWindow*>(GetMainFrame()->GetClientWindow());
  ASSERT_NE(tabs, nullptr);
  wxAuiTabCtrl* strip = nullptr;
  for (wxWindow* c : tabs->GetChildren())
    if (auto* t = dynamic_cast<wxAuiTabCtrl*>(c); t && t->IsShown()) strip = t;
  ASSERT_NE(strip, nullptr);
  wxWindow* page_shown = tabs->GetPage(static_cast<size_t>(tabs->GetSelection()));
  const wxSize strip_size = strip->GetClientSize();
  wxPoint click;
  for (int x = strip_size.x / 2; x > 0 && click == wxPoint(); x -= 8) {
    wxWindow* hit = nullptr;
    if (strip->TabHitTest(x, strip_size.y / 2, &hit) && hit && hit != page_shown)
      click = strip->ClientToScreen(wxPoint(x - 8, strip_size.y / 2));
  }
  ASSERT_NE(click, wxPoint()) << "no tab of another document in the strip";
  wxUIActionSimulator sim;
  sim.MouseMove(click);
  sim.MouseClick();
  ASSERT_TRUE(pump_until([&] { return active_doc() != shown && active_window() && active_window()->picture(); }));
  drain_events();
  EXPECT_FALSE(pictures_of(shown));
  const qv::ImageCanvas& picture = *active_window()->picture();
  int ink = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ink += picture.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_GT(ink, 50) << "the equation is not drawn";
  screenshot("handed-over-past-the-bound");
  // One closed, a file left out opens.
  host.messages.clear();
  active_doc()->GetFirstView()->GetFrame()->Close();
  ASSERT_TRUE(pump_until([&] { return theApp().doc_manager->AllDocuments().size() == documents + kOpened - 1; }));
  ASSERT_TRUE(hand_over({paths[kOpened]}));
  EXPECT_TRUE(pump_until([&] { return is_open(paths[kOpened]); }));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

TEST_F(HandedPaths, ManyPathsThatDoNotOpenGiveOneMessageAndNoEmptyTab) {
  // As many paths as a message holds: one that opens, last, one that is not
  // an equation, and the rest not there.
  const std::string bad = dir() + "/not-an-equation.qvf";
  const std::string good = dir() + "/good.qvf";
  std::ofstream(bad) << "not an equation";
  write_equation(good);
  std::vector<std::string> paths{bad};
  while (paths.size() < 255) paths.push_back(dir() + "/missing-" + std::to_string(paths.size()) + ".qvf");
  paths.push_back(good);
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  ASSERT_TRUE(hand_over(paths));
  ASSERT_TRUE(pump_until([&] { return is_open(good) && !host.messages.empty(); }));
  drain_events();
  // One document more, the one that opened.
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents + 1);
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& text = host.messages[0].text;
  // The message names the files that did not open, each with its reason,
  // as many as fit, and counts the others.
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> named;
  while (std::getline(lines, line))
    if (line.rfind(dir(), 0) == 0) named.push_back(line);
  ASSERT_FALSE(named.empty()) << text;
  EXPECT_EQ(named[0], bad +
                         ": This file has incorrect Quillvane Format. The text ends before its equation does (error 4 "
                         "at byte 15).");
  EXPECT_EQ(named[1], paths[1] + ": No such file or directory");
  EXPECT_NE(text.find("and " + std::to_string(paths.size() - 1 - named.size()) + " more."), std::string::npos) << text;
  EXPECT_EQ(text.find(good), std::string::npos);
}

// A file handed over that is open already, by its name or by a link to it,
// brings its document to the front: no second tab of it.
TEST_F(HandedPaths, AFileOpenAlreadyIsShownInsteadOfOpenedAgain) {
  const std::string first = dir() + "/open-first.qvf", second = dir() + "/open-second.qvf";
  write_equation(first);
  write_equation(second);
  const std::string link = dir() + "/link-to-first.qvf";
  fs::create_symlink(first, link);
  ASSERT_TRUE(hand_over({first, second}));
  ASSERT_TRUE(pump_until([&] { return is_open(first) && is_open(second); }));
  drain_events();
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  for (const std::string& again : {first, link}) {
    SCOPED_TRACE(again);
    ASSERT_TRUE(hand_over({again}));
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == first; }));
    ASSERT_TRUE(hand_over({second, again}));
    ASSERT_TRUE(pump_until([&] { return active_doc() && active_doc()->core->path_name == first; }));
    drain_events();
    EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
  }
  // Another file of the same name, elsewhere, is another document.
  const std::string elsewhere = dir() + "/elsewhere";
  fs::create_directory(elsewhere);
  write_equation(elsewhere + "/open-first.qvf");
  ASSERT_TRUE(hand_over({elsewhere + "/open-first.qvf"}));
  EXPECT_TRUE(pump_until([&] { return is_open(elsewhere + "/open-first.qvf"); }));
  EXPECT_EQ(theApp().doc_manager->AllDocuments().size(), documents + 1);
}

// Files handed over together (a later start given many, as a file manager
// opens a selection) cost in proportion to their number: each new tab used
// to have the tab strip measure every tab's title again, several times, so
// that 100 files cost about ten times as much each as 10. The tab strip
// measures each title once, and lays itself out once for all of them. The
// tabs come in the files' order, each with its file's name; the last is
// shown, its tab in the strip, its equation with the keyboard.
TEST_F(HandedPaths, FilesHandedOverTogetherCostInProportionToTheirNumber) {
  constexpr size_t kFew = 6, kMany = 10 * kFew;
  const size_t documents = theApp().doc_manager->AllDocuments().size();
  auto* tabs = dynamic_cast<wxAuiMDIClientWindow*>(GetMainFrame()->GetClientWindow());
  ASSERT_NE(tabs, nullptr);
  // Equations of some length, so that what each document costs outweighs
  // what does not grow.
  std::string row;
  for (int i = 0; i < 40; ++i) row += "x+";
  std::vector<std::string> paths;
  for (size_t i = 0; i < kMany; ++i) {
    paths.push_back(dir() + "/together-" + std::to_string(100 + i) + ".qvf");
    std::ofstream(paths.back(), std::ios::binary)
        << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\C(" << row << "y)}}";
  }
  bool opened = true;
  const auto open = [&](size_t n) {
    opened = opened && hand_over({paths.begin(), paths.begin() + static_cast<long>(n)}) && pump_until([&] {
               return theApp().doc_manager->AllDocuments().size() == documents + n && active_window() &&
                      active_window()->picture();
             });
    drain_events();
  };
  const auto close = [&] {
    for (CMyDocument* d : theApp().doc_manager->AllDocuments())
      if (std::find(paths.begin(), paths.end(), d->core->path_name) != paths.end())
        theApp().doc_manager->CloseDocument(d, true);
    drain_events();
    ASSERT_EQ(theApp().doc_manager->AllDocuments().size(), documents);
  };
  open(kFew);
  ASSERT_NO_FATAL_FAILURE(close());
  const uint64_t few = qvtest::CostOf([&] { open(kFew); });
  ASSERT_TRUE(opened);
  ASSERT_NO_FATAL_FAILURE(close());
  const size_t measured = qvapp::DocumentTabArt::titles_measured();
  const size_t asked = qvapp::DocumentTabArt::sizes_asked();
  const uint64_t many = qvtest::CostOf([&] { open(kMany); });
  ASSERT_TRUE(opened);
  // Each title measured in the few states of its tab (shown or not, its
  // close button shown or not); the size of each tab asked for by the few
  // layouts of the strip once they are all there (not by one for each tab
  // that came, which asked for every tab's).
  EXPECT_LE(qvapp::DocumentTabArt::titles_measured() - measured, 4 * kMany);
  EXPECT_LE(qvapp::DocumentTabArt::sizes_asked() - asked, 16 * kMany);
  ASSERT_EQ(tabs->GetPageCount(), documents + kMany);
  for (size_t i = 0; i < kMany; ++i) {
    auto* frame = dynamic_cast<CChildFrame*>(tabs->GetPage(documents + i));
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<CMyDocument*>(frame->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->core->path_name, paths[i]);
    EXPECT_EQ(tabs->GetPageText(documents + i), "together-" + std::to_string(100 + i) + ".qvf");
  }
  EXPECT_EQ(active_doc()->core->path_name, paths.back());
  EXPECT_EQ(tabs->GetSelection(), static_cast<int>(documents + kMany - 1));
  EXPECT_TRUE(pump_until(shown_tab_in_strip));
  EXPECT_TRUE(pump_until([] { return wxWindow::FindFocus() == active_window(); }));
  screenshot("handed-over-together");
  ASSERT_NO_FATAL_FAILURE(close());
  qvtest::ReportCosts("files handed over together", few, many);
  qvtest::ExpectCounted("files handed over together", few);
  EXPECT_LT(qvtest::CostRatio(many, few), qvtest::kLinearGrowthBound);
}

// The program under an address-space limit, as `prlimit --as` starts it:
// the limit is this process's own for the test's length.
class HandedUnderALimit : public HandedPaths {
 protected:
  void TearDown() override {
    if (limited_) setrlimit(RLIMIT_AS, &old_limit_);
    HandedPaths::TearDown();
  }
  // Lets the process map `more` bytes beyond what it maps now.
  void limit_address_space(int64_t more) {
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old_limit_), 0);
    rlimit limit = old_limit_;
    limit.rlim_cur = static_cast<rlim_t>(mapped() + more);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    limited_ = true;
  }
  static int64_t mapped() { return qv::machine_memory_room().address_space_used; }
  // `count` copies of an equation file of a row of `elements` elements
  // (x+x+...), each a file of its own: the same file under other names
  // would be the one document.
  std::vector<std::string> large_files(size_t count, int elements) {
    const std::string first = dir() + "/large-100.qvf";
    {
      std::ofstream out(first, std::ios::binary);
      out << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{";
      for (int i = 0; i < elements / 2; ++i) out << "\\C(x)\\C(+)";
      out << "\\C(x)}}";
    }
    std::vector<std::string> paths{first};
    while (paths.size() < count) {
      paths.push_back(dir() + "/large-" + std::to_string(100 + paths.size()) + ".qvf");
      fs::copy_file(first, paths.back());
    }
    return paths;
  }
  std::vector<CMyDocument*> documents_of(const std::vector<std::string>& paths) {
    std::vector<CMyDocument*> out;
    for (CMyDocument* d : theApp().doc_manager->AllDocuments())
      if (std::find(paths.begin(), paths.end(), d->core->path_name) != paths.end()) out.push_back(d);
    return out;
  }

  rlimit old_limit_{};
  bool limited_ = false;
};

// Large documents handed over under an address-space limit: the program
// starts under the limit and takes from it what its documents may hold
// together. Sixty files of 100,000 elements would take more than the limit
// leaves (each some 38 MB of it); the first few open, the documents within
// what the start took, the rest are named in one message and left as they
// are, and the program goes on with room to spare: what it maps stays below
// the limit by more than it needs besides its documents, and each element
// opened took less than the budget counts for it. Once documents are
// closed, a file left out opens.
class LargeFilesUnderALimit : public HandedUnderALimit {
 protected:
  void before_start() override { limit_address_space(int64_t{1400} << 20); }
};

TEST_F(LargeFilesUnderALimit, PastWhatTheDocumentsMayHoldTheFilesAreNamedAndTheProgramGoesOn) {
  constexpr int kElements = 100000;
  if (qv::machine_memory_room().physical / 2 < (int64_t{1400} << 20))
    GTEST_SKIP() << "the machine's memory, not the limit, sets what the documents may hold";
  const int64_t budget = theApp().max_elements;
  // What the limit leaves: a few of these documents, not the sixty.
  const qv::MemoryRoom start = qv::machine_memory_room();
  ASSERT_GT(budget, 2 * kElements) << (start.address_space_left >> 20) << " MiB left below the limit";
  ASSERT_LT(budget, 20 * kElements) << (start.address_space_left >> 20) << " MiB left below the limit";
  const std::vector<std::string> paths = large_files(60, kElements);
  const int64_t before = mapped(), held_before = theApp().ElementsOpen();
  ASSERT_NO_FATAL_FAILURE(hand_over_from_a_later_start(paths));
  const std::vector<CMyDocument*> opened = documents_of(paths);
  ASSERT_GE(opened.size(), 2u);
  const int64_t each = opened.front()->core->ElementCount();
  EXPECT_GE(each, kElements);
  // As many as the budget holds, the next one past it.
  EXPECT_LE(theApp().ElementsOpen(), budget);
  EXPECT_GT(theApp().ElementsOpen() + each, budget);
  for (size_t i = 0; i < opened.size(); ++i) EXPECT_EQ(opened[i]->core->path_name, paths[i]);
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& said = host.messages[0].text;
  const std::string expected = "These files were not opened: the open documents hold " +
                               std::to_string(held_before + static_cast<int64_t>(opened.size()) * each) +
                               " elements, and the program keeps at most " + std::to_string(budget) +
                               " open at once, as many as this machine's memory holds";
  EXPECT_EQ(said.rfind(expected, 0), 0u) << said;
  EXPECT_NE(said.find("\n" + paths[opened.size()] + "\n"), std::string::npos) << said;
  EXPECT_NE(said.find("\n\nand " + std::to_string(paths.size() - opened.size() - 12) + " more."), std::string::npos)
      << said;
  // The memory the documents took, counted.
  const qv::MemoryRoom room = qv::machine_memory_room();
  const double per_element = double(room.address_space_used - before) / double(theApp().ElementsOpen() - held_before);
  std::printf("[  memory  ] %zu documents of %lld elements opened under the limit: %.0f bytes mapped an element, "
              "%lld MiB left below the limit\n",
              opened.size(), static_cast<long long>(each), per_element,
              static_cast<long long>(room.address_space_left >> 20));
  RecordProperty("mapped_bytes_per_element", static_cast<int>(per_element));
  EXPECT_LT(per_element, double(qv::kOpenElementBytes));
  EXPECT_GT(room.address_space_left, qv::kProgramReserveBytes);
  // The program goes on: with two documents closed, a file left out opens.
  host.messages.clear();
  theApp().doc_manager->CloseDocument(opened[0], true);
  theApp().doc_manager->CloseDocument(opened[1], true);
  drain_events();
  ASSERT_TRUE(hand_over({paths[opened.size()]}));
  EXPECT_TRUE(pump_until([&] { return is_open(paths[opened.size()]); }));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

// Memory that runs out while a file is read: here the setting lets the
// documents hold more than the limit leaves, which is set a few megabytes
// above what the program maps, so that a file of 290,000
// elements (some 100 MB to read) cannot open and files of 10,000 elements
// (3 MB) can. The allocator may still hand out what it keeps in reserve
// below the limit for the threads' own heaps (up to 64 MB a heap), so four
// large files are handed over, between two small ones: each large file that
// does not open is named with the reason (memory ran out while it was read)
// in one message, and at least one does not; the small ones open, the
// document open before is as it was, the program goes on, and once the
// limit is lifted a refused file opens.
class MemoryRunningOutUnderALimit : public HandedUnderALimit {
 protected:
  void before_start() override { qv::profile().write_int(qv::kAppSection, "MaxOpenElements", 1000000000); }
};

TEST_F(MemoryRunningOutUnderALimit, AFileReadWhenMemoryRunsOutIsRefusedAndTheOthersStay) {
  ASSERT_EQ(theApp().max_elements, 1000000000);
  const std::vector<std::string> small = large_files(3, 10000);
  std::vector<std::string> big;
  for (int i = 1; i <= 4; ++i) {
    big.push_back(dir() + "/big-" + std::to_string(i) + ".qvf");
    std::ofstream out(big.back(), std::ios::binary);
    out << "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{";
    for (int k = 0; k < 145000; ++k) out << "\\C(x)\\C(+)";
    out << "\\C(x)}}";
  }
  ASSERT_TRUE(hand_over({small[0]}));
  ASSERT_TRUE(pump_until([&] { return is_open(small[0]) && active_window() && active_window()->picture(); }));
  drain_events();
  CMyDocument* before = documents_of(small).front();
  const std::string first = content_of(before);
  // The heap hands out what it holds free before it takes more below the
  // limit: what earlier tests in the process let go would make room (CTest
  // runs each GUI test in a process of its own).
  if (mallinfo2().fordblks > (size_t{16} << 20)) GTEST_SKIP() << "the heap holds what earlier tests let go";
  ASSERT_NO_FATAL_FAILURE(limit_address_space(int64_t{8} << 20));
  std::vector<std::string> handed{small[1]};
  handed.insert(handed.end(), big.begin(), big.end());
  handed.push_back(small[2]);
  ASSERT_NO_FATAL_FAILURE(hand_over_from_a_later_start(handed));
  EXPECT_EQ(documents_of(small).size(), 3u);
  ASSERT_EQ(host.messages.size(), 1u);
  const std::string& said = host.messages[0].text;
  std::string refused;
  for (const std::string& path : big) {
    const bool named = said.find("\n" + path + ": " + qv::out_of_memory_text()) != std::string::npos;
    EXPECT_NE(named, is_open(path)) << path << "\n" << said;
    if (named) refused = path;
  }
  ASSERT_FALSE(refused.empty()) << said;
  for (CMyDocument* d : documents_of(small)) EXPECT_FALSE(d->core->IsModified()) << d->core->path_name;
  EXPECT_EQ(content_of(before), first);
  // Room again: a refused file opens.
  setrlimit(RLIMIT_AS, &old_limit_);
  limited_ = false;
  host.messages.clear();
  ASSERT_TRUE(hand_over({refused}));
  EXPECT_TRUE(pump_until([&] { return is_open(refused); }));
  EXPECT_TRUE(host.messages.empty()) << host.messages[0].text;
}

}  // namespace
