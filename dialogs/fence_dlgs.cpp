/*
 * Runs four dialogs that pick and adjust fences: how they align, which left and right symbols
 * enclose a box, which bar goes over or under one, and how tall they are. In each, build() adds
 * controls and binds handlers, on_init() loads the opening state, and OnOK() gathers the result.
 * The type dialog finds the fence around the caret and opens the height dialog in deferred mode,
 * which hands back steps and an increment without touching the document; the type dialog's own
 * OnOK() writes them. Opened on its own, the height dialog previews through trial_ and undoes that
 * on Cancel. Radio ids are a base plus a table index, so table order and ids must stay in step.
 */
#include "dialogs/fence_dlgs.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/controls.h"
#include "dialogs/format_pictures.h"
#include "dialogs/sheet_pictures.h"
#include "document/doc.h"
#include "platform/canvas.h"
#include "platform/fontmetrics.h"
#include "platform/measure.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace qv::dlg {

namespace {

// Indexed by the mode number, which is also the radio's offset from kFenceMode0Id and the value
// given to set_fence_align; a new order here would put labels on the wrong modes.
const char* const kModeLabels[kFenceModes] = {
    "Baseline aligned\nHeight balanced",   "Baseline aligned\nHeight adjusted",
    "Center aligned\nHeight adjusted",     "Baseline aligned\nHeight semi-fixed",
    "Center aligned\nHeight semi-fixed",   "Baseline aligned\nHeight fixed",
};

// One choice in the fence tables: the symbol code compared with the id of a template's delimiter
// node, and the text on its radio. Code -1 stands for the empty side.
struct FenceEntry {
  int symbol;
  const char* name;
};
// Entries 13-23 mirror 0-10 in order; 11, 12 and 24 are their own mirrors.
constexpr FenceEntry kFenceTable[kFenceEntries] = {
    {3, "("},    {5, "["},    {7, "{"},    {9, "<"},    {33, "[["},  {39, "[|"}, {13, "|~"},
    {11, "|_"},  {63, "r-"},  {65, "L"},   {67, "|-"},  {22, "|"},   {24, "||"}, {4, ")"},
    {6, "]"},    {8, "}"},    {10, ">"},   {34, "]]"},  {40, "|]"},  {14, "~|"}, {12, "_|"},
    {64, "-."},  {66, "_l"},  {68, "-|"},  {57, "|||"}, {-1, "none"},
};

// Partners lie half the table apart: 20 at index 0 goes with 19 at index 18. The index is also the
// radio's offset in its row, so moving a code changes what a click yields.
constexpr int kHFenceCodes[kHFenceEntries] = {20, 18, 16, 69, 71, 73, 75, 77, 23, 25, 81, 93,
                                              83, 85, 87, 89, 92, 80, 19, 17, 15, 70, 72, 74,
                                              76, 78, 58, 37, 82, 94, 84, 86, 88, 90, 91, 79};

// Accepts null and answers false for it. The template with a middle delimiter counts only when the
// caller asks for it.
bool is_fence(const ceq* t, bool with_middle) {
  return t && t->kind == kNodeTemplate &&
         (t->id == kTemplateLeftRight || t->id == kTemplateLeft || t->id == kTemplateRight ||
          (with_middle && t->id == kTemplateMid));
}

// The height adjustment stored with a fence, in signed steps; a node without alignment info counts
// as 0, unadjusted.
int height_steps(const ceq* fence) {
  const auto* a = node_info<cinfo_align>(fence);
  return a ? a->align_c : 0;
}

// Indexed by unit number, with a blank at 0 for no unit; an index must be checked to lie in 1 to 6
// before use.
constexpr const char* kUnitTexts[] = {"", "%", "pt", "q", "mm", "in", "pc"};

// Points per unit; per cent in the fence dialog always refers to 12 pt.
constexpr float kPercentReference = 12.0f;
// Turns points into the given unit: 6 points give 50 per cent of the 12 pt reference, or 0.5 pica.
// Points, and any unit not listed, come back unchanged.
double from_points(double points, int unit) {
  switch (unit) {
    case kUnitPercent: return points * 100.0 / kPercentReference;
    case kUnitQ: return points / 0.708661;
    case kUnitMm: return points / 2.83465;
    case kUnitInch: return points / 72.0;
    case kUnitPica: return points / 12.0;
    default: return points;
  }
}

}  // namespace

// Climbs from the caret through the parents, so the innermost fence wins. The walk starts at the
// caret node itself, which may be the fence; callers compare the result with caret_node to tell a
// caret on the fence from one inside it. Null in block mode or when no fence encloses the caret.
ceq* FenceAtCaret(CQuillvaneDoc& doc, bool with_middle) {
  if (doc.block_mode) return nullptr;
  ceq* n = doc.caret_node ? doc.caret_node : doc.caret_box;
  for (; n; n = n->parent)
    if (is_fence(n, with_middle)) return n;
  return nullptr;
}

// ------------------------------------------------------------ Fence Alignment

FenceAlignDialog::FenceAlignDialog(CQuillvaneDoc* doc, int mode)
    : ValueTrialDialog(kFenceAlignDialogId, "Fence Alignment", doc, mode,
                       [](CQuillvaneDoc& d, int m) { return d.set_fence_align(m); }) {}

// A click on a radio records the mode in value_ and redraws the marks; nothing in that handler
// touches the document, which waits for Preview or OK. Each paint callback keeps its own copy of
// m, since it runs long after the loop has ended.
void FenceAlignDialog::build() {
  for (int m = 0; m < kFenceModes; ++m) {
    Control& c = add(kFenceMode0Id + m, Kind::Radio, kModeLabels[m]);
    c.width = kFenceAlignPictureWidth;
    c.height = kFenceAlignPictureHeight;
    c.paint = [m](qv::Canvas& canvas, int w, int h) { PaintFenceAlignPicture(canvas, w, h, m); };
    on(kFenceMode0Id + m, Notify::Click, [this, m](Event&) {
      value_ = m;
      check_mode(m);
    });
  }
  add(kPreviewButtonId, Kind::Button, "&Preview");
  add(kFactorySettingButtonId, Kind::Button, "&Factory Setting");
  add(kMakeDefaultButtonId, Kind::Button, "&Make Default");
  add(kUseDefaultButtonId, Kind::Button, "&Use Default");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  on(kFactorySettingButtonId, Notify::Click, [this](Event&) {
    value_ = kFenceFactoryMode;
    check_mode(value_);
  });
  on(kMakeDefaultButtonId, Notify::Click, [this](Event&) {
    // Reads the radios and not value_, as the two can differ after Use Default met a stored value
    // outside the modes. With no radio checked the factory mode is saved.
    int value = kFenceFactoryMode;
    for (int m = 0; m < kFenceModes; ++m)
      if (checked(kFenceMode0Id + m)) {
        value = m;
        break;
      }
    WriteAppInt(kValignKey, value);
  });
  on(kUseDefaultButtonId, Notify::Click, [this](Event&) {
    const int value = ReadAppInt(kValignKey, kFenceFactoryMode);
    // A stored value outside the modes leaves value_ as it was, while check_mode matches no radio
    // and so clears them all.
    if (value >= 0 && value < kFenceModes) value_ = value;
    check_mode(value);
  });
  on(kPreviewButtonId, Notify::Click, [this](Event&) { preview(); });
}

bool FenceAlignDialog::on_init() {
  check_mode(value_);
  // Kept for whoever reads it; Cancel itself takes the preview back.
  WriteAppInt(kFUndoApplyKey, opening_);
  return true;
}

// Sets every radio one by one, so at most one stays checked whatever was checked before; a mode
// out of range clears the row.
void FenceAlignDialog::check_mode(int mode) {
  for (int m = 0; m < kFenceModes; ++m) set_check(kFenceMode0Id + m, m == mode);
}

// ------------------------------------------------------------ Fence Types

int FenceSymbolAt(int index) { return index >= 0 && index < kFenceEntries ? kFenceTable[index].symbol : -1; }

// The reverse of FenceSymbolAt: 4 gives 13, the entry for ")". Symbol -1 finds the "none" entry,
// whereas a result of -1 means the table has no such symbol.
int FenceIndexOf(int symbol) {
  for (int i = 0; i < kFenceEntries; ++i)
    if (kFenceTable[i].symbol == symbol) return i;
  return -1;
}

const char* FenceEntryName(int index) {
  return index >= 0 && index < kFenceEntries ? kFenceTable[index].name : "";
}

// Gives the entry that closes or opens the same pair by moving 13 places: 0 "(" becomes 13 ")",
// and 16 ">" becomes 3 "<". The upright bars and "none" return themselves. The index must be a
// valid table index; callers rule out -1 first.
int FenceMirror(int index) {
  if (index == 11 || index == 12 || index == 24 || index == kFenceNoneEntry) return index;
  return index < 13 ? index + 13 : index - 13;
}

FenceTypeDialog::FenceTypeDialog(CQuillvaneDoc* doc, int opening_mode)
    : Dialog(kFenceTypeDialogId, "Fence Types"), doc_(doc), opening_mode_(opening_mode) {}

// Both sides offer the same table, under ids counted from kFenceLeft0Id and kFenceRight0Id. The
// composed pictures keep no state: they look up the checked radios each time they paint, so a
// change of radio must also invalidate the picture.
void FenceTypeDialog::build() {
  add(0, Kind::Label, "Please select Left and Right symbols to build a Fence template.");
  add(0, Kind::Label, "Single sided Fence can also be made if empty box is selected for the other side.");
  add(0, Kind::Label, kFenceChangeLaterText);
  for (bool left : {true, false}) {
    add(0, Kind::Group, left ? "Left Fences" : "Right Fences");
    const int first = left ? kFenceLeft0Id : kFenceRight0Id;
    for (int i = 0; i < kFenceEntries; ++i) {
      Control& c = add(first + i, Kind::Radio, FenceEntryName(i));
      c.width = kFencePictureWidth;
      c.height = kFencePictureHeight;
      c.paint = [this, i, left](qv::Canvas& canvas, int w, int h) {
        PaintFencePicture(canvas, w, h, doc_, FenceSymbolAt(i), left);
      };
      on(first + i, Notify::Click, [this, left](Event&) { left ? click_left() : click_right(); });
    }
  }
  add(kFenceSymmetricalId, Kind::Check, "Symmetrical (when clicked Left Fence)");
  // Opens up a side that LoadCurrentFence disabled for a one-sided fence, so that it can be given
  // a second delimiter. A side is disabled as a whole, so testing its first radio is enough. This
  // happens on ticking and unticking alike.
  on(kFenceSymmetricalId, Notify::Click, [this](Event&) {
    for (int first : {kFenceLeft0Id, kFenceRight0Id})
      if (!enabled(first))
        for (int i = 0; i < kFenceEntries; ++i) enable(first + i, true);
    enable(kFenceLeft0Id + kFenceNoneEntry, true);
    enable(kFenceRight0Id + kFenceNoneEntry, true);
  });
  add(0, Kind::Group, "Composed Fence");
  // The chosen left delimiter, the empty box it will enclose, the right one.
  for (int id : {kFenceLeftPictureId, kFenceBoxPictureId, kFenceRightPictureId}) {
    Control& c = add(id, Kind::Custom);
    c.width = c.height = 40;
    if (id == kFenceBoxPictureId) {
      c.width = kFencePictureWidth;
      c.paint = [this](qv::Canvas& canvas, int w, int h) { PaintFencePicture(canvas, w, h, doc_, -1, true); };
      continue;
    }
    const bool left = id == kFenceLeftPictureId;
    // With nothing checked, checked_entry gives -1 and FenceSymbolAt passes on -1, the same symbol
    // that draws the empty box.
    c.paint = [this, left](qv::Canvas& canvas, int w, int h) {
      PaintFencePicture(canvas, w, h, doc_, FenceSymbolAt(checked_entry(left ? kFenceLeft0Id : kFenceRight0Id)), left);
    };
  }
  add(0, Kind::Label,
      "To adjust Fence height, select Format -> Fence Adjustment submenu later. Or, click this button now.");
  add(kFenceHeightButtonId, Kind::Button, kFenceHeightCaption);
  on(kFenceHeightButtonId, Notify::Click, [this](Event&) {
    // The final true makes the height dialog deferred: it only reports steps and an increment, so
    // cancelling the type dialog later leaves the document as it was.
    AdjustFenceHeightDialog height(doc_, steps_, fence_, true);
    if (height.DoModal() == IDOK) {
      steps_ = height.steps();
      // An increment left unticked this time does not erase one confirmed in an earlier visit.
      if (height.increment()) increment_ = height.increment();
    }
    set_caption();
  });
  add(kFenceChangeId, Kind::Check, "Change the current Fence, \ninstead of adding a new one");
  on(kFenceChangeId, Notify::Click, [this](Event&) { update_ok(); });
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

// The checked entry of the side whose radios start at first_id, or -1 when none is.
int FenceTypeDialog::checked_entry(int first_id) const {
  for (int i = 0; i < kFenceEntries; ++i)
    if (checked(first_id + i)) return i;
  return -1;
}

// Checks one entry, clears the rest of that side, and repaints the matching composed picture,
// which reads these radios.
void FenceTypeDialog::check_entry(int first_id, int entry) {
  for (int i = 0; i < kFenceEntries; ++i) set_check(first_id + i, i == entry);
  invalidate(first_id == kFenceLeft0Id ? kFenceLeftPictureId : kFenceRightPictureId);
}

// Shows the pending steps on the button: 2 adds " (+2)" and -1 adds " (-1)", the minus coming from
// to_string. Zero leaves the plain caption.
void FenceTypeDialog::set_caption() {
  std::string caption = kFenceHeightCaption;
  if (steps_ != 0) caption += std::string(" (") + (steps_ > 0 ? "+" : "") + std::to_string(steps_) + ")";
  set_text(kFenceHeightButtonId, caption);
}

// Sets the radios from the fence around the caret, or to "(" and ")" (symbols 3 and 4) when there
// is none. A one-sided fence gets its other side disabled and set to "none". A template with a
// middle delimiter is passed over, so the search goes on to a fence further out.
void FenceTypeDialog::LoadCurrentFence() {
  int32_t left = 3, right = 4;
  fence_ = doc_ ? FenceAtCaret(*doc_, false) : nullptr;
  if (fence_) {
    // True when the caret is within the fence rather than on the fence node itself; changing the
    // fence is the preset in that case, adding a new one in the other.
    const bool inside = fence_ != doc_->caret_node;
    enable(kFenceChangeId, true);
    steps_at_opening_ = steps_ = height_steps(fence_);
    set_caption();
    set_check(kFenceChangeId, inside);
    if (opening_mode_ == 1 && inside) enable(kFenceChangeId, false);
    // The delimiters follow the template's first child as siblings. A one-sided template has its
    // single delimiter in the first of these places, whichever side it is on.
    ceq* main = fence_->child;
    ceq* first = main ? main->next : nullptr;
    ceq* second = first ? first->next : nullptr;
    if (fence_->id == kTemplateLeft) {
      set_check(kFenceSymmetricalId, false);
      for (int i = 0; i < kFenceEntries; ++i) enable(kFenceRight0Id + i, false);
      if (first) left = first->id;
      right = -1;
    } else if (fence_->id == kTemplateRight) {
      set_check(kFenceSymmetricalId, false);
      for (int i = 0; i < kFenceEntries; ++i) enable(kFenceLeft0Id + i, false);
      left = -1;
      if (first) right = first->id;
    } else {
      set_check(kFenceSymmetricalId, true);
      if (first) left = first->id;
      if (second) right = second->id;
    }
  } else {
    enable(kFenceChangeId, false);
    set_check(kFenceChangeId, false);
    set_check(kFenceSymmetricalId, true);
  }
  // A symbol the table lacks is shown as "none".
  const int l = FenceIndexOf(left), r = FenceIndexOf(right);
  check_entry(kFenceLeft0Id, l < 0 ? kFenceNoneEntry : l);
  check_entry(kFenceRight0Id, r < 0 ? kFenceNoneEntry : r);
}

// The order matters: the pending values are cleared before LoadCurrentFence fills in the steps,
// and update_ok comes last because it reads the radios and the change box.
bool FenceTypeDialog::on_init() {
  steps_ = steps_at_opening_ = 0;
  increment_.reset();
  LoadCurrentFence();
  // Opening mode 1 always changes the current fence, so this overrides whatever LoadCurrentFence
  // chose for the box.
  if (opening_mode_ == 1) {
    set_check(kFenceChangeId, true);
    enable(kFenceChangeId, false);
  }
  // Comes after LoadCurrentFence, which may have disabled a whole side; the empty box stays
  // available even there.
  enable(kFenceLeft0Id + kFenceNoneEntry, true);
  enable(kFenceRight0Id + kFenceNoneEntry, true);
  update_ok();
  return true;
}

// With Symmetrical ticked the right side follows: "[" at 1 checks "]" at 14. Otherwise, or when
// the left is "none", a new fence left with two empty sides gets ")" at 13 on the right.
void FenceTypeDialog::click_left() {
  const int a = checked_entry(kFenceLeft0Id);
  const int b = checked_entry(kFenceRight0Id);
  if (checked(kFenceSymmetricalId) && a >= 0 && a != kFenceNoneEntry) {
    check_entry(kFenceRight0Id, FenceMirror(a));
  } else if (!checked(kFenceChangeId) && a == kFenceNoneEntry && b == kFenceNoneEntry) {
    check_entry(kFenceRight0Id, 13);
  }
  invalidate(kFenceLeftPictureId);
  update_ok();
}

// Never mirrors, since symmetry runs from left to right only; it just puts "(" at 0 on the left
// when a new fence would have both sides empty.
void FenceTypeDialog::click_right() {
  const int a = checked_entry(kFenceLeft0Id);
  const int b = checked_entry(kFenceRight0Id);
  if (!checked(kFenceChangeId) && a == kFenceNoneEntry && b == kFenceNoneEntry) check_entry(kFenceLeft0Id, 0);
  invalidate(kFenceRightPictureId);
  update_ok();
}

// A new fence needs a delimiter on one side at least.
void FenceTypeDialog::update_ok() {
  const int a = checked_entry(kFenceLeft0Id), b = checked_entry(kFenceRight0Id);
  // A side with nothing checked counts as empty too. When changing a fence, two empty sides are
  // allowed.
  const bool no_side = (a < 0 || a == kFenceNoneEntry) && (b < 0 || b == kFenceNoneEntry);
  enable(IDOK, !(no_side && !checked(kFenceChangeId)));
}

// Keeps the choice for GetSelection and writes the height side of it. The increment is stored
// first, so set_fence_height runs with the new value in place, and it is stored even when a new
// fence is being added.
void FenceTypeDialog::OnOK() {
  // Stops a confirmation that arrives while the button is disabled.
  if (!enabled(IDOK)) return;
  left_ = FenceSymbolAt(checked_entry(kFenceLeft0Id));
  right_ = FenceSymbolAt(checked_entry(kFenceRight0Id));
  change_ = checked(kFenceChangeId);
  if (doc_ && increment_) doc_->get_spacing(kFenceIncrementalUnitForFixedFence) = *increment_;
  // Only an existing fence being changed gets its steps here; for a new one the caller takes them
  // from GetSelection.
  if (doc_ && fence_ && steps_ != steps_at_opening_ && change_) {
    doc_->set_fence_height(fence_, steps_);
    doc_->OnRefresh();
  }
  Dialog::OnOK();
}

// Any pointer may be null. The result tells whether to change the current fence (true) or add a
// new one (false), not whether the dialog succeeded; a side of -1 is empty.
bool FenceTypeDialog::GetSelection(int32_t* left, int32_t* right, int32_t* steps) const {
  if (left) *left = left_;
  if (right) *right = right_;
  if (steps) *steps = steps_;
  return change_;
}

// ------------------------------------------------------------ Horizontal fences

int HorizontalFenceCode(int index) { return index >= 0 && index < kHFenceEntries ? kHFenceCodes[index] : -1; }

HorizontalFenceDialog::HorizontalFenceDialog(CQuillvaneDoc* doc, int opening_mode)
    : Dialog(kHorizontalFenceDialogId, "Horizontal Bars and Fences"), doc_(doc), opening_mode_(opening_mode) {}

void HorizontalFenceDialog::build() {
  add(0, Kind::Label, "Please select Upper or Lower Bar/Symbol to build an Over/Under template.");
  add(0, Kind::Label, kFenceChangeLaterText);
  add(0, Kind::Group, "Upper Bars / Fences");
  // One group of 72 radios: the lower row follows without a break. Both
  // groups show the same pictures: the first 18 codes are shapes that go
  // under the box, the next 18 their partners over it. A code with a
  // stretchy symbol shows it with a letter; the others name shapes this
  // program cannot draw and show their number.
  for (bool upper : {true, false})
    for (int i = 0; i < kHFenceEntries; ++i) {
      const int code = kHFenceCodes[i];
      Control& c = add((upper ? kHFenceUpper0Id : kHFenceLower0Id) + i, Kind::Radio, std::to_string(code));
      c.width = kHFencePictureWidth;
      c.height = kHFencePictureHeight;
      // The second half of the table, from index 18, holds the shapes drawn over the box.
      const bool over = i >= kHFenceEntries / 2;
      c.paint = [this, code, over](qv::Canvas& canvas, int w, int h) {
        PaintHorizontalFencePicture(canvas, w, h, doc_, code, over);
      };
    }
  add(0, Kind::Group, "Lower Bars / Fences");
  add(kHFenceScriptBoxId, Kind::Check, "Use Script box");
  add(0, Kind::Label, kHFenceWidthText);
  add(kHFenceWidthButtonId, Kind::Button, "Fence Width...");
  // The dialog draws no bar of its own: the two frames stay hidden and only
  // the empty box the bars would go over or under shows.
  add(0, Kind::Group, "Selected Fence");
  add(kHFenceUpperFrameId, Kind::Custom).shown = false;
  Control& box = add(kFenceBoxPictureId, Kind::Custom);
  box.width = 40;
  box.height = kFencePictureWidth;
  box.paint = [this](qv::Canvas& canvas, int w, int h) { PaintFencePicture(canvas, w, h, doc_, -1, true); };
  add(kHFenceLowerFrameId, Kind::Custom).shown = false;
  add(kFenceChangeId, Kind::Check, "Change the current Fence, \ninstead of adding a new one");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
}

bool HorizontalFenceDialog::on_init() {
  const bool mode1 = opening_mode_ == 1;
  set_check(kFenceChangeId, mode1);
  enable(kFenceChangeId, !mode1);
  ceq* t = nullptr;
  if (doc_ && !doc_->block_mode) {
    // Stops at the first match on the way up, so the innermost over or under template is the one
    // described.
    for (ceq* n = doc_->caret_node ? doc_->caret_node : doc_->caret_box; n && !t; n = n->parent)
      if (n->kind == kNodeTemplate && (n->id == kTemplateUnder || n->id == kTemplateOver ||
                                       n->id == kTemplateUpperHorizontal || n->id == kTemplateLowerHorizontal))
        t = n;
  }
  if (t) {
    const int steps = height_steps(t);
    std::string caption = "Fence Width...";
    if (steps != 0) caption += std::string(" (") + (steps > 0 ? "+" : "") + std::to_string(steps) + ")";
    set_text(kHFenceWidthButtonId, caption);
    const bool inside = t != doc_->caret_node;
    enable(kFenceChangeId, !(mode1 && inside));
    set_check(kFenceChangeId, inside);
  } else {
    enable(kFenceChangeId, false);
    set_check(kFenceChangeId, false);
  }
  // Each row opens on its last entry, code 79, and not on the code of the fence at the caret.
  set_check(kHFenceUpper0Id + kHFenceEntries - 1, true);
  set_check(kHFenceLower0Id + kHFenceEntries - 1, true);
  return true;
}

// Stores codes, not table positions, and -1 for a row with nothing checked. The document is left
// alone; the choice stays in the members.
void HorizontalFenceDialog::OnOK() {
  upper_ = lower_ = -1;
  for (int i = 0; i < kHFenceEntries; ++i) {
    if (checked(kHFenceUpper0Id + i)) upper_ = kHFenceCodes[i];
    if (checked(kHFenceLower0Id + i)) lower_ = kHFenceCodes[i];
  }
  change_ = checked(kFenceChangeId);
  Dialog::OnOK();
}

// ------------------------------------------------------------ Adjust Fence Height

AdjustFenceHeightDialog::AdjustFenceHeightDialog(CQuillvaneDoc* doc, int steps, ceq* fence, bool deferred)
    : Dialog(kFenceHeightDialogId, "Adjust Fence Height"),
      doc_(doc),
      steps_(steps),
      opening_steps_(steps),
      fence_(fence),
      deferred_(deferred),
      trial_(doc) {
  // Taken before a preview can alter it: on_init shows this value and OnCancel puts it back.
  if (doc_) opening_increment_ = doc_->get_spacing(kFenceIncrementalUnitForFixedFence);
}

void AdjustFenceHeightDialog::build() {
  add(0, Kind::Label, "Increase/Decrease level for this Fence:");
  add(kFenceStepsId, Kind::DropList);
  add(0, Kind::Label, "Adjusted Height on each end:");
  add(kFenceEndChangeId, Kind::Label, "0");
  add(kFenceDisplayUnitId, Kind::DropList);
  AddUnitChoices(*this, kFenceDisplayUnitId, UnitList::FromPercent);
  add(0, Kind::Label, "Total Fence Height:");
  add(kFenceTotalId, Kind::Label, "0");
  add(0, Kind::Label, "(This value is for the current Fence where the cursor is located at.)");
  add(0, Kind::Group, "");
  add(kFenceCheckIncrementId, Kind::Check, "Change the incremental Unit Value");
  add(0, Kind::Label, "Incremental Unit for Fences:");
  add(kFenceIncrementId, Kind::Edit);
  add(kFenceIncrementUnitId, Kind::DropList);
  AddUnitChoices(*this, kFenceIncrementUnitId, UnitList::FromPercent);
  add(0, Kind::Label, kFenceIncrementNote);
  Control& picture = add(kFenceHeightPictureId, Kind::Custom);
  picture.width = kFenceHeightPictureWidth;
  picture.height = kFenceHeightPictureHeight;
  picture.paint = [this](qv::Canvas& c, int w, int h) {
    PaintFenceHeightPicture(c, w, h, doc_, chosen_steps(), shown_increment());
  };
  add(kFenceHeightFrameId, Kind::Custom).shown = false;
  add(kFenceHeightPreviewId, Kind::Button, "&Preview");
  add(IDOK, Kind::Button, "OK");
  add(IDCANCEL, Kind::Button, "Cancel");
  on(kFenceStepsId, Notify::Change, [this](Event&) { display(); });
  on(kFenceDisplayUnitId, Notify::Change, [this](Event&) { display(); });
  // The increment fields follow the tick because typed_increment ignores them without it.
  on(kFenceCheckIncrementId, Notify::Click, [this](Event&) {
    enable(kFenceIncrementId, checked(kFenceCheckIncrementId));
    enable(kFenceIncrementUnitId, checked(kFenceCheckIncrementId));
  });
  on(kFenceIncrementId, Notify::Change, [this](Event&) { FilterDigitsField(*this, kFenceIncrementId, false); });
  on(kFenceHeightPreviewId, Notify::Click, [this](Event&) {
    if (!doc_ || !fence_ || deferred_) return;
    // Written straight to the document and not through trial_, which is why OnCancel restores the
    // increment separately.
    if (auto inc = typed_increment()) doc_->get_spacing(kFenceIncrementalUnitForFixedFence) = *inc;
    const int steps = chosen_steps();
    trial_.apply([this, steps] { return doc_->set_fence_height(fence_, steps); });
  });
}

bool AdjustFenceHeightDialog::on_init() {
  clear_items(kFenceStepsId);
  // Listed from the largest step down, so entry e stands for kFenceMaxSteps - e; chosen_steps
  // relies on this. Steps beyond either end are shown at that end.
  for (int s = kFenceMaxSteps; s >= -kFenceMaxSteps; --s)
    add_item(kFenceStepsId, s > 0 ? "+" + std::to_string(s) : std::to_string(s));
  const int steps = steps_ < -kFenceMaxSteps ? -kFenceMaxSteps : steps_ > kFenceMaxSteps ? kFenceMaxSteps : steps_;
  select(kFenceStepsId, kFenceMaxSteps - steps);
  select(kFenceDisplayUnitId, 0);
  // Shows the whole part, 12.5 as 12. Until the box is ticked, shown_increment still works with
  // the document's exact value.
  set_text(kFenceIncrementId, std::to_string(static_cast<int>(opening_increment_.value)));
  enable(kFenceIncrementId, false);
  select(kFenceIncrementUnitId, opening_increment_.unit - 1);
  enable(kFenceIncrementUnitId, false);
  enable(kFenceHeightPreviewId, !deferred_ && fence_ != nullptr);
  display();
  return true;
}

// Undoes the list order set up in on_init; no selection counts as 0 steps.
int AdjustFenceHeightDialog::chosen_steps() const {
  const int sel = selection(kFenceStepsId);
  return sel < 0 ? 0 : kFenceMaxSteps - sel;
}

// Empty when the box is not ticked, meaning the document's increment stands. Otherwise up to 31
// characters are read, and text that is not a number gives 0. The list starts with per cent, so
// entry + 1 is the unit.
std::optional<cunit> AdjustFenceHeightDialog::typed_increment() const {
  if (!checked(kFenceCheckIncrementId)) return std::nullopt;
  const int unit = selection(kFenceIncrementUnitId) + 1;
  return cunit(unit, static_cast<float>(std::atof(text(kFenceIncrementId).substr(0, 31).c_str())));
}

cunit AdjustFenceHeightDialog::shown_increment() const {
  if (!doc_) return cunit();
  return typed_increment().value_or(doc_->get_spacing(kFenceIncrementalUnitForFixedFence));
}

// Recomputes both readouts in the display unit. With an increment of 2 pt, 3 steps and a 20 pt
// fence, each end moves by 3 * 2 * 0.5 = 3 and the total is 6 + 20 = 26pt.
void AdjustFenceHeightDialog::display() {
  if (!doc_) return;
  const cunit inc = shown_increment();
  const int d = selection(kFenceDisplayUnitId) + 1;
  const double inc_d = from_points(inc.to_points(kPercentReference), d);
  const int steps = chosen_steps();
  std::string end;
  FormatDecimal(steps * inc_d * 0.5, 3, end, true);
  set_text(kFenceEndChangeId, end);
  // The height is cut to whole points before conversion, 14.9 to 14. Without a fence, or with one
  // under a point high, the document's full size is used instead.
  double h = fence_ ? std::trunc(doc_->get_fence_height_points(fence_)) : 0;
  if (h == 0) h = std::trunc(doc_->full_size_points());
  std::string total;
  FormatDecimal(steps * inc_d + from_points(h, d), 3, total);
  set_text(kFenceTotalId, total + (d >= 1 && d <= 6 ? kUnitTexts[d] : ""));
  // The increment is passed as whole thousandths, 1.5 as 1500, so its fraction survives in an
  // integer.
  set_values(kFenceHeightPictureId, {steps, inc.unit, static_cast<int>(inc.value * 1000)});
}

// Previews are reverted before the final height is applied, so it starts from the opening state.
// If the steps are back at their opening value, nothing is applied and no earlier preview lingers.
void AdjustFenceHeightDialog::OnOK() {
  steps_ = chosen_steps();
  if (deferred_) {
    // The fence dialog writes the increment when it is itself confirmed.
    increment_ = typed_increment();
  } else if (doc_) {
    if (auto inc = typed_increment()) doc_->get_spacing(kFenceIncrementalUnitForFixedFence) = *inc;
    trial_.revert();
    if (fence_ && steps_ != opening_steps_) {
      const int steps = steps_;
      trial_.apply([this, steps] { return doc_->set_fence_height(fence_, steps); });
    }
    trial_.keep();
    doc_->OnRefresh();
  }
  Dialog::OnOK();
}

// Restores the increment and the fence height. A deferred dialog wrote neither, so it has nothing
// to undo; resetting steps_ makes the dialog report its opening steps again.
void AdjustFenceHeightDialog::OnCancel() {
  if (doc_ && !deferred_) {
    doc_->get_spacing(kFenceIncrementalUnitForFixedFence) = opening_increment_;
    trial_.revert();
    doc_->OnRefresh();
  }
  steps_ = opening_steps_;
  Dialog::OnCancel();
}

}  // namespace qv::dlg
