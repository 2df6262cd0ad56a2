// The window of an equation view: it passes keys, focus, size, scrolling and
// timers to the toolkit-free view and paints the view's picture.
#pragma once

#include "document/view.h"
#include "platform/imagecanvas.h"

#include <wx/timer.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <memory>

namespace qvapp {

class ViewWindow : public wxWindow, public qv::ViewWindow {
 public:
  ViewWindow(wxWindow* parent);
  ~ViewWindow() override;

  void attach(CQuillvaneView* view) { view_ = view; }
  CQuillvaneView* view() const { return view_; }

  // qv::ViewWindow
  void invalidate() override;
  void invalidate_rect(int x, int y, int w, int h) override;
  void client_size(int& w, int& h) const override;
  void set_scroll_sizes(int width, int height) override;
  void set_scroll_position(int x, int y) override;
  void start_timer(int id, int ms) override;
  void stop_timer(int id) override;
  int caret_blink_time() const override;
  uint32_t tick() const override;
  bool pointer_state(int& x, int& y, bool& left_down) const override;
  void run_drag() override;
  // On the screen from its first paint until its tab is hidden.
  bool on_screen() const override { return on_screen_; }

  // The window's tab went behind another (or the window was hidden
  // otherwise): its picture and the view's buffers go; the next paint,
  // once it is shown again, makes them anew.
  void Hidden();
  void tell_later(const std::string& text) override;

  // The input method began to compose in a native script's conversion: the
  // line is typed in the "Input local statement" dialog and goes into the
  // equation after OK.
  void OnNativeInput();

  // The window whose scroll bars scroll the view (the view fills it); null
  // until the view's first drawing is on the screen.
  wxWindow* scroll_bars() const { return scroll_bars_; }
  // The last painted picture of the window (client size), for tests.
  const qv::ImageCanvas* picture() const { return picture_.get(); }
  // Paints now into the picture (what the next paint event shows).
  void compose();
  // Called once after the first paint (start-up timing).
  std::function<void()> on_first_paint;
  // Runs after each key and when the view takes the keyboard, so that the
  // main window's boxes follow the selection.
  static std::function<void(CQuillvaneView&)> after_input;
  // Paints so far, and the milliseconds from the last key event to the end
  // of the paint that followed it (negative until one was measured).
  int paint_count = 0;
  double key_to_paint_ms = -1;
  // Pixels painted so far (every paint's area), and the paints of the whole
  // window among them with their pixels: the start, resizes and exposures
  // paint it whole, a caret blink only its own strip.
  long long painted_pixels = 0;
  int whole_paints = 0;
  long long whole_pixels = 0;
  // Pictures of the whole window drawn from the view so far (a paint that
  // nothing asked for shows the last one again).
  int pictures_drawn = 0;

 private:
  long long idle_passes_ = 0;
  bool local_input_open_ = false;
  // The input method whose compositions are watched (the toolkit's own
  // object, made when the window is realised).
  void WatchInputMethod();
  void* watched_im_ = nullptr;
  void OnPaint(wxPaintEvent& e);
  // Shows a picture of part of the client area at (x, y): the paper's
  // colour, and the pixels around the ink (found in the picture when not
  // given).
  void show(wxDC& dc, const qv::ImageCanvas& picture, int x, int y);
  void show(wxDC& dc, const qv::ImageCanvas& picture, int x, int y, const wxRect& ink, uint32_t paper);
  void OnSize(wxSizeEvent& e);
  void OnKeyDown(wxKeyEvent& e);
  void OnChar(wxKeyEvent& e);
  void OnKeyUp(wxKeyEvent& e);
  void OnSetFocus(wxFocusEvent& e);
  void OnKillFocus(wxFocusEvent& e);
  void OnTimer(wxTimerEvent& e);
  void OnScroll(wxScrollWinEvent& e);
  // Puts the view into the window of its scroll bars (once).
  void MakeScrollBars();
  class ScrollBars;
  void OnMouseDown(wxMouseEvent& e);
  void OnMouseUp(wxMouseEvent& e);
  void OnMouseDoubleClick(wxMouseEvent& e);
  void OnMouseMove(wxMouseEvent& e);
  void OnMouseWheel(wxMouseEvent& e);
  // The view's menu (1452) at a client point.
  void ShowViewPopup(const wxPoint& at);
  // The scroll step of the arrows and the wheel: a tenth of the page.
  int line_size(bool horizontal) const;

  CQuillvaneView* view_ = nullptr;
  bool on_screen_ = false;
  std::unique_ptr<qv::ImageCanvas> picture_;
  // Whether the picture is what the view draws now (nothing has asked for
  // a paint since it was drawn), and its ink and paper once they are known.
  bool picture_current_ = false;
  bool ink_known_ = false;
  wxRect ink_;
  uint32_t paper_ = 0;
  wxTimer caret_timer_;
  wxTimer mouse_timer_;
  // The press that may be the second half of a double click (the toolkit
  // reports it as a press before the double click).
  long last_down_ms_ = -1000000;
  wxPoint last_down_;
  bool app_key_down_ = false;
  bool painted_ = false;
  std::chrono::steady_clock::time_point key_time_{};
  bool key_pending_ = false;
  int total_w_ = 0, total_h_ = 0;
  // The page and range last given to each scroll bar (horizontal, vertical):
  // the toolkit recomputes a bar at every setting, also of the same values.
  wxSize bar_set_[2] = {wxSize(-1, -1), wxSize(-1, -1)};
  int bar_pos_[2] = {0, 0};
  wxWindow* scroll_bars_ = nullptr;
  int wheel_rest_ = 0;  // wheel rotation short of a whole notch
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace qvapp
