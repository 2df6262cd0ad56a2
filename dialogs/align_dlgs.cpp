/*
 * Builds four dialogs that let the user try an alignment or spacing value on a document and then
 * keep or drop it. build() creates the controls and hooks their handlers, and on_init() fills
 * those controls from the opening values, so it needs build() to have run. The handlers move the
 * user's choice into members, and Preview applies it to the document. In the script box and line
 * spacing dialogs OK takes the trial back before it settles the final values, and Cancel restores
 * the opening state. The Make Default buttons write application settings and leave the document
 * alone.
 */
#include "dialogs/align_dlgs.h"
#include "dialogs/format_pictures.h"
#include "dialogs/picture_ink.h"
#include "dialogs/sheet_pictures.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "document/doc.h"
#include "platform/appsettings.h"
#include "platform/imagecanvas.h"

#include <algorithm>

namespace qv::dlg {

namespace {

// The index is the choice value itself, so the order must not change. The last text, at index 5
// (kScriptShiftChoice), reads on into the shift edit and its unit.
const char* const kScriptChoiceTexts[kScriptChoices] = {
    "Auto alignment",
    "Force align to a Character's sub/superscript location",
    "Force align to a Template's sub/superscript location",
    "Force align Edge to the Edge of Char or Template",
    "Force align Center to the Edge of Char or Template",
    "Force align Baseline to the Edge shifted by",
};

}  // namespace

// ------------------------------------------------------------ 135

RootAlignDialog::RootAlignDialog(CQuillvaneDoc* doc, int value)
    : ValueTrialDialog(kRootDialogId, "Vertical Alignment for Templates", doc, value,
                       [](CQuillvaneDoc& d, int v) { return d.set_root_align(v); }) {}

void RootAlignDialog::build() {
  const int ids[3] = {kRootBaselineId, kRootCenterId, kRootBottomId};
  const char* labels[3] = {"Baseline", "Center", "Bottom"};
  Control& banner = add(kRootPictureId, Kind::Custom);
  banner.width = 3 * kTemplateAlignPictureWidth;
  banner.height = kTemplateAlignPictureHeight;
  banner.paint = [this](qv::Canvas& canvas, int w, int h) {
    // The chosen alignment's drawing at its own size in the middle of a
    // white strip; nothing while no choice is made.
    fill_rect(canvas, 0, 0, w, h, RGB(255, 255, 255));
    // value_ indexes the three drawings, so anything outside 0 to 2 leaves just the white strip.
    if (value_ < 0 || value_ > 2) return;
    // Drawn on a canvas of its own first, one picture wide. The strip is three pictures wide, so
    // the copy lands in its middle third.
    qv::ImageCanvas one(kTemplateAlignPictureWidth, h);
    if (!one.ok()) return;
    PaintTemplateAlignPicture(one, one.width(), one.height(), value_);
    canvas.BitBlt((w - one.width()) / 2, 0, one.width(), one.height(), &one, 0, 0, qv::SRCCOPY);
  };
  for (int v = 0; v < 3; ++v) {
    // A drawing of the alignment over the radio; the name is its tip.
    Control& c = add(ids[v], Kind::Radio, labels[v]);
    c.width = kTemplateAlignPictureWidth;
    c.height = kTemplateAlignPictureHeight;
    c.paint = [v](qv::Canvas& canvas, int w, int h) { PaintTemplateAlignPicture(canvas, w, h, v); };
    add(0, Kind::Label, labels[v]);
    // v is captured by value because the loop variable is gone by the time the handler runs.
    // value_ is set before check(), whose repaint of the banner reads it.
    on(ids[v], Notify::Click, [this, v](Event&) {
      value_ = v;
      check(v);
    });
  }
  // The button's text as this dialog has always spelt it.
  add(kFactoryButtonId, Kind::Button, "&Factory Settting");
  add(kMakeDefaultId, Kind::Button, "&Make Default");
  add(kAlignPreviewId, Kind::Button, "&Preview");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // Only the choice and the radios go back to Baseline; this handler does not touch the document.
  on(kFactoryButtonId, Notify::Click, [this](Event&) {
    value_ = 0;
    check(0);
  });
  on(kMakeDefaultId, Notify::Click, [this](Event&) {
    // From the radios, not from the choice.
    const int v = checked(kRootBottomId) ? 2 : checked(kRootCenterId) ? 1 : 0;
    // Both the running settings and the stored key get the value, so the two agree without a
    // restart.
    app_settings().ralign = v;
    WriteAppInt(kRalignKey, v);
  });
  on(kAlignPreviewId, Notify::Click, [this](Event&) { preview(); });
}

// Shows a value on the radios and has the banner redrawn. The banner paints from value_ and not
// from this argument, so callers bring value_ up to date first. A value outside 0 to 2 clears the
// three radios.
void RootAlignDialog::check(int value) {
  set_check(kRootBaselineId, value == 0);
  set_check(kRootCenterId, value == 1);
  set_check(kRootBottomId, value == 2);
  invalidate(kRootPictureId);
}

bool RootAlignDialog::on_init() {
  check(value_);
  return true;
}

// ------------------------------------------------------------ 1740

const char* ScriptKindName(int kind) {
  // Any kind other than 1 or 2 counts as the plain script box, here and in the two key functions
  // below.
  return kind == 1 ? "Sub-subscript box" : kind == 2 ? "Sub-sub-subscript box" : "Super/Subscript box";
}
// Each kind has its own pair of keys, so a default made for one box size leaves the others as they
// were.
const char* ScriptChoiceKey(int kind) { return kind == 1 ? "sbalign1" : kind == 2 ? "sbalign2" : "sbalign"; }
const char* ScriptShiftKey(int kind) {
  return kind == 1 ? "sbalign1val" : kind == 2 ? "sbalign2val" : "sbalignval";
}
// Levels not listed, negative ones included, fall to kind 0, so the result always suits the name
// and key functions above.
int ScriptKindOfLevel(int level) {
  if (level == 1 || level == 4 || level == 9) return 1;
  if (level == 2 || level == 10) return 2;
  return 0;
}

// The choice and shift are stored twice: the working pair follows the controls, and the opening
// pair stays fixed so that OK can tell whether anything changed and Cancel can go back.
ScriptAlignDialog::ScriptAlignDialog(CQuillvaneDoc* doc, int kind, int choice, int shift)
    : Dialog(kScriptAlignDialogId, "Sub/Superscript box alignment"),
      doc_(doc),
      kind_(kind),
      choice_(choice),
      shift_(shift),
      opening_choice_(choice),
      opening_shift_(shift),
      trial_(doc) {}

void ScriptAlignDialog::build() {
  add(0, Kind::Label,
      "Select one of the following Alignment options for current box size of subscript or superscript box. Each "
      "of Subscript, Sub-subscript, and Subsub-subscript size can have its own default Alignment option.");
  add(0, Kind::Group, "For the current Script box size:");
  add(kScriptKindId, Kind::DropList);
  // The six radio ids run on from kScriptChoice0Id, so id minus base is the choice: 1283 is choice
  // 3.
  for (int c = 0; c < kScriptChoices; ++c) {
    add(kScriptChoice0Id + c, Kind::Radio, kScriptChoiceTexts[c]);
    on(kScriptChoice0Id + c, Notify::Click, [this](Event&) {
      // One handler body serves the six radios, so it looks up which one is set rather than being
      // told.
      for (int k = 0; k < kScriptChoices; ++k)
        if (checked(kScriptChoice0Id + k)) {
          choice_ = k;
          break;
        }
      // The shift has a meaning only for the last choice, so its edit and unit are open only then.
      enable(kScriptShiftId, choice_ == kScriptShiftChoice);
      enable(kScriptShiftUnitId, choice_ == kScriptShiftChoice);
    });
  }
  add(kScriptShiftId, Kind::Edit);
  add(kScriptShiftUnitId, Kind::DropList);
  add(0, Kind::Label, "(-100 through 100)");
  add(kScriptFactoryId, Kind::Button, "&Factory Setting");
  add(kScriptUseDefaultId, Kind::Button, "&Use Default");
  add(kScriptMakeDefaultId, Kind::Button, "&Make Default");
  add(kScriptPreviewId, Kind::Button, "&Preview");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // Digits and a leading minus; the range is applied where the value is
  // read.
  on(kScriptShiftId, Notify::Change, [this](Event&) { FilterDigitsField(*this, kScriptShiftId, true); });
  // shift_ is set before show_choice(), which writes shift_ into the edit.
  on(kScriptFactoryId, Notify::Click, [this](Event&) {
    shift_ = 0;
    show_choice(0);
  });
  // Loads the stored pair for this box kind, with 0 as the fallback for both. As above, the shift
  // comes first because show_choice() displays it.
  on(kScriptUseDefaultId, Notify::Click, [this](Event&) {
    shift_ = ReadAppInt(ScriptShiftKey(kind_), 0);
    show_choice(ReadAppInt(ScriptChoiceKey(kind_), 0));
  });
  // The shift is stored whatever the choice is, and goes through read_shift(), so a typed 250 is
  // stored as 100.
  on(kScriptMakeDefaultId, Notify::Click, [this](Event&) {
    WriteAppInt(ScriptChoiceKey(kind_), choice_);
    WriteAppInt(ScriptShiftKey(kind_), read_shift());
  });
  on(kScriptPreviewId, Notify::Click, [this](Event&) {
    shift_ = read_shift();
    // Copied into locals so that the command carries the values of this click, whatever the fields
    // hold later.
    const int c = choice_, s = shift_;
    trial_.apply([this, c, s] { return doc_->set_script_align(c, s); });
  });
}

// Text that is not a number, such as an empty field or a lone minus, counts as 0. Numbers beyond
// the limit are pulled in to it: -130 gives -100.
int ScriptAlignDialog::read_shift() const {
  int v = 0;
  if (!ReadDialogInt(text(kScriptShiftId), &v)) return 0;
  return std::clamp(v, -kScriptShiftLimit, kScriptShiftLimit);
}

// Makes a choice current and brings the edit, the enabled state and the radios in line with it.
// Factory Setting, Use Default and on_init() all go through here.
void ScriptAlignDialog::show_choice(int choice) {
  choice_ = choice;
  set_text(kScriptShiftId, std::to_string(shift_));
  const bool shifted = choice == kScriptShiftChoice;
  enable(kScriptShiftId, shifted);
  enable(kScriptShiftUnitId, shifted);
  // An unknown choice is shown as the first radio while choice_ keeps the raw number. Opened with
  // 7, the dialog shows Auto alignment but still holds 7 until a radio is clicked or a default is
  // loaded.
  const int shown = choice >= 1 && choice < kScriptChoices ? choice : 0;
  for (int c = 0; c < kScriptChoices; ++c) set_check(kScriptChoice0Id + c, c == shown);
}

bool ScriptAlignDialog::on_init() {
  clear_items(kScriptKindId);
  // The list holds just the kind the dialog was opened for, so the kind cannot be switched here.
  add_item(kScriptKindId, ScriptKindName(kind_));
  select(kScriptKindId, 0);
  clear_items(kScriptShiftUnitId);
  add_item(kScriptShiftUnitId, "%");
  select(kScriptShiftUnitId, 0);
  show_choice(choice_);
  return true;
}

// Takes any preview back first, so the final command starts from the opening document and previews
// do not pile up as undo steps. If choice and shift both equal their opening values, no command is
// issued. keep() comes last, so the applied command stays.
void ScriptAlignDialog::OnOK() {
  shift_ = read_shift();
  trial_.revert();
  if (doc_ && (choice_ != opening_choice_ || shift_ != opening_shift_)) {
    const int c = choice_, s = shift_;
    trial_.apply([this, c, s] { return doc_->set_script_align(c, s); });
  }
  trial_.keep();
  Dialog::OnOK();
}

// The members go back too, so choice() and shift() give the caller the opening values after a
// cancel.
void ScriptAlignDialog::OnCancel() {
  trial_.revert();
  choice_ = opening_choice_;
  shift_ = opening_shift_;
  Dialog::OnCancel();
}

// ------------------------------------------------------------ 139

LargeOpDialog::LargeOpDialog(CQuillvaneDoc* doc, int value)
    : ValueTrialDialog(kLargeOpDialogId, "Limit Placement", doc, value,
                       [](CQuillvaneDoc& d, int v) { return d.set_largeop_align(v); }) {}

void LargeOpDialog::build() {
  add(0, Kind::Label, "Where the limits of this integral or operator sit:");
  add(kLargeOp0Id, Kind::Radio, "Standard placement");
  add(kLargeOp1Id, Kind::Radio, "Alternative placement");
  add(kFactoryButtonId, Kind::Button, "&Factory Setting");
  add(kMakeDefaultId, Kind::Button, "&Make Default");
  add(kAlignPreviewId, Kind::Button, "&Preview");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  // The two radio ids are consecutive, so base plus v gives the radio for value v.
  for (int v = 0; v < 2; ++v)
    on(kLargeOp0Id + v, Notify::Click, [this, v](Event&) {
      value_ = v;
      set_check(kLargeOp0Id, v == 0);
      set_check(kLargeOp1Id, v == 1);
    });
  on(kFactoryButtonId, Notify::Click, [this](Event&) {
    value_ = 0;
    set_check(kLargeOp0Id, true);
    set_check(kLargeOp1Id, false);
  });
  on(kMakeDefaultId, Notify::Click, [this](Event&) {
    // With neither radio set, nothing is written and the stored default stays as it was.
    if (checked(kLargeOp1Id)) WriteAppInt(kLopalignKey, 1);
    else if (checked(kLargeOp0Id)) WriteAppInt(kLopalignKey, 0);
  });
  on(kAlignPreviewId, Notify::Click, [this](Event&) { preview(); });
}

// A value other than 0 or 1 leaves both radios clear until the user picks one.
bool LargeOpDialog::on_init() {
  set_check(kLargeOp0Id, value_ == 0);
  set_check(kLargeOp1Id, value_ == 1);
  return true;
}

// ------------------------------------------------------------ 1731

LineSpacingDialog::LineSpacingDialog(CQuillvaneDoc* doc)
    : Dialog(kLineSpacingDialogId, "Adjust Line Spacing for the current Line"), doc_(doc), trial_(doc) {}

LineSpacingDialog::~LineSpacingDialog() = default;

void LineSpacingDialog::build() {
  add(0, Kind::Label, "Leading and Trailing Space for this line (-127 ~ 127pt):");
  add(0, Kind::Label, "Leading Space:");
  leading_.build(*this);
  add(0, Kind::Label, "Trailing Space:");
  trailing_.build(*this);
  add(0, Kind::Label, "Minimum Gap between Lines:");
  gap_.build(*this);
  // One paint routine serves both pictures. The id is captured by value and tells it whether to
  // draw the leading or the trailing side.
  for (const int id : {kLeadingPictureId, kTrailingPictureId}) {
    Control& picture = add(id, Kind::Custom);
    picture.width = kLineSpacePictureWidth;
    picture.height = kLineSpacePictureHeight;
    picture.paint = [this, id](qv::Canvas& c, int w, int h) {
      PaintLineSpacePicture(c, w, h, doc_, id == kLeadingPictureId);
    };
  }
  add(kLineSpacingPreviewId, Kind::Button, "&Preview");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  on(kLineSpacingPreviewId, Notify::Click, [this](Event&) { apply(); });
}

// Reads the line's spaces and the fitting minimum gap from the box at the caret. Without a
// document or such a box the dialog still opens, but usable_ stays false and Preview, OK and
// Cancel then leave the document alone.
bool LineSpacingDialog::on_init() {
  usable_ = false;
  if (!doc_) return true;
  const auto* box = node_info<cinfo_box>(doc_->caret_box);
  if (!box) return true;
  usable_ = true;
  const float full = doc_->full_size_points();
  // The old scope is ended before the new one is made. A plain assignment would construct the new
  // scope while the old one was still alive. The scope must also stand before the fields are
  // shown, as per cent texts depend on it.
  scope_.reset();
  scope_ = std::make_unique<FullSizeScope>(full);
  opening_leading_ = box->line_space_1;
  opening_trailing_ = box->line_space_2;
  leading_.show(*this, opening_leading_, full);
  trailing_.show(*this, opening_trailing_, full);
  const int level = doc_->caret_box->size_level;
  // These are the levels for which ScriptKindOfLevel() gives 1 or 2. Lines inside script boxes
  // have a minimum gap of their own, apart from that of ordinary lines.
  parameter_ = (level == 1 || level == 2 || level == 4 || level == 9 || level == 10) ? kTextMinimumSubLineGap
                                                                                   : kTextMinimumLineGap;
  // A copy of the value, since get_spacing() hands out the document's own entry and apply()
  // overwrites it.
  opening_gap_ = doc_->get_spacing(parameter_);
  gap_.show(*this, opening_gap_, full);
  return true;
}

// The minimum gap is document-wide and written at once; the line's spaces
// are one undoable command (the try before it taken back).
void LineSpacingDialog::apply() {
  if (!usable_) return;
  // Written straight into the document's entry, outside the trial, so trial_.revert() does not
  // bring it back; OnCancel() does that by hand.
  doc_->get_spacing(parameter_) = gap_.read(*this);
  const cunit leading = leading_.read(*this), trailing = trailing_.read(*this);
  trial_.apply([this, leading, trailing] { return doc_->set_line_spacing(leading, trailing); });
}

// Applies the fields afresh even if Preview was never pressed, then keeps the result.
void LineSpacingDialog::OnOK() {
  if (usable_) {
    trial_.revert();
    apply();
    trial_.keep();
  }
  Dialog::OnOK();
}

// The gap is restored from its copy before the trial is reverted, so the old gap is already in
// force when the line's spaces go back.
void LineSpacingDialog::OnCancel() {
  if (usable_) {
    doc_->get_spacing(parameter_) = opening_gap_;
    trial_.revert();
  }
  Dialog::OnCancel();
}

}  // namespace qv::dlg
