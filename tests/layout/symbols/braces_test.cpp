// Horizontal braces, brackets, parentheses, tilde and hat: one glyph or a
// build of pieces, the box as wide as the content, and their drawing.
#include "tests/layout/templates/templates_helpers.h"

#include "core/cunit.h"
#include "core/spacings.h"
#include "core/editorstate.h"
#include "layout/draw.h"
#include "layout/symbols/stretch.h"
#include "platform/recordcanvas.h"

using namespace lt;
using namespace tt;

namespace {

constexpr int32_t kOver[] = {kVariableOverbrace, kVariableOverbracket, kVariableOverparen, kVariableOvertilde,
                             kVariableOverhat};
constexpr int32_t kUnder[] = {kVariableUnderbrace, kVariableUnderbracket, kVariableUnderparen};

class Braces : public LayoutTest {
 protected:
  Doc d{100};  // 12 pt: one em is 12 units
  ceqn& doc = d.doc;
  ~Braces() override {
    for (ceq* h : holders) delete_node_tree(h);
  }
  // A symbol of `id` in a bar template, stretched over content `width`
  // units wide.
  ceq* brace(int32_t id, int32_t width) {
    ceq* content = slot();
    ceq* s = sym(id);
    const bool under = id == kVariableUnderbrace || id == kVariableUnderbracket || id == kVariableUnderparen;
    holders.push_back(tmpl(under ? kTemplateUnder : kTemplateOver, {content, s}));
    content->box.set(0, 0, width, 20);
    qv::sym::stretch_content(&doc, s, content);
    return s;
  }
  static const cinfo_stretch& record(const ceq* s) { return *node_info<cinfo_stretch>(s); }
  std::vector<ceq*> holders;
};

TEST_F(Braces, BoxIsAsWideAsTheContent) {
  for (int32_t w : {3, 17, 40, 100, 400}) {
    for (int32_t id : {kVariableOverbrace, kVariableUnderbrace, kVariableOverbracket, kVariableUnderbracket,
                       kVariableOverparen, kVariableUnderparen, kVariableOvertilde, kVariableOverhat}) {
      ceq* s = brace(id, w);
      EXPECT_EQ(s->box.left, 0);
      EXPECT_EQ(s->box.top, 0);
      EXPECT_EQ(s->box.width(), w) << id;
      EXPECT_GT(s->box.height(), 0) << id;
      EXPECT_EQ(s->extent, s->box) << id;
    }
  }
}

// Under one and a half font sizes the glyph is taken, whatever the pieces
// would allow; far wider the build, with the variant back at 0.
TEST_F(Braces, NarrowContentTakesTheGlyphWideContentTheBuild) {
  for (int32_t id : {kVariableOverbrace, kVariableUnderbrace, kVariableOverbracket, kVariableUnderbracket,
                     kVariableOverparen, kVariableUnderparen}) {
    ceq* narrow = brace(id, 17);  // 1.5 x 12 = 18
    EXPECT_EQ(record(narrow).use_glyph, 1) << id;
    ceq* wide = brace(id, 400);
    EXPECT_EQ(record(wide).use_glyph, 0) << id;
    EXPECT_EQ(record(wide).glyph_offset, 0) << id;
    // Laid out again narrow and wide, the record follows the last layout.
    ceq* content = holders.back()->child;
    content->box.right = 17;
    qv::sym::stretch_content(&doc, wide, content);
    EXPECT_EQ(record(wide).use_glyph, 1) << id;
    content->box.right = 400;
    qv::sym::stretch_content(&doc, wide, content);
    EXPECT_EQ(record(wide).use_glyph, 0) << id;
    EXPECT_EQ(record(wide).glyph_offset, 0) << id;
  }
  // With no limit from "Enlarging Horizontal Fences" a width of 17 is still
  // under 1.5 font sizes.
  doc.get_spacing(kEnlargingHorizontalFences) = cunit(kUnitPercent, 0);
  EXPECT_EQ(record(brace(kVariableOverbrace, 17)).use_glyph, 1);
}

// Too wide for the glyph test but too narrow for the pieces (at 12 units an
// em: a three-piece build needs 1.6 em, the four-piece one 2.7): the
// largest variant, stretched to the box when drawn.
TEST_F(Braces, TooNarrowForThePiecesTakesTheLargestGlyph) {
  doc.get_spacing(kEnlargingHorizontalFences) = cunit(kUnitPercent, 100);
  struct row {
    int32_t id, width, variants;
  };
  for (const row& r : {row{kVariableOverbrace, 30, 2}, row{kVariableUnderbrace, 30, 2},
                       row{kVariableOverbracket, 18, 2}, row{kVariableUnderparen, 18, 4}}) {
    ceq* s = brace(r.id, r.width);
    EXPECT_EQ(record(s).use_glyph, 1) << r.id;
    EXPECT_EQ(record(s).glyph_offset, r.variants) << r.id;
    ceqn_editor_state ed;
    ceqn_draw drawer;
    drawer.editor = &ed;
    qv::RecordingCanvas dc;
    qv::sym::ops_of(r.id).draw(&dc, &drawer, &doc, s);
    EXPECT_EQ(dc.calls_named("TextOut").size(), 1u) << r.id;  // one glyph, scaled to the box
  }
  // Wide enough for the pieces: three pieces need 1.6 em, four 2.7 em.
  EXPECT_EQ(record(brace(kVariableOverbracket, 20)).use_glyph, 0);
  EXPECT_EQ(record(brace(kVariableOverbrace, 33)).use_glyph, 0);
}

TEST_F(Braces, TildeAndHatNeverBuild) {
  for (int32_t id : {kVariableOvertilde, kVariableOverhat}) {
    for (int32_t w : {5, 30, 400, 4000}) {
      ceq* s = brace(id, w);
      EXPECT_EQ(record(s).use_glyph, 1) << id << " " << w;
      EXPECT_EQ(s->box.width(), w);
    }
  }
}

// The under-brace measures its glyph at its point size truncated, at the
// view rate (12.5 pt at 400 %: 48 units); the others at their view size
// truncated (50).
TEST_F(Braces, FractionalPointSize) {
  auto height = [&](int32_t id, float points, int32_t rate) {
    doc.view_rate = rate;
    doc.get_size_entry(0) = cunit(kUnitPoint, points);
    return brace(id, 10)->box.height();
  };
  for (int32_t id : {kVariableOverbrace, kVariableUnderbrace, kVariableOverbracket, kVariableUnderbracket,
                     kVariableOverparen, kVariableUnderparen, kVariableOvertilde, kVariableOverhat}) {
    const int32_t h = height(id, 12.5f, 400);
    if (id == kVariableUnderbrace) {
      EXPECT_EQ(h, height(id, 12, 400));
      EXPECT_NE(h, height(id, 25, 200));
    } else {
      EXPECT_EQ(h, height(id, 25, 200)) << id;
      EXPECT_NE(h, height(id, 12, 400)) << id;
    }
  }
}

// Over the content the baseline is the box's bottom; under it the ink top
// touches the box's top.
TEST_F(Braces, Baselines) {
  for (int32_t id : kOver) {
    ceq* s = brace(id, 10);
    EXPECT_EQ(s->baseline, s->box.height()) << id;
  }
  for (int32_t id : kUnder) {
    ceq* s = brace(id, 10);
    EXPECT_EQ(s->baseline, s->glyph->box.bottom) << id;
  }
}

// A glyph is drawn fitted to the box, a build as its pieces on the
// baseline; an empty box draws nothing.
TEST_F(Braces, Drawing) {
  ceqn_editor_state ed;
  ceqn_draw drawer;
  drawer.editor = &ed;
  for (int32_t id : {kVariableOverbrace, kVariableOverbracket}) {
    ceq* glyph = brace(id, 10);
    ceq* build = brace(id, 400);
    glyph->box.offset(5, 7);
    build->box.offset(5, 7);
    qv::RecordingCanvas a, b;
    qv::sym::ops_of(id).draw(&a, &drawer, &doc, glyph);
    qv::sym::ops_of(id).draw(&b, &drawer, &doc, build);
    EXPECT_EQ(a.calls_named("TextOut").size(), 1u) << id;
    EXPECT_GE(b.calls_named("TextOut").size(), id == kVariableOverbrace ? 4u : 3u) << id;
    for (const qv::CanvasCall& c : b.calls_named("TextOut")) EXPECT_EQ(c.bk_mode, qv::TRANSPARENT);
  }
  ceq* none = brace(kVariableOverparen, 0);
  qv::RecordingCanvas c;
  qv::sym::ops_of(kVariableOverparen).draw(&c, &drawer, &doc, none);
  EXPECT_TRUE(c.calls_named("TextOut").empty());
}

}  // namespace
