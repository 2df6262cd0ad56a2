/*
 * Turns a face, style bits, size and scale into a LogFont, asks the installed measurer about it
 * and reduces the answers to line and ink-box figures. Both measuring functions build their font
 * through measuring_logfont. A refused font ends the call with false, while a refused glyph only
 * switches to averages.
 */
#include "platform/glyphmeasure.h"

#include "platform/appsettings.h"

namespace qv {

namespace {
// Toward zero; sizes come from files and can be any float, so values beyond
// the int range saturate (the measurer then refuses the font) and NaN is 0.
int saturated_int(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  // Stops one short of the lowest int, because measuring_logfont negates the result.
  if (v <= -2147483647.0f) return -2147483647;
  return static_cast<int>(v);
}
}  // namespace

LogFont measuring_logfont(const std::string& face, int style_bits, float size, float scale, bool for_char) {
  LogFont lf;
  // 12 points at 150 per cent give 18.5, cut to 18, so the height is -18: a character height.
  lf.height = -saturated_int(size * scale / 100 + 0.5f);
  lf.weight = (style_bits & 1) ? 700 : 400;
  lf.italic = (style_bits & 2) != 0;
  lf.charset = 1;
  lf.face = face.substr(0, 31);
  if (for_char) {
    lf.pitch_and_family = 18;
    lf.quality = app_settings().font_quality;
  }
  return lf;
}

bool measure_font(const std::string& face, int style_bits, float size, float scale, FontMeasure& out) {
  TextMetrics tm;
  if (!font_measurer().text_metrics(measuring_logfont(face, style_bits, size, scale, false), tm)) return false;
  out.ascent = tm.ascent;
  out.descent = tm.descent;
  out.external_leading = static_cast<float>(tm.external_leading);
  return true;
}

bool measure_char(const std::string& face, int style_bits, float size, float scale, unsigned code,
                  CharMeasure& out) {
  const bool qv_face = face.size() >= 2 && face[0] == 'Q' && face[1] == 'V';
  unsigned measured = code;
  if (code == 208 || code == 209) {
    measured = qv_face ? 45 : (code == 208 ? 150 : 151);
  } else if (code == 301 || code == 464 || code == 465) {
    measured = 45;
  }

  LogFont lf = measuring_logfont(face, style_bits, size, scale, true);
  FontMeasurer& m = font_measurer();
  TextMetrics tm;
  if (!m.text_metrics(lf, tm)) return false;
  out.font.ascent = tm.ascent;
  out.font.descent = tm.descent;
  out.font.external_leading = static_cast<float>(tm.external_leading);

  GlyphMetrics gm;
  // Glyph failure is not the caller's failure, since the font metrics are already in hand.
  if (!m.glyph_metrics(lf, measured, gm)) {
    out.advance = tm.ave_char_width;
    out.left_bearing = 0;
    out.box_left = 0, out.box_top = 0, out.box_right = tm.ave_char_width, out.box_bottom = tm.height;
  } else if (gm.origin_y != 0 || gm.black_box_x != 1 || gm.black_box_y != 1) {
    out.advance = gm.cell_inc_x;
    out.left_bearing = gm.origin_x;
    out.box_left = 0;
    // With the ink's top at 10 and 12 rows of ink, box_top is -2 and box_bottom 10.
    out.box_top = gm.origin_y - static_cast<int>(gm.black_box_y);
    out.box_right = static_cast<int>(gm.black_box_x);
    out.box_bottom = gm.origin_y;
  } else {
    // A blank glyph: as wide as an average character, as high as the ascent.
    out.advance = gm.cell_inc_x;
    out.left_bearing = 0;
    out.box_left = 0, out.box_top = 0, out.box_right = tm.ave_char_width, out.box_bottom = tm.ascent;
  }

  // Only the widths come from n, M or 0; box_top and box_bottom keep the dash's height. If this
  // second request fails, the dash's own widths stand.
  unsigned width_code = 0;
  if ((code == 208 && qv_face) || code == 464) width_code = 'n';
  else if ((code == 209 && qv_face) || code == 465) width_code = 'M';
  else if (code == 301) width_code = '0';
  if (width_code && m.glyph_metrics(lf, width_code, gm)) {
    out.advance = gm.cell_inc_x;
    out.left_bearing = gm.origin_x;
    out.box_right = static_cast<int>(gm.black_box_x);
  }
  return true;
}

}  // namespace qv
