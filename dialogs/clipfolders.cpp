/*
 * Runs the clip folder manager and the small name dialog it opens for New and Rename. The manager
 * fills its list from disk, and its buttons call the folder operations, which return 0 or the id
 * of a message to show. Rows carry an index into a separate vector of UTF-8 names, because the
 * list itself is sorted and holds code page text. Renames and deletions are also logged in order,
 * so that Follow() can later tell a caller what became of a folder it was showing.
 */
#include "dialogs/clipfolders.h"

#include "platform/clipfolder.h"
#include "platform/codepage.h"
#include "platform/userdata.h"

namespace qv::dlg {

namespace {

constexpr int kTextEnterName = 59506;
constexpr int kTextEnterNewName = 59507;
constexpr int kTextFolderName = 59508;
constexpr int kTextDeleteAsk = 59513;
constexpr int kTextNewFolderName = 59514;

// Takes the same ids that the folder operations return on failure, so a result can be passed
// straight in.
void show_message(int id) { host().message_box(ClipFolderText(id), "", MB_OK | MB_ICONWARNING); }

}  // namespace

// Ids without a text here give an empty string, never null.
const char* ClipFolderText(int id) {
  switch (id) {
    case kTextEnterName: return "Enter a folder name";
    case kTextEnterNewName: return "Enter a new folder name";
    case kTextFolderName: return "Folder Name";
    case kMsgFolderExists: return "Folder already exists";
    case kMsgFolderCreateFailed: return "Failed to create folder.\nPlease enter a valid folder name.\n";
    case kMsgFolderRenameFailed: return "Failed to change folder name";
    case kMsgFolderDeleteFailed: return "Failed to delete folder";
    case kTextDeleteAsk: return "Do you want to delete the folder? ";
    case kTextNewFolderName: return "New Folder Name";
    case kMsgEnterFolderName: return "Please enter a folder name";
    default: return "";
  }
}

CMacroItemFolderNameDialog::CMacroItemFolderNameDialog(std::string title, std::string prompt, std::string old_name)
    : Dialog(kClipFolderNameDialogId, std::move(title)), prompt_(std::move(prompt)), old_name_(std::move(old_name)) {}

void CMacroItemFolderNameDialog::build() {
  add(kFolderPromptId, Kind::Label);
  add(kFolderNameEditId, Kind::Edit);
  add(0, Kind::Line);
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

// The edit starts with the old name, which is empty when a new folder is asked for.
bool CMacroItemFolderNameDialog::on_init() {
  set_text(kFolderPromptId, prompt_);
  // Folder names are UTF-8 on disk; the kit's texts are code page text.
  set_text(kFolderNameEditId, utf8_to_narrow(old_name_));
  set_focus(kFolderNameEditId);
  return true;
}

// An empty old name means create, any other means rename. The work on disk is done before the
// dialog closes, so an IDOK result tells the caller that the folder really has the new name.
void CMacroItemFolderNameDialog::OnOK() {
  const std::string name = narrow_to_utf8(text(kFolderNameEditId));
  // Renaming a folder to its own name is a name that exists already.
  const int failed = old_name_.empty() ? CreateClipFolder(name)
                     : name == old_name_ && !name.empty() ? kMsgFolderExists
                                                          : RenameClipFolder(old_name_, name);
  // The dialog stays open after a failure, so the user can correct the name and try again.
  if (failed) {
    show_message(failed);
    return;
  }
  // Set only on success; until then folder_name() is empty.
  name_ = name;
  Dialog::OnOK();
}

CMacroItemFolderDialog::CMacroItemFolderDialog() : Dialog(kClipFolderDialogId, "Manage Clip forders") {}

void CMacroItemFolderDialog::build() {
  Control& list = add(kFolderListId, Kind::ListBox);
  // Sorting means that a row's position says nothing about when it was added, hence the item data
  // in AddFolder().
  list.sorted = true;
  add(kFolderNewId, Kind::Button, "New");
  add(kFolderRenameId, Kind::Button, "Rename");
  add(kFolderDeleteId, Kind::Button, "Delete");
  add(0, Kind::Line);
  // There is no Cancel button, as the changes are on disk already.
  add(IDOK, Kind::Button, "Close");
  on(kFolderListId, Notify::Change, [this](Event&) { UpdateButtons(); });
  on(kFolderNewId, Notify::Click, [this](Event&) { OnNew(); });
  on(kFolderRenameId, Notify::Click, [this](Event&) { OnRenameFolder(); });
  on(kFolderDeleteId, Notify::Click, [this](Event&) { OnDeleteFolder(); });
}

bool CMacroItemFolderDialog::on_init() {
  for (const std::string& name : ListClipFolders()) AddFolder(name);
  UpdateButtons();
  return true;
}

// Replays the log from the start. With A renamed to B and then B deleted, "A" becomes "B" and then
// "". The test for an empty name keeps the default folder from being matched against an entry.
std::string CMacroItemFolderDialog::Follow(std::string shown) const {
  for (const auto& [from, to] : changes_)
    if (!shown.empty() && shown == from) shown = to;
  return shown;
}

// The row's data is the index of the name just pushed: the third folder added gets 2. names_ only
// ever grows, so the indices in older rows stay valid after a rename or deletion.
void CMacroItemFolderDialog::AddFolder(const std::string& name) {
  names_.push_back(name);
  add_item(kFolderListId, utf8_to_narrow(name), static_cast<int>(names_.size() - 1));
}

// Gives an empty name if the row's data is not a valid index.
std::string CMacroItemFolderDialog::FolderAt(int index) const {
  const int i = item_data(kFolderListId, index);
  return i >= 0 && static_cast<size_t>(i) < names_.size() ? names_[static_cast<size_t>(i)] : std::string();
}

void CMacroItemFolderDialog::UpdateButtons() {
  const bool any = selection(kFolderListId) >= 0;
  enable(kFolderRenameId, any);
  enable(kFolderDeleteId, any);
}

void CMacroItemFolderDialog::OnNew() {
  CMacroItemFolderNameDialog name(ClipFolderText(kTextFolderName), ClipFolderText(kTextEnterName), {});
  // A new folder is not logged in changes_, since nothing could have been showing it before.
  if (name.DoModal() == IDOK) AddFolder(name.folder_name());
  UpdateButtons();
}

void CMacroItemFolderDialog::OnRenameFolder() {
  const int sel = selection(kFolderListId);
  if (sel < 0) return;
  const std::string old_name = FolderAt(sel);
  CMacroItemFolderNameDialog name(ClipFolderText(kTextNewFolderName), ClipFolderText(kTextEnterNewName), old_name);
  if (name.DoModal() == IDOK) {
    // The row is removed and added again rather than edited, so that it sorts under its new name
    // and gets a fresh index.
    delete_item(kFolderListId, sel);
    AddFolder(name.folder_name());
    changes_.emplace_back(old_name, name.folder_name());
  }
  UpdateButtons();
}

void CMacroItemFolderDialog::OnDeleteFolder() {
  const int sel = selection(kFolderListId);
  if (sel < 0) return;
  if (host().message_box(ClipFolderText(kTextDeleteAsk), "", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // Read before the row goes, as the name is found through the row's data.
  const std::string name = FolderAt(sel);
  if (const int failed = DeleteClipFolder(name)) {
    show_message(failed);
    return;
  }
  // Logged only once the deletion has succeeded; on failure the list and the log stay as they are.
  changes_.emplace_back(name, std::string());
  delete_item(kFolderListId, sel);
  UpdateButtons();
}

}  // namespace qv::dlg
