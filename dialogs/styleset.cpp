#include "dialogs/styleset.h"

#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "document/doc.h"
#include "platform/clipfolder.h"
#include "platform/filenames.h"
#include "platform/host.h"
#include "platform/measure.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace qv::dlg {

const char* const kStyleSetInvalidMessage = "The specified StyleSet file is not found or invalid.";
const char* const kStyleSetEnterName = "Enter a StyleSet Name";
const char* const kStyleSetSelectItem = "Select Item";
const char* const kStyleSetNameExists = "StyleSet name already exists. Use another name.";
const char* const kStyleSetDeleteAsk = "Do you really want to delete this item?";
const char* const kStyleSetBadName =
    "A StyleSet name cannot hold \"/\" or control characters, begin or end with a blank, or be \".\" or \"..\".";

namespace {

constexpr const char* kSetEnding = ".qvs";
constexpr size_t kSetEndingBytes = 4;
// Far above any settings file (a few kilobytes).
constexpr size_t kMaxStyleSetBytes = size_t{4} << 20;

std::string folder_with_slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

void report(const std::string& text) { host().message_box(text, "", MB_OK); }

void report_invalid(const std::string& path) {
  report(std::string(kStyleSetInvalidMessage) + "\n\n   " + path + "   \n");
}

}  // namespace

bool ReadStyleSetBytes(const std::string& path, std::string* bytes) {
  std::vector<uint8_t> raw;
  if (!read_file_bytes(path, raw, kMaxStyleSetBytes)) return false;
  bytes->assign(raw.begin(), raw.end());
  return true;
}

bool ReadStyleSetText(std::string_view bytes, ceqn_import_mgr& reader) {
  if (bytes.find("\\SETTING") == std::string_view::npos) return false;
  mybufferinputstream stream(bytes.data(), bytes.size());
  reader.read_settings_only(&stream);
  // A set cut short or damaged part way would put the built-in values in
  // place of what could not be read, without a word.
  return reader.error_code == 0;
}

void NoteUnreadableStyleSets() {
  const std::string folder = folder_with_slash(style_sets_folder());
  if (folder.empty()) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.size() <= kSetEndingBytes || file.compare(file.size() - kSetEndingBytes, kSetEndingBytes, kSetEnding))
      continue;
    const std::string path = folder + file;
    std::string bytes;
    const FileRead r = read_regular_file(path, bytes, kMaxStyleSetBytes);
    const int err = errno;
    if (r == FileRead::Missing) continue;  // gone since the folder was listed
    std::string why;
    if (r != FileRead::Ok) {
      why = r == FileRead::TooLarge ? "It is larger than any style set." : unreadable_reason(r, err);
    } else {
      ceqn_import_mgr reader;
      if (!ReadStyleSetText(bytes, reader))
        why = reader.error_code != 0 ? "It holds settings the program cannot read in full: it may be cut short."
                                     : "It holds no style set the program can read.";
    }
    if (!why.empty())
      note_unreadable_at_start(path, why + " It is kept as it is, and choosing it applies no settings from it.");
  }
}

void ApplyStyleSetSettings(ceqn& doc, const ceqn_import_mgr& reader) {
  // What a set carries; the document keeps its colours and background.
  const int32_t background = doc.bkcolor;
  doc.copy_settings_from(reader);
  doc.bkcolor = background;
}

bool ApplyStyleSetFileToDocument(CQuillvaneDoc& doc, const std::string& path) {
  std::string bytes;
  ceqn_import_mgr reader;
  if (!ReadStyleSetBytes(path, &bytes) || !ReadStyleSetText(bytes, reader)) {
    report_invalid(path);
    return false;
  }
  ApplyStyleSetSettings(doc, reader);
  doc.mark_changed();
  doc.OnRefresh();
  return true;
}

// ---------------------------------------------------------------- name dialogs

CStyleSetNameDlg::CStyleSetNameDlg(int template_id, std::string n)
    : Dialog(template_id, template_id == kStyleSetNewDlgId ? "StyleSet Name" : "New StyleSet Name"),
      name(std::move(n)) {}

int CStyleSetNameDlg::edit_id() const {
  return template_id() == kStyleSetNewDlgId ? kStyleSetNameEditId : kStyleSetNewNameEditId;
}

void CStyleSetNameDlg::build() {
  add(0, Kind::Label,
      template_id() == kStyleSetNewDlgId ? "Enter a StyleSet Name:" : "Enter a New StyleSet Name:");
  add(edit_id(), Kind::Edit);
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

bool CStyleSetNameDlg::on_init() {
  set_text(edit_id(), name);
  set_focus(edit_id());
  return true;
}

void CStyleSetNameDlg::OnOK() {
  name = text(edit_id());
  EndDialog(IDOK);
}

// ---------------------------------------------------------------- the dialog

CStyleSetDlg::CStyleSetDlg(CQuillvaneDoc* doc) : Dialog(kStyleSetDlgId, "StyleSet"), doc_(doc) {}

bool CStyleSetDlg::active() const { return doc_ && doc_->view; }

std::string CStyleSetDlg::path_of(const std::string& name) const { return folder_ + name + kSetEnding; }

void CStyleSetDlg::build() {
  add(kStyleSetListId, Kind::ListBox).sorted = true;
  add(IDOK, Kind::Button, "Apply");
  add(IDCANCEL, Kind::Button, "Cancel");
  add(kStyleSetPreviewId, Kind::Button, "&Preview");
  add(kStyleSetNewId, Kind::Button, "&New");
  add(kStyleSetReassignId, Kind::Button, "&Reassign");
  add(kStyleSetRenameId, Kind::Button, "Rename");
  add(kStyleSetDeleteId, Kind::Button, "&Delete");
  add(kStyleSetMakeDefaultId, Kind::Button, "&Make Default");
  add(0, Kind::Label,
      "Before creating a 'New' StyleSet or 'Reassign' settings to an existing list, please make sure that you have "
      "the desired settings in the current topmost editor window correctly.");
  add(0, Kind::Label,
      "'New' or 'Reassign' button copies the following settings from the current window and stores the values as a "
      "StyleSet: all values specified in Define Spacing, Style, Size and Shape panes in the Equation Preferences "
      "dialog, and Document color list.");
  add(0, Kind::Label, "'Make Default' applies the selected StyleSet item to all upcomming new equation windows.");
  on(kStyleSetPreviewId, Notify::Click, [this](Event&) { OnPreview(); });
  on(kStyleSetNewId, Notify::Click, [this](Event&) { OnNew(); });
  on(kStyleSetReassignId, Notify::Click, [this](Event&) { OnReassign(); });
  on(kStyleSetRenameId, Notify::Click, [this](Event&) { OnRename(); });
  on(kStyleSetDeleteId, Notify::Click, [this](Event&) { OnDelete(); });
  on(kStyleSetMakeDefaultId, Notify::Click, [this](Event&) { OnMakeDefault(); });
  on(kStyleSetListId, Notify::Focus, [this](Event&) {
    for (int id : {kStyleSetDeleteId, kStyleSetReassignId, kStyleSetRenameId, kStyleSetMakeDefaultId}) enable(id, true);
  });
}

bool CStyleSetDlg::on_init() {
  saved_valid_ = active();
  if (saved_valid_) saved_.take(*doc_);
  folder_ = folder_with_slash(style_sets_folder());
  if (!folder_.empty()) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string file = it->path().filename().string();
      if (file.size() <= kSetEndingBytes || file.compare(file.size() - kSetEndingBytes, kSetEndingBytes, kSetEnding))
        continue;
      if (!it->is_regular_file(ec)) continue;
      AddListItem(*this, kStyleSetListId, file.substr(0, file.size() - kSetEndingBytes));
    }
  }
  for (int id : {kStyleSetDeleteId, kStyleSetReassignId, kStyleSetRenameId, kStyleSetMakeDefaultId}) enable(id, false);
  return true;
}

std::string CStyleSetDlg::selected() const {
  const int sel = selection(kStyleSetListId);
  return sel >= 0 ? item(kStyleSetListId, sel) : std::string();
}

void CStyleSetDlg::Refresh() {
  if (!active()) return;
  doc_->mark_changed();
  doc_->OnRefresh();
}

bool CStyleSetDlg::ApplySelected() {
  const std::string name = selected();
  if (name.empty() || !active()) return false;
  std::string bytes;
  ceqn_import_mgr reader;
  const std::string path = path_of(name);
  if (!ReadStyleSetBytes(path, &bytes) || !ReadStyleSetText(bytes, reader)) {
    report_invalid(path);
    return false;
  }
  ApplyStyleSetSettings(*doc_, reader);
  Refresh();
  return true;
}

void CStyleSetDlg::OnPreview() { ApplySelected(); }

void CStyleSetDlg::OnOK() {
  if (!active()) {
    EndDialog(4);
    return;
  }
  ApplySelected();
  EndDialog(IDOK);
}

void CStyleSetDlg::OnCancel() {
  EndDialog(IDCANCEL);
  if (!saved_valid_ || !doc_) return;
  const bool changed = !saved_.same_as(*doc_);
  saved_.put_back(*doc_);
  if (!active()) return;
  if (changed) doc_->mark_changed();
  doc_->OnRefresh();
}

bool CStyleSetDlg::IsNameRejected(const std::string& name, int own_index) {
  if (name.empty()) {
    report(kStyleSetEnterName);
    return true;
  }
  if (!IsValidStoredName(name, kSetEndingBytes)) {
    report(kStyleSetBadName);
    return true;
  }
  for (int i = 0; i < item_count(kStyleSetListId); ++i) {
    if (i == own_index) continue;
    if (item(kStyleSetListId, i) == name) {
      report(kStyleSetNameExists);
      return true;
    }
  }
  return false;
}

bool CStyleSetDlg::WriteStyleSetFile(const std::string& path) {
  mystring text;
  std::string why = "The settings could not be written.";
  if (ceqn_export_mgr::write_settings_document(doc_, text) &&
      write_file_replacing(path, std::string_view(text.data() ? text.data() : "", text.length()), why))
    return true;
  report(path + "\n\n" + why);
  return false;
}

void CStyleSetDlg::OnNew() {
  if (!active() || folder_.empty()) return;
  CStyleSetNameDlg dlg(kStyleSetNewDlgId, std::string());
  for (;;) {
    if (dlg.DoModal() != IDOK) return;
    std::string name = dlg.name;
    TrimBlanks(name);
    if (!IsNameRejected(name, -1)) {
      if (WriteStyleSetFile(path_of(name))) select(kStyleSetListId, AddListItem(*this, kStyleSetListId, name));
      return;
    }
  }
}

void CStyleSetDlg::OnReassign() {
  const std::string name = selected();
  if (name.empty()) {
    report(kStyleSetSelectItem);
    return;
  }
  if (!active()) return;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path_of(name), ec)) WriteStyleSetFile(path_of(name));
}

void CStyleSetDlg::OnRename() {
  const int sel = selection(kStyleSetListId);
  if (sel < 0) {
    report(kStyleSetSelectItem);
    return;
  }
  const std::string old_name = item(kStyleSetListId, sel);
  CStyleSetNameDlg dlg(kStyleSetRenameDlgId, old_name);
  for (;;) {
    if (dlg.DoModal() != IDOK) return;
    std::string name = dlg.name;
    TrimBlanks(name);
    if (IsNameRejected(name, sel)) continue;
    std::error_code ec;
    if (name != old_name && std::filesystem::exists(path_of(old_name), ec) &&
        !RenameNoReplace(path_of(old_name), path_of(name))) {
      // Another file of that name, or a folder that refuses: the list keeps
      // the old name.
      report(path_of(name) + "\n\nThe StyleSet could not be renamed.");
      return;
    }
    delete_item(kStyleSetListId, sel);
    InsertListItem(*this, kStyleSetListId, sel, name);
    select(kStyleSetListId, sel);
    return;
  }
}

void CStyleSetDlg::OnDelete() {
  const int sel = selection(kStyleSetListId);
  if (sel < 0) {
    report(kStyleSetSelectItem);
    return;
  }
  if (host().message_box(kStyleSetDeleteAsk, "", MB_OKCANCEL) != IDOK) return;
  const std::string path = path_of(item(kStyleSetListId, sel));
  delete_item(kStyleSetListId, sel);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void CStyleSetDlg::OnMakeDefault() {
  const std::string name = selected();
  if (name.empty()) {
    report(kStyleSetSelectItem);
    return;
  }
  std::string bytes;
  ceqn_import_mgr reader;
  const std::string path = path_of(name);
  // A set that would not load is not made what every new document loads.
  if (!ReadStyleSetBytes(path, &bytes) || !ReadStyleSetText(bytes, reader)) {
    report_invalid(path);
    return;
  }
  std::string why;
  if (!write_file_replacing(folder_ + kDefaultSettingsFile, bytes, why))
    report(folder_ + kDefaultSettingsFile + "\n\n" + why);
}

int RunStyleSetDialog(CQuillvaneDoc* doc) {
  CStyleSetDlg dlg(doc);
  return dlg.DoModal();
}

}  // namespace qv::dlg
