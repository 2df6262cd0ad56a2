// The document's Style, Size, Format, Edit and View commands: update rules
// over QVF fixtures with the caret placed by the test, the commands' effects
// and undo steps, the Size menu in each unit, the zoom steps and ladder, the
// display switches and style sets, and a walk over the menu model and the
// accelerator table.
#include "document_helpers.h"
#include "core/ceqinfo.h"
#include "core/cunit.h"
#include "core/qvfwriter.h"
#include "document/doc_dialogs.h"
#include "document/doc_rules.h"
#include "editor/adjust_actions.h"
#include "platform/appsettings.h"
#include "platform/clipboard.h"
#include "platform/numfmt.h"
#include "platform/profile.h"

#include <cmath>
#include <fstream>
#include <set>

namespace dt {
namespace {

using namespace qv;

// The tests compare this with the host's message as a whole string, so the blank line and the
// closing line break count as well.
const char* const kSelectFirst =
    "Please select a part before you apply this command.\n\nQuillvane automatically applies the default setting "
    "while typing. So some settings should be applied after typing.\n";

// The helpers write the caret and selection fields of the document directly instead of pressing
// keys. A test can so stand at any node of a fixture, but the helpers must then refresh the
// current attributes themselves.
class Commands : public DocTest {
 protected:
  // Loads a content section as the document's equation.
  void load(const std::string& content) {
    // The settings section is left empty, so a fixture is given by its content alone. ASSERT_TRUE
    // leaves only this helper when it fails; the calling test goes on.
    const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" + content + "}";
    ASSERT_TRUE(doc->LoadQvfStream(text.data(), text.size())) << content;
  }
  // The node reached from the root by child positions.
  ceq* at(std::initializer_list<int> path) {
    // An empty path is the root itself; {1, 0} is the first child of the root's second child. A
    // path that runs off the tree gives null. After a command the tests look the node up again by
    // its path instead of trusting a pointer taken before it.
    ceq* n = doc->root;
    for (int i : path) {
      n = n ? n->child : nullptr;
      for (int k = 0; n && k < i; ++k) n = n->next;
    }
    return n;
  }
  // The caret in `box` after its child `after` (-1: at the start).
  void caret(ceq* box, int after) {
    ASSERT_TRUE(box);
    doc->clear_selection();
    doc->caret_box = box;
    // A null caret node stands for the start of the box. An `after` of 0 is behind the first
    // child, and one past the last child also ends as null, that is, at the start.
    ceq* n = nullptr;
    if (after >= 0) {
      n = box->child;
      for (int k = 0; n && k < after; ++k) n = n->next;
    }
    doc->caret_node = n;
    // The fields were set by hand, so the attributes are marked stale and worked out again before
    // a rule is asked. Without this they could still describe the previous position.
    doc->attributes_stale = 1;
    doc->update_current_attributes();
  }
  // The block selection over all of `box`.
  void select_box(ceq* box) {
    // Finds the last child, since a selection over the whole box runs from the null start node to
    // that child. In an empty box it stays null and both ends coincide.
    ceq* last = box->child;
    while (last && last->next) last = last->next;
    doc->clear_selection();
    doc->sel_start_box = doc->sel_end_box = box;
    doc->sel_start_node = nullptr;
    doc->sel_end_node = last;
    doc->caret_box = box;
    doc->caret_node = last;
    doc->block_mode = 1;
    doc->attributes_stale = 1;
    doc->update_current_attributes();
  }
  // Asks with a fresh CmdUI, so no text or check is carried over from an earlier question. A
  // command without a rule is reported as a failure here, but the test continues.
  CmdUI state(int id) {
    CmdUI ui;
    EXPECT_TRUE(doc->update(id, ui)) << id;
    return ui;
  }
  // Tests compare this count to see how many steps a command recorded; writing to a node directly
  // does not go through a command.
  int undos() const { return doc->action_mgr.undo_count; }
};

// ---- Format rules ------------------------------------------------------

TEST_F(Commands, LineAlignmentsNeedLinesAndAreCheckedFromTheBox) {
  // These work on lines of a box. The top, base and bottom alignments are tested apart from them
  // because they concern the rows of a matrix.
  const int kLineIds[] = {ID_ALIGN_LEFT, ID_ALIGN_CENTER, ID_ALIGN_RIGHT, ID_ALIGN_AT_RELATION,
                          ID_ALIGN_ALL_AT_RELATION, ID_ALIGN_AT_PERIOD, ID_ALIGN_AT_COMMA};
  load("\\B{\\C(ab)}");
  caret(at({}), 1);
  for (int id : kLineIds) EXPECT_FALSE(state(id).enabled) << id;
  for (int id : {ID_ALIGN_TOP, ID_ALIGN_BASE, ID_ALIGN_BOTTOM}) EXPECT_FALSE(state(id).enabled) << id;

  // Two centred lines: enabled, centre checked; the matrix rows stay grey.
  load("\\M(1,0){\\B{\\C(ab)}\\B{\\C(c)}}");
  // The root is now the multi-line box and its children are the lines, so {1} is the second line.
  // The caret is in a line while the alignment belongs to the box around it.
  caret(at({1}), 0);
  for (int id : kLineIds) EXPECT_TRUE(state(id).enabled) << id;
  EXPECT_TRUE(state(ID_ALIGN_CENTER).checked);
  EXPECT_FALSE(state(ID_ALIGN_LEFT).checked);
  EXPECT_FALSE(state(ID_ALIGN_TOP).enabled);  // a multi-line box outside a matrix

  // Align Right changes the box, one undo step, and the check follows.
  doc->run(ID_ALIGN_RIGHT);
  // The caret is placed anew after the command so that the check marks are read from the changed
  // box.
  EXPECT_EQ(undos(), 1);
  caret(at({1}), 0);
  EXPECT_TRUE(state(ID_ALIGN_RIGHT).checked);
  EXPECT_FALSE(state(ID_ALIGN_CENTER).checked);
}

TEST_F(Commands, MatrixRowsAndCellCommandsNeedAMatrix) {
  // The root holds the x at 0 and the matrix at 1. Below the matrix come its rows and then the
  // cells, so {1, 0, 0} is the cell with the a.
  load("\\B{\\C(x)\\T(47,2,2,0,1){\\R(1,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(1,0){\\B{\\C(c)}\\B{\\C(d)}}}}");
  // Behind the x the caret is beside the matrix but not in it, which is not enough for the cell
  // commands; a new matrix can still be added there.
  caret(at({}), 0);
  for (int id : {ID_MATRIX_DELETE_ROW, ID_MATRIX_ROW_ABOVE, ID_MATRIX_COLUMN_RIGHT, ID_CHANGE_MATRIX})
    EXPECT_FALSE(state(id).enabled) << id;
  EXPECT_TRUE(state(ID_ADD_MATRIX).enabled);

  ceq* cell = at({1, 0, 0});
  ASSERT_TRUE(cell && cell->kind == kNodeBox);
  caret(cell, 0);
  for (int id : {ID_MATRIX_DELETE_ROW, ID_MATRIX_ROW_ABOVE, ID_MATRIX_COLUMN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_LEFT})
    EXPECT_TRUE(state(id).enabled) << id;
  // Change Matrix has its target but no dialog yet: grey.
  EXPECT_FALSE(state(ID_CHANGE_MATRIX).enabled);

  // The row count goes from 2 to 3 and undo brings it back to 2. The matrix is found again by path
  // for both checks.
  doc->run(ID_MATRIX_ROW_BELOW);
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(node_info<cinfo_matrix>(at({1}))->rows, 3);
  doc->run(ID_EDIT_UNDO);
  EXPECT_EQ(node_info<cinfo_matrix>(at({1}))->rows, 2);

  // A cell that holds two lines: the commands work from either line.
  load("\\B{\\T(47,2,2,0,0){\\R(0,0){\\M(0,0){\\B{\\C(a)}\\B{\\C(A)}}\\B{\\C(c)}}\\R(0,0){\\B{\\C(b)}\\B{\\C(d)}}}}");
  // The path goes through matrix, row and cell to the cell's second line. The caret's box is thus
  // one level deeper than in a plain cell, and the commands have to climb past the multi-line box
  // to find the matrix.
  caret(at({0, 0, 0, 1}), 0);
  for (int id : {ID_MATRIX_DELETE_ROW, ID_MATRIX_ROW_ABOVE, ID_MATRIX_COLUMN_RIGHT})
    EXPECT_TRUE(state(id).enabled) << id;
  doc->run(ID_MATRIX_COLUMN_RIGHT);
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(node_info<cinfo_matrix>(at({0}))->columns, 3);
}

TEST_F(Commands, FenceHeightStepsStopAtTheirLimitsAndTheResetShowsTheStep) {
  load("\\B{\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}");
  ceq* fence = at({0});
  caret(at({0, 0}), 0);
  // In a fence align_c holds the height step, from -10 to 10, with 0 for the normal height.
  auto* a = node_info<cinfo_align>(fence);
  ASSERT_TRUE(a);
  struct Row {
    int step;
    bool up, down, reset;
    const char* text;
  };
  const Row rows[] = {
      {10, false, true, true, "Reset Fence Height [+10]"},
      {0, true, true, false, "Reset Fence Height [0]"},
      {-3, true, true, true, "Reset Fence Height [-3]"},
      {-10, true, false, true, "Reset Fence Height [-10]"},
  };
  for (const Row& r : rows) {
    // The step is written straight into the node and the caret is not placed again, so this also
    // shows that the rules read the node at the moment they are asked.
    a->align_c = r.step;
    EXPECT_EQ(state(ID_FENCE_HEIGHT_UP).enabled, r.up) << r.step;
    EXPECT_EQ(state(ID_FENCE_HEIGHT_DOWN).enabled, r.down) << r.step;
    const CmdUI reset = state(ID_FENCE_HEIGHT_RESET);
    EXPECT_EQ(reset.enabled, r.reset) << r.step;
    // The text is given even when the reset is grey, as at 0. A missing text becomes "" and fails
    // the comparison instead of being read while absent.
    EXPECT_EQ(reset.text.value_or(""), r.text);
  }
  // From 9 the first run reaches 10 and the second changes nothing. The undo count stays at 1, so
  // a run at the limit must not record an empty step.
  a->align_c = 9;
  doc->run(ID_FENCE_HEIGHT_UP);
  EXPECT_EQ(node_info<cinfo_align>(at({0}))->align_c, 10);
  doc->run(ID_FENCE_HEIGHT_UP);  // at the limit: nothing
  EXPECT_EQ(node_info<cinfo_align>(at({0}))->align_c, 10);
  EXPECT_EQ(undos(), 1);
  doc->run(ID_FENCE_HEIGHT_RESET);
  EXPECT_EQ(node_info<cinfo_align>(at({0}))->align_c, 0);

  // Outside a fence, and during a selection, all grey.
  caret(at({}), -1);
  for (int id : {ID_FENCE_HEIGHT_UP, ID_FENCE_HEIGHT_DOWN, ID_FENCE_ALIGN_CYCLE, ID_CHANGE_FENCE_TYPE})
    EXPECT_FALSE(state(id).enabled) << id;
  // The selected box lies inside the fence, so it is the selection, not the position, that greys
  // the command.
  select_box(at({0, 0}));
  EXPECT_FALSE(state(ID_FENCE_ALIGN_CYCLE).enabled);
}

TEST_F(Commands, AlignmentCyclesGoRoundAndFenceValuesFromFilesRestart) {
  // Three children of the root matter here: the fence at 0, the y at 1 and the script template at
  // 2.
  load("\\B{\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}\\C(y)\\T(15){\\B{\\C(i)}\\B{\\C(2)}}}");
  // Looks the fence up at each call, so the value comes from the tree as it is after the command.
  auto fence_value = [&] { return node_info<cinfo_align>(at({0}))->align_a; };
  caret(at({0, 0}), 0);
  node_info<cinfo_align>(at({0}))->align_a = 0;
  std::vector<int> seen;
  // Seven runs from 0: the sixth comes back to 0 and the seventh gives 1, which shows that the
  // cycle goes on after the wrap.
  for (int i = 0; i < 7; ++i) {
    doc->run(ID_FENCE_ALIGN_CYCLE);
    seen.push_back(fence_value());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
  // A stored -7 would stay negative under (value + 1) modulo 6.
  for (int bad : {-7, 6, 99}) EXPECT_EQ(next_fence_alignment(bad), 0) << bad;

  ceq* script = at({2});
  caret(at({2, 0}), 0);
  node_info<cinfo_align>(script)->align_a = 0;
  // 20 is a marker: the cycle may change align_a but has to leave this field of the same record
  // alone.
  node_info<cinfo_align>(script)->align_c = 20;
  seen.clear();
  for (int i = 0; i < 6; ++i) {
    doc->run(ID_SCRIPT_ALIGN_CYCLE);
    seen.push_back(node_info<cinfo_align>(at({2}))->align_a);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(node_info<cinfo_align>(at({2}))->align_c, 20);  // the percentage is kept

  // The template alignment returns to 0 after 2 and also from a value out of range such as 7. The
  // limit placement flips between 0 and 1.
  EXPECT_EQ(next_template_alignment(0), 1);
  EXPECT_EQ(next_template_alignment(2), 0);
  EXPECT_EQ(next_template_alignment(7), 0);
  EXPECT_EQ(next_limit_placement(0), 1);
  EXPECT_EQ(next_limit_placement(1), 0);
}

TEST_F(Commands, IntegralAndLimitPositionTextsFollowTheTemplate) {
  // Five templates side by side, so a row's index is the position of its template in the root. The
  // second and the last share id 31 and differ in their symbol part, \V against \I, which decides
  // the integral text.
  load("\\B{\\T(30,0){\\B{\\C(f)}\\V(1,1)}\\T(31,0){\\B{\\C(f)}\\B{\\C(a)}\\V(1,1)}"
       "\\T(33,0){\\B{\\C(f)}\\B{\\C(a)}\\V(1,1)}\\T(35,0){\\B{\\C(f)}\\L(450,1)}\\T(31,0){\\B{\\C(f)}\\B{\\C(a)}\\I(0,1)}}");
  struct Row {
    int index;
    bool limit_enabled;
    const char* limit_text;
    bool integral_enabled;
    const char* integral_text;
  };
  // The texts name the form a command would change to, not the present one. The template at 0 has
  // no limit box, so its limit command is grey; at 3 both commands are grey and give no text.
  const Row rows[] = {
      {0, false, "", true, "Change to Fixed Height Integral"},
      {1, true, "Change Limit Position to Under-Over", true, "Change to Fixed Height Integral"},
      {2, true, "Change Limit Position to Sub-Super", true, "Change to Fixed Height Integral"},
      {3, false, "", false, ""},
      {4, true, "Change Limit Position to Under-Over", true, "Change to Variable Height Integral"},
  };
  for (const Row& r : rows) {
    caret(at({r.index, 0}), 0);
    const CmdUI limit = state(ID_CHANGE_LIMIT_POSITION);
    EXPECT_EQ(limit.enabled, r.limit_enabled) << r.index;
    EXPECT_EQ(limit.text.value_or(""), r.limit_text) << r.index;
    const CmdUI integral = state(ID_CHANGE_INTEGRAL_HEIGHT);
    EXPECT_EQ(integral.enabled, r.integral_enabled) << r.index;
    EXPECT_EQ(integral.text.value_or(""), r.integral_text) << r.index;
  }
  caret(at({1, 0}), 0);
  doc->run(ID_CHANGE_LIMIT_POSITION);
  // Id 31 offered Under-Over and becomes 33, the id whose row above offers the way back to
  // Sub-Super.
  EXPECT_EQ(at({1})->id, 33);
  EXPECT_EQ(undos(), 1);
}

TEST_F(Commands, LineRulesNeedANeighbourLineAndToggle) {
  load("\\M(2,0){\\B{\\C(ab)}\\B{\\C(c)}}");
  // In the upper line there is nothing above to separate, so only the rule below is offered; in
  // the lower line it is the other way round.
  caret(at({0}), 0);
  CmdUI above = state(ID_LINE_ABOVE);
  EXPECT_FALSE(above.enabled);
  EXPECT_EQ(above.text.value_or(""), "Add Line Above");
  EXPECT_TRUE(state(ID_LINE_BELOW).enabled);

  caret(at({1}), 0);
  ASSERT_TRUE(state(ID_LINE_ABOVE).enabled);
  EXPECT_FALSE(state(ID_LINE_BELOW).enabled);
  // The command is given from the lower line, but the rule is kept with the upper one. That is why
  // line_rule_kind is asked about {0} while the caret is in {1}.
  doc->run(ID_LINE_ABOVE);
  // Right-aligned lines: the rule is as wide as the upper line's box.
  EXPECT_EQ(line_rule_kind(at({0})), kRuleLineWide);
  caret(at({1}), 0);
  EXPECT_EQ(state(ID_LINE_ABOVE).text.value_or(""), "Delete Line Above");
  EXPECT_TRUE(state(ID_LINE_ABOVE_THIS).checked);
  EXPECT_FALSE(state(ID_LINE_ABOVE_MAX).checked);
  doc->run(ID_LINE_ABOVE);
  EXPECT_EQ(line_rule_kind(at({0})), kRuleNone);
  caret(at({1}), 0);
  EXPECT_EQ(state(ID_LINE_ABOVE).text.value_or(""), "Add Line Above");
  // Adding the rule and deleting it count as one step each.
  EXPECT_EQ(undos(), 2);
}

// ---- Style and size ----------------------------------------------------

TEST_F(Commands, FaceCommandsWithoutASelectionTellOnceAndRecordNothing) {
  load("\\B{\\C(ab)}");
  caret(at({}), 1);
  EXPECT_FALSE(state(ID_BOLD).enabled);
  for (int id : {ID_BOLD, ID_PLAIN}) {
    host.messages.clear();
    // run() does not stop at the grey state: the command is carried out, finds no selection and
    // answers with the message. The list is cleared for each command so that exactly one message
    // can be expected.
    doc->run(id);
    ASSERT_EQ(host.messages.size(), 1u) << id;
    EXPECT_EQ(host.messages[0].text, kSelectFirst);
    EXPECT_EQ(undos(), 0) << id;
  }
}

TEST_F(Commands, BoldItalicMakesTwoStepsAndClearsWhenBothAreSet) {
  load("\\B{\\C(12)}");  // digits: not italic by their style
  select_box(at({}));
  // The whole box is selected again after each run, which also refreshes the attributes that the
  // next rule reads.
  doc->run(ID_BOLD);
  ASSERT_EQ(undos(), 1);
  select_box(at({}));
  EXPECT_TRUE(state(ID_BOLD).checked);
  EXPECT_FALSE(state(ID_BOLD_ITALIC).checked);
  doc->run(ID_BOLD_ITALIC);
  // Bold is set already, yet the command still records its two steps: 1 before and 2 now make 3.
  EXPECT_EQ(undos(), 3);  // bold, then italic
  select_box(at({}));
  EXPECT_TRUE(state(ID_BOLD_ITALIC).checked);
  // With both faces set the same command takes both away, so the text ends plain.
  doc->run(ID_BOLD_ITALIC);
  select_box(at({}));
  EXPECT_TRUE(state(ID_PLAIN).checked);
}

TEST_F(Commands, FixedStylesRestyleOnlyTheirCharacters) {
  load("\\B{\\C(a1B)}");
  select_box(at({}));
  // The digit's style is kept from before the command, to show that a style for letters passes
  // over it.
  const int32_t one = at({1})->style;
  doc->run(ID_STYLE_FERMAT);  // style 33: letters
  EXPECT_EQ(at({0})->style, 33);
  EXPECT_EQ(at({1})->style, one);
  EXPECT_EQ(at({2})->style, 33);
  EXPECT_FALSE(state(ID_STYLE_NONE).enabled);
  select_box(at({}));
  doc->run(ID_STYLE_TEXT);
  select_box(at({}));
  EXPECT_TRUE(state(ID_STYLE_TEXT).checked);
  EXPECT_FALSE(state(ID_STYLE_FUNCTION).checked);
}

TEST_F(Commands, FixedSizesReadInTheDocumentUnit) {
  struct Row {
    int unit;
    int index;
    const char* text;
  };
  const Row rows[] = {
      {kUnitPoint, 0, "6 pt"},  {kUnitPoint, 9, "24 pt"}, {kUnitQ, 8, "16 q"},   {kUnitQ, 9, "24 q"},
      {kUnitMm, 2, "3 mm"},     {kUnitMm, 1, "2.5 mm"},   {kUnitInch, 0, "0.075 in"}, {kUnitInch, 9, "0.35 in"},
      {kUnitPica, 0, "0p6"},    {kUnitPica, 1, "0p7"},    {kUnitPica, 6, "1p0"},  {kUnitPica, 8, "1p6"},
      {kUnitPica, 9, "2p0"},    {kUnitPercent, 0, "??"},
  };
  for (const Row& r : rows) EXPECT_EQ(fixed_size_text(r.index, r.unit), r.text) << r.unit << " " << r.index;
  // 3 mm are 3 * 72 / 25.4 = 8.5039 points.
  EXPECT_NEAR(fixed_size_points(2, kUnitMm), 8.5039, 1e-4);
  EXPECT_FLOAT_EQ(fixed_size_points(0, kUnitPercent), 6.0f);  // units without a column use points

  // With unit mm the "8 pt" entry reads 3 mm, sets 8.5039 pt and is then
  // checked at exactly that size.
  load("\\B{\\C(ab)}");
  doc->size_unit = kUnitMm;
  select_box(at({}));
  const CmdUI before = state(ID_SIZE_6 + 2);
  EXPECT_EQ(before.text.value_or(""), "3 mm");
  EXPECT_FALSE(before.checked);
  // The command ids of the fixed sizes follow one another, so ID_SIZE_6 + 2 is the entry at index
  // 2, the same index the tables above use.
  doc->run(ID_SIZE_6 + 2);
  EXPECT_EQ(undos(), 1);
  select_box(at({}));
  EXPECT_NEAR(doc->cur_point_size, 8.5039, 1e-4);
  EXPECT_TRUE(state(ID_SIZE_6 + 2).checked);
  EXPECT_FALSE(state(ID_SIZE_6 + 3).checked);

  // Without a selection: the message, nothing applied.
  caret(at({}), 0);
  host.messages.clear();
  doc->run(ID_SIZE_6);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kSelectFirst);
  // The count is still the 1 from the size set before, so the refused command added nothing.
  EXPECT_EQ(undos(), 1);
}

TEST_F(Commands, SizeStepsStopBelow128AndAt3AndShowTheirUnit) {
  struct Text {
    int step, unit;
    const char* text;
  };
  // Steps 0 and 1 are the large and small increase, 2 and 3 the large and small decrease. Picas
  // show their steps in points, and the tab parts the label from its keys.
  const Text texts[] = {
      {0, kUnitPoint, "+1 pt\tCtrl+."},        {1, kUnitPoint, "+0.1 pt\tCtrl+Shift+."},
      {2, kUnitPoint, "-1 pt\tCtrl+,"},        {3, kUnitQ, "-0.1 q\tCtrl+Shift+,"},
      {0, kUnitMm, "+0.5 mm\tCtrl+."},         {2, kUnitInch, "-0.01 in\tCtrl+,"},
      {0, kUnitPica, "+1 pt\tCtrl+."},         {3, kUnitPica, "-0.1 pt\tCtrl+Shift+,"},
      {0, kUnitPercent, "??"},
  };
  for (const Text& t : texts) EXPECT_EQ(size_step_text(t.step, t.unit), t.text) << t.step << " " << t.unit;
  EXPECT_NEAR(size_step_points(0, kUnitPica), 1.0, 1e-5);

  load("\\B{\\C(ab)}");
  caret(at({}), 0);
  EXPECT_FALSE(state(ID_SIZE_PLUS_1).enabled);  // no selection
  struct Row {
    float size;
    bool up, down;
  };
  // One point more on 127.5 gives 128.5, past 128; one less on 3.5 gives 2.5, under 3. In each
  // case just the step that would cross its limit is grey.
  const Row rows[] = {{127.5f, false, true}, {3.5f, true, false}, {12.0f, true, true}};
  for (const Row& r : rows) {
    // The sizes are set node by node before selecting, because select_box then works out the
    // current size that the rule looks at.
    for (ceq* n = at({})->child; n; n = n->next) doc->set_node_point_size(n, r.size, false);
    select_box(at({}));
    EXPECT_EQ(state(ID_SIZE_PLUS_1).enabled, r.up) << r.size;
    EXPECT_EQ(state(ID_SIZE_MINUS_1).enabled, r.down) << r.size;
  }
  // Mixed sizes: both steps, and each node moves by the step.
  doc->set_node_point_size(at({0}), 127.5f, false);
  doc->set_node_point_size(at({1}), 3.5f, false);
  select_box(at({}));
  EXPECT_TRUE(state(ID_SIZE_PLUS_1).enabled);
  EXPECT_TRUE(state(ID_SIZE_MINUS_1).enabled);
  // The step is taken from each node's own size: 127.5 becomes 126.5 and 3.5 becomes 2.5. With
  // mixed sizes the lower limit does not hold the step back, though a selection of 3.5 throughout
  // greys it.
  doc->run(ID_SIZE_MINUS_1);
  EXPECT_FLOAT_EQ(doc->get_font_size(at({0})), 126.5f);
  EXPECT_FLOAT_EQ(doc->get_font_size(at({1})), 2.5f);
}

TEST_F(Commands, AutoApplyStyleTogglesWriteTheirKeys) {
  EXPECT_TRUE(state(ID_AUTO_FUNCTION).checked);
  doc->run(ID_AUTO_FUNCTION);
  // The default of -1 tells a key that is absent from one written as 0. The Number key still reads
  // -1 at the end, so a toggle writes its own key and not its neighbour's.
  EXPECT_EQ(profile().get_int(kAppSection, "AutoStyle_Function", -1), 0);
  EXPECT_FALSE(state(ID_AUTO_FUNCTION).checked);
  doc->run(ID_AUTO_FUNCTION);
  EXPECT_EQ(profile().get_int(kAppSection, "AutoStyle_Function", -1), 1);
  EXPECT_EQ(profile().get_int(kAppSection, "AutoStyle_Number", -1), -1);
}

// ---- Edit, zoom and view -----------------------------------------------

TEST_F(Commands, ZoomStepsAndTheLadder) {
  struct Row {
    int rate, id;
    bool enabled;
    int after;
  };
  // A step is offered if its result stays within its limits: 250 - 100 gives 150, while 150 - 100
  // would give 50 and is grey. From 399 and 390 the small steps land exactly on 400.
  const Row rows[] = {
      {300, ID_ZOOM_PLUS_100, true, 400}, {150, ID_ZOOM_MINUS_100, false, 150}, {250, ID_ZOOM_MINUS_100, true, 150},
      {399, ID_ZOOM_PLUS_1, true, 400},   {400, ID_ZOOM_PLUS_1, false, 400},    {390, ID_ZOOM_PLUS_10, true, 400},
  };
  for (const Row& r : rows) {
    doc->SetZoom(r.rate);
    EXPECT_EQ(state(r.id).enabled, r.enabled) << r.rate << " " << r.id;
    CmdUI ui;
    // A grey command is not run, so its row expects the rate it started with.
    if (doc->update(r.id, ui) && ui.enabled) doc->run(r.id);
    EXPECT_EQ(doc->view_rate, r.after) << r.rate << " " << r.id;
  }
  // The step itself stops at 400; its rule greys it above 300.
  doc->SetZoom(350);
  EXPECT_FALSE(state(ID_ZOOM_PLUS_100).enabled);
  doc->run(ID_ZOOM_PLUS_100);
  EXPECT_EQ(doc->view_rate, 400);
  // The ladder functions return the next rate, or 0 if there is none: past either end, and also
  // from 250, which is not one of its rates.
  EXPECT_EQ(zoom_step_up(150), 200);
  EXPECT_EQ(zoom_step_down(150), 100);
  EXPECT_EQ(zoom_step_up(1600), 3200);
  EXPECT_EQ(zoom_step_up(3200), 0);
  EXPECT_EQ(zoom_step_down(100), 0);
  EXPECT_EQ(zoom_step_up(250), 0);

  // Shift+Page Up and Down in the view walk the ladder; off its end a beep.
  doc->SetZoom(150);
  press("<S-PGUP>");
  EXPECT_EQ(doc->view_rate, 200);
  // The first key goes from 200 to 100. The second finds nothing lower, so the rate stays and the
  // one beep is heard.
  press("<S-PGDN><S-PGDN>");
  EXPECT_EQ(doc->view_rate, 100);
  EXPECT_EQ(host.beeps, 1);
  doc->SetZoom(3200);
  doc->run(ID_ZOOM_STEP_UP);
  EXPECT_EQ(doc->view_rate, 3200);
  // The beeps are not cleared in between: one from the lower end and one from the upper.
  EXPECT_EQ(host.beeps, 2);
}

TEST_F(Commands, SelectAllAndSpeakFollowTheEquation) {
  // The new document is still empty, so there is nothing to select. The Speak text depends on the
  // selection alone: it names the whole until a block is selected.
  EXPECT_FALSE(state(ID_EDIT_SELECT_ALL).enabled);
  EXPECT_EQ(state(ID_SPEAK).text.value_or(""), "Sp&eak All\tShift+Ctrl+Alt+T");
  load("\\B{\\C(ab)}");
  EXPECT_TRUE(state(ID_EDIT_SELECT_ALL).enabled);
  select_box(at({}));
  EXPECT_EQ(state(ID_SPEAK).text.value_or(""), "Sp&eak Selection\tShift+Ctrl+Alt+T");
}

TEST_F(Commands, ConvertTexRuleAndRunSelection) {
  press("x^2");
  EXPECT_TRUE(state(ID_EDIT_CONVERT_TEX).enabled);
  // The fraction is child 0 and the letters c and d are 1 and 2, so the caret placed after 2 is at
  // the end of the row.
  load("\\B{\\T(6){\\B{\\C(a)}\\B{\\C(b)}\\V(23)}\\C(cd)}");
  caret(at({}), 2);
  EXPECT_FALSE(state(ID_EDIT_CONVERT_TEX).enabled);  // no TeX character right of the fraction
  // A selection converts only when it holds TeX: it starts with "$", "\\"
  // or "{", or a TeX mark follows among the characters.
  const struct {
    const char* content;
    bool enabled;
  } selections[] = {{"\\B{\\C(abc)}", false}, {"\\B{\\C(x^2)}", true}, {"\\B{\\C(\\alpha)}", true},
                    {"\\B{\\C(a b)}", false}, {"\\B{\\C({a})}", true}};
  for (const auto& c : selections) {
    load(c.content);
    select_box(at({}));
    EXPECT_EQ(state(ID_EDIT_CONVERT_TEX).enabled, c.enabled) << c.content;
  }
}

TEST_F(Commands, DisplaySwitchesAreWrittenAtOnce) {
  // This item is grey and checked at once, and running it still flips the setting. The profile key
  // and the settings in memory have to change together.
  CmdUI gray = state(ID_SHOW_GRAY);
  EXPECT_FALSE(gray.enabled);
  EXPECT_TRUE(gray.checked);
  doc->run(ID_SHOW_GRAY);
  EXPECT_EQ(profile().get_int(kAppSection, "SColorInGray", -1), 0);
  EXPECT_EQ(app_settings().s_color_in_gray, 0);
  doc->run(ID_SHOW_GRAY);
  EXPECT_EQ(profile().get_int(kAppSection, "SColorInGray", -1), 1);

  EXPECT_FALSE(state(ID_SHOW_BOUNDS).checked);
  doc->run(ID_SHOW_BOUNDS);
  EXPECT_TRUE(state(ID_SHOW_BOUNDS).checked);
  EXPECT_EQ(profile().get_int(kAppSection, "SBound", -1), 1);
  // Run a second time to put the switch back as it was found.
  doc->run(ID_SHOW_BOUNDS);

  EXPECT_TRUE(state(ID_SHOW_EMPTY_SLOTS).checked);
  doc->run(ID_SHOW_EMPTY_SLOTS);
  EXPECT_EQ(doc->show_empty_slots, 0);

  CmdUI caret_ui = state(ID_TOGGLE_CARET);
  EXPECT_FALSE(caret_ui.enabled);
  EXPECT_TRUE(caret_ui.checked);

  // Guide lines need a maximum width; without one the flag is cleared.
  doc->get_spacing(117) = cunit(kUnitPoint, 0);
  // Asking for the state has an effect here: without a maximum width the rule itself sets
  // guide_display to 0. The flag is therefore raised first and read after the question.
  doc->guide_display = 1;
  EXPECT_FALSE(state(ID_SHOW_GUIDE_LINES).enabled);
  EXPECT_EQ(doc->guide_display, 0);
  // get_spacing gives a reference, so the assignment sets the width in the document; 300 points
  // are enough to enable the command.
  doc->get_spacing(117) = cunit(kUnitPoint, 300);
  EXPECT_TRUE(state(ID_SHOW_GUIDE_LINES).enabled);
  doc->run(ID_SHOW_GUIDE_LINES);
  EXPECT_TRUE(state(ID_SHOW_GUIDE_LINES).checked);
}

TEST_F(Commands, StyleSetsUnder1500BytesAreRefusedAndColoursStay) {
  // A settings file of a given length: the settings section, then padding
  // in the content that the style set ignores.
  auto write_set = [&](const std::string& name, size_t length, float full_size) {
    // The x padding fills the file to exactly `length` bytes. The length must not be less than the
    // head and tail together, or the unsigned subtraction would wrap round.
    std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{\\SIZE(0,2," + format("%g", full_size) +
                       ")}\\CONTENT{\\B{\\C(";
    const std::string tail = ")}}";
    text += std::string(length - text.size() - tail.size(), 'x');
    text += tail;
    const std::string path = tmp + "/" + name;
    // Binary mode keeps the byte count exact, which matters because the test stands right at the
    // limit. The temporary stream is closed at the end of the statement, before the file is read.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  };
  load("\\B{\\C(ab)}");
  // A marker colour: applying a style set changes the sizes but must leave this value alone.
  doc->bkcolor = 5;
  const float full = doc->sizes[0].value;
  // 1499 bytes is one short of the limit and 1500, used below, is just enough; the two files
  // differ only in their padding.
  const std::string shorter = write_set("short.qvs", 1499, 20);
  host.messages.clear();
  EXPECT_FALSE(doc->ApplyStyleSetFile(shorter));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, StyleSetFileMessage(shorter));
  EXPECT_EQ(doc->sizes[0].value, full);

  EXPECT_TRUE(doc->ApplyStyleSetFile(write_set("ok.qvs", 1500, 20)));
  EXPECT_EQ(doc->sizes[0].value, 20.0f);
  EXPECT_EQ(doc->bkcolor, 5);
  EXPECT_EQ(doc->modified, 1);

  // A settings section that does not read changes nothing.
  const std::string bad = tmp + "/bad.qvs";
  // The 1600 braces take the file past 1500 bytes, so it is refused for its settings and not for
  // its length.
  std::ofstream(bad, std::ios::binary) << "\\INFORMATION{}\\SETTING{\\SIZE(0,2,\\B" << std::string(1600, '{');
  host.messages.clear();
  EXPECT_FALSE(doc->ApplyStyleSetFile(bad));
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(doc->sizes[0].value, 20.0f);
  EXPECT_FALSE(doc->ApplyStyleSetFile(tmp + "/missing.qvs"));
}

// ---- Binding -----------------------------------------------------------

TEST_F(Commands, DialogCommandsAreGreyUntilADialogIsRegistered) {
  load("\\B{\\C(ab)}");
  select_box(at({}));
  EXPECT_FALSE(state(ID_OTHER_SIZE).enabled);
  int opened = 0;
  // The handler stands in for a dialog: it fills in the request and returns true, and the command
  // then applies the 15.5 points as one undo step. Registering it is enough to enable the command.
  register_command_dialog(ID_OTHER_SIZE, [&](CQuillvaneDoc&, DialogRequest& r) {
    ++opened;
    EXPECT_EQ(r.command, ID_OTHER_SIZE);
    r.points = 15.5f;
    return true;
  });
  EXPECT_TRUE(state(ID_OTHER_SIZE).enabled);
  doc->run(ID_OTHER_SIZE);
  EXPECT_EQ(opened, 1);
  select_box(at({}));
  EXPECT_FLOAT_EQ(doc->cur_point_size, 15.5f);
  EXPECT_EQ(undos(), 1);
  // Registering null removes the handler. This has to happen before the test ends, since the
  // lambda holds a reference to the local `opened`.
  register_command_dialog(ID_OTHER_SIZE, nullptr);
  EXPECT_FALSE(state(ID_OTHER_SIZE).enabled);
}

// Commands the frame and the application answer, not the document.
bool frame_command(int id) {
  // The menu walk below skips these ids. A new menu command that the document does not answer must
  // be added here, or the walk reports it as having no rule.
  static const std::set<int> kFrame = {
      ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE_DOC, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,
      ID_FILE_MRU_FILE1, ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_TEMPLATE_BAR, ID_SYMBOL_BAR, ID_TAB_BAR,
      ID_USER_ITEM_BAR, ID_CLIPS_WINDOW, ID_COLOR_WINDOW, ID_SIZE_INFO_WINDOW, ID_HIDE_DETACHED, ID_CLOSE_DETACHED,
      ID_RESET_LOCATIONS, ID_PALETTE_LIST_100, ID_PALETTE_LIST_100 + 1, ID_PALETTE_LIST_100 + 2,
      ID_PALETTE_WIN_100, ID_PALETTE_WIN_100 + 1, ID_PALETTE_WIN_100 + 2, ID_MATH_INPUT_PANEL, ID_IMPEXP_OPTIONS,
      ID_CLOSE_ALL, ID_HOME_PAGE, ID_SHORTCUT_KEYS, ID_TIP_OF_DAY, ID_CHECK_UPDATE, ID_APP_ABOUT,
  };
  return kFrame.count(id) != 0;
}

// Goes down into the popups and gathers the ids in a set, so a command found both in the menu and
// in the key table is tested once. Entries with id 0 are left out.
void collect(const std::vector<MenuEntry>& items, std::set<int>& out) {
  for (const MenuEntry& e : items) {
    if (e.is_popup()) collect(e.items, out);
    else if (e.id) out.insert(e.id);
  }
}

TEST_F(Commands, EveryMenuItemAndKeyHasARuleAndUnboundOnesDoNothing) {
  std::set<int> ids;
  collect(main_menu(), ids);
  for (const Accelerator& a : accelerator_table()) ids.insert(a.command);
  // Named by hand so that they are tested whether or not the menu or the key table lists them.
  for (int id : std::initializer_list<int>{ID_SIZE_PLUS_01, ID_SIZE_MINUS_01, ID_SIZE_LEVEL7, ID_STYLE_FERMAT + 4, ID_STYLE_NONE,
                 ID_NUDGE_LEFT, ID_NUDGE_RESET, ID_SHOW_NUDGED, ID_SHOW_GUIDE_LINES, ID_FENCE_HEIGHT_UP,
                 ID_TEMPLATE_ALIGN_CYCLE, ID_LIMIT_PLACEMENT, ID_LIMIT_PLACEMENT_CYCLE, ID_ZOOM_STEP_UP,
                 ID_ZOOM_STEP_DOWN, ID_TOGGLE_CARET, ID_EMPTY_COMMAND, ID_SHOW_BOUNDS, ID_SHOW_BASELINE,
                 ID_SHOW_CENTER_LINE, ID_SHOW_INSERT_BASELINE})
    ids.insert(id);
  // An empty clipboard, whatever earlier tests left on the shared one:
  // the paste commands are then grey.
  qv::RecordingClipboard empty;
  // `restore` is declared after `empty` and so destroyed first: the shared pointer is reset while
  // the clipboard it points to still exists, even if the test leaves early.
  qv::set_clipboard(&empty);
  struct Restore {
    ~Restore() { qv::set_clipboard(nullptr); }
  } restore;
  load("\\B{\\C(ab)}");
  select_box(at({}));
  // The document's text before the walk. It is compared once more at the end, which would catch a
  // change that left no undo step.
  const std::string before = [&] {
    mystring t;
    ceqn_export_mgr::write_document(doc.get(), t);
    return std::string(t.data(), t.length());
  }();
  for (int id : ids) {
    if (frame_command(id)) continue;
    CmdUI ui;
    EXPECT_TRUE(doc->update(id, ui)) << "no rule for " << id;
    // A dialog command with no dialog registered is grey, and its run
    // changes nothing.
    if (command_dialog(id) == nullptr && document_command(id) && !ui.enabled) {
      const int undo_before = undos();
      // These four are asked for their rule but not run. Being grey does not make a command idle:
      // ID_SHOW_GRAY, for one, flips its setting when run.
      if (id != ID_STYLE_NONE && id != ID_SHOW_GRAY && id != ID_TOGGLE_CARET && id != ID_CONVERT) doc->run(id);
      EXPECT_EQ(undos(), undo_before) << id;
    }
  }
  mystring after;
  ceqn_export_mgr::write_document(doc.get(), after);
  EXPECT_EQ(std::string(after.data(), after.length()), before);
}

}  // namespace
}  // namespace dt
