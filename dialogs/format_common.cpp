/*
 * Runs a dialog's value as an undoable command on the document and cleans the text of number
 * fields. A try is recorded as pending only when its command reports a step, and the next try, OK
 * or Cancel first undoes a pending one. Without a document the tries do nothing.
 */
#include "dialogs/format_common.h"

#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace qv::dlg {

void Trial::apply(const std::function<bool()>& apply) {
  if (!doc_) return;
  revert();
  pending_ = apply();
  doc_->OnRefresh();
}

void Trial::revert() {
  // Without a pending step, undo would take back an edit made before the dialog's try.
  if (!doc_ || !pending_) return;
  pending_ = false;
  doc_->action_mgr.undo();
  // Otherwise Redo could bring back the try just withdrawn.
  doc_->action_mgr.clear_redo();
  doc_->OnRefresh();
}

ValueTrialDialog::ValueTrialDialog(int template_id, std::string title, CQuillvaneDoc* doc, int value, Setter set)
    : Dialog(template_id, std::move(title)), doc_(doc), value_(value), opening_(value), set_(set), trial_(doc) {}

void ValueTrialDialog::preview() {
  const int v = value_;
  trial_.apply([this, v] { return set_(*doc_, v); });
}

void ValueTrialDialog::OnOK() {
  // Undone even when the value is back at the opening one, so that OK then leaves no step; a
  // changed value is applied afresh.
  trial_.revert();
  if (doc_ && value_ != opening_) preview();
  trial_.keep();
  Dialog::OnOK();
}

void ValueTrialDialog::OnCancel() {
  trial_.revert();
  Dialog::OnCancel();
}

int ReadAppInt(const char* key, int def) { return profile().get_int(kAppSection, key, def); }
void WriteAppInt(const char* key, int value) { profile().write_int(kAppSection, key, value); }

bool ReadDialogInt(const std::string& text, int* out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // A sign alone leaves i equal to digits and is refused.
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // Nine digits at most: no overflow.
  if (i == digits || i - digits > 9) return false;
  const size_t end = i;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i != text.size()) return false;
  *out = std::atoi(text.substr(start, end - start).c_str());
  return true;
}

std::string FilterDigits(const std::string& text, bool allow_sign, int* caret) {
  std::string kept;
  bool refused = false;
  // Where the character the caret stood before landed; -1 while not seen.
  int landed = -1;
  const size_t at = caret && *caret >= 0 ? static_cast<size_t>(*caret) : std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool keep = std::isdigit(static_cast<unsigned char>(c)) || (allow_sign && c == '-' && i == 0);
    // The length of kept before the append is the character's new index: "1a2" with the caret at 2
    // gives "12" with the caret at 1.
    if (i == at && keep) landed = static_cast<int>(kept.size());
    if (keep) kept += c;
    else refused = true;
  }
  if (!refused) return text;
  if (kept.empty() || kept == "-") kept = "0";
  if (caret && *caret >= 0) *caret = landed >= 0 ? landed : static_cast<int>(kept.size());
  return kept;
}

void FilterDigitsField(Panel& panel, int id, bool allow_sign) {
  const std::string t = panel.text(id);
  int caret = panel.caret(id);
  const std::string f = FilterDigits(t, allow_sign, &caret);
  // Text without refused characters is not written back, so the caret stays untouched.
  if (f == t) return;
  panel.set_text(id, f);
  if (caret >= 0) panel.set_caret(id, caret);
}

}  // namespace qv::dlg
