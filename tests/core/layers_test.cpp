// The model and the kind libraries point one way: core/ sees only the
// platform, layout/ adds core/, the stretchy symbols add layout/, and the
// templates add the symbols. An include that points up would bring back
// the link cycle between these libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

TEST(Layers, IncludesPointDown) {
  const std::map<std::string, std::set<std::string>> allowed = {
      {"core", {"core", "platform"}},
      {"layout", {"layout", "core", "platform"}},
      {"layout/symbols", {"layout/symbols", "layout", "core", "platform"}},
      {"layout/templates", {"layout/templates", "layout/symbols", "layout", "core", "platform"}},
  };
  const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)/[^/"]+")");
  int files = 0;
  for (const auto& [folder, may_use] : allowed) {
    for (const auto& entry : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_search(line, m, include_line)) {
          EXPECT_TRUE(may_use.count(m[1].str())) << entry.path().string() << ":" << n << " includes " << m[1];
        }
      }
    }
  }
  EXPECT_GT(files, 0);
}
