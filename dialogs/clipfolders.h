// The clip folder manager (dialog 2310: the folders with New, Rename and
// Delete) and the folder name dialog (2311) on the kit. The folders change
// on disk at once, through the folder operations of platform/clipfolder.h,
// which refuse names that could leave the Clips folder.
#pragma once

#include "dialogs/kit.h"

#include <string>
#include <utility>
#include <vector>

namespace qv::dlg {

inline constexpr int kClipFolderDialogId = 2310;
inline constexpr int kClipFolderNameDialogId = 2311;
// Dialog 2310's controls.
inline constexpr int kFolderListId = 1280;
inline constexpr int kFolderNewId = 1281;
inline constexpr int kFolderRenameId = 1282;
inline constexpr int kFolderDeleteId = 1283;
// Dialog 2311's controls.
inline constexpr int kFolderPromptId = 1283;
inline constexpr int kFolderNameEditId = 1282;

// The texts of the folder dialogs (59506 to 59515).
const char* ClipFolderText(int id);

class CMacroItemFolderNameDialog : public Dialog {
 public:
  // An empty old name asks for a new folder; otherwise the folder of that
  // name is given the typed name.
  CMacroItemFolderNameDialog(std::string title, std::string prompt, std::string old_name);
  // After OK: the name now on disk.
  const std::string& folder_name() const { return name_; }

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  std::string prompt_;
  std::string old_name_;
  std::string name_;
};

class CMacroItemFolderDialog : public Dialog {
 public:
  CMacroItemFolderDialog();
  // The folder a grid showing `shown` shows after this run: the new name of
  // a renamed folder, the default folder ("") for a deleted one.
  std::string Follow(std::string shown) const;

 protected:
  void build() override;
  bool on_init() override;

 private:
  // The list shows names in the code page; the names on disk (UTF-8) are
  // kept apart, so a name the code page lacks still reaches its folder.
  void AddFolder(const std::string& name);
  std::string FolderAt(int index) const;
  void UpdateButtons();
  void OnNew();
  void OnRenameFolder();
  void OnDeleteFolder();

  std::vector<std::string> names_;
  // Renames (old, new) and deletions (old, "") in the order they happened.
  std::vector<std::pair<std::string, std::string>> changes_;
};

}  // namespace qv::dlg
