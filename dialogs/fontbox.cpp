/*
 * Turns the font box's entries, measured text and hover state into plain values and finished
 * pictures for a widget to draw. The height from FontItemHeight is meant to go back into
 * LookOfFontItem, which places the double line inside it. FontTipFor settles the face before
 * RenderFontTip measures and paints with it. FlatComboState keeps its state between calls, and its
 * look selects the rings FlatComboFrame lists.
 */
#include "dialogs/fontbox.h"

#include "document/framehelpers.h"
#include "platform/appsettings.h"
#include "platform/fontmetrics.h"

#include <algorithm>

namespace qv {

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kIconTrueTypeFill = RGB(36, 72, 150);
constexpr COLORREF kIconScalableEdge = RGB(112, 112, 112);
constexpr COLORREF kIconScalableLetter = RGB(64, 64, 64);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTipBack = RGB(255, 255, 225);
constexpr COLORREF kTipEdge = RGB(0, 0, 0);
constexpr COLORREF kTipText = RGB(0, 0, 0);
constexpr int kIconLetterPoints = 8;
constexpr int kScreenDpi = 96;
constexpr int kTipPadX = 5, kTipPadY = 3;
// The face a tip falls back to, and the icons' letter face.
const char* const kPlainFace = "Arial";

// A run's advance in the selected font, from the glyphs' cell increments.
int text_width(const LogFont& font, const std::string& text) {
  int w = 0;
  for (unsigned char c : text) {
    GlyphMetrics gm;
    // A glyph without metrics adds nothing, so the sum can fall short but the measuring goes on.
    // Each byte counts as one character.
    if (font_measurer().glyph_metrics(font, c, gm)) w += gm.cell_inc_x;
  }
  return w;
}

int text_height(const LogFont& font) {
  TextMetrics tm;
  return font_measurer().text_metrics(font, tm) ? tm.height : 0;
}

void fill(Canvas& c, int l, int t, int r, int b, COLORREF color) { c.FillRect({l, t, r, b}, Brush{BS_SOLID, color}); }

}  // namespace

int FontItemHeight(int text_height) {
  // The extra pixel is the lower line's own row. A text height of 16 gives 16 + 2 + 1 = 19, while
  // 12 or less stays at 15.
  return std::max(kFontItemHeight, text_height + kFontDoubleLineGap + 1);
}

FontItemLook LookOfFontItem(const MainBoxes& boxes, int index, int text_height, int item_height) {
  FontItemLook look;
  const int n = boxes.item_count(kFontBoxId);
  if (index < 0 || index >= n) return look;
  const std::string name = boxes.item(kFontBoxId, index);
  const FontKind* kind = boxes.font_kind(name);
  if (kind && *kind != FontKind::Bitmap) {
    look.icon = true;
    look.kind = *kind;
  }
  const bool recent = boxes.item_data(kFontBoxId, index) == 1;
  // Item data 1 marks a recent name. The last one is found by looking at its successor, so the end
  // of the list also closes the group.
  const bool next_recent = index + 1 < n && boxes.item_data(kFontBoxId, index + 1) == 1;
  if (recent && !next_recent) {
    look.double_line = true;
    // With text 16 in an item of 19 the lines fall at 16 and 18. In an item of 15 the lower one is
    // held at 14 and the upper follows at 12. The max below keeps the upper offset from going
    // negative in a very low item.
    const int second = std::min(text_height + kFontDoubleLineGap, item_height - 1);
    look.line_y[1] = std::max(second, kFontDoubleLineGap);
    look.line_y[0] = look.line_y[1] - kFontDoubleLineGap;
  }
  return look;
}

std::unique_ptr<ImageCanvas> RenderFontKindIcon(FontKind kind) {
  if (kind == FontKind::Bitmap) return nullptr;
  auto icon = std::make_unique<ImageCanvas>(kFontIconSize, kFontIconSize);
  ImageCanvas& c = *icon;
  // The tile painted next starts one pixel in, so a magenta rim stays around it as the transparent
  // part.
  fill(c, 0, 0, kFontIconSize, kFontIconSize, kMagenta);
  // A letter on a tile: white on blue for TrueType and CFF outlines, grey on
  // white in a grey edge for the other scalable fonts.
  const int l = 1, t = 1, r = kFontIconSize - 1, b = kFontIconSize - 1;
  COLORREF letter = kWhite;
  if (kind == FontKind::TrueType) {
    fill(c, l, t, r, b, kIconTrueTypeFill);
  } else {
    fill(c, l, t, r, b, kIconScalableEdge);
    fill(c, l + 1, t + 1, r - 1, b - 1, kWhite);
    letter = kIconScalableLetter;
  }
  const LogFont font = CreateDisplayFont(kPlainFace, kFontFlagBold, kIconLetterPoints, kScreenDpi);
  c.SelectFont(font);
  c.SetBkMode(TRANSPARENT);
  c.SetTextColor(letter);
  const std::string a = "A";
  c.TextOut((kFontIconSize - text_width(font, a)) / 2, (kFontIconSize - text_height(font)) / 2, a);
  return icon;
}

bool HasFontTip(const MainBoxes& boxes, int index) {
  if (index < 0 || index >= boxes.item_count(kFontBoxId)) return false;
  // The test is on length alone: a name of one or two bytes gets no tip either.
  return boxes.item(kFontBoxId, index).size() > 2;
}

FontTip FontTipFor(const std::string& family, int dpi) {
  FontTip tip;
  tip.text = family;
  tip.font = CreateDisplayFont(family, 0, kFontTipPoints, dpi);
  FontLibrary* lib = program_fonts();
  // The family's own face counts when the created font still carries the exact name, the library
  // finds it, and the loop below meets a glyph for every byte. Blanks are exempt, since a missing
  // blank leaves the name readable. Without a library the plain face is used.
  bool own = lib && !family.empty() && tip.font.face == family && lib->resolve(tip.font).found;
  for (size_t i = 0; own && i < family.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(family[i]);
    if (ch != ' ' && !lib->has_glyph(tip.font, ch)) own = false;
  }
  tip.own_face = own;
  if (!own) tip.font = CreateDisplayFont(kPlainFace, 0, kFontTipPoints, dpi);
  return tip;
}

std::unique_ptr<ImageCanvas> RenderFontTip(const FontTip& tip) {
  // The last 2 is the frame, one pixel a side. A name 40 wide and 20 high gives a picture of 52 by
  // 28, with the text starting at 6, 4.
  const int w = text_width(tip.font, tip.text) + 2 * kTipPadX + 2;
  const int h = text_height(tip.font) + 2 * kTipPadY + 2;
  auto picture = std::make_unique<ImageCanvas>(w, h);
  ImageCanvas& c = *picture;
  fill(c, 0, 0, w, h, kTipEdge);
  fill(c, 1, 1, w - 1, h - 1, kTipBack);
  c.SelectFont(tip.font);
  c.SetBkMode(TRANSPARENT);
  c.SetTextColor(kTipText);
  c.TextOut(1 + kTipPadX, 1 + kTipPadY, tip.text);
  return picture;
}

// ---- flat boxes

FlatLook FlatComboState::look() const {
  if (always_raised_) return FlatLook::Raised;
  // Pressed is tested before hover and focus, so a held button wins whatever the other two flags
  // say.
  if (down_) return FlatLook::Pressed;
  return over_ || focus_ ? FlatLook::Raised : FlatLook::Flat;
}

// Compares the look rather than the flag. Gaining the focus while the pointer is already over the
// box leaves it Raised and answers false, which saves a redraw.
template <class F>
bool FlatComboState::change(F&& f) {
  const FlatLook before = look();
  f();
  return look() != before;
}

bool FlatComboState::set_pointer_over(bool over) {
  return change([&] { over_ = over; });
}
bool FlatComboState::set_focus(bool has) {
  return change([&] { focus_ = has; });
}
bool FlatComboState::set_button_down(bool down) {
  return change([&] { down_ = down; });
}

// Later rings paint over earlier ones, so their order matters. For a 100 by 20 box with an arrow
// width of 12, the button area is 86, 2, 98, 18 and its edge 87, 2, 97, 18. Flat adds a second
// edge one pixel further left, and Pressed shifts the edge to 88, 3, 98, 19.
std::vector<FrameRing> FlatComboFrame(int w, int h, int arrow_width, FlatLook look, bool enabled,
                                      const FlatColors& colors) {
  std::vector<FrameRing> rings;
  if (w <= 0 || h <= 0) return rings;
  const COLORREF outer_tl = look == FlatLook::Flat ? colors.face : colors.shadow;
  const COLORREF outer_br = look == FlatLook::Flat ? colors.face : colors.highlight;
  rings.push_back({{0, 0, w, h}, outer_tl, outer_br});
  const COLORREF inner = enabled ? colors.face : colors.highlight;
  rings.push_back({{1, 1, w - 1, h - 1}, inner, inner});
  // The drop button's area inside the two rings.
  Rect button{std::max(2, w - 2 - arrow_width), 2, w - 2, h - 2};
  rings.push_back({button, colors.face, colors.face});
  button = {button.left + 1, button.top + 1, button.right - 1, button.bottom - 1};
  rings.push_back({button, colors.face, colors.face});
  if (!enabled) return rings;
  Rect edge{button.left, button.top - 1, button.right, button.bottom + 1};
  switch (look) {
    case FlatLook::Flat:
      rings.push_back({edge, colors.highlight, colors.highlight});
      edge.left -= 1;
      rings.push_back({edge, colors.highlight, colors.highlight});
      break;
    case FlatLook::Raised:
      rings.push_back({edge, colors.highlight, colors.shadow});
      break;
    case FlatLook::Pressed:
      edge = {edge.left + 1, edge.top + 1, edge.right + 1, edge.bottom + 1};
      rings.push_back({edge, colors.shadow, colors.highlight});
      break;
  }
  return rings;
}

int StatusListHeight(int item_height, int count, int shown, int box_top, int box_bottom, int screen_height) {
  constexpr int kLeast = 2, kExtra = 2;
  if (item_height <= 0) return 0;
  const int k = std::max(shown == 0 ? count : shown, kLeast);
  const int wanted = item_height * (k + kExtra);
  if (shown != 0) return wanted;
  // The full height is kept at once when either side could take it. Otherwise the roomier side
  // decides: items of 16 and a count of 10 want 192, but with the box from 100 to 120 on a screen
  // of 200 there is room for 6 above and 5 below, so the list gets 96.
  if (box_top - wanted >= 0 && screen_height >= wanted + box_bottom) return wanted;
  const int above = std::max(0, box_top) / item_height;
  const int below = std::max(0, screen_height - box_bottom) / item_height;
  return std::min(wanted, item_height * std::max(above, below));
}

}  // namespace qv
