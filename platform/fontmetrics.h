// The measuring context the core asks for text and glyph metrics.
//
// The equation layout measures every font and glyph with the semantics of the
// classic display device context: a font described by a LogFont (height in
// device units, negative for the character height, weight, italic, face of at
// most 31 bytes), text metrics as TEXTMETRIC gives them, and per-glyph metrics
// as GetGlyphOutline(GGO_METRICS) gives them. The backend over FreeType and
// fontconfig implements this interface; tests may install a double.
#pragma once

#include <string>

namespace qv {

struct LogFont {
  int height = 0;          // < 0: character height (em) in device units; > 0: cell height
  int width = 0;           // 0: natural width; otherwise the average character width wanted
  int weight = 400;        // 400 regular, 700 bold
  bool italic = false;
  int charset = 1;         // DEFAULT_CHARSET
  int pitch_and_family = 0;
  int quality = 0;
  std::string face;        // at most 31 bytes, program code page

  bool operator==(const LogFont&) const = default;
};

struct TextMetrics {
  int height = 0;            // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
  int max_char_width = 0;
};

// One glyph as GGO_METRICS describes it: the ink ("black box") size, the
// ink's upper-left corner relative to the pen position on the baseline
// (y up), and the advance.
struct GlyphMetrics {
  unsigned black_box_x = 0;
  unsigned black_box_y = 0;
  int origin_x = 0;
  int origin_y = 0;
  int cell_inc_x = 0;
  int cell_inc_y = 0;
};

class FontMeasurer {
 public:
  virtual ~FontMeasurer() = default;
  // GetTextMetrics of the font; false when the font cannot be made.
  virtual bool text_metrics(const LogFont& font, TextMetrics& out) = 0;
  // GetGlyphOutline(GGO_METRICS) of one character code (a byte of the code
  // page, or a double-byte code); false when the glyph cannot be measured.
  virtual bool glyph_metrics(const LogFont& font, unsigned code, GlyphMetrics& out) = 0;
};

// The process-wide measuring context. Until a backend is installed every
// request fails (the callers' fallbacks apply).
FontMeasurer& font_measurer();
// Installs a measurer (not owned); nullptr restores the failing default.
void set_font_measurer(FontMeasurer* m);

}  // namespace qv
