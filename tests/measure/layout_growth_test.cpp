// How the layout's cost grows with an equation: every pass is linear in the
// nodes it lays out, whatever the arrangement of a long row or of many
// lines. Measured in the program's fonts, as ratios of the work counted
// (tests/scaling.h) between a size and ten times that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ceq.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "editor/editor.h"
#include "platform/fontlibrary.h"
#include "tests/read_all.h"
#include "tests/scaling.h"
#include "tests/test_paths.h"

namespace {

class LayoutGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::set_style_sets_folder_hook([] { return std::string(); });
    ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
  }
  void TearDown() override {
    qv::uninstall_program_fonts();
    qv::set_style_sets_folder_hook(nullptr);
  }
};

std::string TemplateFile(int id) {
  char name[32];
  std::snprintf(name, sizeof name, "/qvf/template_%02d.qvf", id);
  return qvtest::read_all(std::string(QV_TEST_DATA) + name);
}

// The information and settings of a document.
std::string Head() {
  const std::string text = TemplateFile(0);
  return text.substr(0, text.find("\\CONTENT"));
}

// The content of a template's test file: the one row of its \CONTENT.
std::string TemplateRow(int id) {
  std::string text = TemplateFile(id);
  text = text.substr(text.find("\\CONTENT"));
  std::string bare;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != ' ') bare += c;
  // \CONTENT{\B{ ... }}
  return bare.substr(12, bare.size() - 14);
}

struct Arrangement {
  std::string name, before, unit, after;
};

// `unit` n times between `before` and `after`, read once and laid out in
// full again by each call of the work.
class Laid {
 public:
  Laid(const Arrangement& a, size_t n) {
    std::string text = Head() + "\\CONTENT{" + a.before;
    for (size_t i = 0; i < n; ++i) text += a.unit;
    text += a.after + "}";
    Read(text, a.name);
  }
  void LayOut() {
    if (doc_.root) doc_.relayout_full(doc_.root);
  }

 private:
  void Read(const std::string& text, const std::string& name) {
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    ceq* root = reader.read_document(&stream, 0);
    EXPECT_NE(root, nullptr) << name;
    if (!root) return;
    doc_.set_root(root);
    doc_.copy_settings_from(reader);
    doc_.view_rate = 100;
  }
  ceqn_editor_state doc_;
};

double Growth(const Arrangement& a, size_t n) {
  Laid small(a, n), large(a, 10 * n);
  // Each size read once; GrowthAtTenTimes asks for n and 10 n.
  return qvtest::GrowthAtTenTimes([&](size_t m) { (m == n ? small : large).LayOut(); }, n, a.name);
}

}  // namespace

// A row of n scripts looked for the base of each script over all the
// scripts before it (or after it, for scripts in front of their base): 80,000
// of them took 47 s and 490,000 never ended. Flush-right lines moved the
// whole text after each alignment point at every point.
TEST_F(LayoutGrowth, LongRowsAndManyLinesAreLaidOutInLinearTime) {
  std::vector<Arrangement> cases = {
      {"superscripts after one base", "\\B{\\C(x)", "\\T(17){\\B{\\C(i)}}", "}"},
      {"scripts in front of one base", "\\B{", "\\T(18){\\B{\\C(i)}\\B{\\C(j)}}", "\\C(x)}"},
      {"scripts in front of a line", "\\B{", "\\T(20){\\B{\\C(i)}}", "\\B{\\C(xyz)}}"},
      {"bases with scripts", "\\B{", "\\C(x)\\T(15){\\B{\\C(i)}\\B{\\C(2)}}\\SP(3)", "}"},
      {"tabs, fills and alignment marks", "\\B{", "\\C(x)#\\HF&", "}"},
      {"vertical phantoms", "\\B{", "\\C(x)\\VP{\\B{\\C(y)}}", "}"},
      {"lines", "\\M(0,0){", "\\B{\\C(x)&\\C(y)}", "}"},
  };
  // Lines at alignment points in every mode: one line with many points
  // beside lines with few.
  for (int mode = 0; mode <= 6; ++mode)
    cases.push_back({"alignment points, mode " + std::to_string(mode),
                     "\\M(" + std::to_string(mode) + ",0){\\B{\\C(y)&\\C(z)}\\B{", "\\C(x=.,)&",
                     "}\\B{\\C(y)&\\C(z)}}"});
  // A row of each family of templates.
  for (int id : {0, 1, 2, 6, 8, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 24, 30, 35, 40, 47, 49, 52, 53, 56, 57, 60})
    cases.push_back({"template " + std::to_string(id), "\\B{", TemplateRow(id), "}"});
  for (const Arrangement& a : cases) EXPECT_LT(Growth(a, 1000), qvtest::kLinearGrowthBound);
}

namespace {

// `depth` templates each in the first slot of the one around it, with `core`
// innermost: `open` and `close` stand around the slot's content.
std::string Nest(const std::string& open, const std::string& close, int depth, const std::string& core) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += core;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// A size of a shape and ten times that size, as arrangements.
struct Shape {
  std::string name;
  Arrangement small, large;
};

}  // namespace

// Nested shapes up to the element limit. A level that measured or walked
// the content inside it again would cost in proportion to its depth for
// every element: nests ten times deeper (and ten times the elements) cost a
// hundred times as much, where they cost ten times as much when each level
// costs its own. Runs of nests 10 and 100 deep (fences, roots, fractions,
// scripts), a row 15 and 150 fences deep, and flat rows, the larger size
// near the element limit.
TEST_F(LayoutGrowth, NestsAndRowsUpToTheElementLimitAreLaidOutInLinearTime) {
  struct Template {
    std::string name, open, close;
  };
  const Template templates[] = {
      {"fences", "\\T(0,3){\\B{", "}\\V(3)\\V(4)}"},
      {"roots", "\\T(11,0){\\B{", "}\\V(0)}"},
      {"fractions", "\\T(6){\\B{", "}\\B{\\C(a)}\\V(23)}"},
      {"scripts", "\\C(x)\\T(16){\\B{", "}}"},
  };
  auto run = [](const std::string& name, const std::string& unit, size_t n) {
    Arrangement a{name, "\\B{", "", "}"};
    for (size_t i = 0; i < n; ++i) a.unit += unit;
    return a;
  };
  std::vector<Shape> shapes;
  for (const Template& t : templates) {
    shapes.push_back({t.name + " nested", run(t.name, Nest(t.open, t.close, 10, "\\C(x)"), 500),
                      run(t.name, Nest(t.open, t.close, 100, "\\C(x)"), 500)});
    shapes.push_back({t.name + " in a row", run(t.name, t.open + "\\C(x)" + t.close, 4000),
                      run(t.name, t.open + "\\C(x)" + t.close, 40000)});
  }
  const Template& fence = templates[0];
  auto deep_row = [&](int depth, size_t letters) {
    return Arrangement{"a row deep in fences", "\\B{" + Nest(fence.open, "", depth, "\\C("), std::string(letters, 'x'),
                       ")" + Nest("", fence.close, depth, "") + "}"};
  };
  shapes.push_back({"a row deep in fences", deep_row(15, 20000), deep_row(150, 200000)});
  for (const Shape& s : shapes) {
    Laid small(s.small, 1), large(s.large, 1);
    small.LayOut();
    const uint64_t at_small = qvtest::CostOf([&] { small.LayOut(); });
    const uint64_t at_large = qvtest::CostOf([&] { large.LayOut(); });
    qvtest::ReportCosts(s.name, at_small, at_large);
    EXPECT_LT(qvtest::CostRatio(at_large, at_small), qvtest::kLinearGrowthBound) << s.name;
  }
}

namespace {

// A keystroke in a row ten times as long: the layout after it places the
// rest of the row again, so it costs time in proportion to the row, never
// more. Each run types ten characters in the middle of the row of each
// line and takes them back with Backspace, laid out as the view lays out
// after every key (incrementally, since the last drawing was at the same
// rate). The rows hold horizontal struts before characters, negative
// spaces and alignment points, whose neighbours a keystroke lays out again.
class Typing {
 public:
  explicit Typing(size_t n) {
    std::string text = Head() + "\\CONTENT{\\M(0,0){";
    for (int line = 0; line < 2; ++line) {
      text += "\\B{";
      for (size_t i = 0; i < n; ++i) text += i % 25 == 0 ? "\\MSH(5)\\C(a)\\SP(31)&" : "\\C(x+)";
      text += "}";
    }
    text += "}}";
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    ceq* root = reader.read_document(&stream, 0);
    EXPECT_NE(root, nullptr);
    if (!root) return;
    ed_.set_root(root);
    ed_.copy_settings_from(reader);
    ed_.view_rate = 300;
    ed_.relayout_full(root);
    ed_.layout_rate = ed_.view_rate;
  }
  void Type() {
    if (!ed_.root) return;
    for (ceq* line = ed_.root->child; line; line = line->next) {
      ed_.caret_box = line;
      ed_.caret_node = line->child;
      for (int k = count_run(line->child) / 2; k > 1; --k) ed_.caret_node = ed_.caret_node->next;
      for (const char c : std::string("y-2=z+3,w.")) Shown(ed_.type_char(static_cast<unsigned char>(c)));
      for (int k = 0; k < 10; ++k) Shown(ed_.delete_backward());
    }
  }

 private:
  // What the view does after a key: it lays the equation out and draws it
  // at the view's rate.
  void Shown(bool) {
    ed_.relayout(ed_.root);
    ed_.layout_rate = ed_.view_rate;
  }
  ceqn_editor ed_;
};

}  // namespace

TEST_F(LayoutGrowth, AKeystrokeInALongRowCostsInProportionToTheRow) {
  Typing small(400), large(4000);
  small.Type();
  large.Type();
  const uint64_t at_small = qvtest::CostOf([&] { small.Type(); });
  const uint64_t at_large = qvtest::CostOf([&] { large.Type(); });
  qvtest::ReportCosts("ten keys typed and taken back", at_small, at_large);
  EXPECT_LT(qvtest::CostRatio(at_large, at_small), qvtest::kLinearGrowthBound);
}
