/*
 * Copies and measures font and glyph records. The measuring methods fill a temporary first and
 * copy it over only on success, so a failed call leaves the earlier metrics whole.
 */
#include "core/myfont.h"

#include "platform/glyphmeasure.h"

myfont::myfont(const mystring& face_, int style_bits, float size_) : face(face_), style(style_bits) {
  if (size_ > 0) size = size_;
}

void myfont::set_size(float value, bool relative) {
  const float v = relative ? size + value : value;
  // At size 12 a relative change of -12 gives 0 and is ignored; NaN fails the test too.
  if (v > 0) size = v;
}

void myfont::assign(const myfont& source) {
  face = source.face;
  style = source.style;
  if (source.size > 0) size = source.size;
  ascent = source.ascent;
  descent = source.descent;
  external_leading = source.external_leading;
}

void myfont::measure(float scale) {
  qv::FontMeasure m;
  if (!qv::measure_font(face.str(), style, size, scale, m)) return;
  ascent = m.ascent;
  descent = m.descent;
  external_leading = m.external_leading;
}

void mychar::assign(const mychar& source) {
  code = source.code;
  advance = source.advance;
  left_bearing = source.left_bearing;
  box = source.box;
  myfont::assign(source);
}

// Hides myfont::measure and is not virtual: called through a myfont reference, only the font
// metrics are refreshed, not the advance or ink box.
void mychar::measure(float scale) {
  qv::CharMeasure m;
  if (!qv::measure_char(face.str(), style, size, scale, code, m)) return;
  ascent = m.font.ascent;
  descent = m.font.descent;
  external_leading = m.font.external_leading;
  advance = m.advance;
  left_bearing = m.left_bearing;
  box.set(m.box_left, m.box_top, m.box_right, m.box_bottom);
}
