// Style sets: files in the style-set folder ("NAME.qvs") that hold the
// settings of a document (its information and settings blocks), and the
// StyleSet dialog that lists them, tries one on the active document
// (Preview), applies it, stores the document's settings as a new set or
// over one, renames, deletes, and makes a set the default of new documents.
//
// Every write goes through a temporary file and a rename; a failed write is
// reported, and a new set is listed only once its file exists. Names pass
// the stored-name check (no "/", NUL or control characters, not "." or
// ".."), and Rename never replaces another set. A file that cannot be read,
// or holds no settings block it can read in full, is reported and changes
// nothing.
#pragma once

#include "dialogs/kit.h"
#include "dialogs/stylesheet.h"

#include <string>
#include <string_view>

class CQuillvaneDoc;
class ceqn;
class ceqn_import_mgr;

namespace qv::dlg {

constexpr int kStyleSetDlgId = 1461;
constexpr int kStyleSetNewDlgId = 1462;
constexpr int kStyleSetRenameDlgId = 1463;
enum : int {
  kStyleSetListId = 1113,
  kStyleSetPreviewId = 1105,
  kStyleSetNewId = 1106,
  kStyleSetReassignId = 1108,
  kStyleSetRenameId = 1110,
  kStyleSetDeleteId = 1111,
  kStyleSetMakeDefaultId = 1112,
  kStyleSetNameEditId = 1115,
  kStyleSetNewNameEditId = 1116,
};

extern const char* const kStyleSetInvalidMessage;  // "The specified StyleSet file is not found or invalid."
extern const char* const kStyleSetEnterName;       // 57654
extern const char* const kStyleSetSelectItem;      // 57655
extern const char* const kStyleSetNameExists;      // 57656
extern const char* const kStyleSetDeleteAsk;       // 57658
extern const char* const kStyleSetBadName;

// A style-set or settings file read whole; false when it is missing,
// unreadable or larger than any settings file.
bool ReadStyleSetBytes(const std::string& path, std::string* bytes);
// Reads settings text into a fresh reader; false when the text holds no
// settings block, or one the reader finds cut short or damaged (nothing
// may then be applied: the built-in values would stand in for what could
// not be read).
bool ReadStyleSetText(std::string_view bytes, ceqn_import_mgr& reader);
// Reads every style set of the style-set folder as the program starts and
// notes each that cannot be read, or holds no settings it can read in
// full, for the start's message (platform/startnotes.h). The files are
// kept as they are.
void NoteUnreadableStyleSets();
// Copies what a style set carries into a document's settings: spacings,
// styles, sizes, font families, shapes, arrowheads and the gap table; not
// the colours or the background.
void ApplyStyleSetSettings(ceqn& doc, const ceqn_import_mgr& reader);
// Applies a style-set file to a document and lays it out and redraws it
// (no undo entry); false, after the invalid-set message, when the file
// cannot be read or holds no settings.
bool ApplyStyleSetFileToDocument(CQuillvaneDoc& doc, const std::string& path);

// The name dialogs of New (1462) and Rename (1463).
class CStyleSetNameDlg : public Dialog {
 public:
  CStyleSetNameDlg(int template_id, std::string name);
  std::string name;

 protected:
  void build() override;
  bool on_init() override;
  void OnOK() override;

 private:
  int edit_id() const;
};

class CStyleSetDlg : public Dialog {
 public:
  explicit CStyleSetDlg(CQuillvaneDoc* doc);

  // The name of the selected set, or empty.
  std::string selected() const;
  void OnPreview();
  void OnNew();
  void OnReassign();
  void OnRename();
  void OnDelete();
  void OnMakeDefault();
  void OnOK() override;
  void OnCancel() override;
  // Whether a typed name is refused (with its message); the entry at
  // `own_index` is skipped (Rename).
  bool IsNameRejected(const std::string& name, int own_index);

 protected:
  void build() override;
  bool on_init() override;

 private:
  bool active() const;
  std::string path_of(const std::string& name) const;
  bool ApplySelected();
  bool WriteStyleSetFile(const std::string& path);
  void Refresh();

  CQuillvaneDoc* doc_;
  std::string folder_;
  SheetTables saved_;
  bool saved_valid_ = false;
};

// Runs the StyleSet dialog on a document (command 32900).
int RunStyleSetDialog(CQuillvaneDoc* doc);

}  // namespace qv::dlg
