/*
 * Turns a template's font size, layout parameters and content figures into the height, baseline
 * and box of a fence. fence_setup gathers the numbers into one record first, and the height and
 * baseline steps work from that record. The height has to be settled before set_fence_baseline,
 * which takes it as H. Content figures are copied early because two modes overwrite the content's
 * baseline.
 */
#include "layout/symbols/fence_common.h"

#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/ceqn.h"
#include "core/spacings.h"
#include "core/symbol_codes.h"
#include "layout/lengths.h"
#include "layout/symbols/families.h"

namespace qv::sym {

using qv::tpl::nearest;
using qv::tpl::trunc;

// The symbol, its parent and the content must exist: they are read here without a test.
fence_quantities fence_setup(ceqn* doc, const ceq* symbol, const ceq* content, int32_t gap_index) {
  fence_quantities q;
  q.fs = parent_points(doc, symbol);
  q.F = doc->scale_to_view(q.fs);
  q.M = doc->scale_to_view(2.0f);
  q.Hc = content->box.height();
  q.Eb = content->extent.bottom;
  q.Ee = content->extent.height();
  q.Bc = content->baseline;

  q.g = nearest(doc->length_to_view(doc->get_spacing(gap_index), q.fs));
  // A negative overhang may shorten the fence, but not below the least
  // height.
  if (gap_index == kFenceOverhangAdjustment && q.g < 0 && q.Ee + 2.0 * q.g < q.M) q.g = trunc((q.M - q.Ee) / 2);

  q.u = doc->length_to_view(doc->get_spacing(kFenceIncrementalUnitForFixedFence), q.fs);
  q.p = doc->get_spacing(kTextBaselineDisplacement).value;
  q.asc = q.F * (100 - q.p) / 100;
  q.desc = q.F * q.p / 100;
  // With F = 1000 and p = 20, asc is 800, desc 200 and the axis 300 above the baseline.
  q.a = q.asc - (q.asc + q.desc) / 2;

  if (const cinfo_align* al = node_info<cinfo_align>(symbol->parent)) {
    q.A = al->align_c;
    q.mode = al->align_a >= kFenceBaselineBalanced && al->align_a <= kFenceBaselineFixed ? al->align_a
                                                                                     : kFenceCenterAdjusted;
  }
  return q;
}

int32_t fence_height(const fence_quantities& q) {
  // The level is rounded as a whole, not step by step: A = 3 and u = 2.4 give 7, not 6.
  const int64_t t = nearest(q.A * q.u);
  const int64_t gaps = t + 2 * int64_t(q.g);
  switch (q.mode) {
    case kFenceBaselineBalanced: return tpl::clamp(q.Hc + gaps);
    case kFenceBaselineAdjusted:
    case kFenceCenterAdjusted: return tpl::clamp(q.Eb + gaps);
    case kFenceBaselineSemiFixed:
    case kFenceCenterSemiFixed: {
      int64_t X = 0;
      // A zero step would divide by zero. With Ee = 1560, F = 1000 and u = 200, 2.8 steps round to
      // 3 and X is 600; content smaller than the font adds nothing.
      if (q.u > 0) {
        X = nearest(nearest((q.Ee - q.F) / q.u) * q.u);
        if (X < 0) X = 0;
      }
      return tpl::clamp(trunc(q.F) + gaps + X);
    }
    default: return tpl::clamp(trunc(q.F) + gaps);
  }
}

int32_t at_least_m(const fence_quantities& q, int64_t h) { return h >= q.M ? tpl::clamp(h) : trunc(q.M); }

void set_fence_baseline(ceqn* doc, ceq* symbol, ceq* content, const fence_quantities& q, int32_t H,
                        base_rule rule) {
  int32_t mode = q.mode;
  if (mode == kFenceBaselineFixed && rule != base_rule::common) mode = kFenceBaselineBalanced;
  switch (mode) {
    case kFenceBaselineBalanced:
      // Puts the fence's middle on the axis: H = 1000 and a = 300 give 800, which is 300 below the
      // middle.
      symbol->baseline = trunc(H / 2.0f + q.a);
      break;
    case kFenceBaselineAdjusted:
      symbol->baseline = tpl::clamp(int64_t(q.Bc) + nearest(q.A * q.u / 2) + q.g);
      break;
    case kFenceCenterAdjusted:
      content->baseline = trunc(q.Hc / 2.0f + q.a);
      symbol->baseline = trunc(H / 2.0f + q.a);
      break;
    case kFenceBaselineSemiFixed:
      // For Bc = 800, Hc = 1201 and H = 1000 this gives 699, the integer halving below 700.
      if (rule == base_rule::lparen) symbol->baseline = trunc(q.Bc - (q.Hc - H) / 2.0f);
      else symbol->baseline = tpl::clamp(q.Bc - (int64_t(q.Hc) - H) / 2);
      break;
    case kFenceCenterSemiFixed: {
      // The fence is centred on the minus sign of the text font.
      mychar minus;
      minus.face = doc->get_font_family(kFontSlotOperator);
      minus.style = doc->get_style_bits(symbol);
      const float size = doc->get_font_size(symbol);
      if (size > 0) minus.size = size;
      minus.code = '-';
      minus.measure(static_cast<float>(doc->view_rate));
      content->baseline = trunc(q.Hc / 2 + q.a);
      symbol->baseline = trunc((minus.box.top + minus.box.bottom) / 2.0f + H / 2.0f);
      break;
    }
    default:
      // Gap, ascent and the ascent's share of the level lie above the baseline: 20 + 800 + 80 =
      // 900 for g = 20, F = 1000, p = 20 and A * u = 100.
      symbol->baseline = trunc(q.g + q.asc + q.A * q.u * (100 - q.p) / 100);
      break;
  }
}

void set_fence_box(ceq* symbol, int32_t width, int32_t height) {
  symbol->box.set(0, 0, width, height);
  symbol->extent = symbol->box;
}

}  // namespace qv::sym
