// The key tables tool reads the guide it checks or updates as the program
// reads files: what is no regular file (a pipe, a device) is refused before
// it is opened, and a file past the size a guide may be is not read at all.
// Each is told with the reason and ends the tool with status 2.
#include "tests/read_all.h"
#include "tests/test_paths.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Where the build put the tool (a file the build writes).
extern "C" const char* qv_keytables_bin();

namespace {

namespace fs = std::filesystem;

TEST(KeyTablesTool, WhatIsNoGuideIsRefusedWithTheReason) {
  const std::string dir = std::string(QV_TEST_OUT) + "/keytables";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string pipe = dir + "/guide-pipe.md", large = dir + "/large.md";
  qvtest::WatchedFifos fifo({pipe});
  ASSERT_TRUE(fifo.made());
  // 17 MiB of nothing (a file with a hole, which takes no disk).
  qvtest::write_all(large, "# guide\n");
  fs::resize_file(large, 17u << 20);

  struct Case {
    std::string mode, file, why;
  };
  const std::string not_regular = "Not a regular file: folders, devices, pipes and sockets are not read.";
  const Case cases[] = {
      {"--update", pipe, not_regular},
      {"--check", "/dev/zero", not_regular},
      {"--check", dir, not_regular},
      {"--update", large, "it is larger than the 16 MiB a user guide may be"},
      {"--check", dir + "/missing.md", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " " + c.file);
    const std::string err = dir + "/stderr.txt";
    const int rc = std::system((std::string(qv_keytables_bin()) + " " + c.mode + " '" + c.file + "' 2>" + err).c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 2);
    EXPECT_EQ(qvtest::read_all(err), "qv_keytables: " + c.file + " cannot be read: " + c.why + "\n");
  }
  EXPECT_TRUE(fifo.opened().empty()) << "the pipe was opened";
  EXPECT_EQ(fs::file_size(large), 17u << 20);
}

}  // namespace
