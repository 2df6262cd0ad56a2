// The matrix: rules placed only between rows and columns there are, equal
// column advances, the least gap below rows, rules over whole and partial
// spans, where the matrix sits on the line, and matrices that are not
// whole.
#include "ops_helpers.h"

#include "core/editorstate.h"
#include "core/spacings.h"
#include "layout/draw.h"
#include "layout/symbols/variables.h"
#include "layout/templates/templates.h"
#include "platform/recordcanvas.h"

#include <string>

using namespace lt;
using namespace tt;

namespace {

class Matrix : public OpsTest {
 protected:
  Matrix() : OpsTest(400) {}
  // A matrix whose cell (k, i) holds text(k, i).
  template <class F>
  static ceq* matrix(int32_t columns, int32_t rows, F text, int32_t column_align = 1, int32_t row_align = 0) {
    ceq* m = ctempl_matrix::create(columns, rows, column_align, row_align);
    for (int32_t k = 0; k < columns; ++k)
      for (int32_t i = 0; i < rows; ++i) {
        ceq* cell = nth(nth(m, k), i);
        for (char ch : std::string(text(k, i))) add(cell, plain(ch));
      }
    return m;
  }
  static ceq* letters(int32_t columns, int32_t rows) {
    return matrix(columns, rows, [](int32_t, int32_t) { return "x"; });
  }
  static cinfo_matrix* info(ceq* m) { return node_info<cinfo_matrix>(m); }
  static ceq* hrule(ceq* m, int j, int a, int b) {
    ceq* r = cvariable_base::create_by_id(kVariableHorizontalLine);
    r->parent = m;
    info(m)->set_hline(j, a, b, r);
    return r;
  }
  static ceq* vrule(ceq* m, int k, int a, int b) {
    ceq* r = cvariable_base::create_by_id(kVariableVerticalLine);
    r->parent = m;
    info(m)->set_vline(k, a, b, r);
    return r;
  }
  int32_t view(int i) { return static_cast<int32_t>(doc.length_to_view(doc.get_spacing(i), doc.full_size_points())); }
  int32_t rounded(int i) { return RoundToInt(doc.length_to_view(doc.get_spacing(i), doc.full_size_points())); }
  // Where a cell stands in the matrix.
  static myrect at(ceq* m, int k, int i) {
    ceq* col = nth(m, k);
    myrect r = nth(col, i)->box;
    r.offset(col->box.left, col->box.top);
    return r;
  }
};

TEST_F(Matrix, OneByOnePlacesNoRules) {
  ceq* m = letters(1, 1);
  ceq* h = hrule(m, 0, 0, 0);
  ceq* v = vrule(m, 0, 0, 0);
  lay(m);
  EXPECT_EQ(h->box, myrect());
  EXPECT_EQ(v->box, myrect());
  EXPECT_EQ(m->box, nth(m, 0)->box);
}

// With "Same width for Columns" every column advances by the widest cell
// plus the column spacing.
TEST_F(Matrix, SameWidthColumns) {
  spacing(kMatrixColumnSpacing, 2);
  ceq* m = matrix(3, 2, [](int32_t k, int32_t i) { return k == 1 && i == 0 ? "MMMM" : "i"; });
  info(m)->flag_a = 1;
  lay(m);
  int32_t widest = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 2; ++i) widest = std::max(widest, nth(nth(m, k), i)->box.right);
  for (int k = 1; k < 3; ++k) EXPECT_EQ(nth(m, k)->box.left - nth(m, k - 1)->box.left, widest + view(kMatrixColumnSpacing));
}

// Each column aligns its cells by its own value, as an array read with
// "lcr" gives them; the layout keeps those values, while the row alignment
// is the matrix's for every column.
TEST_F(Matrix, ColumnsKeepTheirOwnAlignment) {
  ceq* m = matrix(3, 2, [](int32_t, int32_t i) { return i == 0 ? "x" : "MMMM"; }, kLineAlignPoints, 1);
  for (int32_t k = 0; k < 3; ++k) {
    node_info<cinfo_multibox>(nth(m, k))->line_align = k;
    node_info<cinfo_multibox>(nth(m, k))->align_extra = 0;
  }
  lay(m);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(node_info<cinfo_multibox>(nth(m, k))->line_align, k) << k;
    EXPECT_EQ(node_info<cinfo_multibox>(nth(m, k))->align_extra, 1) << k;
  }
  const myrect short0 = at(m, 0, 0), long0 = at(m, 0, 1);
  const myrect short1 = at(m, 1, 0), long1 = at(m, 1, 1);
  const myrect short2 = at(m, 2, 0), long2 = at(m, 2, 1);
  EXPECT_EQ(short0.left, long0.left);
  EXPECT_NEAR(short1.left + short1.right, long1.left + long1.right, 1);
  EXPECT_LT(long1.left, short1.left);
  EXPECT_EQ(short2.right, long2.right);
}

// A row taller than a line of the matrix's font is followed by the next
// row at least "Min. Line gap" below its ink, a short one at least that
// gap below its box; the baselines are at least "Row spacing" apart.
TEST_F(Matrix, RowsKeepTheLeastGap) {
  spacing(kMatrixMinimumLineGap, 3);
  spacing(kMatrixRowSpacing, 0, kUnitPercent);
  ceq* m = ctempl_matrix::create(1, 3, 1, 0);
  add(nth(nth(m, 0), 0), tmpl(kTemplateVerticalFraction, {line("b"), line("a"), sym(kVariableHorizontalLine)}));
  add(nth(nth(m, 0), 1), plain('x'));
  add(nth(nth(m, 0), 2), plain('x'));
  lay(m);
  ceq *tall = nth(nth(m, 0), 0), *mid_row = nth(nth(m, 0), 1), *low = nth(nth(m, 0), 2);
  EXPECT_EQ(mid_row->box.top, tall->box.top + tall->extent.bottom + rounded(kMatrixMinimumLineGap));
  EXPECT_EQ(low->box.top, mid_row->box.bottom + rounded(kMatrixMinimumLineGap));

  spacing(kMatrixRowSpacing, 200, kUnitPercent);
  doc.relayout_full(d.root());
  EXPECT_GE(low->box.top + low->baseline - (mid_row->box.top + mid_row->baseline), view(kMatrixRowSpacing));
}

// A horizontal rule over all columns overhangs the outer columns by
// "Horizontal overhang"; one from the second column starts halfway into
// the gap before it. A vertical rule over all rows overhangs the first row
// by "Vertical overhang", which moves the matrix down by as much.
TEST_F(Matrix, RuleSpansAndOverhangs) {
  spacing(kMatrixHorizontalOverhang, 1);
  spacing(kMatrixVerticalOverhang, 1.5f);
  spacing(kMatrixColumnSpacing, 3);
  ceq* m = letters(3, 3);
  ceq* full = hrule(m, 0, 0, 2);
  ceq* part = hrule(m, 1, 1, 2);
  ceq* v = vrule(m, 0, 0, 2);
  lay(m);
  const int32_t T = std::max(1, rounded(kMatrixLineThickness));
  const int32_t ho = rounded(kMatrixHorizontalOverhang), vo = rounded(kMatrixVerticalOverhang);
  ceq *c0 = nth(m, 0), *c1 = nth(m, 1), *c2 = nth(m, 2);
  EXPECT_EQ(full->box.left, c0->box.left - ho);
  EXPECT_EQ(full->box.right, c2->box.right - T + ho);
  EXPECT_EQ(part->box.left, c1->box.left - (c1->box.left - c0->box.right) / 2);
  EXPECT_EQ(full->box.height(), T);
  EXPECT_EQ(full->code, T);
  // The full rule lies midway between the first row's ink and the second
  // row's top.
  EXPECT_EQ(full->box.top, (at(m, 0, 0).top + nth(c0, 0)->extent.bottom + at(m, 0, 1).top - T) / 2);
  EXPECT_EQ(v->box.top, 0);
  EXPECT_EQ(at(m, 0, 0).top, vo);
  EXPECT_EQ(full->box.left, 0);
  EXPECT_EQ(m->extent, m->box);
  EXPECT_GE(m->box.right, full->box.right);
}

// A matrix of an even number of rows is centred on the math axis; one of
// an odd number sits on its middle row, also when a rule's overhang moves
// the rows down.
TEST_F(Matrix, PlaceOnTheLine) {
  ceq* two = lay(letters(2, 2));
  const float S = doc.scale_to_view(doc.full_size_points()), p = doc.get_spacing(kTextBaselineDisplacement).value;
  const int32_t A = static_cast<int32_t>(S * (100 - p) / 100), D = static_cast<int32_t>(S * p / 100);
  EXPECT_EQ(two->baseline, (two->box.top + two->box.bottom) / 2 - (A + D) / 2 + A);
  ceq* three = lay(letters(3, 3));
  EXPECT_EQ(three->baseline, at(three, 0, 1).top + nth(nth(three, 0), 1)->baseline);
  spacing(kMatrixVerticalOverhang, 2);
  ceq* ruled = letters(3, 3);
  vrule(ruled, 0, 0, 2);
  lay(ruled);
  EXPECT_GT(nth(ruled, 0)->box.top, 0);
  EXPECT_EQ(ruled->baseline, at(ruled, 0, 1).top + nth(nth(ruled, 0), 1)->baseline);
}

// Matrices that are not whole are laid out as far as they go and drawn,
// without reading past a table or a child list.
TEST_F(Matrix, BrokenMatricesAreLaidOutAsFound) {
  ceqn_editor_state ed;
  ceqn_draw drawer;
  drawer.editor = &ed;
  auto check = [&](ceq* m, const char* what) {
    SCOPED_TRACE(what);
    ceq* root = slot();
    add(root, m);
    ed.set_root(root);
    ed.relayout_full(root);
    qv::RecordingCanvas dc;
    drawer.draw_tree_at_origin(&dc, root);
    for (ceq* col = m->child; col; col = col->next) {
      EXPECT_GE(col->box.left, 0);
      EXPECT_LE(col->box.right, m->box.right);
    }
    delete_node_tree(root);
    ed.root = nullptr;
  };
  // 33 columns.
  ceq* wide = letters(32, 2);
  append_run(last_sibling(wide->child), celem_rowbox::create(1, 0));
  add(last_sibling(wide->child), slot());
  info(wide)->columns = 33;
  check(wide, "33 columns");
  // A short column and counts that do not match.
  ceq* short_col = letters(3, 3);
  unlink_and_delete_node(nth(nth(short_col, 1), 2));
  info(short_col)->rows = 40;
  info(short_col)->columns = -2;
  hrule(short_col, 31, 0, 2);
  vrule(short_col, 1, 0, 2);
  check(short_col, "a short column");
  // Reversed and out-of-range spans.
  ceq* spans = letters(2, 2);
  hrule(spans, 0, 1, 0);
  vrule(spans, 0, 0, 5);
  hrule(spans, 1, -1, 0);
  check(spans, "bad spans");
  // A matrix with no columns, and one whose children are not columns.
  ceq* empty = new_ceq(kNodeTemplate, kTemplateMatrix, 0);
  empty->info = new cinfo_matrix;
  check(empty, "no columns");
  ceq* odd = letters(1, 1);
  append_run(odd->child, slot());
  check(odd, "a box among the columns");
}

TEST_F(Matrix, BrokenSpansAreNotPlaced) {
  ceq* m = letters(2, 2);
  ceq* reversed = hrule(m, 0, 1, 0);
  ceq* past = vrule(m, 0, 0, 5);
  ceq* good = hrule(m, 1, 0, 1);
  lay(m);
  EXPECT_EQ(reversed->box, myrect());
  EXPECT_EQ(past->box, myrect());
  // Index 1 is the rule after the last row: stored, never placed.
  EXPECT_EQ(good->box, myrect());
}

}  // namespace
