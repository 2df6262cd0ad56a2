/*
 * Shows the colour bar: a panel with two colour lists and a row of native buttons around the model
 * qv::ColorWindow, which holds the state and draws into a canvas. Before the model handles a click
 * or paints, FollowActiveDocument gives it the active document's colour table; afterwards
 * SyncButtons copies the model's captions and enabled states to the native buttons. The model
 * reaches back through callbacks set in the constructor. Code elsewhere gets to the bar through
 * g_bar, which is null while no bar exists. The rest lays out the colour dialog and supplies the
 * toolkit's colour picker.
 */
#include "app/colorbar.h"

#include "app/app.h"
#include "app/mainbars.h"
#include "dialogs/colordlg.h"
#include "dialogs/mainboxes.h"
#include "dialogs/wx/wxkit.h"
#include "document/doc.h"
#include "platform/imagecanvas.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace qvapp {

namespace {

// The newest bar, not owned here. Its users test it for null, since the handlers may be registered
// before a bar is made.
ColorBar* g_bar = nullptr;

// Shows a canvas at (x, y) of a device context.
void blit(wxDC& dc, const qv::ImageCanvas& c, int x, int y) {
  const int w = c.width(), h = c.height();
  wxImage image(w, h, false);
  unsigned char* out = image.GetData();
  for (int row = 0; row < h; ++row) {
    // The canvas has 4 bytes to a pixel and rows stride() bytes apart, while the image is packed
    // at 3 bytes to a pixel. So out simply runs on, and p is set again for each row.
    const auto* p = reinterpret_cast<const uint32_t*>(c.data() + static_cast<size_t>(row) * c.stride());
    for (int col = 0; col < w; ++col) {
      *out++ = static_cast<unsigned char>(p[col] >> 16);
      *out++ = static_cast<unsigned char>(p[col] >> 8);
      *out++ = static_cast<unsigned char>(p[col]);
    }
  }
  dc.DrawBitmap(wxBitmap(image), x, y);
}

COLORREF face_of(const wxWindow* w) {
  const wxColour c = w->GetBackgroundColour();
  return RGB(c.Red(), c.Green(), c.Blue());
}

}  // namespace

// One colour list: paints the list model, passes clicks, the scroll bar
// and the wheel on.
class ColorListWindow : public wxWindow {
 public:
  ColorListWindow(ColorBar* bar, qv::CColorList& list, int id, wxPoint at)
      : wxWindow(bar, id, at, wxSize(qv::kColorListWidth, qv::kColorListHeight), wxVSCROLL | wxWANTS_CHARS),
        bar_(bar),
        list_(list) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    list_.on_redraw = [this] {
      Refresh(false);
    };
    Bind(wxEVT_PAINT, &ColorListWindow::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      // The table is brought up to date before the click, so that the click cannot act on the
      // colours of a document that is no longer active. The buttons come last because the click
      // may change what they offer.
      bar_->FollowActiveDocument();
      list_.OnLButtonDown(e.GetX(), e.GetY());
      bar_->SyncButtons();
    });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
      bar_->FollowActiveDocument();
      list_.OnLButtonDblClk(e.GetX(), e.GetY());
      bar_->SyncButtons();
    });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
      // Touchpads send fractions of a notch: they add up until a row's worth.
      const int delta = e.GetWheelDelta() > 0 ? e.GetWheelDelta() : 120;
      // With a delta of 120, three turns of 50 add up to 150: the third scrolls one notch and
      // leaves 30. Division rounds towards zero, so -150 gives -1 and leaves -30, and both
      // directions behave alike.
      wheel_rest_ += e.GetWheelRotation();
      const int notches = wheel_rest_ / delta;
      wheel_rest_ -= notches * delta;
      if (notches) list_.ScrollBy(notches);
    });
    // Makes one handler for each scroll code. The code is captured by value because the handlers
    // outlive this call.
    auto scroll = [this](int code) {
      return [this, code](wxScrollWinEvent& e) {
        bar_->FollowActiveDocument();
        list_.OnVScroll(code, e.GetPosition());
      };
    };
    Bind(wxEVT_SCROLLWIN_LINEUP, scroll(qv::kScrollLineUp));
    Bind(wxEVT_SCROLLWIN_LINEDOWN, scroll(qv::kScrollLineDown));
    Bind(wxEVT_SCROLLWIN_PAGEUP, scroll(qv::kScrollPageUp));
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, scroll(qv::kScrollPageDown));
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, scroll(qv::kScrollThumbTrack));
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, scroll(qv::kScrollThumbPosition));
  }
  ~ColorListWindow() override { list_.on_redraw = nullptr; }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    bar_->FollowActiveDocument();
    const wxSize sz = GetClientSize();
    if (sz.x <= 0 || sz.y <= 0) return;
    qv::ImageCanvas canvas(sz.x, sz.y);
    if (!canvas.ok()) return;
    list_.Paint(canvas, sz.x, sz.y);
    // Read after the paint and the change of table, so that the scroll bar fits the list just
    // drawn.
    const qv::CColorList::ScrollInfo s = list_.scroll_info();
    // The model's max is the last position itself, while the toolkit wants a count: a max of 19
    // gives a range of 20.
    SetScrollbar(wxVERTICAL, s.pos, s.page, s.max + 1);
    blit(dc, canvas, 0, 0);
  }

  ColorBar* bar_;
  qv::CColorList& list_;
  int wheel_rest_ = 0;
};

ColorBar::ColorBar(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(qv::kColorBarWidth, qv::kColorBarHeight)),
      model_(std::make_unique<qv::ColorWindow>()) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMinSize(wxSize(qv::kColorBarWidth, qv::kColorBarHeight));
  // The callbacks are set before Create, so that it can already use them. If it asks for a redraw,
  // buttons_ is still empty and SyncButtons has no native button to change.
  model_->active_document = [] { return GetActiveDocument(); };
  model_->release_palettes = [](int flags) { ReleasePaletteButtons(flags); };
  // False also when a parent of the bar is hidden, not just the bar itself.
  model_->visible = [this] { return IsShownOnScreen(); };
  model_->on_invalidate = [this] {
    Refresh(true);
    SyncButtons();
  };
  model_->Create();
  lists_[0] = new ColorListWindow(this, model_->app_list(), qv::kColorAppListId,
                                  wxPoint(qv::kColorAppListX, qv::kColorListY));
  lists_[1] = new ColorListWindow(this, model_->doc_list(), qv::kColorDocListId,
                                  wxPoint(qv::kColorDocListX, qv::kColorListY));
  // Buttons in the dialog font of the desktop at 8 points.
  const wxFont font(wxFontInfo(8));
  for (const qv::ColorWindow::Button& b : model_->buttons()) {
    auto* w = new wxButton(this, b.id, qvwx::to_wx(b.caption), wxPoint(b.rect.left, b.rect.top),
                           wxSize(b.rect.right - b.rect.left, b.rect.bottom - b.rect.top), wxBU_EXACTFIT);
    w->SetFont(font);
    // Copied out because b refers to the loop's current button, and the handler runs long after
    // the loop has ended.
    const int id = b.id;
    w->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) {
      FollowActiveDocument();
      model_->OnButton(id);
      // The button's action may change captions or enabled states, so they are copied after it.
      SyncButtons();
      Refresh(true);
    });
    buttons_.push_back(w);
  }
  Bind(wxEVT_PAINT, &ColorBar::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
    FollowActiveDocument();
    model_->OnLButtonDown(e.GetX(), e.GetY());
    // Skipping lets the toolkit do its own work for the click as well.
    e.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
    FollowActiveDocument();
    model_->OnLButtonUp(e.GetX(), e.GetY());
    e.Skip();
  });
  // A floating frame is given its size with its title bar: the frame grows
  // until the bar has its own size.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    const wxSize want(qv::kColorBarWidth, qv::kColorBarHeight), have = GetSize();
    wxWindow* frame = GetParent();
    if (have.x >= want.x && have.y >= want.y) return;
    // Only a parent that is itself a top-level window is resized; in any other parent the bar
    // takes the size it is given.
    if (!frame || !frame->IsTopLevel() || have.x <= 0 || have.y <= 0) return;
    // The frame is resized after this event is done, because doing it here would nest one size
    // event in another. The sizes are measured again then, as they may have changed meanwhile.
    CallAfter([this, want] {
      wxWindow* f = GetParent();
      const wxSize now = GetSize();
      if (!f || (now.x >= want.x && now.y >= want.y)) return;
      // Each direction grows by what is missing and never shrinks: a bar 24 pixels too low and
      // wide enough makes the frame 24 higher and no wider.
      f->SetSize(f->GetSize() + wxSize(std::max(0, want.x - now.x), std::max(0, want.y - now.y)));
    });
  });
  FollowActiveDocument();
  SyncButtons();
  g_bar = this;
}

ColorBar::~ColorBar() {
  // A newer bar may have taken the pointer over, and then it must stay.
  if (g_bar == this) g_bar = nullptr;
  // The model writes the user colours as it goes.
  model_->on_invalidate = nullptr;
  // Both cleared callbacks hold this bar, and model_ is destroyed only after this body has run.
  // The other two capture nothing, so they can stay.
  model_->visible = nullptr;
}

// Gives the model the active document's colour table, or null without a document. Paint handlers
// call this too, so it returns early when neither document nor table has changed.
void ColorBar::FollowActiveDocument() {
  CQuillvaneDoc* doc = GetActiveDocument();
  ceqn_color_table* table = doc ? &doc->colors : nullptr;
  if (doc == shown_doc_ && table == shown_table_) return;
  // Noted before the model is told, so that a call coming back here during the change finds
  // nothing left to do.
  shown_doc_ = doc;
  shown_table_ = table;
  model_->SetDocumentColorTable(table);
}

// Has the model work out its button states first, then carries them to the native buttons, matched
// by id.
void ColorBar::SyncButtons() {
  model_->UpdateButtons();
  for (wxButton* w : buttons_) {
    const qv::ColorWindow::Button* b = model_->button(w->GetId());
    if (!b) continue;
    const wxString label = qvwx::to_wx(b->caption);
    // Only real differences are set. OnPaint calls this method, and setting every label each time
    // would ask for new painting from within a paint.
    if (w->GetLabel() != label) w->SetLabel(label);
    if (w->IsEnabled() != b->enabled) w->Enable(b->enabled);
  }
}

void ColorBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  FollowActiveDocument();
  const wxSize sz = GetClientSize();
  if (sz.x <= 0 || sz.y <= 0) return;
  qv::ImageCanvas canvas(sz.x, sz.y);
  if (!canvas.ok()) return;
  // The toolkit does not erase this panel, so the canvas is first filled with the panel's own
  // background colour; the model then draws over it.
  canvas.FillRect(qv::Rect{0, 0, sz.x, sz.y}, qv::Brush{qv::BS_SOLID, face_of(this)});
  model_->Paint(canvas);
  blit(dc, canvas, 0, 0);
  SyncButtons();
}

ColorBar* color_bar() { return g_bar; }

void ColorWindowFollowActive() {
  if (g_bar) {
    g_bar->FollowActiveDocument();
    // The lists are redrawn even if the document is the same, because its colours may have changed
    // while FollowActiveDocument saw no new table.
    g_bar->model().RedrawLists();
  }
}

// ---- the colour name and value dialog's window

namespace {

void layout_color_dialog(qvwx::DialogView& view) {
  qvwx::PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(p->label("Color Name"), 0, wxLEFT | wxTOP, 6);
  p->widget(qv::kColorNameId)->SetMinSize(wxSize(260, -1));
  col->Add(p->widget(qv::kColorNameId), 0, wxLEFT | wxRIGHT | wxEXPAND, 6);
  col->Add(p->widget(qv::kColorAutoNameId), 0, wxALL, 6);
  col->Add(p->label("Color Mode"), 0, wxLEFT, 6);
  col->Add(p->widget(qv::kColorModeId), 0, wxLEFT | wxBOTTOM, 6);
  auto* body = new wxBoxSizer(wxHORIZONTAL);
  // Three columns, with gaps of 4 between rows and 6 between columns. The loop fills four rows of
  // label, value and unit.
  auto* grid = new wxFlexGridSizer(3, 4, 6);
  for (int i = 0; i < 4; ++i) {
    // The ids of the four labels must follow one another, and so must those of the values and
    // units: row 3 uses kColorLabel1Id + 3.
    wxWindow* label = p->widget(qv::kColorLabel1Id + i);
    label->SetMinSize(wxSize(80, -1));
    grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    p->widget(qv::kColorValue1Id + i)->SetMinSize(wxSize(60, -1));
    grid->Add(p->widget(qv::kColorValue1Id + i), 0);
    p->widget(qv::kColorUnit1Id + i)->SetMinSize(wxSize(50, -1));
    grid->Add(p->widget(qv::kColorUnit1Id + i), 0, wxALIGN_CENTER_VERTICAL);
  }
  body->Add(grid, 0, wxLEFT, 6);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(p->widget(qv::kColorSwatchId), 0, wxALL, 4);
  right->Add(p->widget(qv::kColorPickId), 0, wxALL, 4);
  body->Add(right, 0, wxLEFT, 10);
  col->Add(body, 0);
  col->Add(p->widget(qv::kColorWebListId), 0, wxLEFT | wxTOP, 6);
  p->widget(qv::kColorWebNameId)->SetMinSize(wxSize(260, 34));
  col->Add(p->widget(qv::kColorWebNameId), 0, wxLEFT | wxTOP, 6);
  col->Add(p->widget(qv::kColorSeparationGroupId), 0, wxLEFT | wxTOP, 6);
  auto* sep = new wxBoxSizer(wxHORIZONTAL);
  sep->Add(p->widget(qv::kColorProcessId), 0, wxRIGHT, 12);
  sep->Add(p->widget(qv::kColorSpotId), 0);
  col->Add(sep, 0, wxLEFT, 12);
  col->Add(p->widget(qv::kColorOverprintGroupId), 0, wxLEFT | wxTOP, 6);
  auto* over = new wxBoxSizer(wxHORIZONTAL);
  // Placed as Default, On, Off.
  over->Add(p->widget(qv::kColorOverprintDefaultId), 0, wxRIGHT, 12);
  over->Add(p->widget(qv::kColorOverprintOnId), 0, wxRIGHT, 12);
  over->Add(p->widget(qv::kColorOverprintOffId), 0);
  col->Add(over, 0, wxLEFT, 12);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(p->widget(qv::IDOK), 0, wxALL, 6);
  buttons->Add(p->widget(qv::IDCANCEL), 0, wxALL, 6);
  col->Add(buttons, 0, wxALIGN_RIGHT);
  // The panel takes ownership of the outer sizer, and with it the sizers nested inside. The
  // widgets are the view's own and are only placed here.
  p->SetSizer(col);
}

// c is both the colour the dialog starts with and the result. On cancel it keeps its value and the
// method returns false.
bool pick_color(COLORREF& c) {
  wxColourData data;
  data.SetChooseFull(true);
  data.SetColour(wxColour(GetRValue(c), GetGValue(c), GetBValue(c)));
  // With the open dialog as its parent, the picker stays in front of it.
  wxWindow* parent = qvwx::current_dialog_view();
  wxColourDialog dlg(parent, &data);
  if (dlg.ShowModal() != wxID_OK) return false;
  const wxColour picked = dlg.GetColourData().GetColour();
  c = RGB(picked.Red(), picked.Green(), picked.Blue());
  return true;
}

}  // namespace

void RegisterColorWindow() {
  // A window registered before (a test's stand-in) stays.
  if (!bar_registry().bars.count(qv::Bar::Color))
    bar_registry().bars[qv::Bar::Color] = [](wxWindow* parent) -> wxWindow* { return new ColorBar(parent); };
  // Looks up g_bar when called, not when registered, so this can be set before the bar exists;
  // until then a call does nothing.
  qv::box_ops().show_color = [](int color, int background, bool selection) {
    if (!g_bar) return;
    // The table comes first, so that the colour is shown from the active document. SyncButtons
    // comes last, to carry the new state of the apply button to the native one.
    g_bar->FollowActiveDocument();
    g_bar->model().EnableApplyButton(selection);
    g_bar->model().ShowCurrentColor(color, background);
    // Keys, drops and inserted clips may have added colours to the table.
    g_bar->model().RedrawLists();
    g_bar->SyncButtons();
  };
  qv::set_color_picker(pick_color);
  qvwx::register_dialog_view(qv::kColorDialogId, layout_color_dialog);
}

}  // namespace qvapp
