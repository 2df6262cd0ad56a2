// What every fence stretch computes before it sizes its symbol: the
// template's font size, the least fence height, the overhang gap, the
// height step and the height level, the math axis, and the content's
// figures. Internal to layout/symbols.
#pragma once

#include "core/ceqinfo.h"

#include <cstdint>

class ceq;
class ceqn;

namespace qv::sym {

struct fence_quantities {
  float fs = 0;    // the template's font size, points
  float F = 0;     // fs at the view rate
  float M = 0;     // the least fence height, 2 points at the view rate
  int32_t g = 0;   // the gap above and below the content
  float u = 0;     // the height step
  float p = 0;     // the descent share, per cent
  float asc = 0, desc = 0;
  float a = 0;     // the axis height above the baseline
  int32_t A = 0;   // the height level, in steps
  int32_t mode = kFenceCenterAdjusted;  // any stored value outside the modes reads so
  // The content: layout height, extent bottom and height, baseline.
  int32_t Hc = 0, Eb = 0, Ee = 0, Bc = 0;
};

// The quantities with the gap of the given layout parameter (the overhang
// adjustment for the fences, the line height adjustment for the vertical
// lines); the overhang gap never shrinks the
// fence below the least height.
fence_quantities fence_setup(ceqn* doc, const ceq* symbol, const ceq* content, int32_t gap_index);

// The fence height by the mode (before the least height is applied), for
// every fence kind but the vertical lines: the content's layout height or
// extent bottom, or the font size and the whole height steps the content
// exceeds it by, with the gaps and the height level's steps.
int32_t fence_height(const fence_quantities& q);
// At least the least height.
int32_t at_least_m(const fence_quantities& q, int64_t h);

// How a kind's baseline departs from the common rule.
enum class base_rule {
  common,
  lparen,  // mode 3 halves the height difference as a real number; mode 5 as mode 0
  rparen,  // mode 5 as mode 0
};
// Sets the symbol's baseline for its mode and fence height H (and, in
// modes 2 and 4, the content's, which centres it on the axis).
void set_fence_baseline(ceqn* doc, ceq* symbol, ceq* content, const fence_quantities& q, int32_t H,
                        base_rule rule);

// Sets the symbol's box to (0, 0, width, height) and its extent to a copy.
void set_fence_box(ceq* symbol, int32_t width, int32_t height);

}  // namespace qv::sym
