// The scrolling list of named colours of the Color window, without the
// toolkit: the rows a client rectangle holds, the scroll bar's values and
// the clamping of the top row, the selection, clicks and double clicks
// (told to the owner as the list's two messages), the table operations the
// window makes through the list, and the painting of the rows on a canvas.
//
// The list shows a colour table it borrows; every change of that table made
// by the Color window goes through the list so that the list repaints.
#pragma once

#include "core/colors.h"
#include "platform/canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

// The messages a list sends its owner (the list's code as the argument).
constexpr int WM_COLORLIST_CLICK = 0x403;
constexpr int WM_COLORLIST_DBLCLK = 0x404;

// Match masks of the colour window: the name regardless of ASCII letter
// case; another id with that name; equal red, green and blue when both
// colours are RGB-like.
enum : uint32_t { kColorMatchName = 0xF, kColorMatchOtherId = 0xF0, kColorMatchRgb = 0xF00 };
// The colour window's rule for "the same colour": the name regardless of
// case and, for two RGB-like colours, the same components.
constexpr uint32_t kColorMatchSame = kColorMatchName | kColorMatchRgb;

// The first colour of a table that passes every test of the mask, names
// compared regardless of ASCII letter case (the model's own matching
// compares names byte for byte, as pasting needs).
bool FindMatchingColor(const ceqn_color_table& table, const color_unit_t& entry, uint32_t mask, color_unit_t* out);

// The name a colour takes in a table: the base name while no colour of the
// table has it regardless of case, else "%s - %d" with 2, 3 and so on; the
// base name is shortened so that the result fits the 63 bytes of a name.
std::string UniqueColorName(const ceqn_color_table& table, const std::string& base);

// The width of a text in pixels.
using TextMeasure = std::function<int(const std::string&)>;
// The width of a text in the canvas's selected font (the sum of the
// characters' advances).
int CanvasTextWidth(const Canvas& canvas, const std::string& text);
// Fits a text to a width: characters go from the end while it is too wide;
// when any went, the last remaining character becomes "...", and while it
// is still too wide the character before the "..." goes. The text never
// becomes shorter than "...".
std::string FitTextToWidth(const std::string& text, int limit, const TextMeasure& measure);

// Scroll bar requests (the classic codes).
enum : int { kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
             kScrollThumbPosition = 4, kScrollThumbTrack = 5 };

class CColorList {
 public:
  struct ScrollInfo {
    int min = 0, max = 0, page = 0, pos = 0;
  };
  // The row pitch, and the room a row keeps for its swatch and icons.
  static constexpr int kRowPitch = 15;
  static constexpr int kNameRoom = 24;

  CColorList() = default;
  CColorList(const CColorList&) = delete;
  CColorList& operator=(const CColorList&) = delete;

  // The owner receives the list's messages; its answer is the message's.
  void SetOwner(std::function<int(int message, int code)> owner) { owner_ = std::move(owner); }
  void SetCode(int code) { code_ = code; }
  int code() const { return code_; }

  void SetTable(ceqn_color_table* table);
  ceqn_color_table* GetTable() const { return table_; }
  // False without a table; without a selection false with the entry's id -1.
  bool GetSelectedColor(color_unit_t* out) const;
  // The list's code while it has a table and a selection, else 0.
  int GetSelectedCode() const;
  void SelectById(int32_t id);
  void ClearSelection();
  bool FindColor(int32_t id, color_unit_t* out) const;
  bool FindMatching(const color_unit_t& entry, int32_t* found_id, uint32_t mask) const;
  // Adds a copy under a name unique in the table and a fresh id; false when
  // there is no table or the table refuses it.
  bool AddColor(const color_unit_t& entry, int32_t* new_id);
  // Overwrites the colour with the entry's id in place.
  bool ReplaceColor(const color_unit_t& entry);
  // Removes the colour with the entry's id and clears the selection.
  bool RemoveColor(const color_unit_t& entry);

  // The rows of a client area (width, height); rebuilt before each paint.
  void SetClientSize(int w, int h);
  const std::vector<Rect>& rows() const { return rows_; }
  int visible_rows() const { return static_cast<int>(rows_.size()); }
  ScrollInfo scroll_info() const;
  // Positive notches move towards the first colour.
  void ScrollBy(int notches);
  void OnVScroll(int code, int track_position);

  // The user's clicks in client coordinates.
  void OnLButtonDown(int x, int y);
  void OnLButtonDblClk(int x, int y);

  // Paints the list into a canvas of the client size (rows set first).
  void Paint(Canvas& canvas, int w, int h);
  // Asks the window to repaint (nothing when it has none).
  void Redraw();

  int selected() const { return selected_; }
  int top() const { return top_; }
  int count() const { return table_ ? static_cast<int>(table_->count()) : 0; }

  // The window's repaint, and the palettes' popups closed by a click.
  std::function<void()> on_redraw;
  std::function<void()> release_palettes;
  // The list's font (Arial 8 points on the screen).
  LogFont font;

 private:
  void Clamp();
  // The index of the row under a point, or -1.
  int RowAt(int x, int y) const;
  void Click(int x, int y, int message);

  ceqn_color_table* table_ = nullptr;
  std::vector<Rect> rows_;
  int selected_ = -1;
  int top_ = 0;
  int code_ = 0;
  std::function<int(int, int)> owner_;
};

// The model icon of a colour (RGB bars, CMYK squares or a grey ramp, 10 by
// 10) and the spot mark (4 by 4), drawn at (x, y).
void DrawModelIcon(Canvas& canvas, int x, int y, uint16_t model);
void DrawSpotMark(Canvas& canvas, int x, int y);

}  // namespace qv
