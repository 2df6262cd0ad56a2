// Integer point and rectangle values of the core. Plain values without a
// virtual table: every node holds six of them, and nothing derives from them.
#pragma once

#include <cstdint>

#include "platform/workmeter.h"


class mypoint {
 public:
  mypoint() = default;
  mypoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  mypoint(const mypoint&) = default;
  mypoint& operator=(const mypoint&) = default;

  void set(int32_t x_, int32_t y_) { x = x_, y = y_; }
  void assign(const mypoint& o) { x = o.x, y = o.y; }
  bool is_zero() const { return x == 0 && y == 0; }
  bool operator==(const mypoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const mypoint& o) const { return !(*this == o); }

  int32_t x = 0;
  int32_t y = 0;
};

class myrect {
 public:
  myrect() = default;
  myrect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  myrect(const myrect&) = default;
  myrect& operator=(const myrect&) = default;

  void set(int32_t l, int32_t t, int32_t r, int32_t b) { left = l, top = t, right = r, bottom = b; }
  void assign(const myrect& o) { *this = o; }
  // Absolute differences (computed wide so that extreme edges cannot wrap).
  int32_t width() const { return abs_diff(right, left); }
  int32_t height() const { return abs_diff(bottom, top); }
  // A node moved is a step of the layout that moves it.
  void offset(int32_t dx, int32_t dy) {
    qv::CountWork(1);
    left += dx, right += dx, top += dy, bottom += dy;
  }
  bool equals(const myrect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator==(const myrect& o) const { return equals(o); }
  bool operator!=(const myrect& o) const { return !equals(o); }
  // Edges included.
  bool contains_xy(int32_t x, int32_t y) const { return left <= x && x <= right && top <= y && y <= bottom; }
  bool contains(const mypoint& p) const { return contains_xy(p.x, p.y); }

  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

 private:
  static int32_t abs_diff(int32_t a, int32_t b) {
    int64_t d = int64_t(a) - b;
    if (d < 0) d = -d;
    return d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
  }
};
