// Signs typed from the keyboard, through the toolkit's own key events. A
// minus typed after a relation is a sign: it stands from the equals sign as
// an operand would and sits close to what follows (a = -b), in the window,
// in the PNG and in the PDF. The code page's times, plus-minus and division
// signs are the symbols the palettes give: spaced as operators like a typed
// plus, and written by their commands when the equation is saved as LaTeX,
// which pdflatex sets. A function name typed before a variable (detA=)
// stands a thin space apart from it, ink to ink, in the window and in every
// picture format. The pictures stay in test-artifacts/app.
#include "app_helpers.h"

#include "app/frames.h"
#include "core/ceq.h"
#include "core/gaps.h"
#include "core/styles.h"
#include "core/symbol_codes.h"
#include "document/doc.h"
#include "layout/elements.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace at;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The inked runs of columns of a picture, left to right (first and last
// column of each): the glyphs of a one-line equation, where their ink does
// not overlap. Rows that hold a line across the whole picture's ink (a
// guide under the window's equation) are left out.
std::vector<std::pair<int, int>> ink_runs(const wxImage& image) {
  const int w = image.GetWidth(), h = image.GetHeight();
  auto ink = [&](int x, int y) {
    const bool transparent = image.HasAlpha() && image.GetAlpha(x, y) < 128;
    return !transparent && (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y)) / 3 < 128;
  };
  int left = w, right = -1;
  std::vector<int> row_ink(static_cast<size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) {
        ++row_ink[static_cast<size_t>(y)];
        left = std::min(left, x);
        right = std::max(right, x);
      }
  std::vector<bool> inked(static_cast<size_t>(w), false);
  for (int y = 0; y < h; ++y) {
    if (row_ink[static_cast<size_t>(y)] * 10 > (right - left + 1) * 7) continue;
    for (int x = 0; x < w; ++x)
      if (ink(x, y)) inked[static_cast<size_t>(x)] = true;
  }
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < w; ++x) {
    if (!inked[static_cast<size_t>(x)]) continue;
    if (runs.empty() || x > runs.back().second + 1) runs.push_back({x, x});
    runs.back().second = x;
  }
  return runs;
}

// The blank columns between the inked runs: the gaps between the glyphs.
std::vector<int> ink_gaps(const wxImage& image) {
  const std::vector<std::pair<int, int>> runs = ink_runs(image);
  std::vector<int> gaps;
  for (size_t i = 1; i < runs.size(); ++i) gaps.push_back(runs[i].first - runs[i - 1].second - 1);
  return gaps;
}

wxImage load_png(const std::string& path) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  wxImage image;
  if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) return {};
  return image;
}

// The gaps of the picture in a file.
std::vector<int> ink_gaps(const std::string& path) {
  const wxImage image = load_png(path);
  return image.IsOk() ? ink_gaps(image) : std::vector<int>{};
}

// The blank between two neighbours' ink in the laid-out line.
int ink_between(const ceq* l, const ceq* r) {
  return (r->box.left + r->extent.left) - (l->box.left + l->extent.right);
}

// a = -b: the minus stands from the equals sign as far as the equals sign
// from a (TeX's thick space on both sides of the relation) and sits close
// to b, nearer by far than to the equals sign.
void expect_sign_spacing(const std::vector<int>& gaps, const std::string& where) {
  ASSERT_GE(gaps.size(), 3u) << where;
  const int before_relation = gaps[0], after_relation = gaps[1], after_sign = gaps[2];
  EXPECT_GE(after_relation * 4, before_relation * 3) << where << ": the minus touches the equals sign";
  EXPECT_LE(after_sign * 5, after_relation * 3) << where << ": the minus stands away from b";
}

bool have_program(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A key as the toolkit hands it to the view window: down, the character,
// up. For the characters beyond ASCII, which the X test extension cannot
// type on the test display's keyboard map.
void type_character(wxChar ch) {
  qvapp::ViewWindow* w = active_window();
  ASSERT_NE(w, nullptr);
  wxKeyEvent down(wxEVT_KEY_DOWN);
  down.m_keyCode = WXK_NONE;
  down.m_uniChar = ch;
  down.SetEventObject(w);
  const bool handled = w->GetEventHandler()->ProcessEvent(down);
  if (!handled) {
    wxKeyEvent typed(down);
    typed.SetEventType(wxEVT_CHAR);
    w->GetEventHandler()->ProcessEvent(typed);
  }
  wxKeyEvent up(down);
  up.SetEventType(wxEVT_KEY_UP);
  w->GetEventHandler()->ProcessEvent(up);
}

// Ctrl+4, the zoom to 400 % a user picks, once the window shows it.
void zoom_to_400(wxUIActionSimulator& sim) {
  qvapp::ViewWindow* view = active_window();
  ASSERT_NE(view, nullptr);
  const int paints = view->paint_count;
  sim.Char('4', wxMOD_CONTROL);
  ASSERT_TRUE(pump_until([&] { return active_doc()->core->view_rate == 400 && view->paint_count > paints; }));
}

// What the window shows, without the caret; kept as test-artifacts/app/NAME.
wxImage window_picture(const std::string& name) {
  qvapp::ViewWindow* view = active_window();
  if (!view) return {};
  view->view()->OnKillFocus();
  view->compose();
  const wxImage shown = view->picture() ? image_of(*view->picture()) : wxImage();
  view->view()->OnSetFocus();
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  if (shown.IsOk()) shown.SaveFile(wxString::FromUTF8(out_dir() + "/" + name), wxBITMAP_TYPE_PNG);
  return shown;
}

TEST_F(Skeleton, MinusAfterRelationIsASign) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  sim.Text("a=-b");
  CQuillvaneDoc* doc = active_doc()->core.get();
  ASSERT_TRUE(pump_until([&] { return has(content_of(active_doc()), "\\C(b)"); })) << content_of(active_doc());
  ASSERT_TRUE(has(content_of(active_doc()), "\\S(187,291)")) << content_of(active_doc());
  paint_pending();

  // The window's line: a, the equals sign, the minus, b.
  const ceq* a = doc->root->child;
  ASSERT_TRUE(a && a->next && a->next->next && a->next->next->next);
  const ceq *eq = a->next, *minus = eq->next, *b = minus->next;
  expect_sign_spacing({ink_between(a, eq), ink_between(eq, minus), ink_between(minus, b)}, "window layout");
  // What the screen shows of it.
  qvapp::ViewWindow* view = active_window();
  const wxImage shown = screen_image(wxRect(view->ClientToScreen(wxPoint(0, 0)), view->GetClientSize()));
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  shown.SaveFile(wxString::FromUTF8(out_dir() + "/typed-relation-minus-window.png"), wxBITMAP_TYPE_PNG);
  expect_sign_spacing(ink_gaps(shown), "window");

  const std::string png = out_dir() + "/typed-relation-minus.png";
  ASSERT_TRUE(doc->ExportPng(png));
  expect_sign_spacing(ink_gaps(png), "PNG");

  const std::string pdf = out_dir() + "/typed-relation-minus.pdf";
  ASSERT_TRUE(doc->ExportPdf(pdf));
  if (!have_program("pdftoppm")) {
    if (std::getenv("CI")) FAIL() << "pdftoppm is missing (tools/install-deps.sh installs poppler-utils)";
    GTEST_SKIP() << "pdftoppm is not installed (tools/install-deps.sh)";
  }
  const std::string page = out_dir() + "/typed-relation-minus-pdf";
  ASSERT_EQ(std::system(("pdftoppm -r 600 -png -singlefile '" + pdf + "' '" + page + "'").c_str()), 0);
  expect_sign_spacing(ink_gaps(page + ".png"), "PDF");
}

TEST_F(Skeleton, TypedCodePageSignsAreOperators) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  // a×b±c÷d+e: the keyboard's plus last, to measure the others against.
  for (wxChar ch : {wxChar('a'), wxChar(kPlainTimes), wxChar('b'), wxChar(kPlainPlusMinus), wxChar('c'),
                    wxChar(kPlainDivide), wxChar('d'), wxChar('+'), wxChar('e')})
    type_character(ch);
  CQuillvaneDoc* doc = active_doc()->core.get();
  ASSERT_TRUE(pump_until([&] { return has(content_of(active_doc()), "\\C(e)"); })) << content_of(active_doc());
  const std::string content = content_of(active_doc());
  for (int32_t sign : {kSymTimes, kSymPm, kSymDiv, kSymPlus})
    EXPECT_TRUE(has(content, "(" + std::to_string(sign) + ")")) << sign << " in " << content;
  paint_pending();
  screenshot("typed-signs");

  // Each sign has the gap of a binary operator on both sides, as the plus.
  std::vector<const ceq*> line;
  for (const ceq* n = doc->root->child; n; n = n->next) line.push_back(n);
  ASSERT_EQ(line.size(), 9u);
  const int plus_gap = ink_between(line[6], line[7]);
  ASSERT_GT(plus_gap, 0);
  for (size_t i = 1; i < 7; i += 2) {
    SCOPED_TRACE(i);
    EXPECT_GE(ink_between(line[i - 1], line[i]) * 2, plus_gap);
    EXPECT_GE(ink_between(line[i], line[i + 1]) * 2, plus_gap);
  }

  // Save Copy As LaTeX: the commands, which pdflatex sets.
  const std::string tex = dir() + "/typed-signs.tex";
  ASSERT_TRUE(doc->ExportLatex(tex, 0));
  const std::string written = read_all(tex);
  for (const char* command : {"\\times", "\\pm", "\\div"}) EXPECT_TRUE(has(written, command)) << written;
  EXPECT_FALSE(has(written, "was not converted")) << written;
  if (!have_program("pdflatex")) {
    if (std::getenv("CI")) FAIL() << "pdflatex is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << "pdflatex is not installed (tools/install-deps.sh)";
  }
  const std::string run = "cd '" + dir() + "' && pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape "
                          "typed-signs.tex >/dev/null 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0) << read_all(dir() + "/typed-signs.log");
}

// detA= typed at 400 %: "det" takes the function style, and the gap table's
// space next to a function name (a sixth of an em, TeX's thin space between
// an operator name and its argument) separates the t's ink from the A's.
// The italic A's ink starts left of its origin: from the glyphs' advances
// alone it ate the space, and the A touched the t. Measured on the window's
// picture (the caret off) and on the PNG, SVG and PDF pictures as their
// readers draw them: the blank columns between the t and the A are the
// space's width at the picture's scale (the A's ink width against the
// layout's gives the scale), less a pixel of smoothing, and no more than
// twice it.
TEST_F(Skeleton, AFunctionNameStandsAThinSpaceFromItsArgument) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  zoom_to_400(sim);
  sim.Text("detA=");
  CQuillvaneDoc* doc = active_doc()->core.get();
  ASSERT_TRUE(pump_until([&] { return has(content_of(active_doc()), "\\S(187)"); })) << content_of(active_doc());
  paint_pending();

  std::vector<const ceq*> line;
  for (const ceq* n = doc->root->child; n; n = n->next) line.push_back(n);
  ASSERT_EQ(line.size(), 5u) << content_of(active_doc());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(line[i]->style, kStyleFunction) << i << ": " << content_of(active_doc());
  EXPECT_NE(line[3]->style, kStyleFunction);
  const ceq *t = line[2], *a = line[3];
  const int32_t kind = celem_box::gap_kind(doc, kGapSettingsRow, kGapFunctionColumn, 0);
  const double space = doc->space_width(kind, doc->scale_to_view(doc->full_size_points()));
  ASSERT_GT(space, 2.0);
  const double a_ink = a->extent.right - a->extent.left;
  EXPECT_GE(ink_between(t, a), std::lround(space)) << "window layout";

  std::string report;
  auto expect_thin_space = [&](const wxImage& image, const std::string& where) {
    const std::vector<std::pair<int, int>> runs = ink_runs(image);
    // The last runs are the t (with what touches it), the A and the =.
    ASSERT_GE(runs.size(), 3u) << where;
    const auto& t_run = runs[runs.size() - 3];
    const auto& a_run = runs[runs.size() - 2];
    const double scale = (a_run.second - a_run.first + 1) / a_ink;
    const int blank = a_run.first - t_run.second - 1;
    report += where + ": " + std::to_string(blank) + " blank columns, the space " + std::to_string(space * scale) + "\n";
    EXPECT_GE(blank, space * scale - 1) << where << ": the A's ink comes too close to the t";
    EXPECT_LE(blank, 2 * space * scale + 1) << where;
  };

  const wxImage window = window_picture("function-gap-window.png");
  ASSERT_TRUE(window.IsOk());
  expect_thin_space(window, "window");

  // The bitmap at the layout's own scale.
  const int rate = qv::profile().get_int(qv::kAppSection, "ExportRate", 200);
  qv::profile().write_int(qv::kAppSection, "ExportRate", 400);
  const std::string png = out_dir() + "/function-gap.png";
  const bool png_written = doc->ExportPng(png);
  qv::profile().write_int(qv::kAppSection, "ExportRate", rate);
  ASSERT_TRUE(png_written);
  expect_thin_space(load_png(png), "PNG");

  const std::string pdf = out_dir() + "/function-gap.pdf", svg = out_dir() + "/function-gap.svg";
  ASSERT_TRUE(doc->ExportPdf(pdf));
  ASSERT_TRUE(doc->ExportSvg(svg));
  for (const char* program : {"pdftoppm", "rsvg-convert"}) {
    if (have_program(program)) continue;
    if (std::getenv("CI")) FAIL() << program << " is missing (tools/install-deps.sh installs it)";
    GTEST_SKIP() << program << " is not installed (tools/install-deps.sh)";
  }
  const std::string page = out_dir() + "/function-gap-pdf";
  ASSERT_EQ(std::system(("pdftoppm -r 600 -png -singlefile '" + pdf + "' '" + page + "'").c_str()), 0);
  expect_thin_space(load_png(page + ".png"), "PDF");
  // rsvg-convert finds the program's own faces through a configuration of
  // its own.
  const std::string conf = out_dir() + "/function-gap-fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << qv::bundled_font_dir()
                      << "</dir>\n<include ignore_missing=\"yes\">" << qv::bundled_font_dir()
                      << "/fonts.conf</include>\n<cachedir>" << out_dir() << "/fc-cache</cachedir>\n</fontconfig>\n";
  const std::string drawn = out_dir() + "/function-gap-svg.png";
  ASSERT_EQ(std::system(("FONTCONFIG_FILE='" + conf + "' rsvg-convert --dpi-x 600 --dpi-y 600 -b white '" + svg +
                         "' -o '" + drawn + "'")
                            .c_str()),
            0);
  expect_thin_space(load_png(drawn), "SVG");
  std::ofstream(out_dir() + "/function-gap.txt") << report;
  std::fputs(report.c_str(), stderr);
}

// f, Ctrl+', (x), as the guide gives it, then =a(x): the prime Ctrl+' puts
// on the f stands as close to the parenthesis as the letter a does to its
// own. The room a prime keeps after it and the automatic gap before the
// parenthesis are one space, not two added together: TeX sets f'(x) tight,
// and the window showed "f′ (x)". Measured on the window's picture and on
// the PNG.
TEST_F(Skeleton, APrimeStandsAsCloseToAParenthesisAsALetterDoes) {
  ASSERT_TRUE(theApp().Start({}));
  ASSERT_TRUE(window_painted());
  wxUIActionSimulator sim;
  aim_at_view(sim);
  zoom_to_400(sim);
  sim.Text("f");
  sim.Char('\'', wxMOD_CONTROL);
  sim.Text("(x)=a(x)");
  CQuillvaneDoc* doc = active_doc()->core.get();
  auto nodes = [&] {
    int n = 0;
    for (const ceq* c = doc->root->child; c; c = c->next) ++n;
    return n;
  };
  ASSERT_TRUE(pump_until([&] { return nodes() == 9; })) << content_of(active_doc());
  // The prime is the f's accent, right of it.
  ASSERT_TRUE(has(content_of(active_doc()), "\\A(1,5){\\C(f)}")) << content_of(active_doc());
  paint_pending();

  // The inked runs: f, the prime, (, x, ), =, a, (, x, ).
  auto expect_tight = [](const std::vector<int>& gaps, const std::string& where) {
    ASSERT_EQ(gaps.size(), 9u) << where;
    const int after_prime = gaps[1], after_letter = gaps[6];
    EXPECT_GE(after_prime, 1) << where;
    EXPECT_LE(after_prime, after_letter) << where << ": the parenthesis stands off the prime";
  };
  const wxImage window = window_picture("prime-window.png");
  ASSERT_TRUE(window.IsOk());
  expect_tight(ink_gaps(window), "window");

  const std::string png = out_dir() + "/prime.png";
  ASSERT_TRUE(doc->ExportPng(png));
  expect_tight(ink_gaps(png), "PNG");
}

}  // namespace
