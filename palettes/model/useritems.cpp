#include "palettes/model/useritems.h"

#include "palettes/model/geometry.h"
#include "platform/safefile.h"
#include "platform/startnotes.h"
#include "platform/userdata.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

namespace qv {

namespace {

constexpr size_t kMaxLineChars = 9;
constexpr int kCellPicture = 29;   // the picture square of a cell at 100 %
constexpr int kCellGap = 3;
constexpr int kZoneTwice = 58;     // the right margin m = trunc(58 f) / 4
// The list file is small text; a larger file is not a list the program wrote.
constexpr size_t kMaxListFileBytes = size_t(16) << 20;

// atoi: blanks, a sign, digits; anything else ends the number; 0 when
// there are no digits. Saturates instead of overflowing.
int32_t read_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\v' || s[i] == '\f' || s[i] == '\r' || s[i] == '\n'))
    ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(neg ? -v : v);
}

}  // namespace

std::string FormatUserItemList(const std::vector<PaletteItemRef>& items) {
  std::string out;
  for (const PaletteItemRef& r : items) {
    for (int32_t v : {r.kind, r.group, r.item}) {
      out += std::to_string(v);
      out += "\r\n";
    }
  }
  out += std::to_string(kUserItemEndMark);
  return out;
}

namespace {

// The list's lines: each ends at a line feed (a carriage return before it
// is dropped); the last one may end with the text.
std::vector<std::string_view> ListLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

}  // namespace

std::vector<PaletteItemRef> ParseUserItemList(std::string_view text) {
  const std::vector<std::string_view> lines = ListLines(text);
  std::vector<PaletteItemRef> out;
  for (size_t i = 0; i + 3 <= lines.size(); i += 3) {
    bool too_long = false;
    for (size_t k = 0; k < 3; ++k) too_long = too_long || lines[i + k].size() > kMaxLineChars;
    if (too_long) break;
    const PaletteItemRef ref{read_int(lines[i]), read_int(lines[i + 1]), read_int(lines[i + 2])};
    if (ref.kind == kUserItemEndMark) continue;
    if (!IsValidPaletteItem(ref)) continue;
    if (std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
  }
  return out;
}

bool IsWholeUserItemList(std::string_view text, std::vector<PaletteItemRef>* exact) {
  if (exact) exact->clear();
  const std::vector<std::string_view> lines = ListLines(text);
  auto number = [](std::string_view s) {
    return !s.empty() && s.size() <= kMaxLineChars &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string end_mark = std::to_string(kUserItemEndMark);
  bool whole = true;
  size_t i = 0;
  for (; i + 3 <= lines.size() && lines[i] != end_mark; i += 3) {
    const PaletteItemRef ref{read_int(lines[i]), read_int(lines[i + 1]), read_int(lines[i + 2])};
    if (!number(lines[i]) || !number(lines[i + 1]) || !number(lines[i + 2]) || !IsValidPaletteItem(ref)) {
      whole = false;
      continue;
    }
    if (exact && std::find(exact->begin(), exact->end(), ref) == exact->end()) exact->push_back(ref);
  }
  // After the records: nothing, or the end mark alone.
  return whole && (i == lines.size() || (i + 1 == lines.size() && lines[i] == end_mark));
}

bool UserItemListPath(std::string& path) {
  std::string root;
  if (!GetUserDataFolder(root) || root.empty()) {
    path.clear();
    return false;
  }
  path = root + std::string(kUserItemListFile);
  return true;
}

// ---------------------------------------------------------------------------
// The strip.

void UserItemStrip::set_items(std::vector<PaletteItemRef> items) {
  items_.clear();
  for (const PaletteItemRef& r : items)
    if (IsValidPaletteItem(r) && std::find(items_.begin(), items_.end(), r) == items_.end()) items_.push_back(r);
  clamp_first();
}

bool UserItemStrip::add_item(const PaletteItemRef& ref) {
  const int count = static_cast<int>(items_.size());
  bool added = false;
  if (IsValidPaletteItem(ref) && std::find(items_.begin(), items_.end(), ref) == items_.end()) {
    if (insertion_ >= 0 && insertion_ < count) items_.insert(items_.begin() + insertion_, ref);
    else items_.push_back(ref);
    added = true;
  }
  insertion_ = -1;
  if (added) fx_.changed();
  else fx_.repaint();
  return added;
}

bool UserItemStrip::move_item(const PaletteItemRef& ref) {
  const auto it = std::find(items_.begin(), items_.end(), ref);
  if (it == items_.end()) return false;
  const int i = static_cast<int>(it - items_.begin());
  const int count = static_cast<int>(items_.size());
  if (insertion_ < 0 || insertion_ > count) insertion_ = count;
  if (insertion_ == i) {
    insertion_ = -1;
    return false;
  }
  if (insertion_ < i) {
    items_.erase(items_.begin() + i);
    items_.insert(items_.begin() + insertion_, ref);
  } else {
    // Inserted first, then taken out: it stands before the item that was
    // at the line.
    items_.insert(items_.begin() + insertion_, ref);
    items_.erase(items_.begin() + i);
  }
  insertion_ = -1;
  fx_.changed();
  return true;
}

bool UserItemStrip::delete_item_at_mouse(int check) {
  const int c = cell_at(last_.x, last_.y);
  const int i = index_at(last_.x, last_.y);
  if (c < 0 || i < 0) return false;
  bool remove = false;
  if (check == kCheckAsk) {
    remove = fx_.confirm_delete();
    if (!remove) fx_.draw_flat(cells_[static_cast<size_t>(c)]);
  } else if (check == kCheckNoAsk) {
    remove = true;
  }
  if (remove) {
    items_.erase(items_.begin() + i);
    clamp_first();
    fx_.changed();
  } else {
    fx_.repaint();
  }
  return true;
}

void UserItemStrip::layout(int w, int h, int zoom) {
  zoom_ = zoom;
  if (h == 0) return;
  const Rect client{0, 0, w, h};
  if (client != cached_ || zoom != cached_zoom_) {
    cells_.clear();
    const double f = zoom_factor(zoom);
    const int s = zoom_trunc(kCellPicture * f);
    const int m = zoom_trunc(kZoneTwice * f) / 4;
    if (w > h && s < w - m) {
      const int top = (h - s) / 2;
      for (int k = 0;; ++k) {
        const int left = k * (s + kCellGap);
        cells_.push_back({left, top, left + s + 2, top + s + 1});
        // Cell k + 1 while k + 1 + trunc((k + 2) 29 f) < w - m.
        if (!(k + 1 + zoom_trunc((k + 2) * kCellPicture * f) < w - m)) break;
      }
    }
    cached_ = client;
    cached_zoom_ = zoom;
    const int zone = zoom_trunc(kCellPicture * f * 0.5);
    left_zone_ = {0, 0, zone, h};
    right_zone_ = {w - zone, 0, w, h};
  }
  clamp_first();
}

void UserItemStrip::clamp_first() {
  const int count = static_cast<int>(items_.size()), n = static_cast<int>(cells_.size());
  if (count - n < first_) first_ = count - n;
  if (first_ < 0) first_ = 0;
}

int UserItemStrip::cell_at(int x, int y) const {
  for (size_t c = 0; c < cells_.size(); ++c) {
    if (first_ + static_cast<int>(c) >= static_cast<int>(items_.size())) break;
    if (rect_contains(cells_[c], x, y)) return static_cast<int>(c);
  }
  return -1;
}

int UserItemStrip::index_at(int x, int y) const {
  const int c = cell_at(x, y);
  return c < 0 ? -1 : first_ + c;
}

void UserItemStrip::scroll(Scroll code, int thumb) {
  const int page = static_cast<int>(cells_.size());
  switch (code) {
    case Scroll::LineLeft: --first_; break;
    case Scroll::LineRight: ++first_; break;
    case Scroll::PageLeft: first_ -= page; break;
    case Scroll::PageRight: first_ += page; break;
    case Scroll::Thumb: first_ = thumb; break;
    case Scroll::Other: break;
  }
  clamp_first();
  fx_.repaint();
}

void UserItemStrip::scroll_by(int n) {
  first_ -= n;
  clamp_first();
  fx_.repaint();
}

void UserItemStrip::auto_scroll(int x, int y, uint32_t now) {
  if (scrolled_once_ && static_cast<uint32_t>(now - last_scroll_) < kUserItemScrollMs) return;
  scrolled_once_ = true;
  last_scroll_ = now;
  if (rect_contains(left_zone_, x, y)) scroll_by(1);
  else if (rect_contains(right_zone_, x, y)) scroll_by(-1);
}

bool UserItemStrip::set_insertion_at(int x, int y) {
  const int i = index_at(x, y);
  const int at = i >= 0 ? i : static_cast<int>(items_.size());
  if (at == insertion_) return false;
  insertion_ = at;
  fx_.repaint();
  return true;
}

bool UserItemStrip::drop(const PaletteItemRef& ref) {
  if (!IsValidPaletteItem(ref)) return false;
  if (dragging_) move_item(ref);
  else add_item(ref);
  return true;
}

void UserItemStrip::press(int x, int y) {
  fx_.release_palettes(kReleaseTemplate | kReleaseSymbol);
  mouse_down_ = true;
  press_ = {x, y};
  const int c = cell_at(x, y);
  if (c >= 0) fx_.draw_pressed(cells_[static_cast<size_t>(c)]);
}

void UserItemStrip::move(int x, int y) {
  last_ = {x, y};
  if (!fx_.has_document()) return;
  const int c = cell_at(x, y);
  if (c < 0) return;
  const Rect cell = cells_[static_cast<size_t>(c)];
  if (mouse_down_ && !dragging_ && !(Point{x, y} == press_)) {
    fx_.draw_flat(cell);
    const int i = index_at(x, y);
    if (i >= 0) {
      dragged_ = i;
      dragging_ = true;
      fx_.release_palettes(kReleaseAll);
      fx_.start_drag(items_[static_cast<size_t>(i)]);
      dragging_ = false;
      insertion_ = -1;
      fx_.repaint();
    }
    mouse_down_ = false;
  }
  if (cell != hover_) {
    fx_.draw_flat(hover_);
    fx_.draw_raised(cell);
    hover_ = cell;
  }
}

void UserItemStrip::release(int x, int y, bool alt, int check) {
  if (!fx_.has_document()) return;
  const int c = cell_at(x, y);
  if (alt) {
    last_ = {x, y};
    delete_item_at_mouse(check);
  } else if (mouse_down_ && Point{x, y} == press_ && index_at(x, y) >= 0) {
    const PaletteItemRef ref = items_[static_cast<size_t>(index_at(x, y))];
    if (fx_.insert_item(ref)) fx_.release_palettes(kReleaseAll);
    fx_.draw_flat(cells_[static_cast<size_t>(c)]);
  } else if (c >= 0) {
    fx_.draw_flat(cells_[static_cast<size_t>(c)]);
  }
  mouse_down_ = false;
}

// ---------------------------------------------------------------------------

std::vector<PaletteItemRef> UserItemStore::load(const std::string& path) {
  kept_ = false;
  if (path.empty()) return {};
  std::string text;
  const FileRead r = read_regular_file(path, text, kMaxListFileBytes);
  const int err = errno;
  if (r == FileRead::Missing) return {};
  std::vector<PaletteItemRef> items;
  if (r == FileRead::Ok && IsWholeUserItemList(text, &items)) return items;
  if (r != FileRead::Ok && r != FileRead::TooLarge) {
    kept_ = true;
    note_unreadable_at_start(path, unreadable_reason(r, err) +
                                       " It is left as it is: the user item palette starts empty, and items changed "
                                       "in this run are not kept.");
    return {};
  }
  // The records read exactly are used; the next write would drop the rest,
  // so the file as it was goes where no write replaces it.
  const std::string why = r == FileRead::TooLarge ? "It is larger than any list of palette items."
                          : items.empty()         ? "It holds no list of palette items the program can read."
                                                  : "It holds lines that are no palette items: the items it names "
                                                    "are shown, the rest is left out.";
  const std::string to = move_aside(path);
  if (to.empty()) {
    kept_ = true;
    note_unreadable_at_start(path, why + " It could not be moved aside: it is left as it is, and items changed in "
                                         "this run are not kept.");
  } else {
    note_unreadable_at_start(path, why + " The file as it was is kept as " + to + ".");
  }
  return items;
}

bool UserItemStore::save(const std::string& path, const std::vector<PaletteItemRef>& items) {
  if (kept_) return false;
  std::string error;
  if (!path.empty() && write_file_if_changed(path, FormatUserItemList(items), error)) {
    failed_ = false;
    return true;
  }
  if (!failed_ && report_)
    report_("The user item list could not be saved to \"" + path + "\"" + (error.empty() ? "." : ": " + error));
  failed_ = true;
  return false;
}

}  // namespace qv
