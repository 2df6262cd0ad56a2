// The EPS of every equation of the QVF corpus and of the layout and
// template fixtures, read by a real PostScript interpreter: it must run
// without an error, keep its ink inside its bounding box, carry its
// equation, and look like the program's own drawing of the equation. The
// pictures stay in test-artifacts/eps-corpus.
//
// The program's drawing is made from the same layout the writer wrote (view
// rate 3200, reduced to 4 pixels per point): a layout at 400 per cent, as
// `qvtool render --rate 400` makes it, rounds every length to a quarter
// point, and those differences (a few points along a long line, more in
// some templates) would hide the writer's own. That picture is kept too, and
// report.txt says how far each is from the PostScript one.
#include "export_helpers.h"
#include "pictures_helpers.h"

#include "core/blob.h"
#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/qvfwriter.h"
#include "core/stream.h"
#include "export/psnames.h"
#include "layout/templates/templates.h"
#include "platform/host.h"
#include "platform/numfmt.h"
#include "platform/sixbit.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string name;
  std::string qvf;
  std::string eps;
  double bbox[4] = {};
  et::Gray drawn;       // the program, same layout
  et::Gray drawn_400;   // the program at 400 per cent
  // Whether the pictures are compared: not when something of the equation
  // stands where no layout placed it (see `unplaced`), when a face was found
  // nowhere (PostScript then draws a substitute of its own), or when
  // nudged nodes leave the root's box (the program's picture is cut to the
  // document's nudge list, which a read document leaves empty).
  bool comparable = true;
  std::string why;
  // 95 % of the ink within a pixel; 85 % with a radical sign, whose vector
  // form (a thicker tail, its slope's run from the tick width) is specified
  // apart from the screen's.
  double share = 0.95;
};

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
  // Nudged characters far outside the equation's own box.
  out.push_back({"nudged", et::qvf("\\B{\\C(a)\\C[-2000,-1600](b)\\C(c)\\C[3000,1200](d)}")});
  // A word beyond the code page ("Задача"): its font's own glyph names.
  out.push_back({"cyrillic", et::qvf("\\B{\\u(1047,1072,1076,1072,1095,1072)}")});
  return out;
}

bool parse_box(const std::string& line, double* v) {
  std::istringstream in(line);
  std::string tag;
  in >> tag;
  for (int i = 0; i < 4; ++i) {
    std::string t;
    if (!(in >> t) || !qv::parse_double_strict(t.c_str(), v[i])) return false;
  }
  return true;
}

// How far the pictures may move against each other from their ink boxes'
// corners (2 points).
constexpr int kShift = 8;

std::string compare(const et::Gray& a, const et::Gray& b, double share, bool* ok) {
  const et::Ink ia = et::ink_of(a), ib = et::ink_of(b);
  const int dw = std::abs((ia.right - ia.left) - (ib.right - ib.left));
  const int dh = std::abs((ia.bottom - ia.top) - (ib.bottom - ib.top));
  const double ab = et::ink_match(a, ia, b, ib, kShift), ba = et::ink_match(b, ib, a, ia, kShift);
  // Ink boxes within a point (4 pixels), and a share of either picture's
  // ink within a pixel of the other's.
  *ok = !ia.empty && !ib.empty && dw <= 4 && dh <= 4 && ab >= share && ba >= share;
  return qv::format("ink %dx%d / %dx%d, near %.3f %.3f", ia.right - ia.left, ia.bottom - ia.top, ib.right - ib.left,
                    ib.bottom - ib.top, ab, ba);
}

TEST(EpsCorpus, GhostscriptDrawsEveryEquationAsTheProgramDoes) {
  et::use_bundled_fonts();
  if (!et::need_program("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string dir = et::out_dir("eps-corpus");
  const std::string fontmap = et::write_fontmap(dir);

  std::vector<Case> cases;
  std::string files, wide_files;
  for (const auto& [name, text] : corpus()) {
    Case c;
    c.name = name;
    ceqn_editor_state doc;
    ASSERT_TRUE(et::read_into(doc, text)) << name;
    doc.view_rate = 100;
    doc.relayout_full(doc.root);
    std::string body;
    qv::RecordingHost host;
    qv::set_host(&host);
    const bool written = WriteEps(&doc, c.eps, body);
    const size_t warnings = host.messages.size();
    mystring own;
    ceqn_export_mgr::write_document(&doc, own);  // by the same clock
    qv::set_host(nullptr);
    ASSERT_TRUE(written) << name;
    c.qvf.assign(own.c_str(), own.length());
    if (et::unplaced(doc.root)) c.comparable = false, c.why = "parts not laid out";
    else if (et::nudged(doc.root)) c.comparable = false, c.why = "nudged";
    else if (warnings) c.comparable = false, c.why = "a face found nowhere";
    if (has_radical(doc.root)) c.share = 0.85;
    if (et::kComparePictures) {
      c.drawn = et::render_equation(doc, 3200, dir + "/" + name + ".program.png", 8);
      c.drawn_400 = et::render_equation(doc, 400, dir + "/" + name + ".program400.png");
    }
    const size_t at = c.eps.find("%%BoundingBox: ");
    ASSERT_TRUE(parse_box(c.eps.substr(at, c.eps.find('\r', at) - at), c.bbox)) << name;
    const std::string path = dir + "/" + name + ".eps";
    std::ofstream(path, std::ios::binary) << c.eps;
    // The same program on a large page, for the ink's extent.
    std::string wide = c.eps;
    wide.replace(at, c.eps.find('\r', at) - at, "%%BoundingBox: -2000 -2000 4000 4000");
    std::ofstream(dir + "/" + name + ".wide.eps", std::ios::binary) << wide;
    files += " '" + path + "'";
    wide_files += " '" + dir + "/" + name + ".wide.eps'";
    cases.push_back(std::move(c));
  }

  // One interpreter run for all pictures, one for all ink extents.
  const std::string gs = "gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sFONTMAP='" + fontmap + "' ";
  std::string out;
  ASSERT_EQ(et::run_command(gs + (et::kComparePictures ? "-sDEVICE=pnggray" : "-sDEVICE=nullpage") + " -r288 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -sOutputFile='" +
                                dir + "/%03d.gs.png'" + files,
                            &out),
            0)
      << out;
  EXPECT_EQ(out, "") << "the interpreter reported";
  ASSERT_EQ(et::run_command(gs + "-sDEVICE=bbox" + wide_files, &out), 0) << out;
  std::vector<std::string> extents;
  for (std::istringstream in(out); std::getline(in, out);)
    if (out.rfind("%%HiResBoundingBox:", 0) == 0) extents.push_back(out);
  ASSERT_EQ(extents.size(), cases.size());

  int compared = 0, matched = 0;
  std::string report;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The equation comes back from the EPS text.
    std::string code;
    ASSERT_TRUE(ParseEmbeddedEquation(c.eps, code)) << c.name;
    const std::string blob = DecodeQvfText(code);
    size_t n = 0;
    blob_holder* h = decompress_blob(blob.data(), blob.size(), &n);
    ASSERT_NE(h, nullptr) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h->data), n - 10), c.qvf) << c.name;
    free_blob(h);

    // The ink lies inside the bounding box (an empty page gives 0 0 0 0).
    double ink[4];
    ASSERT_TRUE(parse_box(extents[i], ink)) << extents[i];
    const bool blank = ink[0] == 0 && ink[1] == 0 && ink[2] == 0 && ink[3] == 0;
    for (double& v : ink) v -= 2000;
    if (!blank && c.why != "parts not laid out" && c.why != "a face found nowhere") {
      EXPECT_GE(ink[0], c.bbox[0]) << c.name;
      EXPECT_GE(ink[1], c.bbox[1]) << c.name;
      EXPECT_LE(ink[2], c.bbox[2]) << c.name;
      EXPECT_LE(ink[3], c.bbox[3]) << c.name;
    }

    if (!et::kComparePictures) continue;
    const std::string png = dir + qv::format("/%03d.gs.png", static_cast<int>(i + 1));
    et::Gray drawn;
    ASSERT_TRUE(et::read_png_gray(png, drawn)) << c.name;
    fs::rename(png, dir + "/" + c.name + ".gs.png");
    bool ok = false, ok_400 = false;
    const std::string same = compare(drawn, c.drawn, c.share, &ok);
    const std::string at_400 = compare(drawn, c.drawn_400, c.share, &ok_400);
    if (!c.comparable) {
      report += qv::format("%-28s not compared (%s)\n", c.name.c_str(), c.why.c_str());
      continue;
    }
    // Either picture of the program may serve: the one of the same layout
    // shows every placement, the one at 400 per cent the hairlines that a
    // drawing at 32 pixels per point loses when it is reduced.
    ++compared;
    matched += ok || ok_400;
    report += qv::format("%-28s %s %s; at 400: %s\n", c.name.c_str(), ok || ok_400 ? "ok  " : "DIFF", same.c_str(),
                         at_400.c_str());
  }
  std::ofstream(dir + "/report.txt") << report;
  EXPECT_EQ(matched, compared) << report;
}

}  // namespace
