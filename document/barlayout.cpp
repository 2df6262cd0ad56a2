/*
 * Turns bar windows into settings values and back, and carries out the menu commands that act on
 * them. The saves read the host and write the profile; the restores read the profile, correct each
 * point and hand it to the host. A stored point is the corner of the bar's own window, while the
 * host floats by the corner of the surrounding frame, so every restore of a stored point subtracts
 * the frame offset and then clamps. LoadBarState has to run before the group bars are restored,
 * because it clears the detached flag that opening them sets.
 */
#include "document/barlayout.h"
#include "platform/appsettings.h"
#include "platform/profile.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qv {

namespace {

// A row's index is its identity: the host's group calls take it, and kSaveOrder lists it. Moving
// or inserting a row therefore means renumbering kSaveOrder. Rows 0 to 17 are symbol groups and 18
// to 35 template groups, and no (kind, group) pair occurs twice, so group_bar_row has one answer
// at most. Each key also names two further values, the key followed by " x" and by " y".
constexpr std::array<GroupBarRow, kGroupBarCount> kGroupBars = {{
    {"Cup", 1, 3, 210},        {"Operator", 1, 10, 211},  {"ExOperator", 1, 11, 212}, {"Triang", 1, 7, 213},
    {"SArrow", 1, 2, 214},     {"Relation", 1, 5, 215},   {"NCup", 1, 4, 1573},       {"RelationB", 1, 12, 220},
    {"RelationC", 1, 6, 1574}, {"Logic", 1, 9, 218},      {"Ellipces", 1, 8, 217},    {"GreekA", 1, 0, 221},
    {"GreekB", 1, 1, 222},     {"GreekC", 1, 13, 223},    {"Shap", 1, 14, 1575},      {"Blkbd", 1, 15, 224},
    {"Callig", 1, 16, 225},    {"Frakt", 1, 17, 226},     {"Fence", 0, 0, 192},       {"Fraction", 0, 1, 193},
    {"Root", 0, 5, 194},       {"Subscript", 0, 2, 195},  {"Limit", 0, 9, 196},       {"Sum", 0, 7, 197},
    {"Integral", 0, 6, 198},   {"Product", 0, 8, 199},    {"Bar", 0, 10, 200},        {"ArrowA", 0, 11, 201},
    {"ArrowB", 0, 12, 202},    {"Matrix", 0, 13, 203},    {"Box", 0, 14, 204},        {"Not", 0, 4, 205},
    {"Accent", 0, 3, 206},     {"TSpace", 0, 15, 208},    {"AlignV", 0, 16, 209},     {"Align", 0, 17, 207},
}};

// "NCup" moves up behind "Cup", and "Align" in front of "TSpace".
constexpr std::array<int, kGroupBarCount> kSaveOrder = {0,  6,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11,
                                                       12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                       24, 25, 26, 27, 28, 29, 30, 31, 32, 35, 33, 34};

constexpr int kLeastClipsSide = 160;  // the least Clips size written

// The stored values of one of the docking bars.
struct DockKeys {
  Bar bar;
  const char* x;
  const char* y;
  const char* show;
  const char* floating;
  const char* side;  // null for the main toolbar
  // Used where no place is stored. Like the stored values they are points of the bar's window, not
  // of its frame.
  int def_x, def_y;
};
constexpr DockKeys kDockBars[] = {
    {Bar::Symbol, "Srx", "Sry", "SShow", "SymbolFloating", "CPSybl", 30, 305},
    {Bar::Template, "Trx", "Try", "TShow", "TempFloating", "CPTemp", 30, 250},
    {Bar::UserItem, "Urx", "Ury", "UShow", "UserFloating", "CurPos", 30, 360},
    {Bar::EditBar, "Erx", "Ery", "EShow", "EditFloating", nullptr, 30, 30},
};
// Null for the bars that never dock (Tab, Clips, SizeInfo, Color). Callers that dereference the
// result without a test pass only bars listed in kDockBars.
const DockKeys* dock_keys(Bar bar) {
  for (const DockKeys& k : kDockBars)
    if (k.bar == bar) return &k;
  return nullptr;
}

// First places of the tool windows (floating-frame points).
struct Place {
  Bar bar;
  int x, y;
};
// The same numbers stand as defaults in RestoreBarLayout's table; a change here needs the same
// change there.
constexpr Place kSizeInfoPlace{Bar::SizeInfo, 670, 80};
constexpr Place kClipsPlace{Bar::Clips, 740, 80};
constexpr Place kColorPlace{Bar::Color, 600, 270};
constexpr Place kFloatingPalettePlaces[] = {{Bar::Template, 30, 250}, {Bar::Symbol, 30, 305}, {Bar::UserItem, 30, 360}};

// The room left between a tool window's first place and its neighbours,
// and what a floating frame adds round its bar when the toolkit has not yet
// said (a title and thin borders).
constexpr int kToolGap = 6;
constexpr int kFrameTitleAllowance = 30;
constexpr int kFrameSideAllowance = 4;
// The main window of the classic first start, whose places the tool
// windows' classic points were chosen for.
constexpr int kClassicMainX = 1, kClassicMainY = 1;

// The comparisons are strict, so rectangles that only share an edge do not overlap: one that ends
// at x = 100 and one that starts there are clear of each other.
bool overlaps(const BarRect& a, const BarRect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
// Shared edges count as inside, so a window may reach exactly to the screen's border.
bool holds(const BarRect& outer, const BarRect& r) {
  return r.x >= outer.x && r.y >= outer.y && r.right() <= outer.right() && r.bottom() <= outer.bottom();
}

int rd(const char* key, int def) { return profile().get_int(kAppSection, key, def); }
void wr(const char* key, int value) { profile().write_int(kAppSection, key, value); }
void wr(const std::string& key, int value) { profile().write_int(kAppSection, key, value); }

// The zoom commands are checked by equality with 100, 150 or 200, so a stored 125, if let through,
// would leave none of the three checked.
int zoom_or_100(int z) { return z == 150 || z == 200 ? z : 100; }

}  // namespace

const std::array<GroupBarRow, kGroupBarCount>& group_bar_table() { return kGroupBars; }
const std::array<int, kGroupBarCount>& group_bar_save_order() { return kSaveOrder; }

int group_bar_row(int kind, int group) {
  for (int i = 0; i < kGroupBarCount; ++i)
    if (kGroupBars[static_cast<size_t>(i)].kind == kind && kGroupBars[static_cast<size_t>(i)].group == group) return i;
  return -1;
}

BarSnapshot::BarSnapshot(const BarHost& host)
    : screen_(host.virtual_screen()), main_(host.main_rect()) {
  host.float_offset(dx_, dy_);
  host.clips_min_size(bx_, by_);
  for (int i = 0; i < kBarCount; ++i) {
    const Bar bar = static_cast<Bar>(i);
    Seen& s = bars_[static_cast<size_t>(i)];
    s.exists = host.exists(bar);
    // The host is not asked about a window that does not exist; the entry keeps its defaults, and
    // the saves pass over it because exists stays false.
    if (!s.exists) continue;
    s.rect = host.window_rect(bar);
    s.visible = host.visible(bar);
    s.floating = host.floating(bar);
    s.side = host.dock_side(bar);
  }
  for (int row = 0; row < kGroupBarCount; ++row) {
    Seen& s = groups_[static_cast<size_t>(row)];
    s.exists = host.group_exists(row);
    if (!s.exists) continue;
    s.rect = host.group_rect(row);
    s.visible = host.group_visible(row);
    s.floating = host.group_floating(row);
  }
}

const BarSnapshot::Seen& BarSnapshot::bar_(Bar bar) const {
  // A static entry, so that the returned reference stays valid for an index outside the array. Its
  // exists is false, which reads as a bar without a window.
  static const Seen none;
  const int i = static_cast<int>(bar);
  return i >= 0 && i < kBarCount ? bars_[static_cast<size_t>(i)] : none;
}

const BarSnapshot::Seen& BarSnapshot::group_(int row) const {
  static const Seen none;
  return row >= 0 && row < kGroupBarCount ? groups_[static_cast<size_t>(row)] : none;
}

BarRect floating_area(const BarRect& s) {
  BarRect r;
  r.x = s.x;
  // A 1920 by 1080 screen at (0, 0) gives x from 0 to 1870 and y from 5 to 1010. As the clamps
  // move a frame's top-left corner, at least 50 by 70 pixels of screen remain right of and below
  // that corner.
  r.y = s.y + 5;
  r.w = s.w - 50;
  r.h = s.h - 75;
  return r;
}

// Moves a single coordinate and knows nothing of the window's size, so a wide window may still
// reach past the area's right edge.
int ClampToAreaX(int x, const BarRect& area) { return x < area.x ? area.x : (x > area.right() ? area.right() : x); }
int ClampToAreaY(int y, const BarRect& area) { return y < area.y ? area.y : (y > area.bottom() ? area.bottom() : y); }

BarState& bar_state() {
  static BarState s;
  return s;
}

void LoadBarState() {
  BarState& s = bar_state();
  s.palette_list_zoom = zoom_or_100(rd("PaletteIconList", 100));
  s.palette_window_zoom = zoom_or_100(rd("PaletteIconWin", 100));
  // The two flags are not stored. Every load starts with nothing hidden, and the detached flag
  // comes back only when a group bar is opened.
  s.group_bars_hidden = false;
  s.group_bar_detached = false;
}

void BarLayout::ClipsCreateSize(int& w, int& h) const {
  int bx = 0, by = 0;
  host_.clips_min_size(bx, by);
  w = std::max(rd("rMx2", bx), bx);
  h = std::max(rd("rMy2", 550), by);
  // A size stored on a larger screen still fits the screens there are now.
  const BarRect s = host_.virtual_screen();
  // The least size is applied last and wins over the screen: a stored 2000 on a screen 1280 wide
  // becomes 1280, but with a least width of 1400 it becomes 1400. A screen of width 0 sets no
  // upper limit.
  if (s.w > 0) w = std::max(std::min(w, s.w), bx);
  if (s.h > 0) h = std::max(std::min(h, s.h), by);
}

DockSide BarLayout::CreationSide(Bar bar) const {
  const DockKeys* k = dock_keys(bar);
  if (!k || !k->side) return DockSide::Top;
  // Only the exact bottom value gives Bottom; a missing or any other value gives Top.
  return rd(k->side, kDockTopValue) == kDockBottomValue ? DockSide::Bottom : DockSide::Top;
}

void BarLayout::SaveToolWindowLayout() {
  if (host_.exists(Bar::Clips)) {
    wr("MShow", host_.visible(Bar::Clips) ? 1 : 0);
    // Visibility is written in either case, but place and size only while the window floats, so
    // that the last floating place survives otherwise.
    if (host_.floating(Bar::Clips)) {
      const BarRect r = host_.window_rect(Bar::Clips);
      wr("TLx", r.x);
      wr("TLy", r.y);
      // A window shrunk to 40 by 300 is stored as 160 by 300.
      wr("rMx2", std::max(r.w, kLeastClipsSide));
      wr("rMy2", std::max(r.h, kLeastClipsSide));
    }
  }
  if (host_.exists(Bar::Color)) {
    wr("CShow", host_.visible(Bar::Color) ? 1 : 0);
    if (host_.floating(Bar::Color)) {
      const BarRect r = host_.window_rect(Bar::Color);
      wr("CLx", r.x);
      wr("CLy", r.y);
    }
  }
  if (host_.exists(Bar::SizeInfo)) {
    const BarRect r = host_.window_rect(Bar::SizeInfo);
    wr("SizeBarShow", host_.visible(Bar::SizeInfo) ? 1 : 0);
    wr("SzBx", r.x);
    wr("SzBy", r.y);
  }
}

void BarLayout::SaveDockedBarLayout() {
  for (const DockKeys& k : kDockBars) {
    if (!host_.exists(k.bar)) continue;
    const BarRect r = host_.window_rect(k.bar);
    wr(k.x, r.x);
    wr(k.y, r.y);
  }
  for (const DockKeys& k : kDockBars)
    if (host_.exists(k.bar)) wr(k.show, host_.visible(k.bar) ? 1 : 0);
  for (const DockKeys& k : kDockBars)
    if (host_.exists(k.bar)) wr(k.floating, host_.floating(k.bar) ? 1 : 0);
  // The docking sides in the order User Item, Symbol, Template; a floating
  // bar keeps the side it last stood at.
  for (Bar bar : {Bar::UserItem, Bar::Symbol, Bar::Template}) {
    if (!host_.exists(bar) || host_.floating(bar)) continue;
    const DockSide side = host_.dock_side(bar);
    // The side key is non-null for the three bars of this loop; the main toolbar has none and must
    // not be added to it. A side that is neither Top nor Bottom leaves the stored value as it was.
    if (side == DockSide::Top) wr(dock_keys(bar)->side, kDockTopValue);
    else if (side == DockSide::Bottom) wr(dock_keys(bar)->side, kDockBottomValue);
  }
  wr("OtherSize", 0);
}

void BarLayout::float_stored(Bar bar, int px, int py) {
  int dx = 0, dy = 0;
  host_.float_offset(dx, dy);
  // A window stored at (104, 130) with an offset of (4, 30) came from a frame at (100, 100), and
  // that is where the frame goes again. Without the subtraction the bar would creep right and down
  // at each start. A negative offset counts as 0.
  dx = std::max(dx, 0);
  dy = std::max(dy, 0);
  const BarRect a = area();
  host_.float_at(bar, ClampToAreaX(px - dx, a), ClampToAreaY(py - dy, a));
}

// Places the three windows one after another, each at the first spot that is on the screen and
// clear of the main window and of those already placed. The index in the result (0 Size, 1 Color,
// 2 Clips) is relied on by RestoreBarLayout and ResetLocations.
std::array<BarRect, 3> BarLayout::FirstToolPlaces() const {
  const Place classic[3] = {kSizeInfoPlace, kColorPlace, kClipsPlace};
  const BarRect main = host_.main_rect();
  const BarRect screen = host_.virtual_screen();
  int dx = 0, dy = 0;
  host_.float_offset(dx, dy);
  // The allowances step in only when both offsets are missing; one positive value is enough to
  // keep the host's pair.
  if (dx <= 0 && dy <= 0) {
    dx = kFrameSideAllowance;
    dy = kFrameTitleAllowance;
  }
  std::array<BarRect, 3> out{};
  std::vector<BarRect> taken;
  for (int i = 0; i < 3; ++i) {
    const Place& c = classic[i];
    const BarRect bar = host_.exists(c.bar) ? host_.window_rect(c.bar) : BarRect{};
    // A border of dx on the left, the right and the bottom, and the title's dy on top: a bar of
    // 200 by 100 with offsets 4 and 30 needs a frame of 208 by 134.
    BarRect frame{0, 0, bar.w + 2 * dx, bar.h + dy + dx};
    // The classic point, kept where it stands against the main window.
    const int mx = main.w > 0 ? main.x - kClassicMainX : 0, my = main.w > 0 ? main.y - kClassicMainY : 0;
    const BarRect a = area();
    // This is the fallback that stands when no spot below fits. With the main window at (101, 51)
    // the Size window's 670, 80 becomes 770, 130 before the clamp.
    frame.x = ClampToAreaX(c.x + mx, a);
    frame.y = ClampToAreaY(c.y + my, a);
    if (main.w > 0 && main.h > 0 && bar.w > 0 && bar.h > 0) {
      // The spots to try, best first: the top of the side right of the
      // main window, then right of and below each window placed so far,
      // then the start of the strip below the main window.
      // Not above the area stored places are kept in: the next start would
      // move the window down to it.
      const int top = std::max(main.y, a.y);
      std::vector<std::pair<int, int>> spots{{main.right() + kToolGap, top}};
      for (const BarRect& t : taken) {
        spots.emplace_back(t.x, t.bottom() + kToolGap);
        spots.emplace_back(t.right() + kToolGap, top);
      }
      spots.emplace_back(main.x, main.bottom() + kToolGap);
      // Right of the main window before below it; higher before lower;
      // nearer the main window before further.
      std::stable_sort(spots.begin(), spots.end(), [&](const auto& p, const auto& q) {
        const bool pr = p.first >= main.right(), qr = q.first >= main.right();
        if (pr != qr) return pr;
        // Right of the main window x is compared first, so a column is filled downwards before the
        // next one begins; below it y comes first, so the strip is filled sideways.
        return pr ? std::make_pair(p.first, p.second) < std::make_pair(q.first, q.second)
                  : std::make_pair(p.second, p.first) < std::make_pair(q.second, q.first);
      });
      // With the main window at (100, 100), 1000 by 700, a first frame of 208 by 134 goes to
      // (1106, 100). The next window finds that spot taken and tries (1106, 240), then (1320,
      // 100), and last (100, 806) below the main window.
      for (const auto& [x, y] : spots) {
        const BarRect r{x, y, frame.w, frame.h};
        if (!holds(screen, r) || overlaps(r, main)) continue;
        if (std::any_of(taken.begin(), taken.end(), [&](const BarRect& t) { return overlaps(r, t); })) continue;
        frame.x = x;
        frame.y = y;
        break;
      }
    }
    // Kept clear of what follows, with the gap.
    taken.push_back(BarRect{frame.x, frame.y, frame.w, frame.h});
    out[static_cast<size_t>(i)] = frame;
  }
  return out;
}

void BarLayout::RestoreBarLayout() {
  struct Tool {
    Bar bar;
    const char *x, *y, *show;
    int def_x, def_y;
    int first;  // the index of its first place
  };
  // The first places only where nothing is stored.
  std::array<BarRect, 3> first{};
  bool first_known = false;
  for (const Tool& t : {Tool{Bar::Clips, "TLx", "TLy", "MShow", 740, 80, 2},
                        Tool{Bar::Color, "CLx", "CLy", "CShow", 600, 270, 1},
                        Tool{Bar::SizeInfo, "SzBx", "SzBy", "SizeBarShow", 670, 80, 0}}) {
    if (!host_.exists(t.bar)) continue;
    // Stands for "nothing stored": a default that no real coordinate equals, so a missing key can
    // be told from any stored place.
    constexpr int kNone = -0x7fffffff;
    if (rd(t.x, kNone) == kNone && host_.main_rect().w > 0) {
      // Worked out once, at the first window that needs it, so that all the places used come from
      // the same run and stay clear of each other.
      if (!first_known) first = FirstToolPlaces();
      first_known = true;
      const BarRect& f = first[static_cast<size_t>(t.first)];
      // These are frame points already, so they go to the host directly; float_stored would
      // subtract the offset a second time.
      host_.float_at(t.bar, f.x, f.y);
    } else {
      float_stored(t.bar, rd(t.x, t.def_x), rd(t.y, t.def_y));
    }
    host_.show(t.bar, rd(t.show, 1) == 1);
  }
  for (Bar bar : {Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
    const DockKeys& k = *dock_keys(bar);
    if (!host_.exists(bar)) continue;
    const int px = rd(k.x, k.def_x), py = rd(k.y, k.def_y);
    // A bar not stored as floating is left docked where it was created, and its stored point goes
    // unused.
    if (rd(k.floating, 0) == 1) float_stored(bar, px, py);
    host_.show(bar, rd(k.show, 1) == 1);
  }
}

void BarLayout::ShowDockedBars() {
  for (Bar bar : {Bar::Template, Bar::Symbol, Bar::UserItem, Bar::EditBar}) {
    const DockKeys& k = *dock_keys(bar);
    // A bar stored as floating and shown is still hidden here, so that it is not seen docked
    // before RestoreBarLayout floats it.
    if (host_.exists(bar)) host_.show(bar, rd(k.floating, 0) != 1 && rd(k.show, 1) == 1);
  }
}

void BarLayout::OpenGroupBar(int row, int x, int y) {
  if (row < 0 || row >= kGroupBarCount) return;
  if (host_.group_exists(row)) {
    host_.show_group(row, true);
  } else if (!host_.create_group(row)) {
    // The group stays closed; nothing else depends on it.
    return;
  }
  // Reached only when a window exists, so a failed creation does not enable the hide and close
  // commands.
  bar_state().group_bar_detached = true;
  host_.float_group(row, x, y);
}

void BarLayout::SaveGroupBarLayout() {
  const bool hidden = bar_state().group_bars_hidden;
  for (int row : kSaveOrder) {
    const std::string key = kGroupBars[static_cast<size_t>(row)].key;
    // While the hide command is on, the detached bars are invisible but still open. The hidden
    // flag makes them count as open, or a close in that state would lose them all.
    if (host_.group_exists(row) && host_.group_floating(row) && (hidden || host_.group_visible(row))) {
      wr(key, 1);
      const BarRect r = host_.group_rect(row);
      wr(key + " x", r.x);
      wr(key + " y", r.y);
    } else {
      // The stored x and y of a closed bar are left as they were.
      wr(key, 0);
    }
  }
}

void BarLayout::RestoreGroupBarLayout() {
  const BarRect a = area();
  int dx = 0, dy = 0;
  host_.float_offset(dx, dy);
  dx = std::max(dx, 0);
  dy = std::max(dy, 0);
  for (int row = 0; row < kGroupBarCount; ++row) {
    const std::string key = kGroupBars[static_cast<size_t>(row)].key;
    if (profile().get_int(kAppSection, key, 0) != 1) continue;
    // A stored y of 10 less an offset of 30 gives -20, which the clamp moves to 5 on a screen that
    // starts at 0.
    const int y = ClampToAreaY(profile().get_int(kAppSection, key + " y", 10) - dy, a);
    const int x = ClampToAreaX(profile().get_int(kAppSection, key + " x", 10) - dx, a);
    OpenGroupBar(row, x, y);
  }
}

// Shows every floating group bar that is invisible, whatever hid it. The hidden flag is left to
// the caller, here and in HideDetachedGroupBars.
void BarLayout::ShowDetachedGroupBars() {
  for (int row : kSaveOrder)
    if (host_.group_exists(row) && host_.group_floating(row) && !host_.group_visible(row)) host_.show_group(row, true);
}

void BarLayout::HideDetachedGroupBars() {
  for (int row : kSaveOrder)
    if (host_.group_exists(row) && host_.group_floating(row) && host_.group_visible(row)) host_.show_group(row, false);
}

void BarLayout::CloseDetachedGroupBars() {
  HideDetachedGroupBars();
  for (int row = 0; row < kGroupBarCount; ++row)
    if (host_.group_exists(row)) host_.destroy_group(row);
  // Left set, this flag would make the next hide command, given after a new bar was opened, show
  // bars instead of hiding them.
  bar_state().group_bars_hidden = false;
  bar_state().group_bar_detached = false;
}

void BarLayout::SetPaletteWindowZoom(int percent) {
  // There is no existence test here: a closed group bar has to learn the zoom too, or it would
  // later open at the old one.
  for (int row = 0; row < kGroupBarCount; ++row) host_.set_group_zoom(row, percent);
}

void BarLayout::SetPaletteListZoom(int percent) {
  for (Bar bar : {Bar::Template, Bar::Symbol, Bar::UserItem}) {
    if (!host_.exists(bar)) continue;
    // Remembered so that a bar the user had hidden does not appear because of a zoom change.
    const bool was = host_.visible(bar);
    if (was) host_.show(bar, false);
    host_.set_bar_zoom(bar, percent);
    if (was) host_.show(bar, true);
  }
}

void BarLayout::ResetLocations() {
  // Taken before any window moves. The tools array below must keep the order of this result.
  const std::array<BarRect, 3> first = FirstToolPlaces();
  const Bar tools[3] = {Bar::SizeInfo, Bar::Color, Bar::Clips};
  for (int i : {0, 2, 1})
    if (host_.exists(tools[i])) host_.float_at(tools[i], first[static_cast<size_t>(i)].x, first[static_cast<size_t>(i)].y);
  // Docked palette bars stay docked. No setting is written here; the new places are stored by the
  // next save.
  for (const Place& p : kFloatingPalettePlaces)
    if (host_.exists(p.bar) && host_.floating(p.bar)) host_.float_at(p.bar, p.x, p.y);
}

// On false the bar argument is left untouched, so callers may read it only after true.
bool BarLayout::toggle_bar(int id, Bar& bar) {
  switch (id) {
    case ID_TAB_BAR: bar = Bar::Tab; return true;
    case ID_CLIPS_WINDOW: bar = Bar::Clips; return true;
    case ID_COLOR_WINDOW: bar = Bar::Color; return true;
    case ID_SIZE_INFO_WINDOW: bar = Bar::SizeInfo; return true;
    case ID_TEMPLATE_BAR: bar = Bar::Template; return true;
    case ID_SYMBOL_BAR: bar = Bar::Symbol; return true;
    case ID_USER_ITEM_BAR: bar = Bar::UserItem; return true;
    case ID_VIEW_TOOLBAR: bar = Bar::EditBar; return true;
    default: return false;
  }
}

bool BarLayout::update(int id, CmdUI& ui) const {
  const BarState& s = bar_state();
  Bar bar;
  if (toggle_bar(id, bar)) {
    // A bar without a window is grey and unchecked, and its visibility is not asked for.
    ui.enabled = host_.exists(bar);
    ui.checked = ui.enabled && host_.visible(bar);
    return true;
  }
  switch (id) {
    case ID_NUDGE_WINDOW:
    case ID_MATH_INPUT_PANEL:
      // No nudge window is made, and handwriting input has no backend here.
      ui.enabled = false;
      ui.checked = false;
      return true;
    case ID_HIDE_DETACHED: {
      bool any = false;
      for (int row = 0; row < kGroupBarCount && !any; ++row) any = host_.group_exists(row);
      // The flag alone is not enough: it stays set after a bar is opened, so the command also
      // needs a group window that still exists.
      ui.enabled = s.group_bar_detached && any;
      ui.checked = s.group_bars_hidden;
      return true;
    }
    case ID_CLOSE_DETACHED:
      ui.enabled = s.group_bar_detached;
      return true;
    case ID_RESET_LOCATIONS:
      return true;
    default:
      break;
  }
  if (id >= ID_PALETTE_LIST_100 && id <= ID_PALETTE_LIST_100 + 2) {
    // The three command ids must be consecutive: offsets 0, 1 and 2 stand for 100, 150 and 200
    // percent.
    ui.checked = s.palette_list_zoom == 100 + 50 * (id - ID_PALETTE_LIST_100);
    return true;
  }
  if (id >= ID_PALETTE_WIN_100 && id <= ID_PALETTE_WIN_100 + 2) {
    ui.checked = s.palette_window_zoom == 100 + 50 * (id - ID_PALETTE_WIN_100);
    return true;
  }
  return false;
}

bool BarLayout::run(int id) {
  BarState& s = bar_state();
  Bar bar;
  if (toggle_bar(id, bar)) {
    // A toggle for a missing bar does nothing but still counts as handled, so the caller does not
    // look further for the command.
    if (host_.exists(bar)) host_.show(bar, !host_.visible(bar));
    return true;
  }
  switch (id) {
    case ID_NUDGE_WINDOW:
    case ID_MATH_INPUT_PANEL:
      return true;
    case ID_HIDE_DETACHED:
      if (s.group_bars_hidden) ShowDetachedGroupBars();
      else HideDetachedGroupBars();
      // Flipped after the walk, because the branch above depends on the old value.
      s.group_bars_hidden = !s.group_bars_hidden;
      return true;
    case ID_CLOSE_DETACHED:
      CloseDetachedGroupBars();
      return true;
    case ID_RESET_LOCATIONS:
      ResetLocations();
      return true;
    default:
      break;
  }
  if (id >= ID_PALETTE_LIST_100 && id <= ID_PALETTE_LIST_100 + 2) {
    s.palette_list_zoom = 100 + 50 * (id - ID_PALETTE_LIST_100);
    // Stored at once rather than with the layout, so the choice does not depend on a later save.
    wr("PaletteIconList", s.palette_list_zoom);
    SetPaletteListZoom(s.palette_list_zoom);
    return true;
  }
  if (id >= ID_PALETTE_WIN_100 && id <= ID_PALETTE_WIN_100 + 2) {
    s.palette_window_zoom = 100 + 50 * (id - ID_PALETTE_WIN_100);
    wr("PaletteIconWin", s.palette_window_zoom);
    HideDetachedGroupBars();
    SetPaletteWindowZoom(s.palette_window_zoom);
    ShowDetachedGroupBars();
    return true;
  }
  return false;
}

}  // namespace qv
