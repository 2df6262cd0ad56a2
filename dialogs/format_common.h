// What the format dialogs share: the trial of a value on the document
// (Preview), kept to one undo step, and the settings section they write.
#pragma once

#include "dialogs/kit.h"

#include <functional>
#include <string>

class CQuillvaneDoc;

namespace qv::dlg {

// A dialog's tries on the document. Each try first takes the one before
// back, so that the dialog leaves at most one undo step: Preview after
// Preview replaces its step, Cancel takes the try back instead of applying
// the value at opening as a further command, and OK keeps the last try.
class Trial {
 public:
  explicit Trial(CQuillvaneDoc* doc) : doc_(doc) {}
  CQuillvaneDoc* doc() const { return doc_; }
  // Takes the earlier try back and runs `apply`, an undoable command that
  // answers whether it recorded a step; the document is refreshed.
  void apply(const std::function<bool()>& apply);
  // Takes the last try back (the document shows the value at opening).
  void revert();
  // The last try stays; the next apply starts a new step.
  void keep() { pending_ = false; }
  bool pending() const { return pending_; }

 private:
  CQuillvaneDoc* doc_;
  bool pending_ = false;
};

// A dialog that picks one whole value and tries it on the document with
// `set` (an undoable command of the document): Preview tries the value,
// OK keeps the last try or, when the value differs from the one at
// opening, makes one; Cancel takes the try back.
class ValueTrialDialog : public Dialog {
 public:
  using Setter = bool (*)(CQuillvaneDoc& doc, int value);
  int value() const { return value_; }

 protected:
  ValueTrialDialog(int template_id, std::string title, CQuillvaneDoc* doc, int value, Setter set);
  // Tries the current value.
  void preview();
  void OnOK() override;
  void OnCancel() override;

  CQuillvaneDoc* doc_;
  int value_;
  const int opening_;

 private:
  Setter set_;
  Trial trial_;
};

// The settings section of the dialogs' choices.
int ReadAppInt(const char* key, int def);
void WriteAppInt(const char* key, int value);

// An edit's text as a whole number with an optional sign; false when it is
// none (an empty field, letters).
bool ReadDialogInt(const std::string& text, int* out);

// The digits-only filter of the shift and increment fields, with a leading
// minus kept when `allow_sign`: the field's text without the characters it
// refuses ("0" when nothing remains but refused characters), or the text
// itself when nothing is refused. `caret`, when given and not -1, is where
// the caret stood in `text` and becomes where it stands in the result: the
// place the character at it landed, or the end when that one was refused.
std::string FilterDigits(const std::string& text, bool allow_sign, int* caret = nullptr);
// The filter run on an edit of a panel after its text changed: a refused
// character goes and the caret stays where the typing was.
void FilterDigitsField(Panel& panel, int id, bool allow_sign);

}  // namespace qv::dlg
