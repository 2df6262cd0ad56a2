// The windows of the Equation Preferences sheet and the StyleSet dialog:
// the sheet's four pages in a notebook with its six buttons below, the
// Define Spacing page's eighteen pages behind a strip of tab buttons that
// wraps into rows, and the commands that open them.
#include "dialogs/sheet_pictures.h"
#include "dialogs/mainboxes.h"
#include "dialogs/styleset.h"
#include "dialogs/stylesheet.h"
#include "dialogs/wx/wxkit.h"
#include "document/doc.h"
#include "platform/imagecanvas.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/notebook.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qv::dlg;

// Short names of the nested pages' tabs, in tab order.
const char* const kTabNames[kSpacingPageCount + 1] = {"Fence", "Frac",  "Lim",  "Scr",  "Scr2", "Root",
                                                      "Root2", "Sum",   "Mtx",  "Arrow", "Over", "Box",
                                                      "Not",   "Acc",   "Text", "Enl",  "Bnd",  "TeX"};

// A page's controls in rows: a text without an id starts a row and the
// controls after it follow it on the row; groups are headings; custom
// controls (pictures, previews) stand in a column at the right. The texts
// of `centred` stand centred on lines of their own (a spacing page's
// headings).
void layout_rows(qvwx::PanelView* view, qv::dlg::Panel& page, int label_width,
                 const std::vector<std::string>& centred = {}) {
  auto* outer = new wxBoxSizer(wxHORIZONTAL);
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* side = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* row = nullptr;
  for (const auto& c : page.controls()) {
    if (c->id == 0) {
      if (c->kind == Kind::Line) {
        col->Add(new wxStaticLine(view), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
        row = nullptr;
        continue;
      }
      if (std::find(centred.begin(), centred.end(), c->text) != centred.end()) {
        col->Add(view->label(c->text), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
        row = nullptr;
        continue;
      }
      if (c->kind == Kind::Group) {
        // The bold face first, so that the text is measured in it.
        auto* t = new wxStaticText(view, wxID_ANY, wxString());
        t->SetFont(t->GetFont().Bold());
        t->SetLabel(qvwx::to_wx(c->text));
        t->SetMinSize(wxSize(t->GetTextExtent(t->GetLabel()).x + 6, -1));
        col->Add(t, 0, wxLEFT | wxTOP, 6);
        row = nullptr;
        continue;
      }
      // The style page's column headings share the first heading's row.
      const bool heading = c->text == "Font" || c->text == "Bold" || c->text == "Italic";
      if (heading && row) {
        wxStaticText* t = view->label(c->text);
        t->SetMinSize(wxSize(c->text == "Font" ? 226 : 40, -1));
        row->Add(t, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
        continue;
      }
      row = new wxBoxSizer(wxHORIZONTAL);
      wxStaticText* t = view->label(c->text);
      if (c->text.size() > 60) t->Wrap(label_width * 2);
      else t->SetMinSize(wxSize(label_width, -1));
      row->Add(t, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
      col->Add(row, 0, wxLEFT | wxTOP, 1);
      continue;
    }
    if (c->kind == Kind::Button) continue;
    wxWindow* w = view->widget(c->id);
    if (!w) continue;
    if (c->kind == Kind::Custom) {
      w->SetMinSize(wxSize(c->width, c->height));
      side->Add(w, 0, wxALL, 4);
      continue;
    }
    if (!row) {
      row = new wxBoxSizer(wxHORIZONTAL);
      col->Add(row, 0, wxLEFT | wxTOP, 1);
    }
    // A check box with a caption has a row of its own.
    if (c->kind == Kind::Check && !c->text.empty()) {
      col->Add(w, 0, wxLEFT | wxTOP, 4);
      row = nullptr;
      continue;
    }
    // Check boxes stand under their column headings.
    if (c->kind == Kind::Check && c->text.empty()) w->SetMinSize(wxSize(38, -1));
    row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  }
  outer->Add(col, 1, wxEXPAND | wxALL, 4);
  outer->Add(side, 0, wxALL, 4);
  view->SetSizer(outer);
}

// A book's page whose view is made the first time it shows: the model has
// made every page, but widgets for pages never looked at cost the opening.
struct LazyPages {
  std::vector<wxPanel*> holders;
  std::function<void(int, wxPanel*)> make;
  std::vector<bool> made;
  void ensure(int i) {
    if (i < 0 || i >= static_cast<int>(holders.size()) || made[static_cast<size_t>(i)]) return;
    made[static_cast<size_t>(i)] = true;
    wxPanel* h = holders[static_cast<size_t>(i)];
    make(i, h);
    qvwx::LayoutNewPage(h);
    // The book settled its keyboard order while this page was empty, and
    // left it out: Tab from the page's first field then jumped out of the
    // book. Putting the page back in its place has the order made again.
    if (i > 0) h->MoveAfterInTabOrder(holders[static_cast<size_t>(i - 1)]);
    else if (holders.size() > 1) h->MoveBeforeInTabOrder(holders[1]);
  }
};

wxPanel* holder_in(wxWindow* book) {
  auto* h = new wxPanel(book);
  h->SetSizer(new wxBoxSizer(wxVERTICAL));
  return h;
}

// A tab's icon: the page's template drawn by the layout in the document's
// settings, 30 pixels square.
wxBitmap tab_icon(CDefineStyleSheet& sheet, int tab) {
  constexpr int kIcon = 30;
  qv::ImageCanvas canvas(kIcon, kIcon);
  if (!canvas.ok()) return wxBitmap();
  SheetPage* page = sheet.spacing_page().tab(tab);
  PaintSample(canvas, kIcon, kIcon, sheet.doc(), PageSample(page ? page->template_id() : 0));
  wxImage img(kIcon, kIcon, false);
  unsigned char* rgb = img.GetData();
  for (int y = 0; y < kIcon; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(canvas.data() + static_cast<size_t>(y) * canvas.stride());
    for (int x = 0; x < kIcon; ++x) {
      *rgb++ = static_cast<unsigned char>((row[x] >> 16) & 0xFF);
      *rgb++ = static_cast<unsigned char>((row[x] >> 8) & 0xFF);
      *rgb++ = static_cast<unsigned char>(row[x] & 0xFF);
    }
  }
  return wxBitmap(img);
}

// The Define Spacing page: a strip of tab buttons over a book of the
// eighteen pages.
void layout_spacing(qvwx::DialogView& dv, CDefineStyleSheet& sheet, qvwx::PanelView* holder_view) {
  CDefineSpacingPage& sp = sheet.spacing_page();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* strip = new wxPanel(holder_view);
  auto* book = new wxSimplebook(holder_view);
  // Room for the longest page, which may be made later.
  book->SetMinSize(wxSize(640, 420));
  auto buttons = std::make_shared<std::vector<wxToggleButton*>>();
  auto lazy = std::make_shared<LazyPages>();
  lazy->make = [&dv, &sp](int i, wxPanel* holder) {
    SheetPage* page = sp.tab(i);
    qvwx::PanelView* pv = dv.add_view(*page, holder);
    std::vector<std::string> headings;
    if (auto* spacing = dynamic_cast<CSpacingPage*>(page)) {
      headings.push_back(spacing->spec().heading);
      if (spacing->spec().section_heading) headings.push_back(spacing->spec().section_heading);
    }
    layout_rows(pv, *page, 230, headings);
    holder->GetSizer()->Add(pv, 1, wxEXPAND);
    dv.sync();
  };
  for (int i = 0; i <= kSpacingPageCount; ++i) {
    auto* b = new wxToggleButton(strip, wxID_ANY, wxString(), wxDefaultPosition, wxSize(56, 34));
    b->SetBitmap(tab_icon(sheet, i));
    b->SetToolTip(qvwx::to_wx(kTabNames[i]));
    buttons->push_back(b);
    wxPanel* holder = holder_in(book);
    lazy->holders.push_back(holder);
    lazy->made.push_back(false);
    book->AddPage(holder, wxString());
    b->Bind(wxEVT_TOGGLEBUTTON, [&dv, &sp, book, buttons, i](wxCommandEvent&) {
      sp.user_show_tab(i);
      book->SetSelection(static_cast<size_t>(i));
      for (size_t k = 0; k < buttons->size(); ++k) (*buttons)[k]->SetValue(static_cast<int>(k) == i);
      dv.sync();
    });
  }
  book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [lazy, buttons](wxBookCtrlEvent& e) {
    lazy->ensure(e.GetSelection());
    for (size_t k = 0; k < buttons->size(); ++k) (*buttons)[k]->SetValue(static_cast<int>(k) == e.GetSelection());
    e.Skip();
  });
  // The tabs wrap into as few rows as keep them 34 pixels wide.
  const int rows = SpacingTabRows(540);
  const int per_row = (kSpacingPageCount + 1 + rows - 1) / rows;
  auto* grid = new wxGridSizer(rows, per_row, 0, 0);
  for (wxToggleButton* b : *buttons) grid->Add(b, 1, wxEXPAND);
  strip->SetSizer(grid);
  (*buttons)[0]->SetValue(true);
  lazy->ensure(0);
  book->ChangeSelection(0);
  col->Add(strip, 0, wxEXPAND | wxALL, 2);
  col->Add(book, 1, wxEXPAND);
  holder_view->SetSizer(col);
}

void layout_sheet(qvwx::DialogView& view) {
  auto& sheet = static_cast<CDefineStyleSheet&>(view.model());
  qvwx::PanelView* root = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* book = new wxNotebook(root, wxID_ANY);
  // Pages are made when first shown: room for the tallest (Define Style).
  book->SetMinSize(wxSize(680, 560));
  auto lazy = std::make_shared<LazyPages>();
  lazy->make = [&view, &sheet](int i, wxPanel* holder) {
    SheetPage* pages[4] = {&sheet.spacing_page(), &sheet.style_page(), &sheet.size_page(), &sheet.shape_page()};
    qvwx::PanelView* pv = view.add_view(*pages[i], holder);
    if (i == kDefineSpacingPage) layout_spacing(view, sheet, pv);
    else layout_rows(pv, *pages[i], i == kDefineStylePage ? 130 : 150);
    holder->GetSizer()->Add(pv, 1, wxEXPAND);
    view.shown_changed();
    view.sync();
  };
  const char* const titles[4] = {"Define Spacing", "Define Style", "Define Size", "Define Shape"};
  for (int i = 0; i < 4; ++i) {
    wxPanel* holder = holder_in(book);
    lazy->holders.push_back(holder);
    lazy->made.push_back(false);
    book->AddPage(holder, titles[i]);
  }
  const qv::dlg::PageSet* set = sheet.pages(kStyleSheetPagesId);
  const int first = set && set->active() >= 0 ? set->active() : 0;
  lazy->ensure(first);
  book->ChangeSelection(static_cast<size_t>(first));
  book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&view, &sheet, lazy](wxBookCtrlEvent& e) {
    lazy->ensure(e.GetSelection());
    sheet.user_show_page(e.GetSelection());
    view.sync();
    e.Skip();
  });
  col->Add(book, 1, wxEXPAND | wxALL, 4);
  auto* grid = new wxGridSizer(2, 3, 4, 6);
  for (int id : std::initializer_list<int>{kSheetFactoryButton, kSheetMakeDefaultButton, kSheetUseDefaultButton, kSheetPreviewButton,
                 kSheetOkButton, kSheetCancelButton})
    if (wxWindow* w = root->widget(id)) grid->Add(w, 1, wxEXPAND);
  col->Add(grid, 0, wxEXPAND | wxALL, 7);
  root->SetSizer(col);
}

void layout_style_sets(qvwx::DialogView& view) {
  qvwx::PanelView* root = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  wxWindow* list = root->widget(kStyleSetListId);
  list->SetMinSize(wxSize(220, 200));
  top->Add(list, 1, wxEXPAND | wxALL, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (int id : std::initializer_list<int>{qv::IDOK, qv::IDCANCEL, kStyleSetPreviewId, kStyleSetNewId, kStyleSetReassignId, kStyleSetRenameId,
                 kStyleSetDeleteId, kStyleSetMakeDefaultId})
    if (wxWindow* w = root->widget(id)) buttons->Add(w, 0, wxEXPAND | wxALL, 3);
  top->Add(buttons, 0, wxALL, 4);
  col->Add(top, 1, wxEXPAND);
  for (const auto& c : view.model().controls()) {
    if (c->id != 0) continue;
    wxStaticText* t = root->label(c->text);
    t->Wrap(420);
    col->Add(t, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
  }
  root->SetSizer(col);
}

[[maybe_unused]] const bool registered = [] {
  qvwx::register_dialog_view(kStyleSheetId, layout_sheet);
  qvwx::register_dialog_view(kStyleSetDlgId, layout_style_sets);
  BindStyleSheetCommands();
  // The toolbar's "StyleSet dialog..." entry, unless the document commands
  // already gave it one.
  if (!qv::box_ops().style_set_dialog) qv::box_ops().style_set_dialog = [](CQuillvaneDoc& d) { RunStyleSetDialog(&d); };
  return true;
}();

}  // namespace
