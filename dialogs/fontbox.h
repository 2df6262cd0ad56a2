// How the toolbar's boxes look, without the toolkit: the font box's items
// (type picture, the double line under the recent names, the tip that shows
// a family in its own face) and the flat frame of the toolbar's boxes with
// its hover states. The toolbar's widgets only draw what these answer.
#pragma once

#include "dialogs/mainboxes.h"
#include "platform/canvas.h"
#include "platform/fontlibrary.h"
#include "platform/imagecanvas.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// ---- font box items

inline constexpr int kFontItemHeight = 15;  // at least; taller when the box's text is
inline constexpr int kFontIconSize = 15;
inline constexpr int kFontTextLeft = 17;  // the name starts right of the picture
inline constexpr int kFontDoubleLineGap = 2;

using FontKind = FontLibrary::Kind;

// The height of every item of the font box for a text height: 15 pixels, or
// more when the text and the double line under it need more (a name is
// never cut, and the lines stay under it).
int FontItemHeight(int text_height);

struct FontItemLook {
  bool icon = false;  // a type picture at the item's top left
  FontKind kind = FontKind::TrueType;
  // The last recent name: a double line under it, at these offsets from the
  // item's top.
  bool double_line = false;
  int line_y[2] = {0, 0};
};
// The look of item `index` of the font box, for items `item_height` high
// with a text `text_height` high. The lines stand at the text's height and 2
// pixels below it, raised as needed to stay inside the item (a line below the
// item would be painted over by the next one).
FontItemLook LookOfFontItem(const MainBoxes& boxes, int index, int text_height, int item_height);

// The type picture of a kind, kFontIconSize square, magenta where it is
// transparent; null for bitmap families (they are not listed).
std::unique_ptr<ImageCanvas> RenderFontKindIcon(FontKind kind);

// The tip beside the open list: the highlighted family's name in that family.
// A family that cannot draw its own name (a symbol font has none of the
// letters) shows the name in the box's face instead, so that the tip always
// reads as the name.
struct FontTip {
  std::string text;  // program code page
  LogFont font;
  bool own_face = false;
};
inline constexpr int kFontTipPoints = 14;
// Whether item `index` gets a tip: every family does, the two-blank entry
// (no family) does not.
bool HasFontTip(const MainBoxes& boxes, int index);
FontTip FontTipFor(const std::string& family, int dpi);
// The tip's picture: the name on the tip colour with a 1-pixel frame.
std::unique_ptr<ImageCanvas> RenderFontTip(const FontTip& tip);

// ---- flat boxes

enum class FlatLook { Flat = 1, Raised = 2, Pressed = 3 };

// The hover states of a flat box. The toolkit tells it when the pointer
// comes and goes, the focus, and the left button; the box is drawn raised
// while the pointer is over it or it has the focus, pressed while the left
// button is held on it, flat otherwise. A box that is always raised (the
// zoom box of the status bar) never changes.
class FlatComboState {
 public:
  explicit FlatComboState(bool always_raised = false) : always_raised_(always_raised) {}
  FlatLook look() const;
  // Each answers whether the look changed (the box is then drawn again).
  bool set_pointer_over(bool over);
  bool set_focus(bool has);
  bool set_button_down(bool down);
  bool pointer_over() const { return over_; }
  bool has_focus() const { return focus_; }

 private:
  template <class F>
  bool change(F&& f);
  bool always_raised_;
  bool over_ = false, focus_ = false, down_ = false;
};

struct FlatColors {
  COLORREF highlight = 0, shadow = 0, face = 0;
};
// One 1-pixel rectangle of the frame: top and left in one colour, bottom and
// right in the other. Rectangles exclude their right and bottom edges.
struct FrameRing {
  Rect r;
  COLORREF top_left = 0, bottom_right = 0;
  bool operator==(const FrameRing&) const = default;
};
// The frame of a flat box of client size w x h whose drop button is
// `arrow_width` wide at the right, drawn over the toolkit's own painting in
// this order: the outer ring (face for Flat, shadow/highlight otherwise), the
// face ring inside it (highlight when disabled), the face rings of the
// button area; then, when enabled, the button's edge for the look.
std::vector<FrameRing> FlatComboFrame(int w, int h, int arrow_width, FlatLook look, bool enabled,
                                      const FlatColors& colors);

// The list height of the status bar's zoom box when it drops down: room for
// `shown` items (0: all `count` of them), at least 2, and two more. With
// `shown` 0 the height is cut, when the list does not fit both above the box
// (its top) and below it (from its bottom to the screen's height), to the
// whole items that fit on the roomier side; never more than the wanted height
// (a taller list would only show blank space).
int StatusListHeight(int item_height, int count, int shown, int box_top, int box_bottom, int screen_height);

}  // namespace qv
