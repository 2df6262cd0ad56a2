// The SVG and PDF of every equation of the QVF corpus and of the layout and
// template fixtures, read back and read by real consumers: each file gives
// its equation back as the opens read it; xmllint finds every SVG
// well-formed and, without embedded fonts, valid against the SVG 1.1 DTD;
// qpdf finds every PDF sound and pdffonts every font embedded as TrueType
// in WinAnsi (or, for characters beyond the code page, as a CID TrueType
// font in Identity-H); rsvg-convert and pdftoppm draw them like the
// program. The
// files and pictures stay in test-artifacts/vector-corpus.
#include "export_helpers.h"
#include "pictures_helpers.h"

#include "core/blob.h"
#include "core/editorstate.h"
#include "core/qvfwriter.h"
#include "export/pdf.h"
#include "export/svg.h"
#include "layout/templates/templates.h"
#include "platform/codepage.h"
#include "platform/fontlibrary.h"
#include "platform/host.h"
#include "platform/impexp.h"
#include "platform/numfmt.h"
#include "platform/sixbit.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kSvgDtd = "/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-SVG11-20110816/svg11.dtd";

bool has_radical(const ceq* n) {
  for (; n; n = n->next)
    if ((n->kind == kNodeVariable && (n->id == kVariableSqrt || n->id == kVariableRsqrt)) || has_radical(n->child))
      return true;
  return false;
}

std::vector<std::pair<std::string, std::string>> corpus() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* folder : {"qvf", "layout", "templates"})
    for (const std::string& f : et::data_files(folder, ".qvf"))
      out.push_back({std::string(folder) + "_" + fs::path(f).stem().string(), et::read_all(f)});
  // A wide tilde (a face of its own) over a small base, and radicals alone
  // enough that their strokes weigh in the picture.
  out.push_back({"exports_svg_shapes", et::read_all(et::data_path("exports") + "/svg_shapes.qvf")});
  // A word beyond the code page ("Задача"), in the text style's face.
  out.push_back({"cyrillic", et::qvf("\\B{\\u(1047,1072,1076,1072,1095,1072)}")});
  return out;
}

// The text without its date line, which each writer stamps by its clock.
std::string undated(std::string s) {
  const size_t at = s.find("\\DATE(");
  if (at != std::string::npos) s.erase(at, s.find(')', at) + 1 - at);
  return s;
}

std::string unpack(const std::string& code) {
  const std::string blob = DecodeQvfText(code);
  size_t n = 0;
  blob_holder* h = decompress_blob(blob.data(), blob.size(), &n);
  if (!h) return "(no blob)";
  std::string qvf(reinterpret_cast<const char*>(h->data), n >= 10 ? n - 10 : 0);
  free_blob(h);
  return qvf;
}

constexpr int kShift = 8;
std::string compare(const et::Gray& a, const et::Gray& b, double share, int tolerance, bool* ok) {
  const et::Ink ia = et::ink_of(a), ib = et::ink_of(b);
  const int dw = std::abs((ia.right - ia.left) - (ib.right - ib.left));
  const int dh = std::abs((ia.bottom - ia.top) - (ib.bottom - ib.top));
  const double ab = et::ink_match(a, ia, b, ib, kShift), ba = et::ink_match(b, ib, a, ia, kShift);
  *ok = !ia.empty && !ib.empty && dw <= tolerance && dh <= tolerance && ab >= share && ba >= share;
  return qv::format("ink %dx%d / %dx%d, near %.3f %.3f", ia.right - ia.left, ia.bottom - ia.top, ib.right - ib.left,
                    ib.bottom - ib.top, ab, ba);
}

struct Case {
  std::string name, qvf, svg, svg_embedded, pdf;
  et::Gray drawn;
  bool comparable = true;
  double share = 0.95;
  int box_tolerance = 4;
};

bool double_byte(const ceq* n) {
  for (; n; n = n->next)
    if ((n->kind == kNodeChar && n->id == kCharDouble) || double_byte(n->child)) return true;
  return false;
}

struct OptionScope {
  ImpExpOptionValues saved = qv::impexp_options().GetOptionValues();
  ~OptionScope() { qv::impexp_options().SetOptionValues(saved); }
  void embed(bool on) {
    ImpExpOptionValues v = qv::impexp_options().GetOptionValues();
    v.SVGExportEmbedQVFonts = on ? 1 : 0;
    v.SVGExportXMLHeader = 1;
    qv::impexp_options().SetOptionValues(v);
  }
};

TEST(VectorCorpus, EveryEquationComesBackAndConsumersReadIt) {
  et::use_bundled_fonts();
  const std::string dir = et::out_dir("vector-corpus");
  OptionScope options;
  std::vector<Case> cases;
  for (const auto& [name, text] : corpus()) {
    Case c;
    c.name = name;
    ceqn_editor_state doc;
    ASSERT_TRUE(et::read_into(doc, text)) << name;
    doc.view_rate = 100;
    doc.relayout_full(doc.root);
    mystring own;
    ASSERT_TRUE(ceqn_export_mgr::write_document(&doc, own));
    c.qvf.assign(own.c_str(), own.length());
    std::vector<uint8_t> blob;
    {
      size_t n = 0;
      blob_holder* h = compress_blob(c.qvf.data(), c.qvf.size(), &n);
      ASSERT_NE(h, nullptr);
      blob.assign(h->data, h->data + n);
      free_blob(h);
    }
    const std::string block = EncodeQvfText(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
    options.embed(false);
    ASSERT_TRUE(WriteSvgEquation(&doc, block, c.svg)) << name;
    options.embed(true);
    ASSERT_TRUE(WriteSvgEquation(&doc, block, c.svg_embedded)) << name;
    std::string why;
    qv::RecordingHost host;
    qv::set_host(&host);
    const bool pdf = WritePdfEquation(&doc, c.pdf, &why);
    qv::set_host(nullptr);
    // A face found nowhere has no file to embed: the PDF save refuses it.
    if (!host.messages.empty()) {
      c.comparable = false;  // a face found nowhere: each consumer substitutes
      EXPECT_FALSE(pdf) << name;
      EXPECT_EQ(PdfErrorCode(), kPdfFontNotFound) << name;
      c.pdf.clear();
    } else if (!pdf) {
      ADD_FAILURE() << name << ": " << why;
      c.pdf.clear();
    }
    // Double-byte characters have no glyph in the program's one-byte faces:
    // each consumer shows its own stand-in.
    c.comparable = c.comparable && !et::unplaced(doc.root) && !et::nudged(doc.root) && !double_byte(doc.root);
    if (has_radical(doc.root)) c.share = 0.85, c.box_tolerance = 8;
    if (et::kComparePictures) c.drawn = et::render_equation(doc, 3200, dir + "/" + name + ".program.png", 8);
    std::ofstream(dir + "/" + name + ".svg", std::ios::binary) << qv::narrow_to_utf8(c.svg);
    std::ofstream(dir + "/" + name + ".embedded.svg", std::ios::binary) << qv::narrow_to_utf8(c.svg_embedded);
    if (!c.pdf.empty()) std::ofstream(dir + "/" + name + ".pdf", std::ios::binary) << c.pdf;
    cases.push_back(std::move(c));
  }

  for (const Case& c : cases) {
    // Read back as the opens read: the SVG's comment, the PDF's last part.
    for (const std::string* svg : {&c.svg, &c.svg_embedded}) {
      std::string payload;
      ASSERT_TRUE(ReadSvgEmbeddedData(qv::narrow_to_utf8(*svg), payload)) << c.name;
      EXPECT_TRUE(undated(unpack(payload)) == undated(c.qvf)) << c.name;
    }
    if (c.pdf.empty()) continue;
    std::string code;
    std::string_view tail = c.pdf;
    if (tail.size() > EmbeddedEquationMaxText()) tail.remove_prefix(tail.size() - EmbeddedEquationMaxText());
    ASSERT_TRUE(ParseEmbeddedEquation(tail, code)) << c.name;
    code.resize(std::strlen(code.c_str()));
    EXPECT_TRUE(undated(unpack(code)) == undated(c.qvf)) << c.name;
  }

  std::string out, report;
  if (et::need_program("xmllint")) {
    std::string plain, embedded;
    for (const Case& c : cases) {
      plain += " '" + dir + "/" + c.name + ".svg'";
      embedded += " '" + dir + "/" + c.name + ".embedded.svg'";
    }
    // The SVG 1.1 DTD knows no font-face-src-less font, so embedded fonts
    // are checked for being well-formed only.
    const bool dtd = fs::exists(kSvgDtd);
    EXPECT_EQ(et::run_command(std::string("xmllint --noout --nonet ") + (dtd ? std::string("--dtdvalid ") + kSvgDtd : "") + plain, &out), 0)
        << out;
    EXPECT_EQ(et::run_command("xmllint --noout --nonet" + embedded, &out), 0) << out;
  }
  // The consumers run once per file, side by side.
  std::vector<std::string> commands;
  std::vector<std::string> outputs;
  std::vector<int> status;
  const bool qpdf = et::need_program("qpdf"), fonts = et::need_program("pdffonts");
  for (const Case& c : cases) {
    if (c.pdf.empty()) continue;
    const std::string pdf = "'" + dir + "/" + c.name + ".pdf'";
    if (qpdf) commands.push_back("qpdf --check " + pdf + " >/dev/null");
    if (fonts) commands.push_back("pdffonts " + pdf);
  }
  status = et::run_commands(commands, &outputs);
  for (size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(status[i], 0) << commands[i] << "\n" << outputs[i];
    if (commands[i].rfind("pdffonts ", 0) != 0) continue;
    // The fonts follow the header's rule ("---- ..."); poppler's remarks
    // may stand before it (it finds fault with the identity map of
    // characters libharu gives a Unicode font, and reads the text all the
    // same).
    std::istringstream in(outputs[i]);
    std::string line;
    while (std::getline(in, line) && line.rfind("----", 0) != 0) {
    }
    while (std::getline(in, line)) {
      EXPECT_NE(line.find("TrueType"), std::string::npos) << commands[i] << ": " << line;
      const bool unicode = line.find("CID TrueType") != std::string::npos;
      EXPECT_NE(line.find(unicode ? "Identity-H" : "WinAnsi"), std::string::npos) << commands[i] << ": " << line;
      EXPECT_NE(line.find(" yes "), std::string::npos) << commands[i] << ": " << line;  // embedded
    }
  }
  if (!et::kComparePictures) return;
  int compared = 0, matched = 0;
  const bool rsvg = et::need_program("rsvg-convert"), ppm = et::need_program("pdftoppm");
  // rsvg-convert finds the bundled faces through a configuration of its own.
  const std::string conf = dir + "/fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << qv::bundled_font_dir()
                      << "</dir>\n<include ignore_missing=\"yes\">" << qv::bundled_font_dir()
                      << "/fonts.conf</include>\n<cachedir>" << dir << "/fc-cache</cachedir>\n</fontconfig>\n";
  commands.clear();
  for (const Case& c : cases) {
    const std::string base = dir + "/" + c.name;
    // 4 pixels per point: the SVG is twice its size in points (the export
    // rate), shown at 144 dots per inch.
    if (rsvg)
      commands.push_back("FONTCONFIG_FILE='" + conf + "' rsvg-convert --dpi-x 144 --dpi-y 144 -b white '" + base +
                         ".embedded.svg' -o '" + base + ".rsvg.png'");
    if (ppm && !c.pdf.empty())
      commands.push_back("pdftoppm -r 288 -gray -png -singlefile '" + base + ".pdf' '" + base + ".ppm'");
  }
  // The first drawing alone: it fills the font cache the others read.
  if (!commands.empty()) { ASSERT_EQ(et::run_command(commands[0], &out), 0) << commands[0] << "\n" << out; }
  status = et::run_commands(commands, &outputs);
  for (size_t i = 0; i < commands.size(); ++i) ASSERT_EQ(status[i], 0) << commands[i] << "\n" << outputs[i];
  for (const Case& c : cases) {
    const std::string base = dir + "/" + c.name;
    std::string line = c.name;
    if (rsvg) {
      et::Gray g;
      ASSERT_TRUE(et::read_png_gray(base + ".rsvg.png", g));
      bool ok = false;
      const std::string how = compare(g, c.drawn, c.share, c.box_tolerance, &ok);
      line += " svg: " + how + (ok ? " ok" : " DIFF");
      if (c.comparable) ++compared, matched += ok;
    }
    if (ppm && !c.pdf.empty()) {
      et::Gray g;
      ASSERT_TRUE(et::read_png_gray(base + ".ppm.png", g));
      bool ok = false;
      const std::string how = compare(g, c.drawn, c.share, c.box_tolerance, &ok);
      line += "; pdf: " + how + (ok ? " ok" : " DIFF");
      if (c.comparable) ++compared, matched += ok;
    }
    report += line + (c.comparable ? "\n" : " (not compared)\n");
  }
  std::ofstream(dir + "/report.txt") << report;
  EXPECT_EQ(matched, compared) << report;
}

}  // namespace
