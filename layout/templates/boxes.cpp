// Layout of the framed box, whose frame sizes itself around the content
// by its style, and of the embedded equation, one box that wraps a run of
// nodes.
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "layout/templates/layouts.h"

namespace qv::tpl {

void layout_box(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *content = c[0], *frame = c[1];
  qv::sym::stretch_box_frame(doc, frame, content);
  // Frame and content share a baseline.
  if (frame->baseline > content->baseline) move(content, 0, int64_t(frame->baseline) - content->baseline);
  else move(frame, 0, int64_t(content->baseline) - frame->baseline);
  set_box(node);
  switch (alignment_mode(node)) {
    case kValignCenter:
      // The centre alignment needs the template's font, which nothing else
      // here measures.
      measure_own_font(doc, node, false);
      node->baseline = center_base(node, node->box);
      break;
    case kValignBottom: node->baseline = bottom_base(content, node->box.top); break;
    default: node->baseline = clamp(int64_t(content->box.top) + content->baseline); break;
  }
  set_extent(node);
}

void layout_equation(ceqn* doc, ceq* node) {
  ceq* c[1];
  if (!fetch(node, {holds::box}, c)) return;
  measure_own_font(doc, node, false);
  set_box(node);
  node->baseline = c[0]->baseline;
  set_extent(node);
}

}  // namespace qv::tpl
