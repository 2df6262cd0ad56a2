#include "app/viewwindow.h"
#include "app/app.h"
#include "app/frames.h"
#include "app/keys.h"
#include "app/textpaste.h"
#include "app/mainbars.h"
#include "app/wxclipboard.h"
#include "dialogs/prefs_size_dlgs.h"
#include "document/doc.h"
#include "document/viewpopup.h"
#include "platform/codepage.h"
#include "platform/host.h"

#include <wx/caret.h>
#include <wx/dc.h>
#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <cairo.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qvapp {

namespace {

// Half of the desktop's cursor blink cycle: how long the caret stays on or
// off. Read from the toolkit's settings when the toolkit library is there.
// The toolkit's calls here are looked up among the libraries the program has
// loaded (the toolkit's come with wxWidgets): opening a library by its name,
// the first time in a process, costs more than a start's look-ups together.
int toolkit_blink_time() {
  static const int ms = [] {
    using settings_fn = void* (*)();
    using get_fn = void (*)(void*, const char*, ...);
    auto settings = reinterpret_cast<settings_fn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto get = reinterpret_cast<get_fn>(dlsym(RTLD_DEFAULT, "g_object_get"));
    if (settings && get) {
      if (void* s = settings()) {
        int cycle = 0;
        get(s, "gtk-cursor-blink-time", &cycle, nullptr);
        if (cycle >= 100) return cycle / 2;
      }
    }
    const int generic = wxCaret::GetBlinkTime();
    return generic > 0 ? generic : 500;
  }();
  return ms;
}

// The input method's calls, looked up among the libraries the program has
// loaded.
struct InputMethodCalls {
  using callback = void (*)();
  unsigned long (*connect)(void*, const char*, callback, void*, void*, int) = nullptr;
  void (*reset)(void*) = nullptr;
  const char* (*context_id)(void*) = nullptr;
};
const InputMethodCalls& input_method_calls() {
  static const InputMethodCalls calls = [] {
    InputMethodCalls c;
    c.connect = reinterpret_cast<decltype(c.connect)>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    c.reset = reinterpret_cast<decltype(c.reset)>(dlsym(RTLD_DEFAULT, "gtk_im_context_reset"));
    c.context_id = reinterpret_cast<decltype(c.context_id)>(dlsym(RTLD_DEFAULT, "gtk_im_multicontext_get_context_id"));
    return c;
  }();
  return calls;
}

// A composition began in the view's input method. The toolkit's own
// method only builds accented letters from dead keys and compose sequences
// (typed into the equation as they are); any other is an input method of a
// native script, whose conversion the dialog takes.
void on_preedit_start(void* context, void* window) {
  const InputMethodCalls& im = input_method_calls();
  const char* id = im.context_id ? im.context_id(context) : nullptr;
  if (!id || !*id || std::strcmp(id, "gtk-im-context-simple") == 0 || std::strcmp(id, "none") == 0) return;
  static_cast<ViewWindow*>(window)->OnNativeInput();
}

constexpr int kMouseTimerId = 3;

key_state mouse_keys(const wxMouseState& e) {
  key_state k;
  k.shift = e.ShiftDown();
  k.ctrl = e.ControlDown();
  k.alt = e.AltDown();
  return k;
}

// Drops of other programs' equation objects, of text and of the program's
// own formats; the view's own drag is refused. Files are not pasted: they go to the main window's handler,
// which opens them. The view takes their drop itself rather than refusing
// it to the window around it: a refused drop tells the program the files
// came from that it failed, and that program may give their names to no
// one after it.
class ViewDropTarget : public wxDropTarget {
 public:
  explicit ViewDropTarget(ViewWindow* window) : window_(window) {
    auto* all = new wxDataObjectComposite;
    all->Add(new wxTextDataObject, true);
    all->Add(new wxFileDataObject);
    all->Add(new wxCustomDataObject(WxClipboard::target_of(qv::kClipNative)));
    all->Add(new wxCustomDataObject(WxClipboard::target_of(qv::kClipItem)));
    // Another program's equation object.
    all->Add(new wxCustomDataObject(WxClipboard::target_of(qv::kClipEmbedSource)));
    SetDataObject(all);
  }
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
    CQuillvaneView* v = window_->view();
    if (!v || v->dragging_out) return wxDragNone;
    if (GetMatchingPair() == wxDF_FILENAME) return def != wxDragNone && file_handler() ? wxDragCopy : wxDragNone;
    // The caret follows the pointer as a click there would place it.
    const CQuillvaneView::Margins m = v->margins();
    v->PlaceCaretAtPoint(x - m.left, y - m.top);
    return def == wxDragNone ? wxDragNone : wxDragCopy;
  }
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
    CQuillvaneView* v = window_->view();
    if (!v || v->dragging_out) return wxDragNone;
    // An equation object of another program comes before whatever else its
    // drag carries (files aside, which the main window opens).
    const DragOffer offer(*this);
    const bool object = GetMatchingPair() != wxDF_FILENAME && offer.offers(qv::kClipEmbedSource);
    if (object && v->DropObject(offer)) return def;
    if (!GetData()) return wxDragNone;
    auto* all = static_cast<wxDataObjectComposite*>(GetDataObject());
    const wxDataFormat got = all->GetReceivedFormat();
    if (got == wxDF_FILENAME) {
      auto* files = static_cast<wxFileDataObject*>(all->GetObject(got));
      wxFileDropTarget* handler = file_handler();
      return files && handler && handler->OnDropFiles(x, y, files->GetFilenames()) ? wxDragCopy : wxDragNone;
    }
    if (got == wxDF_UNICODETEXT || got == wxDF_TEXT) {
      wxTextDataObject* text = static_cast<wxTextDataObject*>(all->GetObject(got));
      if (!text) return wxDragNone;
      // The string outlives its UTF-8 form, which may point into it.
      const wxString dropped = text->GetText();
      const wxScopedCharBuffer utf8 = dropped.utf8_str();
      v->DropUtf8Text(std::string_view(utf8.data(), utf8.length()));
      return def;
    }
    // An object that holds no equation: its drag's text, when it has one.
    std::vector<uint8_t> text;
    if (object && offer.get(qv::kClipTextUtf8, &text)) {
      v->DropUtf8Text(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
      return def;
    }
    return v->DropFromClipboard() ? def : wxDragNone;
  }

 private:
  // What the main window does with files dropped on it.
  wxFileDropTarget* file_handler() const {
    wxWindow* top = wxGetTopLevelParent(window_);
    return top ? dynamic_cast<wxFileDropTarget*>(top->GetDropTarget()) : nullptr;
  }

  ViewWindow* window_;
};

}  // namespace

// The window of a view's scroll bars, made after the view's first drawing:
// the toolkit's scrolling window, its bars and their styles are a tenth of
// what the toolkit makes for the start's first picture, which shows none of
// them (the bars show only when the equation does not fit, and then only
// while the pointer moves or the view scrolls). The view fills the window's
// client area; the bars' moves go to the view.
class ViewWindow::ScrollBars : public wxWindow {
 public:
  explicit ScrollBars(ViewWindow* view) : view_(view) {
    // Made hidden: the view moves in before anything of it is drawn.
    Hide();
    Create(view->GetParent(), wxID_ANY, view->GetPosition(), view->GetSize(), wxHSCROLL | wxVSCROLL);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      view_->SetSize(GetClientSize());
      e.Skip();
    });
    for (const wxEventTypeTag<wxScrollWinEvent>& t :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
      Bind(t, &ViewWindow::OnScroll, view_);
  }
  // The keyboard stays with the view.
  bool AcceptsFocus() const override { return false; }

 private:
  ViewWindow* view_;
};

ViewWindow::ViewWindow(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      caret_timer_(this),
      mouse_timer_(this, kMouseTimerId) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &ViewWindow::OnPaint, this);
  Bind(wxEVT_SIZE, &ViewWindow::OnSize, this);
  Bind(wxEVT_KEY_DOWN, &ViewWindow::OnKeyDown, this);
  Bind(wxEVT_CHAR, &ViewWindow::OnChar, this);
  Bind(wxEVT_KEY_UP, &ViewWindow::OnKeyUp, this);
  Bind(wxEVT_SET_FOCUS, &ViewWindow::OnSetFocus, this);
  Bind(wxEVT_KILL_FOCUS, &ViewWindow::OnKillFocus, this);
  Bind(wxEVT_TIMER, &ViewWindow::OnTimer, this);
  Bind(wxEVT_LEFT_DOWN, &ViewWindow::OnMouseDown, this);
  Bind(wxEVT_LEFT_UP, &ViewWindow::OnMouseUp, this);
  Bind(wxEVT_LEFT_DCLICK, &ViewWindow::OnMouseDoubleClick, this);
  Bind(wxEVT_MOTION, &ViewWindow::OnMouseMove, this);
  SetDropTarget(new ViewDropTarget(this));
  Bind(wxEVT_MOUSEWHEEL, &ViewWindow::OnMouseWheel, this);
  // The menu opens when the right button is released; the menu key (no
  // point) opens it near the top-left corner.
  Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) { ShowViewPopup(e.GetPosition()); });
  Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
    if (e.GetPosition() == wxDefaultPosition) ShowViewPopup(wxPoint(5, 5));
  });
  WatchInputMethod();
  // Every pass of the event loop that found nothing more to do sends an idle
  // event to each window: their count shows whether the program waits for
  // events or spins.
  if (wxGetenv("QUILLVANE_REPORT_PAINTS")) Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
      ++idle_passes_;
      e.Skip();
    });
}

ViewWindow::~ViewWindow() {
  caret_timer_.Stop();
  mouse_timer_.Stop();
  // Developer and test switch: what the window cost in paints.
  if (wxGetenv("QUILLVANE_REPORT_PAINTS"))
    std::fprintf(stderr, "quillvane: %d paints, %lld pixels painted, %lld idle passes, %d whole paints of %lld pixels\n",
                 paint_count, painted_pixels, idle_passes_, whole_paints, whole_pixels);
}

std::function<void(CQuillvaneView&)> ViewWindow::after_input;

void ViewWindow::WatchInputMethod() {
#ifdef __WXGTK__
  // The toolkit makes the window's input method when the window is realised.
  const InputMethodCalls& im = input_method_calls();
  if (!m_imContext || m_imContext == watched_im_ || !im.connect || !im.context_id) return;
  watched_im_ = m_imContext;
  im.connect(m_imContext, "preedit-start", reinterpret_cast<InputMethodCalls::callback>(&on_preedit_start), this,
             nullptr, 0);
#endif
}

void ViewWindow::OnNativeInput() {
  if (local_input_open_ || !view_) return;
  local_input_open_ = true;
  // Not from inside the input method's signal: the composition begun in the
  // view is dropped (it goes on in the dialog's edit) once the signal is
  // over.
  CallAfter([this] {
    const InputMethodCalls& im = input_method_calls();
#ifdef __WXGTK__
    if (m_imContext && im.reset) im.reset(m_imContext);
#endif
    qv::dlg::LocalInputDialog dlg;
    const bool ok = dlg.DoModal() == qv::IDOK;
    local_input_open_ = false;
    if (ok && view_ && view_->doc && qv::TypeLocalInput(*view_->doc, dlg.typed()) && after_input) after_input(*view_);
    // The view's input method starts again from its plain state.
#ifdef __WXGTK__
    if (m_imContext && im.reset) im.reset(m_imContext);
#endif
    (void)im;
  });
}

void ViewWindow::tell_later(const std::string& text) {
  // Not from inside a paint or a key's handling: after them.
  CallAfter([text] { qv::host().message_box(text, "", qv::MB_OK | qv::MB_ICONWARNING); });
}

void ViewWindow::invalidate() {
  picture_current_ = false;
  Refresh(false);
}

void ViewWindow::invalidate_rect(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  picture_current_ = false;
  RefreshRect(wxRect(x, y, w, h), false);
}

void ViewWindow::client_size(int& w, int& h) const { GetClientSize(&w, &h); }

void ViewWindow::set_scroll_sizes(int width, int height) {
  total_w_ = width;
  total_h_ = height;
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  auto set = [this](int orient, wxSize& was, int page, int range) {
    if (was == wxSize(page, range)) return;
    was = wxSize(page, range);
    if (scroll_bars_) scroll_bars_->SetScrollbar(orient, bar_pos_[orient == wxVERTICAL], page, range);
  };
  set(wxHORIZONTAL, bar_set_[0], cw, std::max(width, cw));
  set(wxVERTICAL, bar_set_[1], ch, std::max(height, ch));
}

void ViewWindow::set_scroll_position(int x, int y) {
  bar_pos_[0] = x;
  bar_pos_[1] = y;
  if (!scroll_bars_) return;
  scroll_bars_->SetScrollPos(wxHORIZONTAL, x);
  scroll_bars_->SetScrollPos(wxVERTICAL, y);
}

void ViewWindow::MakeScrollBars() {
  // Nothing is made for a window on its way out (a close that came with
  // the first drawing).
  wxWindow* top = wxGetTopLevelParent(this);
  if (scroll_bars_ || IsBeingDeleted() || !top || wxTheApp->IsScheduledForDestruction(top)) return;
  const bool had_focus = FindFocus() == this;
  auto* bars = new ScrollBars(this);
  Reparent(bars);
  Move(0, 0);
  scroll_bars_ = bars;
  // The bars take the sizes and positions given so far.
  for (int i = 0; i < 2; ++i)
    if (bar_set_[i].x >= 0)
      bars->SetScrollbar(i ? wxVERTICAL : wxHORIZONTAL, bar_pos_[i], bar_set_[i].x, bar_set_[i].y);
  bars->Show();
  if (had_focus) SetFocus();
}

void ViewWindow::start_timer(int id, int ms) {
  if (id == qv::kTimerCaret) caret_timer_.Start(ms);
  if (id == qv::kTimerMouse) mouse_timer_.Start(ms);
}

void ViewWindow::stop_timer(int id) {
  if (id == qv::kTimerCaret) caret_timer_.Stop();
  if (id == qv::kTimerMouse) mouse_timer_.Stop();
}

bool ViewWindow::pointer_state(int& x, int& y, bool& left_down) const {
  const wxMouseState m = wxGetMouseState();
  const wxPoint p = ScreenToClient(m.GetPosition());
  x = p.x;
  y = p.y;
  left_down = m.LeftIsDown();
  return true;
}

void ViewWindow::run_drag() {
  auto* board = dynamic_cast<WxClipboard*>(&qv::clipboard());
  if (!board) return;
  std::unique_ptr<wxDataObject> data(board->make_data_object());
  wxDropSource source(*data, this);
  source.DoDragDrop(wxDrag_AllowMove);
}

int ViewWindow::caret_blink_time() const { return toolkit_blink_time(); }

uint32_t ViewWindow::tick() const {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start_).count());
}

void ViewWindow::compose() {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  if (w < 1 || h < 1) return;
  if (!picture_ || picture_->width() != w || picture_->height() != h)
    picture_ = std::make_unique<qv::ImageCanvas>(w, h);
  if (view_) view_->OnDraw(picture_.get());
  ++pictures_drawn;
  picture_current_ = true;
  ink_known_ = false;
}

namespace {

// The rectangle of a picture's pixels that differ from its last one (the
// paper under the equation's bottom right corner), in picture coordinates;
// empty when the picture is all paper. The colours' top byte is unused.
wxRect ink_box(const qv::ImageCanvas& picture, uint32_t& paper) {
  const int w = picture.width(), h = picture.height();
  const uint8_t* rows = picture.data();
  const int stride = picture.stride();
  auto row = [&](int r) { return reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(r) * stride); };
  constexpr uint32_t kColour = 0x00FFFFFF;
  paper = row(h - 1)[w - 1] & kColour;
  // A row the same as one of the corner's pixel, byte for byte, is paper:
  // most rows are, and are passed over at the speed of a block compare.
  const std::vector<uint32_t> plain(static_cast<size_t>(w), row(h - 1)[w - 1]);
  int top = -1, bottom = -1, left = w, right = -1;
  for (int r = 0; r < h; ++r) {
    const uint32_t* p = row(r);
    if (std::memcmp(p, plain.data(), plain.size() * sizeof(uint32_t)) == 0) continue;
    int first = 0;
    while (first < w && (p[first] & kColour) == paper) ++first;
    if (first == w) continue;
    int last = w - 1;
    while ((p[last] & kColour) == paper) --last;
    if (top < 0) top = r;
    bottom = r;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  return top < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

void ViewWindow::show(wxDC& dc, const qv::ImageCanvas& picture, int x, int y) {
  uint32_t paper = 0;
  const wxRect ink = ink_box(picture, paper);
  show(dc, picture, x, y, ink, paper);
}

void ViewWindow::show(wxDC& dc, const qv::ImageCanvas& picture, int x, int y, const wxRect& ink, uint32_t paper) {
  const int w = picture.width(), h = picture.height();
  painted_pixels += static_cast<long long>(w) * h;
  // The picture is a cairo surface already: painting it straight into the
  // window's cairo context is one blit. Going through a wxImage and a
  // wxBitmap converts every pixel twice, tens of milliseconds a paint for a
  // large window (half of the start's time to its first paint).
  wxDCImpl* impl = dc.GetImpl();
  auto* cr = static_cast<cairo_t*>(impl ? impl->GetCairoContext() : nullptr);
  const uint8_t* pixels = picture.data();
  if (cr && pixels && w > 0 && h > 0) {
    // Mostly paper: the display fills the paper itself, and only the pixels
    // around the equation travel to it (a whole window's pixels take a
    // large share of a start's first drawing, on both sides).
    cairo_save(cr);
    cairo_set_source_rgb(cr, ((paper >> 16) & 0xFF) / 255.0, ((paper >> 8) & 0xFF) / 255.0, (paper & 0xFF) / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
    bool shown = true;
    if (!ink.IsEmpty()) {
      cairo_surface_t* source = cairo_image_surface_create_for_data(
          const_cast<uint8_t*>(pixels) + static_cast<size_t>(ink.y) * picture.stride() + static_cast<size_t>(ink.x) * 4,
          CAIRO_FORMAT_RGB24, ink.width, ink.height, picture.stride());
      shown = cairo_surface_status(source) == CAIRO_STATUS_SUCCESS;
      if (shown) {
        cairo_set_source_surface(cr, source, x + ink.x, y + ink.y);
        cairo_rectangle(cr, x + ink.x, y + ink.y, ink.width, ink.height);
        cairo_fill(cr);
      }
      cairo_surface_destroy(source);
    }
    cairo_restore(cr);
    if (shown) return;
  }
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  const uint8_t* rows = picture.data();
  const int stride = picture.stride();
  for (int row = 0; row < h; ++row) {
    const uint32_t* p = reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(row) * stride);
    for (int col = 0; col < w; ++col) {
      *out++ = static_cast<unsigned char>(p[col] >> 16);
      *out++ = static_cast<unsigned char>(p[col] >> 8);
      *out++ = static_cast<unsigned char>(p[col]);
    }
  }
  dc.DrawBitmap(wxBitmap(image), x, y);
}

void ViewWindow::Hidden() {
  on_screen_ = false;
  picture_.reset();
  picture_current_ = false;
  ink_known_ = false;
  if (view_) view_->OnHidden();
}

void ViewWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Only a window on the screen is painted.
  on_screen_ = true;
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  const wxRect part = GetUpdateRegion().GetBox().Intersect(wxRect(0, 0, cw, ch));
  if (picture_ && picture_->ok() && picture_->width() == cw && picture_->height() == ch && !part.IsEmpty() &&
      part != wxRect(0, 0, cw, ch)) {
    // Part of the window (a caret blink): only that part is drawn and shown,
    // and kept in the whole picture.
    qv::ImageCanvas piece(part.width, part.height);
    if (view_) view_->OnDraw(&piece, part.x, part.y);
    picture_->BitBlt(part.x, part.y, part.width, part.height, &piece, 0, 0, qv::SRCCOPY);
    show(dc, piece, part.x, part.y);
    // The whole picture is current again.
    picture_current_ = true;
    ink_known_ = false;
  } else {
    // The toolkit draws a window again whenever anything of its top window
    // changes: a picture that nothing asked to change since it was drawn is
    // shown again as it is.
    if (!picture_current_ || !picture_ || picture_->width() != cw || picture_->height() != ch) compose();
    if (!picture_ || !picture_->ok()) return;
    if (!ink_known_) {
      ink_ = ink_box(*picture_, paper_);
      ink_known_ = true;
    }
    show(dc, *picture_, 0, 0, ink_, paper_);
    ++whole_paints;
    whole_pixels += static_cast<long long>(picture_->width()) * picture_->height();
  }
  ++paint_count;
  if (key_pending_) {
    key_pending_ = false;
    key_to_paint_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - key_time_).count();
  }
  if (!painted_) {
    painted_ = true;
    if (on_first_paint) on_first_paint();
    CallAfter([this] { MakeScrollBars(); });
  }
}

void ViewWindow::OnSize(wxSizeEvent& e) {
  if (view_) {
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    view_->OnSize(w, h);
  }
  e.Skip();
}

void ViewWindow::OnKeyDown(wxKeyEvent& e) {
  key_time_ = std::chrono::steady_clock::now();
  key_pending_ = true;
  const int vk = virtual_key(e);
  // The Vane key held repeats: once down, it shows the letters and no more.
  if (vk == VK_APPS && app_key_down_) return;
  if (vk == VK_APPS) app_key_down_ = true;
  // Escape stops a paste that is being read.
  if (vk == VK_ESCAPE && text_paste_running()) {
    cancel_text_paste();
    return;
  }
  if (!view_ || vk == 0) {
    e.Skip();
    return;
  }
  if (!view_->OnKeyDown(vk, key_snapshot(e, app_key_down_))) e.Skip();
}

void ViewWindow::OnChar(wxKeyEvent& e) {
  if (e.AltDown() && !e.ControlDown()) {
    // Alt keys go on to the menu bar's mnemonics.
    e.Skip();
    return;
  }
  const wxChar uc = e.GetUnicodeKey();
  if (!view_ || uc == WXK_NONE) return;
  const unsigned code = static_cast<unsigned>(uc);
  if (code == 127 || code == 27) return;
  const unsigned byte = code < 256 ? code : UnicodeToCp1252(code);
  if (byte > 255) {
    // A character the program's code page cannot hold.
    wxBell();
    return;
  }
  view_->OnChar(static_cast<int>(byte), key_snapshot(e, app_key_down_));
}

void ViewWindow::OnKeyUp(wxKeyEvent& e) {
  const int vk = virtual_key(e);
  if (vk == VK_APPS) app_key_down_ = false;
  if (view_) view_->OnKeyUp(vk, key_snapshot(e, app_key_down_));
  if (view_ && after_input) after_input(*view_);
  e.Skip();
}

void ViewWindow::OnSetFocus(wxFocusEvent& e) {
  WatchInputMethod();
  if (view_) view_->OnSetFocus();
  if (view_ && after_input) after_input(*view_);
  e.Skip();
}

void ViewWindow::OnKillFocus(wxFocusEvent& e) {
  // The Vane key's release goes where the keyboard went: it counts as
  // released now, so that its letters leave and later keys are plain.
  if (app_key_down_) {
    app_key_down_ = false;
    if (view_) view_->OnKeyUp(VK_APPS, key_state{});
  }
  if (view_) view_->OnKillFocus();
  e.Skip();
}

void ViewWindow::OnTimer(wxTimerEvent& e) {
  if (view_) view_->OnTimer(e.GetId() == kMouseTimerId ? qv::kTimerMouse : qv::kTimerCaret);
}

void ViewWindow::OnScroll(wxScrollWinEvent& e) {
  if (!view_ || !view_->doc) return;
  const bool horizontal = e.GetOrientation() == wxHORIZONTAL;
  // In the bars' own count, from the area's edge (a nudged part may stand
  // left of or above the equation's origin).
  const int pos = bar_pos_[horizontal ? 0 : 1];
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  const int page = horizontal ? cw : ch;
  const int line = line_size(horizontal);
  const wxEventType t = e.GetEventType();
  int target = pos;
  if (t == wxEVT_SCROLLWIN_TOP) target = 0;
  else if (t == wxEVT_SCROLLWIN_BOTTOM) target = 1 << 30;
  else if (t == wxEVT_SCROLLWIN_LINEUP) target = pos - line;
  else if (t == wxEVT_SCROLLWIN_LINEDOWN) target = pos + line;
  else if (t == wxEVT_SCROLLWIN_PAGEUP) target = pos - page;
  else if (t == wxEVT_SCROLLWIN_PAGEDOWN) target = pos + page;
  else target = e.GetPosition();
  const long long delta = static_cast<long long>(target) - pos;
  const int d = static_cast<int>(std::clamp<long long>(delta, -(1 << 30), 1 << 30));
  if (horizontal) view_->OnScrollBy(d, 0);
  else view_->OnScrollBy(0, d);
}

int ViewWindow::line_size(bool horizontal) const {
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  return std::max((horizontal ? cw : ch) / 10, 1);
}

void ViewWindow::ShowViewPopup(const wxPoint& at) {
  std::unique_ptr<wxMenu> menu(BuildMenu(qv::view_popup_menu()));
  PopupMenu(menu.get(), at);
}

void ViewWindow::OnMouseWheel(wxMouseEvent& e) {
  // Handled here rather than by the native scroll bars, which move a few
  // pixels per notch: a notch scrolls the toolkit's lines per notch (or a
  // page), each line the step of the scroll arrows.
  if (!view_ || e.GetWheelDelta() <= 0) return;
  if (e.ControlDown() && e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) {
    view_->OnMouseWheelZoom(e.GetWheelRotation(), mouse_keys(e));
    return;
  }
  const bool horizontal = e.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
  wheel_rest_ += e.GetWheelRotation();
  const int notches = wheel_rest_ / e.GetWheelDelta();
  wheel_rest_ -= notches * e.GetWheelDelta();
  if (notches == 0) return;
  if (!horizontal) {
    // The tool windows under the pointer scroll first.
    const wxPoint at = ClientToScreen(e.GetPosition());
    for (const auto& take : bar_registry().wheel)
      if (take && take(notches, at.x, at.y)) return;
  }
  int cw = 0, ch = 0;
  GetClientSize(&cw, &ch);
  const int per = horizontal ? e.GetColumnsPerAction() : e.GetLinesPerAction();
  const long long step = e.IsPageScroll() || per < 0 ? (horizontal ? cw : ch) : static_cast<long long>(per) * line_size(horizontal);
  // Turning the wheel away from the user (positive) scrolls up, or left.
  const int d = static_cast<int>(std::clamp<long long>(-notches * step, -(1 << 30), 1 << 30));
  if (horizontal) view_->OnScrollBy(-d, 0);
  else view_->OnScrollBy(0, d);
}

void ViewWindow::OnMouseDown(wxMouseEvent& e) {
  SetFocus();
  e.Skip();
  // A press in the equation closes the palettes' open popups first.
  ReleasePaletteButtons(kReleaseEveryPalette);
  if (!view_) return;
  // The press of a double click's second half: the double click that
  // follows decides what it selects.
  const long now = static_cast<long>(tick());
  const int limit = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
  const wxPoint p = e.GetPosition();
  const bool second = now - last_down_ms_ <= (limit > 0 ? limit : 400) && std::abs(p.x - last_down_.x) <= 4 &&
                      std::abs(p.y - last_down_.y) <= 4;
  last_down_ms_ = second ? -1000000 : now;
  last_down_ = p;
  if (second) return;
  view_->OnLButtonDown(p.x, p.y, mouse_keys(e));
}

void ViewWindow::OnMouseUp(wxMouseEvent& e) {
  e.Skip();
  if (view_) view_->OnLButtonUp();
}

void ViewWindow::OnMouseDoubleClick(wxMouseEvent& e) {
  e.Skip();
  if (view_) view_->OnLButtonDblClk(e.GetX(), e.GetY(), mouse_keys(e));
}

void ViewWindow::OnMouseMove(wxMouseEvent& e) {
  e.Skip();
  if (view_) view_->OnMouseMove(e.GetX(), e.GetY(), e.LeftIsDown());
}

}  // namespace qvapp
