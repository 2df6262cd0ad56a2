// The 26 fence kinds in the program's fonts: every kind in every mode and
// at several height levels, glyph or pieces, the width rules, the unknown
// symbol, and the stretch record a fence is given.
#include "core/spacings.h"
#include "templates_helpers.h"

#include "core/cunit.h"
#include "core/tables.h"
#include "layout/symbols/stretch.h"
#include "layout/templates/frame.h"
#include "platform/fontlibrary.h"

#include <climits>

using namespace lt;
using namespace tt;

namespace {

// The fence ids a template offers, and the unknown symbol.
const int32_t kFenceKinds[26] = {
    kVariableLparen,       kVariableRparen,       kVariableLbracket,           kVariableRbracket,
    kVariableLbrace,       kVariableRbrace,       kVariableLangle,             kVariableRangle,
    kVariableLfloor,       kVariableRfloor,       kVariableLceil,              kVariableRceil,
    kVariableVerticalLine, kVariableVerticalDoubleLine, kVariableLbbracket,    kVariableRbbracket,
    kVariableLopenbracket, kVariableRopenbracket, kVariableVerticalTripleLine, kVariableUlcorner,
    kVariableUrcorner,     kVariableLlcorner,     kVariableLrcorner,           kVariableUllcorner,
    kVariableUlrcorner,    kVariableUnknownId};

class FenceKinds : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled)); }
  void TearDown() override { qv::uninstall_program_fonts(); }
  Doc d{400};
  ceqn& doc = d.doc;
  // A left fence template around `body`, laid out as the root's only node.
  ceq* fence(int32_t id, ceq* body, int32_t mode = 2, int32_t level = 0) {
    ceq* root = slot();
    ceq* t = add(root, tmpl(kTemplateLeft, {body, sym(id)}, mode, 0, level));
    delete_node_tree(d.root());
    d.set_root(root);
    doc.set_node_level(root, 0);
    doc.relayout_full(root);
    return t;
  }
  static ceq* tall(int n) {
    ceq* b = slot();
    for (int i = 0; i < n; ++i) {
      ceq* inner = slot();
      add(inner, tmpl(kTemplateVerticalFraction, {line("x"), line("y"), sym(kVariableHorizontalLine)}));
      add(b, tmpl(kTemplateLeftRight, {inner, sym(kVariableLparen), sym(kVariableRparen)}, 2));
    }
    return b;
  }
};

TEST_F(FenceKinds, EveryKindModeAndHeightLevel) {
  const int32_t M = 8;  // two points at 400 per cent
  for (int32_t id : kFenceKinds) {
    for (int32_t mode = 0; mode <= 5; ++mode) {
      for (int32_t level : {-1, 0, 2}) {
        ceq* s = sym(id);
        s->baseline = INT_MIN;
        ceq* root = slot();
        ceq* t = add(root, tmpl(kTemplateLeft, {line("x"), s}, mode, 0, level));
        doc.relayout_full(root);
        SCOPED_TRACE("kind " + std::to_string(id) + " mode " + std::to_string(mode) + " level " +
                     std::to_string(level));
        // The fence is sized at the origin, then moved beside the content.
        const myrect& b = s->box;
        EXPECT_GE(b.height(), M);
        EXPECT_EQ(b.top - s->extent.top, b.top);
        EXPECT_EQ(s->extent, myrect(0, 0, b.width(), b.height()));
        EXPECT_GT(b.width(), 0);
        EXPECT_EQ(b.left, 0);
        EXPECT_NE(s->baseline, INT_MIN);
        EXPECT_GE(s->code, 1);
        EXPECT_EQ(t->baseline, s->baseline);
        const bool bar =
            id == kVariableVerticalLine || id == kVariableVerticalDoubleLine || id == kVariableVerticalTripleLine;
        const int32_t gap = bar ? kFenceLineHorizontalGap : kFenceHorizontalGap;
        EXPECT_EQ(nth(t, 0)->box.left, b.right + qv::tpl::nearest(doc.length_to_view(doc.get_spacing(gap), 12)));
        delete_node_tree(root);
      }
    }
  }
}

// A parenthesis below the limit of one glyph is a size variant stretched to
// the box; above it, and when the pieces fit, a build of pieces.
TEST_F(FenceKinds, GlyphOrPieces) {
  ceq* small = fence(3, line("x"));
  const cinfo_stretch* st = node_info<cinfo_stretch>(nth(small, 1));
  ASSERT_TRUE(st);
  EXPECT_EQ(st->use_glyph, 1);
  EXPECT_EQ(nth(small, 1)->glyph->code, ceqn_table::get_symbol(282).glyph + st->glyph_offset);

  ceq* big = fence(3, tall(1), 0, 12);
  ceq* s = nth(big, 1);
  st = node_info<cinfo_stretch>(s);
  EXPECT_EQ(st->use_glyph, 0);
  EXPECT_EQ(st->glyph_offset, 0);
  // The width of a left parenthesis build is its top piece's.
  mychar top;
  top.face = doc.get_font_family(ceqn_table::get_symbol(369).slot);
  top.size = doc.get_font_size(s);
  top.code = static_cast<uint16_t>(ceqn_table::get_symbol(369).glyph);
  top.measure(400);
  EXPECT_EQ(s->box.width(), top.box.width());
}

// Kinds whose variant goes only into the offset keep the width of their
// first variant; the others take the variant's own width.
TEST_F(FenceKinds, VariantWidths) {
  for (int32_t id : {kVariableLceil, kVariableLbbracket, kVariableLbracket}) {
    int32_t first_width = 0;
    bool varied = false;
    for (int32_t level = 0; level <= 8 && !varied; ++level) {
      ceq* t = fence(id, line("x"), 0, level);
      ceq* s = nth(t, 1);
      const cinfo_stretch* st = node_info<cinfo_stretch>(s);
      if (!st->use_glyph) break;
      if (st->glyph_offset == 0) first_width = s->box.width();
      else if (first_width) {
        varied = true;
        if (id == kVariableLbracket) {
          EXPECT_EQ(s->box.width(), s->glyph->box.width());
        } else {
          EXPECT_EQ(s->box.width(), first_width) << id;
        }
      }
    }
    EXPECT_TRUE(varied) << id;
  }
}

// Any id that is not a fence kind is sized as the unknown symbol, which is
// the left double bracket; so is the unknown symbol's own id.
TEST_F(FenceKinds, UnknownIdsSizeAsTheDoubleBracket) {
  ceq* ref = fence(33, line("xy"));
  const myrect want = nth(ref, 1)->box;
  const int32_t want_base = nth(ref, 1)->baseline;
  for (int32_t id : std::initializer_list<int32_t>{-1, kVariableOverbrace, kVariableHorizontalTripleLine,
                                                  kVariableUnknown, 200, -7}) {
    ceq* t = fence(id, line("xy"));
    EXPECT_EQ(nth(t, 1)->box, want) << id;
    EXPECT_EQ(nth(t, 1)->baseline, want_base) << id;
  }
}

// A fence without a stretch record, or with a record of another class, is
// given a fresh one rather than written through.
TEST_F(FenceKinds, StretchRecordIsMadeWhenMissing) {
  ceq* s = sym(kVariableLbracket);
  delete s->info;
  s->info = nullptr;
  ceq* t1 = tmpl(kTemplateLeft, {line("x"), s}, 2);
  ceq* root = slot();
  add(root, t1);
  ceq* framed = sym(kVariableBox);
  framed->info = new cinfo_boxstyle(3);
  add(root, tmpl(kTemplateRight, {line("y"), framed}, 2));
  d.set_root(root);
  doc.relayout_full(root);
  ASSERT_NE(node_info<cinfo_stretch>(s), nullptr);
  EXPECT_EQ(node_info<cinfo_stretch>(s)->use_glyph, 1);
  EXPECT_NE(node_info<cinfo_stretch>(framed), nullptr);
}

}  // namespace
