#include "document/view.h"
#include "core/ceq.h"
#include "document/clipwriter.h"
#include "document/doc.h"
#include "editor/palette_ops.h"
#include "platform/appsettings.h"
#include "platform/host.h"
#include "platform/profile.h"
#include "platform/runmode.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

using namespace qv;

namespace {

// The script palette's superscript and subscript buttons.
constexpr int32_t kScriptItemSuperscript = 0;
constexpr int32_t kScriptItemSubscript = 1;

// The window as the drawing side sees it between paints: what is drawn on
// it is dropped, since the window is painted again from the caret and
// selection state (CQuillvaneView::OnDraw) whenever it changed.
class DiscardCanvas : public Canvas {
 public:
  DiscardCanvas(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  bool MoveTo(int, int) override { return true; }
  bool LineTo(int, int) override { return true; }
  bool Polyline(const std::vector<Point>&) override { return true; }
  bool Polygon(const std::vector<Point>&) override { return true; }
  bool Rectangle(int, int, int, int) override { return true; }
  bool Ellipse(int, int, int, int) override { return true; }
  bool RoundRect(int, int, int, int, int, int) override { return true; }
  bool Arc(int, int, int, int, int, int, int, int) override { return true; }
  bool ArcTo(int, int, int, int, int, int, int, int) override { return true; }
  bool BeginPath() override { return true; }
  bool CloseFigure() override { return true; }
  bool EndPath() override { return true; }
  bool AbortPath() override { return true; }
  bool FillPath() override { return true; }
  bool StrokePath() override { return true; }
  bool StrokeAndFillPath() override { return true; }
  bool FillRect(const Rect&, const Brush&) override { return true; }
  bool FillRgn(const Region&, const Brush&) override { return true; }
  bool TextOut(int, int, const std::string&) override { return true; }
  COLORREF SetPixel(int, int, COLORREF c) override { return c; }
  bool BitBlt(int, int, int, int, const Canvas*, int, int, uint32_t) override { return true; }

 private:
  int w_, h_;
};

bool is_navigation(int vk) {
  switch (vk) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: return true;
    default: return false;
  }
}

}  // namespace

// The view's drawing context for the window; the window, or the parts of
// it that changed, is painted again when it is released.
class CQuillvaneView::ViewDC {
 public:
  explicit ViewDC(CQuillvaneView& v) : view_(v), margins_(v.margins()) {
    int w = 0, h = 0;
    if (v.window) v.window->client_size(w, h);
    canvas_ = std::make_unique<DiscardCanvas>(w, h);
    canvas_->SetWindowOrg(-margins_.left, -margins_.top);
  }
  ~ViewDC() {
    if (!view_.window) return;
    if (whole_) {
      view_.window->invalidate();
      return;
    }
    for (const myrect& r : parts_)
      if (r.width() > 0 && r.height() > 0)
        view_.window->invalidate_rect(r.left + margins_.left, r.top + margins_.top, r.width(), r.height());
  }
  Canvas* get() { return canvas_.get(); }
  // Only these parts (inside the margins) changed: only they are painted
  // again.
  void repaint_only(std::initializer_list<myrect> parts) {
    whole_ = false;
    parts_.insert(parts_.end(), parts);
  }

 private:
  CQuillvaneView& view_;
  const Margins margins_;
  std::unique_ptr<DiscardCanvas> canvas_;
  bool whole_ = true;
  std::vector<myrect> parts_;
};

qv::PaletteKeyHooks& qv::palette_key_hooks() {
  static PaletteKeyHooks hooks;
  return hooks;
}

CQuillvaneView::CQuillvaneView(CQuillvaneDoc* d, ViewWindow* w, CommandTarget* c)
    : doc(d), window(w), commands(c) {
  editor = doc;
  if (window) tick = [this] { return window->tick(); };
  if (doc) doc->view = this;
}

CQuillvaneView::~CQuillvaneView() {
  if (doc && doc->view == this) doc->view = nullptr;
}

void CQuillvaneView::OnCreate() {
  const int zoom = profile().get_int(kAppSection, "Zoom", 300);
  if (window) blink_time = static_cast<uint32_t>(window->caret_blink_time());
  doc->set_view_rate(zoom > 0 ? zoom : 300);
}

void CQuillvaneView::OnInitialUpdate() {
  int w = 0, h = 0;
  if (window) window->client_size(w, h);
  OnSize(w, h);
  doc->attributes_stale = 1;
  doc->update_current_attributes();
  doc->update_caret_rect();
  doc->remember_caret_x();
  RefreshEquation();
}

void CQuillvaneView::OnDraw(Canvas* target, int x, int y) {
  if (!target || !doc) return;
  if (!buffers_valid && window && window->on_screen()) MakeBuffersToPaint();
  const Point org = target->SetWindowOrg(0, 0);
  target->FillRect({0, 0, target->width(), target->height()}, StockBrush(WHITE_BRUSH));
  const Margins m = margins();
  target->SetWindowOrg(x - m.left, y - m.top);
  paint_window(target);
  target->SetWindowOrg(org.x, org.y);
}

CQuillvaneView::Margins CQuillvaneView::margins() const {
  // A fixed frame, whatever the zoom and the document's picture margins: the
  // equation's corner stays where the user last saw it, and large picture
  // margins at a high zoom never push it out of a small window. A wider
  // frame would show nothing more: the off-screen buffer starts at the
  // equation's (0, 0) either way.
  return Margins{};
}

bool CQuillvaneView::FitViewToWindow(int width, int height) {
  const Margins m = margins();
  const int w = std::max(width - m.left - m.right, 1), h = std::max(height - m.top - m.bottom, 1);
  const bool same = doc->view_rect.width() == w && doc->view_rect.height() == h;
  if (window && !window->on_screen()) {
    // Off the screen the view follows the window's size without buffers
    // (two pictures of the window's size a document, which a few hundred
    // tabs behind the one shown would otherwise hold).
    if (buffer_dc) OnHidden();
    if (same) return false;
    doc->paint_rect = doc->view_rect;
    doc->view_rect.set(0, 0, w, h);
    return true;
  }
  if (buffers_valid && same) return false;
  doc->paint_rect = doc->view_rect;
  doc->view_rect.set(0, 0, w, h);
  ViewDC dc(*this);
  create_buffers(dc.get());
  return true;
}

void CQuillvaneView::OnHidden() {
  release_buffers();
  buffers_valid = false;
}

void CQuillvaneView::MakeBuffersToPaint() {
  int cw = 0, ch = 0;
  window->client_size(cw, ch);
  const Margins m = margins();
  const int w = std::max(cw - m.left - m.right, 1), h = std::max(ch - m.top - m.bottom, 1);
  if (doc->view_rect.width() != w || doc->view_rect.height() != h) {
    doc->paint_rect = doc->view_rect;
    doc->view_rect.set(0, 0, w, h);
  }
  // The paint under way shows what is rendered here: nothing more is asked
  // of the window.
  DiscardCanvas on_window(cw, ch);
  if (!create_buffers(&on_window)) return;
  if (ClampScrollPosition()) SyncScrollBars();
  if (!doc->root) return;
  doc->relayout(doc->root);
  ceqn::change_flags_deep(doc->root, kCeqDrawn, false);
  render();
}

bool CQuillvaneView::FitViewToWindow() {
  if (!window) return false;
  int w = 0, h = 0;
  window->client_size(w, h);
  if (!FitViewToWindow(w, h)) return false;
  // New margins (a zoom, the document's settings): the scroll range is new
  // and the caret must stay in what is now seen.
  doc->scroll_caret_into_view();
  ClampScrollPosition();
  if (doc->root) ceqn::change_flags_deep(doc->root, kCeqDrawn, false);
  return true;
}

CQuillvaneView::ScrollRange CQuillvaneView::scroll_range() const {
  ScrollRange r;
  if (!doc->root) return r;
  const myrect a = doc->get_picture_area();
  r.min_x = a.left;
  r.min_y = a.top;
  r.max_x = std::max(a.right - doc->view_rect.width(), a.left);
  r.max_y = std::max(a.bottom - doc->view_rect.height(), a.top);
  return r;
}

void CQuillvaneView::OnSize(int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const int old_w = doc->view_rect.width(), old_h = doc->view_rect.height();
  const bool fitted = FitViewToWindow(width, height);
  // The scroll range follows every size change, and the offset stays within
  // it: a grown window shows what it now has room for.
  const bool clamped = ClampScrollPosition();
  if (!fitted) {
    if (clamped) RenderAndPaint(true);
    SyncScrollBars();
    return;
  }
  const bool grew = doc->view_rect.width() > old_w || doc->view_rect.height() > old_h;
  if (buffers_valid && (grew || clamped)) {
    ViewDC dc(*this);
    hide_caret(dc.get());
    if (clamped && doc->root) ceqn::change_flags_deep(doc->root, kCeqDrawn, false);
    render();
    tell_missing_glyphs();
    blit_to_window(dc.get());
    show_caret(dc.get());
  }
  SyncScrollBars();
}

bool CQuillvaneView::ClampScrollPosition() {
  if (!doc->root) return false;
  const ScrollRange r = scroll_range();
  const int x = std::clamp(doc->scroll_pos.x, r.min_x, r.max_x), y = std::clamp(doc->scroll_pos.y, r.min_y, r.max_y);
  if (x == doc->scroll_pos.x && y == doc->scroll_pos.y) return false;
  doc->scroll_pos.set(x, y);
  return true;
}

void CQuillvaneView::SyncScrollBars() {
  if (!window || !doc->root) return;
  const Margins m = margins();
  // The scroll bars count from the area's left and top edge.
  const myrect a = doc->get_picture_area();
  window->set_scroll_sizes(a.width() + m.left + m.right, a.height() + m.top + m.bottom);
  window->set_scroll_position(doc->scroll_pos.x - a.left, doc->scroll_pos.y - a.top);
}

bool CQuillvaneView::OnScrollBy(int dx, int dy) {
  if (!doc->root) return false;
  const ScrollRange r = scroll_range();
  const int x = std::clamp(doc->scroll_pos.x + dx, r.min_x, r.max_x);
  const int y = std::clamp(doc->scroll_pos.y + dy, r.min_y, r.max_y);
  if (x == doc->scroll_pos.x && y == doc->scroll_pos.y) return false;
  doc->scroll_pos.set(x, y);
  if (window) window->set_scroll_position(x - r.min_x, y - r.min_y);
  doc->relayout(doc->root);
  RenderAndPaint(false);
  return true;
}

void CQuillvaneView::RefreshEquation() {
  if (!doc->root) return;
  doc->relayout(doc->root);
  const bool fitted = FitViewToWindow();
  const mypoint scroll = doc->scroll_pos;
  doc->scroll_caret_into_view();
  SyncScrollBars();
  ViewDC dc(*this);
  const bool selection = doc->block_mode;
  const myrect caret_was = doc->caret_drawn ? caret_shown_at() : myrect();
  hide_caret(dc.get());
  render();
  tell_missing_glyphs();
  blit_to_window(dc.get());
  show_caret(dc.get());
  // A keystroke paints again what it changed in the picture and where the
  // caret was and is; a new size or scroll position, or a selection (whose
  // region may change anywhere), paints the window.
  if (fitted || selection || doc->block_mode || doc->scroll_pos != scroll) return;
  const qv::Rect c = changed_area();
  dc.repaint_only({myrect(c.left, c.top, c.right, c.bottom), caret_was,
                   doc->caret_drawn ? caret_shown_at() : myrect()});
}

void qv::ViewWindow::tell_later(const std::string& text) { host().message_box(text, "", MB_OK | MB_ICONWARNING); }

void CQuillvaneView::tell_missing_glyphs() {
  const std::string text = doc->MissingGlyphsNotice();
  if (!text.empty() && window) window->tell_later(text);
}

void CQuillvaneView::RenderAndPaint(bool redraw_all) {
  if (FitViewToWindow()) SyncScrollBars();
  ViewDC dc(*this);
  hide_caret(dc.get());
  if (redraw_all && doc->root) ceqn::change_flags_deep(doc->root, kCeqDrawn, false);
  render();
  tell_missing_glyphs();
  blit_to_window(dc.get());
  show_caret(dc.get());
}

void CQuillvaneView::RepaintCaret(const std::function<void(qv::Canvas*)>& change) {
  ViewDC dc(*this);
  // A selection's region may change anywhere: the window is painted again.
  if (doc->block_mode) {
    change(dc.get());
    return;
  }
  // Where the caret stood when it was drawn, and where it stands after
  // (nothing when the change left it as it was).
  const myrect before = doc->caret_drawn ? caret_shown_at() : myrect();
  change(dc.get());
  const myrect after = doc->caret_drawn ? caret_shown_at() : myrect();
  if (before == after) dc.repaint_only({});
  else dc.repaint_only({before, after});
}

void CQuillvaneView::HideCaret() {
  ViewDC dc(*this);
  hide_caret(dc.get());
}

void CQuillvaneView::ShowCaret() {
  ViewDC dc(*this);
  show_caret(dc.get());
}

void CQuillvaneView::OnSetFocus() {
  has_focus = true;
  RepaintCaret([this](qv::Canvas* dc) { show_caret(dc); });
  if (!blink_running && window) {
    window->start_timer(kTimerCaret, window->caret_blink_time());
    blink_running = true;
  }
}

void CQuillvaneView::OnKillFocus() {
  has_focus = false;
  if (blink_running && window) window->stop_timer(kTimerCaret);
  blink_running = false;
  RepaintCaret([this](qv::Canvas* dc) { hide_caret(dc); });
}

bool CQuillvaneView::SavesWhenSuspended(const std::string& title) {
  static constexpr const char* kEndings[] = {".qvf",  ".tex",  ".txt", ".png",    ".jpg", ".jpeg",  ".gif",
                                             ".svg",  ".wmf",  ".pdf", ".bmp",    ".xml", ".html",  ".mathml",
                                             ".mml",  ".latex", ".lat", ".amath", ".mathtxt"};
  for (const char* e : kEndings)
    if (title.find(e) != std::string::npos) return true;
  return false;
}

bool CQuillvaneView::OnDeactivate() {
  if (!doc || app_settings().auto_save_when_suspended != 1 || !doc->modified) return false;
  // The embedded run would hand the equation to its container; there is no
  // container to hand it to here.
  if (IsRunEmbedded()) return false;
  if (doc->path_name.empty() || !SavesWhenSuspended(doc->doc_title)) return false;
  // No question comes up while the user is in another program: a file that
  // changed on disk in the meantime is left for the next Save to ask about.
  return doc->SaveUnlessAsked();
}

void CQuillvaneView::OnTimer(int id) {
  if (id == kTimerMouse && window) {
    // The view does not capture the mouse: the tick keeps a selection
    // following the pointer, and scrolling, while it is held outside.
    int x = 0, y = 0;
    bool down = false;
    if (window->pointer_state(x, y, down)) OnMouseMove(x, y, down);
    return;
  }
  if (id != kTimerCaret || !window) return;
  RepaintCaret([this](qv::Canvas* dc) { blink_caret(dc); });
}

// ---------------------------------------------------------------------------
// Keys

void CQuillvaneView::RepaintTail() {
  RefreshEquation();
  doc->SetModifiedFlag(doc->modified != 0);
}

void CQuillvaneView::ExtendAfterMove(bool remember_column) {
  if (doc->extending) doc->extend_selection();
  doc->attributes_stale = 1;
  doc->update_current_attributes();
  doc->update_caret_rect();
  if (remember_column) doc->remember_caret_x();
  doc->extending = 0;
  doc->step_over = 0;
}

bool CQuillvaneView::OnKeyDown(int vk, const key_state& keys) {
  doc->keys = keys;
  // The frames' accelerators come before the view's own tables; a command
  // whose update rule disables it does nothing, and the key is used up.
  if (const int cmd = find_accelerator(vk, keys)) {
    CmdUI ui;
    if (commands && commands->update(cmd, ui) && ui.enabled) commands->run(cmd);
    return true;
  }
  // Escape is eaten before anything else sees it: it neither edits nor
  // closes an open palette group.
  if (vk == VK_ESCAPE) return true;
  // Every other key closes the palettes' popups but a modifier alone, which
  // changes what a click on an item does (Shift a stretching integral, Alt
  // the user item palette).
  const PaletteKeyHooks& palettes = palette_key_hooks();
  const bool modifier = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LWIN || vk == VK_RWIN ||
                        vk == VK_CAPITAL;
  if (!IsRunEmbedded() && doc->app_key_state != 0 && !keys.app && palettes.vane_group_closed &&
      palettes.vane_group_closed())
    doc->app_key_state = 0;
  if (!IsRunEmbedded() && palettes.close_popups && !modifier) palettes.close_popups();
  const bool app_keys = app_settings().use_app_key;
  if (app_keys && keys.app) {
    // The Application key starts a sequence afresh; a palette key's own
    // character is not typed.
    doc->app_key_state = 0;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) doc->swallow_next_char = 1;
    if (!IsRunEmbedded() && palettes.vane_key) palettes.vane_key(vk);
  }
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS) return false;
  if (doc->handle_ctrl_shortcut(vk) || (app_keys && doc->handle_app_key_shortcut(vk))) {
    doc->attributes_stale = 1;
    doc->update_current_attributes();
    doc->update_caret_rect();
    doc->remember_caret_x();
    doc->extending = doc->step_over = 0;
    RepaintTail();
    // A key the view takes sends no character (the window does not pass it
    // on), so there is none left to drop.
    doc->swallow_next_char = 0;
    return true;
  }
  if (vk == VK_MENU || vk == VK_CAPITAL) return false;
  if (keys.shift && is_navigation(vk)) {
    doc->extending = 1;
    doc->step_over = 1;
    if (!doc->block_mode) {
      doc->anchor_box = doc->caret_box;
      doc->anchor_node = doc->caret_node;
    }
  }
  if (keys.alt) {
    if (vk == VK_BACK) doc->action_mgr.undo();
    doc->extending = doc->step_over = 0;
    RepaintTail();
    return false;
  }
  if (keys.ctrl) {
    auto send = [this](int cmd) {
      if (commands) commands->run(cmd);
    };
    bool moved = false;
    switch (vk) {
      case VK_PRIOR: case VK_HOME: case VK_UP: doc->move_top(); moved = true; break;
      case VK_NEXT: case VK_END: case VK_DOWN: doc->move_bottom(); moved = true; break;
      case VK_LEFT: doc->move_home(); moved = true; break;
      case VK_RIGHT: doc->move_end(); moved = true; break;
      case VK_DELETE: doc->delete_forward(); break;
      case 'A': doc->select_all(); break;
      case 'D': send(ID_REFRESH); return false;
      case 'M': send(ID_EDIT_MAKE_CLIP); return false;
      case 'N':
        if (!IsRunEmbedded()) send(ID_FILE_NEW);
        return false;
      case 'O': send(ID_FILE_OPEN); return false;
      case 'P': send(ID_FILE_PRINT); return false;
      case 'S': send(ID_FILE_SAVE); return false;
      case 'W': send(ID_FILE_CLOSE); return false;
      case 'C':
        if (doc->block_mode && !doc->copy())
          host().message_box("Could not register Quillvane equation to the Clipboard.", "", MB_OK);
        break;
      case 'X':
        if (doc->block_mode) doc->cut();
        break;
      case 'V':
        doc->paste_modes = {};
        doc->paste();
        break;
      case 'Y': doc->action_mgr.redo(); break;
      case 'Z': doc->action_mgr.undo(); break;
      default: break;
    }
    // A Ctrl move with Shift extends the selection like the plain moves.
    if (moved) ExtendAfterMove(true);
    doc->extending = doc->step_over = 0;
    RepaintTail();
    return false;
  }
  bool remember = true;
  // Shift with Page Up or Page Down steps the zoom instead of selecting.
  auto run_step = [this](int cmd) {
    doc->extending = doc->step_over = 0;
    CmdUI ui;
    if (commands && commands->update(cmd, ui) && ui.enabled) commands->run(cmd);
    return true;
  };
  switch (vk) {
    case VK_BACK: doc->delete_backward(); break;
    case VK_TAB:
      if (keys.shift) doc->backtab();
      else doc->tab();
      break;
    case VK_RETURN:
      // With Shift the typed TeX before the caret becomes an equation.
      if (keys.shift) {
        doc->run(ID_EDIT_CONVERT_TEX);
        return false;
      }
      doc->insert_return();
      break;
    case VK_PRIOR:
      if (!keys.shift) doc->move_top();
      else if (run_step(ID_ZOOM_STEP_UP)) return false;
      break;
    case VK_NEXT:
      if (!keys.shift) doc->move_bottom();
      else if (run_step(ID_ZOOM_STEP_DOWN)) return false;
      break;
    case VK_END: doc->move_end(); break;
    case VK_HOME: doc->move_home(); break;
    case VK_LEFT: doc->move_left(); break;
    case VK_RIGHT: doc->move_right(); break;
    case VK_UP: doc->move_up(); remember = false; break;
    case VK_DOWN: doc->move_down(); remember = false; break;
    case VK_INSERT:
      doc->paste_modes = {};
      doc->paste();
      break;
    case VK_DELETE:
      if (doc->block_mode && doc->caret_box && keys.shift) doc->cut();
      else doc->delete_forward();
      break;
    default:
      return false;
  }
  ExtendAfterMove(remember);
  RepaintTail();
  return false;
}

void CQuillvaneView::OnChar(int code, const key_state& keys) {
  doc->keys = keys;
  if (doc->swallow_next_char) {
    doc->swallow_next_char = 0;
    return;
  }
  if (keys.ctrl || keys.alt) return;
  // "^" and "_" typed after a node put a superscript or a subscript on it,
  // as the script palette's first two buttons do; before the first node of
  // a box they are typed as characters (for TeX to convert).
  if (keys.shift && doc->caret_node && (code == '^' || code == '_')) {
    doc->insert_template(kPaletteScript, code == '^' ? kScriptItemSuperscript : kScriptItemSubscript);
    RefreshEquation();
    return;
  }
  if (code == 8 || code == 9 || code == 13) return;
  if (code < 0 || code > 255) return;
  doc->type_char(code);
  RepaintTail();
}

void CQuillvaneView::OnKeyUp(int vk, const key_state& keys) {
  doc->keys = keys;
  const PaletteKeyHooks& palettes = palette_key_hooks();
  if (vk == VK_APPS && !IsRunEmbedded() && palettes.vane_up) palettes.vane_up();
}
