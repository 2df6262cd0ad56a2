#include "platform/resourcedir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// An installed program takes the resources below its prefix; one run from a
// build folder, or installed beside some other program's share folder, takes
// the folder it was built with.
TEST(ResourceDir, InstalledProgramsFindTheirPrefixBuildFoldersTheSource) {
  const fs::path root = fs::path(QV_TEST_OUT) / "resourcedir";
  fs::remove_all(root);
  const fs::path prefix = root / "usr";
  const fs::path other = root / "other";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "quillvane");
  std::ofstream(prefix / "share" / "quillvane" / "tips.txt") << "A tip.\n";
  fs::create_directories(other / "bin");
  fs::create_directories(other / "share" / "quillvane");  // no tips: not ours

  struct Case {
    fs::path program;
    std::string want;
  };
  const Case cases[] = {
      {prefix / "bin" / "quillvane", (prefix / "share" / "quillvane").string()},
      {other / "bin" / "quillvane", "/src/resources"},
      {root / "build" / "app" / "quillvane", "/src/resources"},
      {fs::path(), "/src/resources"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::resource_dir_for(c.program.string(), "/src/resources"), c.want) << c.program;
  }
}

// The program's own modules: an installed program loads the one installed
// with it, a program run from its build folder (or installed without the
// module) the one of the build folder it was built in.
TEST(ResourceDir, ModulesComeFromTheInstalledLibraryFolderElseTheBuildFolder) {
  const fs::path root = fs::path(QV_TEST_OUT) / "moduledir";
  fs::remove_all(root);
  const fs::path prefix = root / "usr";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "lib" / "quillvane");
  std::ofstream(prefix / "lib" / "quillvane" / "mod.so") << "ELF";
  fs::create_directories(root / "bare" / "bin");

  struct Case {
    fs::path program;
    std::string want;
  };
  const Case cases[] = {
      {prefix / "bin" / "quillvane", (prefix / "lib" / "quillvane" / "mod.so").string()},
      {root / "bare" / "bin" / "quillvane", "/build/lib/quillvane/mod.so"},
      {fs::path(), "/build/lib/quillvane/mod.so"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::program_module_path_for(c.program.string(), "lib/quillvane", "/build/lib/quillvane", "mod.so"), c.want)
        << c.program;
}

// The user guide: an installed program takes the copy installed with it,
// one run from its build folder (or installed without the guide) the source
// tree's; none when neither is there.
TEST(ResourceDir, TheUserGuideIsTheInstalledOneElseTheSourceTreesElseNone) {
  const fs::path root = fs::path(QV_TEST_OUT) / "guidedir";
  fs::remove_all(root);
  const fs::path prefix = root / "usr", source = root / "src" / "docs" / "USER-GUIDE.md";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share" / "quillvane");
  std::ofstream(prefix / "share" / "quillvane" / "USER-GUIDE.md") << "# guide\n";
  fs::create_directories(root / "bare" / "bin");
  fs::create_directories(source.parent_path());
  std::ofstream(source) << "# guide\n";

  struct Case {
    fs::path program, built_in;
    std::string want;
  };
  const Case cases[] = {
      {prefix / "bin" / "quillvane", source, (prefix / "share" / "quillvane" / "USER-GUIDE.md").string()},
      {root / "bare" / "bin" / "quillvane", source, source.string()},
      {fs::path(), source, source.string()},
      {root / "bare" / "bin" / "quillvane", root / "src" / "missing.md", ""},
      {root / "bare" / "bin" / "quillvane", source.parent_path(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qv::user_guide_path_for(c.program.string(), c.built_in.string()), c.want) << c.program << " " << c.built_in;
}
