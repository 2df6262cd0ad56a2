// The clip folder manager's window (the folder list beside its three
// buttons, Close below) and the folder name dialog's (prompt, edit, OK and
// Cancel).
#include "dialogs/clipfolders.h"
#include "dialogs/wx/wxkit.h"

#include <wx/sizer.h>
#include <wx/statline.h>

namespace {

using namespace qv::dlg;

// The list has proportion 1 and wxEXPAND both in the row and through the column, so growth of the
// window goes to it while the buttons keep their size. The list widget is used without a null
// test, so the dialog's model must hold that control.
void manager_layout(qvwx::DialogView& view) {
  qvwx::PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  wxWindow* list = p->widget(kFolderListId);
  list->SetMinSize(p->ConvertDialogToPixels(wxSize(130, 160)));
  row->Add(list, 1, wxALL | wxEXPAND, 6);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  for (int id : {kFolderNewId, kFolderRenameId, kFolderDeleteId}) buttons->Add(p->widget(id), 0, wxALL | wxEXPAND, 3);
  row->Add(buttons, 0, wxALL, 3);
  col->Add(row, 1, wxEXPAND);
  col->Add(new wxStaticLine(p), 0, wxLEFT | wxRIGHT | wxEXPAND, 6);
  col->Add(p->widget(qv::IDOK), 0, wxALL | wxALIGN_RIGHT, 6);
  // SetSizer hands col and the sizers nested in it to the panel, which deletes them; nothing here
  // may delete them.
  p->SetSizer(col);
}

void name_layout(qvwx::DialogView& view) {
  qvwx::PanelView* p = view.root();
  auto* col = new wxBoxSizer(wxVERTICAL);
  col->Add(p->widget(kFolderPromptId), 0, wxLEFT | wxRIGHT | wxTOP, 8);
  wxWindow* edit = p->widget(kFolderNameEditId);
  // This minimum, in dialog units, keeps the edit usable however short the prompt is.
  edit->SetMinSize(p->ConvertDialogToPixels(wxSize(220, 12)));
  col->Add(edit, 0, wxALL | wxEXPAND, 8);
  col->Add(new wxStaticLine(p), 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(p->widget(qv::IDOK), 0, wxALL, 4);
  row->Add(p->widget(qv::IDCANCEL), 0, wxALL, 4);
  col->Add(row, 0, wxALL | wxALIGN_RIGHT, 4);
  p->SetSizer(col);
}

// The comma expression drops the calls' results and yields true, so both layouts are registered
// during static initialization.
[[maybe_unused]] const bool registered = (qvwx::register_dialog_view(kClipFolderDialogId, manager_layout),
                                          qvwx::register_dialog_view(kClipFolderNameDialogId, name_layout), true);

}  // namespace
