// Printing an equation: laid out at the printer's own resolution (one
// layout unit is one printer dot horizontally), without editing guides,
// from the printable area's top-left corner at true size, split over as
// many pages as its height needs and never split across. The page count is
// known once page 1 has been laid out. Each page's offset is the sum of the
// heights of the pages before it, so that a printer whose printable height
// changes from page to page loses and repeats nothing. The view's rate,
// guides and layout are restored after each page.
//
// The printer is a target with a canvas per page; the toolkit's printout
// and the tests' recording printer are both targets.
#pragma once

#include "platform/canvas.h"

class ceqn_editor_state;

namespace qv {

// The logical resolution the layout's point sizes are based on.
constexpr int kLogPixels = 72;

struct PrintPage {
  int page = 1;            // from 1
  int rate = 0;            // view rate of the layout (per cent)
  int width = 0;           // the equation with its nudged parts in layout units (printer dots across)
  int height = 0;
  int printed_height = 0;  // the height in printer dots down: height * dpi_y / dpi_x
  int offset = 0;          // where the equation's top lies on the page (0 or negative), dots down
  int page_height = 0;     // this page's printable height, dots down
};

class PrintTarget {
 public:
  virtual ~PrintTarget() = default;
  // The canvas the page's tree is drawn on in layout units, the top-left
  // of the equation and its nudged parts at (0, 0); the target maps width x height onto width x
  // printed_height at (0, offset) of its page. Null skips the drawing.
  virtual Canvas* BeginPage(const PrintPage& p) = 0;
  virtual void EndPage(const PrintPage& p) = 0;
};

// The number of pages the equation needs at this resolution and printable
// height (at least 1); the layout is restored.
int PrintPageCount(ceqn_editor_state* doc, int dpi_x, int dpi_y, int page_height);

// Prints one page. `page_top` is how far down the equation (dots down) the
// page starts: the sum of the printable heights of the pages before it.
// Returns the page count (computed with this page's height), 0 when there
// is nothing to print.
int PrintEquationPage(ceqn_editor_state* doc, PrintTarget& target, int dpi_x, int dpi_y, int page, int page_top,
                      int page_height);

}  // namespace qv
