// Layout of the radical templates: the square root and the root with an
// index, each with the sign on the left or, mirrored, on the right. The
// sign sizes itself around the radicand and places the two side by side;
// the template hangs the index against the sign's tail.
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

bool mirrored(const ceq* node) { return node->id == kTemplateRsqrt || node->id == kTemplateRrootOf; }

void stretch_sign(ceqn* doc, const ceq* node, ceq* sign, ceq* radicand) {
  if (mirrored(node)) qv::sym::stretch_rsqrt(doc, sign, radicand);
  else qv::sym::stretch_sqrt(doc, sign, radicand);
}

// The baseline by the alignment mode. The centre mode needs the template's
// font, which nothing else here measures.
void set_base(ceqn* doc, ceq* node, const ceq* sign, const ceq* radicand) {
  switch (alignment_mode(node)) {
    case kValignCenter:
      measure_own_font(doc, node, true);
      node->baseline = center_base(node, sign->box);
      break;
    case kValignBottom: node->baseline = bottom_base(radicand, radicand->box.top); break;
    default: node->baseline = clamp(int64_t(radicand->box.top) + radicand->baseline); break;
  }
}

}  // namespace

void layout_sqrt(ceqn* doc, ceq* node) {
  ceq* c[2];
  if (!fetch(node, {holds::box, holds::symbol}, c)) return;
  ceq *radicand = c[0], *sign = c[1];
  stretch_sign(doc, node, sign, radicand);
  set_box(node);
  set_base(doc, node, sign, radicand);
  set_extent(node);
}

void layout_root_of(ceqn* doc, ceq* node) {
  ceq* c[3];
  if (!fetch(node, {holds::box, holds::box, holds::symbol}, c)) return;
  ceq *radicand = c[0], *index = c[1], *sign = c[2];
  const frame f(doc, node);
  const int32_t gv = nearest(f.v(kRootScriptVerticalGap)), gh = nearest(f.v(kRootScriptHorizontalGap));
  stretch_sign(doc, node, sign, radicand);

  // The width of the sign's tail, which the index stands against.
  const float k = f.p(kRoot2TailEndWidth) + f.p(kRoot2TailWidth);
  const float tall = static_cast<float>(trunc(f.v(kRoot2MaxWidthForTallRadical)));
  const float w0 = static_cast<float>(trunc(std::max(f.fsv * (k + f.p(kRoot2SlopeWidth)), tall)));
  const float t = w0 * k;
  const float H = static_cast<float>(radicand->box.height());
  const float A = f.fsv * k + (H - f.fsv) * f.p(kRoot2WidthRatioFactor) * k;
  const float B = t < A ? t : A;
  const float fk = f.fsv * k;
  const int32_t g_h = fk != 0 ? trunc(gh * B / fk + gh) : gh;

  if (mirrored(node)) {
    move(index, trunc(sign->box.width() + g_h - B), 0);
  } else {
    const int32_t D = trunc(index->box.width() + g_h - B);
    if (D > 0) {
      move(sign, D, 0);
      move(radicand, D, 0);
    } else {
      move(index, -int64_t(D), 0);
    }
  }

  // A tall radicand raises the index by a share of the gap per font size.
  int32_t g_v = gv;
  if (H > 1.3f * f.fsv && f.fsv != 0) g_v = trunc((H / f.fsv - 1) * gv * f.p(kRootScriptGapRaisingRatio) + gv);
  const float hs = static_cast<float>(sign->box.height());
  const float y = hs - hs * f.p(kRoot2TailEndElevation) - hs * f.p(kRoot2TailEndHeight);
  const int32_t E = trunc(index->extent.bottom + g_v - y);
  if (E > 0) {
    move(sign, 0, E);
    move(radicand, 0, E);
  } else {
    move(index, 0, -int64_t(E));
  }

  set_box(node);
  set_base(doc, node, sign, radicand);
  set_extent(node);
}

}  // namespace qv::tpl
