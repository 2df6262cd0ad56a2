#include "layout/symbols/frame_outline.h"

#include "layout/lengths.h"

#include <algorithm>
#include <cmath>

namespace qv::sym {

namespace {

constexpr double kTurn = 6.2831853071796;      // a full turn, radians
constexpr double kUp = -1.5707963267949;       // pointing up (y grows down)
constexpr double kTenthTurn = 0.31415926535898003;  // pi / 10: the pentagon's half step
constexpr double kOctagonStart = 0.392699081698725;  // pi / 8
constexpr double kSixteenth = 0.1963495408493625;    // pi / 16
constexpr double kStarInnerStart = 7.8539816339745006;  // 5 pi / 2

// The corner size along one side: at least a point, at most half the side.
float bounded_corner(float c, float point, float half_side) {
  if (c <= point) c = point;
  if (half_side <= c) c = half_side;
  return c;
}

}  // namespace

std::vector<outline_point> polygon_points(float cx, float cy, float radius, double start, int32_t count) {
  std::vector<outline_point> pts;
  if (count < 1) return pts;
  const double step = kTurn / count;
  double a = start;
  for (int32_t i = 0; i < count; ++i) {
    a += step;
    pts.push_back({static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a))});
  }
  return pts;
}

int32_t polygon_width(float radius, double start, int32_t count) {
  if (count < 1) return 0;
  const double step = kTurn / count;
  double a = start;
  int32_t lo = 0, hi = 0;
  for (int32_t i = 0; i < count; ++i) {
    a += step;
    const int32_t x = tpl::nearest(radius * std::cos(a));
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return tpl::clamp(int64_t(hi) - lo);
}

std::vector<outline_point> frame_outline(int32_t style, const frame_outline_input& in) {
  const float L = in.left, T = in.top, R = in.right, B = in.bottom, t = in.thickness, k = in.scale;
  const float W = std::fabs(R - L), H = std::fabs(B - T);
  const float h = t / 2;
  const float mx = (L + R) / 2, my = (T + B) / 2;
  const float X = bounded_corner(in.corner_width, in.point, W / 2);
  // The slant of the leaning and notched styles grows with the frame's
  // height, but leaves at least the thickness in the middle of the frame.
  float Xs = in.font > 0 ? X * H / in.font : X;
  if (W / 2 - t < Xs) Xs = W / 2 - t;

  std::vector<outline_point> p;
  auto at = [&](float x, float y) { p.push_back({x * k, y * k}); };
  switch (style) {
    case 16: case 18: at(mx, T + h), at(R - h, B - h), at(L + h, B - h); break;
    case 17: at(L + h, T + h), at(R - h, my), at(L + h, B - h); break;
    case 19: at(L + h, T + h), at(R - h, B - h), at(L + h, B - h); break;
    case 20: case 22: at(R - h, T + h), at(mx, B - h), at(L + h, T + h); break;
    case 21: at(R - h, T + h), at(L + h, my), at(R - h, B - h); break;
    case 23: at(R - h, T + h), at(L + h, B - h), at(R - h, B - h); break;
    case 24: at(mx, T + h), at(L + h, my), at(mx, B - h), at(R - h, my); break;
    case 25: at(L + Xs + h, T + h), at(R - h, T + h), at(R - Xs - h, B - h), at(L + h, B - h); break;
    case 26: at(L + Xs + h, T + h), at(R - Xs - h, T + h), at(R - h, B - h), at(L + h, B - h); break;
    case 27: at(L + h, T + h), at(R - Xs - h, T + h), at(R - h, B - h), at(L + Xs + h, B - h); break;
    case 28: at(L + h, T + h), at(R - h, T + h), at(R - Xs - h, B - h), at(L + Xs + h, B - h); break;
    case 31:
      at(L + Xs + h, T + h), at(R - Xs - h, T + h), at(R - h, my), at(R - Xs - h, B - h), at(L + Xs + h, B - h),
          at(L + h, my);
      break;
    case 32:
      at(L + h, T + h), at(R - Xs - h, T + h), at(R - h, my), at(R - Xs - h, B - h), at(L + h, B - h),
          at(L + Xs + h, my);
      break;
    case 33:
      at(L + h, T + h), at(R - h, T + h), at(R - Xs - h, my), at(R - h, B - h), at(L + h, B - h), at(L + Xs + h, my);
      break;
    case 34:
      at(L + Xs + h, T + h), at(R - h, T + h), at(R - Xs - h, my), at(R - h, B - h), at(L + Xs + h, B - h),
          at(L + h, my);
      break;
    case 29: {
      // A pentagon standing on its base, lowered so that its top and base
      // touch the frame's box.
      const float Y = H * k / 2;
      const float s = static_cast<float>(std::sin(kTenthTurn));
      p = polygon_points(mx * k, my * k + Y * s * s, Y + Y * s * s - h * k, kUp, 5);
      break;
    }
    case 30: p = polygon_points(mx * k, my * k, H * k / 2 - h * k, kUp, 6); break;
    case 35: {
      // An octagon as high as the box, its left and right sides moved out
      // by whole points until they reach the box's sides.
      const float Y = H * k / 2;
      const float s = static_cast<float>(std::sin(kSixteenth));
      std::vector<outline_point> o = polygon_points(mx * k, my * k, Y + 2 * Y * s * s - h * k, kOctagonStart, 8);
      const float pt = in.point * k;
      auto whole_points = [&](float d) { return d < 0 || pt <= 0 ? 0.0f : std::trunc(d / pt) * pt; };
      const float dr = whole_points(R * k - o[6].x), dl = whole_points(o[2].x - L * k);
      for (int i = 0; i < 8; ++i) o[i].x += (i >= 1 && i <= 4) ? -dl : dr;
      p = o;
      p.push_back(o[0]);
      break;
    }
    case 36: {
      // A five-pointed star; the two inner corners beside the top point lie
      // at the height of the first outer point.
      const float Y = H * k / 2;
      const float s = static_cast<float>(std::sin(kTenthTurn));
      const float cx = mx * k, cy = my * k + Y * s * s;
      const std::vector<outline_point> O = polygon_points(cx, cy, Y + Y * s * s - h * k, kUp, 5);
      const float m = (O[1].y - O[0].y) / 2;
      const std::vector<outline_point> I = polygon_points(cx, cy, 2 * m * s * s + m / 2, kStarInnerStart, 5);
      p = {O[0], I[3], O[1], I[4], O[2], I[0], O[3], {I[1].x, O[0].y}, O[4], {I[2].x, O[0].y}, O[0]};
      break;
    }
    default: break;
  }
  return p;
}

}  // namespace qv::sym
