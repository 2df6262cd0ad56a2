// The link between the running program and later starts: where its socket
// lives, who may use it, and what a later start hands over.
#include "platform/instancelink.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace qv;

class InstanceLink : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    saved_runtime_ = runtime ? runtime : "";
    had_runtime_ = runtime != nullptr;
    dir_ = fs::temp_directory_path() / ("qv-link-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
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

  fs::path dir_;
  std::string saved_runtime_;
  bool had_runtime_ = false;
};

TEST_F(InstanceLink, OnlyAFolderOfTheUsersOwnHoldsTheLink) {
  const std::string link = instance_link_path();
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(fs::path(link).parent_path(), dir_);
  // No runtime folder, one others may enter, or a relative name: no link.
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(instance_link_path(), "");
  setenv("XDG_RUNTIME_DIR", "", 1);
  EXPECT_EQ(instance_link_path(), "");
  setenv("XDG_RUNTIME_DIR", "relative/folder", 1);
  EXPECT_EQ(instance_link_path(), "");
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(instance_link_path(), "");
  setenv("XDG_RUNTIME_DIR", (dir_ / "missing").c_str(), 1);
  EXPECT_EQ(instance_link_path(), "");
  // Another display, another program.
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::replace);
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  const char* display = std::getenv("DISPLAY");
  const std::string saved_display = display ? display : "";
  setenv("DISPLAY", ":7", 1);
  const std::string seven = instance_link_path();
  setenv("DISPLAY", ":8", 1);
  EXPECT_NE(instance_link_path(), seven);
  if (display) setenv("DISPLAY", saved_display.c_str(), 1);
  else unsetenv("DISPLAY");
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
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a {};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, link.c_str(), sizeof a.sun_path - 1);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return std::string("no connection");
      send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL);
      shutdown(fd, SHUT_WR);
      char answer[8] = {};
      const ssize_t n = recv(fd, answer, sizeof answer, 0);
      close(fd);
      return std::string(answer, n > 0 ? static_cast<size_t>(n) : 0);
    });
    std::vector<std::string> taken;
    while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.take_paths(taken);
    EXPECT_EQ(sent.get(), "") << c.name;
    EXPECT_TRUE(taken.empty()) << c.name;
  }
}

}  // namespace
