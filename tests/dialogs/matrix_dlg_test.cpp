// The Matrix dialog: the preview's geometry, the counts' checks, rules drawn
// by clicks and drags, and the dialog as the palette and Change Matrix open
// it on a document.
#include "format_helpers.h"

#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "dialogs/matrix_dlg.h"
#include "editor/palette_ops.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"

#include <filesystem>

using namespace qv;
using namespace qv::dlg;

namespace {

struct Geometry {
  int rows, columns;
  int cell_w, cell_h, col_gap, row_gap, left, top;
};

// The layout's own examples (4 x 4, 1 x 4, 31 x 31) and the mirror of the
// second.
TEST(MatrixLayout, GridFollowsTheCounts) {
  const Geometry cases[] = {
      {4, 4, 36, 36, 7, 7, 7, 7},
      {1, 4, 36, 54, 7, 7, 7, 62},
      {4, 1, 54, 36, 7, 7, 62, 7},
      {31, 31, 2, 2, 3, 3, 7 + (165 - 30 * 3 - 62) / 2, 7 + (165 - 30 * 3 - 62) / 2},
  };
  for (const Geometry& g : cases) {
    MatrixSettings s;
    s.rows = g.rows;
    s.columns = g.columns;
    LayoutGrid(s);
    EXPECT_EQ(s.cell_width, g.cell_w) << g.rows << "x" << g.columns;
    EXPECT_EQ(s.cell_height, g.cell_h) << g.rows << "x" << g.columns;
    EXPECT_EQ(s.column_gap, g.col_gap);
    EXPECT_EQ(s.row_gap, g.row_gap);
    EXPECT_EQ(s.grid_left, g.left) << g.rows << "x" << g.columns;
    EXPECT_EQ(s.grid_top, g.top) << g.rows << "x" << g.columns;
  }
  // 4 x 4 fills the square exactly: the gap below row 0 is 43-50.
  MatrixSettings s;
  s.rows = s.columns = 4;
  LayoutGrid(s);
  EXPECT_EQ(s.horizontal[0].strip_top, 43);
  EXPECT_EQ(s.horizontal[0].strip_bottom, 50);
  EXPECT_EQ(s.horizontal[0].strip_left, 7);
  EXPECT_EQ(s.horizontal[0].strip_right, 172);
  EXPECT_EQ(s.vertical[2].strip_left, 129);
  // Counts outside 1-31 leave the geometry alone.
  MatrixSettings bad;
  bad.rows = 0;
  bad.columns = 4;
  LayoutGrid(bad);
  EXPECT_EQ(bad.cell_width, 0);
}

class MatrixDlg : public ft::FormatTest {};

TEST_F(MatrixDlg, CountsAreCheckedAsTheyAreTyped) {
  MatrixDialog dlg(4, 4);
  script([](Dialog& d) {
    d.user_type(kMatrixColumnsId, "0");
    EXPECT_EQ(d.text(kMatrixColumnsId), "4");
    d.user_type(kMatrixRowsId, "45");
    EXPECT_EQ(d.text(kMatrixRowsId), "31");
    d.user_type(kMatrixColumnsId, "");  // emptied to type anew: no message yet
    d.user_click(IDOK);                 // but OK does not close on it
    EXPECT_FALSE(d.ended());
    d.user_type(kMatrixColumnsId, "3");
    d.user_click(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "Input the value 1~31");
  EXPECT_EQ(host.messages[1].text, "Please enter an integer.");
  EXPECT_EQ(dlg.settings().columns, 3);
  EXPECT_EQ(dlg.settings().rows, 31);
}

// The middle of the gap strip below row i and of column c's cell.
struct Point2 {
  int x, y;
};
Point2 on_row_strip(const MatrixSettings& s, int i, int column) {
  return {s.grid_left + column * (s.cell_width + s.column_gap) + s.cell_width / 2,
          (s.horizontal[i].strip_top + s.horizontal[i].strip_bottom) / 2};
}

TEST_F(MatrixDlg, RulesAreDrawnByDragsAndStyledByRightClicks) {
  MatrixDialog dlg(4, 4);
  script([](Dialog& d) {
    auto& m = static_cast<MatrixDialog&>(d);
    const MatrixSettings& s = m.settings();
    // Press over column 3 of the strip below row 1, drag to column 1.
    const Point2 a = on_row_strip(s, 1, 3), b = on_row_strip(s, 1, 1);
    d.user_mouse(kMatrixPreviewId, kMouseDown, a.x, a.y);
    d.user_mouse(kMatrixPreviewId, kMouseMove, b.x, b.y);
    d.user_mouse(kMatrixPreviewId, kMouseUp, b.x, b.y);
    EXPECT_EQ(s.horizontal[1].present, 1);
    EXPECT_EQ(s.horizontal[1].from, 3);
    EXPECT_EQ(s.horizontal[1].to, 1);
    // Five right clicks come back to solid.
    for (int k = 1; k <= 5; ++k) {
      d.user_mouse(kMatrixPreviewId, kMouseRightDown, b.x, b.y);
      EXPECT_EQ(s.horizontal[1].style, k % 5);
    }
    d.user_mouse(kMatrixPreviewId, kMouseRightDown, b.x, b.y);  // dash
    // A vertical rule right of column 0, one cell; then a click anywhere on
    // a present rule's strip removes it.
    const int vx = (s.vertical[0].strip_left + s.vertical[0].strip_right) / 2;
    d.user_mouse(kMatrixPreviewId, kMouseDown, vx, s.grid_top + 2);
    d.user_mouse(kMatrixPreviewId, kMouseUp, vx, s.grid_top + 2);
    EXPECT_EQ(s.vertical[0].present, 1);
    d.user_mouse(kMatrixPreviewId, kMouseDown, vx, s.grid_top + 100);
    d.user_mouse(kMatrixPreviewId, kMouseUp, vx, s.grid_top + 100);
    EXPECT_EQ(s.vertical[0].present, 0);
    // The strip below the last row lies outside the grid: no rule.
    const Point2 outer = on_row_strip(s, 3, 0);
    d.user_mouse(kMatrixPreviewId, kMouseDown, outer.x, outer.y);
    EXPECT_EQ(s.horizontal[3].present, 0);
    d.user_click(IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ceq* m = dlg.BuildMatrix();
  ASSERT_NE(m, nullptr);
  int32_t a = 0, b = 0;
  ceq* line = nullptr;
  node_info<cinfo_matrix>(m)->get_hline(1, &a, &b, &line);
  EXPECT_NE(line, nullptr);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  node_info<cinfo_matrix>(m)->get_vline(0, &a, &b, &line);
  EXPECT_EQ(line, nullptr);
  delete_node_tree(m);

  // The preview: the dashed rule over columns 1-3, the empty strips in
  // light grey; written out to look at.
  ImageCanvas canvas(kMatrixPreviewSize, kMatrixPreviewSize);
  ASSERT_TRUE(canvas.ok());
  canvas.FillRect(Rect{0, 0, kMatrixPreviewSize, kMatrixPreviewSize}, Brush{BS_SOLID, RGB(236, 236, 236)});
  PaintMatrixPreview(dlg.settings(), canvas);
  const MatrixSettings& s = dlg.settings();
  const int y = (s.horizontal[1].strip_top + s.horizontal[1].strip_bottom) / 2;
  const int x0 = (s.cell_width + s.column_gap) + s.horizontal[1].strip_left - s.column_gap / 2;
  EXPECT_EQ(canvas.GetPixel(x0 + 2, y), RGB(0, 0, 0));           // in the first dash
  EXPECT_EQ(canvas.GetPixel(x0 + 20, y), RGB(255, 255, 255));    // in the first gap
  EXPECT_EQ(canvas.GetPixel(s.grid_left + 2, y), RGB(255, 255, 255));  // column 0: no rule
  const int y0 = (s.horizontal[0].strip_top + s.horizontal[0].strip_bottom) / 2;
  EXPECT_EQ(canvas.GetPixel(s.grid_left + 2, y0), RGB(200, 200, 200));
  EXPECT_EQ(canvas.GetPixel(s.grid_left + 5, s.grid_top + 5), RGB(198, 198, 198));
  const std::string dir = std::string(QV_TEST_OUT) + "/dialogs";
  std::filesystem::create_directories(dir);
  write_png(canvas, dir + "/matrix_preview.png");
}

TEST_F(MatrixDlg, PaletteItemsOpenWithTheirCountsAndInsertOnOk) {
  // Item 9: one row of four columns.
  script([](Dialog& d) {
    EXPECT_EQ(d.text(kMatrixColumnsId), "4");
    EXPECT_EQ(d.text(kMatrixRowsId), "1");
    EXPECT_TRUE(d.checked(kMatrixColumnAlign0Id + 1));
    EXPECT_TRUE(d.checked(kMatrixRowCenterId));
    EXPECT_FALSE(d.enabled(kMatrixSameWidthId));
    d.user_click(kMatrixColumnAlign0Id + 2);
    d.user_click(IDOK);
  });
  ASSERT_TRUE(doc->insert_template(kPaletteMatrix, 9));
  ASSERT_NE(first(), nullptr);
  const auto* m = node_info<cinfo_matrix>(first());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rows, 1);
  EXPECT_EQ(m->columns, 4);
  EXPECT_EQ(m->align_column, 2);
  EXPECT_EQ(undos(), 1);
  // Cancel inserts nothing.
  const std::string before = text();
  script([](Dialog& d) { d.user_click(IDCANCEL); });
  EXPECT_FALSE(doc->insert_template(kPaletteMatrix, 11));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), 1);
}

TEST_F(MatrixDlg, ChangeMatrixShowsStoredRulesAndLeavesOneStep) {
  // A 3 x 3 matrix with a rule under row 0 over columns 0-1.
  script([](Dialog& d) {
    d.user_type(kMatrixColumnsId, "3");
    d.user_type(kMatrixRowsId, "3");
    auto& m = static_cast<MatrixDialog&>(d);
    const Point2 a = on_row_strip(m.settings(), 0, 0), b = on_row_strip(m.settings(), 0, 1);
    d.user_mouse(kMatrixPreviewId, kMouseDown, a.x, a.y);
    d.user_mouse(kMatrixPreviewId, kMouseMove, b.x, b.y);
    d.user_mouse(kMatrixPreviewId, kMouseUp, b.x, b.y);
    d.user_mouse(kMatrixPreviewId, kMouseRightDown, b.x, b.y);  // styled in the preview only
    d.user_click(IDOK);
  });
  ASSERT_TRUE(doc->insert_template(kPaletteMatrix, 11));
  const std::string before = text();
  ASSERT_EQ(undos(), 1);

  // The caret is in the first cell. Cancel changes nothing.
  CmdUI ui;
  ASSERT_TRUE(doc->update(kCmdChangeMatrix, ui));
  EXPECT_TRUE(ui.enabled);
  script([](Dialog& d) {
    auto& m = static_cast<MatrixDialog&>(d);
    EXPECT_EQ(d.text(kMatrixRowsId), "3");
    EXPECT_EQ(m.settings().horizontal[0].present, 1);
    EXPECT_EQ(m.settings().horizontal[0].style, 0);
    EXPECT_EQ(m.settings().horizontal[0].from, 0);
    EXPECT_EQ(m.settings().horizontal[0].to, 1);
    d.user_type(kMatrixColumnsId, "5");
    d.user_click(IDCANCEL);
  });
  ASSERT_TRUE(run(kCmdChangeMatrix));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(undos(), 1);

  // OK: one step, whose undo gives the matrix back.
  script([](Dialog& d) {
    d.user_type(kMatrixColumnsId, "5");
    d.user_click(IDOK);
  });
  ASSERT_TRUE(run(kCmdChangeMatrix));
  EXPECT_EQ(node_info<cinfo_matrix>(first())->columns, 5);
  EXPECT_EQ(undos(), 2);
  ASSERT_TRUE(run(ID_EDIT_UNDO));
  EXPECT_EQ(text(), before);

  // Outside a matrix the command is grey and opens nothing.
  doc->caret_box = doc->root;
  doc->caret_node = nullptr;
  doc->update(kCmdChangeMatrix, ui);
  EXPECT_FALSE(ui.enabled);
  const size_t shown = runner.shown.size();
  run(kCmdChangeMatrix);
  EXPECT_EQ(runner.shown.size(), shown);
}

}  // namespace
