#include "platform/region.h"

#include <algorithm>

namespace qv {
namespace {

bool inside(const std::vector<Rect>& rs, int x, int y) {
  for (const Rect& r : rs)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

bool apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Cuts the plane along every edge of both operands, keeps the cells the mode
// selects, then joins cells into horizontal runs per band and stacks equal
// runs of neighbouring bands. The result is canonical: equal pixel sets give
// equal rectangle lists.
std::vector<Rect> combine(const std::vector<Rect>& a, const std::vector<Rect>& b, int mode) {
  std::vector<int> xs, ys;
  for (const auto* v : {&a, &b})
    for (const Rect& r : *v) {
      xs.push_back(r.left), xs.push_back(r.right);
      ys.push_back(r.top), ys.push_back(r.bottom);
    }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<Rect> out;
  std::vector<Rect> prev_band;  // runs of the band just above, as emitted
  size_t prev_start = 0;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    std::vector<Rect> band;
    const int y0 = ys[j], y1 = ys[j + 1];
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const int x0 = xs[i], x1 = xs[i + 1];
      if (!apply(mode, inside(a, x0, y0), inside(b, x0, y0))) continue;
      if (!band.empty() && band.back().right == x0) band.back().right = x1;
      else band.push_back({x0, y0, x1, y1});
    }
    // Stack onto the band above when it ends here and has the same runs.
    bool same = !band.empty() && band.size() == prev_band.size() && prev_band[0].bottom == y0;
    for (size_t k = 0; same && k < band.size(); ++k)
      same = band[k].left == prev_band[k].left && band[k].right == prev_band[k].right;
    if (same) {
      for (size_t k = 0; k < band.size(); ++k) out[prev_start + k].bottom = y1;
      for (Rect& r : prev_band) r.bottom = y1;
    } else if (!band.empty()) {
      prev_start = out.size();
      out.insert(out.end(), band.begin(), band.end());
      prev_band = band;
    } else {
      prev_band.clear();
    }
  }
  return out;
}

}  // namespace

Region::Region(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left < right && top < bottom) rects_.push_back({left, top, right, bottom});
}

int Region::kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

Rect Region::box() const {
  if (rects_.empty()) return {};
  Rect b = rects_[0];
  for (const Rect& r : rects_) {
    b.left = std::min(b.left, r.left), b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right), b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool Region::contains(int x, int y) const { return inside(rects_, x, y); }

void Region::offset(int dx, int dy) {
  for (Rect& r : rects_) r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

int CombineRgn(Region& dest, const Region& a, const Region& b, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  if (mode == RGN_COPY) {
    dest.rects_ = a.rects_;
  } else {
    dest.rects_ = combine(a.rects_, b.rects_, mode);
  }
  return dest.kind();
}

}  // namespace qv
