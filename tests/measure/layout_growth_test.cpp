// How the layout's time grows with an equation: every pass is linear in the
// nodes it lays out, whatever the arrangement of a long row or of many
// lines. Measured in the program's fonts, as ratios of processor time
// between a size and ten times that size.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ceq.h"
#include "core/editorstate.h"
#include "core/hooks.h"
#include "core/qvfreader.h"
#include "core/stream.h"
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
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    ceq* root = reader.read_document(&stream, 0);
    EXPECT_NE(root, nullptr) << a.name;
    if (!root) return;
    doc_.set_root(root);
    doc_.copy_settings_from(reader);
    doc_.view_rate = 100;
  }
  void LayOut() {
    if (doc_.root) doc_.relayout_full(doc_.root);
  }

 private:
  ceqn_editor_state doc_;
};

double Growth(const Arrangement& a, size_t n) {
  Laid small(a, n), large(a, 10 * n);
  // Each size read once; GrowthAtTenTimes asks for n and 10 n.
  return qvtest::GrowthAtTenTimes([&](size_t m) { (m == n ? small : large).LayOut(); }, n, 3);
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
  for (const Arrangement& a : cases) EXPECT_LT(Growth(a, 1000), qvtest::kLinearGrowthBound) << a.name;
}
