// Small placement steps that the stacking layouts (limits, bars, braces,
// arrows, accents) share. Internal to layout/templates.
#pragma once

#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/styles.h"
#include "layout/templates/frame.h"

#include <algorithm>
#include <initializer_list>

namespace qv::tpl {

// The narrower of two children moves right by half the difference of
// their widths, so that both are centred on the wider.
inline void center_pair(ceq* a, ceq* b) {
  const int64_t d = int64_t(a->box.width()) - b->box.width();
  if (d > 0)
    move(b, d / 2, 0);
  else if (d < 0)
    move(a, -d / 2, 0);
}

// Moves every child right so that none starts left of 0.
inline void lift_left(std::initializer_list<ceq*> children) {
  int32_t m = 0;
  for (ceq* c : children) m = std::min(m, c->box.left);
  if (m < 0)
    for (ceq* c : children) move(c, -int64_t(m), 0);
}

// Whether a box ends in an italic character, whose slant reaches past the
// box: a bar or arrow over it is lengthened by an overhang.
inline bool ends_italic(ceqn* doc, const ceq* box) {
  const ceq* last = box->child ? last_sibling(box->child) : nullptr;
  return last && last->kind == kNodeChar && (doc->get_style_bits(last) & kBitsItalic);
}

// The baseline offset of a box's first line (of the box itself when it is
// not a multi-line box), from the box's top: a multi-line label or limit
// under something hangs by its first line.
inline int32_t first_line_base(const ceq* box) {
  if (box->kind == kNodeMultibox && box->child) return clamp(int64_t(box->child->box.top) + box->child->baseline);
  return box->baseline;
}

// Starts a symbol from nothing before its template sizes it: an id the
// template does not size stays empty, whatever an earlier layout left.
inline void clear_size(ceq* symbol) {
  symbol->box.set(0, 0, 0, 0);
  symbol->extent.set(0, 0, 0, 0);
  symbol->baseline = 0;
}

// One point in layout units, truncated: the view rate / 100.
inline int32_t one_point(const ceqn* doc) { return doc->view_rate / 100; }

// A length asked of a stretchy symbol: never negative.
inline uint32_t length_arg(double v) {
  const int32_t n = trunc(v);
  return n > 0 ? static_cast<uint32_t>(n) : 0u;
}

}  // namespace qv::tpl
