// Layout of the templates that wrap a single box: the plain slot (id 58),
// the slot at the big-symbol size (59), and the box under a wide accent
// symbol that draws itself (53).
#include "core/ceq.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "layout/elements.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"
#include "layout/templates/placing.h"

#include <algorithm>

namespace qv::tpl {

void layout_slot(ceqn* doc, ceq* node) {
  ceq* c[1];
  if (!fetch(node, {holds::box}, c)) return;
  measure_own_font(doc, node, false);
  set_box(node);
  node->baseline = clamp(int64_t(c[0]->box.top) + c[0]->baseline);
  set_extent(node);
}

// Children: box, wide symbol. The box's baseline "Embellishment height"
// below the symbol's, its ink at least "Minimum gap above" below the
// symbol's ink; the narrower of the two is centred on the other. A symbol
// narrower than the box is widened to the box (the outputs draw its glyph
// stretched across), so that a hat or a tilde covers the whole base.
void layout_wide(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::any}, c)) return;
  ceq *box = c[0], *wide = c[1];
  const frame f(doc, node);
  const float e = f.v(kOverEmbellishmentHeight);
  float g = f.v(kOverMinimumGapAbove);
  if (!(g > 0)) g = 0;
  // The layout dispatcher does not lay out a wide symbol: its template does.
  if (wide->kind == kNodeWidesymbol) {
    celem_widesymbol::instance().layout(doc, wide);
    if (wide->box.width() < box->box.width()) {
      wide->box.right = clamp(int64_t(wide->box.left) + box->box.width());
      wide->extent = wide->box;
    }
  }
  center_pair(box, wide);
  const float dy = std::max(wide->baseline + e - box->baseline, wide->extent.bottom + g - box->extent.top);
  move(box, 0, trunc(dy));
  set_box(node);
  node->baseline = clamp(int64_t(box->box.top) + box->baseline);
  set_extent(node);
}

}  // namespace qv::tpl
