// The layout of the main window's bars between runs, without the toolkit:
// the three tool windows that always float (Clips, Color, Size), the four
// bars that dock at the top or bottom edge or float (Template, Symbol, User
// Item, main toolbar), and the 36 group bars torn off the two palettes.
//
// The frame's window side implements BarHost; this side decides what is
// written to the settings section "VEZudiriz" when the frame closes and what
// is floated, shown and created when it opens again. A bar whose window does
// not exist (the palette bars until their windows are registered) is left
// alone: none of its values is written, and its toggle command is grey.
#pragma once

#include "document/commands.h"

#include <array>
#include <string>

namespace qv {

enum class Bar : int { Tab, Clips, SizeInfo, Color, Template, Symbol, UserItem, EditBar };
constexpr int kBarCount = 8;

enum class DockSide : int { Float, Top, Bottom };

// Stored docking sides ("CPTemp", "CPSybl", "CurPos").
constexpr int kDockTopValue = 10240;     // 0x2800
constexpr int kDockBottomValue = 33280;  // 0x8200

struct BarRect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool operator==(const BarRect&) const = default;
};

constexpr int kGroupBarCount = 36;

// One palette group that can be torn off: its key in the settings, the
// palette it belongs to (0 template, 1 symbol), its button there and the
// picture of its items.
struct GroupBarRow {
  const char* key;
  int kind;
  int group;
  int bitmap;
};
// The 36 rows in the order the restore visits them.
const std::array<GroupBarRow, kGroupBarCount>& group_bar_table();
// The rows (indexes into the table) in the order the save and the show and
// hide walks visit them.
const std::array<int, kGroupBarCount>& group_bar_save_order();
// The row of (palette kind, group button), or -1.
int group_bar_row(int kind, int group);

// What the layout asks of the frame's windows. Rectangles are the bar's own
// window in screen pixels.
class BarHost {
 public:
  virtual ~BarHost() = default;
  virtual bool exists(Bar bar) const = 0;
  virtual BarRect window_rect(Bar bar) const = 0;
  virtual bool visible(Bar bar) const = 0;
  virtual bool floating(Bar bar) const = 0;
  // The edge a docked bar stands at (Float when it floats).
  virtual DockSide dock_side(Bar bar) const = 0;
  // Floats the bar with its floating frame's top-left corner at (x, y).
  virtual void float_at(Bar bar, int x, int y) = 0;
  virtual void show(Bar bar, bool on) = 0;
  // The palette-list zoom of the Template, Symbol and User Item bars.
  virtual void set_bar_zoom(Bar bar, int percent) { (void)bar, (void)percent; }

  virtual bool group_exists(int row) const = 0;
  virtual BarRect group_rect(int row) const = 0;
  virtual bool group_visible(int row) const = 0;
  virtual bool group_floating(int row) const = 0;
  // Makes the group bar's window (floating, docking off); false when it
  // cannot be made.
  virtual bool create_group(int row) = 0;
  virtual void show_group(int row, bool on) = 0;
  virtual void float_group(int row, int x, int y) = 0;
  virtual void destroy_group(int row) = 0;
  // Stored in the bar whether or not its window exists; a later creation
  // uses it.
  virtual void set_group_zoom(int row, int percent) = 0;

  // The union of all screens.
  virtual BarRect virtual_screen() const = 0;
  // The distance from a floating frame's top-left corner to the bar window
  // inside it, as the toolkit reports it.
  virtual void float_offset(int& dx, int& dy) const = 0;
  // The least size of the Clips window (its content plus the frame).
  virtual void clips_min_size(int& bx, int& by) const = 0;
  // The main window's outer rectangle on the screen; empty when not known.
  virtual BarRect main_rect() const { return {}; }
};

// What a host showed at one moment, for the saves: the bars' and group
// bars' windows, rectangles, visibility, floating state and docking sides
// as they were when it was taken. A minimized main window takes one as it
// goes: while it is minimized the window system moves and shrinks the
// floating frames, and a close then writes what the user last saw. It only
// answers: floating, showing and making windows do nothing.
class BarSnapshot : public BarHost {
 public:
  explicit BarSnapshot(const BarHost& host);

  bool exists(Bar bar) const override { return bar_(bar).exists; }
  BarRect window_rect(Bar bar) const override { return bar_(bar).rect; }
  bool visible(Bar bar) const override { return bar_(bar).visible; }
  bool floating(Bar bar) const override { return bar_(bar).floating; }
  DockSide dock_side(Bar bar) const override { return bar_(bar).side; }
  void float_at(Bar, int, int) override {}
  void show(Bar, bool) override {}

  bool group_exists(int row) const override { return group_(row).exists; }
  BarRect group_rect(int row) const override { return group_(row).rect; }
  bool group_visible(int row) const override { return group_(row).visible; }
  bool group_floating(int row) const override { return group_(row).floating; }
  bool create_group(int) override { return false; }
  void show_group(int, bool) override {}
  void float_group(int, int, int) override {}
  void destroy_group(int) override {}
  void set_group_zoom(int, int) override {}

  BarRect virtual_screen() const override { return screen_; }
  void float_offset(int& dx, int& dy) const override { dx = dx_, dy = dy_; }
  void clips_min_size(int& bx, int& by) const override { bx = bx_, by = by_; }
  BarRect main_rect() const override { return main_; }

 private:
  struct Seen {
    bool exists = false;
    BarRect rect;
    bool visible = false;
    bool floating = false;
    DockSide side = DockSide::Float;
  };
  const Seen& bar_(Bar bar) const;
  const Seen& group_(int row) const;

  std::array<Seen, kBarCount> bars_{};
  std::array<Seen, kGroupBarCount> groups_{};
  BarRect screen_, main_;
  int dx_ = 0, dy_ = 0, bx_ = 0, by_ = 0;
};

// The area floating windows are kept in: the virtual screen, 5 pixels down,
// less 50 at the right and 75 at the bottom.
BarRect floating_area(const BarRect& virtual_screen);
// The value moved into [low, high].
int ClampToAreaX(int x, const BarRect& area);
int ClampToAreaY(int y, const BarRect& area);

// Application-wide values the frames share (the palette zooms are stored).
struct BarState {
  int palette_list_zoom = 100;    // "PaletteIconList"
  int palette_window_zoom = 100;  // "PaletteIconWin"
  bool group_bars_hidden = false;
  bool group_bar_detached = false;
};
BarState& bar_state();
// Reads the two palette zooms (100, 150 or 200; others give 100) and clears
// the flags.
void LoadBarState();

class BarLayout {
 public:
  explicit BarLayout(BarHost& host) : host_(host) {}

  // ---- read before the bars are made
  // The Clips window's size: at least its least size, at most the screens.
  void ClipsCreateSize(int& w, int& h) const;
  // The edge the Template, Symbol or User Item bar is made docked at.
  DockSide CreationSide(Bar bar) const;

  // ---- the frame's close and creation
  void SaveToolWindowLayout();
  void SaveDockedBarLayout();
  // Floats, shows and hides the bars as stored (after they exist and the
  // docking bars are docked at their creation sides).
  void RestoreBarLayout();
  // Before the rest: the docking bars stored docked, shown or hidden as
  // stored; those stored floating stay hidden until RestoreBarLayout.
  void ShowDockedBars();

  // ---- group bars
  // Opens the group bar of a row with its floating frame at (x, y); a bar
  // that cannot be made leaves the group closed.
  void OpenGroupBar(int row, int x, int y);
  void SaveGroupBarLayout();
  void RestoreGroupBarLayout();
  void ShowDetachedGroupBars();
  void HideDetachedGroupBars();
  void CloseDetachedGroupBars();
  void SetPaletteWindowZoom(int percent);
  void SetPaletteListZoom(int percent);

  // Floats the tool windows, and the floating palette bars, at their first
  // places.
  void ResetLocations();
  // The first places (floating-frame points) of the Size, Color and Clips
  // windows, in that order: beside the main window where the screen has
  // room for them, clear of the main window and of each other (down the
  // side right of it, then in further columns, then along the strip below
  // it); a window that fits nowhere takes its classic point, moved with the
  // main window. Without a known main window, the classic points.
  std::array<BarRect, 3> FirstToolPlaces() const;

  // The frame's bar commands (toggles, group-bar commands, palette zooms,
  // reset); false for a command that is not one of them.
  bool update(int id, CmdUI& ui) const;
  bool run(int id);
  // The bar a toggle command acts on, or false.
  static bool toggle_bar(int id, Bar& bar);

 private:
  BarRect area() const { return floating_area(host_.virtual_screen()); }
  // A stored point made a floating frame's point inside the area.
  void float_stored(Bar bar, int px, int py);

  BarHost& host_;
};

}  // namespace qv
