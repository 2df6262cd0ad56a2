// qvtool font FACE [--bold] [--italic] [--size PT] [--rate PERCENT] [--system] [CODE ...]
// Measures a face with the program's fonts as layout does: the font's
// ascent, descent and leading, then for each code (a number, or a single
// character) its advance, left bearing and ink box. Without codes it
// measures "x". Shows which file draws the face and whether it had to fall
// back.
#include <cstdio>

#include "platform/fontlibrary.h"
#include "platform/glyphmeasure.h"
#include "platform/numfmt.h"
#include "qvtool.h"

namespace {

int run_font(const std::vector<std::string>& args) {
  std::string face;
  int style = 0;
  float size = 12, rate = 100;
  bool system = false;
  std::vector<unsigned> codes;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--bold") {
      style |= 1;
    } else if (a == "--italic") {
      style |= 2;
    } else if (a == "--size" && i + 1 < args.size()) {
      double v = 0;
      if (!qv::parse_double_strict(args[++i].c_str(), v) || v <= 0 || v > 100000) {
        std::fprintf(stderr, "qvtool font: bad %s\n", a.c_str());
        return 2;
      }
      size = static_cast<float>(v);
    } else if (a == "--rate") {
      int whole = 0;
      if (int rc = qvtool::take_rate("font", args, i, qvtool::kMinViewRate, qvtool::kMaxViewRate, whole)) return rc;
      rate = static_cast<float>(whole);
    } else if (a == "--system") {
      system = true;
    } else if (face.empty()) {
      face = a;
    } else {
      long long v = 0;
      if (a.size() == 1) codes.push_back(static_cast<unsigned char>(a[0]));
      else if (qv::parse_int_strict(a.c_str(), v) && v >= 0 && v <= 0xFFFF) codes.push_back(unsigned(v));
      else {
        std::fprintf(stderr, "qvtool font: bad code %s\n", a.c_str());
        return 2;
      }
    }
  }
  if (face.empty()) {
    std::fprintf(stderr, "usage: qvtool font FACE [--bold] [--italic] [--size PT] [--rate PERCENT] [--system] [CODE ...]\n");
    return 2;
  }
  if (!qv::install_program_fonts(system ? qv::FontSources::BundledAndSystem : qv::FontSources::Bundled)) {
    std::fprintf(stderr, "qvtool font: no fonts in %s\n", qv::bundled_font_dir().c_str());
    return 1;
  }
  if (codes.empty()) codes.push_back('x');
  auto r = qv::program_fonts()->resolve(qv::measuring_logfont(face, style, size, rate, false));
  std::string out = qv::format("face %s%s: %s%s%s\n", face.c_str(), r.found ? "" : " (missing, fallback)",
                               r.file.c_str(), r.synthetic_bold ? " +bold" : "", r.synthetic_italic ? " +italic" : "");
  qv::FontMeasure fm;
  if (!qv::measure_font(face, style, size, rate, fm)) {
    std::fputs(out.c_str(), stdout);
    std::fprintf(stderr, "qvtool font: cannot measure\n");
    return 1;
  }
  qv::append_format(out, "font ascent %d descent %d leading %g\n", fm.ascent, fm.descent, fm.external_leading);
  for (unsigned code : codes) {
    qv::CharMeasure m;
    qv::measure_char(face, style, size, rate, code, m);
    qv::append_format(out, "code %u advance %d bearing %d box %d %d %d %d\n", code, m.advance, m.left_bearing,
                      m.box_left, m.box_top, m.box_right, m.box_bottom);
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

}  // namespace

QVTOOL_COMMAND("font", "font FACE [--bold] [--italic] [--size PT] [--rate PERCENT] [--system] [CODE ...]", run_font);
