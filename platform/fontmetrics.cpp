#include "platform/fontmetrics.h"

namespace qv {
namespace {

class NoFonts : public FontMeasurer {
 public:
  bool text_metrics(const LogFont&, TextMetrics&) override { return false; }
  bool glyph_metrics(const LogFont&, unsigned, GlyphMetrics&) override { return false; }
};

NoFonts g_none;
FontMeasurer* g_measurer = &g_none;

}  // namespace

FontMeasurer& font_measurer() { return *g_measurer; }
void set_font_measurer(FontMeasurer* m) { g_measurer = m ? m : &g_none; }

}  // namespace qv
