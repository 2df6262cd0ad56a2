#include "platform/impexp.h"
#include "platform/userdata.h"
#include "temphome_helpers.h"
#include "tests/as_user.h"
#include "tests/read_all.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
using UserData = TempHome;
const std::string kTree = "/Quillvane Equation Editor/Quillvane Sorrel/Quillvane User Data v7/";

using qvtest::read_all;
}  // namespace

TEST_F(UserData, TreeIsCreatedUnderTheHomeFolder) {
  std::string root;
  ASSERT_TRUE(GetUserDataFolder(root));
  EXPECT_EQ(root, home_ + kTree);
  EXPECT_TRUE(fs::is_directory(root));

  struct Case { bool (*get)(std::string&); const char* sub; } cases[] = {
      {[](std::string& p) { return GetClipsFolder(p); }, "Clips/"},
      {GetStyleSetsFolder, "StyleSets/"},
      {GetColorFolder, "Color/"},
      {GetTemporaryFolder, "Temporary/"},
      {GetAutoRecoveryFolder, "AutoRecovery/"},
  };
  for (auto& c : cases) {
    std::string p;
    ASSERT_TRUE(c.get(p)) << c.sub;
    EXPECT_EQ(p, root + c.sub);
    EXPECT_TRUE(fs::is_directory(p)) << c.sub;
  }
  std::string p;
  ASSERT_TRUE(GetClipsFolder(p, "Physics"));
  EXPECT_EQ(p, root + "Clips/Physics/");
  EXPECT_TRUE(GetClipsFolder(p, ""));
  EXPECT_EQ(p, root + "Clips/");
  fs::create_directory(root + "Clips/Algebra");
  std::ofstream(root + "Clips/loose.qvc") << "x";
  EXPECT_EQ(qv::ListClipFolders(), (std::vector<std::string>{"Algebra", "Physics"}));

  // Everything the program made is inside the temporary home.
  for (auto& e : fs::recursive_directory_iterator(home_))
    EXPECT_EQ(e.path().string().rfind(home_ + "/", 0), 0u) << e.path();
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(UserData, ClipFolderNamesCannotLeaveTheClipsFolder) {
  for (const char* bad : {".", "..", "../../escape", "a/b", "/tmp", " pad", "line\nbreak"}) {
    std::string p = "stale";
    EXPECT_FALSE(GetClipsFolder(p, bad)) << bad;
    EXPECT_EQ(p, "") << bad;
  }
  EXPECT_FALSE(fs::exists(home_ + "/Quillvane Equation Editor/escape"));
  // A named folder on a fresh home: the Clips folder is made on the way.
  std::string p;
  ASSERT_TRUE(GetClipsFolder(p, "Physics"));
  EXPECT_TRUE(fs::is_directory(p));
}

TEST_F(UserData, DocumentsFolderComesFromUserDirs) {
  write_file(".config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
  EXPECT_EQ(GetDocumentsFolder(), home_ + "/My \"Docs\"");
  std::string root;
  ASSERT_TRUE(GetUserDataFolder(root));
  EXPECT_EQ(root, home_ + "/My \"Docs\"" + kTree);

  write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + home_ + "/abs/\"\n");
  EXPECT_EQ(GetDocumentsFolder(), home_ + "/abs");
  // A value that is neither under $HOME nor absolute is not taken.
  write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"relative/docs\"\n");
  EXPECT_EQ(GetDocumentsFolder(), home_);
}

TEST_F(UserData, RootFailureIsReportedOncePerRun) {
  write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/docs\"\n");
  write_file("docs", "a file where the folder should be");
  std::string p = "stale";
  EXPECT_FALSE(GetUserDataFolder(p));
  EXPECT_EQ(p, "");
  EXPECT_FALSE(GetTemporaryFolder(p));
  EXPECT_EQ(GetStyleSetsFolder(), "");
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text,
            "Can not create [Quillvane User Data v7] folder! \nPlease make sure that you have the right privilege to create "
            "a folder in the current location.");

  // A subfolder that cannot be made fails without a message.
  write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/other\"\n");
  std::string root;
  ASSERT_TRUE(GetUserDataFolder(root));
  std::ofstream(root + "Color") << "x";
  EXPECT_FALSE(GetColorFolder(p));
  EXPECT_EQ(host_.messages.size(), 1u);
}

// A documents folder in a folder anyone may write to (as /tmp), where a
// link that another user planted stands on the way to the user-data
// folder (the documents folder itself, or the program's first folder in
// it): no folder is made through it, one message gives the reason, and
// every subfolder fails without another. The user's own link there is
// followed. As a user who is not root.
TEST_F(UserData, AnotherUsersLinkOnTheWayIsRefusedOnceWithTheReason) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can plant a link as another user";
  const std::string shared = home_ + "/shared", elsewhere = home_ + "/elsewhere";
  constexpr uid_t kFolderOwner = 4321;
  ASSERT_EQ(chmod(home_.c_str(), 0755), 0);
  fs::create_directories(shared);
  fs::create_directories(elsewhere);
  ASSERT_EQ(chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(elsewhere, shared + "/docs"));
  ASSERT_TRUE(qvtest::PlantLinkAsAnotherUser(elsewhere, shared + "/Quillvane Equation Editor"));
  ASSERT_EQ(symlink(elsewhere.c_str(), (shared + "/mine").c_str()), 0);

  struct Case {
    std::string documents, link;  // the documents folder; the link refused
  };
  const Case cases[] = {
      {shared + "/docs", shared + "/docs"},
      {shared, shared + "/Quillvane Equation Editor"},
  };
  qvtest::AsUserNotRoot user;
  ASSERT_TRUE(user.ok()) << user.why();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.documents);
    qv::reset_userdata_state();
    host_.messages.clear();
    write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + c.documents + "\"\n");
    std::string p = "stale";
    EXPECT_FALSE(GetUserDataFolder(p));
    EXPECT_EQ(p, "");
    EXPECT_FALSE(GetAutoRecoveryFolder(p));
    EXPECT_FALSE(GetClipsFolder(p, "Physics"));
    EXPECT_EQ(GetStyleSetsFolder(), "");
    const std::string why = "\"" + c.link + "\" is a symbolic link that another user made in " + shared +
                            ", a folder anyone may write to";
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_NE(host_.messages[0].text.find(why), std::string::npos) << host_.messages[0].text;
    EXPECT_NE(qv::user_data_refusal().find(why), std::string::npos) << qv::user_data_refusal();
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
  // The user's own link in the same folder leads to the user's folder.
  qv::reset_userdata_state();
  host_.messages.clear();
  write_file(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + shared + "/mine\"\n");
  std::string root;
  ASSERT_TRUE(GetAutoRecoveryFolder(root));
  EXPECT_EQ(root, shared + "/mine" + kTree + "AutoRecovery/");
  EXPECT_TRUE(fs::is_directory(elsewhere + kTree + "AutoRecovery"));
  EXPECT_EQ(qv::user_data_refusal(), "");
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(UserData, StyleSetFolderMayBeTheUsersOwn) {
  CImportExportOptions& o = qv::impexp_options();
  fs::create_directory(home_ + "/Sets");
  o.UseDefaultPathStyleSet = 1;
  o.SetDefaultPathStyleSet(home_ + "/Sets");
  EXPECT_EQ(GetStyleSetsFolder(), home_ + "/Sets/");
  EXPECT_FALSE(fs::exists(home_ + "/Quillvane Equation Editor"));  // nothing created

  std::string fallback = home_ + kTree + "StyleSets/";
  o.SetDefaultPathStyleSet(home_ + "/NoSuchFolder");
  EXPECT_EQ(GetStyleSetsFolder(), fallback);
  o.SetDefaultPathStyleSet("/.");  // two characters
  EXPECT_EQ(GetStyleSetsFolder(), fallback);
  o.SetDefaultPathStyleSet(home_ + "/Sets");
  o.UseDefaultPathStyleSet = 2;  // only exactly 1 counts
  EXPECT_EQ(GetStyleSetsFolder(), fallback);
}

TEST_F(UserData, EntityFileIsWrittenOnceFromTheInstalledBytes) {
  std::string p;
  EXPECT_FALSE(GetMathMLDtdPath(p));  // nothing installed yet
  EXPECT_EQ(p, "");

  std::string dtd = "<!-- entities -->\n<!ENTITY alpha \"&#x003B1;\">\n";
  dtd += std::string(1000, '\0');  // written byte for byte
  qv::SetMathMLDtdResource(dtd);
  ASSERT_TRUE(GetMathMLDtdPath(p));
  EXPECT_EQ(p, home_ + kTree + "MATHML.DTD");
  EXPECT_EQ(read_all(p), dtd);

  // A file already there is kept, whatever it holds; a deleted one comes back.
  std::ofstream(p, std::ios::trunc) << "edited";
  ASSERT_TRUE(GetMathMLDtdPath(p));
  EXPECT_EQ(read_all(p), "edited");
  fs::remove(p);
  ASSERT_TRUE(GetMathMLDtdPath(p));
  EXPECT_EQ(read_all(p), dtd);
  EXPECT_EQ(std::distance(fs::directory_iterator(home_ + kTree), fs::directory_iterator()), 1);
}

TEST(UserDataPaths, CutAtLastSeparator) {
  std::string p = "/usr/lib/quillvane/quillvane";
  EXPECT_TRUE(CutAtLastBackslash(p));
  EXPECT_EQ(p, "/usr/lib/quillvane");
  p = "quillvane";
  EXPECT_FALSE(CutAtLastBackslash(p));
  EXPECT_EQ(p, "quillvane");
}
