/*
 * Holds the rules behind sizes, zoom, alignment and caret targets as small functions that change
 * neither the editor nor the tree. Size functions take an index and a unit: a table gives the
 * number in that unit, and cunit turns it into points where points are wanted. Target functions
 * start from the caret and hand back an enclosing template of the listed ids, whose node the
 * alignment getters and menu texts can then read. The cycling functions map a current value to the
 * next, so storing the result is left to the caller.
 */
#include "document/doc_rules.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/cunit.h"
#include "core/kind_ids.h"
#include "editor/editor.h"
#include "platform/measure.h"
#include "platform/numfmt.h"

#include <iterator>

namespace qv {

namespace {

// Rows: the fixed sizes in each unit. The q row is its own list (16 q
// follows 15 q, then 24 q), not a conversion of the points.
constexpr float kSizesPt[kFixedSizes] = {6, 7, 8, 9, 10, 11, 12, 14, 18, 24};
constexpr float kSizesQ[kFixedSizes] = {7, 9, 10, 11, 12, 13, 14, 15, 16, 24};
constexpr float kSizesMm[kFixedSizes] = {2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 6, 7, 8};
constexpr float kSizesIn[kFixedSizes] = {0.075f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0.225f, 0.25f, 0.3f, 0.35f};
// Pica sizes have no table of their own: index 6 is 12 pt, and 12 / 12 gives 1 pica.
constexpr float kPointsPerPica = 12.0f;

// The steps in each unit: +1, +0.1, -1 and -0.1 of the unit's step.
constexpr float kStepPt[4] = {1, 0.1f, -1, -0.1f};
constexpr float kStepMm[4] = {0.5f, 0.05f, -0.5f, -0.05f};
constexpr float kStepIn[4] = {0.01f, 0.001f, -0.01f, -0.001f};
// One twelfth of a pica is one point, so these steps match the point texts in kStepPicaTexts.
constexpr float kStepPica[4] = {1 / 12.0f, 1 / 120.0f, -1 / 12.0f, -1 / 120.0f};
// Same index order as the step tables; the tab parts the label from its key.
const char* const kStepKeys[4] = {"\tCtrl+.", "\tCtrl+Shift+.", "\tCtrl+,", "\tCtrl+Shift+,"};
const char* const kStepPicaTexts[4] = {"+1 pt", "+0.1 pt", "-1 pt", "-0.1 pt"};
const char* const kUnknownUnitText = "??";

bool valid_index(int i, int n) { return i >= 0 && i < n; }

ceq* find_ids(const ceqn_editor& e, std::initializer_list<int32_t> ids) {
  return find_template_ancestor(caret_start_node(e), ids.begin(), static_cast<int>(ids.size()));
}

const cinfo_align* align_of(const ceq* t) { return t ? node_info<cinfo_align>(t) : nullptr; }

// True for a direct child of a row box that lies inside a matrix template; a row box outside a
// matrix does not count.
bool is_cell_line(const ceq* n) {
  // A line of a cell that holds several lines stands for its cell.
  if (n && n->kind == kNodeBox && n->parent && n->parent->kind == kNodeMultibox) n = n->parent;
  if (!n || (n->kind != kNodeBox && n->kind != kNodeMultibox) || !n->parent || n->parent->kind != kNodeRowbox)
    return false;
  const int32_t matrix = kTemplateMatrix;
  return find_template_ancestor(n->parent, &matrix, 1) != nullptr;
}

}  // namespace

// A bad index gives 0, while an unknown unit falls back to the point sizes.
float fixed_size_value(int index, int unit) {
  if (!valid_index(index, kFixedSizes)) return 0;
  switch (unit) {
    case kUnitQ: return kSizesQ[index];
    case kUnitMm: return kSizesMm[index];
    case kUnitInch: return kSizesIn[index];
    case kUnitPica: return kSizesPt[index] / kPointsPerPica;
    default: return kSizesPt[index];
  }
}

// An unknown unit is converted as points, matching the fallback in fixed_size_value; otherwise a
// point number would be scaled by a unit it was not taken from.
float fixed_size_points(int index, int unit) {
  const bool own = unit >= kUnitQ && unit <= kUnitPica;
  return cunit(own ? unit : kUnitPoint, fixed_size_value(index, unit)).to_points(0);
}

// The point and q sizes are whole numbers, so the cast to int loses nothing; millimetres and
// inches need %g to show values such as 2.5.
std::string fixed_size_text(int index, int unit) {
  const float v = fixed_size_value(index, unit);
  switch (unit) {
    case kUnitPoint: return format("%d pt", static_cast<int>(v));
    case kUnitQ: return format("%d %s", static_cast<int>(v), "q");
    case kUnitMm: return format("%g mm", static_cast<double>(v));
    case kUnitInch: return format("%g in", static_cast<double>(v));
    case kUnitPica: {
      std::string text;
      FormatSizeValue(v, 4, kUnitPica, text);
      return text;
    }
    default: return format("%s", kUnknownUnitText);
  }
}

float size_step_points(int step, int unit) {
  if (!valid_index(step, 4)) return 0;
  switch (unit) {
    // The q unit shares the numbers of the point table, but they count q: step 0 is 1 q, converted
    // to points here.
    case kUnitQ: return cunit(kUnitQ, kStepPt[step]).to_points(0);
    case kUnitMm: return cunit(kUnitMm, kStepMm[step]).to_points(0);
    case kUnitInch: return cunit(kUnitInch, kStepIn[step]).to_points(0);
    case kUnitPica: return cunit(kUnitPica, kStepPica[step]).to_points(0);
    default: return kStepPt[step];
  }
}

// The + flag keeps the sign on increases: step 1 in points reads "+0.1 pt", then a tab and its
// key.
std::string size_step_text(int step, int unit) {
  if (!valid_index(step, 4)) return kUnknownUnitText;
  switch (unit) {
    case kUnitPoint: return format("%+g pt%s", static_cast<double>(kStepPt[step]), kStepKeys[step]);
    case kUnitQ: return format("%+g %s%s", static_cast<double>(kStepPt[step]), "q", kStepKeys[step]);
    case kUnitMm: return format("%+g mm%s", static_cast<double>(kStepMm[step]), kStepKeys[step]);
    case kUnitInch: return format("%+g in%s", static_cast<double>(kStepIn[step]), kStepKeys[step]);
    // The pica texts name the step in points; they keep their keys too, as
    // the toolkit's menu takes an item's key from its text.
    case kUnitPica: return std::string(kStepPicaTexts[step]) + kStepKeys[step];
    default: return kUnknownUnitText;
  }
}

// The bounds differ: a step up must end below kMaxStepSize, while a step down may end exactly on
// kMinStepSize. A common size of 0 skips both checks.
bool size_step_allowed(float common, float step) {
  if (common == 0) return true;
  return step > 0 ? common + step < kMaxStepSize : common + step >= kMinStepSize;
}

namespace {
// Must stay in ascending order, since zooming moves to the neighbouring entry.
constexpr int kLadder[] = {100, 200, 300, 400, 600, 800, 1600, 3200};
constexpr int kLadderMidPoint = 150;  // between 100 and 200
}  // namespace

// Returns 0 when there is no step: at 3200, or for a rate off the ladder such as 250. The midpoint
// 150 is accepted as a start but never returned.
int zoom_step_up(int rate) {
  if (rate == kLadderMidPoint) return 200;
  for (size_t i = 0; i + 1 < std::size(kLadder); ++i)
    if (kLadder[i] == rate) return kLadder[i + 1];
  return 0;
}

int zoom_step_down(int rate) {
  if (rate == kLadderMidPoint) return 100;
  for (size_t i = 1; i < std::size(kLadder); ++i)
    if (kLadder[i] == rate) return kLadder[i - 1];
  return 0;
}

// Zero has its own format because %+d would print it as "+0".
std::string fence_height_reset_text(int step) {
  return step != 0 ? format("%s [%+d]", "Reset Fence Height", step) : format("%s [%d]", "Reset Fence Height", step);
}

int next_fence_alignment(int current) {
  // Values come from files: one outside 0-5 starts the cycle again.
  constexpr int kFenceAlignments = 6;
  if (current < 0 || current >= kFenceAlignments) return 0;
  // Wraps at the end: 5 gives 6 % 6 = 0.
  return (current + 1) % kFenceAlignments;
}

int next_template_alignment(int current) { return current == 0 ? 1 : current == 1 ? 2 : 0; }

// Cycles 0, 1, 2, 3, 4, 5 and back to 0. A value outside that range goes to 1, not to 0 as for
// fences.
int next_script_alignment(int current) {
  if (current >= 1 && current <= 4) return current + 1;
  return current == 5 ? 0 : 1;
}

int next_limit_placement(int current) { return current != 1 ? 1 : 0; }

int script_dialog_mode(int size_level) {
  constexpr int kSubSubLevel = 2, kDeepestLevel = 10;
  return size_level == kSubSubLevel ? 1 : size_level == kDeepestLevel ? 2 : 0;
}

ceq* caret_start_node(const ceqn_editor& e) { return e.caret_node ? e.caret_node : e.caret_box; }

ceq* fence_target(const ceqn_editor& e) {
  return find_ids(e, {kTemplateLeftRight, kTemplateLeft, kTemplateRight, kTemplateMid});
}
// Unlike fence_target, leaves out kTemplateMid.
ceq* fence_type_target(const ceqn_editor& e) { return find_ids(e, {kTemplateLeftRight, kTemplateLeft, kTemplateRight}); }
ceq* horizontal_fence_target(const ceqn_editor& e) {
  return find_ids(e, {kTemplateUnder, kTemplateOver, kTemplateUpperHorizontal, kTemplateLowerHorizontal});
}
ceq* template_align_target(const ceqn_editor& e) {
  return find_ids(e, {6, 7, 8, 9, 10, 11, 12, 13, 14, 45, 46, 43, 44, 54, 55, 60, 3, 4, 57, 61, 62});
}
ceq* script_target(const ceqn_editor& e) { return find_ids(e, {15, 16, 17, 18, 19, 20}); }
ceq* largeop_target(const ceqn_editor& e) { return find_ids(e, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39}); }
ceq* integral_target(const ceqn_editor& e) { return find_ids(e, {30, 31, 32, 33, 34}); }
// Takes neither 30 nor 35, which largeop_target accepts, and adds 24 to 29.
ceq* limit_target(const ceqn_editor& e) {
  return find_ids(e, {31, 32, 33, 34, 36, 37, 38, 39, 24, 25, 26, 27, 28, 29});
}
ceq* matrix_target(const ceqn_editor& e) { return find_ids(e, {kTemplateMatrix}); }

bool caret_in_matrix_cell(const ceqn_editor& e) { return is_cell_line(e.caret_node) || is_cell_line(e.caret_box); }

bool caret_in_lines(const ceqn_editor& e) {
  const int32_t kinds[] = {kNodeMultibox, kNodeRowbox};
  return find_kind_ancestor(e.caret_box, kinds, 2) != nullptr;
}

bool caret_in_matrix_column(const ceqn_editor& e) {
  const int32_t kind = kNodeRowbox;
  return find_kind_ancestor(e.caret_box, &kind, 1) != nullptr;
}

// Looks only at the caret box and its direct parent; a box nested deeper in a line gives null.
ceq* caret_line_in_multibox(const ceqn_editor& e) {
  ceq* b = e.caret_box;
  return b && b->kind == kNodeBox && b->parent && b->parent->kind == kNodeMultibox ? b : nullptr;
}

// Null, or a node without alignment data, reads as 0, as in the two getters below.
int align_first(const ceq* t) {
  const cinfo_align* a = align_of(t);
  return a ? a->align_a : 0;
}
int align_second(const ceq* t) {
  const cinfo_align* a = align_of(t);
  return a ? a->align_b : 0;
}
int align_third(const ceq* t) {
  const cinfo_align* a = align_of(t);
  return a ? a->align_c : 0;
}

// The sign is the template's last child, reached through the sibling chain. The text names the
// state to change to, so a variable sign offers the fixed one.
std::string integral_height_text(const ceq* t) {
  const ceq* sign = t ? t->child : nullptr;
  while (sign && sign->next) sign = sign->next;
  if (!sign) return std::string();
  return sign->kind == kNodeVariable ? "Change to Fixed Height Integral" : "Change to Variable Height Integral";
}

// The listed ids offer Sub-Super. Any other id gets the Under-Over text, even one that
// limit_target would not return, so pass a node found by that function.
std::string limit_position_text(const ceq* t) {
  if (!t) return std::string();
  switch (t->id) {
    case 27: case 28: case 29: case 33: case 34: case 38: case 39:
      return "Change Limit Position to Sub-Super";
    default:
      return "Change Limit Position to Under-Over";
  }
}

}  // namespace qv
