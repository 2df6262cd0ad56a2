/*
 * Checks how a node's kind and id select its element object, what the factories store in new
 * nodes, and how the layout passes treat flags and boxes. The trees are built by hand, and each
 * test frees its own. The Passes tests send such trees through one document without installing a
 * font measurer, so they rely on preset boxes and on comparisons between nodes. The last test goes
 * through the variable ids and checks the kind of record that each node carries.
 */
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/hooks.h"
#include "core/element.h"
#include "layout/elements.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"

#include <gtest/gtest.h>

#include <set>

// Elements are shared objects, so comparing pointers shows which ids have an element of their own.
// All 64 template ids do. The 71 variable ids give 68 elements, because three of them share
// another id's element, as checked below.
TEST(KindTables, SingletonsAndSharedEntries) {
  std::set<ceqn_element*> templates, variables;
  for (int id = 0; id < 64; ++id) templates.insert(get_template_element(id));
  for (int id = 0; id < 71; ++id) variables.insert(get_variable_element(id));
  EXPECT_EQ(templates.size(), 64u);
  EXPECT_EQ(variables.size(), 68u);
  EXPECT_EQ(templates.count(nullptr), 0u);
  EXPECT_EQ(get_variable_element(kVariableHorizontalDoubleLineAlt60),
            get_variable_element(kVariableHorizontalDoubleLine));
  EXPECT_EQ(get_variable_element(kVariableHorizontalDoubleLineAlt61),
            get_variable_element(kVariableHorizontalDoubleLine));
  EXPECT_EQ(get_variable_element(kVariableUlcornerAlt69), get_variable_element(kVariableUlcorner));
  // The two tables treat a bad id differently: a variable falls back to the unknown symbol's
  // element, a template gives null. Callers of the template lookup have to expect that.
  EXPECT_EQ(get_variable_element(-1), &cvariable_kind<kVariableUnknown>::instance());
  EXPECT_EQ(get_template_element(64), nullptr);
  EXPECT_EQ(get_template_element(-1), nullptr);
  EXPECT_EQ(get_template_element(kTemplateMatrix), &ctempl_matrix::instance());

  // The id is read through the table of the node's kind.
  ceq* t = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  ceq* v = new_ceq(kNodeVariable, kVariableLrightLleftArrows, 0);
  ceq* unknown = new_ceq(kNodeVariable, -1, 0);
  ceq* box = celem_box::create(0, 0);
  EXPECT_EQ(element_of(t), &ctempl_matrix::instance());
  EXPECT_EQ(element_of(v), &cvariable_kind<kVariableLrightLleftArrows>::instance());
  EXPECT_EQ(element_of(unknown), &cvariable_kind<kVariableUnknown>::instance());
  EXPECT_EQ(element_of(box), &celem_box::instance());
  EXPECT_EQ(get_kind_element(22), nullptr);
  // Templates and variables are left out because their element depends on the node's id as well as
  // on its kind.
  for (int kind = 1; kind <= 21; ++kind) {
    if (kind != kNodeTemplate && kind != kNodeVariable) {
      EXPECT_NE(get_kind_element(kind), nullptr) << kind;
    }
  }
  // These nodes were never linked together, so each one is freed by itself.
  for (ceq* n : {t, v, unknown, box}) delete_node_tree(n);
}

TEST(KindTables, Defaults) {
  ceqn_element& e = celem_space::instance();
  EXPECT_EQ(e.left_class(), 0);
  // The space element answers null even without a node. The elements below are given real nodes.
  EXPECT_EQ(e.first_box(nullptr), nullptr);
  ceq* frac = new_ceq(kNodeTemplate, kTemplateVerticalFraction, 0);
  ceq* num = celem_box::create(0, 0);
  set_children(frac, num);
  EXPECT_EQ(get_template_element(kTemplateVerticalFraction)->first_box(frac), num);
  ceq* matrix = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  ceq* col = celem_rowbox::create(0, 0);
  ceq* cell = celem_box::create(0, 0);
  set_children(matrix, col);
  set_children(col, cell);
  // A matrix holds its cells one level deeper, inside a row box, so its first box is the cell and
  // not the direct child.
  EXPECT_EQ(get_template_element(kTemplateMatrix)->first_box(matrix), cell);
  delete_node_tree(frac);
  delete_node_tree(matrix);
}

TEST(KindTables, Factories) {
  ceq* acc = celem_accent::create(2, 12);
  // The position (2) goes into the node's id and the type (12) into the record, while the code
  // follows from the type.
  EXPECT_EQ(acc->code, 217);
  EXPECT_EQ(acc->id, 2);
  EXPECT_EQ(node_info<cinfo_accent>(acc)->accent_type, 12);
  // Type 30 still gives a node, but with code 0.
  ceq* odd = celem_accent::create(2, 30);
  EXPECT_EQ(odd->code, 0);
  ceq* op = celem_largeop::create(450, 2);
  EXPECT_EQ(node_info<cinfo_largeop>(op)->op_symbol, 450);
  EXPECT_EQ(node_info<cinfo_largeop>(op)->op_value, 2);
  // For an integral the first argument becomes the node's id and the second the record's op_value.
  // For a large operator the first argument goes into the record as op_symbol.
  ceq* integral = celem_integral::create(3, 2);
  EXPECT_EQ(integral->id, 3);
  EXPECT_EQ(node_info<cinfo_largeop>(integral)->op_value, 2);
  ceq* row = celem_rowbox::create(3, 1);
  EXPECT_EQ(row->kind, kNodeRowbox);
  EXPECT_EQ(node_info<cinfo_multibox>(row)->align_extra, 1);
  ceq* box = celem_box::create(1, 2);
  EXPECT_EQ(box->size_level, 2);
  EXPECT_NE(node_info<cinfo_box>(box), nullptr);
  for (ceq* n : {acc, odd, op, integral, row, box}) delete_node_tree(n);
}

namespace {
// The trees in these tests contain no character nodes, as no font measurer is set.
class Passes : public ::testing::Test {
 protected:
  void SetUp() override { qv::set_style_sets_folder_hook([] { return std::string(); }); }
  ceqn doc;
};
}  // namespace

TEST_F(Passes, DispatcherMovesTemplateChildrenAndFills) {
  ceq* t = new_ceq(kNodeTemplate, kTemplateSuperscript, 0);
  ceq* a = celem_box::create(0, 0);
  ceq* b = celem_box::create(1, 1);
  set_children(t, a);
  append_run(a, b);
  // The boxes start away from the origin on purpose. Each is moved by its own offset and keeps its
  // size: (5,6,15,16) becomes (0,0,10,10) and (2,3,4,5) becomes (0,0,2,2).
  a->box.set(5, 6, 15, 16);
  b->box.set(2, 3, 4, 5);
  doc.layout_node(t);
  EXPECT_EQ(a->box, myrect(0, 0, 10, 10));
  EXPECT_EQ(b->box, myrect(0, 0, 2, 2));
  // Of the three state bits under 0x7000, only 0x2000 may remain after layout.
  for (ceq* c : {a, b}) EXPECT_EQ(c->flags & 0x7000u, 0x2000u);
  EXPECT_EQ(t->laid_out, 1);

  ceq* fill = celem_hfill::create();
  fill->flags = kCeqLaidOut;
  fill->box.set(3, 0, 33, 8);
  doc.layout_node(fill);
  // A fill loses its old width, 30 here, but keeps its left edge and height. The space below keeps
  // its size of 10 by 4 and moves to the origin instead.
  EXPECT_EQ(fill->box, myrect(3, 0, 3, 8));
  ceq* space = celem_space::create(5);
  space->flags = kCeqLaidOut;
  space->box.set(3, 4, 13, 8);
  doc.layout_node(space);
  EXPECT_EQ(space->box, myrect(0, 0, 10, 4));
  for (ceq* n : {t, fill, space}) delete_node_tree(n);
}

TEST_F(Passes, IncrementalPassStartsAtRestart) {
  ceq* box = celem_box::create(0, 0);
  ceq* first = new_ceq(kNodeTemplate, kTemplateSuperscript, 0);
  ceq* inner = celem_box::create(0, 1);
  set_children(first, inner);
  set_children(box, first);
  ceq* second = celem_space::create(5);
  ceq* third = celem_space::create(5);
  append_run(first, second);
  append_run(first, third);
  // The flags are cleared after building, so that a kCeqLaidOut bit seen later can only come from
  // the pass.
  for (ceq* n : {box, first, inner, second, third}) n->flags = 0;  // nothing laid out
  second->box.set(0, 0, 77, 5);  // a size no layout of it gives
  // The row is resumed at its last child. The width of 77 on the child before it would change if
  // that child were laid out again.
  node_info<cinfo_box>(box)->restart = third;
  doc.layout_dirty(box);
  // The row places every child, but only the restart child is laid out.
  EXPECT_EQ(inner->flags & kCeqLaidOut, 0u);
  EXPECT_EQ(second->box.right - second->box.left, 77);
  EXPECT_EQ(second->box.bottom - second->box.top, 5);
  EXPECT_NE(third->flags & kCeqLaidOut, 0u);
  EXPECT_NE(box->flags & kCeqLaidOut, 0u);

  // The full pass ignores the restart point and also reaches the box inside the template.
  doc.relayout_full(box);
  for (ceq* n : {box, first, inner, second, third}) EXPECT_EQ(n->flags & 0x7000u, 0x2000u) << n->kind;
  delete_node_tree(box);
}

TEST_F(Passes, FullPassSkipsPhantomContent) {
  ceq* content = celem_box::create(0, 0);
  content->flags = 0;
  ceq* phantom = celem_vphantom::create(content);
  doc.relayout_tree(phantom);
  EXPECT_EQ(content->flags & kCeqLaidOut, 0u);
  // The phantom now counts as laid out but is forced, and the dirty pass must then go into its
  // content.
  phantom->flags = kCeqLaidOut | kCeqForce;
  doc.layout_dirty(phantom);
  EXPECT_NE(content->flags & kCeqLaidOut, 0u);
  delete_node_tree(phantom);
}

// The whole phantom (TeX's \phantom) takes its content's room in either
// pass, the full one included (which reaches no phantom's content).
TEST_F(Passes, AWholePhantomTakesItsContentsRoom) {
  for (bool full : {true, false}) {
    ceq* content = celem_box::create(0, 0);
    set_children(content, celem_space::create(13));
    ceq* phantom = celem_hphantom::create(content);
    if (full) doc.relayout_tree(phantom);
    else doc.layout_dirty(phantom);  // a new phantom, as a read or a paste makes it
    // Without this check the comparisons below would also hold if both boxes had stayed empty.
    EXPECT_GT(phantom->box.width(), 0) << full;
    EXPECT_EQ(phantom->box.width(), content->box.width()) << full;
    EXPECT_EQ(phantom->box.height(), content->box.height()) << full;
    EXPECT_EQ(phantom->baseline, content->baseline) << full;
    delete_node_tree(phantom);
  }
}

TEST_F(Passes, Metrics) {
  doc.view_rate = 400;
  ceq* fence = new_ceq(kNodeTemplate, kTemplateLeft, 0);
  ceq* main = celem_box::create(0, 0);
  ceq* sym = new_ceq(kNodeVariable, kVariableLparen, 0);
  set_children(fence, main);
  append_run(main, sym);
  sym->extent.set(0, 0, 5, 96);
  // The height comes from the symbol's extent: 96 units at a view rate of 400 make 96 * 100 / 400
  // = 24 points. The inner box is not a fence and gives 0.
  EXPECT_FLOAT_EQ(doc.get_fence_height_points(fence), 24.0f);
  EXPECT_FLOAT_EQ(doc.get_fence_height_points(main), 0.0f);
  ceq* b = celem_box::create(0, 0);
  b->box.set(0, 10, 5, 20);
  b->extent.set(0, 0, 5, 7);
  // The centre is that of the extent, not of the box: box.top 10 plus 7 / 2, rounded down to 3, is
  // 13. The middle of the box would be 15.
  EXPECT_EQ(doc.get_node_vcenter(b), 13);
  delete_node_tree(fence);
  delete_node_tree(b);
}

// Each id's node comes with the record of its creation kind: a stretch
// record for the glyph fences, braces and corners (and the unknown symbol),
// one sign for the integral signs, style 0 for the box frame, none else.
TEST(KindTables, SymbolNodesCarryTheRecordOfTheirKind) {
  // Integral signs carry a stretch record too. What sets them apart in this test is their code of
  // 1.
  enum Record { None, Stretch, Integral, Box };
  const std::set<int> stretch = {3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16, 17, 18, 19,
                                 20, 33, 34, 39, 40, 41, 42, 63, 64, 65, 66, 67, 68};
  const std::set<int> integral = {1, 2, 43, 44};
  // The range runs past both ends of the stored ids to cover the fallback.
  for (int id = -1; id <= kVariableCount; ++id) {
    const bool unknown = id < 0 || id > kVariableLastStored;
    // The order matters: an unknown id is settled first, whatever the sets contain.
    const Record want = unknown || stretch.count(id) ? Stretch
                        : integral.count(id)         ? Integral
                        : id == kVariableBox         ? Box
                                                     : None;
    ceq* n = cvariable_base::create_by_id(id);
    EXPECT_EQ(n->kind, kNodeVariable);
    // Ids outside the stored range are not kept. They are replaced by the one unknown id.
    EXPECT_EQ(n->id, unknown ? kVariableUnknownId : id);
    switch (want) {
      case None: EXPECT_EQ(n->info, nullptr) << id; break;
      case Stretch: EXPECT_NE(node_info<cinfo_stretch>(n), nullptr) << id; break;
      case Integral:
        EXPECT_NE(node_info<cinfo_stretch>(n), nullptr) << id;
        EXPECT_EQ(n->code, 1) << id;
        break;
      case Box:
        // An assertion that stops the test, because the next line reads through the pointer.
        ASSERT_NE(node_info<cinfo_boxstyle>(n), nullptr);
        EXPECT_EQ(node_info<cinfo_boxstyle>(n)->frame_style, 0);
        break;
    }
    delete_node_tree(n);
  }
  // create_box takes the frame style as its argument, where create_by_id leaves it at 0.
  ceq* framed = cvariable_base::create_box(12);
  EXPECT_EQ(node_info<cinfo_boxstyle>(framed)->frame_style, 12);
  delete_node_tree(framed);
}
