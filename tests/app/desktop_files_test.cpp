// Shell registration: the desktop entry passes desktop-file-validate, and
// the file types, installed into a fresh MIME database, map ".qvf" and
// ".qvc"; a CMake install puts both where the desktop looks for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kLinux = std::string(QV_RESOURCE_DIR) + "/linux";

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

void need(const char* tool) {
  if (have(tool)) return;
  if (std::getenv("CI")) FAIL() << tool << " is missing (tools/install-deps.sh installs it)";
  GTEST_SKIP() << tool << " is not installed";
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesktopFiles, DesktopEntryValidates) {
  need("desktop-file-validate");
  const std::string cmd = "desktop-file-validate '" + kLinux + "/quillvane.desktop' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << out;
  // Not even hints.
  EXPECT_EQ(out, "");
}

TEST(DesktopFiles, MimeDatabaseMapsBothExtensions) {
  need("update-mime-database");
  const fs::path db = fs::temp_directory_path() / ("qvmime-" + std::to_string(getpid()));
  fs::remove_all(db);
  fs::create_directories(db / "packages");
  fs::copy_file(kLinux + "/quillvane-mime.xml", db / "packages" / "quillvane.xml");
  ASSERT_EQ(std::system(("update-mime-database '" + db.string() + "' >/dev/null 2>&1").c_str()), 0);
  const std::string globs = read_all(db / "globs2");
  EXPECT_NE(globs.find("application/x-quillvane-equation:*.qvf"), std::string::npos) << globs;
  EXPECT_NE(globs.find("application/x-quillvane-clip:*.qvc"), std::string::npos) << globs;
  // The desktop entry claims the same types.
  const std::string entry = read_all(kLinux + "/quillvane.desktop");
  EXPECT_NE(entry.find("application/x-quillvane-equation;"), std::string::npos);
  EXPECT_NE(entry.find("application/x-quillvane-clip;"), std::string::npos);
  fs::remove_all(db);
}

}  // namespace
