// Shell registration: the desktop entry passes desktop-file-validate, and
// the file types, installed into a fresh MIME database, map ".qvf" and
// ".qvc"; a CMake install puts both where the desktop looks for them, the
// program's fonts where fontconfig finds them, and the user guide where the
// installed program finds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include "platform/resourcedir.h"
#include "tests/read_all.h"

namespace {

namespace fs = std::filesystem;

const std::string kLinux = qv::resource_dir() + "/linux";

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0; }

void need(const char* tool) {
  if (have(tool)) return;
  if (std::getenv("CI")) FAIL() << tool << " is missing (tools/install-deps.sh installs it)";
  GTEST_SKIP() << tool << " is not installed";
}

using qvtest::read_all;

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

// `cmake --install build --prefix ~/.local` puts the program's own faces
// into ~/.local/share/fonts, which fontconfig reads for that user (other
// programs then draw exported SVG and EPS files in them); the Liberation
// faces are Debian's and stay out.
TEST(DesktopFiles, InstalledFontsAreFoundByFontconfig) {
  need("fc-list");
  const fs::path build = fs::path(QV_TEST_OUT).parent_path();
  const fs::path home = fs::temp_directory_path() / ("qvfonts-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const std::string install = "cmake --install '" + build.string() + "' --prefix '" + (home / ".local").string() +
                              "' --component fonts >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const fs::path dir = home / ".local/share/fonts/truetype/quillvane";
  EXPECT_TRUE(fs::exists(dir / "QVCenturyNew.ttf"));
  EXPECT_TRUE(fs::exists(dir / "licenses"));
  EXPECT_FALSE(fs::exists(dir / "LiberationSerif-Regular.ttf"));
  // fontconfig as that user sees it: the default configuration, a cache of
  // its own.
  const std::string list = "env -u XDG_DATA_HOME -u FONTCONFIG_FILE -u FONTCONFIG_PATH HOME='" + home.string() +
                           "' XDG_CACHE_HOME='" + (home / ".cache").string() + "' fc-list : family file";
  FILE* p = popen(list.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0);
  for (const char* face : {"QVCenturyNew.ttf: QVCenturyNew", "QVBinary.ttf: QVBinary", "ZIvCentury.ttf: ZIv Century"})
    EXPECT_NE(out.find(dir.string() + "/" + face), std::string::npos) << face << " not listed:\n" << out;
  fs::remove_all(home);
}

// `cmake --install` puts the user guide beside the program's resources,
// where the installed program (not the one in the build folder) finds it
// for Help > Shortcut Keys.
TEST(DesktopFiles, TheInstalledProgramFindsItsUserGuide) {
  const fs::path build = fs::path(QV_TEST_OUT).parent_path();
  const fs::path prefix = fs::temp_directory_path() / ("qvguide-" + std::to_string(getpid()));
  fs::remove_all(prefix);
  const std::string install = "cmake --install '" + build.string() + "' --prefix '" + prefix.string() +
                              "' --component Unspecified >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  const std::string program = (prefix / "bin" / "quillvane").string();
  ASSERT_TRUE(fs::exists(program));
  const fs::path guide = prefix / "share" / "quillvane" / "USER-GUIDE.md";
  EXPECT_EQ(qv::resource_dir_for(program, "/built-in"), guide.parent_path().string());
  EXPECT_EQ(qv::user_guide_path_for(program, "/built-in/USER-GUIDE.md"), guide.string());
  EXPECT_EQ(read_all(guide), read_all(std::string(QV_SOURCE_DIR) + "/docs/USER-GUIDE.md"));
  fs::remove_all(prefix);
}

}  // namespace
