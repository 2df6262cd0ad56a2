// What the tool does with input meant to hold it: paths that name no regular
// file end every command at once with the reason.
#include "tests/tools/tool_runner.h"
#include "tests/watched_fifos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string out_folder(const std::string& name) {
  const std::string dir = std::string(QV_TEST_OUT) + "/" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

// Every command that reads a path refuses a pipe, a link to an endless
// device, a folder and a socket, each named as the command's input would
// be, at once and with the reason; no pipe is opened for reading.
TEST(QvtoolHostileInput, PathsThatNameNoRegularFileEndEveryCommand) {
  const std::string dir = out_folder("hostile-paths");
  qvtest::NonRegularFiles others(dir, {"in.qvf", "in.png", "in.mml", "in.txt"});
  ASSERT_TRUE(others.made());
  std::vector<std::string> commands, errors;
  for (const std::string& path : others.paths()) {
    const std::string stem = path.substr(path.rfind('/') + 1);
    const std::string ending = stem.substr(stem.rfind('.') + 1);
    std::vector<std::string> uses = {"open " + path + " OUT.qvf", "open " + path + " OUT.qvf --filter 13"};
    if (ending == "qvf")
      for (const char* use : {"convert --to mathml", "qvf", "render", "export --to png"})
        uses.push_back(std::string(use) + " " + path + " OUT");
    if (ending == "mml") uses.push_back("convert --from mathml --to qvf " + path + " OUT.qvf");
    if (ending == "txt") uses.push_back("convert --from asciimath --to qvf " + path + " OUT.qvf");
    for (std::string use : uses) {
      const std::string err = dir + "/" + std::to_string(commands.size()) + ".err";
      use.replace(use.find("OUT"), 3, dir + "/out-" + std::to_string(commands.size()));
      commands.push_back(use + " 2>" + err);
      errors.push_back(err);
    }
  }
  const std::vector<int> status = qvtest::RunQvtoolBatch(commands, "hostile-paths");
  ASSERT_EQ(status.size(), commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 1) << commands[i];
    const std::string said = qvtest::read_all(errors[i]);
    EXPECT_NE(said.find("Not a regular file"), std::string::npos) << commands[i] << ": " << said;
  }
  EXPECT_TRUE(others.opened().empty()) << others.opened()[0] << " was opened";
}

}  // namespace
