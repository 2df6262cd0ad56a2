#include "dialogs/wx/wxkit.h"

#include "editor/keys.h"
#include "platform/codepage.h"
#include "platform/imagecanvas.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qvwx {

using qv::dlg::Control;
using qv::dlg::Kind;

wxString to_wx(const std::string& narrow) { return wxString::FromUTF8(qv::narrow_to_utf8(narrow)); }
std::string from_wx(const wxString& s) { return qv::utf8_to_narrow(std::string(s.utf8_str())); }

namespace {

std::map<int, ViewFactory>& factories() {
  static std::map<int, ViewFactory> table;
  return table;
}

std::vector<DialogView*>& open_views() {
  static std::vector<DialogView*> stack;
  return stack;
}

wxArrayString to_array(const std::vector<std::string>& items) {
  wxArrayString a;
  a.reserve(items.size());
  for (const std::string& s : items) a.Add(to_wx(s));
  return a;
}

// A control's picture: its painter drawn into a pixel canvas over `ground`;
// a bad bitmap when there is nothing to draw on.
wxBitmap painted(const Control& c, int w, int h, COLORREF ground) {
  if (w <= 0 || h <= 0) return wxBitmap();
  qv::ImageCanvas canvas(w, h);
  if (!canvas.ok()) return wxBitmap();
  canvas.FillRect(qv::Rect{0, 0, w, h}, qv::Brush{qv::BS_SOLID, ground});
  if (c.paint) c.paint(canvas, w, h);
  wxImage img(w, h, false);
  unsigned char* rgb = img.GetData();
  const uint8_t* data = canvas.data();
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * canvas.stride());
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x];
      *rgb++ = static_cast<unsigned char>((p >> 16) & 0xFF);
      *rgb++ = static_cast<unsigned char>((p >> 8) & 0xFF);
      *rgb++ = static_cast<unsigned char>(p & 0xFF);
    }
  }
  return wxBitmap(img);
}

// GTK gives a drop-down list's keyboard focus to the button inside it, and
// the toolkit then reports no focus event for the list: the container's
// "set-focus-child" signal (connected through the library underneath, found
// at run time, as the program links only the portable toolkit) reports it
// as the list's own focus event. Without that library nothing changes.
void report_child_focus(wxWindow* w) {
  using handler_fn = void (*)(void*, void*, void*);
  using connect_fn = unsigned long (*)(void*, const char*, handler_fn, void*, void*, int);
  static const connect_fn connect = [] {
    void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return gobject ? reinterpret_cast<connect_fn>(dlsym(gobject, "g_signal_connect_data")) : nullptr;
  }();
  if (!connect || !w->GetHandle()) return;
  const handler_fn on_focus_child = [](void*, void* child, void* data) {
    if (!child) return;  // the focus left
    auto* win = static_cast<wxWindow*>(data);
    wxFocusEvent e(wxEVT_SET_FOCUS, win->GetId());
    e.SetEventObject(win);
    win->ProcessWindowEvent(e);
  };
  connect(w->GetHandle(), "set-focus-child", on_focus_child, w, nullptr, 0);
}

// A dialog the program opens takes the keyboard once its window is on the
// screen. A window manager gives it to a new dialog; without one nothing
// does, and a click in a window does not either: the keyboard stayed with
// the window that had it (the main window, say), and the dialog's fields
// never heard of their clicks. The window is mapped when the toolkit finds
// the time to (an idle pass after the dialog is shown, later on a busy
// machine), so the request waits for the toolkit's "map-event". It goes
// through the library underneath (found at run time) with the server's own
// time, so that it holds after any change of the keyboard's window since
// the user's last act.
void take_keyboard_when_mapped(wxWindow* w) {
  using window_fn = void* (*)(void*);
  using focus_fn = void (*)(void*, unsigned);
  using handler_fn = int (*)(void*, void*, void*);
  using connect_fn = unsigned long (*)(void*, const char*, handler_fn, void*, void*, int);
  static void* gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static void* gdk = dlopen("libgdk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static void* gobject = dlopen("libgobject-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
  static const auto window_of = gtk ? reinterpret_cast<window_fn>(dlsym(gtk, "gtk_widget_get_window")) : nullptr;
  static const auto focus = gdk ? reinterpret_cast<focus_fn>(dlsym(gdk, "gdk_window_focus")) : nullptr;
  static const auto connect =
      gobject ? reinterpret_cast<connect_fn>(dlsym(gobject, "g_signal_connect_data")) : nullptr;
  if (!window_of || !focus || !connect || !w->GetHandle()) return;
  const handler_fn on_map = [](void*, void*, void* data) {
    // After the events that came with the map: at the map's own event the
    // request found the window not yet viewable.
    auto* win = static_cast<wxWindow*>(data);
    win->CallAfter([win] {
      if (void* g = win->GetHandle() ? window_of(win->GetHandle()) : nullptr) focus(g, 0);
    });
    return 0;  // the toolkit's own handlers run too
  };
  connect(w->GetHandle(), "map-event", on_map, w, nullptr, 0);
}

// A control the presenter draws: its painter draws into a pixel canvas that
// is copied to the window; mouse acts go to the model.
class CustomView : public wxPanel {
 public:
  CustomView(wxWindow* parent, PanelView* owner, const Control& c)
      : wxPanel(parent, c.id, wxDefaultPosition, wxSize(c.width > 0 ? c.width : 40, c.height > 0 ? c.height : 40),
                wxFULL_REPAINT_ON_RESIZE),
        owner_(owner),
        id_(c.id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(GetSize());
    Bind(wxEVT_PAINT, &CustomView::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { mouse(qv::dlg::kMouseDown, e); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { mouse(qv::dlg::kMouseMove, e); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { mouse(qv::dlg::kMouseUp, e); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { mouse(qv::dlg::kMouseRightDown, e); });
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize sz = GetClientSize();
    const Control* c = owner_->model().find(id_);
    if (!c) return;
    const wxColour bg = GetParent()->GetBackgroundColour();
    const wxBitmap picture = painted(*c, sz.x, sz.y, RGB(bg.Red(), bg.Green(), bg.Blue()));
    if (picture.IsOk()) dc.DrawBitmap(picture, 0, 0);
  }

  void mouse(qv::dlg::MouseKind kind, wxMouseEvent& e) {
    if (kind == qv::dlg::kMouseDown) {
      if (!HasCapture()) CaptureMouse();
    } else if (kind == qv::dlg::kMouseUp) {
      if (HasCapture()) ReleaseMouse();
    } else if (kind == qv::dlg::kMouseMove && !HasCapture()) {
      e.Skip();
      return;
    }
    owner_->model().user_mouse(id_, kind, e.GetX(), e.GetY());
    owner_->acted();
  }

  PanelView* owner_;
  int id_;
};


// The toolkit's radio mark in one state, drawn once per size, state and
// ground: the theme's drawing costs more than the rest of a picture radio,
// and a dialog shows dozens of them.
const wxBitmap& radio_mark(wxWindow* win, int size, int flags, const wxColour& ground) {
  static std::map<std::tuple<int, int, uint32_t>, wxBitmap> marks;
  const auto key = std::make_tuple(size, flags, static_cast<uint32_t>(ground.GetRGB()));
  auto it = marks.find(key);
  if (it != marks.end()) return it->second;
  wxBitmap bmp(size, size);
  {
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(ground));
    dc.Clear();
    wxRendererNative::Get().DrawRadioBitmap(win, dc, wxRect(0, 0, size, size), flags);
  }
  return marks.emplace(key, bmp).first->second;
}

// A radio button that shows its picture instead of its text: the toolkit's
// radio mark, then the picture. The text stays the tooltip and the window's
// name. The model keeps the group exclusive, so no toolkit grouping is
// involved; Space picks the focused button, the arrows move the focus.
class PictureRadio : public wxPanel {
 public:
  PictureRadio(wxWindow* parent, PanelView* owner, const Control& c)
      : wxPanel(parent, c.id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxWANTS_CHARS),
        owner_(owner),
        id_(c.id),
        picture_w_(c.width > 0 ? c.width : kDefaultPicture),
        picture_h_(c.height > 0 ? c.height : kDefaultPicture) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize mark = wxRendererNative::Get().GetCheckBoxSize(this);
    mark_ = std::max(mark.x, mark.y);
    const wxSize size(kPad + mark_ + kGap + picture_w_ + 2 * kPad, std::max(mark_, picture_h_) + 2 * kPad);
    SetInitialSize(size);
    SetMinSize(size);
    SetToolTip(to_wx(c.text));
    SetName(to_wx(c.text));
    checked_ = c.checked;
    Bind(wxEVT_PAINT, &PictureRadio::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
      SetFocus();
      pick();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { pick(); });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      Refresh(false);
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      Refresh(false);
    });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      switch (e.GetKeyCode()) {
        case WXK_SPACE: pick(); return;
        case WXK_LEFT: case WXK_UP: Navigate(wxNavigationKeyEvent::IsBackward); return;
        case WXK_RIGHT: case WXK_DOWN: Navigate(wxNavigationKeyEvent::IsForward); return;
        default: e.Skip();
      }
    });
  }
  bool AcceptsFocus() const override { return IsEnabled() && IsShown(); }
  void set_checked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    Refresh(false);
  }
  bool checked() const { return checked_; }

 private:
  static constexpr int kDefaultPicture = 24;
  static constexpr int kPad = 2;
  static constexpr int kGap = 3;

  void pick() {
    if (!IsEnabled()) return;
    owner_->model().user_click(id_);
    owner_->acted();
  }

  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize sz = GetClientSize();
    const wxColour bg = GetParent()->GetBackgroundColour();
    dc.SetBackground(wxBrush(bg));
    dc.Clear();
    int flags = checked_ ? static_cast<int>(wxCONTROL_CHECKED) : 0;
    if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
    dc.DrawBitmap(radio_mark(this, mark_, flags, bg), kPad, (sz.y - mark_) / 2);
    // Drawn once: the pictures do not change while the dialog is open.
    if (!picture_.IsOk())
      if (const Control* c = owner_->model().find(id_))
        picture_ = painted(*c, picture_w_, picture_h_, RGB(255, 255, 255));
    const wxPoint at(kPad + mark_ + kGap, (sz.y - picture_h_) / 2);
    if (picture_.IsOk()) {
      if (IsEnabled()) {
        dc.DrawBitmap(picture_, at);
      } else {
        if (!disabled_.IsOk()) disabled_ = picture_.ConvertToDisabled();
        dc.DrawBitmap(disabled_, at);
      }
    }
    if (HasFocus())
      wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(at.x - 1, at.y - 1, picture_w_ + 2, picture_h_ + 2));
  }

  PanelView* owner_;
  int id_;
  int picture_w_, picture_h_;
  int mark_ = 16;
  bool checked_ = false;
  wxBitmap picture_, disabled_;
};

}  // namespace

// ---------------------------------------------------------------- panel view

PanelView::PanelView(wxWindow* parent, qv::dlg::Panel& model, DialogView* dialog)
    : wxPanel(parent, wxID_ANY), model_(model), dialog_(dialog) {}

PanelView::~PanelView() = default;

wxWindow* PanelView::existing(int id) const {
  auto it = bound_.find(id);
  return it == bound_.end() ? nullptr : it->second.window;
}

wxWindow* PanelView::widget(int id, wxWindow* parent) {
  if (wxWindow* w = existing(id)) return w;
  const Control* c = model_.find(id);
  if (!c) return nullptr;
  wxWindow* w = make(*c, parent ? parent : this);
  Bound& b = bound_[id];
  b.window = w;
  sync_one(*c, b);
  return w;
}

wxStaticText* PanelView::label(const std::string& text, wxWindow* parent) {
  return new wxStaticText(parent ? parent : this, wxID_ANY, to_wx(text));
}

wxSizer* PanelView::row(const std::string& text, std::initializer_list<int> ids, int label_width) {
  auto* s = new wxBoxSizer(wxHORIZONTAL);
  if (!text.empty()) {
    wxStaticText* l = label(text);
    // The width lines rows up; a longer text still shows whole.
    if (label_width > 0) l->SetMinSize(wxSize(std::max(label_width, l->GetBestSize().x), -1));
    s->Add(l, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  }
  for (int id : ids)
    if (wxWindow* w = widget(id)) s->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  return s;
}

wxWindow* PanelView::make(const Control& c, wxWindow* parent) {
  const int id = c.id;
  switch (c.kind) {
    case Kind::Label:
      return new wxStaticText(parent, id, to_wx(c.text));
    case Kind::Group:
      return new wxStaticBox(parent, id, to_wx(c.text));
    case Kind::Line:
      return new wxStaticLine(parent, id);
    case Kind::Edit:
    case Kind::NumEdit: {
      auto* t = new wxTextCtrl(parent, id, to_wx(c.text), wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
      t->Bind(wxEVT_TEXT, [this, t, id](wxCommandEvent&) {
        if (syncing_) return;
        // The caret stands after what was typed.
        model_.user_type(id, from_wx(t->GetValue()), static_cast<int>(t->GetInsertionPoint()));
        acted();
      });
      // Where the caret and the selection stand before a key changes the
      // text (and after a click or a key moved them), for a check that
      // refuses the change and puts them back.
      auto note_caret = [this, t, id] {
        // Replacing a selection removes it first, without a change the
        // toolkit reports: the caret then stands in a text the model has
        // not seen, and the place to come back to is the one noted before.
        if (syncing_ || from_wx(t->GetValue()) != model_.text(id)) return;
        long from = 0, to = 0;
        t->GetSelection(&from, &to);
        const long at = t->GetInsertionPoint();
        model_.user_caret(id, static_cast<int>(at), from == to ? -1 : static_cast<int>(at == from ? to : from));
      };
      t->Bind(wxEVT_KEY_UP, [note_caret](wxKeyEvent& e) {
        e.Skip();
        note_caret();
      });
      t->Bind(wxEVT_LEFT_UP, [t, note_caret](wxMouseEvent& e) {
        e.Skip();
        // The toolkit sets the selection after the release's handlers.
        t->CallAfter(note_caret);
      });
      t->Bind(wxEVT_CHAR, [this, id, note_caret](wxKeyEvent& e) {
        note_caret();
        const int k = e.GetKeyCode();
        if (k >= 32 && k < 127 && !e.ControlDown() && !e.AltDown() &&
            !model_.user_char(id, static_cast<char>(k)))
          return;
        e.Skip();
      });
      t->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
        e.Skip();
        if (syncing_ || model_.focus() == id) return;
        model_.user_focus(id);
        focus_seen_ = id;
        acted();
      });
      t->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
        e.Skip();
        if (syncing_) return;
        model_.user_leave(id);
        acted();
      });
      return t;
    }
    case Kind::Button: {
      auto* b = new wxButton(parent, id, to_wx(c.text));
      b->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
        model_.user_click(id);
        acted();
      });
      return b;
    }
    case Kind::Check: {
      auto* b = new wxCheckBox(parent, id, to_wx(c.text));
      b->Bind(wxEVT_CHECKBOX, [this, id](wxCommandEvent&) {
        model_.user_click(id);
        acted();
      });
      return b;
    }
    case Kind::Radio: {
      if (c.paint) return new PictureRadio(parent, this, c);
      // The toolkit groups neighbouring radios as the model does (a run of
      // radios up to the next other control): without a group start, the
      // first radio of a run would join the run before and clear its
      // buttons unseen.
      long style = 0;
      const auto& all = model_.controls();
      for (size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == &c) {
          if (i == 0 || all[i - 1]->kind != Kind::Radio || all[i - 1]->paint) style = wxRB_GROUP;
          break;
        }
      auto* b = new wxRadioButton(parent, id, to_wx(c.text), wxDefaultPosition, wxDefaultSize, style);
      b->Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) {
        model_.user_click(id);
        acted();
      });
      return b;
    }
    case Kind::DropList: {
      auto* ch = new wxChoice(parent, id);
      ch->Bind(wxEVT_CHOICE, [this, ch, id](wxCommandEvent&) {
        if (syncing_) return;
        model_.user_select(id, ch->GetSelection());
        acted();
      });
      ch->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
        e.Skip();
        if (syncing_ || model_.focus() == id) return;
        model_.user_focus(id);
        focus_seen_ = id;
        acted();
      });
      report_child_focus(ch);
      return ch;
    }
    case Kind::ListBox: {
      auto* lb = new wxListBox(parent, id, wxDefaultPosition, wxSize(-1, 120), 0, nullptr,
                               c.multiple ? wxLB_MULTIPLE : wxLB_SINGLE);
      lb->Bind(wxEVT_LISTBOX, [this, lb, id](wxCommandEvent&) {
        if (syncing_) return;
        const qv::dlg::Control* m = model_.find(id);
        if (m && m->multiple) {
          // Every entry whose state the click changed.
          for (unsigned i = 0; i < lb->GetCount(); ++i)
            if (lb->IsSelected(static_cast<int>(i)) != model_.item_selected(id, static_cast<int>(i)))
              model_.user_toggle_item(id, static_cast<int>(i));
        } else {
          model_.user_select(id, lb->GetSelection());
        }
        acted();
      });
      lb->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
        e.Skip();
        if (syncing_ || model_.focus() == id) return;
        model_.user_focus(id);
        focus_seen_ = id;
        acted();
      });
      return lb;
    }
    case Kind::Spin: {
      auto* sp = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
      // The control only reports the arrows; the model keeps the position.
      sp->SetRange(-1000000, 1000000);
      sp->SetValue(0);
      auto step = [this, sp, id](wxSpinEvent& e, bool up) {
        e.Veto();
        model_.user_spin(id, up);
        syncing_ = true;
        sp->SetValue(0);
        syncing_ = false;
        acted();
      };
      sp->Bind(wxEVT_SPIN_UP, [step](wxSpinEvent& e) { step(e, true); });
      sp->Bind(wxEVT_SPIN_DOWN, [step](wxSpinEvent& e) { step(e, false); });
      return sp;
    }
    case Kind::Custom:
      return new CustomView(parent, this, c);
  }
  return nullptr;
}

void PanelView::sync_one(const Control& c, Bound& b) {
  wxWindow* w = b.window;
  if (!w || b.revision == c.revision) return;
  b.revision = c.revision;
  syncing_ = true;
  switch (c.kind) {
    case Kind::Label:
    case Kind::Group:
    case Kind::Button:
    case Kind::Check:
    case Kind::Radio:
      if (auto* pr = dynamic_cast<PictureRadio*>(w)) {
        pr->set_checked(c.checked);
        break;
      }
      if (w->GetLabel() != to_wx(c.text)) w->SetLabel(to_wx(c.text));
      if (auto* cb = dynamic_cast<wxCheckBox*>(w)) cb->SetValue(c.checked);
      if (auto* rb = dynamic_cast<wxRadioButton*>(w)) rb->SetValue(c.checked);
      break;
    case Kind::Edit:
    case Kind::NumEdit: {
      auto* t = static_cast<wxTextCtrl*>(w);
      const wxString v = to_wx(c.text);
      if (t->GetValue() != v) t->ChangeValue(v);
      // Rewriting the text puts the toolkit's caret at the start: it goes
      // where the program put it.
      if (b.caret_revision != c.caret_revision) {
        b.caret_revision = c.caret_revision;
        const long end = t->GetLastPosition();
        // The toolkit puts the caret at the first position it is given.
        if (c.caret >= 0 && c.anchor >= 0) t->SetSelection(std::min<long>(c.caret, end), std::min<long>(c.anchor, end));
        else if (c.caret >= 0) t->SetInsertionPoint(std::min<long>(c.caret, end));
      }
      break;
    }
    case Kind::DropList:
    case Kind::ListBox: {
      auto* items = dynamic_cast<wxItemContainer*>(w);
      if (b.items_revision != c.items_revision) {
        b.items_revision = c.items_revision;
        items->Set(to_array(c.items));
      }
      const int sel = c.selection >= 0 && c.selection < static_cast<int>(c.items.size()) ? c.selection : wxNOT_FOUND;
      if (auto* ch = dynamic_cast<wxChoice*>(w)) {
        if (ch->GetSelection() != sel) ch->SetSelection(sel);
      } else if (auto* lb = dynamic_cast<wxListBox*>(w); lb && c.multiple) {
        for (unsigned i = 0; i < lb->GetCount(); ++i) {
          const bool on = i < c.values.size() && c.values[i] != 0;
          if (lb->IsSelected(static_cast<int>(i)) != on) {
            if (on) lb->SetSelection(static_cast<int>(i));
            else lb->Deselect(static_cast<int>(i));
          }
        }
      } else if (auto* lb = dynamic_cast<wxListBox*>(w)) {
        if (lb->GetSelection() != sel) {
          if (sel == wxNOT_FOUND) lb->DeselectAll();
          else lb->SetSelection(sel);
        }
      }
      break;
    }
    case Kind::Spin:
    case Kind::Line:
      break;
    case Kind::Custom:
      w->Refresh(false);
      break;
  }
  if (w->IsEnabled() != c.enabled) w->Enable(c.enabled);
  if (!c.tip.empty() && w->GetToolTipText() != to_wx(c.tip)) w->SetToolTip(to_wx(c.tip));
  if (w->IsShown() != c.shown) {
    w->Show(c.shown);
    if (wxWindow* p = w->GetParent()) p->Layout();
    if (dialog_) dialog_->shown_changed();
  }
  syncing_ = false;
}

void PanelView::sync() {
  for (auto& [id, b] : bound_)
    if (const Control* c = model_.find(id)) sync_one(*c, b);
  if (model_.focus() != focus_seen_) {
    focus_seen_ = model_.focus();
    if (wxWindow* w = existing(focus_seen_)) {
      syncing_ = true;
      w->SetFocus();
      syncing_ = false;
    }
  }
}

void PanelView::acted() {
  if (dialog_) dialog_->acted();
  else sync();
}

// ---------------------------------------------------------------- dialog view

DialogView::DialogView(wxWindow* parent, qv::dlg::Dialog& model)
    : wxDialog(parent, wxID_ANY, to_wx(model.title()), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      model_(model) {
  SetEscapeId(wxID_NONE);
  SetAffirmativeId(wxID_NONE);
  root_ = new PanelView(this, model, this);
  views_.push_back(root_);
  Bind(wxEVT_CHAR_HOOK, &DialogView::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &DialogView::OnCloseWindow, this);
  take_keyboard_when_mapped(this);
  open_views().push_back(this);
}

DialogView::~DialogView() {
  auto& v = open_views();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == this) {
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

PanelView* DialogView::add_view(qv::dlg::Panel& panel, wxWindow* parent) {
  auto* v = new PanelView(parent, panel, this);
  views_.push_back(v);
  return v;
}

PanelView* DialogView::view_of(const qv::dlg::Panel& panel) {
  for (PanelView* v : views_)
    if (&v->model() == &panel) return v;
  return nullptr;
}

void DialogView::sync() {
  for (PanelView* v : views_) v->sync();
  // The size fitted when the view was built counted the widgets shown then;
  // rows the model shows later (a colour mode's list, say) must not be
  // squeezed under the buttons. The dialog only grows: a size the user
  // chose is kept when rows hide.
  if (shown_changed_ && GetSizer()) {
    shown_changed_ = false;
    const wxSize best = GetSizer()->ComputeFittingWindowSize(this);
    const wxSize now = GetSize();
    if (best.x > now.x || best.y > now.y) SetSize(wxSize(std::max(best.x, now.x), std::max(best.y, now.y)));
    Layout();
  }
}

void DialogView::acted() {
  sync();
  if (model_.ended() && IsModal()) EndModal(model_.result());
}

int DialogView::run() {
  sync();
  if (model_.ended()) return model_.result();
  ShowModal();
  return model_.result();
}

void DialogView::OnCharHook(wxKeyEvent& e) {
  const int k = e.GetKeyCode();
  int vk = 0;
  if (k == WXK_RETURN || k == WXK_NUMPAD_ENTER) vk = VK_RETURN;
  else if (k == WXK_ESCAPE) vk = VK_ESCAPE;
  if (vk && !e.HasAnyModifiers() && model_.user_key(vk)) {
    acted();
    return;
  }
  e.Skip();
}

void DialogView::OnCloseWindow(wxCloseEvent& e) {
  model_.user_close();
  acted();
  if (!model_.ended() && e.CanVeto()) e.Veto();
  else if (IsModal() && !model_.ended()) EndModal(qv::IDCANCEL);
}

// ---------------------------------------------------------------- runner

void register_dialog_view(int template_id, ViewFactory factory) { factories()[template_id] = std::move(factory); }

void LayoutNewPage(wxWindow* page) {
  const wxSize best = page->GetBestSize(), now = page->GetSize();
  if (now.x < best.x || now.y < best.y) page->SetSize(wxSize(std::max(now.x, best.x), std::max(now.y, best.y)));
  page->Layout();
}

DialogView* current_dialog_view() { return open_views().empty() ? nullptr : open_views().back(); }

namespace {

// A dialog without a view of its own: its controls in a column, buttons in
// a row at the bottom.
void plain_view(DialogView& view) {
  PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  for (const auto& c : p->model().controls()) {
    // Texts and lines without an id of their own.
    if (c->id == 0) {
      if (c->kind == Kind::Line) col->Add(new wxStaticLine(p), 0, wxALL | wxEXPAND, 4);
      else if (!c->text.empty()) col->Add(p->label(c->text), 0, wxALL, 4);
      continue;
    }
    wxWindow* w = p->widget(c->id);
    if (!w) continue;
    if (c->kind == Kind::Button) buttons->Add(w, 0, wxALL, 4);
    else col->Add(w, 0, wxALL | wxEXPAND, 4);
  }
  col->Add(buttons, 0, wxALIGN_RIGHT);
  p->SetSizer(col);
}

}  // namespace

int WxRunner::run(qv::dlg::Dialog& dialog) {
  dialog.create();
  if (dialog.ended()) return dialog.result();
  wxWindow* parent = current_dialog_view();
  if (!parent && wxTheApp) parent = wxTheApp->GetTopWindow();
  DialogView view(parent, dialog);
  auto it = factories().find(dialog.template_id());
  if (it != factories().end()) it->second(view);
  else plain_view(view);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(view.root(), 1, wxEXPAND | wxALL, 6);
  view.SetSizerAndFit(top);
  view.CentreOnParent();
  return view.run();
}

}  // namespace qvwx
