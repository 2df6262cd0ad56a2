// Inserting templates at the caret: every kind with the arguments the
// palettes pass, selections taken in or removed, the "Western" order, the
// script alignment keys, the accent templates that wrap the node before the
// caret, the matrix built from the Matrix dialog's settings, and failures
// that must leave the equation as it was. QV_UPDATE_GOLDEN=1 writes the
// golden lines anew.
#include "editor_helpers.h"
#include "core/editorstate.h"
#include "editor/delete_actions.h"
#include "layout/insert.h"
#include "layout/templates/templates.h"
#include "platform/appsettings.h"
#include "platform/profile.h"
#include "tests/read_all.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace et {
namespace {

using insert_fn = std::function<bool(ceqn_editor_state*, ceqn_do_info*)>;
// The name serves as the key in the golden file and as the trace in failure messages, so two rows
// with one name would share one golden line, and a tab in a name would break the split at the
// first tab.
struct Row {
  std::string name;
  insert_fn insert;
};

// Every (kind, arguments) the template palettes pass, named "id(args)".
std::vector<Row> palette_rows() {
  std::vector<Row> rows;
  auto add_row = [&](std::string name, insert_fn f) { rows.push_back({std::move(name), std::move(f)}); };
  // A comma goes before each number but the first, which is told by the string still ending in the
  // opening parenthesis. So id 5 with 1 and 2 gives "5(1,2)", and an empty list gives "5()".
  auto arg = [](int id, std::initializer_list<int> a) {
    std::string s = std::to_string(id) + "(";
    for (int v : a) s += (s.back() == '(' ? "" : ",") + std::to_string(v);
    return s + ")";
  };
  // The first element spells out std::pair so that the braced ones after it take its type. The
  // lambda copies l and r by init-capture because structured bindings cannot be captured by plain
  // name in C++17, and a reference would dangle once the loop moves on.
  for (auto [l, r] : {std::pair{kVariableLparen, kVariableRparen}, {kVariableLbracket, kVariableRbracket},
                      {kVariableLbrace, kVariableRbrace}, {kVariableLangle, kVariableRangle},
                      {kVariableVerticalLine, kVariableVerticalLine},
                      {kVariableVerticalDoubleLine, kVariableVerticalDoubleLine},
                      {kVariableLbbracket, kVariableRbbracket}, {kVariableLopenbracket, kVariableRopenbracket}})
    add_row(arg(kTemplateLeftRight, {l, r}),
            [l = l, r = r](auto* e, auto* i) { return ctempl_left_right::insert(e, i, l, r); });
  for (int f : {kVariableLparen, kVariableLbracket, kVariableLbrace, kVariableLangle, kVariableVerticalLine})
    add_row(arg(kTemplateLeft, {f}), [f](auto* e, auto* i) { return ctempl_left::insert(e, i, f); });
  for (int f : {kVariableRparen, kVariableRbracket, kVariableRbrace, kVariableRangle, kVariableVerticalLine})
    add_row(arg(kTemplateRight, {f}), [f](auto* e, auto* i) { return ctempl_right::insert(e, i, f); });
  add_row(arg(kTemplateMid, {kVariableVerticalLine}),
          [](auto* e, auto* i) { return ctempl_mid::insert(e, i, kVariableVerticalLine); });
  add_row(arg(kTemplateVerticalFraction, {kVariableHorizontalLine}),
          [](auto* e, auto* i) { return ctempl_vertical_fraction::insert(e, i, kVariableHorizontalLine); });
  // These kinds take no argument beyond the editor and the record, so one function pointer type
  // fits them. As a std::map it is walked by ascending id, whatever the order of the entries here.
  const std::map<int, bool (*)(ceqn_editor_state*, ceqn_do_info*)> plain = {
      {kTemplateScriptVerticalFraction, ctempl_script_vertical_fraction::insert},
      {kTemplateDiagonalFraction, ctempl_diagonal_fraction::insert},
      {kTemplateScriptDiagonalFraction, ctempl_script_diagonal_fraction::insert},
      {kTemplateSlashFraction, ctempl_slash_fraction::insert},
      {kTemplateSqrt, ctempl_sqrt::insert},
      {kTemplateRootOf, ctempl_root_of::insert},
      {kTemplateDivision, ctempl_division::insert},
      {kTemplateDivisionQuotient, ctempl_division_quotient::insert},
      {kTemplateSubscriptSuperscript, ctempl_subscript_superscript::insert},
      {kTemplateSubscript, ctempl_subscript::insert},
      {kTemplateSuperscript, ctempl_superscript::insert},
      {kTemplateLsubscriptLsuperscript, ctempl_lsubscript_lsuperscript::insert},
      {kTemplateLsubscript, ctempl_lsubscript::insert},
      {kTemplateLsuperscript, ctempl_lsuperscript::insert},
      {kTemplateUnderOverScript, ctempl_under_over_script::insert},
      {kTemplateUnderScript, ctempl_under_script::insert},
      {kTemplateOverScript, ctempl_over_script::insert},
      {kTemplateOpSubSuper, ctempl_op_sub_super::insert},
      {kTemplateOpSub, ctempl_op_sub::insert},
      {kTemplateOpSuper, ctempl_op_super::insert},
      {kTemplateOpUnderOver, ctempl_op_under_over::insert},
      {kTemplateOpUnder, ctempl_op_under::insert},
      {kTemplateOpOver, ctempl_op_over::insert},
      {kTemplateBuildrel, ctempl_buildrel::insert},
      {kTemplateSlotFull, ctempl_slot_full::insert},
      {kTemplateSlotSymbol, ctempl_slot_symbol::insert},
      {kTemplateRsqrt, ctempl_rsqrt::insert},
      {kTemplateRrootOf, ctempl_rroot_of::insert},
  };
  // The empty list gives names such as "11()". The pointer f is copied into the lambda, since the
  // map is local and gone when the rows are run.
  for (auto [id, f] : plain) add_row(arg(id, {}), [f = f](auto* e, auto* i) { return f(e, i); });
  using integral_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*, int32_t, int32_t, int32_t);
  const std::pair<int, integral_fn> integrals[] = {{kTemplateIntBox, ctempl_int_box::insert},
                                                   {kTemplateIntUnderBox, ctempl_int_under_box::insert},
                                                   {kTemplateIntSubBox, ctempl_int_sub_box::insert},
                                                   {kTemplateIntUnderOverBox, ctempl_int_under_over_box::insert},
                                                   {kTemplateIntSubSuperBox, ctempl_int_sub_super_box::insert}};
  // Two values of st, four pairs of shape and n and five functions make 40 rows. The name lists
  // the arguments in call order, so st 1 with the pair {0, 2} ends in "(1,0,2)".
  for (int st : {0, 1})
    for (auto [shape, n] : {std::pair{0, 1}, {0, 2}, {1, 1}, {1, 2}})
      for (auto [id, f] : integrals)
        add_row(arg(id, {st, shape, n}), [st, shape = shape, n = n, f = f](auto* e, auto* i) { return f(e, i, st, shape, n); });
  using operator_fn = bool (*)(ceqn_editor_state*, ceqn_do_info*, int32_t, int32_t);
  const std::pair<int, operator_fn> operators[] = {{kTemplateOpBox, ctempl_op_box::insert},
                                                   {kTemplateOpUnderBox, ctempl_op_under_box::insert},
                                                   {kTemplateOpUnderOverBox, ctempl_op_under_over_box::insert},
                                                   {kTemplateOpSubBox, ctempl_op_sub_box::insert},
                                                   {kTemplateOpSubSuperBox, ctempl_op_sub_super_box::insert}};
  // Five codes by five functions make 25 rows; the last argument is 1 throughout and is part of
  // the name.
  for (int code : {450, 389, 145, 84, 86})
    for (auto [id, f] : operators) add_row(arg(id, {code, 1}), [code, f = f](auto* e, auto* i) { return f(e, i, code, 1); });
  // Each pair feeds two rows, the first id to the template over the box and the second to the one
  // under it. The two line styles are the same id on both sides, while brace, parenthesis and
  // bracket have an id for each side.
  for (auto [over, under] : {std::pair{kVariableHorizontalLine, kVariableHorizontalLine},
                            {kVariableHorizontalDoubleLine, kVariableHorizontalDoubleLine},
                            {kVariableOverbrace, kVariableUnderbrace}, {kVariableOverparen, kVariableUnderparen},
                            {kVariableOverbracket, kVariableUnderbracket}}) {
    add_row(arg(kTemplateOver, {over}), [over = over](auto* e, auto* i) { return ctempl_over::insert(e, i, over); });
    add_row(arg(kTemplateUnder, {under}),
            [under = under](auto* e, auto* i) { return ctempl_under::insert(e, i, under); });
  }
  // The lower shape is passed as the upper id plus one, so this loop depends on the numbering of
  // the variable ids. Renumbering them so that a pair is no longer adjacent would hand the lower
  // template a different shape.
  for (int b : {kVariableOverbrace, kVariableOverparen, kVariableOverbracket}) {
    add_row(arg(kTemplateUpperHorizontal, {b}),
            [b](auto* e, auto* i) { return ctempl_upper_horizontal::insert(e, i, b); });
    add_row(arg(kTemplateLowerHorizontal, {b + 1}),
            [b](auto* e, auto* i) { return ctempl_lower_horizontal::insert(e, i, b + 1); });
  }
  for (int a : {kVariableRightarrow, kVariableLeftarrow, kVariableLeftrightarrow, kVariableRightHarpoonUp,
                kVariableLeftHarpoonUp}) {
    add_row(arg(kTemplateOverarrow, {a}), [a](auto* e, auto* i) { return ctempl_overarrow::insert(e, i, a); });
    add_row(arg(kTemplateCenterarrow, {a}), [a](auto* e, auto* i) { return ctempl_centerarrow::insert(e, i, a); });
  }
  // Apart from the loop above because the arrow under the box takes the downward harpoons, where
  // the over and centre ones take the upward.
  for (int a : {kVariableRightarrow, kVariableLeftarrow, kVariableLeftrightarrow, kVariableRightHarpoonDown,
                kVariableLeftHarpoonDown})
    add_row(arg(kTemplateUnderarrow, {a}), [a](auto* e, auto* i) { return ctempl_underarrow::insert(e, i, a); });
  for (int a : {kVariableRightarrow, kVariableLeftarrow, kVariableLeftrightarrow, kVariableLrightSleftArrows}) {
    add_row(arg(kTemplateArrowOverBox, {a}), [a](auto* e, auto* i) { return ctempl_arrow_over_box::insert(e, i, a); });
    add_row(arg(kTemplateArrowUnderBox, {a}),
            [a](auto* e, auto* i) { return ctempl_arrow_under_box::insert(e, i, a); });
    add_row(arg(kTemplateArrowUnderOverBox, {a}),
            [a](auto* e, auto* i) { return ctempl_arrow_under_over_box::insert(e, i, a); });
  }
  // Columns come before rows, in the name as in the call: with kTemplateMatrix being 47, the first
  // row is "47(2,1,1,0)", two columns by one row.
  for (auto [c, r] : {std::pair{2, 1}, {1, 2}, {2, 2}, {3, 1}, {1, 3}, {3, 3}, {4, 1}, {1, 4}, {4, 4}})
    add_row(arg(kTemplateMatrix, {c, r, 1, 0}),
            [c = c, r = r](auto* e, auto* i) { return ctempl_matrix::insert(e, i, c, r, 1, 0); });
  for (int style : {0, 5, 1, 2, 3, 4, 7, 9})
    add_row(arg(kTemplateBox, {style}), [style](auto* e, auto* i) { return ctempl_box::insert(e, i, style); });
  for (int stroke : {23, 37, 21, 36, 25, 22, 24})
    add_row(arg(kTemplateNegate, {stroke}), [stroke](auto* e, auto* i) { return ctempl_negate::insert(e, i, stroke); });
  return rows;
}

using qvtest::read_all;

// The size level a child takes at insertion, by its role: a box by its box
// id (main, lower, upper, operator), a large-operator or integral glyph at
// the symbol level, and every stretchy symbol (the small fractions' bar and
// the arrows too), accent and wide symbol at the template's level, as a size
// change and a file read give them.
int32_t role_level(const ceq* c, int32_t L) {
  // Box ids without a case of their own, the main box among them, fall to the default and keep L.
  // Only ids 1, 2 and 4 change the level.
  if (c->kind == kNodeBox) {
    switch (c->id) {
      case 1: case 2: return script_size_level(L);
      case 4: return symbol_size_level(L);
      default: return L;
    }
  }
  if (c->kind == kNodeLargeop || c->kind == kNodeIntegral) return symbol_size_level(L);
  return L;
}

// The fixture for the insertion tests. It puts back the application settings that tests change,
// since those are shared by the whole process, and it holds one do-info that a test may fill
// several times.
class TemplateInsert : public EditorTest {
 protected:
  // The copy is taken after the base set-up, so what is restored later is the state each test body
  // really started from.
  void SetUp() override {
    EditorTest::SetUp();
    saved_ = qv::app_settings();
  }
  // The reverse order of SetUp: the settings go back before the base class takes the editor down,
  // and a test that stopped at a failed ASSERT is still followed by this.
  void TearDown() override {
    qv::app_settings() = saved_;
    EditorTest::TearDown();
  }
  // The record pointer says nothing of its own type, so the cast is made only when kind is 1, the
  // value a successful insertion leaves. With another kind the result is null, and callers that
  // read through it rely on the insertion having been asserted first.
  cinfo_do_insert_template* record() {
    return info.kind == 1 ? static_cast<cinfo_do_insert_template*>(info.record) : nullptr;
  }
  // The removal a record holds is the caller's: the commands keep it for
  // undo; here it is freed at once.
  static void drop_removal(ceqn_do_info& i) {
    // The dynamic_cast passes over a null record or one of another type. Clearing the pointer
    // after the delete keeps the record from pointing at freed memory and makes a second call do
    // nothing.
    if (auto* r = dynamic_cast<cinfo_do_insert*>(i.record)) {
      delete r->block_delete;
      r->block_delete = nullptr;
    }
  }
  qv::AppSettings saved_;
  ceqn_do_info info;
};

// Each row runs twice from an empty box: first with the default attributes, where the written text
// is compared with the golden line, then with changed attributes, where the nodes themselves are
// examined.
TEST_F(TemplateInsert, EveryPaletteKindFromAnEmptyBox) {
  const std::string path = std::string(QV_TEST_DATA) + "/editor/template_inserts.golden";
  std::map<std::string, std::string> golden;
  {
    // A line is split at its first tab into name and text, so later tabs stay in the text. Lines
    // without a tab are skipped.
    std::istringstream in(read_all(path));
    for (std::string line; std::getline(in, line);)
      if (const size_t tab = line.find('\t'); tab != std::string::npos) golden[line.substr(0, tab)] = line.substr(tab + 1);
  }
  std::string written;
  for (const Row& row : palette_rows()) {
    SCOPED_TRACE(row.name);
    // The text from the default attributes.
    set_tree(box_of(""));
    ceqn_do_info plain_info;
    ASSERT_TRUE(row.insert(ed.get(), &plain_info));
    ed->relayout(ed->root);
    const std::string got = text();
    written += row.name + "\t" + got + "\n";
    // The comparison is an EXPECT so that the loop goes on after a mismatch. A golden update
    // depends on that: changed rows fail here, yet the text gathered in written still reaches the
    // file at the end.
    EXPECT_EQ(got, golden[row.name]);

    // Attributes and caret from an editor at level 1, fixed size, colour 3.
    set_tree(box_of(""));
    // Values unlike the defaults, so that a node which failed to take over the level, the flag or
    // the colour shows up in the checks below.
    ed->cur_size_level = 1;
    ed->cur_flags = kCeqExplicitLevel;
    ed->cur_color = 3;
    ceqn_do_info info2;
    ASSERT_TRUE(row.insert(ed.get(), &info2));
    ceq* t = ed->root->child;
    // The template must be the only node in the root; the return on failure matters, as the lines
    // below read through t.
    ASSERT_TRUE(t && t->kind == kNodeTemplate && !t->next);
    ASSERT_EQ(info2.kind, 1);
    EXPECT_EQ(static_cast<cinfo_do_insert*>(info2.record)->node, t);
    // Nothing was selected, so there is no removal to record and none to free.
    EXPECT_EQ(static_cast<cinfo_do_insert*>(info2.record)->block_delete, nullptr);
    EXPECT_EQ(t->size_level, 1);
    // The caret at the start of the target box: the numerator of 6, the
    // upper boxes of 7 and 40 in the Western order, the first cell of a
    // matrix, else the first box.
    const bool second = t->id == kTemplateVerticalFraction || t->id == kTemplateScriptVerticalFraction ||
                        t->id == kTemplateArrowUnderOverBox;
    EXPECT_EQ(ed->caret_box, t->id == kTemplateMatrix ? get_matrix_first_box(t) : nth(t, second ? 1 : 0));
    EXPECT_EQ(ed->caret_node, nullptr);
    EXPECT_EQ(ed->block_mode, 0);
    // Gathers the nodes whose flag and colour are checked: the template, its direct children and,
    // for a matrix, the cells one step further down.
    std::vector<ceq*> nodes = {t};
    for (ceq* c = t->child; c; c = c->next) {
      nodes.push_back(c);
      // The children of a matrix are its columns, which hold the cells: three columns by two rows
      // dump as three R groups of two cells. They have no role as boxes, so they are expected at
      // the template's own level and not through role_level.
      if (t->id == kTemplateMatrix) {
        EXPECT_EQ(c->size_level, 1);
        for (ceq* cell = c->child; cell; cell = cell->next) nodes.push_back(cell);
      } else {
        EXPECT_EQ(c->size_level, role_level(c, 1)) << "child kind " << c->kind << " id " << c->id;
      }
    }
    for (ceq* n : nodes) {
      EXPECT_TRUE(n->flags & kCeqExplicitLevel);
      EXPECT_EQ(n->color, 3);
    }
    ed->relayout(ed->root);
  }
  // Written in one go after the last row, so an ASSERT that ends the test early leaves the old
  // file alone. Binary mode keeps the line ends as plain newlines on Windows too.
  if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << written;
}

TEST_F(TemplateInsert, KeptSelectionMovesIntoTheTargetAndStaysSelected) {
  for (const int keep : {1, 0}) {
    qv::app_settings().keep_selection = keep;
    set_tree(box_of("abcd"));
    ceq* a = nth(ed->root, 0);
    // Each end of a selection is a box and the node before the position, null meaning the start of
    // the box. From after a to after c therefore takes in b and c but not a.
    select(ed->root, a, ed->root, nth(ed->root, 2));  // "bc"
    ceqn_do_info rec;
    ASSERT_TRUE(ctempl_vertical_fraction::insert(ed.get(), &rec, kVariableHorizontalLine));
    ceq* frac = nth(ed->root, 1);
    ceq* numerator = nth(frac, 1);
    auto* r = static_cast<cinfo_do_insert_template*>(rec.record);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->node, frac);
    // The removal is recorded with either setting: the selected nodes leave the line even when
    // they are not put into the numerator.
    EXPECT_NE(r->block_delete, nullptr);
    EXPECT_EQ(ed->caret_box, numerator);
    EXPECT_EQ(ed->caret_node, nullptr);
    if (keep) {
      EXPECT_EQ(tree(), "{aT6({}{bc}V23)d}");
      EXPECT_EQ(ed->block_mode, 1);
      EXPECT_EQ(ed->sel_start_box, numerator);
      EXPECT_EQ(ed->sel_end_box, numerator);
      EXPECT_EQ(ed->sel_start_node, nullptr);
      // The end is again the node before the position, so node 1 of the numerator, the c, closes
      // the selection around both characters.
      EXPECT_EQ(ed->sel_end_node, nth(numerator, 1));
    } else {
      EXPECT_EQ(tree(), "{aT6({}{}V23)d}");
      EXPECT_EQ(ed->block_mode, 0);
    }
    ed->relayout(ed->root);
    // The do-info keeps the removal for the command that undoes it.
    drop_removal(rec);
  }
}

TEST_F(TemplateInsert, MovedNodesTakeTheLevelOfTheirNewBox) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  // From the box start to after node 2: both characters and the fraction, so the move has to reach
  // a node with boxes of its own.
  select(ed->root, nullptr, ed->root, nth(ed->root, 2));
  ASSERT_TRUE(ctempl_superscript::insert(ed.get(), &info));
  ceq* script = nth(nth(ed->root, 0), 0);
  EXPECT_EQ(dump(script), "{abT6({x}{y}V23)}");
  EXPECT_EQ(script->size_level, 1);
  for (ceq* n = script->child; n; n = n->next) EXPECT_EQ(n->size_level, 1);
  // The fraction's boxes are at the level of the fraction itself, 1, not one step smaller: the
  // level of the new slot is carried down through the nested template.
  EXPECT_EQ(nth(nth(script, 2), 0)->size_level, 1);  // the fraction's boxes follow
  ed->relayout(ed->root);
  drop_removal(info);
}

TEST_F(TemplateInsert, LinesMovedIntoASlotStandAtItsLevel) {
  // The whole equation, lines of it, into a superscript (Ctrl+H): the lines
  // are at the slot's level with everything on them, as the file reads
  // them; a character typed over a selection there takes that level too.
  set_tree(read_tree("\\M(0,0){\\B{\\S(378)\\C(a)}\\B{\\C(b)}}"));
  keys("<ALL>");
  // The shortcut handler is called directly, so Ctrl is set in the key state by hand for this one
  // call. It is cleared again so that the plus typed below does not count as a Ctrl combination.
  ed->keys.ctrl = true;
  ASSERT_TRUE(ed->handle_ctrl_shortcut('H'));
  ed->keys.ctrl = false;
  ceq* lines = nth(nth(ed->root, 0), 0);
  ASSERT_EQ(lines->kind, kNodeMultibox) << tree();
  EXPECT_EQ(lines->size_level, 1);
  for (ceq* line = lines->child; line; line = line->next) {
    EXPECT_EQ(line->size_level, 1);
    for (ceq* n = line->child; n; n = n->next) EXPECT_EQ(n->size_level, 1);
  }
  // From the start of the first line to the start of the second, so the typed character replaces
  // the first line's content inside the slot.
  select(lines->child, nullptr, lines->child->next, nullptr);
  keys("+");
  ed->relayout(ed->root);
  // Writing the tree, reading it back and writing it again must give the same text, which it would
  // not if a level in the tree differed from what the reader gives that place. The second tree is
  // not attached to the editor, so the test frees it.
  ceq* again = read_tree(text());
  ASSERT_TRUE(again);
  EXPECT_EQ(qvf(*ed, again), text());
  delete_node_tree(again);
}

TEST_F(TemplateInsert, WesternOrderChoosesTheTarget) {
  // The two numbers are child indexes in the new template. The name is the template id as text and
  // is used only in failure messages.
  struct Case {
    const char* name;
    std::function<bool(ceqn_editor_state*, ceqn_do_info*)> insert;
    int western;  // target child with "Western" 1
    int eastern;  // and with 0
  };
  // The first three go to child 1 in the Western order and child 0 otherwise, 52 goes the opposite
  // way, and 12 has the same target in both, showing that the setting does not touch it.
  const Case cases[] = {
      {"6", [](auto* e, auto* i) { return ctempl_vertical_fraction::insert(e, i, kVariableHorizontalLine); }, 1, 0},
      {"7", [](auto* e, auto* i) { return ctempl_script_vertical_fraction::insert(e, i); }, 1, 0},
      {"40", [](auto* e, auto* i) { return ctempl_arrow_under_over_box::insert(e, i, kVariableRightarrow); }, 1, 0},
      {"52", [](auto* e, auto* i) { return ctempl_buildrel::insert(e, i); }, 0, 1},
      {"12", [](auto* e, auto* i) { return ctempl_root_of::insert(e, i); }, 0, 0},
  };
  for (const Case& c : cases) {
    for (const int western : {1, 0}) {
      qv::app_settings().western = western;
      set_tree(box_of("xy"));
      select(ed->root, nullptr, ed->root, nth(ed->root, 1));
      ceqn_do_info rec;
      ASSERT_TRUE(c.insert(ed.get(), &rec)) << c.name;
      ceq* t = nth(ed->root, 0);
      ceq* target = nth(t, western ? c.western : c.eastern);
      EXPECT_EQ(ed->caret_box, target) << c.name << " western " << western;
      // That the selected text arrives in the target also needs keep_selection to be on; the test
      // does not set it and counts on the starting value.
      EXPECT_EQ(dump(target), "{xy}") << c.name << " western " << western;
      drop_removal(rec);
    }
  }
}

TEST_F(TemplateInsert, TwoLinesArriveAsAMultiLineNumerator) {
  set_tree(read_tree("\\M(0,0){\\B{\\C(ab)}\\B{\\C(cd)}}"));
  ceq* l1 = nth(ed->root, 0);
  ceq* l2 = nth(ed->root, 1);
  // From after a in the first line to after c in the second, so the selection spans the line break
  // as well as the two characters.
  select(l1, nth(l1, 0), l2, nth(l2, 0));  // "b" and "c"
  ASSERT_TRUE(ctempl_vertical_fraction::insert(ed.get(), &info, kVariableHorizontalLine));
  EXPECT_EQ(tree(), "{aT6({}M[{b}{c}]V23)d}");
  // The removal joined what was left of the two lines, a and d, into a single line around the
  // fraction. The root's children are now nodes of that line, with the fraction at index 1.
  ceq* numerator = nth(nth(ed->root, 1), 1);
  ASSERT_EQ(numerator->kind, kNodeMultibox);
  // Selected line by line, from the start of the first.
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_box, numerator->child);
  EXPECT_EQ(ed->sel_end_box, numerator->child->next);
  EXPECT_EQ(ed->sel_end_node, numerator->child->next->child);
  EXPECT_EQ(ed->caret_box, numerator->child);
  ed->relayout(ed->root);
  // What was made reads back as it is.
  ceq* again = read_tree(text());
  ASSERT_TRUE(again);
  EXPECT_EQ(qvf(*ed, again), text());
  delete_node_tree(again);
  drop_removal(info);
}

TEST_F(TemplateInsert, AnEmptySelectionIsACaret) {
  // From the box start to the same start, in a box that is not the root.
  set_tree(box_of("ab"));
  ceq* t = add(ed->root, templ(kTemplateSlotFull, 1));
  add(nth(t, 0), plain('x'));
  select(nth(t, 0), nullptr, nth(t, 0), nullptr);
  // Cleared after the tree is built, so that the check for 1 below sees the mark made by the
  // insertion and not one left by the set-up.
  ed->modified = 0;
  ASSERT_TRUE(ctempl_sqrt::insert(ed.get(), &info));
  EXPECT_EQ(tree(), "{abT58({T11({}V0)x})}");
  // A selection with equal ends must not count as a removal, or undo would be given an empty one;
  // the root sign simply goes in before the x.
  EXPECT_EQ(record()->block_delete, nullptr);
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(ed->modified, 1);
  EXPECT_EQ(ed->attributes_stale, 1);
  ed->relayout(ed->root);
}

TEST_F(TemplateInsert, ScriptsReadTheAlignmentKeysOfTheirLevel) {
  // The plain keys serve level 0, and those with 1 or 2 in the name serve these levels. No value
  // key is written for level 2, so its cases expect 0, which also shows that it does not fall back
  // on the 7 of the plain key.
  qv::profile().write_int(qv::kAppSection, "sbalign", 1);
  qv::profile().write_int(qv::kAppSection, "sbalign1", 5);
  qv::profile().write_int(qv::kAppSection, "sbalign1val", -20);
  qv::profile().write_int(qv::kAppSection, "sbalign2", 3);
  qv::profile().write_int(qv::kAppSection, "sbalignval", 7);
  struct Case {
    int32_t level;
    int32_t mode;
    int32_t value;
  };
  // Level 4 must read the same keys as level 1, level 10 the same as level 2, and level 3 those of
  // level 0.
  for (const Case c : {Case{0, 1, 7}, Case{1, 5, -20}, Case{4, 5, -20}, Case{2, 3, 0}, Case{10, 3, 0}, Case{3, 1, 7}}) {
    for (auto insert : {ctempl_subscript::insert, ctempl_superscript::insert, ctempl_subscript_superscript::insert,
                        ctempl_lsubscript::insert}) {
      set_tree(box_of("x"));
      caret_at(ed->root, ed->root->child);
      ed->cur_size_level = c.level;
      ASSERT_TRUE(insert(ed.get(), &info));
      // The caret stood after the x, so the new template is the node that follows it.
      auto* align = node_info<cinfo_align>(ed->root->child->next);
      ASSERT_TRUE(align);
      EXPECT_EQ(align->align_a, c.mode) << "level " << c.level;
      EXPECT_EQ(align->align_c, c.value) << "level " << c.level;
    }
  }
  // Templates that are no scripts read none of them.
  set_tree(box_of(""));
  ASSERT_TRUE(ctempl_left::insert(ed.get(), &info, kVariableLparen));
  // The 2 differs from the 1, 5 and 3 written above, so reading any of the script keys by mistake
  // would show.
  EXPECT_EQ(node_info<cinfo_align>(ed->root->child)->align_a, 2);  // the "valign" default
}

TEST_F(TemplateInsert, AccentTemplatesWrapTheBaseWithItsScripts) {
  set_tree(read_tree("\\B{\\C(ax)\\T(16){\\B{\\C(i)}}\\T(17){\\B{\\C(2)}}}"));
  ceq* x = nth(ed->root, 1);
  ceq* sup = nth(ed->root, 3);
  // The caret is after the superscript. Going back from there, the wrap must pass over both
  // scripts to their base x and stop before the a.
  caret_at(ed->root, sup);
  ASSERT_TRUE(ctempl_upper_accent::insert(ed.get(), &info, kAccentTypeBar));
  EXPECT_EQ(tree(), "{aT49({xT16({i})T17({2})}?6)}");
  ceq* t = nth(ed->root, 1);
  EXPECT_EQ(ed->caret_box, ed->root);
  // The caret ends up behind the new template in the outer box, unlike the box templates, which
  // leave it inside their target.
  EXPECT_EQ(ed->caret_node, t);
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(record()->node, t);
  // There is a removal although nothing was selected, because the base and its scripts were taken
  // out of the line to be wrapped.
  ASSERT_NE(record()->block_delete, nullptr);
  // The box holds copies; the originals went with the removal.
  EXPECT_NE(nth(nth(t, 0), 0), x);
  ed->relayout(ed->root);
  drop_removal(info);

  // A prime on a superscript wraps it with its base; at a box start, or
  // with a selection, nothing happens.
  set_tree(read_tree("\\B{\\C(y)\\T(17){\\B{\\C(2)}}}"));
  caret_at(ed->root, nth(ed->root, 1));
  ASSERT_TRUE(ctempl_right_accent::insert(ed.get(), &info, kAccentTypePrime));
  EXPECT_EQ(tree(), "{T50({yT17({2})}?6)}");
  drop_removal(info);
  const std::string before = tree();
  caret_at(ed->root, nullptr);
  // A fresh do-info, because the fixture's still has kind 1 from the insertion above and could not
  // show that these calls left theirs untouched.
  ceqn_do_info none;
  EXPECT_FALSE(ctempl_upper_accent::insert(ed.get(), &none, kAccentTypeBar));
  EXPECT_FALSE(ctempl_left_accent::insert(ed.get(), &none, kAccentTypeBackPrime));
  select(ed->root, nullptr, ed->root, ed->root->child);
  EXPECT_FALSE(ctempl_right_accent::insert(ed.get(), &none, kAccentTypePrime));
  EXPECT_EQ(none.kind, 0);
  EXPECT_EQ(tree(), before);
}

TEST_F(TemplateInsert, FailuresLeaveTheEquationAsItWas) {
  set_tree(read_tree("\\B{\\C(ab)\\T(6){\\B{\\C(x)}\\B{\\C(y)}\\V(23)}}"));
  const std::string before = text();
  // The overbar palette's values 82, 81 and 93 name no bar of the template.
  caret_at(ed->root, nth(ed->root, 0));
  for (int32_t bar : {82, 81, 93}) EXPECT_FALSE(ctempl_under::insert(ed.get(), &info, bar));
  // Zero columns must be refused even though the row count is valid.
  EXPECT_FALSE(ctempl_matrix::insert(ed.get(), &info, 0, 2, 1, 0));
  EXPECT_EQ(info.kind, 0);
  // A kept selection whose removal fails: the bar chosen alone cannot be
  // removed, and the copy made of it goes.
  ceq* frac = nth(ed->root, 2);
  // The selection is made first and the caret then moved by hand to the fraction's bar, its child
  // 2 after the two boxes. The order matters, as the failing removal depends on that caret.
  select(ed->root, nullptr, ed->root, nth(ed->root, 1));
  ed->caret_box = ed->root;
  ed->caret_node = nth(frac, 2);
  qv::app_settings().keep_selection = 1;
  EXPECT_FALSE(ctempl_sqrt::insert(ed.get(), &info));
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(text(), before);
  // No caret at all.
  ed->clear_selection();
  ed->caret_box = nullptr;
  EXPECT_FALSE(ctempl_sqrt::insert(ed.get(), &info));
  EXPECT_EQ(text(), before);
}

TEST_F(TemplateInsert, MatrixFromSettingsClampsItsRules) {
  MatrixSettings s;
  s.columns = 3;
  s.rows = 2;
  s.row_alignment = 2;
  s.column_alignment = 5;
  s.same_width = 1;
  // The first number marks the rule as present, the last is where it starts and the third where it
  // ends. With three columns, 0 to 2, the span 1 to 4 becomes 1 to 2. The array index is the row
  // the rule belongs to, which is why index 2 is dropped with two rows.
  s.horizontal[0] = {1, 3, 4, 1};   // columns 1 to 4, cut at the last column
  s.horizontal[1] = {1, 0, 0, 0};   // below the last row: kept
  s.horizontal[2] = {1, 0, 0, 2};   // beyond the rows: dropped
  s.vertical[1] = {1, 0, 1, 0};     // rows 0 to 1
  s.vertical[2] = {1, 0, 5, 7};     // starts beyond the rows: dropped
  s.vertical[0] = {0, 0, 0, 1};     // not present
  ceq* m = ctempl_matrix::create_from_settings(s);
  ASSERT_TRUE(m);
  auto* info_m = node_info<cinfo_matrix>(m);
  EXPECT_EQ(info_m->rows, 2);
  EXPECT_EQ(info_m->columns, 3);
  EXPECT_EQ(info_m->align_row, 2);
  EXPECT_EQ(info_m->align_column, 5);
  EXPECT_EQ(info_m->flag_a, 1);
  struct Rule {
    bool horizontal;
    int index;
    bool present;
    int32_t a, b;
  };
  for (const Rule r : {Rule{true, 0, true, 1, 2}, Rule{true, 1, true, 0, 0}, Rule{true, 2, false, 0, 0},
                       Rule{false, 0, false, 0, 0}, Rule{false, 1, true, 0, 1}, Rule{false, 2, false, 0, 0}}) {
    // Preset to -1, which no expected span contains, so a rule that is returned without its ends
    // being filled in fails the comparison.
    int32_t a = -1, b = -1;
    ceq* line = nullptr;
    if (r.horizontal) info_m->get_hline(r.index, &a, &b, &line);
    else info_m->get_vline(r.index, &a, &b, &line);
    EXPECT_EQ(line != nullptr, r.present) << r.horizontal << r.index;
    // For an absent rule only the null line is checked; its ends mean nothing.
    if (!line) continue;
    EXPECT_EQ(line->parent, m);
    EXPECT_EQ(line->id, r.horizontal ? kVariableHorizontalLine : kVariableVerticalLine);
    EXPECT_EQ(a, r.a);
    EXPECT_EQ(b, r.b);
  }
  // This matrix was built on its own and not inserted, so the test has to free it.
  delete_node_tree(m);
  s.rows = 0;
  EXPECT_EQ(ctempl_matrix::create_from_settings(s), nullptr);
  // Inserted like every template: into the first cell.
  s.rows = 2;
  set_tree(box_of("z"));
  select(ed->root, nullptr, ed->root, ed->root->child);
  ASSERT_TRUE(ctempl_matrix::insert_from_settings(ed.get(), &info, s));
  // Three column groups of two cells each, with the selected z in the first cell of the first
  // column. The dump does not show the rules.
  EXPECT_EQ(tree(), "{T47(R[{z}{}]R[{}{}]R[{}{}])}");
  EXPECT_EQ(ed->caret_box, get_matrix_first_box(ed->root->child));
  ed->relayout(ed->root);
  drop_removal(info);
}

}  // namespace
}  // namespace et
