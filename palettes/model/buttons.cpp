#include "palettes/model/buttons.h"

namespace qv {

namespace {
bool has_area(const Rect& r) { return r.right != r.left && r.bottom != r.top; }
}  // namespace

bool PaletteButtons::open_popup_at(int x, int y) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (static_cast<int>(i) == active_ || !rect_contains(buttons_[i], x, y)) continue;
    active_ = static_cast<int>(i);
    fx_.show_popup(active_, buttons_[i]);
    fx_.draw_pressed(buttons_[i]);
    return true;
  }
  return false;
}

void PaletteButtons::press(int x, int y, uint32_t now, bool ctrl) {
  if (ctrl) {
    tear_off(x, y);
    return;
  }
  // Every other palette's popup closes first.
  fx_.release_palettes(kReleaseAll & ~(kind_ == kTemplatePaletteKind ? kReleaseTemplate : kReleaseSymbol));
  // A group that is open closes, however it was opened: by a press here or
  // by the Vane key, which opens a group without counting it as pressed.
  if (popup_open_ || active_ >= 0) {
    release_button();
    return;
  }
  open_popup_at(x, y);
  press_time_ = now;
  hover_ = kNoRect;
  // Also off the buttons: the next press anywhere closes.
  popup_open_ = true;
}

void PaletteButtons::release(uint32_t now) {
  if (popup_open_ && static_cast<uint32_t>(now - press_time_) > kPopupHoldMs) release_button();
}

void PaletteButtons::move(int x, int y) {
  const int i = HitButton(buttons_, x, y);
  const Rect hit = i >= 0 ? buttons_[static_cast<size_t>(i)] : kNoRect;
  if (popup_open_) {
    if (i >= 0 && hit != hover_) {
      fx_.draw_flat(hover_);
      hover_ = hit;
    }
    // Moving along the row switches the open popup to the group under it.
    open_popup_at(x, y);
    return;
  }
  // A group the Vane key opened keeps its button pressed: the hover frame
  // neither covers nor erases it.
  const bool vane_group = active_ >= 0 && active_ < static_cast<int>(buttons_.size());
  const Rect pressed = vane_group ? buttons_[static_cast<size_t>(active_)] : kNoRect;
  auto unhover = [&] {
    if (!vane_group || hover_ != pressed) fx_.draw_flat(hover_);
  };
  if (i >= 0 && hit != hover_) {
    unhover();
    hover_ = hit;
    if (!vane_group || hit != pressed) fx_.draw_raised(hit);
  }
  if (hit != hover_) {
    unhover();
    hover_ = hit;
  }
}

void PaletteButtons::right_press(int x, int y) {
  const int i = HitButton(buttons_, x, y);
  if (i >= 0) fx_.draw_pressed(buttons_[static_cast<size_t>(i)]);
}

bool PaletteButtons::press_button_at(int x, int y) {
  if (!open_popup_at(x, y)) return false;
  fx_.draw_popup_key_letters();
  return true;
}

void PaletteButtons::release_button() {
  const int was_active = active_;
  popup_open_ = false;
  active_ = -1;
  fx_.hide_popup();
  // The button of the popup no longer looks pressed, wherever the mouse is.
  if (was_active >= 0 && was_active < static_cast<int>(buttons_.size()) &&
      buttons_[static_cast<size_t>(was_active)] != hover_)
    fx_.draw_flat(buttons_[static_cast<size_t>(was_active)]);
  if (has_area(hover_)) fx_.draw_flat(hover_);
}

void PaletteButtons::tear_off(int x, int y) {
  const int i = HitButton(buttons_, x, y);
  if (i >= 0) {
    fx_.draw_flat(buttons_[static_cast<size_t>(i)]);
    fx_.tear_off(i, buttons_[static_cast<size_t>(i)]);
  }
  fx_.release_palettes(kReleaseAll);
}

// ---------------------------------------------------------------------------

void ItemWindow::press(int x, int y) {
  pressed_ = true;
  press_point_ = {x, y};
  fx_.focus_view();
  const int item = item_at(x, y);
  if (item >= 0) fx_.draw_pressed(fx_.cell_rect(item));
}

void ItemWindow::release(int x, int y, bool alt) {
  const int item = item_at(x, y);
  if (item < 0) {
    pressed_ = false;
    return;
  }
  fx_.draw_flat(fx_.cell_rect(item));
  const PaletteItemRef ref{kind_, group_, item};
  if (alt) {
    fx_.add_user_item(ref);
    fx_.release_palettes(kReleaseAll);
  } else if (kind_ == kTemplatePaletteKind || kind_ == kSymbolPaletteKind) {
    // Without an active document or view nothing is inserted and nothing
    // closes.
    if (fx_.insert_item(ref)) fx_.release_palettes(kReleaseAll);
  }
  pressed_ = false;
}

void ItemWindow::move(int x, int y) {
  const int item = item_at(x, y);
  if (item < 0) return;
  const Rect cell = fx_.cell_rect(item);
  if (!pressed_ || dragging_ || (Point{x, y} == press_point_)) {
    if (cell != hover_) {
      fx_.draw_raised(cell);
      fx_.draw_flat(hover_);
      hover_ = cell;
    }
    return;
  }
  // Pressed and moved by any distance: the item under the mouse is dragged.
  fx_.draw_flat(cell);
  dragging_ = true;
  drag_failed = !fx_.start_drag(PaletteItemRef{kind_, group_, item});
  dragging_ = false;
  pressed_ = false;
}

}  // namespace qv
