// Backspace, Delete and the removal of block selections.
#include "editor_helpers.h"
#include "editor/delete_actions.h"
#include "layout/elements.h"

namespace et {
namespace {

class DeleteScripts : public ScriptTest {};

TEST_P(DeleteScripts, GiveTreeAndHistory) { run_script(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Deletion, DeleteScripts,
    ::testing::Values(
        // A burst of Backspaces is one step; the one that finds nothing
        // fails and is not recorded.
        Script{"ab<BS><BS><BS>", "{}", 2, 0},
        Script{"ab<BS><BS><BS><UNDO>", "{ab}", 1, 1},
        Script{"ab<L><BS>", "{b}", 2, 0},
        Script{"abc<L><L><DEL><DEL><DEL>", "{a}", 2, 0},
        // A caret move between deletions separates them.
        Script{"abc<BS><L><BS>", "{b}", 3, 0},
        // Joining lines ends a run of Backspaces.
        Script{"a<RET>bc<BS><BS><BS><BS>", "{}", 6, 0},
        Script{"a<RET>b<HOME><BS>", "{ab}", 4, 0},
        Script{"a<RET>b<HOME><BS><UNDO>", "M[{a}{b}]", 3, 1},
        Script{"a<RET>b<HOME><BS><UNDO><REDO>", "{ab}", 4, 0},
        Script{"a<RET>b<L><L><DEL>", "{ab}", 4, 0},
        Script{"a<RET>b<RET>c<HOME><L><L><BS>", "M[{ab}{c}]", 6, 0},
        Script{"a<RET>b<RET>c<HOME><L><L><BS><UNDO>", "M[{a}{b}{c}]", 5, 1},
        // Backspace at the start of a box that is not a line fails.
        Script{"<BS><DEL>", "{}", 0, 0},
        Script{"ab<ALL><BS>", "{}", 2, 0},
        Script{"ab<ALL><BS><UNDO><REDO>", "{}", 2, 0}));

TEST_F(EditorTest, UndoOfBackspacesSelectsWhatComesBack) {
  keys("ab<BS><BS><UNDO>");
  ASSERT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_start_node, nullptr);
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 1));
  // The caret between a and b; Backspace removes a, and undo puts it first.
  set_tree(box_of("ab"));
  caret_at(ed->root, nth(ed->root, 0));
  ceq* b = nth(ed->root, 1);
  keys("<BS><UNDO>");
  EXPECT_EQ(tree(), "{ab}");
  EXPECT_EQ(nth(ed->root, 1), b);
  EXPECT_EQ(ed->sel_end_node, nth(ed->root, 0));
}

TEST_F(EditorTest, BackspaceSelectsATemplateFirstAndRemovesItSecond) {
  ceq* b = box_of("a");
  ceq* frac = add(b, templ(kTemplateVerticalFraction, 2, kVariableHorizontalLine));
  set_tree(b);
  caret_at(b, frac);
  EXPECT_FALSE(ed->delete_backward());
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_end_node, frac);
  EXPECT_EQ(undos(), 0);
  EXPECT_TRUE(ed->delete_backward());
  EXPECT_EQ(tree(), "{a}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{aT6({}{}V23)}");
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_end_node, frac);
  // Delete before the template selects it the same way.
  caret_at(b, nth(b, 0));
  EXPECT_FALSE(ed->delete_forward());
  EXPECT_EQ(ed->sel_end_node, frac);
}

TEST_F(EditorTest, DeletionNeverLeavesATemplateSlot) {
  ceq* b = box_of("");
  ceq* frac = add(b, templ(kTemplateVerticalFraction, 2, kVariableHorizontalLine));
  set_tree(b);
  add(nth(frac, 0), plain('x'));
  caret_at(nth(frac, 0), nullptr);
  EXPECT_FALSE(ed->delete_backward());
  caret_at(nth(frac, 1), nullptr);
  EXPECT_FALSE(ed->delete_forward());
  EXPECT_EQ(tree(), "{T6({x}{}V23)}");
  EXPECT_EQ(ed->block_mode, 0);
}

TEST_F(EditorTest, BackspaceTakesTheLastAccentAndUndoPutsItBack) {
  ceq* b = box_of("x");
  ceq* x = nth(b, 0);
  celem_char::attach_accent(x, celem_accent::create(kAccentRight, kAccentTypeFrown), kAccentRight);
  celem_char::attach_accent(x, celem_accent::create(kAccentUpper, kAccentTypeVec), kAccentUpper);
  set_tree(b);
  caret_at(b, x);
  keys("<BS>");
  EXPECT_EQ(tree(), "{x'1}");
  EXPECT_EQ(ed->caret_node, x);
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{x'1'2}");
  EXPECT_EQ(char_info(x)->position_slots[2]->id, 2);
  keys("<REDO><REDO>");
  EXPECT_EQ(tree(), "{x'1}");
}

TEST_F(EditorTest, BackspaceUnwrapsAnAccentTemplateAndUndoWrapsTheWholeRunAgain) {
  ceq* b = box_of("a");
  ceq* acc = add(b, templ(kTemplateUpperAccent, 1, kVariableSrightLleftArrows));
  add(nth(acc, 0), plain('x'));
  add(nth(acc, 0), plain('y'));
  set_tree(b);
  caret_at(b, acc);
  keys("<BS>");
  EXPECT_EQ(tree(), "{axy}");
  EXPECT_EQ(ed->caret_node, nth(b, 2));
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{aT49({xy}V45)}");
  EXPECT_EQ(ed->caret_node, acc);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{axy}");
}

TEST_F(EditorTest, SelectionAcrossLinesJoinsTheHeadOfTheFirstToTheTailOfTheLast) {
  ceq* mb = celem_multibox::create(kLineAlignPoints, 0);
  add(mb, box_of("ab"));
  add(mb, box_of("cd"));
  add(mb, box_of("ef"));
  set_tree(mb);
  ed->sel_start_box = nth(mb, 0);
  ed->sel_start_node = nth(nth(mb, 0), 0);
  ed->sel_end_box = nth(mb, 2);
  ed->sel_end_node = nullptr;
  ed->block_mode = 1;
  keys("<BS>");
  EXPECT_EQ(tree(), "{aef}");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "M[{ab}{cd}{ef}]");
  EXPECT_EQ(ed->sel_start_node, nth(nth(ed->root, 0), 0));
  EXPECT_EQ(ed->sel_end_box, nth(ed->root, 2));
  keys("<REDO>");
  EXPECT_EQ(tree(), "{aef}");
  // Across two of four lines: the other lines stay.
  ceq* mb4 = celem_multibox::create(kLineAlignPoints, 0);
  for (const char* t : {"ab", "cd", "ef", "gh"}) add(mb4, box_of(t));
  set_tree(mb4);
  ed->sel_start_box = nth(mb4, 2);
  ed->sel_start_node = nth(nth(mb4, 2), 0);
  ed->sel_end_box = nth(mb4, 1);
  ed->sel_end_node = nth(nth(mb4, 1), 0);
  ed->block_mode = 1;
  keys("x");
  EXPECT_EQ(tree(), "M[{ab}{cxf}{gh}]");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "M[{ab}{cd}{ef}{gh}]");
}

TEST_F(EditorTest, AWholeMultiLineBoxGivesWayToOneEmptyBoxLikeItsFirstLine) {
  ceq* mb = celem_multibox::create(kLineAlignPoints, 0);
  ceq* l1 = add(mb, box_of("a"));
  add(mb, box_of("b"));
  l1->color = 3;
  l1->style = 7;
  set_tree(mb);
  ed->sel_start_box = ed->sel_end_box = mb;
  ed->block_mode = 1;
  keys("<DEL>");
  EXPECT_EQ(tree(), "{}");
  EXPECT_EQ(ed->root->color, 3);
  EXPECT_EQ(ed->root->style, kStyleText);
  EXPECT_EQ(ed->caret_box, ed->root);
  keys("<UNDO>");
  EXPECT_EQ(tree(), "M[{a}{b}]");
  EXPECT_EQ(ed->root, mb);
  keys("<REDO>");
  EXPECT_EQ(tree(), "{}");
}

TEST_F(EditorTest, AnObjectSelectionIsNotRemoved) {
  ceq* b = box_of("");
  ceq* frac = add(b, templ(kTemplateVerticalFraction, 2, kVariableHorizontalLine));
  set_tree(b);
  ed->block_mode = 1;
  ed->sel_start_box = ed->sel_end_box = b;
  ed->caret_box = b;
  ed->caret_node = nth(frac, 2);
  EXPECT_FALSE(ed->delete_backward());
  EXPECT_FALSE(ed->insert_return());
  EXPECT_EQ(tree(), "{T6({}{}V23)}");
}

}  // namespace
}  // namespace et

namespace et {
namespace {

TEST_F(EditorTest, UndoPutsThingsBackWhereTheyWereWhereverTheCaretIs) {
  ceq* b = box_of("ab");
  ceq* acc = templ(kTemplateUpperAccent, 1, kVariableSrightLleftArrows);
  insert_run_after(nth(b, 0), acc);  // {a T49({}) b}
  set_tree(b);
  caret_at(b, acc);
  keys("<BS>");
  EXPECT_EQ(tree(), "{ab}");
  keys("<END>");
  keys("<UNDO>");
  EXPECT_EQ(tree(), "{aT49({}V45)b}");
  keys("<HOME><REDO>");
  EXPECT_EQ(tree(), "{ab}");
}

}  // namespace
}  // namespace et

namespace et {
namespace {

// A burst of Backspaces or Deletes that reaches an accented character or an
// accent template ends there: the accent goes in an undo step of its own,
// and the plain nodes removed before it come back with the step before.
struct AccentStop {
  const char* name;
  bool forward;
  const char* after_three;  // the tree after three keys
  const char* after_one_undo;
  const char* after_two_undos;
};
inline void PrintTo(const AccentStop& s, std::ostream* os) { *os << s.name << (s.forward ? " Delete" : " Backspace"); }

class ContinuedDeletion : public EditorTest, public ::testing::WithParamInterface<AccentStop> {};

TEST_P(ContinuedDeletion, StopsAtAnAccentWithoutLosingTheRun) {
  const AccentStop& c = GetParam();
  ceq* b = box_of("");
  ceq* accented = nullptr;
  if (std::string(c.name) == "template") {
    // An upper accent template over x and y, then b and c.
    accented = add(b, templ(kTemplateUpperAccent, 1));
    add(nth(accented, 0), plain('x'));
    add(nth(accented, 0), plain('y'));
  } else {
    accented = add(b, plain('x'));
    celem_char::attach_accent(accented, celem_accent::create(kAccentRight, kAccentTypeFrown), kAccentRight);
  }
  if (c.forward) {
    // a, b, then the accented node; the caret at the start.
    ceq* a = plain('a');
    ceq* bb = plain('b');
    unlink_node(accented);
    add(b, a);
    add(b, bb);
    add(b, accented);
    set_tree(b);
    caret_at(b, nullptr);
    keys("<DEL><DEL><DEL>");
  } else {
    add(b, plain('b'));
    add(b, plain('c'));
    set_tree(b);
    caret_at(b, last_sibling(b->child));
    keys("<BS><BS><BS>");
  }
  EXPECT_EQ(tree(), c.after_three);
  EXPECT_EQ(undos(), 2);
  keys("<UNDO>");
  EXPECT_EQ(tree(), c.after_one_undo);
  keys("<UNDO>");
  const std::string start = c.after_two_undos;
  EXPECT_EQ(tree(), start);
  // The run comes back selected.
  EXPECT_EQ(ed->block_mode, 1);
  EXPECT_EQ(ed->sel_end_box, ed->root);
  keys("<REDO>");
  EXPECT_EQ(tree(), c.after_one_undo);
  keys("<REDO>");
  EXPECT_EQ(tree(), c.after_three);
  keys("<UNDO><UNDO>");
  EXPECT_EQ(tree(), start);
}

INSTANTIATE_TEST_SUITE_P(
    Accents, ContinuedDeletion,
    ::testing::Values(AccentStop{"character", false, "{x}", "{x'1}", "{x'1bc}"},
                      AccentStop{"character", true, "{x}", "{x'1}", "{abx'1}"},
                      AccentStop{"template", false, "{xy}", "{T49({xy})}", "{T49({xy})bc}"}),
    [](const auto& info) { return std::string(info.param.name) + (info.param.forward ? "Delete" : "Backspace"); });

// A Backspace or Delete lays out only the nodes on either side of the gap
// and moves the rest of the line; the boxes must be the full layout's,
// whatever stood where the node was taken.
TEST_F(EditorTest, BackspaceAndDeleteLayOutAsAFullLayoutWould) {
  struct Case {
    const char* what;
    const char* tree;
    int caret;  // nodes of the first line before the caret
    const char* keys;
  };
  const Case cases[] = {
      {"a strut before a narrow character", "\\B{\\C(a)\\MSH(3)\\C(.)\\C(c)}", 2, "<BS>"},
      {"a superscript's base", "\\B{\\C(a)\\C(x)\\T(17){\\B{\\C(2)}}\\C(+)\\C(y)}", 2, "<BS>"},
      {"the line's first node", "\\B{\\C(abc)}", 1, "<BS>"},
      {"a binary operator becomes unary", "\\B{\\C(a)\\C(+)\\C(-)\\C(b)}", 1, "<DEL>"},
      {"a run of Backspaces", "\\B{\\C(xy)\\C(+)\\C(2)\\C(fgz)\\C(=)\\C(1)}", 6, "<BS><BS><BS>"},
      {"undone and done again", "\\B{\\C(ab)\\MSH(3)\\C(c)\\C(=)}", 3, "<BS><UNDO><REDO>"},
      {"lines joined", "\\M(0,0){\\B{\\C(a)\\C(+)}\\B{\\C(b)\\C(c)}}", 0, "<D><HOME><BS>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ceq* root = read_tree(c.tree);
    ASSERT_NE(root, nullptr);
    set_tree(root);
    ed->layout_rate = ed->view_rate;  // drawn once: edits now lay out only what they change
    ceq* line = root->kind == kNodeMultibox ? root->child : root;
    caret_at(line, c.caret ? nth(line, c.caret - 1) : nullptr);
    keys(c.keys);
    const std::vector<myrect> edited = boxes_of(ed->root);
    ed->relayout_full(ed->root);
    const std::vector<myrect> full = boxes_of(ed->root);
    ASSERT_EQ(edited.size(), full.size());
    for (size_t i = 0; i < edited.size(); ++i) EXPECT_EQ(edited[i], full[i]) << "node " << i << " of " << tree();
  }
}

}  // namespace
}  // namespace et
