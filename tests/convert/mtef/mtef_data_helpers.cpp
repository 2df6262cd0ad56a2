/*
 * Builds in memory the bytes of fuzzing seeds and benchmark inputs, each paired with the path it
 * belongs under; nothing is written to disk here. Two rich equations, one for each MTEF version,
 * exercise many kinds of record, while one small equation is wrapped in text, PICT, metafile and
 * EPS forms. The benchmark equations repeat a single chunk of records. Callers use data_files,
 * which combines the other functions.
 */
#include "mtef_data_helpers.h"

namespace mtef {

namespace {

Bytes S(char c) { return line(ch(kNumber, c)); }
// Unlike S, this adds no line record, so several characters can be joined within one slot.
Bytes V(char c) { return ch(kVariable, c); }
Bytes S3(char c) { return line3(ch3(kNumber, c)); }

// About forty records of everyday constructs: a fraction with a script,
// parentheses, an integral with limits, a sum, a root, a 2 x 2 matrix.
Bytes chunk() {
  // The result has no enclosing line, so callers can put many chunks into one. The integral and
  // the sum give their main slot first, then the lower and the upper limit; 0x31 is 0x30 for both
  // limits plus 1 for a single sign. The root has no index, so its second slot is a null line.
  return V('x') + ch(kText, '=') +
         tmpl(11, 0, line(V('a') + ch(kText, '+') + V('b')) + line(V('c') + tmpl(29, 0, S('1') + S('2')))) +
         tmpl(1, 3, line(V('x') + ch(kText, '-') + V('y')) + ch(kText, '(') + ch(kText, ')')) +
         tmpl(15, 0x31, line(V('f')) + S('0') + S('1') + ch(kSymbol, 0x222B, 0xF2)) +
         tmpl(16, 0x30, line(V('k')) + line(V('k') + ch(kText, '=') + ch(kNumber, '1')) + line(V('n')) +
                            ch(kSymbol, 0x2211, 0xE5)) +
         tmpl(10, 0, line(V('z')) + null_line()) + tmpl(1, 3, line(matrix(2, 2, 2, 0, S('1') + S('0') + S('0') + S('1'))) +
                                                              ch(kText, '(') + ch(kText, ')'));
}

// An equation of `chunks` chunks with font and colour definitions first;
// three chunks are some 250 records with their ENDs.
Bytes bench_equation(int chunks) {
  Bytes body;
  for (int i = 0; i < chunks; ++i) body = body + chunk();
  // The definitions are written once, outside the line, so only the body grows with the number of
  // chunks.
  return v5(font_def("Times New Roman") + color_rgb(0, 0, 1000) + line(body));
}

// An EPS file with the equation's text form in its comment lines.
std::string eps_text(const Bytes& mtef) {
  const std::string text = encode_text(mtef) + "!";
  std::string s = "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 40 20\r%" + text_header("5!1!+-") + "\r";
  // The % makes each piece a PostScript comment. A text of 130 characters gives pieces of 60, 60
  // and 10, since substr stops at the end.
  for (size_t i = 0; i < text.size(); i += 60) s += "%" + text.substr(i, 60) + "\r";
  return s + "%" + text_end("2!1!") + "\rnewpath\r";
}

}  // namespace

std::vector<DataFile> data_files() {
  // Adds to the chunk what it lacks, such as a pile, embellishments, an arrow with two texts, a
  // bra-ket and a box.
  const Bytes v5_seed = v5(size_points(384) + color_rgb(1000, 0, 0) + font_def("Arial") +
                           pile(2, 0,
                                line(chunk() + ch(kLowerGreek, 0x3B1, 'a') + ch(kVariable, 'v', -1, embell(2) + embell(12))) +
                                    line(tmpl(14, 0x3C, S('1') + S('2') + ch(kText, 0x2194)) + tmpl(30, 3, S('1') + S('2') + ch(kText, 0x27E8) + ch(kText, '|') + ch(kText, 0x27E9)) +
                                         font_style_def(1, 2) + color(1) + ch(-1, 'q') + ch(kSpace, 0xEF04) + tmpl(37, 0x1E, S('9')))));
  const Bytes v3_seed =
      v3(line3(ch3(kVariable, 'x') + ch3(kSymbol, 0x3D) + tmpl3(14, 0, S3('1') + S3('2')) +
               tmpl3(1, 0, line3(ch3(kVariable, 'a', 0, embell3(5))) + ch3(150 - 128, '(') + ch3(150 - 128, ')')) +
               tmpl3(21, 2, S3('0') + S3('1') + line3(ch3(kVariable, 'f')) + ch3(kSymbol, 0xF2)) +
               matrix3(2, 2, 2, 0, S3('1') + S3('0') + S3('0') + S3('1'))));
  // The same short equation goes into each container form, so those seeds differ in their wrapping
  // and not in their records.
  const Bytes small = v5(line(V('x') + tmpl(28, 0, line(ch(kNumber, '2')) + S('2'))));
  // Copies the characters one by one, without a terminator, because the table holds bytes.
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  const std::string seeds = "fuzz/corpus/fuzz_mtef/";
  // Rows with only a path and bytes leave the reader and the flag at their defaults.
  return {
      {seeds + "bare_v5", v5_seed},
      {seeds + "bare_v3", v3_seed},
      {seeds + "clipboard_text", text(clipboard_text(small)), Reader::kMain, true},
      {seeds + "annotation", text(annotation(small, true, 12)), Reader::kMain, true},
      {seeds + "one_line_text", text("%" + one_line_text(small) + "\n"), Reader::kMain, true},
      {seeds + "pict_with_header", pict(small, true)},
      {seeds + "pict_without_header", pict(small, false)},
      {seeds + "metafile_placeable", metafile({comment(small)}, true)},
      {seeds + "metafile_plain", metafile({comment(small, Signature::kMaker)}, false)},
      {"fuzz/corpus/fuzz_mtef_fallback/bare_v5", v5_seed},
      {"fuzz/corpus/fuzz_mtef_fallback/bare_v3", v3_seed},
      {"fuzz/corpus/fuzz_mtef_fallback/text_form", text(encode_text(v5_seed) + "!"), Reader::kFallbackText},
      {"fuzz/corpus/fuzz_mtef_fallback/eps", text(eps_text(small)), Reader::kFallbackEps, true},
      {"fuzz/corpus/fuzz_mtef_fallback/eps_one_line",
       text("%!PS-Adobe-3.0 EPSF-3.0\r%" + one_line_text(small) + "\rnewpath\r"), Reader::kFallbackEps, true},
      {"tests/data/convert/mtef/bench_200.mtef", bench_equation(3)},
      {"tests/data/convert/mtef/bench_2000.mtef", bench_equation(30)},
  };
}

}  // namespace mtef
