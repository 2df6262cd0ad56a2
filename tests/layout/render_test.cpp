// Rendering into the off-screen buffers with the program's fonts: reuse of
// unchanged pixels, copies of moved nodes, the incremental picture against
// a full one, and the guide lines at the maximum equation width.
#include "core/symbol_codes.h"
#include "layout_helpers.h"

#include "core/editorstate.h"
#include "core/qvfreader.h"
#include "core/stream.h"
#include "layout/draw.h"
#include "platform/appsettings.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"
#include "platform/pngwrite.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

using namespace lt;

namespace {

class Render : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv::install_program_fonts(qv::FontSources::Bundled));
    saved_ = qv::app_settings();
    ed.view_rate = 400;
    ed.view_rect.set(0, 0, 600, 260);
    ed.paint_rect = ed.view_rect;
    d.editor = &ed;
  }
  void TearDown() override {
    qv::app_settings() = saved_;
    qv::uninstall_program_fonts();
  }
  void start(ceq* root) {
    // The editor owns one tree: a test that starts another frees the last.
    if (ed.root && ed.root != root) unlink_and_delete_node(ed.root);
    ed.set_root(root);
    ed.set_node_level(root, 0);  // automatic styles, as read equations have them
    ed.relayout_full(root);
    ASSERT_TRUE(d.create_buffers(&window));
    d.render();
  }
  // An equation read from QVF text.
  static ceq* read(const std::string& content) {
    const std::string text = "\\INFORMATION{\\VERSION(5,7,0)}\\SETTING{}\\CONTENT{" + content + "}";
    ceqn_import_mgr reader;
    mybufferinputstream stream(text.data(), text.size());
    return reader.read_document(&stream, 0);
  }
  void edited(ceq* node) {
    ed.invalidate_upward(node);
    ed.relayout(ed.root);
    d.render();
  }
  // The picture a fresh drawer renders of the same tree.
  std::string full_picture() {
    ceqn::change_flags_deep(ed.root, kCeqDrawn, false);
    ceqn_draw fresh;
    fresh.editor = &ed;
    EXPECT_TRUE(fresh.create_buffers(&window));
    fresh.render();
    return pixels(*fresh.buffer_dc);
  }
  // The colours of the pixels (the fourth byte of a pixel is unused).
  static std::string pixels(const qv::ImageCanvas& c) {
    std::string out;
    for (int y = 0; y < c.height(); ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(c.data() + size_t(c.stride()) * y);
      for (int x = 0; x < c.width(); ++x) {
        const uint32_t p = row[x] & 0xFFFFFF;
        out.append(reinterpret_cast<const char*>(&p), 4);
      }
    }
    return out;
  }
  qv::AppSettings saved_;
  ceqn_editor_state ed;
  ceqn_draw d;
  qv::ImageCanvas window{620, 280};
};

// How many pixels differ, and where the first is, for messages.
std::string diff_summary(const std::string& a, const std::string& b, int width) {
  if (a.size() != b.size()) return "sizes differ";
  int count = 0, first = -1;
  for (size_t i = 0; i < a.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 4) != 0) {
      if (first < 0) first = static_cast<int>(i / 4);
      ++count;
    }
  if (!count) return "same";
  int minx = 1 << 30, miny = 1 << 30, maxx = -1, maxy = -1;
  for (size_t i = 0; i < a.size(); i += 4)
    if (std::memcmp(&a[i], &b[i], 4) != 0) {
      const int p = static_cast<int>(i / 4);
      minx = std::min(minx, p % width), maxx = std::max(maxx, p % width);
      miny = std::min(miny, p / width), maxy = std::max(maxy, p / width);
    }
  return std::to_string(count) + " pixels differ in (" + std::to_string(minx) + "," + std::to_string(miny) + ")-(" +
         std::to_string(maxx) + "," + std::to_string(maxy) + ")";
  return std::to_string(count) + " pixels differ, first at (" + std::to_string(first % width) + "," +
         std::to_string(first / width) + ")";
}

}  // namespace

TEST_F(Render, SecondRenderingRepaintsNothing) {
  start(line("x+y=2"));
  const std::string first = pixels(*d.buffer_dc);
  const uint32_t draws = d.element_draws;
  d.render();
  EXPECT_EQ(d.element_draws, draws);
  EXPECT_TRUE(pixels(*d.buffer_dc) == first) << diff_summary(pixels(*d.buffer_dc), first, 600);
}

TEST_F(Render, MovedNodesAreCopiedAndAZoomDrawsThemAgain) {
  ceq* box = line("1+2+3+4");
  start(box);
  const uint32_t draws = d.element_draws;
  ceq* typed = plain('q');
  insert_run_before(box->child, typed);
  edited(typed);
  // Only the new letter (and the neighbour the edit flagged) is drawn; the
  // others moved right and were copied.
  EXPECT_LE(d.element_draws - draws, 2u);
  const std::string inc = pixels(*d.buffer_dc);
  const std::string full = full_picture();
  EXPECT_TRUE(inc == full) << diff_summary(inc, full, 600);

  const uint32_t before_zoom = d.element_draws;
  ed.view_rate = 300;
  ed.relayout(ed.root);  // the view rate changed: a full layout
  d.render();
  EXPECT_EQ(d.element_draws - before_zoom, 8u);
}

TEST_F(Render, SpacesAndNestingShadesAreDrawnEveryTime) {
  ceq* box = line("1+");
  add(box, celem_space::create(5));
  add(box, plain('2'));
  start(box);
  uint32_t draws = d.element_draws;
  box->child->color = 2;  // the line is drawn again, the "1" with it
  box->child->flags &= ~kCeqDrawn;
  box->flags &= ~kCeqDrawn;
  d.render();
  // The "1" and the space, and with the space the "+" and the "2": the
  // edges of its guide lie in their pixels, and it is drawn again.
  EXPECT_EQ(d.element_draws - draws, 4u);
  qv::app_settings().s_nesting_level = 1;
  draws = d.element_draws;
  d.render();
  EXPECT_EQ(d.element_draws - draws, 4u);
}

TEST_F(Render, IncrementalPictureMatchesAFullOne) {
  ceq* m = celem_multibox::create(0, 0);
  add(m, line("ab+c=d"));
  add(m, line("x-1"));
  start(m);
  ceq* l1 = nth(m, 0);
  ceq* l2 = nth(m, 1);
  struct Step {
    const char* what;
    std::function<ceq*()> edit;  // returns the node to flag
  };
  const std::vector<Step> steps = {
      {"type at the start", [&] { ceq* n = plain('z'); insert_run_before(l1->child, n); return n; }},
      {"type in the middle", [&] { ceq* n = plain('7'); insert_run_after(nth(l1, 3), n); return n; }},
      {"delete", [&] { ceq* v = nth(l1, 2); ceq* p = v->prev; unlink_and_delete_node(v); return p; }},
      {"restyle", [&] {
         ceq* n = nth(l2, 0);
         n->style = 5;
         n->flags |= kCeqExplicitStyle;
         ceqn::change_flags_deep(n, kCeqLaidOut, false);
         return n;
       }},
      {"accent", [&] {
         ceq* n = nth(l2, 1);
         celem_char::attach_upper_accent(n, celem_accent::create(2, 12));
         ceqn::change_flags_deep(n, kCeqLaidOut, false);
         return n;
       }},
      {"space", [&] { ceq* n = celem_space::create(6); insert_run_after(nth(l1, 1), n); return n; }},
      {"new line content", [&] { ceq* n = symbol(kSymPlus); append_run(l2->child, n); return n; }},
      {"colour", [&] {
         ceq* n = nth(l1, 0);
         n->color = 2;
         n->flags &= ~kCeqDrawn;
         return n;
       }},
      {"background", [&] {
         l2->bkcolor = 5;
         l2->flags &= ~kCeqDrawn;
         return l2->child;
       }},
      {"type beside the background", [&] { ceq* n = plain('k'); insert_run_after(nth(l1, 0), n); return n; }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    edited(s.edit());
    const std::string inc = pixels(*d.buffer_dc);
    const std::string full = full_picture();
    ASSERT_EQ(inc == full, true) << diff_summary(inc, full, 600);
  }
}

// Old pixels serve again only where no other node drew: a node that moved
// is copied with nothing of its old neighbours (a strut's guide tick under
// it), a node that stays keeps its pixels only while what was drawn over
// them stays too, and a picture the view's edge cut is not copied.
TEST_F(Render, ReusedPixelsCarryNoOtherNodesInk) {
  struct Case {
    const char* what;
    const char* content;
    std::function<ceq*(ceq*)> edit;  // returns the node to flag
  };
  const std::vector<Case> cases = {
      {"typed into a strut's cell: the + and b move off its ticks", "\\B{\\C(a)\\MSH(5)\\C(+)\\C(b)}",
       [](ceq* box) { ceq* n = plain('3'); insert_run_after(nth(box, 1), n); return n; }},
      {"a letter drawn again beside letters its ink reaches into", "\\B{\\C((x))}",
       [](ceq* box) {
         ceq* x = nth(box, 1);
         x->color = 2;
         x->flags &= ~kCeqDrawn;
         return x;
       }},
      // Cut by the view's right edge, at another place before than after,
      // the sign's stroke is smoothed a little differently along its length.
      {"a root across the view's edge moves right", "\\B{\\C(1111111111111111111)\\T(11,0){\\B{\\C(xx)}\\V(0)}}",
       [](ceq* box) { ceq* n = plain('.'); insert_run_before(box->child, n); return n; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ceq* root = read(c.content);
    ASSERT_NE(root, nullptr);
    start(root);
    edited(c.edit(root));
    const std::string inc = pixels(*d.buffer_dc);
    const std::string full = full_picture();
    EXPECT_TRUE(inc == full) << diff_summary(inc, full, 600);
  }
}

// A rendering whitens and copies only around what it changed: paper far
// from the equation stays as it is in the buffer and in its copy (a mark
// put there survives), and whatever the equation leaves behind as it
// shrinks, scrolls or loses its shading is whitened.
TEST_F(Render, ARenderingRewritesOnlyAroundTheChange) {
  ceq* box = line("1+2+3+4=10");
  start(box);
  const qv::Rect far{590, 250, 592, 252};
  auto mark = [&](COLORREF c) {
    for (qv::ImageCanvas* b : {d.buffer_dc.get(), d.copy_canvas()}) b->FillRect(far, qv::Brush{qv::BS_SOLID, c});
  };
  mark(RGB(255, 0, 0));
  ceq* typed = plain('q');
  insert_run_after(nth(box, 2), typed);
  edited(typed);
  EXPECT_EQ(d.buffer_dc->GetPixel(590, 250), RGB(255, 0, 0));
  EXPECT_EQ(d.copy_canvas()->GetPixel(590, 250), RGB(255, 0, 0));
  const qv::Rect changed = d.changed_area();
  EXPECT_FALSE(changed.empty());
  EXPECT_LT(changed.bottom, 120) << "the line, not the view";
  mark(RGB(255, 255, 255));

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"the line's last nodes go", [&] {
         for (int i = 0; i < 3; ++i) unlink_and_delete_node(nth(box, count_run(box->child) - 1));
         edited(nth(box, count_run(box->child) - 1));
       }},
      {"shaded", [&] {
         qv::app_settings().s_nesting_level = 1;
         d.render();
       }},
      {"no longer shaded (the switch draws everything again)", [&] {
         qv::app_settings().s_nesting_level = 0;
         ceqn::change_flags_deep(ed.root, kCeqDrawn, false);
         d.render();
       }},
      {"scrolled", [&] {
         ed.scroll_pos.x = 25;
         d.render();
       }},
      {"typed while scrolled", [&] {
         ceq* n = plain('w');
         insert_run_before(box->child, n);
         edited(n);
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const std::string inc = pixels(*d.buffer_dc);
    EXPECT_TRUE(pixels(*d.copy_canvas()) == inc) << "the copy keeps the picture";
    const std::string full = full_picture();
    ASSERT_EQ(inc == full, true) << diff_summary(inc, full, 600);
  }
}

TEST_F(Render, ResizingKeepsTheOldPictureTopLeft) {
  start(line("abc"));
  const COLORREF ink = d.buffer_dc->GetPixel(5, 5);
  ed.paint_rect = ed.view_rect;
  ed.view_rect.set(0, 0, 700, 300);
  ASSERT_TRUE(d.create_buffers(&window));
  EXPECT_EQ(d.buffer_dc->width(), 700);
  EXPECT_EQ(d.buffer_dc->GetPixel(5, 5), ink);
  EXPECT_EQ(d.buffer_dc->GetPixel(650, 280), RGB(255, 255, 255));
  EXPECT_EQ(d.copy_canvas()->GetPixel(650, 280), RGB(255, 255, 255));
}

TEST_F(Render, NewBuffersHoldNoPictureToReuse) {
  start(line("x+1"));
  const std::string first = pixels(*d.buffer_dc);
  // Another drawer with buffers of its own: the drawn state of the tree
  // says nothing about its empty buffers.
  ceqn_draw other;
  other.editor = &ed;
  ASSERT_TRUE(other.create_buffers(&window));
  other.render();
  EXPECT_TRUE(pixels(*other.buffer_dc) == first) << diff_summary(pixels(*other.buffer_dc), first, 600);
}

TEST(GuideLines, ColumnsAtEveryMultipleOfTheWidthInsideTheView) {
  struct Case {
    const char* what;
    int32_t equation_left;
    double spacing;
    int32_t left, right;
    std::vector<int32_t> columns;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {"from the equation's edge, which itself gets none", 0, 100, 0, 350, {100, 200, 300}},
      {"a line on the right edge is outside", 0, 100, 0, 300, {100, 200}},
      {"scrolled: the first multiples are left of the view", -250, 100, 0, 350, {50, 150, 250}},
      {"fractional spacing rounds each multiple", 3, 100.4, 0, 400, {103, 204, 304}},
      {"equation right of the view", 500, 50, 0, 400, {}},
      {"under a pixel: one line per column", 0, 0.25, 0, 5, {1, 2, 3, 4}},
      {"zero", 0, 0, 0, 400, {}},
      {"negative", 0, -10, 0, 400, {}},
      {"not a number", 0, nan, 0, 400, {}},
      {"infinite", 0, INFINITY, 0, 400, {}},
      {"wider than any view", 0, 1e30, 0, 400, {}},
      {"far scrolled with a tiny spacing stays within the view", -2000000000, 0.001, 0, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qv::draw::guide_line_columns(c.equation_left, c.spacing, c.left, c.right), c.columns);
  }
}

namespace {

// Whether column x holds guide grey somewhere in rows [top, bottom).
bool grey_in_column(const qv::ImageCanvas& c, int x, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (c.GetPixel(x, y) == RGB(150, 150, 150)) return true;
  return false;
}

}  // namespace

TEST_F(Render, GuideLinesFollowTheFlagAndTheMaximumWidth) {
  ed.get_spacing(kSpacingMaxWidth) = cunit(kUnitPoint, 10);  // 40 pixels at 400 per cent
  start(line("x+y=2"));
  EXPECT_FALSE(grey_in_column(*d.buffer_dc, 40, 0, 260)) << "off until the document turns them on";

  ed.guide_display = 1;
  d.render();
  const qv::ImageCanvas& b = *d.buffer_dc;
  // Below the equation only the guide lines mark the buffer.
  for (int x : {40, 80, 320, 560}) EXPECT_TRUE(grey_in_column(b, x, 200, 260)) << x;
  for (int x : {0, 39, 41, 60, 599}) EXPECT_FALSE(grey_in_column(b, x, 0, 260)) << x;

  // Scrolled right by 30: the lines go with the equation.
  ed.scroll_pos.x = 30;
  d.render();
  EXPECT_TRUE(grey_in_column(b, 10, 200, 260));
  EXPECT_FALSE(grey_in_column(b, 40, 200, 260));

  ed.scroll_pos.x = 0;
  ed.get_spacing(kSpacingMaxWidth) = cunit(kUnitPoint, 0);
  d.render();
  EXPECT_FALSE(grey_in_column(b, 40, 0, 260)) << "no maximum width, no lines";

  const fs::path out = fs::path(QV_TEST_OUT) / "layout";
  fs::create_directories(out);
  ed.get_spacing(kSpacingMaxWidth) = cunit(kUnitMm, 5);
  d.render();
  EXPECT_TRUE(qv::write_png(b, (out / "guide-lines.png").string()));
}

TEST_F(Render, GuideLinesStayRightInIncrementalPictures) {
  ed.get_spacing(kSpacingMaxWidth) = cunit(kUnitPoint, 5);  // 20 pixels: lines cross every glyph
  ed.guide_display = 1;
  ceq* box = line("a+b=c");
  start(box);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"type at the start: the others move under the lines", [&] {
         ceq* n = plain('q');
         insert_run_before(box->child, n);
         edited(n);
       }},
      {"a new maximum width moves the lines over unchanged nodes", [&] {
         ed.get_spacing(kSpacingMaxWidth) = cunit(kUnitPoint, 7);
         d.render();
       }},
      {"lines turned off", [&] {
         ed.guide_display = 0;
         d.render();
       }},
      {"and on again", [&] {
         ed.guide_display = 1;
         d.render();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    const std::string inc = pixels(*d.buffer_dc);
    const std::string full = full_picture();
    ASSERT_EQ(inc == full, true) << diff_summary(inc, full, 600);
  }
}
