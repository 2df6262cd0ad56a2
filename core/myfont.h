// Font and glyph records used for all measuring: a face, style bits (1 bold,
// 2 italic) and a point size, with the metrics the measuring context gives.
#pragma once

#include "core/geometry.h"
#include "core/mystring.h"

#include <cstdint>

// Plain values (no virtual table): every node holds one in its glyph.
class myfont {
 public:
  myfont() = default;
  // The size is taken only when above 0.
  myfont(const mystring& face_, int style_bits, float size_);
  myfont(const myfont&) = default;
  myfont& operator=(const myfont&) = default;

  // The new size is the value (or old size + value when relative); a
  // result of 0 or less keeps the old size.
  void set_size(float value, bool relative);
  // Copies face, style bits, size (when the source's is above 0) and the
  // metrics.
  void assign(const myfont& source);
  // Ascent, descent and external leading of the font at `scale` per cent;
  // a font that cannot be measured keeps the old figures.
  void measure(float scale);

  mystring face;
  int style = 0;
  float size = 0;
  int ascent = 0;
  int descent = 0;
  float external_leading = 0;
};

class mychar : public myfont {
 public:
  mychar() = default;
  mychar(const mychar&) = default;
  mychar& operator=(const mychar&) = default;

  // Copies code, advance, bearing and ink box, then the font part.
  void assign(const mychar& source);
  void copy_to(mychar& target) const { target.assign(*this); }
  myrect get_box() const { return box; }
  void set_box(const myrect& r) { box = r; }
  void set_box(int32_t l, int32_t t, int32_t r, int32_t b) { box.set(l, t, r, b); }
  // Font metrics, advance, left bearing and ink box of the glyph at
  // `scale` per cent.
  void measure(float scale);

  // A byte of the code page, a double-byte character (lead << 8 | trail), or
  // a character the code page lacks (qv::is_unicode_char_code), whose code
  // lies beyond 16 bits.
  uint32_t code = 0;
  int advance = 0;
  int left_bearing = 0;
  // left 0, right = ink width; top = height of the lowest ink point above the
  // baseline, bottom = height of the highest.
  myrect box;
};
