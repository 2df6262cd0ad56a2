// Draw items: which nodes get items, with which absolute rectangles, in
// which order, and which items share one chain.
#include "export/drawitems.h"
#include "export_helpers.h"

#include "core/ceqinfo.h"
#include "export/eps.h"
#include "export/svg.h"
#include "layout/elements.h"
#include "tests/scaling.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A hand-made tree: nodes with boxes set directly, no layout.
ceq* node(int32_t kind, int32_t id, myrect box, int32_t color = 0) {
  ceq* n = new_ceq(kind, id, 0);
  n->box = box;
  n->color = color;
  return n;
}

// Every character is made as kCharPlain, so two of them differ only in code, box and colour, plus
// whatever a test sets afterwards, such as the nudge.
ceq* chr(int32_t code, myrect box, int32_t color = 0) {
  ceq* n = celem_char::create(kCharPlain, code);
  n->box = box;
  n->color = color;
  return n;
}

ceq* box_of(std::initializer_list<ceq*> children, myrect box) {
  ceq* b = celem_box::create(0, 0);
  b->box = box;
  for (ceq* c : children) {
    // append_run needs an existing sibling to extend, so the first child goes in through
    // set_children and later ones join the run that starts at b->child. Children keep the order of
    // the list.
    if (b->child) append_run(b->child, c);
    else set_children(b, c);
  }
  return b;
}

// The two members run in parallel: rects[i][j] is the rectangle of the item for node chains[i][j].
// Nodes are borrowed pointers, valid only until the fixture deletes the tree.
struct walk_result {
  std::vector<std::vector<ceq*>> chains;
  std::vector<std::vector<myrect>> rects;
};

walk_result walk(const DrawItems& items) {
  walk_result r;
  items.for_each_chain([&](const epsf_t* head) {
    r.chains.emplace_back();
    r.rects.emplace_back();
    for (const epsf_t* p = head; p; p = p->next) {
      r.chains.back().push_back(p->node);
      r.rects.back().push_back(p->rect);
    }
  });
  return r;
}

class DrawItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { doc = et::new_doc(); }
  // Hands the tree to the document, which the fixture then frees in TearDown. The root's own box
  // is passed as its starting rectangle, and the chains are copied out in the order the items give
  // them.
  walk_result build(ceq* root) {
    doc->set_root(root);
    items = std::make_unique<DrawItems>(doc.get());
    EXPECT_TRUE(items->build(root, root->box));
    return walk(*items);
  }
  void TearDown() override {
    // The items point at nodes of the tree, so they go first. Clearing the root afterwards keeps
    // the document from holding a deleted tree and makes a second call harmless, which the framed
    // box test relies on.
    items.reset();
    if (doc->root) delete_node_tree(doc->root);
    doc->set_root(nullptr);
  }
  std::unique_ptr<ceqn> doc;
  std::unique_ptr<DrawItems> items;
};

// The three letters differ in code and position and still share one chain, so neither is part of
// the key for glyphs.
TEST_F(DrawItemsTest, EqualGlyphsChainInOrderAndBoxesComeFirst) {
  ceq* a = chr('a', {0, 0, 100, 200});
  ceq* b = chr('b', {100, 0, 200, 200});
  ceq* c = chr('c', {200, 0, 300, 200});
  ceq* root = box_of({a, b, c}, {0, 0, 300, 200});
  const walk_result r = build(root);
  ASSERT_EQ(r.chains.size(), 2u);
  EXPECT_EQ(r.chains[0], std::vector<ceq*>{root});
  EXPECT_EQ(r.chains[1], (std::vector<ceq*>{a, b, c}));
}

TEST_F(DrawItemsTest, RectanglesAreAbsoluteAndNudgedAndTheTreeIsUnchanged) {
  ceq* a = chr('a', {10, 5, 110, 205});
  ceq* b = chr('b', {110, 5, 210, 205});
  // The expected left edge of b is 40 + 110 + 7 = 157 and its top 60 + 5 - 3 = 62: the parent's
  // corner, its own corner and the nudge. The nudge moves the right and bottom edges as well, so
  // the size stays 100 by 200.
  b->nudge = {7, -3};
  ceq* inner = box_of({a, b}, {40, 60, 250, 265});
  ceq* root = box_of({inner}, {0, 0, 300, 300});
  const walk_result r = build(root);
  // The root box, the inner box, and the two characters in separate chains
  // (the nudge is part of the key).
  ASSERT_EQ(r.chains.size(), 4u);
  EXPECT_EQ(r.rects[1][0], myrect(40, 60, 250, 265));
  EXPECT_EQ(r.chains[2], std::vector<ceq*>{a});
  EXPECT_EQ(r.rects[2][0], myrect(50, 65, 150, 265));
  EXPECT_EQ(r.chains[3], std::vector<ceq*>{b});
  EXPECT_EQ(r.rects[3][0], myrect(157, 62, 257, 262));
  EXPECT_EQ(a->box, myrect(10, 5, 110, 205));
  EXPECT_EQ(b->box, myrect(110, 5, 210, 205));
  EXPECT_EQ(inner->box, myrect(40, 60, 250, 265));
}

// The character with colour 5 comes first in the tree, yet the chain with colour 2 leads, so
// colour order outranks tree order between chains.
TEST_F(DrawItemsTest, ColourSplitsChainsSmallerIdFirst) {
  ceq* a = chr('a', {0, 0, 100, 200}, 5);
  ceq* b = chr('b', {100, 0, 200, 200}, 2);
  const walk_result r = build(box_of({a, b}, {0, 0, 200, 200}));
  ASSERT_EQ(r.chains.size(), 3u);
  EXPECT_EQ(r.chains[1], std::vector<ceq*>{b});
  EXPECT_EQ(r.chains[2], std::vector<ceq*>{a});
}

// The multi-line box and the space add no items of their own. The empty box and the line inside
// the multi-line box have the same absolute rectangle, 0, 0, 50, 50, and still make two chains.
TEST_F(DrawItemsTest, WhichNodesGetItems) {
  ceq* empty = celem_box::create(0, 0);
  empty->box = {0, 0, 50, 50};
  ceq* multi = node(kNodeMultibox, 0, {0, 0, 50, 50});
  set_children(multi, box_of({}, {0, 0, 50, 50}));
  ceq* space = node(kNodeSpace, 0, {0, 0, 10, 10});
  ceq* root = box_of({empty, multi, space}, {0, 0, 200, 200});
  const walk_result r = build(root);
  // The root, the empty box and the multi-line box's line: boxes only.
  ASSERT_EQ(r.chains.size(), 3u);
  for (const auto& c : r.chains) EXPECT_EQ(c[0]->kind, kNodeBox);
}

TEST_F(DrawItemsTest, FramedBoxGetsAnItemOnlyWithABackground) {
  // Background 0 means no item for the template; 3 stands for a coloured one. The colour is set on
  // the frame node, while the item that appears belongs to the template node around it.
  for (int32_t bk : {0, 3}) {
    ceq* content = box_of({chr('x', {0, 0, 100, 100})}, {20, 20, 120, 120});
    ceq* frame = node(kNodeVariable, kVariableBox, {0, 0, 140, 140});
    frame->info = new cinfo_boxstyle(0);
    frame->bkcolor = bk;
    ceq* t = node(kNodeTemplate, kTemplateBox, {0, 0, 140, 140});
    set_children(t, content);
    append_run(content, frame);
    const walk_result r = build(box_of({t}, {0, 0, 140, 140}));
    int templates = 0;
    // Both positions start at the chain count, meaning not found. first_char keeps the earliest
    // glyph chain, and the template must come before it, or its background would be painted over
    // the text.
    size_t first_char = r.chains.size(), template_at = r.chains.size();
    for (size_t i = 0; i < r.chains.size(); ++i) {
      if (r.chains[i][0]->kind == kNodeTemplate) ++templates, template_at = i;
      if (r.chains[i][0]->kind == kNodeChar && first_char == r.chains.size()) first_char = i;
    }
    EXPECT_EQ(templates, bk ? 1 : 0);
    if (bk) {
      EXPECT_LT(template_at, first_char);
    }
    // Each pass builds a new tree in the same document, so the old one has to be freed here before
    // build replaces the root. The fixture's own TearDown then frees the second pass's tree only
    // if it is still there.
    TearDown();
  }
}

// Unlike glyphs, two slashes that agree in kind, id, colour and rectangle are not merged: each is
// the sole member of its chain.
TEST_F(DrawItemsTest, ShapesWithTheSameRectangleStayApart) {
  ceq* s1 = node(kNodeVariable, kVariableSlash, {0, 0, 100, 100});
  ceq* s2 = node(kNodeVariable, kVariableSlash, {0, 0, 100, 100});
  const walk_result r = build(box_of({s1, s2}, {0, 0, 300, 300}));
  int shapes = 0;
  for (const auto& c : r.chains)
    if (c[0]->kind == kNodeVariable) {
      ++shapes;
      EXPECT_EQ(c.size(), 1u);
    }
  EXPECT_EQ(shapes, 2);
}

TEST_F(DrawItemsTest, CrossedBoxesWithOneCornerChain) {
  // Same top-left corner, neither encloses the other, same background.
  ceq* wide = box_of({}, {0, 0, 300, 100});
  ceq* tall = box_of({}, {0, 0, 100, 300});
  ceq* root = box_of({wide, tall}, {0, 0, 0, 0});
  root->box = {-50, -50, -40, -40};  // outside both, so that it chains with neither
  const walk_result r = build(root);
  bool chained = false;
  // Within the shared chain the order is that of the tree, wide before tall.
  for (const auto& c : r.chains)
    if (c.size() == 2) chained = c[0] == wide && c[1] == tall;
  EXPECT_TRUE(chained);
}

TEST(CompareDrawItems, EnclosingShapeFirstAndBackgroundReversed) {
  auto doc = et::new_doc();
  ceq* n1 = new_ceq(kNodeVariable, kVariableSlash, 0);
  ceq* n2 = new_ceq(kNodeVariable, kVariableSlash, 0);
  // The fields are rectangle, node and next link. These items stand alone on the stack, so the
  // comparison is tested without building any chains.
  epsf_t outer{{0, 0, 100, 100}, n1, nullptr}, inner{{10, 10, 50, 50}, n2, nullptr};
  DrawItems scope(doc.get());  // names the document for the font comparison
  EXPECT_EQ(CompareDrawItems(&outer, &inner), -1);
  EXPECT_EQ(CompareDrawItems(&inner, &outer), 1);
  EXPECT_EQ(CompareDrawItems(&outer, &outer), 1);  // identical rectangles: 1 both ways
  epsf_t a{{0, 0, 100, 10}, n1, nullptr}, b{{0, 0, 10, 100}, n2, nullptr};
  n1->bkcolor = 2, n2->bkcolor = 5;
  EXPECT_EQ(CompareDrawItems(&a, &b), 1);  // the greater background first
  // The items still have crossing rectangles and backgrounds 2 and 5, which gave 1 a moment ago.
  // As glyphs they compare as 0, so neither difference counts for characters.
  n1->kind = n2->kind = kNodeChar;
  EXPECT_EQ(CompareDrawItems(&a, &b), 0);  // glyphs ignore position
  // An item without a node sorts before one that has a node.
  epsf_t none{};
  EXPECT_EQ(CompareDrawItems(&none, &a), -1);
  // These nodes were never put into the document's tree, so the test has to delete them itself.
  delete n1;
  delete n2;
}

}  // namespace

// A row of one letter is one chain of thousands of items, each joined at
// the chain's end without a walk along it (29,000 letters took 2.7 s to SVG,
// 290,000 took 84 s). Both writers, at ten times the row.
TEST(VectorWriters, ALongRowIsWrittenInTimeInProportionToItsLength) {
  et::use_bundled_fonts();
  // (Smaller under the sanitizers, whose checks make every run dearer.)
  constexpr size_t kRow = qvtest::kSanitized ? 1000 : 2000;
  std::map<size_t, std::unique_ptr<ceqn>> docs;
  // Both rows are read before any timing starts, so the growth measured is the writers' alone and
  // not the reader's.
  for (size_t n : {kRow, 10 * kRow}) {
    std::string content = "\\B{";
    for (size_t i = 0; i < n; ++i) content += "\\C(x)";
    docs[n] = et::read_doc(et::qvf(content + "}"));
    ASSERT_TRUE(docs[n]);
  }
  const std::pair<const char*, bool (*)(ceqn*)> writers[] = {
      {"SVG", [](ceqn* doc) { std::string svg; return WriteSvgEquation(doc, "", svg); }},
      {"EPS", [](ceqn* doc) { std::string eps, body; return WriteEps(doc, eps, body); }},
  };
  for (const auto& writer : writers) {
    const char* const name = writer.first;
    bool (*const write)(ceqn*) = writer.second;
    // The timed calls below drop their result, so this one checks that the writer succeeds at all;
    // a writer that failed at once would otherwise look fast.
    ASSERT_TRUE(write(docs[kRow].get())) << name;
    // The callback looks documents up by size, and only kRow and ten times kRow are in the map;
    // any other size would insert a null document. Work proportional to the length grows about 10
    // times here, a walk along the chain for each item about 100 times.
    EXPECT_LT(qvtest::GrowthAtTenTimes([&](size_t n) { write(docs[n].get()); }, kRow, name),
              qvtest::kLinearGrowthBound);
  }
}
