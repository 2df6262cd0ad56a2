// How the equation core measures a font and a glyph: the font description
// it asks for and the rules it applies to the answers of the measuring
// context (platform/fontmetrics.h). myfont::measure and mychar::measure are
// thin wrappers over these.
#pragma once

#include "platform/fontmetrics.h"

#include <string>

namespace qv {

// The font used for measuring `size` points at `scale` per cent:
// height -(size * scale / 100 + 0.5) truncated, weight 700 with style bit 1,
// italic with style bit 2, default character set, the first 31 bytes of the
// face. For glyphs (for_char) also variable-pitch roman family and the
// application's font quality.
LogFont measuring_logfont(const std::string& face, int style_bits, float size, float scale, bool for_char);

struct FontMeasure {
  int ascent = 0;
  int descent = 0;
  float external_leading = 0;
};

// False (and `out` untouched) when the font cannot be measured.
bool measure_font(const std::string& face, int style_bits, float size, float scale, FontMeasure& out);

struct CharMeasure {
  FontMeasure font;
  int advance = 0;
  int left_bearing = 0;
  // Ink box: left 0, right the ink width; top = height of the lowest ink
  // point above the baseline, bottom = height of the highest.
  int box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;
};

// Measures one glyph. False when the font itself cannot be measured (then
// nothing is measured). A glyph that cannot be measured gets the font's
// average width and full height. Codes 208/209 (hyphen-like dashes), 301,
// 464 and 465 are measured as a hyphen as wide as n, M or 0.
bool measure_char(const std::string& face, int style_bits, float size, float scale, unsigned code,
                  CharMeasure& out);

}  // namespace qv
