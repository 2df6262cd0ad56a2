// The view's mouse and drop handling: clicks place the caret, drags select
// (scrolling by 5 pixels a tick at the window's edges), a drag that starts
// inside the selection carries the equation out, double clicks select runs
// and boxes, Ctrl+wheel zooms, and drops paste.
#include "core/ceq.h"
#include "core/qvfwriter.h"
#include "document/doc.h"
#include "document/oletranslate.h"
#include "document/view.h"
#include "editor/copy_actions.h"
#include "editor/paste.h"
#include "platform/clipboard.h"
#include "platform/codepage.h"
#include "platform/host.h"
#include "platform/region.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace qv;

namespace {

// How far a tick of the mouse timer scrolls while the pointer is held at or
// beyond an edge of the window.
constexpr int kEdgeScroll = 5;
constexpr int kMouseTimerMs = 10;
// Zoom limits and steps of Ctrl+wheel (Shift for the small step).
constexpr int kWheelZoomMin = 100;
constexpr int kWheelZoomMax = 400;
constexpr int kWheelZoomStep = 100;
constexpr int kWheelZoomSmallStep = 10;
// What the program's drags put on the clipboard.
constexpr uint32_t kDragFlags = 0xFF;
// A palette item: kind, group and item, each 32 bits.
constexpr size_t kItemBytes = 12;

int32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return static_cast<int32_t>(v);
}

}  // namespace

bool CQuillvaneView::IsPointInSelection(int x, int y) const {
  return sel_region && sel_region->contains(x, y);
}

void CQuillvaneView::PlaceCaretAtPoint(int x, int y) {
  if (window && blink_running) window->stop_timer(kTimerCaret);
  blink_running = false;
  HideCaret();
  doc->set_caret_at_point(mypoint(x + doc->scroll_pos.x, y + doc->scroll_pos.y));
  RenderAndPaint(false);
  doc->SetModifiedFlag(doc->modified != 0);
  if (window) {
    window->start_timer(kTimerCaret, window->caret_blink_time());
    blink_running = true;
    window->start_timer(kTimerMouse, kMouseTimerMs);
  }
  drag_armed = false;
}

void CQuillvaneView::OnLButtonDown(int x, int y, const key_state& keys) {
  doc->keys = keys;
  const Margins m = margins();
  x -= m.left;
  y -= m.top;
  if (keys.shift) {
    doc->extending = 1;
    if (!doc->block_mode) {
      doc->anchor_box = doc->caret_box;
      doc->anchor_node = doc->caret_node;
    }
    doc->extend_selection_to_point(mypoint(x + doc->scroll_pos.x, y + doc->scroll_pos.y));
    doc->extending = 0;
    RenderAndPaint(false);
    return;
  }
  // The selection region is in the equation's window coordinates, as the
  // point now is.
  if (!IsPointInSelection(x, y) || drag_armed) {
    selecting = true;
    drag_armed = false;
    PlaceCaretAtPoint(x, y);
    doc->app_key_state = 0;
  } else {
    drag_armed = true;
    press_x = x;
    press_y = y;
  }
}

void CQuillvaneView::OnLButtonUp() {
  selecting = false;
  if (window) window->stop_timer(kTimerMouse);
  doc->anchor_box = doc->anchor_node = nullptr;
  doc->attributes_stale = 1;
  doc->update_current_attributes();
}

void CQuillvaneView::OnLButtonDblClk(int x, int y, const key_state& keys) {
  doc->keys = keys;
  if (window && blink_running) window->stop_timer(kTimerCaret);
  blink_running = false;
  HideCaret();
  if (!doc->double_click_toggle) {
    const Margins m = margins();
    doc->set_caret_at_point(mypoint(x - m.left + doc->scroll_pos.x, y - m.top + doc->scroll_pos.y));
    doc->select_run();
    doc->double_click_toggle = 1;
  } else {
    doc->select_box();
    doc->double_click_toggle = 0;
  }
  drag_armed = false;
  RenderAndPaint(false);
}

void CQuillvaneView::OnMouseMove(int x, int y, bool left_down) {
  const Margins m = margins();
  x -= m.left;
  y -= m.top;
  if (drag_armed && left_down && (x != press_x || y != press_y)) {
    mystring out;
    if (ceqn_export_mgr::write_selection(doc, out) && !out.empty()) {
      dragging_out = true;
      if (run_clipboard_writer(*doc, out.str(), kDragFlags)) {
        if (window) window->run_drag();
      } else {
        host().message_box("Could not register Quillvane equation to the Clipboard.", "", MB_OK);
      }
      dragging_out = false;
    }
    drag_armed = false;
    return;
  }
  if (!selecting || !left_down || !window || !doc->root) return;
  // The engine's view is the window less the margins: the pointer in a
  // margin or beyond it scrolls that way while the equation goes on there.
  const int w = doc->view_rect.width(), h = doc->view_rect.height();
  const mypoint before = doc->scroll_pos;
  const myrect area = doc->get_picture_area();
  const bool wider = area.width() > w, taller = area.height() > h;
  bool edge = false;
  if (x <= 0) {
    if (wider) doc->scroll_by(-kEdgeScroll, 0);
    edge = true;
  } else if (x >= w) {
    if (wider) doc->scroll_by(kEdgeScroll, 0);
    edge = true;
  }
  if (y <= 0) {
    if (taller) doc->scroll_by(0, -kEdgeScroll);
    edge = true;
  } else if (y >= h) {
    if (taller) doc->scroll_by(0, kEdgeScroll);
    edge = true;
  }
  if (edge && doc->scroll_pos == before) return;
  if (!edge && x == last_x && y == last_y) return;
  last_x = x;
  last_y = y;
  const int cx = std::clamp(x, 0, std::max(w, 0));
  const int cy = std::clamp(y, 0, std::max(h, 0));
  doc->extend_selection_to_point(mypoint(cx + doc->scroll_pos.x, cy + doc->scroll_pos.y));
  SyncScrollBars();
  RenderAndPaint(false);
}

bool CQuillvaneView::OnMouseWheelZoom(int delta, const key_state& keys) {
  if (!keys.ctrl || !doc->root) return false;
  const int step = keys.shift ? kWheelZoomSmallStep : kWheelZoomStep;
  const int rate = doc->view_rate + (delta > 0 ? step : -step);
  // A rate set above the wheel's range elsewhere can still be lowered.
  const bool allowed = rate >= kWheelZoomMin && (rate <= kWheelZoomMax || rate < doc->view_rate);
  if (!allowed) return true;
  HideCaret();
  doc->set_view_rate(rate);
  ceqn::change_flags_deep(doc->root, kCeqNew | kCeqForce, true);
  ceqn::change_flags_deep(doc->root, kCeqLaidOut | kCeqDrawn, false);
  doc->relayout_full(doc->root);
  doc->update_caret_rect();
  doc->remember_caret_x();
  doc->scroll_caret_into_view();
  SyncScrollBars();
  RenderAndPaint(true);
  return true;
}

bool CQuillvaneView::CanDrop(bool offers_files, bool offers_text) const {
  if (dragging_out || offers_files) return false;
  if (offers_text) return true;
  Clipboard& cb = clipboard();
  return cb.offers(kClipNative) || cb.offers(kClipItem);
}

void CQuillvaneView::PasteDropped(const std::string* text, const std::string* qvf, const std::string* utf8) {
  doc->paste_modes = {};
  doc->paste_modes.drop_text = text;
  doc->paste_modes.drop_utf8 = utf8;
  doc->paste_modes.drop_qvf = qvf;
  doc->paste();
  doc->paste_modes = {};
  doc->SetModifiedFlag(doc->modified != 0);
  doc->scroll_caret_into_view();
  doc->OnRefresh();
}

bool CQuillvaneView::DropText(const std::string& text) {
  std::string taken = text.substr(0, std::min(text.size(), kDropTextMax));
  separate_at_nuls(taken);
  PasteDropped(&taken, nullptr);
  return true;
}

bool CQuillvaneView::DropUtf8Text(std::string_view dropped) {
  std::string utf8(dropped);
  separate_at_nuls(utf8);
  // At most kDropTextMax characters, cut where a character starts.
  size_t end = 0;
  for (size_t n = 0; end < utf8.size() && n < kDropTextMax; ++n) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  }
  const std::string taken(utf8.substr(0, end));
  std::string text = qv::utf8_to_narrow(taken);
  if (text.size() > kDropTextMax) text.resize(kDropTextMax);
  PasteDropped(&text, nullptr, &taken);
  return true;
}

bool CQuillvaneView::DropObject(const DataSource& offer) {
  std::string qvf;
  if (!CDataObjectTranslator().Translate(&offer, &qvf)) return false;
  PasteDropped(nullptr, &qvf);
  return true;
}

bool CQuillvaneView::DropFromClipboard() {
  Clipboard& cb = clipboard();
  std::string item;
  if (cb.has(kClipNative)) {
    doc->paste_modes = {};
    doc->paste();
  } else if (cb.get(kClipItem, item) && item.size() >= kItemBytes) {
    const int32_t kind = le32(item, 0), group = le32(item, 4), index = le32(item, 8);
    if (kind == 1) doc->insert_symbol(group, index);
    else if (kind == 0) doc->insert_template(group, index);
    doc->mark_changed();
  } else {
    return false;
  }
  doc->SetModifiedFlag(doc->modified != 0);
  doc->scroll_caret_into_view();
  doc->OnRefresh();
  return true;
}
