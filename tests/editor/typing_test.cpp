// Typing, new lines and their undo, driven by key scripts.
#include "core/symbol_codes.h"
#include "editor/delete_actions.h"
#include "editor_helpers.h"

namespace et {
namespace {

class Scripts : public ScriptTest {};

TEST_P(Scripts, GiveTreeAndHistory) { run_script(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Typing, Scripts,
    ::testing::Values(
        // One run of typing is one step; the signs become symbol characters.
        Script{"x+1", "{x<378>1}", 1, 0},
        Script{"a-b=c", "{a<291>b<187>c}", 1, 0},
        Script{"x+1<UNDO>", "{}", 0, 1},
        Script{"x+1<UNDO><REDO>", "{x<378>1}", 1, 0},
        // A caret move ends the run; typing after an undo starts a new one
        // and empties the redo stack.
        Script{"ab<L>c", "{acb}", 2, 0},
        Script{"ab<UNDO>c", "{c}", 1, 0},
        Script{"ab<UNDO>c<UNDO>", "{}", 0, 1},
        // Spaces: Space2 without Shift, SpaceShift with it.
        Script{"a b", "{a_5b}", 1, 0},
        Script{"a<S> b", "{a_6b}", 1, 0},
        // Typing over a selection replaces it; undo brings it back.
        Script{"abc<ALL>x", "{x}", 2, 0},
        Script{"abc<ALL>x<UNDO>", "{abc}", 1, 1},
        Script{"abc<ALL>x<UNDO><REDO>", "{x}", 2, 0},
        // New lines.
        Script{"ab<L><RET>", "M[{a}{b}]", 2, 0},
        Script{"ab<L><RET><UNDO>", "{ab}", 1, 1},
        Script{"ab<HOME><RET>", "M[{}{ab}]", 2, 0},
        Script{"ab<L><RET><RET><RET>", "M[{a}{}{}{b}]", 2, 0},
        Script{"ab<L><RET><RET><RET><UNDO>", "{ab}", 1, 1},
        Script{"ab<L><RET><RET><UNDO><REDO>", "M[{a}{}{b}]", 2, 0},
        Script{"x+1<RET>y<UNDO><UNDO><REDO>", "M[{x<378>1}{}]", 2, 1},
        Script{"ab<ALL><RET>", "M[{}{}]", 2, 0},
        Script{"ab<ALL><RET><UNDO>", "{ab}", 1, 1}));

TEST_F(EditorTest, TypedCharactersTakeTheirAutomaticStyles) {
  keys("x7-");
  ceq* b = ed->root;
  EXPECT_EQ(nth(b, 0)->style, 2);
  EXPECT_EQ(nth(b, 1)->style, 6);
  EXPECT_EQ(nth(b, 2)->id, 2);  // "-" is the minus sign of the symbol table
  EXPECT_EQ(nth(b, 2)->code, kSymMinus);
  EXPECT_EQ(nth(b, 2)->style, kStyleOperator);
  EXPECT_EQ(ed->caret_node, nth(b, 2));
  EXPECT_EQ(ed->modified, 1);
  EXPECT_EQ(ed->autosave_pending, 1);
}

TEST_F(EditorTest, ANewEditorHoldsOneEmptyBoxWithTheCaretInIt) {
  EXPECT_EQ(tree(), "{}");
  EXPECT_EQ(ed->caret_box, ed->root);
  EXPECT_EQ(ed->caret_node, nullptr);
  EXPECT_EQ(ed->block_mode, 0);
  EXPECT_EQ(undos(), 0);
  EXPECT_EQ(redos(), 0);
  EXPECT_EQ(ed->view_rate, 400);
  EXPECT_EQ(ed->show_controls, 1);
  EXPECT_EQ(ed->show_empty_slots, 1);
  // No multi-line box around the caret: no alignment.
  EXPECT_EQ(ed->cur_mask, 127u);
  EXPECT_EQ(ed->cur_halign, 0);
  EXPECT_EQ(ed->cur_valign, 0);
}

TEST_F(EditorTest, TheAlignmentOfTheLinesAroundTheCaretIsCurrent) {
  ceq* mb = celem_multibox::create(2, 1);
  add(mb, box_of("a"));
  set_tree(mb);
  EXPECT_EQ(ed->cur_mask, 255u);
  EXPECT_EQ(ed->cur_halign, 2);
  EXPECT_EQ(ed->cur_valign, 1);
}

TEST_F(EditorTest, EnterBetweenTwoCharactersSplitsTheBoxAndUndoJoinsIt) {
  keys("ab<L><RET>");
  ASSERT_EQ(ed->root->kind, kNodeMultibox);
  EXPECT_EQ(ed->caret_box, nth(ed->root, 1));
  EXPECT_EQ(ed->caret_node, nullptr);
  keys("<UNDO>");
  EXPECT_EQ(ed->caret_box, ed->root);
  EXPECT_EQ(ed->caret_node, nth(ed->root, 0));
}

TEST_F(EditorTest, EnterInsideATemplateSlotMakesTheSlotMultiLine) {
  ceq* b = box_of("");
  ceq* frac = add(b, templ(kTemplateVerticalFraction, 2, kVariableHorizontalLine));
  set_tree(b);
  caret_at(nth(frac, 0), nullptr);
  keys("a<RET>b");
  EXPECT_EQ(tree(), "{T6(M[{a}{b}]{}V23)}");
  keys("<UNDO><UNDO><UNDO>");
  EXPECT_EQ(tree(), "{T6({}{}V23)}");
}

TEST_F(EditorTest, UndoOfTypingOverASelectionSelectsItAgain) {
  keys("abc<L><S><L>x");
  EXPECT_EQ(tree(), "{axc}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{abc}");
  ASSERT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_box, ed->root);
  ceq* a = nth(ed->root, 0);
  ceq* b = nth(ed->root, 1);
  EXPECT_TRUE((ed->sel_start_node == a && ed->sel_end_node == b) ||
              (ed->sel_start_node == b && ed->sel_end_node == a));
}

}  // namespace
}  // namespace et

namespace et {
namespace {

// Typing lays out only what the keystroke changed; the result must be the
// full layout's.
TEST_F(EditorTest, TypingLaysOutAsAFullLayoutWould) {
  ed->layout_rate = ed->view_rate;  // drawn once: typing lays out only what it changes
  keys("sin x+y<RET>abc<L><L>2<HOME>f(t)");
  const std::vector<myrect> typed = boxes_of(ed->root);
  ed->relayout_full(ed->root);
  const std::vector<myrect> full = boxes_of(ed->root);
  ASSERT_EQ(typed.size(), full.size());
  for (size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(typed[i], full[i]) << i;
  EXPECT_EQ(nth(nth(ed->root, 0), 0)->style, 1);  // "sin" became a function name
}

}  // namespace
}  // namespace et
