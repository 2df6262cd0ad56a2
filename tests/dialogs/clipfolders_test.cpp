// The clip folder manager and the folder name dialog played by a scripted
// user: folders made, renamed and deleted on disk at once, each failure with
// its message and the name dialog left open, and the folder a grid shows
// followed through renames and deletes.
#include "dialogs/clipfolders.h"
#include "platform/clipfolder.h"
#include "platform/profile.h"
#include "platform/userdata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace qv::dlg;
namespace fs = std::filesystem;

class ClipFolderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* h = std::getenv("HOME");
    had_home_ = h != nullptr;
    if (h) saved_home_ = h;
    std::string tmpl = (fs::temp_directory_path() / "qvfolders-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    home_ = tmpl;
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    qv::reset_userdata_state();
    qv::set_profile(std::make_unique<qv::MemoryProfileStore>());
    qv::set_host(&host);
    set_modal_runner(&runner);
    ASSERT_TRUE(GetClipsFolder(clips_));
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    qv::set_host(nullptr);
    fs::remove_all(home_);
    if (had_home_) setenv("HOME", saved_home_.c_str(), 1);
    else unsetenv("HOME");
    qv::reset_userdata_state();
  }
  // The name dialog's script: type a name and press OK; when the dialog
  // stays open (a failure), Cancel.
  ScriptedRunner::Script type_name(std::string name, std::string expect_old = {}) {
    return [name, expect_old](Dialog& d) {
      EXPECT_EQ(d.text(kFolderNameEditId), expect_old);
      d.user_type(kFolderNameEditId, name);
      d.user_click(qv::IDOK);
      if (!d.ended()) d.user_click(qv::IDCANCEL);
    };
  }
  std::vector<std::string> list(Dialog& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.item_count(kFolderListId); ++i) out.push_back(d.item(kFolderListId, i));
    return out;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : host.messages) out.push_back(m.text);
    return out;
  }

  qv::RecordingHost host;
  ScriptedRunner runner;
  std::string clips_;

 private:
  std::string home_, saved_home_;
  bool had_home_ = false;
};

TEST_F(ClipFolderDialogs, NewFoldersAppearSortedWithAnEmptyList) {
  ASSERT_EQ(qv::CreateClipFolder("zeta"), 0);
  std::vector<std::string> seen;
  runner.scripts.push_back([&](Dialog& d) {
    // No selection: Rename and Delete are grey.
    EXPECT_FALSE(d.enabled(kFolderRenameId));
    EXPECT_FALSE(d.enabled(kFolderDeleteId));
    d.user_click(kFolderNewId);
    d.user_click(kFolderNewId);
    seen = list(d);
    d.user_click(qv::IDOK);
  });
  runner.scripts.push_back(type_name("alpha"));
  runner.scripts.push_back(type_name("zeta"));  // exists: message, stays, Cancel
  CMacroItemFolderDialog dialog;
  EXPECT_EQ(dialog.DoModal(), qv::IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_EQ(messages(), std::vector<std::string>{"Folder already exists"});
  EXPECT_TRUE(fs::is_regular_file(clips_ + "alpha/Clips.lst"));
  EXPECT_EQ(fs::file_size(clips_ + "alpha/Clips.lst"), 0u);
}

TEST_F(ClipFolderDialogs, NamesTheFileSystemMustNotSeeAreRefused) {
  for (const char* bad : {"../x", "a/b", "..", " pad"}) {
    host.messages.clear();
    runner.scripts.push_back(type_name(bad));
    CMacroItemFolderNameDialog d("Folder Name", "Enter a folder name", {});
    EXPECT_EQ(d.DoModal(), qv::IDCANCEL) << bad;
    EXPECT_EQ(messages(), std::vector<std::string>{"Failed to create folder.\nPlease enter a valid folder name.\n"})
        << bad;
  }
  host.messages.clear();
  runner.scripts.push_back(type_name(""));
  CMacroItemFolderNameDialog d("Folder Name", "Enter a folder name", {});
  EXPECT_EQ(d.DoModal(), qv::IDCANCEL);
  EXPECT_EQ(messages(), std::vector<std::string>{"Please enter a folder name"});
  EXPECT_FALSE(fs::exists(fs::path(clips_).parent_path().parent_path() / "x"));
}

TEST_F(ClipFolderDialogs, RenameAndDeleteChangeDiskAndListAndTheGridFollows) {
  ASSERT_EQ(qv::CreateClipFolder("one"), 0);
  ASSERT_EQ(qv::CreateClipFolder("two"), 0);
  std::ofstream(clips_ + "two/x.qvc") << "junk";
  runner.scripts.push_back([&](Dialog& d) {
    d.user_select(kFolderListId, 0);
    EXPECT_TRUE(d.enabled(kFolderRenameId));
    d.user_click(kFolderRenameId);  // to its own name: exists
    d.user_select(kFolderListId, 0);
    d.user_click(kFolderRenameId);  // to "uno"
    // After a rename nothing is selected: Rename and Delete do nothing.
    EXPECT_EQ(d.selection(kFolderListId), -1);
    EXPECT_FALSE(d.enabled(kFolderDeleteId));
    d.user_select(kFolderListId, 0);  // "two" sorts before "uno"
    d.user_click(kFolderDeleteId);
    EXPECT_EQ(list(d), std::vector<std::string>{"uno"});
    d.user_click(qv::IDOK);
  });
  runner.scripts.push_back(type_name("one", "one"));
  runner.scripts.push_back(type_name("uno", "one"));
  host.answers = {qv::IDOK, qv::IDOK};  // the notice, then the question
  CMacroItemFolderDialog dialog;
  EXPECT_EQ(dialog.DoModal(), qv::IDOK);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Folder already exists", "Do you want to delete the folder? "}));
  EXPECT_TRUE(fs::is_directory(clips_ + "uno"));
  EXPECT_FALSE(fs::exists(clips_ + "one"));
  EXPECT_FALSE(fs::exists(clips_ + "two"));
  EXPECT_EQ(dialog.Follow("one"), "uno");
  EXPECT_EQ(dialog.Follow("two"), "");
  EXPECT_EQ(dialog.Follow("other"), "other");
  EXPECT_EQ(dialog.Follow(""), "");
}

TEST_F(ClipFolderDialogs, AFolderHoldingASubfolderIsNotDeletedAtAll) {
  ASSERT_EQ(qv::CreateClipFolder("keep"), 0);
  fs::create_directory(clips_ + "keep/inner");
  std::ofstream(clips_ + "keep/a.qvc") << "x";
  runner.scripts.push_back([&](Dialog& d) {
    d.user_select(kFolderListId, 0);
    d.user_click(kFolderDeleteId);
    EXPECT_EQ(list(d), std::vector<std::string>{"keep"});
    d.user_click(qv::IDOK);
  });
  host.answers = {qv::IDOK};
  CMacroItemFolderDialog dialog;
  dialog.DoModal();
  EXPECT_EQ(messages().back(), "Failed to delete folder");
  EXPECT_TRUE(fs::exists(clips_ + "keep/a.qvc"));
  EXPECT_EQ(dialog.Follow("keep"), "keep");
}

}  // namespace
