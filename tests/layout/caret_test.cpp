// Caret, selection and guides on the recording canvas.
#include "layout_helpers.h"

#include "core/editorstate.h"
#include "layout/draw.h"
#include "layout/layoututil.h"
#include "platform/appsettings.h"
#include "platform/recordcanvas.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace lt;

namespace {

class CaretAndGuides : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    saved_ = qv::app_settings();
    ed.view_rect.set(0, 0, 400, 200);
    ed.paint_rect = ed.view_rect;
    d.editor = &ed;
    d.tick = [this] { return now; };
  }
  void TearDown() override {
    qv::app_settings() = saved_;
    LayoutTest::TearDown();
  }
  // A laid-out line as the root; the caret after its second node.
  ceq* lay(ceq* root) {
    ed.set_root(root);
    ed.relayout_full(root);
    return root;
  }
  qv::AppSettings saved_;
  ceqn_editor_state ed;
  ceqn_draw d;
  uint32_t now = 1000;
};

int pen_width_of_caret(const qv::RecordingCanvas& dc) {
  const auto lines = dc.calls_named("LineTo");
  return lines.empty() ? -1 : lines.back().pen.width;
}

}  // namespace

TEST_F(CaretAndGuides, CaretWidthFollowsTheZoom) {
  for (auto [rate, width] : std::vector<std::pair<int, int>>{{299, 1}, {300, 2}, {799, 2}, {800, 3}}) {
    ed.view_rate = rate;
    qv::RecordingCanvas dc;
    d.draw_caret(&dc, myrect(10, 20, 50, 60), myrect(0, 2, 40, 38), 7);
    EXPECT_EQ(pen_width_of_caret(dc), width) << rate;
    const auto lines = dc.calls_named("LineTo");
    ASSERT_EQ(lines.size(), 2u);  // the underline (blinking on) and the caret
    EXPECT_EQ(lines[1].pts[0], (qv::Point{17, 22}));
    EXPECT_EQ(lines[1].pts[1], (qv::Point{17, 58 - width}));
    EXPECT_EQ(lines[1].rop2, qv::R2_NOTXORPEN);
    EXPECT_EQ(dc.GetROP2(), qv::R2_COPYPEN);
  }
}

TEST_F(CaretAndGuides, ShowingAndHidingTwiceDrawsOnce) {
  ed.view_rate = 100;
  ed.caret_shown = 0;
  ed.caret_drawn = 0;
  qv::RecordingCanvas dc;
  d.show_caret(&dc);
  d.show_caret(&dc);
  EXPECT_EQ(dc.calls_named("LineTo").size(), 2u);
  EXPECT_TRUE(ed.caret_shown && ed.caret_drawn);
  d.hide_caret(&dc);
  d.hide_caret(&dc);
  EXPECT_EQ(dc.calls_named("LineTo").size(), 4u);
  EXPECT_FALSE(ed.caret_shown || ed.caret_drawn);
  // The same again leaves the same state.
  d.show_caret(&dc);
  d.hide_caret(&dc);
  EXPECT_FALSE(ed.caret_shown || ed.caret_drawn);
  EXPECT_EQ(dc.calls_named("LineTo").size(), 8u);
}

TEST_F(CaretAndGuides, BlinkingAndTheSteadyCaret) {
  ed.view_rate = 100;
  qv::RecordingCanvas dc;
  d.show_caret(&dc);
  d.blink_tick = now;
  now += 529;
  d.blink_caret(&dc);
  EXPECT_TRUE(ed.caret_drawn);  // not yet
  now += 1;
  d.blink_caret(&dc);
  EXPECT_FALSE(ed.caret_drawn);
  now += 530;
  d.blink_caret(&dc);
  EXPECT_TRUE(ed.caret_drawn);

  // Without blinking the caret goes one period after it was shown and stays
  // away.
  qv::app_settings().caret_blink = 0;
  now += 530;
  d.blink_caret(&dc);
  EXPECT_FALSE(ed.caret_drawn);
  now += 5000;
  d.blink_caret(&dc);
  EXPECT_FALSE(ed.caret_drawn);
}

TEST_F(CaretAndGuides, SelectionAreas) {
  ed.view_rate = 100;
  ceq* box = lay(line("abcd"));
  ed.block_mode = 1;
  ed.sel_start_box = ed.sel_end_box = box;
  ed.sel_start_node = nth(box, 0);
  ed.sel_end_node = nth(box, 2);
  qv::RecordingCanvas dc;
  d.show_caret(&dc);
  auto fills = dc.calls_named("FillRgn");
  ASSERT_EQ(fills.size(), 1u);
  // "b" and "c": from the left of b to the right of c, over the row's extent.
  ASSERT_EQ(fills[0].pts.size(), 2u);
  EXPECT_EQ(fills[0].pts[0].x, nth(box, 1)->box.left);
  EXPECT_EQ(fills[0].pts[1].x, nth(box, 2)->box.right);
  EXPECT_EQ(fills[0].rop2, qv::R2_NOTXORPEN);
  EXPECT_TRUE(ed.selection_drawn);
  d.show_caret(&dc);  // already shown
  EXPECT_EQ(dc.calls_named("FillRgn").size(), 1u);
  d.hide_caret(&dc);  // inverted back, released
  EXPECT_EQ(dc.calls_named("FillRgn").size(), 2u);
  EXPECT_EQ(d.sel_region, nullptr);

  // Equal boundaries select nothing.
  ed.sel_start_node = ed.sel_end_node = nth(box, 1);
  qv::RecordingCanvas none;
  d.draw_selection(&none);
  ASSERT_EQ(none.calls_named("FillRgn").size(), 1u);
  EXPECT_TRUE(none.calls_named("FillRgn")[0].pts.empty());
}

TEST_F(CaretAndGuides, SelectionAcrossThreeLines) {
  ed.view_rate = 100;
  ceq* m = celem_multibox::create(0, 0);
  add(m, line("abc"));
  add(m, line("def"));
  add(m, line("ghi"));
  lay(m);
  ed.block_mode = 1;
  ed.sel_start_box = nth(m, 0);
  ed.sel_end_box = nth(m, 2);
  ed.sel_start_node = nth(nth(m, 0), 1);  // after "b"
  ed.sel_end_node = nth(nth(m, 2), 0);    // up to "g"
  qv::RecordingCanvas dc;
  d.draw_selection(&dc);
  const auto fills = dc.calls_named("FillRgn");
  ASSERT_EQ(fills.size(), 1u);
  qv::Region expected;
  auto area = [&](ceq* a, ceq* b) {
    myrect box, ext;
    ed.get_run_bounds(a, b, &box, &ext);
    qv::CombineRgn(expected, expected, qv::Region(box.left, box.top + ext.top, box.right, box.top + ext.bottom),
                   qv::RGN_OR);
  };
  area(nth(nth(m, 0), 2), nth(nth(m, 0), 2));  // "c"
  area(nth(nth(m, 1), 0), nth(nth(m, 1), 2));  // the whole middle line
  area(nth(nth(m, 2), 0), nth(nth(m, 2), 0));  // "g"
  ASSERT_NE(d.sel_region, nullptr);
  EXPECT_EQ(*d.sel_region, expected);
}

TEST_F(CaretAndGuides, NarrowSelectedObjectIsShownWider) {
  ed.view_rate = 100;
  ceq* box = lay(line("a"));
  ceq* a = box->child;
  ceq* dot = celem_accent::create(1, 5);  // a prime, 3 units wide at 12 pt
  celem_char::attach_right_accent(a, dot);
  ed.relayout_full(box);
  ed.block_mode = 1;
  ed.caret_node = dot;  // an object selection: the accent of a character
  qv::RecordingCanvas dc;
  d.draw_selection(&dc);
  myrect abs, ext;
  ed.get_absolute_box_nudged(dot, &abs, &ext);
  ASSERT_LT(qv::lay::w(abs), 4);
  const qv::Rect r = d.sel_region->box();
  EXPECT_EQ(r.left, abs.left - 1);
  EXPECT_EQ(r.right, abs.right + 1);
}

TEST_F(CaretAndGuides, GuideColoursAndStyles) {
  ed.view_rate = 100;
  ceq* box = lay(line("ab"));
  auto& app = qv::app_settings();
  app.s_bound = 1;
  app.s_baseline = 1;
  app.s_center_line = 1;
  qv::RecordingCanvas dc;
  d.draw_node_plain(&dc, box, box->box, box->box);  // no guides without the editing drawer
  EXPECT_TRUE(dc.calls_named("LineTo").empty());

  qv::RecordingCanvas g;
  d.draw_node(&g, box, ed.view_rect, ed.view_rect, ed.view_rect);
  std::map<COLORREF, std::set<int>> styles;  // colour -> pen styles of the lines drawn in it
  for (const auto& c : g.calls_named("LineTo")) styles[c.pen.color].insert(c.pen.style);
  EXPECT_EQ(styles[RGB(0, 0, 255)], (std::set<int>{qv::PS_SOLID, qv::PS_DOT}));  // root solid, children dotted
  EXPECT_EQ(styles[RGB(255, 0, 0)], (std::set<int>{qv::PS_SOLID}));              // baselines of boxes only
  EXPECT_EQ(styles[RGB(55, 200, 55)], (std::set<int>{qv::PS_SOLID, qv::PS_DOT}));
}

TEST_F(CaretAndGuides, InvisibleElementsShowGuidesOnlyOnScreen) {
  ed.view_rate = 100;
  ceq* box = lay(line("a"));
  add(box, celem_space::create(0));
  add(box, celem_space::create(31));
  add(box, celem_mathstrut::create());
  add(box, celem_align::create());
  ed.relayout_full(box);
  qv::RecordingCanvas screen;
  d.draw_node_plain(&screen, box, box->box, box->box);
  std::set<COLORREF> colours;
  for (const auto& c : screen.calls_named("LineTo")) colours.insert(c.pen.color);
  for (const auto& c : screen.calls_named("Polyline")) colours.insert(c.pen.color);
  EXPECT_EQ(colours, (std::set<COLORREF>{RGB(150, 150, 150), RGB(255, 0, 0)}));
  ed.guide = 0;  // printing
  qv::RecordingCanvas print;
  d.draw_node_plain(&print, box, box->box, box->box);
  EXPECT_TRUE(print.calls_named("LineTo").empty());
  EXPECT_TRUE(print.calls_named("Polyline").empty());
  EXPECT_EQ(print.calls_named("TextOut").size(), 1u);
}

// Each display switch of the settings, alone, adds its own drawing to the
// view's picture of a line with a nudged letter, and the picture is as it
// was once they are off again.
TEST_F(CaretAndGuides, EachDisplaySwitchDrawsItsOwnGuides) {
  ed.view_rate = 100;
  // An inner box beside the letters, so that the boxes' baselines are more
  // than the master baseline.
  ceq* box = line("abc");
  add(box, line("de", 1));
  lay(box);
  box->child->next->nudge.set(320, 320);
  ed.relayout_full(box);
  auto calls = [&] {
    qv::RecordingCanvas g;
    d.draw_node(&g, box, ed.view_rect, ed.view_rect, ed.view_rect);
    std::vector<std::string> out;
    for (const auto& c : g.calls)
      out.push_back(c.str() + " pen " + std::to_string(c.pen.color) + "/" + std::to_string(c.pen.style) + " brush " +
                    std::to_string(c.brush.color));
    return out;
  };
  qv::AppSettings& app = qv::app_settings();
  const auto plain = calls();
  struct Switch {
    const char* key;
    int qv::AppSettings::*field;
  };
  const Switch switches[] = {
      {"SBound", &qv::AppSettings::s_bound},           {"SBaseLine", &qv::AppSettings::s_baseline},
      {"SCenterLine", &qv::AppSettings::s_center_line}, {"SMBaseLine", &qv::AppSettings::s_m_baseline},
      {"SMCenterLine", &qv::AppSettings::s_m_center_line}, {"SNestingLevel", &qv::AppSettings::s_nesting_level},
      {"SNudgedParts", &qv::AppSettings::s_nudged_parts},  {"SInsBaseLine", &qv::AppSettings::s_ins_baseline},
  };
  std::map<std::vector<std::string>, const char*> seen;
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.key);
    app.*s.field = 1;
    const auto on = calls();
    app.*s.field = 0;
    EXPECT_NE(on, plain);
    // The master baseline and the insertion baseline are the one line.
    if (std::string(s.key) == "SInsBaseLine") {
      EXPECT_EQ(seen.count(on), 1u);
      continue;
    }
    const auto [at, fresh] = seen.emplace(on, s.key);
    EXPECT_TRUE(fresh) << "draws what " << at->second << " draws";
  }
  EXPECT_EQ(calls(), plain);
}
