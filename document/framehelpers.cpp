/*
 * Draws one-pixel button frames and selection rings, builds a display font, searches a node tree
 * for a colour and loads text resources. The public frame and ring functions only choose colours
 * and pens for two shared routines, which put back what they select into the canvas. Nothing here
 * keeps state between calls.
 */
#include "document/framehelpers.h"
#include "core/ceq.h"
#include "core/ceqinfo.h"
#include "core/kind_ids.h"
#include "platform/canvas.h"
#include "platform/resourcedir.h"

#include <fstream>
#include <sstream>

namespace qv {

namespace {

constexpr int kPointsPerInch = 72;
constexpr int kMaxFaceBytes = 31;
constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;
constexpr int kMatrixLines = 32;  // more rule nodes than any matrix has

void frame(Canvas& c, int l, int t, int r, int b, COLORREF top_left, COLORREF bottom_right) {
  const Pen old = c.SelectPen(Pen{PS_SOLID, 1, top_left});
  c.MoveTo(l, b - 1);
  c.LineTo(l, t);
  c.LineTo(r - 1, t);
  c.SelectPen(Pen{PS_SOLID, 1, bottom_right});
  // The second pen starts on the top right corner, so that pixel takes the bottom_right colour.
  c.MoveTo(r - 1, t);
  c.LineTo(r - 1, b - 1);
  c.LineTo(l, b - 1);
  c.SelectPen(old);
}

void rings(Canvas& c, int l, int t, int r, int b, const Pen& pen) {
  const Pen old_pen = c.SelectPen(pen);
  const Brush old_brush = c.SelectBrush(StockBrush(NULL_BRUSH));
  // The null brush leaves the inside untouched. For left 10 and right 20 the passes span 11 to 19,
  // 10 to 20, 9 to 21 and 8 to 22.
  for (int grow = -1; grow <= 2; ++grow) c.Rectangle(l - grow, t - grow, r + grow, b + grow);
  c.SelectBrush(old_brush);
  c.SelectPen(old_pen);
}

}  // namespace

void DrawPressedFrame(Canvas& c, int l, int t, int r, int b) { frame(c, l, t, r, b, kButtonShadow, kButtonHighlight); }
void DrawRaisedFrame(Canvas& c, int l, int t, int r, int b) { frame(c, l, t, r, b, kButtonHighlight, kButtonShadow); }
void DrawFlatFrame(Canvas& c, int l, int t, int r, int b) { frame(c, l, t, r, b, kButtonFace, kButtonLight); }

void DrawSelectionRing(Canvas& c, int l, int t, int r, int b) { rings(c, l, t, r, b, Pen{PS_SOLID, 1, kSelectionRingGrey}); }
void EraseSelectionRing(Canvas& c, int l, int t, int r, int b) {
  rings(c, l, t, r, b, Pen{PS_SOLID, 3, RGB(255, 255, 255)});
}

LogFont CreateDisplayFont(const std::string& face, int flags, int points, int dpi) {
  LogFont f;
  f.weight = (flags & kFontFlagBold) ? kBoldWeight : kRegularWeight;
  f.italic = (flags & kFontFlagItalic) != 0;
  // Underlining is not part of the canvas's fonts; the flag is accepted and
  // has no effect on the measure.
  f.quality = app_settings().font_quality;
  const long long num = static_cast<long long>(points) * dpi;
  // Rounds to the nearest pixel, halves away from zero: 10 points at 96 dpi give (960 + 36) / 72 =
  // 13, stored as -13.
  f.height = -static_cast<int>((num >= 0 ? num + kPointsPerInch / 2 : num - kPointsPerInch / 2) / kPointsPerInch);
  f.face = face.substr(0, kMaxFaceBytes);
  return f;
}

// The loop walks siblings and recursion takes children and attached nodes. A multibox's own colour
// is not tested, but its children are.
bool IsColorUsed(int color, const ceq* node) {
  for (; node; node = node->next) {
    if (node->kind == kNodeBox) {
      if (node->bkcolor == color) return true;
    } else if (node->kind != kNodeMultibox && node->color == color) {
      return true;
    }
    if (node->kind == kNodeChar && IsColorUsed(color, node->next_attached)) return true;
    if (node->kind == kNodeTemplate && node->id == kTemplateMatrix) {
      if (const auto* m = node_info<cinfo_matrix>(node))
        for (int i = 0; i < kMatrixLines; ++i)
          for (const ceq* line : {m->hline_node(i), m->vline_node(i)})
            if (line && line->color == color) return true;
    }
    // The second child's background counts here whatever its kind; the recursion below tests that
    // field only on box nodes.
    if (node->kind == kNodeTemplate && node->id == kTemplateBox && node->child && node->child->next &&
        node->child->next->bkcolor == color)
      return true;
    if (IsColorUsed(color, node->child)) return true;
  }
  return false;
}

// Binary mode keeps line ends as stored. When the file cannot be opened, out stays unchanged.
bool LoadRcDataText(int id, std::string& out) {
  std::ifstream in(qv::resource_dir() + "/rcdata/" + std::to_string(id) + ".txt", std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace qv
