// Layout of the fence templates (a fence on both sides of the content, on
// the left only, on the right only) and of the middle bar between two
// boxes, which sizes its bar itself by the same six fence modes.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

#include <algorithm>

namespace qv::tpl {

namespace {

bool is_bar(const ceq* symbol) {
  return symbol->id == kVariableVerticalLine || symbol->id == kVariableVerticalDoubleLine ||
         symbol->id == kVariableVerticalTripleLine;
}

struct fence_frame {
  int32_t g1 = 0, g2 = 0;  // gaps beside a fence and beside a bar
  float t = 0;             // line thickness, unrounded
  float bold = 1;          // thickness factor of a bold symbol
  int32_t gap(const ceq* symbol) const { return is_bar(symbol) ? g2 : g1; }
  int32_t thickness(ceqn* doc, const ceq* symbol) const {
    const float x = (doc->get_style_bits(symbol) & kBitsBold) ? t * bold : t;
    const int32_t th = nearest(x);
    return th >= 2 ? th : 1;
  }
};

// The shared steps: children at the template's level, gaps and thickness,
// the template's own font, the least content width (widening an empty box,
// centring a narrow one), each fence sized by its kind and given its
// thickness. Returns the shortfall of a narrow content (0 when none).
int32_t prepare(ceqn* doc, ceq* node, ceq* content, std::initializer_list<ceq*> symbols, bool round_width,
                fence_frame& ff) {
  const int32_t lvl = node->effective_size_level();
  for (ceq* c = node->child; c; c = c->next) c->size_level = lvl;
  const frame f(doc, node);
  ff.g1 = nearest(f.v(kFenceHorizontalGap));
  ff.g2 = nearest(f.v(kFenceLineHorizontalGap));
  ff.t = f.v(kFenceLineThickness);
  ff.bold = f.number(kFenceBoldLineThicknessAdjustment) / 100 + 1;
  measure_own_font(doc, node, false);

  const float w = f.v(kFenceMinimumFieldWidth);
  const int32_t W = round_width ? nearest(w) : trunc(w);
  int32_t shortfall = 0;
  const int32_t width = content->box.width();
  if (width < W) {
    if (content->child) {
      shortfall = W - width;
      move(content, shortfall / 2, 0);
    } else {
      content->box.right = clamp(int64_t(content->box.left) + W);
      content->extent.right = clamp(int64_t(content->extent.left) + W);
    }
  }
  for (ceq* s : symbols) {
    qv::sym::stretch_fence(doc, s, content);
    qv::sym::set_stroke_thickness(s, ff.thickness(doc, s));
  }
  return shortfall;
}

// Aligns a single fence and the content on their baselines.
void align_single(ceq* content, ceq* symbol) {
  const int64_t d = int64_t(symbol->baseline) - content->baseline;
  if (d > 0) {
    move(content, 0, d);
  } else {
    move(symbol, 0, -d);
    symbol->baseline = content->baseline;
  }
}

void finish(ceq* node, const ceq* symbol) {
  set_box(node);
  set_extent(node);
  node->baseline = symbol->baseline;
}

}  // namespace

void layout_fence_left(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *symbol = c[1];
  fence_frame ff;
  prepare(doc, node, content, {symbol}, false, ff);
  align_single(content, symbol);
  move(content, int64_t(symbol->box.right) + ff.gap(symbol), 0);
  finish(node, symbol);
}

void layout_fence_right(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *symbol = c[1];
  fence_frame ff;
  prepare(doc, node, content, {symbol}, true, ff);
  align_single(content, symbol);
  move(symbol, int64_t(content->box.right) + ff.gap(symbol), 0);
  finish(node, symbol);
}

void layout_fence_both(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::symbol, holds::symbol}, c)) return;
  ceq *content = c[0], *left = c[1], *right = c[2];
  fence_frame ff;
  const int32_t shortfall = prepare(doc, node, content, {left, right}, false, ff);
  // The right fence takes the other half of a narrow content's shortfall.
  if (shortfall > 0) move(right, shortfall - shortfall / 2, 0);
  const int64_t d = int64_t(left->baseline) - content->baseline;
  if (d >= 0) {
    move(content, 0, d);
  } else {
    move(left, 0, -d);
    move(right, 0, -d);
    left->baseline = right->baseline = content->baseline;
  }
  move(content, int64_t(left->box.right) + ff.gap(left), 0);
  move(right, int64_t(content->box.right) + ff.gap(right), 0);
  finish(node, left);
}

void layout_mid(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *first = c[0], *second = c[1], *bar = c[2];
  const frame f(doc, node);
  const int32_t g2 = nearest(f.v(kFenceLineHorizontalGap));
  float t = static_cast<float>(nearest(f.v(kFenceLineThickness)));
  if (bar->glyph->style & kBitsBold) t *= f.number(kFenceBoldLineThicknessAdjustment) / 100 + 1;
  const int32_t T = nearest(t) >= 2 ? nearest(t) : 1;
  const float Y = f.v(kFenceIncrementalUnitForFixedFence);
  const float V2 = f.view(2);
  const int32_t hx = std::max(first->extent.height(), second->extent.height());
  int32_t Hadj = trunc(f.v(kFenceLineHeightAdjustment));
  if (Hadj < 0 && hx + 2.0 * Hadj < V2) Hadj = trunc(V2 - hx / 2);
  measure_own_font(doc, node, false);

  const float F = f.fsv;
  const float p98 = f.number(kTextBaselineDisplacement);
  const float A = F * (100 - p98) / 100, D = F * p98 / 100;
  const float axis = A - (A + D) * 0.5f;

  const int32_t s = trunc(f.view(1));
  if (is_bar(bar)) {
    int32_t width = T;
    if (bar->id == kVariableVerticalDoubleLine) width = clamp(2 * int64_t(T) + s);
    else if (bar->id == kVariableVerticalTripleLine) width = clamp(3 * int64_t(T) + 2 * int64_t(s));
    bar->box.set(0, 0, width, 0);
  }

  const cinfo_align* al = node_info<cinfo_align>(node);
  const int32_t K = al ? al->align_c : 0;
  int32_t mode = al ? al->align_a : 0;
  if (mode < kFenceBaselineBalanced || mode > kFenceBaselineFixed) mode = kFenceCenterAdjusted;
  const float KY = K * Y;
  // The ascents the boxes are aligned by.
  int32_t asc1 = first->baseline, asc2 = second->baseline;
  // A height below two points takes two points.
  auto height = [&](float total) { return trunc(total < V2 ? V2 : total); };
  int32_t h = 0, a = 0;
  switch (mode) {
    case kFenceBaselineBalanced:
      h = height(KY + 2.0f * Hadj + std::max(first->box.height(), second->box.height()));
      a = clamp(int64_t(std::max(first->baseline, second->baseline)) + Hadj);
      break;
    case kFenceBaselineAdjusted:
      h = height(KY + 2.0f * Hadj + std::max(first->extent.bottom, second->extent.bottom));
      a = trunc(h / 2 + axis);
      break;
    case kFenceCenterAdjusted: {
      int32_t up = 0, down = 0;
      for (ceq* b : {first, second}) {
        const int32_t cy = doc->get_node_vcenter(b);
        up = std::max(up, cy);
        down = std::max(down, clamp(int64_t(b->extent.bottom) - cy));
      }
      h = height(KY + 2.0f * (std::max(up, down) + Hadj));
      a = trunc(h / 2 + axis);
      break;
    }
    case kFenceBaselineSemiFixed:
    case kFenceCenterSemiFixed: {
      int32_t Q = 0;
      if (Y > 0) {
        const int32_t n = nearest((hx - F) / Y);
        Q = std::max(0, nearest(n * Y));
      }
      h = height(trunc(F) + 2.0f * Hadj + Q + KY);
      a = trunc(h / 2 + axis);
      if (mode == kFenceCenterSemiFixed) {
        // The deeper box is centred on the axis: it is placed as if its
        // ascent were half its height above the axis. Its own baseline is
        // left as its line has it, so that a later layout of the template
        // alone, after an edit in the other box, places it the same way.
        const bool first_deeper = first->extent.bottom > second->extent.bottom;
        (first_deeper ? asc1 : asc2) = trunc((first_deeper ? first : second)->box.height() / 2 + axis);
      }
      break;
    }
    default:
      h = height(F + 2.0f * Hadj + KY);
      a = trunc(KY * (100 - p98) / 100 + Hadj + A);
      break;
  }
  bar->box.bottom = clamp(int64_t(bar->box.top) + h);
  bar->baseline = a;
  qv::sym::set_stroke_thickness(bar, T);
  bar->extent = bar->box;

  move(bar, trunc(first->box.right + g2), 0);
  move(second, trunc(bar->box.right + g2), 0);

  const int32_t M = std::max(asc1, asc2);
  if (M > bar->baseline) {
    move(bar, 0, int64_t(M) - bar->baseline);
    move(first, 0, int64_t(M) - asc1);
    move(second, 0, int64_t(M) - asc2);
    bar->baseline = M;
  } else {
    move(first, 0, int64_t(bar->baseline) - asc1);
    move(second, 0, int64_t(bar->baseline) - asc2);
  }
  set_box(node);
  node->baseline = bar->baseline;
  set_extent(node);
}

}  // namespace qv::tpl
