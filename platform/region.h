// Integer points, rectangles and rectangle regions of the drawing layer.
//
// A region is a set of pixels given as disjoint rectangles (right and bottom
// edges excluded, as device rectangles are). It supports what the drawing
// code asks of regions: building from rectangles, combining two regions
// (and, or, xor, difference, copy), moving, its bounding box and hit tests.
#pragma once

#include <vector>

namespace qv {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // No pixel: right <= left or bottom <= top.
  bool empty() const { return right <= left || bottom <= top; }
};

// CombineRgn modes and results.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

class Region {
 public:
  Region() = default;
  // CreateRectRgn: the pixels from (left, top) up to but not including
  // (right, bottom); edges given in either order are sorted.
  Region(int left, int top, int right, int bottom);
  explicit Region(const Rect& r) : Region(r.left, r.top, r.right, r.bottom) {}

  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int kind() const;
  bool empty() const { return rects_.empty(); }
  // The disjoint rectangles, top to bottom, left to right within a band.
  const std::vector<Rect>& rects() const { return rects_; }
  // GetRgnBox; an empty rectangle for an empty region.
  Rect box() const;
  // PtInRegion.
  bool contains(int x, int y) const;
  // OffsetRgn.
  void offset(int dx, int dy);

  bool operator==(const Region& o) const { return rects_ == o.rects_; }

 private:
  friend int CombineRgn(Region& dest, const Region& a, const Region& b, int mode);
  std::vector<Rect> rects_;
};

// Sets `dest` to `a` combined with `b` (b is ignored for RGN_COPY) and
// returns the kind of the result, or RGN_ERROR for an unknown mode. `dest`
// may be `a` or `b`.
int CombineRgn(Region& dest, const Region& a, const Region& b, int mode);

}  // namespace qv
