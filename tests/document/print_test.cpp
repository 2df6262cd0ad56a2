// Printing through a recording 600-dpi printer: a tall equation over three
// pages, counted after page 1, at the offsets of the pages before, without
// guides, and the view's rate, guides and layout given back; a part nudged
// past an edge of the equation is on the page.
#include "document_helpers.h"

#include "document/commands.h"

#include "document/print.h"
#include "platform/recordcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class RecordingPrinter : public qv::PrintTarget {
 public:
  RecordingPrinter(ceqn_editor_state* doc) : doc_(doc) {}
  qv::Canvas* BeginPage(const qv::PrintPage& p) override {
    pages.push_back(p);
    guides_off.push_back(doc_->show_controls == 0 && doc_->show_empty_slots == 0);
    canvases.push_back(std::make_unique<qv::RecordingCanvas>(p.width, p.height));
    return canvases.back().get();
  }
  void EndPage(const qv::PrintPage&) override {}
  std::vector<qv::PrintPage> pages;
  std::vector<bool> guides_off;
  std::vector<std::unique_ptr<qv::RecordingCanvas>> canvases;

 private:
  ceqn_editor_state* doc_;
};

class Printing : public dt::DocTest {};

TEST_F(Printing, ATallEquationGoesOnThreePagesAtThePagesOffsets) {
  constexpr int kDpiX = 600, kDpiY = 1200;
  // Lines until the equation is between two and three pages of 2,000 dots.
  constexpr int kPage = 2000;
  for (int i = 0; i < 200 && qv::PrintPageCount(doc.get(), kDpiX, kDpiY, kPage) < 3; ++i) press("x<RET>");
  press("y");
  ASSERT_EQ(qv::PrintPageCount(doc.get(), kDpiX, kDpiY, kPage), 3);
  const int rate = doc->view_rate;
  const myrect box = doc->root->box;
  const uint8_t controls = doc->show_controls, slots = doc->show_empty_slots;
  ASSERT_TRUE(controls);

  RecordingPrinter printer(doc.get());
  // The count comes with page 1; the printout then asks for the rest.
  int pages = qv::PrintEquationPage(doc.get(), printer, kDpiX, kDpiY, 1, 0, kPage);
  ASSERT_EQ(pages, 3);
  for (int page = 2, top = kPage; page <= pages; ++page, top += kPage)
    EXPECT_EQ(qv::PrintEquationPage(doc.get(), printer, kDpiX, kDpiY, page, top, kPage), 3);
  ASSERT_EQ(printer.pages.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const qv::PrintPage& p = printer.pages[i];
    EXPECT_EQ(p.page, static_cast<int>(i) + 1);
    // One layout unit per printer dot across: 600 * 100 / 72.
    EXPECT_EQ(p.rate, 833);
    EXPECT_EQ(p.printed_height, static_cast<int>(static_cast<double>(p.height) * kDpiY / kDpiX));
    EXPECT_EQ(p.offset, -kPage * static_cast<int>(i));
    EXPECT_TRUE(printer.guides_off[i]);
    EXPECT_FALSE(printer.canvases[i]->calls.empty());
  }
  // Laid out at the printer's rate: wider than at the screen's.
  EXPECT_GT(printer.pages[0].width, box.width());
  // Everything as it was.
  EXPECT_EQ(doc->view_rate, rate);
  EXPECT_EQ(doc->show_controls, controls);
  EXPECT_EQ(doc->show_empty_slots, slots);
  EXPECT_EQ(doc->root->box.width(), box.width());
  EXPECT_EQ(doc->root->box.height(), box.height());
}

TEST_F(Printing, PagesOfDifferentHeightsLoseNothing) {
  for (int i = 0; i < 30; ++i) press("x<RET>");
  RecordingPrinter printer(doc.get());
  // A first page of 500 dots and a second of 700: the third starts at 1,200.
  qv::PrintEquationPage(doc.get(), printer, 300, 300, 1, 0, 500);
  qv::PrintEquationPage(doc.get(), printer, 300, 300, 2, 500, 700);
  qv::PrintEquationPage(doc.get(), printer, 300, 300, 3, 1200, 700);
  ASSERT_EQ(printer.pages.size(), 3u);
  EXPECT_EQ(printer.pages[1].offset, -500);
  EXPECT_EQ(printer.pages[2].offset, -1200);
  // Nothing to print without a resolution.
  EXPECT_EQ(qv::PrintEquationPage(doc.get(), printer, 0, 300, 1, 0, 500), 0);
  EXPECT_EQ(qv::PrintPageCount(doc.get(), 300, 300, 0), 0);
}

// A letter of "ab" nudged ten points past each edge of the line is printed
// whole: the page is as much larger, and no glyph is drawn farther out than
// the line's own glyphs were without the nudge.
TEST_F(Printing, APartNudgedPastAnyEdgeIsOnThePage) {
  struct Move {
    const char* name;
    const char* select;
    int command;
    bool horizontal;
  };
  constexpr Move kMoves[] = {{"left", "<HOME><S-RIGHT>", qv::ID_NUDGE_LEFT, true},
                             {"right", "<S-LEFT>", qv::ID_NUDGE_RIGHT, true},
                             {"up", "<HOME><S-RIGHT>", qv::ID_NUDGE_UP, false},
                             {"down", "<S-LEFT>", qv::ID_NUDGE_DOWN, false}};
  // 300 dots an inch: ten points are 41.7 dots.
  constexpr int kDpi = 300, kTenPoints = 10 * kDpi / 72;
  struct Printed {
    qv::PrintPage page;
    std::vector<qv::Point> glyphs;  // where each glyph is drawn on the page
  };
  auto print = [&] {
    RecordingPrinter printer(doc.get());
    EXPECT_EQ(qv::PrintEquationPage(doc.get(), printer, kDpi, kDpi, 1, 0, 100000), 1);
    Printed out{printer.pages.back(), {}};
    qv::Point org{0, 0};
    for (const qv::CanvasCall& c : printer.canvases.back()->calls) {
      if (c.op == "SetWindowOrg") org = c.pts[0];
      if (c.op == "TextOut") out.glyphs.push_back({c.pts[0].x - org.x, c.pts[0].y - org.y});
    }
    return out;
  };
  for (const Move& m : kMoves) {
    SCOPED_TRACE(m.name);
    new_document();
    press("ab");
    const Printed line = print();
    ASSERT_EQ(line.glyphs.size(), 2u);
    press(m.select);
    ASSERT_TRUE(doc->block_mode);
    // Forty steps of a quarter point.
    for (int i = 0; i < 40; ++i) router.run(m.command);
    const Printed moved = print();
    const qv::PrintPage& p = moved.page;
    const int grown = m.horizontal ? p.width - line.page.width : p.height - line.page.height;
    EXPECT_NEAR(grown, kTenPoints, 3) << p.width << " x " << p.height;
    const int left = std::min(line.glyphs[0].x, line.glyphs[1].x);
    const int top = std::min(line.glyphs[0].y, line.glyphs[1].y);
    ASSERT_EQ(moved.glyphs.size(), 2u);
    for (const qv::Point& g : moved.glyphs)
      EXPECT_TRUE(g.x >= left && g.x < p.width && g.y >= top && g.y < p.height) << g.x << "," << g.y;
  }
}

}  // namespace
