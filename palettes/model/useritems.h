// The user item palette without any window: the list of the user's
// favourite palette items, its one-row cells by zoom, scrolling, the
// insertion line of drags, the mouse rules, and the list file
// "UserItemList.qvd" in the user-data folder.
//
// The list file is text with CR LF line ends: kind, group and item of each
// record on three lines, then "123" with no line end. It is written whole
// (temporary file, then rename) after every change, so that an interrupted
// program or a failed write never leaves it empty or half written.
#pragma once

#include "palettes/model/buttons.h"
#include "palettes/model/tables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kUserItemListFile = "UserItemList.qvd";
inline constexpr int kUserItemEndMark = 123;
// Auto-scroll while something is dragged over the strip: at most once per
// this many milliseconds.
inline constexpr uint32_t kUserItemScrollMs = 200;
// "Check": 1 asks before deleting, 0 deletes, others delete nothing.
inline constexpr int kCheckAsk = 1;
inline constexpr int kCheckNoAsk = 0;

// The list file's text for a list.
std::string FormatUserItemList(const std::vector<PaletteItemRef>& items);
// The records of a list file's bytes, in order, without duplicates. Lines
// end in LF (a CR before it is dropped); three lines make a record, read as
// numbers the way atoi reads them; a record whose kind is 123 ends nothing
// but is not a record; a record cut short by the end is dropped; a line of
// more than 9 characters ends the reading and its record is dropped; a
// record that names no cell of the palettes is skipped.
std::vector<PaletteItemRef> ParseUserItemList(std::string_view text);

// Whether every line of a list file's text is read into the list: its
// records are three lines of digits that name palette cells, and nothing
// but the end mark follows them. A text that is not would lose its other
// lines at the next write. `exact` receives the records read that way, in
// order, without duplicates (for a whole text, what ParseUserItemList
// gives).
bool IsWholeUserItemList(std::string_view text, std::vector<PaletteItemRef>* exact = nullptr);

// The full path of the list file, or false when the user-data folder
// cannot be had.
bool UserItemListPath(std::string& path);

// What the strip asks of its window and of the program.
class UserItemEffects {
 public:
  virtual ~UserItemEffects() = default;
  virtual bool has_document() const = 0;
  virtual void draw_pressed(const Rect& r) = 0;
  virtual void draw_raised(const Rect& r) = 0;
  virtual void draw_flat(const Rect& r) = 0;
  virtual void release_palettes(int flags) = 0;
  virtual bool start_drag(const PaletteItemRef& ref) = 0;
  virtual bool insert_item(const PaletteItemRef& ref) = 0;
  // "Do you really want to delete this item?"; true for OK.
  virtual bool confirm_delete() = 0;
  // The list changed (paint; the store writes the file).
  virtual void changed() = 0;
  virtual void repaint() = 0;
};

// One visible cell of the strip.
struct UserCell {
  Rect rect;
};

class UserItemStrip {
 public:
  explicit UserItemStrip(UserItemEffects& fx) : fx_(fx) {}

  // ---- list
  const std::vector<PaletteItemRef>& items() const { return items_; }
  void set_items(std::vector<PaletteItemRef> items);
  // Adds a record unless an equal one is there, at the insertion line when
  // it lies on an item, else at the end; the line is cleared either way.
  // An item that names no palette cell is refused. True when added.
  bool add_item(const PaletteItemRef& ref);
  // Moves an equal record to stand before the item at the insertion line
  // (the end when there is none); nothing when it is not in the list or
  // the line is at its own place.
  bool move_item(const PaletteItemRef& ref);
  // Deletes the item under the last mouse point, asking first as "Check"
  // says. False when no item lies there.
  bool delete_item_at_mouse(int check);

  // ---- layout (runs before every paint)
  void layout(int width, int height, int zoom);
  const std::vector<Rect>& cells() const { return cells_; }
  int first_visible() const { return first_; }
  const Rect& left_zone() const { return left_zone_; }
  const Rect& right_zone() const { return right_zone_; }
  // The scroll bar: range 0 .. count - 1, page, position.
  int scroll_page() const { return static_cast<int>(cells_.size()); }

  // ---- hit tests over the visible cells
  int cell_at(int x, int y) const;
  // The list index shown under a point, or -1.
  int index_at(int x, int y) const;

  // ---- scrolling
  enum class Scroll { LineLeft, LineRight, PageLeft, PageRight, Thumb, Other };
  void scroll(Scroll code, int thumb = 0);
  // Scrolls by n items towards the first (positive) or the last.
  void scroll_by(int n);
  // While a drag hovers: at most once per 200 ms, the zones scroll by 1.
  void auto_scroll(int x, int y, uint32_t now);

  // ---- insertion line
  int insertion() const { return insertion_; }
  // The index under the point, or the count when on no item; true when it
  // changed (the strip repaints).
  bool set_insertion_at(int x, int y);
  void clear_insertion() { insertion_ = -1; }

  // ---- drops: from this strip a move, from elsewhere an add
  bool drop(const PaletteItemRef& ref);

  // ---- mouse
  void press(int x, int y);
  void move(int x, int y);
  void release(int x, int y, bool alt, int check);
  bool dragging() const { return dragging_; }
  int dragged_index() const { return dragged_; }
  const Point& last_mouse() const { return last_; }
  void set_last_mouse(int x, int y) { last_ = {x, y}; }

  int zoom() const { return zoom_; }

 private:
  void clamp_first();

  UserItemEffects& fx_;
  std::vector<PaletteItemRef> items_;
  std::vector<Rect> cells_;
  Rect cached_{0, 0, -1, -1};
  int cached_zoom_ = 0;
  int first_ = 0;
  int zoom_ = 100;
  bool mouse_down_ = false;
  Point press_{-1, -1};
  bool dragging_ = false;
  int dragged_ = -1;
  Rect hover_ = kNoRect;
  Point last_{-1, -1};
  int insertion_ = -1;
  Rect left_zone_, right_zone_;
  uint32_t last_scroll_ = 0;
  bool scrolled_once_ = false;
};

// Keeps the list file in step with a strip: loads it, writes it whole after
// changes, and reports a failed write once (until a write succeeds again).
//
// A file that holds more than a list the program reads (random bytes, lines
// that are no items) gives the items it does hold and is moved aside to
// "UserItemList.qvd.unreadable" first, where no write replaces it; one that
// cannot be read at all (the user may not read it, a folder) gives none and
// is never written; either is noted for the start's message
// (platform/startnotes.h). A file that could not be moved aside is not
// written either.
class UserItemStore {
 public:
  // `report` shows a message to the user.
  explicit UserItemStore(std::function<void(const std::string&)> report = {}) : report_(std::move(report)) {}
  // The records of the file at `path` (missing or empty: none).
  std::vector<PaletteItemRef> load(const std::string& path);
  // Writes the list whole; the old file stays when the write fails. False,
  // without a write, for a file that is kept as it is.
  bool save(const std::string& path, const std::vector<PaletteItemRef>& items);
  bool failed() const { return failed_; }
  // The file at the loaded path is kept as it is: nothing is written there.
  bool kept() const { return kept_; }

 private:
  std::function<void(const std::string&)> report_;
  bool failed_ = false;
  bool kept_ = false;
};

}  // namespace qv
