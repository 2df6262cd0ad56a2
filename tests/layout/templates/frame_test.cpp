// The template frame: spacing classes, the level rules of the kinds, the
// checked fetch of a template's children and the shared quantities.
#include "templates_helpers.h"

#include "layout/elements.h"
#include "layout/templates/frame.h"
#include "layout/templates/templates.h"

#include <cmath>
#include <limits>

using namespace lt;
using namespace tt;

namespace {

class Frame : public LayoutTest {};

TEST_F(Frame, SpacingClassesByKind) {
  struct row {
    int32_t id, left, right;
  };
  // Opening and closing fences, the inner templates, scripts on either
  // side, the operator kinds, the long arrows and the plain kinds.
  for (const row& r : {row{0, 5, 6}, row{1, 5, 0}, row{2, 0, 6}, row{6, 8, 8}, row{15, 0, 8}, row{19, 8, 0},
                       row{22, 0, 0}, row{24, 1, 0}, row{39, 1, 0}, row{40, 4, 4}, row{47, 8, 8}, row{56, 0, 0},
                       row{57, 8, 8}, row{62, 8, 8}, row{63, 0, 0}}) {
    ceqn_element* e = get_template_element(r.id);
    EXPECT_EQ(e->left_class(), r.left) << r.id;
    EXPECT_EQ(e->right_class(), r.right) << r.id;
  }
}

// The level each child of a kind takes when the template is set to a level.
TEST_F(Frame, LevelRulesFollowTheChildRoles) {
  struct row {
    int32_t id;
    std::vector<int32_t> kinds;  // child node kinds
    int32_t level;
    std::vector<int32_t> want;
  };
  const int32_t B = kNodeBox, M = kNodeMultibox, V = kNodeVariable;
  const row rows[] = {
      {0, {B, V, V}, 1, {1, 1, 1}},                 // fence: box and both symbols at the level
      {7, {M, B, V}, 0, {1, 1, 0}},                 // script fraction, even with a multi-line box
      {7, {B, B, V}, 2, {10, 10, 2}},               // script of a sub-script
      {9, {B, B, V}, 0, {1, 1, 0}},                 // small diagonal fraction
      {10, {B, B, V}, 1, {1, 1, 1}},                // slash fraction
      {12, {B, B, V}, 0, {0, 1, 0}},                // root: the index at script size
      {24, {B, B, B}, 0, {3, 1, 1}},                // operator box at symbol size, limits at script
      {30, {B, V}, 0, {0, 0}},                      // stretchy integral sign at the level
      {30, {B, kNodeIntegral}, 1, {1, 4}},          // integral glyph at the symbol level
      {36, {B, B, kNodeLargeop}, 0, {0, 1, 3}},     // large operator at the symbol level
      {40, {B, B, V}, 0, {1, 1, 0}},                // arrow labels at script size
      {59, {B}, 0, {3}},                            // symbol slot
      {62, {B, B, V}, 1, {1, 2, 1}},                // mirrored root
  };
  for (const row& r : rows) {
    std::vector<ceq*> kids;
    for (int32_t k : r.kinds) {
      ceq* c = k == B ? slot() : (k == M ? celem_multibox::create(0, 0) : new_ceq(k, 0, 0));
      if (k == M) set_children(c, slot());
      kids.push_back(c);
    }
    ceq* t = new_ceq(kNodeTemplate, r.id, 0);
    for (ceq* c : kids) t->child ? (void)append_run(t->child, c) : (void)set_children(t, c);
    get_template_element(r.id)->set_level(t, r.level);
    for (size_t i = 0; i < kids.size(); ++i) {
      EXPECT_EQ(kids[i]->size_level, r.want[i]) << "template " << r.id << " child " << i;
      if (kids[i]->child) {
        EXPECT_EQ(kids[i]->child->size_level, r.want[i]) << "line of child " << i;
      }
    }
    delete_node_tree(t);
  }
}

TEST_F(Frame, MatrixLevelsEveryColumnAndCell) {
  ceq* m = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  ceq* col = celem_rowbox::create(0, 0);
  set_children(m, col);
  set_children(col, slot());
  append_run(col->child, slot());
  get_template_element(kTemplateMatrix)->set_level(m, 2);
  EXPECT_EQ(col->size_level, 2);
  EXPECT_EQ(col->child->size_level, 2);
  EXPECT_EQ(col->child->next->size_level, 2);
  delete_node_tree(m);
}

// A stored template may hold fewer children than its kind: the level rule
// stops at the last one.
TEST_F(Frame, LevelRuleStopsAtTheChildList) {
  ceq* t = new_ceq(kNodeTemplate, kTemplateIntUnderOverBox, 0);
  set_children(t, slot());
  get_template_element(kTemplateIntUnderOverBox)->set_level(t, 1);
  EXPECT_EQ(t->child->size_level, 1);
  get_template_element(kTemplateIntUnderOverBox)->set_level(nullptr, 1);
  delete_node_tree(t);
}

// A line passes its level down: characters with their accents, templates
// by their own rule, a phantom's content unless its level was explicit.
TEST_F(Frame, LineLevelReachesIntoTemplates) {
  ceq* box = line("x");
  ceq* acc = celem_accent::create(2, 5);
  celem_char::attach_accent(box->child, acc, 2);
  ceq* frac = add(box, tmpl(kTemplateScriptVerticalFraction, {slot(), slot(), sym(kVariableHorizontalLine)}));
  ceq* kept = line("k");
  kept->size_level = 4;
  kept->flags |= kCeqExplicitLevel;
  ceq* ph = add(box, celem_vphantom::create(kept));
  ceq* moved = line("m");
  add(box, celem_hphantom::create(moved));
  celem_box::instance().set_level(box, 1);
  EXPECT_EQ(box->size_level, 1);
  EXPECT_EQ(box->child->size_level, 1);
  EXPECT_EQ(acc->size_level, 1);
  EXPECT_EQ(frac->size_level, 1);
  EXPECT_EQ(frac->child->size_level, 2);
  EXPECT_EQ(frac->child->next->next->size_level, 1);
  EXPECT_EQ(ph->size_level, 1);
  EXPECT_EQ(kept->size_level, 4);
  EXPECT_EQ(moved->size_level, 1);
  EXPECT_EQ(moved->child->size_level, 1);
  delete_node_tree(box);
}

TEST_F(Frame, LengthConversionsSaturate) {
  using qv::tpl::clamp, qv::tpl::kMaxLength, qv::tpl::nearest;
  auto trunc = [](double v) { return qv::tpl::trunc(v); };
  EXPECT_EQ(nearest(-4.5), -4);
  EXPECT_EQ(nearest(1.8), 2);
  EXPECT_EQ(nearest(-2.7), -2);
  EXPECT_EQ(trunc(7.2), 7);
  EXPECT_EQ(trunc(-7.9), -7);
  EXPECT_EQ(trunc(1e30), kMaxLength);
  EXPECT_EQ(nearest(-1e30), -kMaxLength);
  EXPECT_EQ(trunc(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(nearest(std::numeric_limits<double>::infinity()), kMaxLength);
  EXPECT_EQ(clamp(int64_t(1) << 40), kMaxLength);
}

// A template whose children are not what its kind holds gets an empty box
// and is not read past its child list.
TEST_F(Frame, FetchChecksTheChildren) {
  using qv::tpl::holds;
  ceq* out[3] = {};
  ceq* t = tmpl(kTemplateVerticalFraction, {slot(), plain('x'), sym(kVariableHorizontalLine)});
  t->box.set(1, 2, 30, 40);
  t->baseline = 9;
  EXPECT_FALSE(qv::tpl::fetch(t, {holds::box, holds::box, holds::symbol}, out));
  EXPECT_EQ(t->box, myrect(0, 0, 0, 0));
  EXPECT_EQ(t->baseline, 0);
  ceq* short_one = tmpl(kTemplateLeftRight, {slot(), sym(kVariableLparen)});
  EXPECT_FALSE(qv::tpl::fetch(short_one, {holds::box, holds::symbol, holds::symbol}, out));
  ceq* good = tmpl(kTemplateVerticalFraction, {celem_multibox::create(0, 0), slot(), sym(kVariableHorizontalLine)});
  EXPECT_TRUE(qv::tpl::fetch(good, {holds::box, holds::box, holds::symbol}, out));
  EXPECT_EQ(out[2], good->child->next->next);
  for (ceq* n : {t, short_one, good}) delete_node_tree(n);
}

TEST_F(Frame, AlignmentBases) {
  ceq* t = tmpl(kTemplateVerticalFraction, {slot(), slot(), sym(kVariableHorizontalLine)});
  t->glyph->ascent = 30;
  t->glyph->descent = 9;
  // Centre: the middle of the rectangle, less half the font's height, plus
  // its ascent.
  EXPECT_EQ(qv::tpl::center_base(t, myrect(0, 0, 10, 50)), 25 - 19 + 30);
  // Bottom: from the given top, the deeper of the box's baseline and the
  // deepest line of its level in it.
  ceq* den = t->child;
  den->box.set(0, 20, 10, 40);
  den->baseline = 12;
  EXPECT_EQ(qv::tpl::bottom_base(den, 20), 20 + 32);
  EXPECT_EQ(qv::tpl::bottom_base(den, 0), 32);
  delete_node_tree(t);
}

}  // namespace
