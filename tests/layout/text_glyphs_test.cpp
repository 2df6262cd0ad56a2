// Text of characters beyond the code page (a Cyrillic word, kept by its
// code points) is laid out with the glyphs it is drawn with: every letter
// in the face its style names, each pen position one glyph advance after
// the last, as a Latin word of the same style is set. Measured through the
// glyph records, a character beyond the code page once stood for another
// one of its low byte ("а" for "0", "З" for a control code with no glyph),
// and "Задача" was drawn "Задач а".
#include "layout_helpers.h"

#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "platform/canvas.h"
#include "platform/fontlibrary.h"
#include "platform/recordcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class TextGlyphs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled)); }
  void TearDown() override { qv::uninstall_program_fonts(); }
  ceqn_editor_state ed;  // owns the last tree
};

TEST_F(TextGlyphs, AWordIsSetInOneFaceAtItsGlyphsAdvances) {
  struct Case {
    const char* name;
    const char* points;  // the word's code points, as QVF text keeps them
  };
  const Case cases[] = {
      {"Cyrillic", "1047,1072,1076,1072,1095,1072"},  // Задача
      {"Latin", "90,97,100,97,99,104,97"},            // Zadacha
  };
  qv::FontLibrary* fonts = qv::program_fonts();
  ASSERT_NE(fonts, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{\\B{\\u(") + c.points +
                             ")}}";
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    ceq* root = reader.read_document(&stream, 0);
    ASSERT_NE(root, nullptr);
    if (ed.root) unlink_and_delete_node(ed.root);  // the other word's
    ed.set_root(root);
    ed.view_rate = 800;
    ed.relayout_full(root);

    qv::RecordingCanvas canvas(2000, 400);
    ceqn_draw drawer;
    drawer.editor = &ed;
    drawer.draw_tree_at_origin(&canvas, root);
    const std::vector<qv::CanvasCall> shown = canvas.calls_named("TextOut");
    ASSERT_EQ(shown.size(), static_cast<size_t>(std::count(c.points, c.points + std::strlen(c.points), ',') + 1));
    const std::string file = fonts->resolve(shown[0].font).file;
    for (size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<unsigned> codes = qv::SplitTextCodes(shown[i].text);
      ASSERT_EQ(codes.size(), 1u);
      // The face of the style draws every letter with a glyph of its own.
      EXPECT_EQ(fonts->resolve(shown[i].font).file, file);
      EXPECT_TRUE(fonts->has_glyph(shown[i].font, codes[0]));
      if (i + 1 == shown.size()) break;
      // The next letter's pen stands one advance on.
      qv::GlyphMetrics gm;
      ASSERT_TRUE(fonts->glyph_metrics(shown[i].font, codes[0], gm));
      EXPECT_EQ(shown[i + 1].pts[0].x - shown[i].pts[0].x, gm.cell_inc_x);
      EXPECT_EQ(shown[i + 1].pts[0].y, shown[i].pts[0].y);
    }
  }
}

}  // namespace
