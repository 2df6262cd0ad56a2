// The sizes the docking tool bars ask for, without any window: the base
// bar of the palette, Clips and Color windows (one size per docking state),
// the zoomed variant of the palette bars, the torn-off group bar around an
// item grid, and where a bar places its palette or tab strip.
//
// The window side (wxAUI panes) feeds these sizes to its panes. A docked
// group bar draws a frame of its own (gripper with close and float boxes,
// and a sizing edge on the side that faces the document); its geometry,
// hit test and sizing tracker are here too.
#pragma once

#include "platform/region.h"

namespace qv {

struct BarSize {
  int cx = 0, cy = 0;
  bool operator==(const BarSize&) const = default;
};

// Where a bar stands.
enum class BarDock { Floating, Top, Bottom, Left, Right };
inline bool IsHorzDock(BarDock d) { return d == BarDock::Top || d == BarDock::Bottom; }

// The extents of the frame's dock bars that docked bars stretch to.
struct DockExtents {
  int top_width = 0;    // width of the top dock bar
  int left_height = 0;  // height of the left dock bar
};

// The layout ask of a bar (CalcFixedLayout): `stretch` asks for the
// greatest length, `horz` the orientation of a floating bar.
struct LayoutAsk {
  bool stretch = false;
  bool horz = true;
  BarDock dock = BarDock::Top;
  DockExtents extents;
};

inline constexpr int kStretchExtent = 32767;
inline constexpr int kBarInitialSize = 150;
inline constexpr int kBarMinSize = 32;

// The base of the docking tool windows: one size per docking state.
class OccupiedBarSizes {
 public:
  // Creation with an initial size (cx, cy): horizontal (cx, cy), vertical
  // (cy, cx), floating (cx, cy).
  void create(int cx, int cy) {
    horz = {cx, cy};
    vert = {cy, cx};
    floating = {cx, cy};
  }
  void set_min_size(int cx, int cy) { min = {cx, cy}; }
  // The size asked for: floating, the floating size (turned when not
  // horizontal); docked at the top or bottom, (A, horizontal cy); at a
  // side, (vertical cx, B). A is 32767 when stretching, else the top dock
  // bar's width + 4; B the same with the left dock bar's height.
  BarSize fixed_layout(const LayoutAsk& ask) const;

  BarSize min{kBarMinSize, kBarMinSize};
  BarSize horz{kBarInitialSize, kBarInitialSize};
  BarSize vert{kBarInitialSize, kBarInitialSize};
  BarSize floating{kBarInitialSize, kBarInitialSize};
};

// The palette bars scale the base sizes by their zoom (nearest), each with
// its own stretch extents.
enum class PaletteBarKind { Template, Symbol, UserItem };
BarSize PaletteBarLayout(PaletteBarKind kind, const OccupiedBarSizes& sizes, int zoom, const LayoutAsk& ask);

// The initial sizes and titles the main window makes its bars with.
struct PaletteBarSpec {
  const char* title;
  int cx, cy;
};
inline constexpr PaletteBarSpec kTemplateBarSpec{"Template", 615, 44};
inline constexpr PaletteBarSpec kSymbolBarSpec{"Symbol", 615, 44};
inline constexpr PaletteBarSpec kUserItemBarSpec{"UserItem", 620, 60};
inline constexpr PaletteBarSpec kTabBarSpec{"Tab", 600, 75};

// Where a palette goes in its bar's client area (cx, cy): (x0, 2) with size
// (cx - d - 8, cy - 4) when wider than high, else (2, x0) with size
// (cx - 4, cy - d - 12); x0 = 4 floating else 8, d = 0 floating else 4.
// Empty when either side is 0.
Rect PlacePalette(int cx, int cy, bool floating);
// Where the tabbed bar puts its tab strip: docked at the top or bottom
// (x0, 2) with size (cx - d - 4, cy - 4), else (2, x0) with size
// (cx - 4, cy - d - 4).
Rect PlaceTabStrip(int cx, int cy, BarDock dock);

// The torn-off group bar: sizes from its item grid (W, H): horizontal
// (W, 6 + 3 + H), vertical (6 + 3 + W, H), floating (W, H).
class FloatBarSizes {
 public:
  void create(int grid_w, int grid_h);
  // A zoom change recomputes the sizes only once the bar was made.
  void set_grid(int grid_w, int grid_h) {
    if (created) create(grid_w, grid_h);
  }
  BarSize fixed_layout(const LayoutAsk& ask) const;
  // Committing a floating length, or asking for one in y or x.
  BarSize commit_length(int length);
  BarSize length_in_y(int length);
  BarSize length_in_x(int length) const;
  // The end of a sizing drag on the docked edge: the old size a (horizontal
  // cy at the top or bottom, else vertical cx) grows by the tracker's move
  // towards the inside, kept within [minimum, a + frame extent]. A
  // cancelled drag keeps the old size.
  void end_tracking(BarDock dock, int start, int end, int frame_extent, bool cancelled);

  static constexpr int kEdge = 6;
  static constexpr int kBorder = 3;
  static constexpr int kGripper = 20;
  BarSize min{kBarMinSize, kBarMinSize};
  BarSize horz{200, 200};
  BarSize vert{200, 200};
  BarSize floating{200, 200};
  bool created = false;
};

// The frame a docked group bar draws around its item grid, in window
// coordinates with the window's top-left at (0, 0). Floating, the client is
// the whole window and the other parts are empty.
struct FloatBarFrame {
  Rect client;
  Rect edge;  // the sizing edge, kEdge pixels on the side facing the document
  Rect gripper, close_box, float_box;
  Rect grip_lines[2];
};
FloatBarFrame FloatBarFrameLayout(int width, int height, BarDock dock);

// What a point of a group bar's window is over; the boxes win over the
// gripper, the gripper over the edge. Floating, every point is `None` (the
// floating frame's own title bar does the work).
// Client: the bar's own client area, which the item grid fills.
enum class BarHit { None, Close, Float, Gripper, Edge, Client };
BarHit FloatBarHitTest(const FloatBarFrame& frame, BarDock dock, int x, int y);

// The sizing tracker of a docked group bar's edge, in the bar's window
// coordinates. It follows the pointer across the edge only (y docked at the
// top or bottom, x at a side); the end hands the start and end centres to
// FloatBarSizes::end_tracking.
class EdgeTracker {
 public:
  void start(const FloatBarFrame& frame, BarDock dock);
  void move(int x, int y);
  // Ends the drag (cancelled when the pointer's capture went elsewhere)
  // and applies it to the sizes; false when no drag was going on.
  bool end(FloatBarSizes& sizes, int frame_extent, bool cancelled);
  bool tracking() const { return tracking_; }
  const Rect& rect() const { return rect_; }

 private:
  Rect rect_;
  BarDock dock_ = BarDock::Floating;
  int start_x_ = 0, start_y_ = 0;
  bool tracking_ = false;
};

}  // namespace qv
