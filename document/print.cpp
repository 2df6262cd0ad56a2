#include "document/print.h"

#include "core/ceq.h"
#include "core/editorstate.h"
#include "core/geometry.h"
#include "document/render.h"
#include "layout/draw.h"

#include <algorithm>
#include <cstdint>

namespace qv {
namespace {

// Lays the equation out for the printer and puts the view's rate, guides
// and layout back when it goes.
class PrinterLayout {
 public:
  // rate = dpi_x * 100 / 72: one layout unit per printer dot across.
  PrinterLayout(ceqn_editor_state* doc, int dpi_x)
      : scope_(doc, static_cast<int32_t>(int64_t{dpi_x} * 100 / kLogPixels), DrawingScope::Relayout::kFull) {
    doc->invalidate_upward(doc->root);
    doc->relayout(doc->root);
  }

 private:
  DrawingScope scope_;
};

// height * dpi_y / dpi_x, truncated.
int printed_height(int height, int dpi_x, int dpi_y) {
  return static_cast<int>(static_cast<double>(height) * dpi_y / dpi_x);
}

int count_pages(int printed, int page_height) {
  if (printed <= 0) return 1;
  return printed / page_height + (printed % page_height ? 1 : 0);
}

bool usable(ceqn_editor_state* doc, int dpi_x, int dpi_y, int page_height) {
  return doc && doc->root && dpi_x > 0 && dpi_y > 0 && page_height > 0;
}

}  // namespace

int PrintPageCount(ceqn_editor_state* doc, int dpi_x, int dpi_y, int page_height) {
  if (!usable(doc, dpi_x, dpi_y, page_height)) return 0;
  PrinterLayout layout(doc, dpi_x);
  return count_pages(printed_height(doc->get_picture_area().height(), dpi_x, dpi_y), page_height);
}

int PrintEquationPage(ceqn_editor_state* doc, PrintTarget& target, int dpi_x, int dpi_y, int page, int page_top,
                      int page_height) {
  if (!usable(doc, dpi_x, dpi_y, page_height) || page < 1) return 0;
  PrinterLayout layout(doc, dpi_x);
  // The page holds the equation with every part a nudge moved past the
  // edges of its box, as the pictures do.
  const myrect area = doc->get_picture_area();
  PrintPage p;
  p.page = page;
  p.rate = doc->view_rate;
  p.width = area.width();
  p.height = area.height();
  p.printed_height = printed_height(p.height, dpi_x, dpi_y);
  p.offset = page == 1 ? 0 : -std::max(0, page_top);
  p.page_height = page_height;
  const int pages = count_pages(p.printed_height, page_height);
  if (Canvas* dc = target.BeginPage(p)) {
    // The area's top-left (left of or above the box's for a part nudged
    // that way) at the target's origin.
    const Point org = dc->GetWindowOrg();
    dc->SetWindowOrg(org.x + area.left, org.y + area.top);
    const int old_bk = dc->SetBkMode(TRANSPARENT);
    ceqn_draw drawer;
    drawer.editor = doc;
    drawer.draw_tree_at_origin(dc, doc->root);
    dc->SetBkMode(old_bk);
  }
  target.EndPage(p);
  return pages;
}

}  // namespace qv
