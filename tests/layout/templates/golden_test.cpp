// The fixtures of tests/data/templates laid out in the program's fonts keep
// the boxes of their golden dumps, and are rendered to PNG files (on screen
// and as into a metafile) among the test artifacts. QV_UPDATE_GOLDEN=1
// writes the dumps anew.
#include "templates_helpers.h"

#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "platform/runmode.h"
#include "tests/read_all.h"

#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace lt;

namespace {

using qvtest::read_all;

class Golden : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled)); }
  void TearDown() override {
    SetMetafileDrawing(false);
    qv::uninstall_program_fonts();
  }

  void check(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string dir = std::string(QV_TEST_DATA) + "/templates/";
    const std::string got = laid_out(dir + name + ".qvf", name);
    const std::string golden = dir + name + ".boxes";
    if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
    EXPECT_EQ(got, read_all(golden));
  }

  // Reads, lays out and renders one file (as NAME.png and NAME-metafile.png);
  // returns the dump of its boxes.
  std::string laid_out(const std::string& path, const std::string& name) {
    const std::string text = read_all(path);
    EXPECT_FALSE(text.empty()) << path;
    ceqn_import_mgr reader;
    mybufferinputstream in(text.data(), text.size());
    ceq* root = reader.read_document(&in, 0);
    EXPECT_NE(root, nullptr) << "error " << reader.error_code << " at " << reader.error_offset;
    if (!root) return std::string();
    ceqn_editor_state ed;
    ed.copy_settings_from(reader);
    ed.replace_color_table(reader.colors);
    ed.set_root(root);
    ed.set_node_level(root, 0);
    ed.relayout_full(root);
    render(ed, name, false);
    render(ed, name + "-metafile", true);
    return dump(root);
  }

  static void render(ceqn_editor_state& ed, const std::string& name, bool metafile) {
    const std::string out = std::string(QV_TEST_OUT) + "/templates";
    std::filesystem::create_directories(out);
    ceq* root = ed.root;
    const int margin = 10;
    qv::ImageCanvas canvas(root->box.width() + 2 * margin, root->extent.height() + 2 * margin);
    canvas.FillRect({0, 0, canvas.width(), canvas.height()}, qv::Brush{qv::BS_SOLID, 0xFFFFFF});
    ceqn_draw drawer;
    drawer.editor = &ed;
    ed.guide = 0;
    SetMetafileDrawing(metafile);
    const myrect at(margin, margin - root->extent.top, margin + root->box.width(),
                    margin - root->extent.top + root->box.height());
    drawer.draw_to_dc(&canvas, at);
    SetMetafileDrawing(false);
    EXPECT_TRUE(qv::write_png(canvas, out + "/" + name + ".png"));
  }
};

TEST_F(Golden, Fences) { check("fences"); }
TEST_F(Golden, EveryFenceSymbol) { check("fence_ids"); }
TEST_F(Golden, MiddleBars) { check("mid"); }
TEST_F(Golden, Fractions) { check("fractions"); }
TEST_F(Golden, Radicals) { check("radicals"); }
TEST_F(Golden, LargeOperatorsAndOperatorBoxes) { check("operators"); }
TEST_F(Golden, Integrals) { check("integrals"); }
TEST_F(Golden, IntegralsOfTheThirdStyle) { check("integrals_style3"); }
TEST_F(Golden, Matrices) { check("matrix"); }
TEST_F(Golden, LongDivisions) { check("divisions"); }
TEST_F(Golden, FramedBoxesAndStrikeThrough) { check("boxes"); }

// The QVF corpus's one-template equations of the operator, integral,
// matrix, division and box kinds, each with the full settings block of a
// saved document.
TEST_F(Golden, CorpusOperatorsAndBoxes) {
  const int ids[] = {13, 14, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                     36, 37, 38, 39, 47, 51, 54, 55, 56, 57, 60};
  std::string got;
  for (int id : ids) {
    const std::string name = (id < 10 ? "template_0" : "template_") + std::to_string(id);
    SCOPED_TRACE(name);
    got += "== " + name + "\n" + laid_out(std::string(QV_TEST_DATA) + "/qvf/" + name + ".qvf", "corpus-" + name);
  }
  const std::string golden = std::string(QV_TEST_DATA) + "/templates/corpus_operators.boxes";
  if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
  EXPECT_EQ(got, read_all(golden));
}

TEST_F(Golden, Scripts) { check("scripts"); }
TEST_F(Golden, Stacks) { check("stacks"); }
TEST_F(Golden, BarsAndBraces) { check("bars"); }
TEST_F(Golden, Arrows) { check("arrows"); }
TEST_F(Golden, AccentsAndSlots) { check("accents"); }
TEST_F(Golden, EveryArrowSymbol) { check("arrow_ids"); }
TEST_F(Golden, EveryBraceSymbol) { check("brace_ids"); }

// The QVF corpus's one-template equations of the script, limit, bar,
// brace, arrow, accent, slot and wide kinds, and its bare symbols of the
// braces, hats and arrows (no template sizes a bare symbol: each stays
// empty), each with the full settings block of a saved document.
TEST_F(Golden, CorpusScriptsBarsAndArrows) {
  std::vector<std::string> names;
  auto add_range = [&](const char* kind, int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; ++id)
      names.push_back(std::string(kind) + (id < 10 ? "_0" : "_") + std::to_string(id));
  };
  for (int32_t id : {kTemplateUpperHorizontal, kTemplateLowerHorizontal, kTemplateDiagonalFraction,
                     kTemplateBuildrel, kTemplateWide, kTemplateCenterarrow})
    add_range("template", id, id);
  add_range("template", kTemplateSubscriptSuperscript, kTemplateOverScript);
  add_range("template", kTemplateArrowUnderOverBox, kTemplateOver);
  add_range("template", kTemplateLeftAccent, kTemplateRightAccent);
  add_range("template", kTemplateSlotFull, kTemplateSlotSymbol);
  add_range("symbol", kVariableOverbrace, kVariableUnderparen);
  add_range("symbol", kVariableUparrow, kVariableLeftrightarrow);
  add_range("symbol", kVariableOvertilde, kVariableOverhat);
  add_range("symbol", kVariableSrightLleftArrows, kVariableRightHarpoonDown);
  std::string got;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    got += "== " + name + "\n" + laid_out(std::string(QV_TEST_DATA) + "/qvf/" + name + ".qvf", "corpus-" + name);
  }
  const std::string golden = std::string(QV_TEST_DATA) + "/templates/corpus_scripts.boxes";
  if (std::getenv("QV_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << got;
  EXPECT_EQ(got, read_all(golden));
}

}  // namespace
