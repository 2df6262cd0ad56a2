// The view of one document without the toolkit: the drawing side of the
// equation (off-screen buffers, caret and selection) and the logic of the
// view window: painting, sizing, scrolling, focus and the caret blink, and the
// key-down, character and key-up tables. The window itself, its timers and
// the commands of the frames are reached through ViewWindow and a command
// target.
#pragma once

#include "document/commands.h"
#include "editor/keys.h"
#include "layout/draw.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CQuillvaneDoc;

namespace qv {

class DataSource;

class ViewWindow {
 public:
  virtual ~ViewWindow() = default;
  // The window must be painted again (from CQuillvaneView::OnDraw).
  virtual void invalidate() = 0;
  // Only this part of the window (client pixels) must be painted again.
  virtual void invalidate_rect(int x, int y, int w, int h) {
    (void)x, (void)y, (void)w, (void)h;
    invalidate();
  }
  virtual void client_size(int& w, int& h) const = 0;
  // Scroll bars: the total size of the picture and the position.
  virtual void set_scroll_sizes(int width, int height) = 0;
  virtual void set_scroll_position(int x, int y) = 0;
  virtual void start_timer(int id, int ms) = 0;
  virtual void stop_timer(int id) = 0;
  // The toolkit's caret blink period in milliseconds.
  virtual int caret_blink_time() const = 0;
  // The pointer in client pixels and whether the left button is down (the
  // mouse timer's tick); false when the toolkit cannot tell.
  virtual bool pointer_state(int& x, int& y, bool& left_down) const {
    (void)x, (void)y, (void)left_down;
    return false;
  }
  // Runs the toolkit's drag of the equation the clipboard now holds; the
  // view refuses drops while it runs.
  virtual void run_drag() {}
  // Milliseconds of a monotonic clock.
  virtual uint32_t tick() const = 0;
  // Whether the window is on the screen: the view keeps its pictures only
  // while it is. A window that is not (a tab behind another) gets them
  // again at its next paint (CQuillvaneView::OnDraw).
  virtual bool on_screen() const { return true; }
  // Tells the user `text`, a warning, once the event under way has run to
  // its end (here at once).
  virtual void tell_later(const std::string& text);
};

enum : int { kTimerCaret = 2, kTimerMouse = 3 };

// The palettes' side of the view's keys, in a run that is not embedded;
// each may be empty (no palettes).
struct PaletteKeyHooks {
  // Any key the view receives but a modifier alone closes the group popups
  // of the palette bars (Escape too: it does nothing else in the view).
  std::function<void()> close_popups;
  // Each key pressed while the Vane key is held and its option is on: the
  // palettes show their key letters and press the button of a key letter.
  std::function<void(int vk)> vane_key;
  // The Vane key went up (or the view lost the keyboard while it was
  // held): the key letters leave the bars and any open popup.
  std::function<void()> vane_up;
  // Whether the group the Vane key last opened has closed since (a click
  // on one of its items or on a button): its item letters then name
  // nothing, and the next key is a key like any other. False when the key
  // opened no group (palettes hidden): the letters still name its items.
  std::function<bool()> vane_group_closed;
};
PaletteKeyHooks& palette_key_hooks();

}  // namespace qv

class CQuillvaneView : public ceqn_draw {
 public:
  CQuillvaneView(CQuillvaneDoc* doc, qv::ViewWindow* window, qv::CommandTarget* commands);
  ~CQuillvaneView();
  CQuillvaneView(const CQuillvaneView&) = delete;
  CQuillvaneView& operator=(const CQuillvaneView&) = delete;

  // Window creation: the zoom from the settings, the buffers for the client
  // size.
  void OnCreate();
  void OnInitialUpdate();

  // The white frame between the window's edges and the equation, in
  // client pixels: kMinMargin on every side, at any zoom, so that the
  // equation's (0, 0) is 3 pixels in from the window's corner. Drawing,
  // scrolling and the mouse all take them from here.
  struct Margins {
    int left = kMinMargin, top = kMinMargin, right = kMinMargin, bottom = kMinMargin;
  };
  static constexpr int kMinMargin = 3;
  Margins margins() const;

  // A paint of the window into `target`: white, the buffer inside the
  // margins, the selection and the caret. The target's pixel (0, 0) is the
  // window's client pixel (x, y), so that a target of a part of the window
  // paints that part alone. A window on the screen without buffers (made
  // hidden, or hidden since) gets them here, with the equation rendered.
  void OnDraw(qv::Canvas* target, int x = 0, int y = 0);
  // The window left the screen: its buffers go, until it is painted again.
  // A hidden document costs what its equation costs.
  void OnHidden();
  void OnSize(int width, int height);
  // Scrolling by an amount (clamped); false when nothing moved.
  bool OnScrollBy(int dx, int dy);
  void OnSetFocus();
  void OnKillFocus();
  void OnTimer(int id);
  // The view stops being the one worked in: another view took its place,
  // or the keyboard went to another program. With "AutoSaveWhenSuspended"
  // on, a changed document whose title names a kind of file Save writes is
  // saved where it is; true when it was. A document without a file behind
  // it ("Equation", a further block of a MathML file) is never saved here:
  // Save would have to ask where while the user is busy elsewhere.
  bool OnDeactivate();
  // Whether a title names a file that a suspended view saves: it holds one
  // of the endings of the files Save writes (a plain substring test, as
  // the setting has always made it).
  static bool SavesWhenSuspended(const std::string& title);

  // Keys. OnKeyDown returns true when the key was consumed (an accelerator
  // or Esc), so that no character follows it; every other key goes on to
  // the character handler.
  bool OnKeyDown(int vk, const key_state& keys);
  void OnChar(int code, const key_state& keys);
  void OnKeyUp(int vk, const key_state& keys);

  // The mouse (document/view_mouse.cpp); points are client pixels.
  void OnLButtonDown(int x, int y, const key_state& keys);
  void OnLButtonUp();
  void OnLButtonDblClk(int x, int y, const key_state& keys);
  void OnMouseMove(int x, int y, bool left_down);
  // Ctrl+wheel zooms (true when the wheel was used); other wheel turns
  // scroll.
  bool OnMouseWheelZoom(int delta, const key_state& keys);
  void PlaceCaretAtPoint(int x, int y);
  bool IsPointInSelection(int x, int y) const;
  // Drops: whether the data may be dropped here (the view's own drag and
  // files are refused), and the drop of text (at most kDropTextMax bytes
  // are taken; DropUtf8Text: at most kDropTextMax characters of a UTF-8
  // text, whose characters the code page lacks the readers keep) or of the
  // program's formats on the clipboard.
  bool CanDrop(bool offers_files, bool offers_text) const;
  bool DropText(const std::string& text);
  bool DropUtf8Text(std::string_view utf8);
  bool DropFromClipboard();
  // The drop of another program's equation object (its descriptor and
  // native data, by format name); false when it holds no equation.
  bool DropObject(const qv::DataSource& offer);
  static constexpr size_t kDropTextMax = 20480;

  bool selecting = false;
  bool drag_armed = false;
  bool dragging_out = false;
  int press_x = 0, press_y = 0;
  int last_x = -1, last_y = -1;

  // Relayout, caret into view, scroll sizes and position, render, repaint.
  void RefreshEquation();
  // Hide the caret, render (everything again when `redraw_all`), repaint,
  // show the caret.
  void RenderAndPaint(bool redraw_all);
  // Scroll sizes (the picture area plus the margins) and position from the
  // engine.
  void SyncScrollBars();
  // Brings the scroll position within the range of the engine's view; true
  // when it moved.
  bool ClampScrollPosition();
  void HideCaret();
  void ShowCaret();

  CQuillvaneDoc* doc;
  qv::ViewWindow* window;
  qv::CommandTarget* commands;
  bool blink_running = false;
  bool has_focus = false;

 private:
  // The window's drawing context: its drawing only sets the caret and
  // selection state, the window is painted afterwards from that state.
  class ViewDC;
  // Shows, hides or blinks the caret through `change`, which moves it
  // nowhere: only the caret's pixels are painted again (the whole window in
  // block mode, whose selection may change anywhere).
  void RepaintCaret(const std::function<void(qv::Canvas*)>& change);
  void RepaintTail();
  // After a render: the characters the fonts have no glyph for, told once
  // while the equation has them (CQuillvaneDoc::MissingGlyphsNotice).
  void tell_missing_glyphs();
  void ExtendAfterMove(bool remember_column);
  // Pastes a drop (dropped text or a dropped equation's QVF text) and
  // shows the document after it.
  void PasteDropped(const std::string* text, const std::string* qvf, const std::string* utf8 = nullptr);
  // The engine's view is the window less the margins: its rectangle and the
  // buffers follow the window's size and the margins (which change with the
  // zoom and the document's settings). True when they changed.
  bool FitViewToWindow(int width, int height);
  bool FitViewToWindow();
  // The buffers of a window on the screen that has none, at its size, and
  // the equation rendered into them, for the paint under way.
  void MakeBuffersToPaint();
  // How far the engine's view can scroll on each axis: over the
  // equation's picture area, which a nudge may take left of or above the
  // origin (the scroll position is then negative).
  struct ScrollRange {
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  };
  ScrollRange scroll_range() const;
};
