// Layout of a line: an empty slot, and the row of children placed side by
// side on a common baseline, in full or incrementally from the first child
// an edit touched.
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/gaps.h"
#include "layout/elements.h"
#include "layout/layoututil.h"

#include <algorithm>

using namespace qv::lay;

namespace {

// Nodes that take no horizontal room and are passed over when a node looks
// for its visible neighbour.
bool is_zero_advance(const ceq* n) {
  return n->kind == kNodeVphantom || n->kind == kNodeAlign || n->kind == kNodeMathstrutAscent ||
         n->kind == kNodeMathstrutDescent;
}

ceq* next_visible(ceq* n) {
  ceq* r = n->next;
  while (r && is_zero_advance(r)) r = r->next;
  return r;
}

// Whether the advance from `n` to its next visible sibling is the one the
// last layout found: every node the spacing rules can look at (two nodes
// back, the neighbour and the node after it) is unchanged since then. The
// rules never look further, so the old distance can be reused as it is.
bool advance_unchanged(const ceq* n, const ceq* r) {
  if (!r || !r->next) return false;
  const ceq* from = n;
  for (int i = 0; i < 2 && from->prev; ++i) from = from->prev;
  for (const ceq* c = from;; c = c->next) {
    if (!is_clean(c)) return false;
    if (c == r->next) return true;
  }
}

struct row_font {
  float ascent = 0;
  float descent = 0;
};

row_font box_shares(ceqn* doc, const ceq* box) {
  const shares s = line_shares(doc, level_points(doc, box->effective_size_level()));
  return {s.ascent, s.descent};
}

void place_vertically(ceq* c, int32_t m) { c->box.offset(0, (m - c->baseline) - c->box.top); }

void finish_row(ceq* box, ceq* from, int32_t x, int32_t bottom, int32_t m) {
  for (ceq* c = from; c; c = c->next) {
    if (!(c->flags & kCeqNew) && (c->flags & kCeqLaidOut) && !(c->flags & kCeqForce)) break;
    c->flags = (c->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  }
  box->flags = (box->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  if (cinfo_box* bi = node_info<cinfo_box>(box)) bi->restart = nullptr;
  box->box.set(0, 0, x > 0 ? x : 0, bottom);
  box->baseline = m;
  compute_row_extent(box);
}

void layout_row_full(ceqn* doc, ceq* box) {
  const row_font f = box_shares(doc, box);
  int32_t m = trunc(f.ascent);
  for (ceq* c = box->child; c; c = c->next) m = std::max(m, c->baseline);
  int32_t x = 0;
  for (ceq* c = box->child; c; c = c->next) {
    c->box.offset(x - c->box.left, 0);
    x = clamp_length(int64_t(x) + celem_box::advance_to_next(doc, c));
  }
  int32_t bottom = 0;
  for (ceq* c = box->child; c; c = c->next) {
    place_vertically(c, m);
    bottom = std::max(bottom, c->box.bottom);
  }
  finish_row(box, box->child, x, bottom, m);
}

// The incremental row layout. Children before the restart child keep their
// places; the row is placed again from the second visible node before it
// (the spacing of a node looks at its next visible neighbour and at the one
// after that). The result is the placement of the full layout: the row
// baseline and the bottom edge are recomputed exactly (scans stop as soon
// as they reach the known bound, so a keystroke costs little even in a long
// line), every child laid out again in this pass is placed, wherever it
// stands after the restart child, and the advance of a node whose
// surroundings are all unchanged is taken from the old places.
void layout_row_incremental(ceqn* doc, ceq* box) {
  cinfo_box* bi = node_info<cinfo_box>(box);
  ceq* first = box->child;
  // A line of a multi-line box or a matrix column may have been aligned.
  if (box->parent && (box->parent->kind == kNodeMultibox || box->parent->kind == kNodeRowbox))
    celem_multibox::unalign_line(doc, box);
  // A negative space has no width at the start of its line: its width
  // changes when a node comes or goes before it, which flags only that node
  // (and a space laid out again keeps its width).
  ceq* c = first;
  for (int k = 0; k < 2 && c; ++k, c = c->next) {
    if (c->kind != kNodeSpace || c->id < kSpaceFirstNegative || c->id > kSpaceLastNegative) continue;
    const myrect was = c->box;
    celem_space::instance().layout(doc, c);
    c->box.offset(was.left, was.top);
    if (c->box != was) c->flags |= kCeqForce;
  }
  // The row baseline of the last layout is where it placed every child that
  // is still clean, not the box's own baseline, which the template around
  // the line may have set since (a fence centres its content on the axis,
  // a large operator its body). Without a clean child nothing of the last
  // layout is left to reuse.
  ceq* kept = first;
  while (kept && !is_clean(kept)) kept = kept->next;
  if (!kept) {
    layout_row_full(doc, box);
    return;
  }
  ceq* s = bi && bi->restart && bi->restart->parent == box ? bi->restart : first;
  const row_font f = box_shares(doc, box);
  const int32_t floor_m = trunc(f.ascent);
  const int32_t old = kept->box.top + kept->baseline;

  // Horizontal placement, from the second visible node before the restart
  // child; the changed children met on the way give the new row baseline.
  ceq* t = s;
  for (int k = 0; k < 2; ++k) {
    ceq* p = t->prev;
    while (p && is_zero_advance(p)) p = p->prev;
    if (!p) break;
    t = p;
  }
  int32_t m = old;
  ceq* dirty_small[16];
  int dirty_count = 0;
  bool dirty_overflow = false;
  bool past_s = false;
  int32_t x = t->box.left;
  for (ceq* c = t; c; c = c->next) {
    past_s = past_s || c == s;
    const int32_t old_left = c->box.left;
    c->box.offset(x - old_left, 0);
    if (past_s && !is_clean(c)) {
      m = std::max(m, c->baseline);
      if (dirty_count < 16) dirty_small[dirty_count++] = c;
      else dirty_overflow = true;
    }
    int32_t adv;
    if (is_zero_advance(c)) {
      adv = 0;
    } else {
      ceq* r = next_visible(c);
      adv = advance_unchanged(c, r) ? r->box.left - old_left : celem_box::pair_advance(doc, c, r);
    }
    x = clamp_length(int64_t(x) + adv);
  }

  // Row baseline: the old maximum may have gone (a child shrank or was
  // removed); then it is found again.
  if (m == old) {
    int32_t best = floor_m;
    if (best != old) {
      for (ceq* c = first; c; c = c->next) {
        best = std::max(best, c->baseline);
        if (best == old) break;
      }
    }
    m = best;
  }

  // Vertical placement: every child when the baseline moved, else the
  // changed ones.
  if (m != old || dirty_overflow) {
    for (ceq* c = first; c; c = c->next) place_vertically(c, m);
  } else {
    for (int i = 0; i < dirty_count; ++i) place_vertically(dirty_small[i], m);
  }

  // One walk for the bottom edge, the extent and the flags.
  int32_t bottom = 0;
  myrect& e = box->extent;
  past_s = false;
  for (ceq* c = first; c; c = c->next) {
    bottom = std::max(bottom, c->box.bottom);
    const bool empty_box = c->kind == kNodeBox && !c->child;
    const int32_t top = empty_box ? c->box.top : c->extent.top + c->box.top;
    const int32_t low = empty_box ? c->box.bottom : c->extent.bottom + c->box.top;
    if (c == first) {
      e.set(c->box.left, top, c->box.right, low);
    } else {
      e.left = std::min(e.left, c->box.left);
      e.right = std::max(e.right, c->box.right);
      e.top = std::min(e.top, top);
      e.bottom = std::max(e.bottom, low);
    }
    past_s = past_s || c == s;
    if (past_s) c->flags = (c->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  }
  box->flags = (box->flags & ~(kCeqNew | kCeqForce)) | kCeqLaidOut;
  if (bi) bi->restart = nullptr;
  box->box.set(0, 0, x > 0 ? x : 0, bottom);
  box->baseline = m;
}

}  // namespace

void celem_box::layout(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  if (node->child) layout_row(doc, node);
  else layout_empty(doc, node);
}

void celem_box::layout_empty(ceqn* doc, ceq* node) {
  if (!doc || !node) return;
  const row_font f = box_shares(doc, node);
  node->glyph->face = doc->get_font_name(node);
  node->glyph->style = doc->get_style_bits(node);
  const float size = doc->get_font_size(node);
  if (size > 0) node->glyph->size = size;
  node->glyph->myfont::measure(static_cast<float>(doc->view_rate));
  node->box.set(0, 0, trunc(f.ascent * 0.5f), trunc(f.ascent + f.descent));
  node->extent.set(1, 0, w(node->box), h(node->box) - 1);
  node->baseline = trunc(f.ascent);
}

void celem_box::layout_row(ceqn* doc, ceq* node) {
  if (!doc || !node || !node->child) return;
  if (node->flags & kCeqLaidOut) layout_row_incremental(doc, node);
  else layout_row_full(doc, node);
}

int32_t celem_box::advance_to_next(ceqn* doc, ceq* node) {
  if (!node || is_zero_advance(node)) return 0;
  return pair_advance(doc, node, next_visible(node));
}
