// After edits inside fences, middle bars, fractions and radicals, the
// incremental layout gives exactly the boxes of a full layout.
#include "templates_helpers.h"

#include <vector>

using namespace lt;
using namespace tt;

namespace {

// Edits rows that hold templates and checks that an incremental relayout leaves the same boxes as
// a full one. One test makes chosen changes to the bases of scripts; the other builds three random
// templates per seed and applies forty random edits. In both, an edit changes the tree first, then
// invalidates upward from a node that is still in it, and only then relayouts. The full layout
// runs last, so each edit starts from settled boxes and a mismatch belongs to the latest edit.
class TemplateIncremental : public LayoutTest {};

// A linear congruential generator whose state wraps modulo 2^32, so a seed gives the same number
// sequence on every platform.
struct Rng {
  uint32_t s;
  uint32_t next() { return s = s * 1664525u + 1013904223u; }
  // Returns 0 to n - 1; n must be positive. The low eight bits are dropped because they repeat
  // with short periods in such a generator. From seed 1 the first state is 1015568748, shifted to
  // 3967065, and below(13) gives 11.
  int below(int n) { return static_cast<int>((next() >> 8) % static_cast<uint32_t>(n)); }
};

// Parents come before the boxes inside them. Random edits pick by index from this list, so another
// order would change what every seed does.
void boxes_of(ceq* n, std::vector<ceq*>& out) {
  for (; n; n = n->next) {
    if (n->kind == kNodeBox) out.push_back(n);
    boxes_of(n->child, out);
  }
}

// A template of one of the families built here, with short lines.
ceq* random_template(Rng& rng, int32_t level) {
  // The main lines take the given level, while limits, scripts and root indices go through
  // script_size_level.
  auto l = [&](const char* s, int32_t lv) { return line(s, lv); };
  const int32_t fences[] = {9, 22, 24, 57, 3, 5, 7, 13, 33, 63, 67};
  switch (rng.below(13)) {
    case 0: {
      // Only 9 gets a different partner, 10; any other code stands on both sides.
      const int32_t f = fences[rng.below(11)];
      return tmpl(kTemplateLeftRight, {l("a", level), sym(f), sym(f == 9 ? 10 : f)}, rng.below(6), 0, rng.below(3) - 1);
    }
    case 1: return tmpl(1 + rng.below(2), {l("b", level), sym(fences[rng.below(11)])}, rng.below(6));
    case 2: return tmpl(kTemplateMid, {l("x", level), l("y", level), sym(kVariableVerticalLine)}, rng.below(6));
    case 3:
      return tmpl(kTemplateVerticalFraction, {l("d", level), l("n", level), sym(kVariableHorizontalLine)}, 0,
                  rng.below(3));
    case 4:
      return tmpl(kTemplateScriptVerticalFraction,
                  {l("d", script_size_level(level)), l("n", script_size_level(level)), sym(kVariableHorizontalLine)});
    case 5: return tmpl(kTemplateSlashFraction, {l("p", level), l("q", level), sym(kVariableSlash)}, 0, rng.below(3));
    case 7: {
      // Scripts: after or in front of whatever stands next to them.
      const int32_t s = script_size_level(level);
      // Relies on the six script templates having consecutive ids, from
      // kTemplateSubscriptSuperscript on.
      const int32_t id = kTemplateSubscriptSuperscript + rng.below(6);
      // The shift runs from -20 to 20, so scripts move both ways from their normal place.
      const int32_t mode = rng.below(7), shift = rng.below(41) - 20;
      if (id == kTemplateSubscriptSuperscript || id == kTemplateLsubscriptLsuperscript)
        return tmpl(id, {l("i", s), l("2", s)}, mode, 0, shift);
      const bool upper = id == kTemplateSuperscript || id == kTemplateLsuperscript;
      return tmpl(id, {l(upper ? "2" : "i", s)}, mode, 0, shift);
    }
    case 8: {
      const int32_t bars[] = {kVariableHorizontalLine, kVariableHorizontalDoubleLine, kVariableOverbrace,
                              kVariableOverbracket,   kVariableOverparen,            kVariableOvertilde,
                              kVariableOverhat,       kVariableUnderbrace,           kVariableUnderbracket,
                              kVariableUnderparen};
      const int32_t b = bars[rng.below(10)];
      // Now and then a symbol the template does not size.
      const bool under = b == kVariableUnderbrace || b == kVariableUnderbracket || b == kVariableUnderparen ||
                         rng.below(4) == 0;
      // The three under symbols are always put below. One of the others goes below one time in
      // four, and otherwise above.
      return tmpl(under ? kTemplateUnder : kTemplateOver, {l("w", level), sym(b)}, 0, rng.below(3));
    }
    case 9: {
      const int32_t arrows[] = {kVariableLeftarrow,       kVariableRightarrow,       kVariableLeftrightarrow,
                                kVariableLeftHarpoonUp,   kVariableLeftHarpoonDown,  kVariableRightHarpoonUp,
                                kVariableRightHarpoonDown, kVariableSrightLleftArrows, kVariableSrightLleftHarpoons};
      // Five consecutive ids are drawn. The first three take script-size lines; the remaining ones
      // fall through to the last return.
      const int32_t id = kTemplateArrowUnderOverBox + rng.below(5);
      const int32_t a = arrows[rng.below(9)];
      const int32_t s = script_size_level(level);
      if (id == kTemplateArrowUnderOverBox) return tmpl(id, {l("u", s), l("o", s), sym(a)});
      if (id == kTemplateArrowUnderBox || id == kTemplateArrowOverBox) return tmpl(id, {l("v", s), sym(a)});
      // Half of these draws are swapped for kTemplateCenterarrow, whose id is not drawn above.
      return tmpl(rng.below(2) ? kTemplateCenterarrow : id, {l("v", level), sym(a)}, 0, rng.below(3));
    }
    case 10: {
      const int32_t s = script_size_level(level);
      switch (rng.below(4)) {
        case 0: return tmpl(kTemplateUnderOverScript, {l("m", level), l("j", s), l("k", s)});
        case 1: return tmpl(kTemplateUnderScript, {l("m", level), l("j", s)});
        case 2: return tmpl(kTemplateOverScript, {l("m", level), l("k", s)});
        default: return tmpl(kTemplateBuildrel, {l("k", level), l("=", level)});
      }
    }
    case 11: {
      const bool upper = rng.below(2) != 0;
      return tmpl(upper ? kTemplateUpperHorizontal : kTemplateLowerHorizontal,
                  {l("h", level), l("n", script_size_level(level)), sym(upper ? kVariableOverbrace : kVariableUnderbrace)},
                  0, rng.below(3));
    }
    case 12:
      return tmpl(kTemplateDiagonalFraction, {l("1", level), l("2", level), sym(kVariableSlash)}, 0, rng.below(3));
    // Reached only by a draw of 6, the one value below 13 without its own case.
    default:
      return rng.below(2)
                 ? tmpl(kTemplateSqrt, {l("r", level), sym(kVariableSqrt)}, 0, rng.below(3))
                 : tmpl(kTemplateRootOf, {l("r", level), l("3", script_size_level(level)), sym(kVariableSqrt)});
  }
}

void random_edit(ceqn& doc, Rng& rng) {
  std::vector<ceq*> boxes;
  boxes_of(doc.root, boxes);
  // The tree must hold at least one box, or below would divide by zero.
  ceq* box = boxes[rng.below(static_cast<int>(boxes.size()))];
  const int n = count_run(box->child);
  // Of ten values, 0 inserts a template, 1 to 5 insert a character and 6 to 9 delete a node. From
  // 40 boxes on, 0 inserts a character as well, which limits the growth of the tree. An empty box
  // has nothing to delete, so it always gets an insertion.
  const int op = rng.below(10);
  ceq* caret = nullptr;
  if (op < 6 || n == 0) {
    // The array holds eight characters and a terminating null; sizeof less one keeps the null from
    // being picked.
    static const char kPlain[] = "abgy0(+=";
    ceq* node = op == 0 && boxes.size() < 40 ? random_template(rng, box->size_level)
                                             : plain(kPlain[rng.below(sizeof kPlain - 1)]);
    node->size_level = box->size_level;
    // A run of n nodes has n + 1 places: with three nodes, 0 is before the first and 3 is after
    // the last.
    const int at = n ? rng.below(n + 1) : 0;
    // The casts to void give both branches of the conditional one type, whatever the two helpers
    // return.
    if (at == 0) box->child ? (void)insert_run_before(box->child, node) : (void)set_children(box, node);
    else insert_run_after(nth(box, at - 1), node);
    caret = node;
  } else {
    ceq* victim = nth(box, rng.below(n));
    // Taken before the deletion, which ends the victim's life; null when the victim came first in
    // its box.
    caret = victim->prev;
    unlink_and_delete_node(victim);
  }
  // As the editor does: the node before the caret, else the line's first
  // node, else the line.
  if (!caret) caret = box->child;
  doc.invalidate_upward(caret ? caret : box);
}

// A script is placed against its base, a neighbour in its row: restyling
// the base, making it taller or putting another node in its place moves the
// scripts after (and before) it as a full layout does.
TEST_F(TemplateIncremental, ScriptsFollowTheirBase) {
  Doc d(400);
  ceq* root = line("a");
  ceq* x = add(root, plain('x'));
  add(root, tmpl(kTemplateSubscriptSuperscript, {line("i", kLevelSubscript), line("2", kLevelSubscript)}));
  add(root, plain('+'));
  add(root, tmpl(kTemplateLsubscriptLsuperscript, {line("k", kLevelSubscript), line("3", kLevelSubscript)}));
  // The space keeps the left scripts from standing directly beside y, and y also carries the
  // superscript after it, so one change to y concerns scripts on both sides.
  add(root, plain(' '));
  ceq* y = add(root, plain('y'));
  add(root, tmpl(kTemplateSuperscript, {line("4", kLevelSubscript)}, kScriptAlignCenterToEdge));
  d.set_root(root);
  d.doc.relayout_full(root);
  d.doc.layout_rate = d.doc.view_rate;
  auto check = [&](const char* what) {
    // The dump has to be taken before the full layout, which writes its boxes into the same nodes.
    d.doc.relayout(root);
    const std::string incremental = dump(root);
    d.doc.relayout_full(root);
    EXPECT_EQ(incremental, dump(root)) << what;
  };
  // Restyled (bold italic), then replaced by a taller letter.
  for (ceq* base : {x, y}) {
    base->style = kStyleVector;
    d.doc.invalidate_upward(base);
    check("restyled");
    base->code = '(';
    d.doc.invalidate_upward(base);
    check("taller");
  }
  // A fraction put before the left scripts' base takes its place.
  ceq* frac = tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)});
  insert_run_before(y, frac);
  d.doc.invalidate_upward(frac);
  check("new base");
  unlink_and_delete_node(frac);
  // The fraction is gone, so the invalidation starts from y, which follows the space again.
  d.doc.invalidate_upward(y);
  check("base removed");
}

TEST_F(TemplateIncremental, EditsInsideTemplatesMatchFullLayout) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Odd and even seeds use different values here, so the random edits run under both.
    Doc d(seed % 2 ? 400 : 100);
    Rng rng{seed};
    ceq* root = line("x=");
    for (int i = 0; i < 3; ++i) add(root, random_template(rng, 0));
    d.set_root(root);
    d.doc.relayout_full(root);
    d.doc.layout_rate = d.doc.view_rate;
    for (int i = 0; i < 40; ++i) {
      const std::string before = dump(d.root());
      random_edit(d.doc, rng);
      d.doc.relayout(d.root());
      const std::string incremental = dump(d.root());
      // Besides giving the reference, this resets the boxes, so differences cannot pile up over
      // the forty edits.
      d.doc.relayout_full(d.root());
      // The seed and edit number tell which run to repeat, and the earlier dump shows the boxes
      // just before the failing edit.
      ASSERT_EQ(incremental, dump(d.root())) << "seed " << seed << ", edit " << i << "\nbefore:\n" << before;
    }
  }
}

}  // namespace
