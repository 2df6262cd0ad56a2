// The link between the running program and later starts: where its socket
// lives, who may use it, and what a later start hands over.
#include "platform/instancelink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qv;

// A variable of the environment, set or unset for a test's length.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A client of the link that is not a later start: connected, or -1.
int raw_client(const std::string& link) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a {};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, link.c_str(), sizeof a.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

class InstanceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qv-link-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
    runtime_.emplace("XDG_RUNTIME_DIR", dir_.string());
    tmp_.emplace("TMPDIR", (dir_ / "tmp").string());
  }
  void TearDown() override {
    runtime_.reset();
    tmp_.reset();
    fs::remove_all(dir_);
  }

  // A later start's hand-over, run beside the server as a second program
  // would, while the server takes what it sent.
  bool hand_over(InstanceLinkServer& server, const std::string& link, const std::vector<std::string>& paths,
                 std::vector<std::string>& taken) {
    auto later = std::async(std::launch::async, [&] { return hand_to_running_program(link, paths); });
    while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.take_paths(taken);
    return later.get();
  }

  // Pumps the server until `done` holds; whether it came to hold in the
  // common patience of these tests.
  static bool serve_until(InstanceLinkServer& server, std::vector<std::string>& taken,
                          const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      server.take_paths(taken);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  fs::path dir_;
  std::optional<ScopedVariable> runtime_, tmp_;
};

TEST_F(InstanceLink, OnlyAFolderOfTheUsersOwnHoldsTheLink) {
  const std::string link = instance_link_path();
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(fs::path(link).parent_path(), dir_);
  // No runtime folder, one others may enter, or a relative name: the
  // user's own folder in the temporary folder, made for the user alone.
  const fs::path own = dir_ / "tmp" / ("quillvane-" + std::to_string(geteuid()));
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  const std::vector<std::optional<std::string>> runtimes{std::nullopt, "", "relative/folder", dir_.string(),
                                                         (dir_ / "missing").string()};
  for (const std::optional<std::string>& runtime : runtimes) {
    ScopedVariable set("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(fs::path(instance_link_path()).parent_path(), own) << runtime.value_or("unset");
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // That folder is used only while it is a folder of the user's alone: not
  // one others may enter, nor a link, nor a file.
  fs::permissions(own, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  EXPECT_EQ(instance_link_path(), "");
  fs::remove(own);
  fs::create_directory(dir_ / "elsewhere");
  fs::permissions(dir_ / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(dir_ / "elsewhere", own);
  EXPECT_EQ(instance_link_path(), "");
  fs::remove(own);
  std::ofstream(own) << "mine";
  EXPECT_EQ(instance_link_path(), "");
  fs::remove(own);
  // Another display, another program.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
  const char* display = std::getenv("DISPLAY");
  const std::string saved_display = display ? display : "";
  setenv("DISPLAY", ":7", 1);
  const std::string seven = instance_link_path();
  setenv("DISPLAY", ":8", 1);
  EXPECT_NE(instance_link_path(), seven);
  if (display) setenv("DISPLAY", saved_display.c_str(), 1);
  else unsetenv("DISPLAY");
}

TEST_F(InstanceLink, WithoutARuntimeFolderALaterStartFindsTheProgramInTheTemporaryFolder) {
  runtime_.emplace("XDG_RUNTIME_DIR", std::nullopt);
  const std::string link = instance_link_path();
  ASSERT_FALSE(link.empty());
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  std::vector<std::string> taken;
  EXPECT_TRUE(hand_over(server, instance_link_path(), {"/d/one.qvf"}, taken));
  EXPECT_EQ(taken, std::vector<std::string>{"/d/one.qvf"});
}

TEST_F(InstanceLink, ALaterStartHandsItsPathsOver) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  struct stat st {};
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A second program cannot take the name while the first listens.
  InstanceLinkServer second;
  EXPECT_FALSE(second.listen(link));
  std::vector<std::string> taken;
  ASSERT_TRUE(hand_over(server, link, {"/d/one.qvf", "two words.tex"}, taken));
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0], "/d/one.qvf");
  // Relative names are made absolute by the start that names them.
  EXPECT_EQ(taken[1], (fs::current_path() / "two words.tex").string());
  // Closing removes the name.
  server.close();
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(hand_to_running_program(link, {"/d/one.qvf"}));
}

// More paths than one message holds go over in parts, all of them and in
// their order; a path longer than a message holds stops the hand-over
// there, and the start knows which paths went.
TEST_F(InstanceLink, ManyPathsGoOverInParts) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  // More than the 256 paths of a message, and more bytes than its 64 KiB.
  for (size_t length : {size_t(8), size_t(1000)}) {
    std::vector<std::string> paths;
    for (int i = 0; i < 600; ++i) paths.push_back("/d/" + std::string(length, 'a') + std::to_string(i) + ".qvf");
    std::vector<std::string> taken;
    ASSERT_TRUE(hand_over(server, link, paths, taken)) << length;
    EXPECT_EQ(taken, paths) << length;
  }
  std::vector<std::string> paths{"/d/first.qvf", "/d/" + std::string(70000, 'x'), "/d/last.qvf"};
  std::vector<std::string> taken;
  size_t handed = 99;
  auto later = std::async(std::launch::async, [&] { return hand_to_running_program(link, paths, &handed); });
  while (later.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.take_paths(taken);
  EXPECT_FALSE(later.get());
  EXPECT_EQ(handed, 1u);
  EXPECT_EQ(taken, std::vector<std::string>{"/d/first.qvf"});
}

TEST_F(InstanceLink, AStaleSocketIsReplacedAndAnythingElseStays) {
  const std::string link = instance_link_path();
  {
    // The socket of a program that ended without removing it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, link.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
  }
  ASSERT_TRUE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(hand_to_running_program(link, {"/d/x.qvf"}));
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  std::vector<std::string> taken;
  EXPECT_TRUE(hand_over(server, link, {"/d/x.qvf"}, taken));
  EXPECT_EQ(taken, std::vector<std::string>{"/d/x.qvf"});
  server.close();
  // A file that is not a socket keeps its name: no link.
  std::ofstream(link) << "mine";
  EXPECT_FALSE(server.listen(link));
  std::ifstream in(link);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "mine");
}

TEST_F(InstanceLink, AnotherUsersStartIsRefused) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  // The server expects another user than the one this test runs as.
  server.set_expected_uid(geteuid() + 1);
  std::vector<std::string> taken;
  EXPECT_FALSE(hand_over(server, link, {"/d/x.qvf"}, taken));
  EXPECT_TRUE(taken.empty());
}

TEST_F(InstanceLink, WhatIsNotTheProgramsMessageIsRefused) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  struct Case {
    const char* name;
    std::string bytes;
  };
  for (const Case& c : {Case{"no greeting", std::string("/d/x.qvf", 9)},
                        Case{"a relative path", std::string("QVLINK 1\nx.qvf", 15)},
                        Case{"an unended path", std::string("QVLINK 1\n/d/x.qvf")},
                        Case{"an empty path", std::string("QVLINK 1\n\0", 10)}}) {
    auto sent = std::async(std::launch::async, [&] {
      const int fd = raw_client(link);
      if (fd < 0) return std::string("no connection");
      send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      char answer[8] = {};
      const ssize_t n = recv(fd, answer, sizeof answer, 0);
      close(fd);
      return std::string(answer, n > 0 ? static_cast<size_t>(n) : 0);
    });
    std::vector<std::string> taken;
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.take_paths(taken);
    EXPECT_EQ(sent.get(), "NO\n") << c.name;
    EXPECT_TRUE(taken.empty()) << c.name;
  }
}

TEST_F(InstanceLink, ClientsThatSendSlowlyDoNotHoldTheProgram) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  // Longer than the test: none of them is dropped while it runs.
  server.set_patience(std::chrono::minutes(10));
  std::vector<std::string> taken;
  // Clients that send half a message and then nothing, connected before
  // the server looks.
  std::vector<int> halves;
  auto connect_halves = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      halves.push_back(raw_client(link));
      ASSERT_GE(halves.back(), 0);
      ASSERT_EQ(send(halves.back(), "QVLI", 4, MSG_NOSIGNAL), 4);
    }
  };
  ASSERT_NO_FATAL_FAILURE(connect_halves(6));
  ASSERT_TRUE(serve_until(server, taken, [&] { return server.open_connections() == 6; }));
  ASSERT_NO_FATAL_FAILURE(connect_halves(3));
  ASSERT_TRUE(serve_until(server, taken, [&] { return server.open_connections() == 9; }));
  // A later start beside them is answered at once: within its own
  // patience, with all nine still waiting to be read.
  EXPECT_TRUE(hand_over(server, link, {"/d/x.qvf"}, taken));
  EXPECT_EQ(taken, std::vector<std::string>{"/d/x.qvf"});
  EXPECT_EQ(server.open_connections(), 9u);
  for (int fd : halves) close(fd);
  ASSERT_TRUE(serve_until(server, taken, [&] { return server.open_connections() == 0; }));
  EXPECT_EQ(taken.size(), 1u);
}

TEST_F(InstanceLink, AConnectionHasOnePatienceForItsWholeMessage) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  server.set_patience(std::chrono::milliseconds(300));
  // A client that sends a byte of a message every 20 ms: no single read
  // waits long, but the whole message would take 20 s.
  constexpr int kBytes = 1000;
  const int fd = raw_client(link);
  ASSERT_GE(fd, 0);
  std::atomic<int> sent{0};
  std::atomic<bool> cut{false};
  std::thread slow([&] {
    for (int i = 0; i < kBytes; ++i) {
      if (send(fd, "Q", 1, MSG_NOSIGNAL) != 1) {
        cut = true;
        return;
      }
      ++sent;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::vector<std::string> taken;
  // The server has closed the connection before the client ran out of
  // bytes to send.
  EXPECT_TRUE(serve_until(server, taken, [&] { return cut.load() || sent.load() == kBytes; }));
  slow.join();
  EXPECT_TRUE(cut);
  EXPECT_LT(sent, kBytes);
  EXPECT_EQ(server.open_connections(), 0u);
  close(fd);
}

// A crowd of local clients that connect and hold (a hundred, each with a
// greeting) and sixteen that trickle a byte at a time and reconnect as soon
// as they are dropped: later starts beside them are all answered, by the
// serving thread, and the crowd holds no more connections than allowed.
TEST_F(InstanceLink, ACrowdOfClientsDoesNotKeepALaterStartOut) {
  const std::string link = instance_link_path();
  InstanceLinkServer server;
  ASSERT_TRUE(server.listen(link));
  std::mutex lock;
  std::vector<std::string> delivered;
  ASSERT_TRUE(server.serve_in_background([&](std::vector<std::string> paths) {
    std::lock_guard<std::mutex> hold(lock);
    delivered.insert(delivered.end(), paths.begin(), paths.end());
  }));
  std::vector<int> holders;
  for (int i = 0; i < 100; ++i) {
    const int fd = raw_client(link);
    ASSERT_GE(fd, 0);
    send(fd, "QVLINK 1\n", 9, MSG_NOSIGNAL);
    holders.push_back(fd);
  }
  std::atomic<bool> stop{false};
  std::atomic<int> reconnects{0};
  std::vector<std::thread> tricklers;
  for (int i = 0; i < 16; ++i)
    tricklers.emplace_back([&] {
      while (!stop) {
        const int fd = raw_client(link);
        if (fd < 0) continue;
        ++reconnects;
        send(fd, "QVLINK 1\n", 9, MSG_NOSIGNAL);
        while (!stop && send(fd, "/", 1, MSG_NOSIGNAL) == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(fd);
      }
    });
  // Every trickler is in before the starts come.
  while (reconnects < 16) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (const char* path : {"/d/one.qvf", "/d/two.qvf", "/d/three.qvf"})
    EXPECT_TRUE(hand_to_running_program(link, {path})) << path;
  stop = true;
  for (std::thread& t : tricklers) t.join();
  for (int fd : holders) close(fd);
  server.stop_serving();
  EXPECT_LE(server.open_connections(), 16u);
  EXPECT_EQ(delivered, (std::vector<std::string>{"/d/one.qvf", "/d/two.qvf", "/d/three.qvf"}));
}

}  // namespace
