// QVF fixtures laid out in the program's fonts: their boxes, extents and
// baselines against golden files, and their pictures as test artifacts
// (QV_TEST_OUT/layout/NAME.png without guides, NAME-view.png as the editing
// view draws them). QV_UPDATE_GOLDEN=1 writes the golden files anew.
#include "layout_helpers.h"

#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"
#include "tests/read_all.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace lt;
namespace fs = std::filesystem;

namespace {

// Equations of the element kinds: their boxes are checked against golden
// files. The templates fixture is drawn only (the template layouts have
// their own tests).
const char* const kFixtures[] = {"characters", "accents", "spaces", "multiline", "columns", "operators", "functions"};
const char* const kPictures[] = {"characters", "accents",   "spaces",    "multiline", "columns",
                                 "operators",  "functions", "templates"};

using qvtest::read_all;

// Reads a fixture into the document; false when it is not readable.
bool load(ceqn_editor_state& doc, const std::string& name) {
  const std::string text = read_all(fs::path(QV_TEST_DATA) / "layout" / (name + ".qvf"));
  ceqn_import_mgr reader;
  mybufferinputstream stream(text.data(), text.size());
  ceq* root = reader.read_document(&stream, 0);
  if (!root) return false;
  doc.set_root(root);
  doc.copy_settings_from(reader);
  doc.replace_color_table(reader.colors);
  return true;
}

class Fixtures : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled)); }
  void TearDown() override { qv::uninstall_program_fonts(); }
};
class Pictures : public Fixtures {};

}  // namespace

TEST_P(Fixtures, BoxesMatchTheGoldenFile) {
  const std::string name = GetParam();
  ceqn_editor_state doc;
  ASSERT_TRUE(load(doc, name));
  doc.view_rate = 400;
  doc.relayout_full(doc.root);
  const std::string boxes = dump(doc.root);
  const fs::path golden = fs::path(QV_TEST_DATA) / "layout" / (name + ".boxes");
  if (std::getenv("QV_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << boxes;
    GTEST_SKIP() << "wrote " << golden;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (QV_UPDATE_GOLDEN=1 writes it)";
  EXPECT_EQ(boxes, read_all(golden));

  // The incremental layout of the untouched tree changes nothing.
  doc.layout_rate = doc.view_rate;
  ceqn::change_flags_deep(doc.root, kCeqForce, true);
  doc.relayout(doc.root);
  EXPECT_EQ(dump(doc.root), boxes);
}

TEST_P(Pictures, ForAPersonToCheck) {
  const std::string name = GetParam();
  ceqn_editor_state doc;
  ASSERT_TRUE(load(doc, name));
  doc.view_rate = 400;
  doc.relayout_full(doc.root);
  const fs::path out = fs::path(QV_TEST_OUT) / "layout";
  fs::create_directories(out);

  // As printed: no guides, the equation at the top left.
  doc.guide = 0;
  const myrect& b = doc.root->box;
  qv::ImageCanvas plain(b.right + 8, b.bottom + 8);
  plain.FillRect({0, 0, plain.width(), plain.height()}, qv::StockBrush(qv::WHITE_BRUSH));
  plain.SetBkMode(qv::TRANSPARENT);
  ceqn_draw printer;
  printer.editor = &doc;
  printer.draw_to_dc(&plain, myrect(4, 4, b.right + 4, b.bottom + 4));
  ASSERT_TRUE(qv::write_png(plain, (out / (name + ".png")).string()));
  // Something was drawn inside the equation's box.
  bool ink = false;
  for (int y = 4; y < b.bottom + 4 && !ink; ++y)
    for (int x = 4; x < b.right + 4 && !ink; ++x) ink = plain.GetPixel(x, y) != RGB(255, 255, 255);
  EXPECT_TRUE(ink);

  // As the editing view draws it: buffers, guides on.
  doc.guide = 1;
  doc.view_rect.set(0, 0, b.right + 20, b.bottom + 20);
  doc.paint_rect = doc.view_rect;
  ceqn_draw view;
  view.editor = &doc;
  qv::ImageCanvas window(8, 8);
  ASSERT_TRUE(view.create_buffers(&window));
  view.render();
  ASSERT_TRUE(qv::write_png(*view.buffer_dc, (out / (name + "-view.png")).string()));
}

INSTANTIATE_TEST_SUITE_P(Layout, Fixtures, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });
INSTANTIATE_TEST_SUITE_P(Layout, Pictures, ::testing::ValuesIn(kPictures),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });
