// Font descriptions as equations carry them (any face name bytes, any height,
// width, style and code) measured and drawn with the bundled fonts.
//
// Input: byte 0 style (bit 0 bold, bit 1 italic, bit 2 no smoothing),
// bytes 1-2 height and 3-4 width (signed, little-endian), byte 5 pitch and
// family, bytes 6-7 a character code, then the face name; its first eight
// bytes are also drawn as text.
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

qv::FontLibrary* library() {
  static std::unique_ptr<qv::FontLibrary> lib = [] {
    qv::app_settings().check_missing_font = 0;
    return qv::FontLibrary::create(qv::bundled_font_dir(), qv::FontSources::Bundled);
  }();
  return lib.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::FontLibrary* lib = library();
  if (!lib || size < 8) return 0;
  qv::LogFont lf;
  lf.weight = (data[0] & 1) ? 700 : 400;
  lf.italic = (data[0] & 2) != 0;
  lf.quality = (data[0] & 4) ? 3 : 2;
  lf.height = int16_t(data[1] | (data[2] << 8));
  lf.width = int16_t(data[3] | (data[4] << 8));
  lf.pitch_and_family = data[5];
  const unsigned code = data[6] | (data[7] << 8);
  lf.face.assign(reinterpret_cast<const char*>(data + 8), std::min<size_t>(size - 8, 31));

  qv::TextMetrics tm;
  qv::GlyphMetrics gm;
  qv::GlyphPath path;
  lib->text_metrics(lf, tm);
  lib->glyph_metrics(lf, code, gm);
  lib->glyph_outline(lf, code, path);
  lib->has_glyph(lf, code);
  lib->resolve(lf);

  // Drawing goes through the installed library.
  static bool installed = qv::install_program_fonts(qv::FontSources::Bundled);
  if (installed && lf.height > -300 && lf.height < 300 && lf.width > -300 && lf.width < 300) {
    qv::ImageCanvas c(48, 32);
    c.SelectFont(lf);
    c.SetBkMode((data[0] & 8) ? qv::TRANSPARENT : qv::OPAQUE);
    c.TextOut(int(data[5] % 40) - 20, int(data[6] % 30) - 10, lf.face.substr(0, 8));
  }
  return 0;
}
