// The press, release and move rules of a palette's group buttons and of
// the item windows (popup and torn-off grid), as state machines without
// any window. The window code feeds them mouse events with the time of
// each (milliseconds of a 32-bit tick count, injected so that tests drive
// the clock) and does what the machine asks through its effects.
#pragma once

#include "palettes/model/geometry.h"
#include "palettes/model/tables.h"

#include <cstdint>
#include <vector>

namespace qv {

// ReleasePaletteButtons flags.
inline constexpr int kReleaseTemplate = 1;
inline constexpr int kReleaseSymbol = 2;
inline constexpr int kReleaseUserItems = 4;
inline constexpr int kReleaseAll = 255;

// A popup stays open when the button goes up within this time of the press
// that opened it (a click), and closes when it was held longer.
inline constexpr uint32_t kPopupHoldMs = 500;

// What a palette asks of its window and of the main window.
class PaletteEffects {
 public:
  virtual ~PaletteEffects() = default;
  // Shows the popup of `group` at the button's anchor (PopupAnchor).
  virtual void show_popup(int group, const Rect& button) = 0;
  virtual void hide_popup() = 0;
  virtual void draw_popup_key_letters() {}
  virtual void draw_pressed(const Rect& r) = 0;
  virtual void draw_raised(const Rect& r) = 0;
  virtual void draw_flat(const Rect& r) = 0;
  // ReleasePaletteButtons on the main window.
  virtual void release_palettes(int flags) = 0;
  // Opens the floating group bar of (kind, group) at the button's anchor.
  virtual void tear_off(int group, const Rect& button) = 0;
};

class PaletteButtons {
 public:
  PaletteButtons(int kind, PaletteEffects& fx) : kind_(kind), fx_(fx) {}

  // Lays the buttons out for a client height at a zoom (the window does it
  // when it paints after a zoom or size change).
  void layout(int height, int zoom) { buttons_ = LayoutButtons(kPaletteGroups, height, zoom); }
  const std::vector<Rect>& buttons() const { return buttons_; }

  // Mouse input; `now` is the tick count in milliseconds.
  void press(int x, int y, uint32_t now, bool ctrl);
  void release(uint32_t now);
  void move(int x, int y);
  void right_press(int x, int y);
  void right_release(int x, int y) { tear_off(x, y); }
  // The view's Vane key: opens the group under the point without marking
  // the popup as opened by the mouse; false on no button or on the open one.
  bool press_button_at(int x, int y);
  // Closes the popup (ReleasePaletteButtons, a second press, a long hold).
  void release_button();

  int kind() const { return kind_; }
  bool popup_open() const { return popup_open_; }
  int active() const { return active_; }
  const Rect& hover() const { return hover_; }

 private:
  bool open_popup_at(int x, int y);
  void tear_off(int x, int y);

  int kind_;
  PaletteEffects& fx_;
  std::vector<Rect> buttons_;
  bool popup_open_ = false;
  uint32_t press_time_ = 0;
  int active_ = -1;
  Rect hover_ = kNoRect;
};

// What an item window (popup or floating grid) asks of its window and of
// the program.
class ItemWindowEffects {
 public:
  virtual ~ItemWindowEffects() = default;
  virtual Rect cell_rect(int item) const = 0;
  virtual void focus_view() {}
  virtual void draw_pressed(const Rect& r) = 0;
  virtual void draw_raised(const Rect& r) = 0;
  virtual void draw_flat(const Rect& r) = 0;
  // Adds the item to the user item palette (Alt held).
  virtual void add_user_item(const PaletteItemRef& ref) = 0;
  // Inserts the item into the active document; false when there is no
  // active document or view (then nothing closes).
  virtual bool insert_item(const PaletteItemRef& ref) = 0;
  virtual void release_palettes(int flags) = 0;
  // A modal drag of the item; false when the data could not be offered
  // (the window then shows the clipboard message).
  virtual bool start_drag(const PaletteItemRef& ref) = 0;
};

class ItemWindow {
 public:
  ItemWindow(ItemWindowEffects& fx) : fx_(fx) {}

  void set_source(int kind, int group) {
    kind_ = kind;
    group_ = group;
  }
  // The grid and client size the hit test uses.
  void set_grid(const ItemGrid& g, int client_w, int client_h) {
    grid_ = g;
    client_w_ = client_w;
    client_h_ = client_h;
  }
  void clear_hover() { hover_ = kNoRect; }

  int item_at(int x, int y) const { return HitItem(grid_, client_w_, client_h_, x, y); }
  void press(int x, int y);
  // A release over the window, whether or not the press was in it.
  void release(int x, int y, bool alt);
  void move(int x, int y);

  bool pressed() const { return pressed_; }
  bool dragging() const { return dragging_; }
  const Rect& hover() const { return hover_; }
  // Set when a drag could not be started; the window shows the message.
  bool drag_failed = false;

 private:
  ItemWindowEffects& fx_;
  ItemGrid grid_;
  int client_w_ = 0, client_h_ = 0;
  int kind_ = 0, group_ = 0;
  bool pressed_ = false;
  bool dragging_ = false;
  Point press_point_;
  Rect hover_ = kNoRect;
};

}  // namespace qv
