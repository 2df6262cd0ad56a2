// The Import/Export Options sheet's window: a notebook whose pages are made
// when first shown (as the model creates them), the three buttons below,
// the folder browser of the Paths page, and the command that opens the
// sheet.
#include "dialogs/impexp_sheet.h"
#include "dialogs/wx/wxkit.h"
#include "document/commands.h"
#include "document/doc.h"

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/app.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <map>

namespace {

using qv::dlg::ImpExpSheet;
using qv::dlg::Kind;

// The controls of a page in one column, the texts without ids as labels;
// a rate box gets a list of its entries beside it.
void layout_page(qvwx::PanelView* view, qv::dlg::Panel& page) {
  auto* col = new wxBoxSizer(wxVERTICAL);
  for (const auto& c : page.controls()) {
    if (c->id == 0) {
      wxStaticText* t = view->label(c->kind == Kind::Group ? "- " + c->text : c->text);
      // Notes wrap within the page's 240 dialog units.
      if (c->kind == Kind::Label) t->Wrap(view->ConvertDialogToPixels(wxSize(240, 0)).x);
      col->Add(t, 0, wxLEFT | wxTOP, c->kind == Kind::Group ? 6 : 4);
      continue;
    }
    wxWindow* w = view->widget(c->id);
    if (c->kind == Kind::Edit && !c->items.empty()) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      row->Add(w, 0, wxRIGHT, 4);
      auto* presets = new wxChoice(view, wxID_ANY);
      for (const std::string& item : c->items) presets->Append(qvwx::to_wx(item));
      const int id = c->id;
      presets->Bind(wxEVT_CHOICE, [view, presets, id](wxCommandEvent&) {
        view->model().user_type(id, qvwx::from_wx(presets->GetStringSelection()));
        view->acted();
      });
      row->Add(presets);
      col->Add(row, 0, wxLEFT | wxTOP, 4);
      continue;
    }
    const bool wide = c->kind == Kind::ListBox || (c->kind == Kind::Edit && c->items.empty());
    col->Add(w, 0, wxLEFT | wxTOP | wxRIGHT | (wide ? wxEXPAND : 0), 4);
  }
  view->SetSizer(col);
}

void layout(qvwx::DialogView& view) {
  auto& sheet = static_cast<ImpExpSheet&>(view.model());
  qvwx::PanelView* root = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* book = new wxNotebook(root, wxID_ANY);
  std::map<int, wxPanel*> holders;
  for (int i = 0; i < sheet.page_count(); ++i) {
    auto* holder = new wxPanel(book);
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    book->AddPage(holder, qvwx::to_wx(sheet.page(i)->title()));
    holders[i] = holder;
  }
  // A page's view is made the first time it shows.
  auto show = [&view, &sheet, holders](int i) {
    qv::dlg::ImpExpPage* page = sheet.page(i);
    if (!page) return;
    if (!view.view_of(*page) || !page->created()) {
      sheet.user_show_page(i);
      qvwx::PanelView* pv = view.add_view(*page, holders.at(i));
      layout_page(pv, *page);
      holders.at(i)->GetSizer()->Add(pv, 1, wxEXPAND);
      qvwx::LayoutNewPage(holders.at(i));
      // A page wider than those before it (a long check box caption) widens
      // the dialog rather than being cut.
      view.shown_changed();
    } else {
      sheet.user_show_page(i);
    }
    view.sync();
  };
  show(0);
  book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [show](wxBookCtrlEvent& e) {
    show(e.GetSelection());
    e.Skip();
  });
  col->Add(book, 1, wxEXPAND | wxALL, 4);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(root->widget(qv::dlg::kFactorySettingId), 1, wxALL, 6);
  buttons->Add(root->widget(qv::IDCANCEL), 1, wxALL, 6);
  buttons->Add(root->widget(qv::IDOK), 1, wxALL, 6);
  col->Add(buttons, 0, wxEXPAND);
  root->SetSizer(col);
}

bool browse(const std::string& title, std::string* folder) {
  wxDirDialog dlg(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, qvwx::to_wx(title), wxString::FromUTF8(*folder),
                  wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return false;
  *folder = std::string(dlg.GetPath().utf8_str());
  return !folder->empty();
}

[[maybe_unused]] const bool registered = [] {
  qvwx::register_dialog_view(qv::dlg::kImpExpSheetId, layout);
  qv::dlg::set_folder_browser(browse);
  qv::bind_document_command(qv::ID_IMPEXP_OPTIONS,
                            {nullptr, [](CQuillvaneDoc&) { qv::dlg::RunImpExpSheet(qv::impexp_options()); }});
  return true;
}();

}  // namespace
