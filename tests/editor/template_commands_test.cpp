// Template adjustment, nudges, matrix editing and template change: what each
// command changes, where it leaves the caret, and what undo gives back.
#include "editor_helpers.h"
#include "core/autostyle.h"
#include "editor/adjust_actions.h"
#include "editor/dialog_host.h"
#include "editor/palette_ops.h"
#include "editor/matrix_actions.h"
#include "layout/draw.h"
#include "platform/imagecanvas.h"

namespace et {
namespace {

// Runs the commands that alter an existing template, matrix, line or offset, and checks the result
// in the nodes, in the saved text and in the caret. Commands loads an equation from QVF text and
// places the caret; Matrix adds access by cell and by rule, and both parameterized suites build on
// these fixtures. The usual course is to load, place the caret or selection, run one command, then
// step through undo and redo and compare texts. All of it acts on the fixture's editor, whose
// action manager holds the undo steps and whose host counts the beeps. Node pointers belong to the
// loaded equation, so they are fetched again after each new start.
constexpr int32_t kHorizontal = 1;
// The same value is expected in a matrix's align_column and in the line_align of its columns and
// of line stacks.
constexpr int32_t kCenter = 1;

class Commands : public EditorTest {
 protected:
  // May be called several times in a test, each call putting a new equation in the editor. Text
  // that does not read is reported with its content and never reaches set_tree.
  void start(const std::string& content) {
    ceq* root = read_tree(content);
    ASSERT_NE(root, nullptr) << content;
    set_tree(root);
  }
  // Without a node the caret stands at the start of the box.
  void caret(ceq* box, ceq* node = nullptr) { caret_at(box, node); }
  cinfo_align* align_of(ceq* t) { return node_info<cinfo_align>(t); }
  cinfo_matrix* matrix_of(ceq* t) { return node_info<cinfo_matrix>(t); }
  // Lays out and draws the whole equation.
  void draw() {
    // No pixels are compared. The point is that layout and drawing get through the tree after a
    // command has changed a node's kind or its record.
    ed->relayout_full(ed->root);
    qv::ImageCanvas canvas(600, 300);
    ceqn_draw d;
    d.editor = ed.get();
    myrect r(0, 0, 600, 300);
    d.draw_to_dc(&canvas, r);
  }
};

// ---------------------------------------------------------------------------
// Line alignment and template values

TEST_F(Commands, AlignCenterInACellSetsTheMatrixAndItsColumns) {
  start("\\B{\\T(47,2,2,0,0){\\R(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\R(0,0){\\B{\\C(c)}\\B{\\C(d)}}}}");
  ceq* m = nth(ed->root, 0);
  // The matrix's children are its columns and their children the cells, so this is column 1, row
  // 0, the cell with c.
  caret(nth(nth(m, 1), 0));
  ASSERT_TRUE(ed->set_alignment(kHorizontal, kCenter, 0));
  EXPECT_EQ(matrix_of(m)->align_column, kCenter);
  // One caret in one cell is enough to align every column, not just its own.
  for (ceq* col = m->child; col; col = col->next) EXPECT_EQ(node_info<cinfo_multibox>(col)->line_align, kCenter);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(matrix_of(m)->align_column, 0);
  for (ceq* col = m->child; col; col = col->next) EXPECT_EQ(node_info<cinfo_multibox>(col)->line_align, 0);

  // Columns aligned apart from the matrix's own value get their own back,
  // and redo sets them all again.
  start("\\B{\\T(47,2,2,0,0){\\R(1,1){\\B{\\C(a)}\\B{\\C(b)}}\\R(2,0){\\B{\\C(c)}\\B{\\C(d)}}}}");
  m = nth(ed->root, 0);
  // The columns hold 1 and 2 while the matrix itself holds 0. An undo that kept only the matrix's
  // value would flatten both columns to 0, and the text would differ.
  const std::string columns_apart = text();
  caret(nth(nth(m, 0), 0));
  ASSERT_TRUE(ed->set_alignment(kHorizontal, kCenter, 0));
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), columns_apart);
  ASSERT_TRUE(ed->action_mgr.redo());
  for (ceq* col = m->child; col; col = col->next) EXPECT_EQ(node_info<cinfo_multibox>(col)->line_align, kCenter);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), columns_apart);

  // Lines inside a cell are what the caret's alignment changes.
  start("\\B{\\T(47,1,1,0,0){\\R(0,0){\\B{\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}}}}}");
  m = nth(ed->root, 0);
  // The path is matrix, column 0, its only cell, then the stack of lines inside that cell.
  ceq* lines = nth(nth(nth(m, 0), 0), 0);
  caret(nth(lines, 1));
  ASSERT_TRUE(ed->set_alignment(kHorizontal, kCenter, 0));
  EXPECT_EQ(node_info<cinfo_multibox>(lines)->line_align, kCenter);
  // The nearest enclosing stack takes the alignment, and the matrix further out is left as it was.
  EXPECT_EQ(matrix_of(m)->align_column, 0);
  // Nothing to align around a plain caret.
  start("\\B{\\C(a)}");
  EXPECT_FALSE(ed->set_alignment(kHorizontal, kCenter, 0));
  // A refused command must not leave an empty step for undo.
  EXPECT_EQ(undos(), 0);
}

TEST_F(Commands, AlignmentOfASelectionUndoesEachBoxToItsOwnValue) {
  start("\\B{\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\C(+)\\M(2,0){\\B{\\C(c)}\\B{\\C(d)}}}");
  ceq* first = nth(ed->root, 0);
  // The plus sign is at index 1, so the second stack is at index 2. The stacks start with 0 and 2,
  // which makes a shared undo value visible.
  ceq* second = nth(ed->root, 2);
  select(ed->root, nullptr, ed->root, second);
  const std::string before = text();
  ASSERT_TRUE(ed->set_alignment(kHorizontal, kCenter, 0));
  EXPECT_EQ(node_info<cinfo_multibox>(first)->line_align, kCenter);
  EXPECT_EQ(node_info<cinfo_multibox>(second)->line_align, kCenter);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  EXPECT_EQ(node_info<cinfo_multibox>(second)->line_align, 2);
}

TEST_F(Commands, FenceAlignmentChangesTheInnerFenceAndSteps) {
  start("\\B{\\T(0,2){\\B{\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}\\V(3)\\V(4)}}");
  ceq* outer = nth(ed->root, 0);
  ceq* inner = nth(nth(outer, 0), 0);
  // Both fences enclose this caret, and the command has to pick the nearer one.
  caret(nth(inner, 0), nth(nth(inner, 0), 0));
  const int32_t outer_mode = align_of(outer)->align_a;
  // The step command's cycle: each mode, then back to the first.
  int32_t mode = align_of(inner)->align_a;
  for (int i = 0; i < 6; ++i) {
    // After kFenceBaselineFixed the cycle returns to kFenceBaselineBalanced; otherwise it moves up
    // by one. Each round thus asks for a mode other than the current one.
    mode = mode == kFenceBaselineFixed ? kFenceBaselineBalanced : mode + 1;
    ASSERT_TRUE(ed->set_fence_align(mode));
    EXPECT_EQ(align_of(inner)->align_a, mode);
  }
  EXPECT_EQ(align_of(outer)->align_a, outer_mode);
  // In block mode the value commands refuse.
  select(nth(inner, 0), nullptr, nth(inner, 0), nth(nth(inner, 0), 0));
  // The same call succeeded with a plain caret in this slot, so the refusal comes from block mode.
  EXPECT_FALSE(ed->set_fence_align(1));
}

TEST_F(Commands, FenceHeightUndoRestoresHeightAndCaret) {
  start("\\B{\\T(0,5){\\B{\\C(xy)}\\V(3)\\V(4)}\\C(z)}");
  ceq* fence = nth(ed->root, 0);
  ceq* inner = nth(fence, 0);
  caret(inner, nth(inner, 0));
  // The fence is passed in, not looked up from the caret, which is why a null one has to be
  // refused at the end of the test.
  ASSERT_TRUE(ed->set_fence_height(fence, 3));
  EXPECT_EQ(align_of(fence)->align_c, 3);
  // The caret is moved out of the fence first, so that finding it back inside after the undo shows
  // that the action saved it.
  caret(ed->root, nth(ed->root, 1));
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(align_of(fence)->align_c, 0);
  EXPECT_EQ(ed->caret_box, inner);
  EXPECT_EQ(ed->caret_node, nth(inner, 0));
  EXPECT_FALSE(ed->set_fence_height(nullptr, 1));
}

TEST_F(Commands, LineRulesAndLineSpacing) {
  start("\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}");
  ceq* l1 = nth(ed->root, 0);
  ceq* l2 = nth(ed->root, 1);
  caret(l2);
  EXPECT_FALSE(ed->add_line_rule(true));  // no line below the last
  ASSERT_TRUE(ed->add_line_rule(false));  // above: under line 1
  EXPECT_EQ(line_rule_kind(l1), kRuleWidest);
  caret(l1);
  ASSERT_TRUE(ed->add_line_rule(true));  // a ruled line loses its rule
  EXPECT_EQ(line_rule_kind(l1), kRuleNone);
  // Setting the kind a line already has is refused, here none on a line without a rule.
  EXPECT_FALSE(ed->set_box_line(l1, kRuleNone));
  ASSERT_TRUE(ed->set_box_line(l1, kRuleLineWide));
  // The kind is kept in two flags. The line-wide rule sets kCeqRuleLine and must leave
  // kCeqRuleWidest clear.
  EXPECT_EQ(l1->flags & (kCeqRuleLine | kCeqRuleWidest), kCeqRuleLine);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(line_rule_kind(l1), kRuleNone);

  // Asking for the spacing already in force returns false and adds no undo step.
  const int before = undos();
  const cinfo_box* info = node_info<cinfo_box>(l1);
  EXPECT_FALSE(ed->set_line_spacing(info->line_space_1, info->line_space_2));
  EXPECT_EQ(undos(), before);
  ASSERT_TRUE(ed->set_line_spacing(cunit(kUnitPoint, 4), info->line_space_2));
  // The pointer was taken before the command, so the new spacing is read from the same record,
  // changed in place.
  EXPECT_EQ(info->line_space_1, cunit(kUnitPoint, 4));
}

// ---------------------------------------------------------------------------
// Nudges

TEST_F(Commands, NudgeStepFollowsTheViewRate) {
  // The step is 3200 divided by the rate, rounded to the nearest whole number: 3200 / 300 is 10.67
  // and gives 11, 3200 / 150 is 21.33 and gives 21.
  for (const auto& [rate, step] : {std::pair{400, 8}, {300, 11}, {150, 21}, {100, 32}}) {
    ed->set_view_rate(rate);
    EXPECT_EQ(ed->nudge_step(), step) << rate;
  }
  // A rate of 0 written straight into the field must not cause a division by zero; the step is
  // then the full 3200, as for a rate of 1.
  ed->view_rate = 0;
  EXPECT_EQ(ed->nudge_step(), 3200);
  start("\\B{\\C(ab)}");
  ed->set_view_rate(300);
  select(ed->root, nullptr, ed->root, nth(ed->root, 0));
  ASSERT_TRUE(ed->nudge_right());
  EXPECT_EQ(nth(ed->root, 0)->nudge.x, 11);
  // The editor's nudge list follows the offsets: a node enters when its offset becomes nonzero and
  // leaves when it returns to zero.
  EXPECT_TRUE(ed->nudges.contains(nth(ed->root, 0)));
  ASSERT_TRUE(ed->nudge_left());
  EXPECT_EQ(nth(ed->root, 0)->nudge.x, 0);
  EXPECT_FALSE(ed->nudges.contains(nth(ed->root, 0)));
  caret(ed->root);
  EXPECT_FALSE(ed->nudge_up());  // nothing selected
}

TEST_F(Commands, NudgesStopAtTheLimitWithABeep) {
  start("\\B{\\C(ab)}");
  ceq* a = nth(ed->root, 0);
  // Four short of the limit of 320, so the next step to the right does not fit.
  a->nudge.x = 316;
  select(ed->root, nullptr, ed->root, a);
  ASSERT_TRUE(ed->nudge_right());  // still a success
  EXPECT_EQ(host.beeps, 1);
  // The step is dropped whole; the offset is not moved up to the limit.
  EXPECT_EQ(a->nudge.x, 316);
  // A step that moved nothing still counts as an action and can be undone.
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(a->nudge.x, 316);
  ASSERT_TRUE(ed->set_nudge(-400, 5));
  EXPECT_EQ(host.beeps, 2);
  // A stated offset is treated differently from a step: -400 is cut to -320 with a beep, and the
  // vertical 5, being in range, is kept.
  EXPECT_EQ(a->nudge.x, -320);
  EXPECT_EQ(a->nudge.y, 5);
}

TEST_F(Commands, ResetUndoGivesEachNodeItsOwnOffset) {
  start("\\B{\\C(abc)}");
  nth(ed->root, 0)->nudge.set(5, 0);
  nth(ed->root, 1)->nudge.set(0, -7);
  // The offsets were written into the nodes by hand, so the list has to be brought in line with
  // them before the commands use it.
  ed->sync_nudge_list();
  select(ed->root, nullptr, ed->root, nth(ed->root, 2));
  mypoint common;
  // The three letters have (5,0), (0,-7) and (0,0), so there is no common offset to report. After
  // the reset all are zero and the call succeeds.
  EXPECT_FALSE(ed->get_selection_nudge(&common));
  ASSERT_TRUE(ed->set_nudge(0, 0));
  EXPECT_TRUE(ed->get_selection_nudge(&common));
  EXPECT_TRUE(common.is_zero());
  EXPECT_FALSE(ed->nudges.contains(nth(ed->root, 0)));
  ASSERT_TRUE(ed->action_mgr.undo());
  // The undo needs one saved offset per node, since a single value could not restore both letters.
  EXPECT_EQ(nth(ed->root, 0)->nudge, mypoint(5, 0));
  EXPECT_EQ(nth(ed->root, 1)->nudge, mypoint(0, -7));
  EXPECT_TRUE(ed->nudges.contains(nth(ed->root, 1)));
}

// ---------------------------------------------------------------------------
// Matrices

// Cells a to i in three columns of three rows; horizontal rules below row 0
// over columns 0-2 and below row 1 over column 0; a vertical rule right of
// column 0 over rows 0-2.
const char* const kRuled =
    "\\B{\\T(47,3,3,0,0){\\HL(23,0,0,2)\\HL(23,1,0,0)\\VL(22,0,0,2)"
    "\\R(0,0){\\B{\\C(a)}\\B{\\C(d)}\\B{\\C(g)}}\\R(0,0){\\B{\\C(b)}\\B{\\C(e)}\\B{\\C(h)}}"
    "\\R(0,0){\\B{\\C(c)}\\B{\\C(f)}\\B{\\C(i)}}}}";

class Matrix : public Commands {
 protected:
  // Looked up from the root on every call, so the helpers keep working after start has loaded
  // another equation.
  ceq* m() { return nth(ed->root, 0); }
  // Column first, then row, following the tree: cell(1, 2) is the third cell of the second column,
  // h in kRuled.
  ceq* cell(int col, int row) { return nth(nth(m(), col), row); }
  // Gives the span of rule k as first-last, for example 0-2, or none when the record holds no
  // node. The bounds are read only when there is a node.
  std::string rule(bool horizontal, int k) {
    int32_t a, b;
    ceq* node;
    if (horizontal) matrix_of(m())->get_hline(k, &a, &b, &node);
    else matrix_of(m())->get_vline(k, &a, &b, &node);
    return node ? std::to_string(a) + "-" + std::to_string(b) : "none";
  }
};

TEST_F(Matrix, AddRowBelowTheLastRowAndUndo) {
  start("\\B{\\T(47,2,2,0,0){\\R(0,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(0,0){\\B{\\C(b)}\\B{\\C(d)}}}}");
  caret(cell(1, 1), nth(cell(1, 1), 0));
  // The second argument picks the side: 0 inserts below or to the right, 1 above or to the left.
  ASSERT_TRUE(ed->matrix_insert(kMatrixRow, 0));
  EXPECT_EQ(matrix_of(m())->rows, 3);
  // Each column grows by one empty cell at its end, since a row exists only as the cells at the
  // same index in every column.
  EXPECT_EQ(dump(m()), "T47(R[{a}{c}{}]R[{b}{d}{}])");
  // The caret goes to the new cell in its own column, here from row 1 to row 2.
  EXPECT_EQ(ed->caret_box, cell(1, 2));
  EXPECT_EQ(ed->caret_node, nullptr);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(matrix_of(m())->rows, 2);
  EXPECT_EQ(dump(m()), "T47(R[{a}{c}]R[{b}{d}])");
  EXPECT_EQ(ed->caret_box, cell(1, 1));
  EXPECT_EQ(ed->caret_node, nth(cell(1, 1), 0));
}

TEST_F(Matrix, ColumnsAddedBesideColumnZeroMoveTheRules) {
  start(kRuled);
  caret(cell(0, 1));
  // Everything moves one to the right: the vertical rule goes from record 0 to 1, and the
  // horizontal spans from 0-2 to 1-3 and from 0-0 to 1-1. The new column is not covered by the old
  // rules.
  ASSERT_TRUE(ed->matrix_insert(kMatrixColumn, 1));  // left
  EXPECT_EQ(rule(false, 0), "none");
  EXPECT_EQ(rule(false, 1), "0-2");
  EXPECT_EQ(rule(true, 0), "1-3");
  EXPECT_EQ(rule(true, 1), "1-1");
  ASSERT_TRUE(ed->action_mgr.undo());
  caret(cell(0, 1));
  ASSERT_TRUE(ed->matrix_insert(kMatrixColumn, 0));  // right
  // The new column 1 falls inside the span 0-2, which widens to 0-3. The span 0-0 ends before it
  // and stays.
  EXPECT_EQ(rule(true, 0), "0-3");
  EXPECT_EQ(rule(true, 1), "0-0");
  EXPECT_EQ(dump(m()), "T47(R[{a}{d}{g}]R[{}{}{}]R[{b}{e}{h}]R[{c}{f}{i}])");
}

TEST_F(Matrix, DeletingColumnsShortensOrRemovesRules) {
  start(kRuled);
  const std::string before = text();
  caret(cell(0, 0));
  ASSERT_TRUE(ed->matrix_delete(kMatrixColumn));
  EXPECT_EQ(rule(true, 0), "0-1");  // spanned three columns, now two
  EXPECT_EQ(rule(true, 1), "none");  // spanned column 0 alone
  // The vertical rule stood to the right of the deleted column and goes with it.
  EXPECT_EQ(rule(false, 0), "none");
  EXPECT_EQ(dump(m()), "T47(R[{b}{e}{h}]R[{c}{f}{i}])");
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  // The rule that was removed altogether has to return with its span, not only the cells.
  EXPECT_EQ(rule(true, 1), "0-0");
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(dump(m()), "T47(R[{b}{e}{h}]R[{c}{f}{i}])");
}

TEST_F(Matrix, DeletingTheLastRowAndUndo) {
  start(kRuled);
  caret(cell(1, 2));
  ASSERT_TRUE(ed->matrix_delete(kMatrixRow));
  // No row is left below, so the caret moves up from row 2 to row 1 in the same column.
  EXPECT_EQ(ed->caret_box, cell(1, 1));
  EXPECT_EQ(dump(m()), "T47(R[{a}{d}]R[{b}{e}]R[{c}{f}])");
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(dump(m()), "T47(R[{a}{d}{g}]R[{b}{e}{h}]R[{c}{f}{i}])");
  EXPECT_EQ(ed->caret_box, cell(1, 2));
}

// A matrix command leaves its cell as the selection's boxes outside block
// mode; joining that cell's lines again (Return, then Backspace) takes the
// cell out of the tree, and the selection must not point at it.
TEST_F(Matrix, JoiningTheLinesOfTheCellADeletionLeftLeavesNoSelectionOutsideTheTree) {
  start(kRuled);
  caret(cell(1, 2));
  ASSERT_TRUE(ed->matrix_delete(kMatrixRow));
  // Kept as a pointer, because the steps below move this box about in the tree while the selection
  // may still name it.
  ceq* const cell_box = ed->caret_box;
  ASSERT_EQ(ed->sel_start_box, cell_box);
  ed->move_end();
  ed->insert_return();
  // Return has split the cell into two lines, and the old cell box is now one of them under a new
  // multibox.
  ASSERT_EQ(cell_box->parent->kind, kNodeMultibox);
  ed->delete_backward();
  EXPECT_EQ(dump(m()), "T47(R[{a}{d}]R[{b}{e}]R[{c}{f}])");
  for (const ceq* link : {ed->sel_start_box, ed->sel_end_box}) {
    if (!link) continue;
    // Following the parents up from a box that is in the tree must end at the root; a box taken
    // out would end at another top. Null links are allowed.
    const ceq* n = link;
    while (n->parent) n = n->parent;
    EXPECT_EQ(n, ed->root) << "a selection box outside the tree";
  }
}

TEST_F(Matrix, ChangeKeepsTheCellsThatFit) {
  start(kRuled);
  const std::string before = text();
  MatrixSettings s;
  // Going from three by three to two rows and four columns drops g, h and i and adds one column of
  // empty cells. The undo must bring back the dropped cells and the rules.
  s.rows = 2;
  s.columns = 4;
  caret(cell(0, 0));
  ASSERT_TRUE(ed->matrix_change(m(), &s));
  EXPECT_EQ(dump(m()), "T47(R[{a}{d}]R[{b}{e}]R[{c}{f}]R[{}{}])");
  EXPECT_EQ(ed->caret_box, cell(0, 0));
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  EXPECT_FALSE(ed->matrix_change(m(), nullptr));
}

TEST_F(Matrix, LimitsBeepAndChangeNothing) {
  start("\\B{\\T(47,1,1,0,0){\\R(0,0){\\B{\\C(a)}}}}");
  caret(cell(0, 0));
  // A matrix keeps at least one row and one column. Each refusal beeps once.
  EXPECT_FALSE(ed->matrix_delete(kMatrixColumn));
  EXPECT_FALSE(ed->matrix_delete(kMatrixRow));
  EXPECT_EQ(host.beeps, 2);
  // One row plus 31 insertions gives 32, the most a matrix takes; the next insertion is refused
  // whichever side is asked for.
  for (int i = 0; i < 31; ++i) ASSERT_TRUE(ed->matrix_insert(kMatrixRow, 0)) << i;
  EXPECT_EQ(matrix_of(m())->rows, 32);
  const std::string full = text();
  EXPECT_FALSE(ed->matrix_insert(kMatrixRow, 1));
  EXPECT_EQ(host.beeps, 3);
  EXPECT_EQ(text(), full);
  caret(ed->root);
  EXPECT_FALSE(ed->matrix_insert(kMatrixColumn, 0));  // not in a cell
}

// Every matrix command with the caret at the end of cell (0, 0), in a
// matrix of one-line cells and in one whose cells hold two lines (Return
// pressed in them). The caret must land in a plain box of the tree (the
// first line of a two-line cell), a character typed there must survive a
// save and a read, and undo and redo give back the texts before and
// after, lines included.
struct MatrixCase {
  const char* name;
  // A plain function pointer, which the lambdas in the table convert to because they capture
  // nothing. It returns whether the command was carried out.
  bool (*run)(ceqn_editor& ed);
  int caret_column, caret_row;  // the cell the caret lands in
};

// The caret starts in cell (0, 0). An inserted row or column takes the caret along, so inserting
// above or to the left still ends at index 0. After a deletion the following row or column has
// moved up to index 0.
const MatrixCase kMatrixCases[] = {
    {"row above", [](ceqn_editor& ed) { return ed.matrix_insert(kMatrixRow, 1); }, 0, 0},
    {"row below", [](ceqn_editor& ed) { return ed.matrix_insert(kMatrixRow, 0); }, 0, 1},
    {"column left", [](ceqn_editor& ed) { return ed.matrix_insert(kMatrixColumn, 1); }, 0, 0},
    {"column right", [](ceqn_editor& ed) { return ed.matrix_insert(kMatrixColumn, 0); }, 1, 0},
    {"delete row", [](ceqn_editor& ed) { return ed.matrix_delete(kMatrixRow); }, 0, 0},
    {"delete column", [](ceqn_editor& ed) { return ed.matrix_delete(kMatrixColumn); }, 0, 0},
    {"change same size",
     [](ceqn_editor& ed) {
       MatrixSettings s;
       // A change to the present size still has to count as an action: the test undoes twice, once
       // for the typed letter and once for the command.
       s.rows = s.columns = 2;
       return ed.matrix_change(nth(ed.root, 0), &s);
     },
     0, 0},
    {"change larger",
     [](ceqn_editor& ed) {
       MatrixSettings s;
       s.rows = s.columns = 3;
       return ed.matrix_change(nth(ed.root, 0), &s);
     },
     0, 0},
};

// Eight commands, each with one-line and two-line cells, make sixteen tests.
class MatrixCells : public Matrix, public ::testing::WithParamInterface<std::tuple<MatrixCase, bool>> {
 protected:
  // Cell text: one line "a", or two lines "a" and "A".
  static std::string cell_text(char c, bool two_lines) {
    // The letter must be lower case, as the second line is made by shifting it to upper case: c -
    // a + A gives C.
    const std::string line = std::string("\\B{\\C(") + c + ")}";
    if (!two_lines) return line;
    return "\\M(0,0){" + line + "\\B{\\C(" + char(c - 'a' + 'A') + ")}}";
  }
  // Used after the command, after both undos and after the redo, so a caret left on a node that an
  // undo took out is found.
  void check_caret() {
    ASSERT_FALSE(ed->block_mode);
    ASSERT_NE(ed->caret_box, nullptr);
    EXPECT_EQ(ed->caret_box->kind, kNodeBox);
    const ceq* top = ed->caret_box;
    while (top->parent) top = top->parent;
    EXPECT_EQ(top, ed->root);
    // A null caret node is valid and means the start of the box; any other has to be a child of
    // the caret's box.
    if (ed->caret_node) { EXPECT_EQ(ed->caret_node->parent, ed->caret_box); }
  }
};

TEST_P(MatrixCells, CaretLandsInABoxAndUndoGivesBackEveryLine) {
  const auto& [c, two_lines] = GetParam();
  // The text is written column by column, so a stands over c in the first column and b over d in
  // the second.
  start("\\B{\\T(47,2,2,0,0){\\R(0,0){" + cell_text('a', two_lines) + cell_text('c', two_lines) + "}\\R(0,0){" +
        cell_text('b', two_lines) + cell_text('d', two_lines) + "}}}");
  ceq* first = cell(0, 0);
  // With two lines the caret starts in the second one, while the command is expected to leave it
  // in the first line of the target cell.
  ceq* line = two_lines ? nth(first, 1) : first;
  caret(line, line->child);
  const std::string before = text();

  ASSERT_TRUE(c.run(*ed)) << c.name;
  check_caret();
  ceq* target = cell(c.caret_column, c.caret_row);
  EXPECT_EQ(ed->caret_box, target->kind == kNodeMultibox ? target->child : target);
  const std::string after = text();

  // Typing makes a second action on top of the command, and the later undos and redos pass through
  // before, after and typed in turn.
  ed->type_char('z');
  const std::string typed = text();
  EXPECT_NE(tree().find('z'), std::string::npos) << tree();
  ceq* reread = read_tree(typed);
  ASSERT_NE(reread, nullptr);
  // Comparing the two dumps shows that the reader builds the same nodes as the editing did, not
  // merely text that can be read.
  EXPECT_EQ(dump(reread), dump(ed->root));
  delete_node_tree(reread);

  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), after);
  ASSERT_TRUE(ed->action_mgr.undo());
  // The first undo took away z; this one takes back the command, with every line of every cell.
  EXPECT_EQ(text(), before);
  check_caret();
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(text(), after);
  check_caret();
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(text(), typed);
}

INSTANTIATE_TEST_SUITE_P(Matrix, MatrixCells, ::testing::Combine(::testing::ValuesIn(kMatrixCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<MatrixCase, bool>>& i) {
                           // Test names in gtest may not contain spaces. The suffix keeps the two
                           // variants of a command apart: row above becomes row_above_one_line and
                           // row_above_two_lines.
                           std::string n = std::get<0>(i.param).name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n + (std::get<1>(i.param) ? "_two_lines" : "_one_line");
                         });

// ---------------------------------------------------------------------------
// Template change

TEST_F(Commands, LimitPositionFlipsBetweenPartners) {
  start("\\B{\\T(24){\\B{\\S(450)}\\B{\\C(i)}\\B{\\C(n)}}}");
  ceq* op = nth(ed->root, 0);
  // The caret is in the first limit, and the operator that encloses it is the one changed.
  caret(nth(op, 1), nth(nth(op, 1), 0));
  ASSERT_TRUE(ed->change_limit_position());
  // The id changes in the same node, so op stays valid through both flips.
  EXPECT_EQ(op->id, kTemplateOpUnderOver);
  ASSERT_TRUE(ed->change_limit_position());
  EXPECT_EQ(op->id, kTemplateOpSubSuper);
  start("\\B{\\T(30){\\B{\\C(x)}\\V(1,1)}}");
  caret(nth(nth(ed->root, 0), 0));
  EXPECT_FALSE(ed->change_limit_position());  // no partner, nothing above
}

TEST_F(Commands, IntegralSignFormKeepsItsCount) {
  start("\\B{\\T(30){\\B{\\C(x)}\\V(2,2)}}");
  ceq* t = nth(ed->root, 0);
  // Kept across the commands on purpose: the sign changes its kind in place and is not replaced by
  // another node.
  ceq* sign = nth(t, 1);
  caret(nth(t, 0));
  const std::string stretchy = text();
  ASSERT_TRUE(ed->change_integral_height());
  EXPECT_EQ(sign->kind, kNodeIntegral);
  EXPECT_EQ(sign->id, kIntegralCircle);
  // The kind and the record have to change together, because the record is read according to the
  // kind. Here the stretch record gives way to a cinfo_largeop, which carries the count 2 on.
  ASSERT_NE(node_info<cinfo_largeop>(sign), nullptr);
  EXPECT_EQ(node_info<cinfo_largeop>(sign)->op_value, 2);
  draw();
  ASSERT_TRUE(ed->change_integral_height());
  EXPECT_EQ(text(), stretchy);
  EXPECT_EQ(sign->kind, kNodeVariable);
  EXPECT_NE(node_info<cinfo_stretch>(sign), nullptr);  // not the glyph's record
  draw();
  // The text is already the first one here, so the two undos are checked by passing through the
  // other form and back.
  ASSERT_TRUE(ed->action_mgr.undo());
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), stretchy);
}

TEST_F(Commands, RemovingAFenceKeepsItsContent) {
  start("\\B{\\C(c)\\T(0,2){\\B{\\C(a+b)}\\V(3)\\V(4)}\\C(d)}");
  const std::string before = text();
  ceq* fence = nth(ed->root, 1);
  // The caret stands after the plus sign, in the middle of the content.
  caret(nth(fence, 0), nth(nth(fence, 0), 1));
  // With -1 for both sides no fence is left, so the template goes and its content moves up into
  // the surrounding box.
  ASSERT_TRUE(ed->change_fence_type(-1, -1));
  EXPECT_EQ(tree(), "{ca<378>bd}");
  EXPECT_EQ(ed->caret_box, ed->root);
  // The line is now c, a, plus, b, d, and index 3 is b: the caret is placed after the last node of
  // the freed content, not after the plus sign where it was.
  EXPECT_EQ(ed->caret_node, nth(ed->root, 3));
  const std::string removed = text();
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(text(), before);
  ASSERT_TRUE(ed->action_mgr.redo());
  EXPECT_EQ(text(), removed);

  start("\\B{\\C(c)\\T(0,2){\\B{}\\V(3)\\V(4)}}");
  caret(nth(nth(ed->root, 1), 0));
  ASSERT_TRUE(ed->change_fence_type(-1, -1));
  EXPECT_EQ(tree(), "{c}");
  // An empty fence leaves nothing to stand behind, so the caret falls back to the node before the
  // fence.
  EXPECT_EQ(ed->caret_node, nth(ed->root, 0));
  caret(ed->root);
  EXPECT_FALSE(ed->change_fence_type(3, 4));  // no fence around the caret
}

TEST_F(Commands, ALeftFenceGetsARightSideOfItsLevelAndColour) {
  start("\\B{\\C(x)\\T(16){\\B{\\T(1,2){\\B{\\C(x)}\\V(3)}}}}");
  ceq* fence = nth(nth(nth(ed->root, 1), 0), 0);  // in a subscript
  ceq* left = nth(fence, 1);
  // A level other than 0 is needed for the later comparison to mean anything, since a new symbol
  // left at 0 would otherwise match by chance.
  ASSERT_NE(left->size_level, 0);
  left->color = 2;
  left->flags |= kCeqColor;
  caret(nth(fence, 0));
  ASSERT_TRUE(ed->change_fence_type(kVariableLbracket, kVariableRbracket));
  EXPECT_EQ(fence->id, kTemplateLeftRight);
  // The one-sided fence has only its slot and its left symbol, so the new right symbol becomes
  // child 2.
  ceq* right = nth(fence, 2);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(left->id, kVariableLbracket);
  EXPECT_EQ(right->id, kVariableRbracket);
  EXPECT_EQ(right->color, 2);
  EXPECT_EQ(right->size_level, left->size_level);
  ASSERT_TRUE(ed->action_mgr.undo());
  // The undo takes the new symbol out again and also restores the template's id and the left
  // symbol's id.
  EXPECT_EQ(nth(fence, 2), nullptr);
  EXPECT_EQ(fence->id, kTemplateLeft);
  EXPECT_EQ(left->id, kVariableLparen);
  ASSERT_TRUE(ed->action_mgr.redo());
  // Compared as a pointer: the undone action keeps the node it took out, and redo puts that same
  // node back.
  EXPECT_EQ(nth(fence, 2), right);
}

TEST_F(Commands, BarsChangedToBracketsAndUnknownSides) {
  start("\\B{\\T(0,2){\\B{\\C(x)}\\V(22)\\V(22)}}");
  ceq* fence = nth(ed->root, 0);
  caret(nth(fence, 0));
  // Both sides are swapped in place, from bars, which need no record, to brackets, which do.
  ASSERT_TRUE(ed->change_fence_type(kVariableLbracket, kVariableRbracket));
  EXPECT_NE(node_info<cinfo_stretch>(nth(fence, 1)), nullptr);  // a bar had no record
  draw();
  // An id the fences do not list gives the unknown symbol; one side only.
  ASSERT_TRUE(ed->change_fence_type(-1, kVariableSlash));
  EXPECT_EQ(fence->id, kTemplateRight);
  EXPECT_EQ(nth(fence, 1)->id, kVariableUnknownId);
  EXPECT_EQ(nth(fence, 2), nullptr);
  draw();
  ASSERT_TRUE(ed->action_mgr.undo());
  ASSERT_TRUE(ed->action_mgr.undo());
  // Two undos go back past the one-sided form and the brackets to both bars.
  EXPECT_EQ(dump(fence), "T0({x}V22V22)");
}

TEST_F(Commands, FrameChangeTakesTheInnermostBox) {
  start("\\B{\\T(57){\\B{\\T(57){\\B{\\C(x)}\\V(38,8)}}\\V(38,8)}}");
  ceq* outer = nth(ed->root, 0);
  ceq* inner = nth(nth(outer, 0), 0);
  caret(nth(inner, 0), nth(nth(inner, 0), 0));
  // The caret lies inside both frames; only the nearer one takes style 3, and the outer one keeps
  // 8.
  ASSERT_TRUE(ed->change_frame_type(3));
  EXPECT_EQ(node_info<cinfo_boxstyle>(nth(inner, 1))->frame_style, 3);
  EXPECT_EQ(node_info<cinfo_boxstyle>(nth(outer, 1))->frame_style, 8);
  ASSERT_TRUE(ed->action_mgr.undo());
  EXPECT_EQ(node_info<cinfo_boxstyle>(nth(inner, 1))->frame_style, 8);
}

// The fence and frame dialogs' change mode runs the change commands.
TEST_F(Commands, DialogsChangeTheTemplateAroundTheCaret) {
  // Stands in for the user and answers both dialogs at once with fixed choices.
  struct Answers : CancelDialogHost {
    bool fence_types(FenceDialogChoice& c) override {
      // Braces for the two sides; the last field, true here and in the frame answer, asks to
      // change the template around the caret and not to insert a new one.
      c = {kVariableLbrace, kVariableRbrace, 0, true};
      return true;
    }
    bool frame_types(int32_t, bool, FrameDialogChoice& c) override {
      c = {4, true};
      return true;
    }
  } answers;
  ed->dialogs = &answers;
  start("\\B{\\T(57){\\B{\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}\\V(38,8)}}");
  ceq* frame = nth(ed->root, 0);
  ceq* fence = nth(nth(frame, 0), 0);
  const std::string before = text();
  // This caret is inside the fence and, through it, inside the frame, so both commands find their
  // template without moving it.
  caret(nth(fence, 0), nth(nth(fence, 0), 0));
  ed->insert_template(kPaletteFence, 23);
  EXPECT_EQ(dump(fence), "T0({x}V7V8)");
  ed->insert_template(kPaletteBox, 9);
  EXPECT_EQ(node_info<cinfo_boxstyle>(nth(frame, 1))->frame_style, 4);
  // Each dialog answer makes exactly one undo step, which the two undo keys below take back.
  EXPECT_EQ(undos(), 2);
  keys("<UNDO><UNDO>");
  EXPECT_EQ(text(), before);
  // The host is a local of this test while the editor belongs to the fixture, so the link is cut
  // before the local goes away.
  ed->dialogs = nullptr;
}

// ---------------------------------------------------------------------------
// Every command: execute, then undo and redo three times over; each undo
// gives the text before, each redo the text after.

struct Case {
  // Also becomes part of the test's name, so no two cases may share it.
  const char* name;
  const char* content;
  // Puts the caret or selection in place and runs the command.
  bool (*run)(Commands& t, ceqn_editor& ed);
  // Changes the start equation by hand before the text before is taken.
  void (*prepare)(ceqn_editor& ed) = nullptr;
};
// Found by gtest when it prints a parameter; without it a failure would show the struct as raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Follows child indices down from the root: in kFence the path 1, 0 leads to the fence and then to
// its content slot. An empty path gives the root.
ceq* box_at(ceq* root, std::initializer_list<int> path) {
  ceq* n = root;
  for (int i : path) n = nth(n, i);
  return n;
}

// Selects everything in the root, from its start to its last child, with the caret at the far end.
// The old selection is cleared first, and block mode is switched on once all ends are set.
void select_root(ceqn_editor& ed) {
  ed.clear_selection();
  ed.sel_start_box = ed.sel_end_box = ed.root;
  ed.sel_start_node = nullptr;
  ed.sel_end_node = last_sibling(ed.root->child);
  ed.caret_box = ed.root;
  ed.caret_node = ed.sel_end_node;
  ed.block_mode = 1;
}

void caret_in(ceqn_editor& ed, ceq* box) {
  ed.clear_selection();
  ed.caret_box = box;
  // After the first child, or at the start when the box is empty and child is null.
  ed.caret_node = box->child;
}

// Letters, a fraction and a sign together, so that a format command has to go down into slots and
// deal with different node kinds in one step.
const char* const kMixed = "\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}\\C(+1)}";
const char* const kFence = "\\B{\\C(a)\\T(0,2){\\B{\\C(x)}\\V(3)\\V(4)}}";
// A two by two matrix with a full rule under row 0 and another right of column 0, so that every
// insertion or deletion has rules to adjust as well.
const char* const kMatrix2 =
    "\\B{\\T(47,2,2,0,0){\\HL(23,0,0,1)\\VL(22,0,0,1)\\R(0,0){\\B{\\C(a)}\\B{\\C(c)}}\\R(0,0){\\B{\\C(b)}\\B{"
    "\\C(d)}}}}";

class EveryCommand : public Commands, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryCommand, UndoAndRedoGiveTheTextsBeforeAndAfter) {
  const Case& c = GetParam();
  start(c.content);
  if (c.prepare) {
    // The change by hand is laid out before the first text is taken, so it counts as part of the
    // start and not of the command.
    c.prepare(*ed);
    ed->relayout_full(ed->root);
  }
  const std::string before = text();
  ASSERT_TRUE(c.run(*this, *ed));
  const std::string after = text();
  // A command without effect would pass every comparison below, so the texts have to differ.
  EXPECT_NE(after, before);
  // Repeating shows whether an action can be undone and redone again and again, without using up
  // or adding anything on the way.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(ed->action_mgr.undo());
    EXPECT_EQ(text(), before) << round;
    ASSERT_TRUE(ed->action_mgr.redo());
    EXPECT_EQ(text(), after) << round;
  }
}

const Case kCases[] = {
    {"bold", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_face_bits(1, 1); }},
    {"size", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_size_level(2); }},
    {"style", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_style(7); }},
    {"font", kMixed,
     [](Commands&, ceqn_editor& ed) {
       // Face and size are set in one command, each switched on by its own apply field, and a
       // single undo has to take both back.
       select_root(ed);
       font_choice f;
       f.face = "Arial";
       f.apply_face = true;
       f.point_size = 20;
       f.apply_size = true;
       return ed.apply_font(f);
     }},
    {"math default", "\\B{\\C(ab)}",
     [](Commands&, ceqn_editor& ed) {
       select_root(ed);
       return ed.apply_math_default_style();
     },
     [](ceqn_editor& ed) {
       // The letters first get style 7, so that going back to the default styles has something to
       // change.
       for (ceq* n = ed.root->child; n; n = n->next) ed.set_node_style(n, 7);
     }},
    {"colour", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_color(2); }},
    {"background", kMixed, [](Commands&, ceqn_editor& ed) { return ed.set_back_color(3, ed.root); }},
    {"align matrix", kMatrix2,
     [](Commands&, ceqn_editor& ed) {
       // The path leads to the matrix, its first column and its first cell.
       caret_in(ed, box_at(ed.root, {0, 0, 0}));
       return ed.set_alignment(3, 2, 1);
     }},
    {"align selection", "\\B{\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}\\C(c)}",
     [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_alignment(1, 2, 0); }},
    {"fence align", kFence,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {1, 0})); return ed.set_fence_align(4); }},
    {"root align", "\\B{\\T(11,0){\\B{\\C(x)}\\V(0)}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0})); return ed.set_root_align(2); }},
    {"script align", "\\B{\\C(x)\\T(16){\\B{\\C(i)}}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {1, 0})); return ed.set_script_align(5, 30); }},
    {"limit align", "\\B{\\T(35){\\B{\\C(x)}\\L(0,450)}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0})); return ed.set_largeop_align(1); }},
    {"fence height", kFence, [](Commands&, ceqn_editor& ed) { return ed.set_fence_height(nth(ed.root, 1), -4); }},
    {"line rule", "\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}",
     [](Commands&, ceqn_editor& ed) { return ed.set_box_line(ed.root->child, 8); }},
    {"line spacing", "\\M(0,0){\\B{\\C(a)}\\B{\\C(b)}}",
     [](Commands&, ceqn_editor& ed) {
       // The caret goes into the first line, and both spacing values change in one action.
       caret_in(ed, ed.root->child);
       return ed.set_line_spacing(cunit(kUnitPoint, 3), cunit(kUnitPoint, 6));
     }},
    {"add row", kMatrix2,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0, 0})); return ed.matrix_insert(1, 1); }},
    {"add column", kMatrix2,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 1, 1})); return ed.matrix_insert(2, 0); }},
    {"delete row", kMatrix2,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0, 0})); return ed.matrix_delete(1); }},
    {"delete column", kMatrix2,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 1, 0})); return ed.matrix_delete(2); }},
    {"change matrix", kMatrix2,
     [](Commands&, ceqn_editor& ed) {
       MatrixSettings s;
       // Rows grow from 2 to 3 while columns shrink from 2 to 1, so one undo has to remove new
       // cells and also restore a dropped column.
       s.rows = 3;
       s.columns = 1;
       return ed.matrix_change(nth(ed.root, 0), &s);
     }},
    {"nudge", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.nudge_down(); }},
    {"set nudge", kMixed, [](Commands&, ceqn_editor& ed) { select_root(ed); return ed.set_nudge(-40, 12); }},
    {"limit position", "\\B{\\T(31){\\B{\\C(f)}\\B{\\C(D)}\\I(0,1)}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 1})); return ed.change_limit_position(); }},
    {"integral form", "\\B{\\T(31){\\B{\\C(f)}\\B{\\C(D)}\\I(0,3)}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0})); return ed.change_integral_height(); }},
    {"frame", "\\B{\\T(57){\\B{\\C(x)}\\V(38,8)}}",
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {0, 0})); return ed.change_frame_type(2); }},
    {"fence sides", kFence,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {1, 0})); return ed.change_fence_type(7, -1); }},
    {"fence removal", kFence,
     [](Commands&, ceqn_editor& ed) { caret_in(ed, box_at(ed.root, {1, 0})); return ed.change_fence_type(-1, -1); }},
};

INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace et
